// The small fixed skeleton the document fuzzers add animations and skins to.
#pragma once

#include <memory>

#include "characters/runtime/SkeletonJson.h"

namespace FuzzFixture {

// Parses the constant JSON anew on each call, so each caller owns the skeleton it gets. A fuzzer
// that adds an animation to it on each input starts from the same state every time, while one that
// just reads it can keep a single copy.
inline std::shared_ptr<Spine::SkeletonData> FixedSkeleton() {
    // The mesh has six uv numbers and six vertex numbers, two for each of its three corners; equal
    // counts mark the vertices as plain positions without bone weights.
    static const char* kSkeleton = R"({
 "skeleton": {"spine": "3.8.99"},
 "bones": [{"name": "root"}, {"name": "body", "parent": "root", "length": 10},
           {"name": "arm", "parent": "body", "x": 5, "transform": "noScale"}],
 "slots": [{"name": "torso", "bone": "body", "attachment": "torso"},
           {"name": "hand", "bone": "arm", "attachment": "hand"},
           {"name": "tail", "bone": "root"}],
 "ik": [{"name": "reach", "bones": ["arm"], "target": "body"}],
 "transform": [{"name": "follow", "bones": ["arm"], "target": "body"}],
 "path": [{"name": "track", "bones": ["arm"], "target": "tail"}],
 "skins": [{"name": "default", "attachments": {
   "torso": {"torso": {"width": 10, "height": 10}},
   "hand": {"hand": {"type": "mesh", "uvs": [0,0,1,0,1,1], "triangles": [0,1,2],
            "vertices": [0,0,1,0,1,1], "hull": 3}},
   "tail": {"line": {"type": "path", "vertexCount": 3, "vertices": [0,0,1,1,2,2], "lengths": [3]}}}}],
 "events": {"step": {"int": 1}}
})";
    Spine::SkeletonJson json(std::make_shared<Spine::RegionlessAttachmentLoader>());
    auto data = json.ReadSkeletonData(kSkeleton);
    data->name = "fuzz";
    return data;
}

}  // namespace FuzzFixture
