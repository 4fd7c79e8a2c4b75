// Hand-made skeletons for the reader tests: a few bones with every transform
// mode, each attachment kind, each constraint kind and each timeline kind.
#pragma once

#include <memory>
#include <string>

#include "characters/runtime/SkeletonJson.h"

namespace SpineTest {

// Entries refer to each other by name, and bones also by index, so renaming or reordering one
// means updating its users: parents precede children, linked1 needs mesh1, and pc1 targets s5,
// which holds a path. The weighted mesh has 19 vertex numbers against 6 uvs, which marks it as
// weighted. Each vertex is a bone count, then bone index, x, y and weight for each bone: 1, 1, 0,
// 0, 1 is one bone, while 2, 1, 5, 0, 0.5, 2, 0, 5, 0.5 splits evenly between bones 1 and 2.
inline const char* kEveryKindSkeleton = R"({
 "skeleton": {"hash": "h1", "spine": "3.8.99", "x": -10, "y": -2.5, "width": 40, "height": 80, "fps": 24,
              "images": "./images/", "audio": "./audio/"},
 "bones": [
  {"name": "root", "color": "9b9b9bff"},
  {"name": "b1", "parent": "root", "length": 20, "x": 1.5, "y": 2, "rotation": 30, "scaleX": 1.25, "scaleY": 0.75,
   "shearX": 5, "shearY": -5, "color": "ff000080"},
  {"name": "b2", "parent": "b1", "transform": "onlyTranslation", "color": "00ff00ff"},
  {"name": "b3", "parent": "b1", "transform": "noRotationOrReflection", "color": "0000ffff"},
  {"name": "b4", "parent": "root", "transform": "noScale", "color": "ffffffff"},
  {"name": "b5", "parent": "b4", "transform": "noScaleOrReflection", "skin": true, "color": "000000ff"}
 ],
 "slots": [
  {"name": "s0", "bone": "b1", "color": "ff8000ff", "dark": "102030", "attachment": "region1", "blend": "additive"},
  {"name": "s1", "bone": "b2", "attachment": "mesh1", "blend": "multiply"},
  {"name": "s2", "bone": "b3", "attachment": "weighted"},
  {"name": "s3", "bone": "b4", "blend": "screen"},
  {"name": "s4", "bone": "b5", "attachment": "box"},
  {"name": "s5", "bone": "root", "attachment": "track"},
  {"name": "s6", "bone": "root", "attachment": "tip"},
  {"name": "s7", "bone": "root", "attachment": "clip"}
 ],
 "ik": [{"name": "ik1", "order": 1, "bones": ["b1", "b2"], "target": "b3", "mix": 0.5, "softness": 2,
         "bendPositive": false, "compress": true, "stretch": true, "uniform": true}],
 "transform": [{"name": "tc1", "order": 2, "bones": ["b2"], "target": "b4", "local": true, "relative": true,
                "rotation": 10, "x": 1, "y": 2, "scaleX": 0.5, "scaleY": 0.25, "shearY": 3, "rotateMix": 0.5,
                "translateMix": 0.25, "scaleMix": 0.75, "shearMix": 0}],
 "path": [{"name": "pc1", "order": 3, "skin": true, "bones": ["b5"], "target": "s5", "positionMode": "fixed",
           "spacingMode": "percent", "rotateMode": "chainScale", "rotation": 45, "position": 3, "spacing": 0.5,
           "rotateMix": 0.5, "translateMix": 0.25}],
 "skins": [
  {"name": "default", "attachments": {
   "s0": {"region1": {"path": "parts/region1", "x": 1, "y": 2, "rotation": 90, "scaleX": 2, "width": 16,
                      "height": 8, "color": "80ff40c0"}},
   "s1": {"mesh1": {"type": "mesh", "uvs": [0, 0, 1, 0, 1, 1, 0, 1], "triangles": [0, 1, 2, 2, 3, 0],
                    "vertices": [0, 0, 10, 0, 10, 10, 0, 10], "hull": 4, "edges": [0, 2, 2, 4, 4, 6, 6, 0],
                    "width": 10, "height": 10, "color": "ffffff80"},
          "linked1": {"type": "linkedmesh", "parent": "mesh1", "deform": false, "width": 10, "height": 10}},
   "s2": {"weighted": {"type": "mesh", "uvs": [0, 0, 1, 0, 0.5, 1], "triangles": [0, 1, 2],
                       "vertices": [1, 1, 0, 0, 1, 2, 1, 5, 0, 0.5, 2, 0, 5, 0.5, 1, 4, 4, 4, 1], "hull": 3}},
   "s4": {"box": {"type": "boundingbox", "vertexCount": 3, "vertices": [0, 0, 4, 0, 4, 4]}},
   "s5": {"track": {"type": "path", "closed": true, "constantSpeed": false, "vertexCount": 6,
                    "vertices": [0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5], "lengths": [10, 20]}},
   "s6": {"tip": {"type": "point", "x": 3, "y": 4, "rotation": 15}},
   "s7": {"clip": {"type": "clipping", "end": "s4", "vertexCount": 3, "vertices": [0, 0, 8, 0, 8, 8]}}
  }},
  {"name": "costume/hat", "bones": ["b5"], "ik": ["ik1"], "transform": ["tc1"], "path": ["pc1"], "attachments": {
   "s3": {"hat": {"name": "hat_small", "width": 4, "height": 4}}
  }}
 ],
 "events": {
  "ev1": {"int": 3, "float": 1.5, "string": "hi", "audio": "step.ogg", "volume": 0.5, "balance": -0.5},
  "ev2": {}
 },
 "animations": {
  "walk": {
   "slots": {"s0": {
     "attachment": [{"time": 0, "name": "region1"}, {"time": 0.5, "name": null}],
     "color": [{"time": 0, "color": "ff0000ff", "curve": "stepped"},
               {"time": 0.25, "color": "00ff00ff", "curve": 0.25, "c2": 0, "c3": 0.75, "c4": 1},
               {"time": 1, "color": "0000ffff"}],
     "twoColor": [{"time": 0, "light": "ffffffff", "dark": "000000"}, {"time": 1, "light": "808080ff", "dark": "ff0000"}]
   }},
   "bones": {"b1": {
     "rotate": [{"time": 0, "angle": 10, "curve": 0.5, "c2": 0.25, "c3": 0.5, "c4": 0.75}, {"time": 2, "angle": -10}],
     "translate": [{"time": 0, "x": 1, "y": 2}, {"time": 1}],
     "scale": [{"time": 0}, {"time": 1, "x": 2, "y": 0.5}],
     "shear": [{"time": 0.5, "x": 3}]
   }},
   "ik": {"ik1": [{"time": 0, "mix": 0.5, "softness": 1, "bendPositive": false, "compress": true},
                  {"time": 1, "stretch": true}]},
   "transform": {"tc1": [{"time": 0, "rotateMix": 0.5, "translateMix": 0, "scaleMix": 0.25, "shearMix": 1},
                         {"time": 1}]},
   "path": {"pc1": {"position": [{"time": 0, "position": 1}, {"time": 1, "position": 2}],
                    "spacing": [{"time": 0, "spacing": 0.5}],
                    "mix": [{"time": 0, "rotateMix": 0.5, "translateMix": 0.25}]}},
   "deform": {"default": {
     "s1": {"mesh1": [{"time": 0}, {"time": 1, "offset": 2, "vertices": [1, 1, 2, 2], "curve": "stepped"},
                      {"time": 2}]},
     "s2": {"weighted": [{"time": 0, "vertices": [1, 0, 0.5, 0.5]}, {"time": 1}]}
   }},
   "drawOrder": [{"time": 0, "offsets": [{"slot": "s0", "offset": 2}, {"slot": "s5", "offset": -4}]}, {"time": 1}],
   "events": [{"time": 0.5, "name": "ev1", "int": 7, "string": "step"}, {"time": 1.5, "name": "ev2"}]
  },
  "idle": {"bones": {"b2": {"rotate": [{"time": 0.25, "angle": 5}]}}}
 }
})";

// Parses the text afresh on every call, so a test may change the result without disturbing
// another. The returned pointer outlives the local reader. Without an argument the full skeleton
// above is read; a test can pass its own text for a narrower case. Several fixture entries leave
// fields out, such as the second translate key and ev2, so reading it also exercises the defaults.
inline std::shared_ptr<Spine::SkeletonData> ReadFixture(const char* json = kEveryKindSkeleton) {
    // No atlas is handed to the loader, so reading needs neither regions nor images, and a path
    // such as parts/region1 stays plain text.
    Spine::SkeletonJson reader(std::make_shared<Spine::RegionlessAttachmentLoader>());
    // Names are resolved to indices during this call. For the draw order at time 0, s0 moves by 2
    // from 0 to 2 and s5 by -4 from 5 to 1. The other slots fill the gaps in their old order: s1,
    // s5, s0, s2, s3, s4, s6, s7. Offsets must be listed in rising slot order for this to work. In
    // the deform key at time 1, offset 2 skips the first vertex, so the second goes from 10, 0 to
    // 11, 1.
    auto data = reader.ReadSkeletonData(json);
    // The text has no name for the skeleton as a whole, so one is given here. The result is
    // dereferenced without a check, so input that fails to parse must end in an exception, not a
    // null.
    data->name = "fixture";
    return data;
}

}  // namespace SpineTest
