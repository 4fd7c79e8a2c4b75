/*
 * Serialises loaded skeleton data into Spine's binary skeleton format, so that tests can feed the
 * same skeleton through the binary reader. The sections go into a body buffer first, while every
 * string used by reference is collected in a table; the header and that table are then put in
 * front of the body. Poses and key values come from the loaded data, but curves are looked up in
 * the JSON document, matched to timelines by name and to frames by position. The format has no
 * section markers, so the order of writes is the format itself.
 */
#include "characters/support/SkeletonBinaryWriter.h"

#include <bit>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>

#include "characters/runtime/Animation.h"
#include "characters/runtime/Attachments.h"

namespace SpineTest {

using namespace Spine;

namespace {

// Growing byte buffer with the format's primitive encodings. Nothing is aligned or tagged, so a
// reader must ask for the same types in the same order.
class Out {
  public:
    void Byte(int v) { bytes.push_back(static_cast<uint8_t>(v)); }
    void Bool(bool v) { Byte(v ? 1 : 0); }
    // Most significant byte first: 0x01020304 becomes 01 02 03 04. Going through unsigned keeps
    // the shifts free of sign extension.
    void Int(int v) {
        const auto u = static_cast<uint32_t>(v);
        for (int s = 24; s >= 0; s -= 8)
            Byte(static_cast<int>((u >> s) & 0xFF));
    }
    // Stores the bit pattern, not a rounded number, so values survive exactly; 1.0f becomes 3F 80
    // 00 00.
    void Float(float f) { Int(static_cast<int>(std::bit_cast<uint32_t>(f))); }
    // Seven bits per byte, lowest group first, with the top bit set while more follow: 300 becomes
    // AC 02. Without optimizePositive the sign is folded into the lowest bit, so -1 is stored as 1
    // and 1 as 2. A negative value in the default mode still works but takes five bytes.
    void Varint(int v, bool optimizePositive = true) {
        uint32_t u = optimizePositive ? static_cast<uint32_t>(v)
                                      : (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31);
        // The test comes last so that zero still produces one byte.
        do {
            uint8_t b = u & 0x7F;
            u >>= 7;
            if (u)
                b |= 0x80;
            Byte(b);
        } while (u);
    }
    // The length is stored plus one, which keeps 0 for an absent string and 1 for an empty one.
    // "abc" becomes 04 followed by its three bytes.
    void String(const std::string& s, bool present = true) {
        if (!present) {
            Varint(0);
            return;
        }
        Varint(static_cast<int>(s.size()) + 1);
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    std::vector<uint8_t> bytes;
};

// Rounds to the nearest step, so 0.5 gives 128. Input must lie in 0 to 1: nothing clamps it, and a
// larger value would spill into the neighbouring channel when packed.
int Channel(float c) {
    return static_cast<int>(std::lround(c * 255));
}
// Red takes the highest byte and alpha the lowest, so opaque red is 0xFF0000FF. The shifts are
// done unsigned because red reaches the sign bit.
int Rgba(float r, float g, float b, float a) {
    return static_cast<int>((static_cast<uint32_t>(Channel(r)) << 24) |
                            (static_cast<uint32_t>(Channel(g)) << 16) |
                            (static_cast<uint32_t>(Channel(b)) << 8) | static_cast<uint32_t>(Channel(a)));
}
// The top byte stays zero, so no colour can equal -1, the value Write uses for a slot without a
// second colour.
int Rgb(float r, float g, float b) {
    return (Channel(r) << 16) | (Channel(g) << 8) | Channel(b);
}

// Compares addresses, not names, so the item must be the very object held by the list. A missing
// one throws, since there is no index that could stand for it.
template <class T>
int IndexIn(const SharedList<T>& list, const void* item) {
    for (int i = 0; i < list->Count(); ++i) {
        if ((*list)[static_cast<size_t>(i)].get() == item)
            return i;
    }
    throw std::logic_error("item not in list");
}

// Holds references only, so the skeleton data and the document must outlive it. The body and
// string table grow during Write and are not reset, so each Writer serves for one call.
class Writer {
  public:
    Writer(const SkeletonData& data, const JsonValue& doc) : data_(data), doc_(doc) {}

    // Bones, slots and constraints come before skins, and events before animations, because later
    // sections refer to earlier ones by index.
    std::vector<uint8_t> Write() {
        Out& o = body_;
        o.Varint(data_.bones->Count());
        for (int i = 0; i < data_.bones->Count(); ++i) {
            const BoneData& b = *(*data_.bones)[static_cast<size_t>(i)];
            o.String(b.name);
            // The first bone is the root and has no parent field. Every later bone must have a
            // parent, as the pointer is followed unchecked.
            if (i > 0)
                o.Varint(b.parent->index);
            o.Float(b.rotation), o.Float(b.x), o.Float(b.y), o.Float(b.scaleX), o.Float(b.scaleY);
            o.Float(b.shearX), o.Float(b.shearY), o.Float(b.length);
            o.Varint(static_cast<int>(b.transformMode));
            o.Bool(b.skinRequired);
            o.Int(Rgba(b.r, b.g, b.b, b.a));
        }
        o.Varint(data_.slots->Count());
        for (const auto& s : *data_.slots) {
            o.String(s->name);
            o.Varint(s->boneData->index);
            o.Int(Rgba(s->r, s->g, s->b, s->a));
            // A second colour is optional and has no flag of its own; -1 marks its absence.
            o.Int(s->hasSecondColor ? Rgb(s->r2, s->g2, s->b2) : -1);
            Ref(s->attachmentName, s->hasAttachmentName);
            o.Varint(static_cast<int>(s->blendMode));
        }
        o.Varint(data_.ikConstraints->Count());
        for (const auto& c : *data_.ikConstraints) {
            o.String(c->name), o.Varint(c->order), o.Bool(c->skinRequired);
            Bones(c->bones);
            o.Varint(c->target->index);
            // The bend direction is a signed value squeezed into one byte, so -1 is stored as FF.
            o.Float(c->mix), o.Float(c->softness), o.Byte(c->bendDirection);
            o.Bool(c->compress), o.Bool(c->stretch), o.Bool(c->uniform);
        }
        o.Varint(data_.transformConstraints->Count());
        for (const auto& c : *data_.transformConstraints) {
            o.String(c->name), o.Varint(c->order), o.Bool(c->skinRequired);
            Bones(c->bones);
            o.Varint(c->target->index);
            o.Bool(c->local), o.Bool(c->relative);
            o.Float(c->offsetRotation), o.Float(c->offsetX), o.Float(c->offsetY), o.Float(c->offsetScaleX);
            o.Float(c->offsetScaleY), o.Float(c->offsetShearY);
            o.Float(c->rotateMix), o.Float(c->translateMix), o.Float(c->scaleMix), o.Float(c->shearMix);
        }
        o.Varint(data_.pathConstraints->Count());
        for (const auto& c : *data_.pathConstraints) {
            o.String(c->name), o.Varint(c->order), o.Bool(c->skinRequired);
            Bones(c->bones);
            o.Varint(c->target->index);
            o.Varint(static_cast<int>(c->positionMode)), o.Varint(static_cast<int>(c->spacingMode));
            o.Varint(static_cast<int>(c->rotateMode));
            o.Float(c->offsetRotation), o.Float(c->position), o.Float(c->spacing), o.Float(c->rotateMix);
            o.Float(c->translateMix);
        }
        // The default skin comes first and without a name. With no default skin a slot count of
        // zero takes its place, which reads the same as an empty skin.
        if (data_.defaultSkin) {
            SkinAttachments(*data_.defaultSkin);
        } else {
            o.Varint(0);
        }
        // The count leaves out the default skin, just as the loop below skips it; the two must
        // stay in step.
        o.Varint(data_.skins.Count() - (data_.defaultSkin ? 1 : 0));
        for (const auto& skin : data_.skins) {
            if (skin == data_.defaultSkin)
                continue;
            Ref(skin->Name());
            // A skin keeps its constraints in one mixed list, but the format wants three, each
            // with its own count and with indices into the list of that kind.
            std::vector<int> ik, transform, path;
            for (ConstraintData* c : skin->Constraints) {
                if (c->kind == ConstraintKind::Ik)
                    ik.push_back(IndexIn(data_.ikConstraints, c));
                if (c->kind == ConstraintKind::Transform)
                    transform.push_back(IndexIn(data_.transformConstraints, c));
                if (c->kind == ConstraintKind::Path)
                    path.push_back(IndexIn(data_.pathConstraints, c));
            }
            o.Varint(skin->Bones.Count());
            for (BoneData* b : skin->Bones)
                o.Varint(b->index);
            for (auto* list : {&ik, &transform, &path}) {
                o.Varint(static_cast<int>(list->size()));
                for (int i : *list)
                    o.Varint(i);
            }
            SkinAttachments(*skin);
        }
        // The order of this vector fixes the event numbers. WriteAnimation gets the same vector,
        // so its event keys point to the right entries.
        const auto events = data_.GetEvents();
        o.Varint(static_cast<int>(events.size()));
        for (const auto& e : events) {
            Ref(e->name);
            // Event integers may be negative, so they use the sign-folding form of Varint.
            o.Varint(e->Int, false), o.Float(e->Float), o.String(e->String);
            o.String(e->AudioPath, e->hasAudioPath);
            // Volume and balance exist only beside an audio path; the reader decides from the path
            // whether to expect them.
            if (e->hasAudioPath)
                o.Float(e->Volume), o.Float(e->Balance);
        }
        const auto animations = data_.GetAnimations();
        o.Varint(static_cast<int>(animations.size()));
        for (const auto& a : animations)
            WriteAnimation(*a, events);

        // Assembled last because the string table stands before the body, yet its contents are
        // known only once the body has been written.
        Out all;
        all.String(data_.hash), all.String(data_.version);
        all.Float(data_.x), all.Float(data_.y), all.Float(data_.width), all.Float(data_.height);
        // Announces the optional data: the frame rate and folders next, and in the body such
        // fields as bone colours, mesh edges and mesh sizes. Those are written unconditionally, so
        // this flag has to stay true.
        all.Bool(true);
        all.Float(data_.fps), all.String(data_.imagesPath), all.String(data_.audioPath);
        all.Varint(static_cast<int>(strings_.size()));
        for (const auto& s : strings_)
            all.String(s);
        all.bytes.insert(all.bytes.end(), body_.bytes.begin(), body_.bytes.end());
        return all.bytes;
    }

  private:
    // Writes a string as its one-based place in the table, with 0 for an absent one. The first use
    // appends it, later uses repeat the number: "arm", "head", "arm" gives 1, 2, 1 and two table
    // entries.
    void Ref(const std::string& s, bool present = true) {
        if (!present) {
            body_.Varint(0);
            return;
        }
        auto it = index_.find(s);
        if (it == index_.end()) {
            strings_.push_back(s);
            // The size is taken after the push, which makes the stored number one-based.
            it = index_.emplace(s, static_cast<int>(strings_.size())).first;
        }
        body_.Varint(it->second);
    }
    void Bones(const std::vector<BoneData*>& bones) {
        body_.Varint(static_cast<int>(bones.size()));
        for (BoneData* b : bones)
            body_.Varint(b->index);
    }

    // The skin lists its attachments flat, while the format nests them under slots. The map puts
    // slots in ascending index order; within a slot the skin's own order remains.
    void SkinAttachments(const Skin& skin) {
        std::map<int, std::vector<std::pair<std::string, std::shared_ptr<Attachment>>>> bySlot;
        for (const auto& [entry, attachment] : skin.Attachments())
            bySlot[entry.slotIndex].push_back({entry.name, attachment});
        body_.Varint(static_cast<int>(bySlot.size()));
        for (const auto& [slotIndex, entries] : bySlot) {
            body_.Varint(slotIndex);
            body_.Varint(static_cast<int>(entries.size()));
            for (const auto& [name, attachment] : entries) {
                Ref(name);
                WriteAttachment(*attachment, name, slotIndex);
            }
        }
    }

    // Writes no vertex count, so callers must have written it beforehand; the reader needs it to
    // know where the data ends.
    void Vertices(const VertexAttachment& v) {
        Out& o = body_;
        o.Bool(v.IsWeighted());
        if (!v.IsWeighted()) {
            for (float f : v.vertices)
                o.Float(f);
            return;
        }
        // Two cursors run side by side: i over the bone list, where each vertex has a count and
        // then its bone indices, and w over the floats, three per influence. With bones {1, 4, 2,
        // 4, 7} the first vertex takes floats 0 to 2 for bone 4, the second takes 3 to 5 for bone
        // 4 and 6 to 8 for bone 7.
        size_t w = 0;
        for (size_t i = 0; i < v.bones.size();) {
            const int count = v.bones[i++];
            o.Varint(count);
            for (int k = 0; k < count; ++k, ++i) {
                o.Varint(v.bones[i]);
                o.Float(v.vertices[w]), o.Float(v.vertices[w + 1]), o.Float(v.vertices[w + 2]);
                w += 3;
            }
        }
    }

    // Each value takes two bytes, high one first, so only 0 to 65535 comes through whole.
    void Shorts(const std::vector<int>& values) {
        body_.Varint(static_cast<int>(values.size()));
        for (int v : values)
            body_.Byte((v >> 8) & 0xFF), body_.Byte(v & 0xFF);
    }

    // Writes the name, a type byte and then the fields of that type. The type byte tells the
    // reader which layout follows, so the fields of a branch and its number belong together.
    void WriteAttachment(const Attachment& attachment, const std::string& key, int slotIndex) {
        Out& o = body_;
        // A name equal to the skin's key is left out, and the reader falls back to the key.
        Ref(attachment.Name(), attachment.Name() != key);
        if (auto* r = dynamic_cast<const RegionAttachment*>(&attachment)) {
            o.Byte(0);
            Ref(r->Path);
            o.Float(r->rotation), o.Float(r->x), o.Float(r->y), o.Float(r->scaleX), o.Float(r->scaleY);
            o.Float(r->width), o.Float(r->height), o.Int(Rgba(r->r, r->g, r->b, r->a));
        } else if (auto* m = dynamic_cast<const MeshAttachment*>(&attachment)) {
            // A mesh with a parent shares its geometry, so only a reference to the parent is
            // written and the method returns before the vertex data.
            if (m->ParentMesh()) {
                o.Byte(3);
                Ref(m->Path);
                o.Int(Rgba(m->r, m->g, m->b, m->a));
                // The mesh knows its parent only as an object, so the skins are searched for the
                // entry that holds it in the same slot. The search does not stop early: if several
                // entries match, the last one counts.
                std::string skinName, parentName;
                bool inDefault = false;
                for (const auto& skin : data_.skins) {
                    for (const auto& [entry, a] : skin->Attachments()) {
                        if (a == m->ParentMesh() && entry.slotIndex == slotIndex) {
                            skinName = skin->Name(), parentName = entry.name,
                            inDefault = skin == data_.defaultSkin;
                        }
                    }
                }
                // An absent skin name stands for the default skin.
                Ref(skinName, !inDefault);
                Ref(parentName);
                // True when the mesh follows the deform timelines of its parent rather than having
                // its own.
                o.Bool(m->deformAttachment == m->ParentMesh().get());
                o.Float(m->width), o.Float(m->height);
                return;
            }
            o.Byte(2);
            Ref(m->Path);
            o.Int(Rgba(m->r, m->g, m->b, m->a));
            // The number of UV pairs is also the vertex count that Vertices relies on below.
            o.Varint(static_cast<int>(m->regionUVs.size() / 2));
            for (float f : m->regionUVs)
                o.Float(f);
            Shorts(m->triangles);
            Vertices(*m);
            // The hull length counts coordinates, the format counts vertices: a hull of four
            // corners is held as 8 and written as 4.
            o.Varint(m->hullLength / 2);
            Shorts(m->edges);
            o.Float(m->width), o.Float(m->height);
        } else if (auto* b = dynamic_cast<const BoundingBoxAttachment*>(&attachment)) {
            o.Byte(1);
            o.Varint(b->worldVerticesLength / 2);
            Vertices(*b);
            // Fills the colour field that belongs to the optional data. Without it everything
            // after this attachment would be read four bytes off; paths, points and clipping
            // polygons end the same way.
            o.Int(0);
        } else if (auto* p = dynamic_cast<const PathAttachment*>(&attachment)) {
            o.Byte(4);
            o.Bool(p->closed), o.Bool(p->constantSpeed);
            o.Varint(p->worldVerticesLength / 2);
            Vertices(*p);
            // The lengths have no count of their own, because the reader derives it from the
            // vertex count, one length for every three vertices.
            for (float l : p->lengths)
                o.Float(l);
            o.Int(0);
        } else if (auto* pt = dynamic_cast<const PointAttachment*>(&attachment)) {
            o.Byte(5);
            o.Float(pt->rotation), o.Float(pt->x), o.Float(pt->y), o.Int(0);
        } else if (auto* c = dynamic_cast<const ClippingAttachment*>(&attachment)) {
            o.Byte(6);
            o.Varint(c->endSlotIndex);
            o.Varint(c->worldVerticesLength / 2);
            Vertices(*c);
            o.Int(0);
        }
    }

    // The JSON keys of a timeline, for its curves.
    const JsonValue* Keys(const JsonValue& anim, const Timeline& t) const {
        // Passes null along, so a chain of lookups ends in null when any level is missing.
        auto at = [](const JsonValue* v, const std::string& k) { return v ? v->Get(k) : nullptr; };
        switch (t.Type()) {
            case TimelineType::Color:
                return at(at(anim.Get("slots"), SlotName(static_cast<const ColorTimeline&>(t).slotIndex)),
                          "color");
            case TimelineType::TwoColor:
                return at(at(anim.Get("slots"), SlotName(static_cast<const TwoColorTimeline&>(t).slotIndex)),
                          "twoColor");
            case TimelineType::Rotate:
                return at(at(anim.Get("bones"), BoneName(static_cast<const RotateTimeline&>(t).boneIndex)),
                          "rotate");
            // Scale and shear are read through TranslateTimeline, which gives the bone index for
            // all three; only the JSON key differs.
            case TimelineType::Translate:
            case TimelineType::Scale:
            case TimelineType::Shear: {
                const char* name = t.Type() == TimelineType::Translate ? "translate"
                                   : t.Type() == TimelineType::Scale   ? "scale"
                                                                       : "shear";
                return at(at(anim.Get("bones"), BoneName(static_cast<const TranslateTimeline&>(t).boneIndex)),
                          name);
            }
            case TimelineType::IkConstraint:
                return at(
                    anim.Get("ik"),
                    (*data_.ikConstraints)[static_cast<size_t>(
                                               static_cast<const IkConstraintTimeline&>(t).ikConstraintIndex)]
                        ->name);
            case TimelineType::TransformConstraint:
                return at(anim.Get("transform"),
                          (*data_.transformConstraints)[static_cast<size_t>(
                                                            static_cast<const TransformConstraintTimeline&>(t)
                                                                .transformConstraintIndex)]
                              ->name);
            case TimelineType::PathConstraintPosition:
            case TimelineType::PathConstraintSpacing:
            case TimelineType::PathConstraintMix: {
                // Spacing shares the position timeline's type, so just the mix needs a cast of its
                // own.
                const int index =
                    t.Type() == TimelineType::PathConstraintMix
                        ? static_cast<const PathConstraintMixTimeline&>(t).pathConstraintIndex
                        : static_cast<const PathConstraintPositionTimeline&>(t).pathConstraintIndex;
                const char* name = t.Type() == TimelineType::PathConstraintMix       ? "mix"
                                   : t.Type() == TimelineType::PathConstraintSpacing ? "spacing"
                                                                                     : "position";
                return at(at(anim.Get("path"), (*data_.pathConstraints)[static_cast<size_t>(index)]->name),
                          name);
            }
            // A deform timeline knows its attachment but not the names the JSON is nested by. The
            // skin entry with the same attachment and slot supplies both the skin name and the
            // attachment key.
            case TimelineType::Deform: {
                const auto& d = static_cast<const DeformTimeline&>(t);
                for (const auto& skin : data_.skins) {
                    for (const auto& [entry, a] : skin->Attachments()) {
                        if (a == d.attachment && entry.slotIndex == d.slotIndex) {
                            return at(at(at(anim.Get("deform"), skin->Name()), SlotName(d.slotIndex)),
                                      entry.name);
                        }
                    }
                }
                return nullptr;
            }
            // Attachment, draw order and event timelines have no curves, so they need no keys.
            default:
                return nullptr;
        }
    }

    std::string SlotName(int i) const { return (*data_.slots)[static_cast<size_t>(i)]->name; }
    std::string BoneName(int i) const { return (*data_.bones)[static_cast<size_t>(i)]->name; }

    // Writes the transition from this frame to the next: 0 for linear, 1 for stepped, 2 with four
    // control values for a Bézier curve. Any string counts as stepped.
    void Curve(const JsonValue* keys, int frame, int frameCount) {
        // The last frame has no successor and so no curve: three frames give two. Returning before
        // keys is touched also lets a single-frame timeline do without JSON keys.
        if (frame >= frameCount - 1)
            return;
        const JsonValue& key = keys->array[static_cast<size_t>(frame)];
        const JsonValue* curve = key.Get("curve");
        auto num = [&](const char* k, float d) {
            const JsonValue* v = key.Get(k);
            return v ? v->number : d;
        };
        if (!curve) {
            body_.Byte(0);
        } else if (curve->IsString()) {
            body_.Byte(1);
        } else {
            body_.Byte(2);
            // "curve" holds the first control value; the other three may be left out of the JSON
            // and then default to 0, 1 and 1.
            body_.Float(curve->number), body_.Float(num("c2", 0)), body_.Float(num("c3", 1)),
                body_.Float(num("c4", 1));
        }
    }

    // Writes the frame count, then each frame's values followed by its curve. Frames lie flat in
    // one array, so with three entries frame 2 starts at float 6. `entries` must be the timeline's
    // real stride, and the JSON keys must match the frames one for one.
    template <class T>
    void EntryFrames(const JsonValue& anim, const T& t, int entries) {
        const JsonValue* keys = Keys(anim, t);
        const int n = t.FrameCount();
        body_.Varint(n);
        for (int f = 0; f < n; ++f) {
            const float* v = t.frames.data() + static_cast<size_t>(f) * entries;
            WriteEntry(t, v);
            Curve(keys, f, n);
        }
    }

    // The first value is the time in each case. How many values are read depends on the type and
    // has to agree with the stride passed to EntryFrames.
    void WriteEntry(const Timeline& t, const float* v) {
        Out& o = body_;
        switch (t.Type()) {
            case TimelineType::Color:
                o.Float(v[0]), o.Int(Rgba(v[1], v[2], v[3], v[4]));
                break;
            case TimelineType::TwoColor:
                o.Float(v[0]), o.Int(Rgba(v[1], v[2], v[3], v[4])), o.Int(Rgb(v[5], v[6], v[7]));
                break;
            case TimelineType::IkConstraint:
                // The timeline keeps everything as floats; the bend direction goes back to a
                // signed byte and the last two values to flags.
                o.Float(v[0]), o.Float(v[1]), o.Float(v[2]), o.Byte(static_cast<int>(v[3])),
                    o.Bool(v[4] != 0), o.Bool(v[5] != 0);
                break;
            case TimelineType::Rotate:
            case TimelineType::PathConstraintPosition:
            case TimelineType::PathConstraintSpacing:
                o.Float(v[0]), o.Float(v[1]);
                break;
            case TimelineType::Translate:
            case TimelineType::Scale:
            case TimelineType::Shear:
            case TimelineType::PathConstraintMix:
                o.Float(v[0]), o.Float(v[1]), o.Float(v[2]);
                break;
            case TimelineType::TransformConstraint:
                o.Float(v[0]), o.Float(v[1]), o.Float(v[2]), o.Float(v[3]), o.Float(v[4]);
                break;
            // Types with a layout of their own are written elsewhere; reaching this point means a
            // caller chose the wrong path.
            default:
                throw std::logic_error("not an entry timeline");
        }
    }

    // Collects the timelines that pass `pred` under the index of their slot, bone or constraint,
    // and writes each index once. `body` must write the number of timelines itself.
    template <class Pred, class Index, class Body>
    void Grouped(const Animation& a, Pred pred, Index index, Body body) {
        std::vector<int> order;
        std::map<int, std::vector<const Timeline*>> groups;
        for (const auto& t : a.Timelines()) {
            if (!pred(*t))
                continue;
            const int i = index(*t);
            // The map alone would sort the groups, so `order` records first appearances: indices
            // 3, 1, 3 give group 3 with two timelines, then group 1.
            if (!groups.count(i))
                order.push_back(i);
            groups[i].push_back(t.get());
        }
        body_.Varint(static_cast<int>(order.size()));
        for (int i : order) {
            body_.Varint(i);
            body(groups[i]);
        }
    }

    // Writes the sections in fixed order: slots, bones, IK, transform, path, deform, draw order,
    // events. A section without timelines still writes a zero count. The document must contain an
    // animation of this name, as the lookup is not checked.
    void WriteAnimation(const Animation& a, const std::vector<std::shared_ptr<EventData>>& events) {
        Out& o = body_;
        const JsonValue& anim = *doc_.Get("animations")->Get(a.Name());
        o.String(a.Name());
        auto isSlot = [](const Timeline& t) {
            return t.Type() == TimelineType::Attachment || t.Type() == TimelineType::Color ||
                   t.Type() == TimelineType::TwoColor;
        };
        // Relies on isSlot having filtered the list: whatever is neither an attachment nor a
        // colour timeline is taken as two-colour.
        auto slotOf = [](const Timeline& t) {
            if (t.Type() == TimelineType::Attachment)
                return static_cast<const AttachmentTimeline&>(t).slotIndex;
            if (t.Type() == TimelineType::Color)
                return static_cast<const ColorTimeline&>(t).slotIndex;
            return static_cast<const TwoColorTimeline&>(t).slotIndex;
        };
        Grouped(a, isSlot, slotOf, [&](const std::vector<const Timeline*>& list) {
            o.Varint(static_cast<int>(list.size()));
            for (const Timeline* t : list) {
                if (t->Type() == TimelineType::Attachment) {
                    const auto& at = static_cast<const AttachmentTimeline&>(*t);
                    // Attachment keys switch at once, so there are only times and names here, with
                    // no curves.
                    o.Byte(0);
                    o.Varint(at.FrameCount());
                    for (int f = 0; f < at.FrameCount(); ++f) {
                        o.Float(at.frames[static_cast<size_t>(f)]);
                        Ref(at.attachmentNames[static_cast<size_t>(f)],
                            at.hasAttachmentName[static_cast<size_t>(f)]);
                    }
                } else if (t->Type() == TimelineType::Color) {
                    o.Byte(1);
                    // Five floats per frame: time and RGBA. The two-colour case below adds a
                    // second RGB, making eight.
                    EntryFrames(anim, static_cast<const ColorTimeline&>(*t), 5);
                } else {
                    o.Byte(2);
                    EntryFrames(anim, static_cast<const TwoColorTimeline&>(*t), 8);
                }
            }
        });
        auto isBone = [](const Timeline& t) {
            return t.Type() == TimelineType::Rotate || t.Type() == TimelineType::Translate ||
                   t.Type() == TimelineType::Scale || t.Type() == TimelineType::Shear;
        };
        auto boneOf = [](const Timeline& t) {
            if (t.Type() == TimelineType::Rotate)
                return static_cast<const RotateTimeline&>(t).boneIndex;
            return static_cast<const TranslateTimeline&>(t).boneIndex;
        };
        Grouped(a, isBone, boneOf, [&](const std::vector<const Timeline*>& list) {
            o.Varint(static_cast<int>(list.size()));
            for (const Timeline* t : list) {
                if (t->Type() == TimelineType::Rotate) {
                    o.Byte(0);
                    EntryFrames(anim, static_cast<const RotateTimeline&>(*t), 2);
                } else {
                    // The byte names the property within the bone's group; rotation has taken 0
                    // above.
                    o.Byte(t->Type() == TimelineType::Translate ? 1
                           : t->Type() == TimelineType::Scale   ? 2
                                                                : 3);
                    EntryFrames(anim, static_cast<const TranslateTimeline&>(*t), 3);
                }
            }
        });
        // IK and transform timelines are not grouped: each stands alone behind its constraint
        // index, with no type byte, as only one kind is possible in each section.
        std::vector<const IkConstraintTimeline*> ik;
        std::vector<const TransformConstraintTimeline*> tc;
        for (const auto& t : a.Timelines()) {
            if (t->Type() == TimelineType::IkConstraint)
                ik.push_back(static_cast<const IkConstraintTimeline*>(t.get()));
            if (t->Type() == TimelineType::TransformConstraint) {
                tc.push_back(static_cast<const TransformConstraintTimeline*>(t.get()));
            }
        }
        o.Varint(static_cast<int>(ik.size()));
        for (auto* t : ik)
            o.Varint(t->ikConstraintIndex), EntryFrames(anim, *t, 6);
        o.Varint(static_cast<int>(tc.size()));
        for (auto* t : tc)
            o.Varint(t->transformConstraintIndex), EntryFrames(anim, *t, 5);
        auto isPath = [](const Timeline& t) {
            return t.Type() == TimelineType::PathConstraintPosition ||
                   t.Type() == TimelineType::PathConstraintSpacing ||
                   t.Type() == TimelineType::PathConstraintMix;
        };
        auto pathOf = [](const Timeline& t) {
            if (t.Type() == TimelineType::PathConstraintMix) {
                return static_cast<const PathConstraintMixTimeline&>(t).pathConstraintIndex;
            }
            return static_cast<const PathConstraintPositionTimeline&>(t).pathConstraintIndex;
        };
        // Position, spacing and mix of the same constraint share a group, told apart by the bytes
        // 0, 1 and 2.
        Grouped(a, isPath, pathOf, [&](const std::vector<const Timeline*>& list) {
            o.Varint(static_cast<int>(list.size()));
            for (const Timeline* t : list) {
                if (t->Type() == TimelineType::PathConstraintMix) {
                    o.Byte(2);
                    EntryFrames(anim, static_cast<const PathConstraintMixTimeline&>(*t), 3);
                } else {
                    o.Byte(t->Type() == TimelineType::PathConstraintSpacing ? 1 : 0);
                    EntryFrames(anim, static_cast<const PathConstraintPositionTimeline&>(*t), 2);
                }
            }
        });
        // Deform: skin, then slot, then attachment.
        std::vector<const DeformTimeline*> deforms;
        for (const auto& t : a.Timelines()) {
            if (t->Type() == TimelineType::Deform)
                deforms.push_back(static_cast<const DeformTimeline*>(t.get()));
        }
        // Returns the index of the skin that holds the timeline's attachment in its slot, and
        // hands back the entry's key through `name`. A timeline without such an entry cannot be
        // addressed in the format, hence the throw.
        auto skinOf = [&](const DeformTimeline& d, std::string& name) {
            for (int s = 0; s < data_.skins.Count(); ++s) {
                for (const auto& [entry, at] : data_.skins[static_cast<size_t>(s)]->Attachments()) {
                    if (at == d.attachment && entry.slotIndex == d.slotIndex) {
                        name = entry.name;
                        return s;
                    }
                }
            }
            throw std::logic_error("deform attachment not in a skin");
        };
        // Skins and slots are kept in order of first appearance, and `entries` holds the timelines
        // for each pair. Skin 0 with slots 5, 2, 5 is written as slot 5 with two timelines, then
        // slot 2 with one.
        std::vector<int> skinOrder;
        std::map<int, std::vector<int>> slotOrder;
        std::map<std::pair<int, int>, std::vector<std::pair<std::string, const DeformTimeline*>>> entries;
        for (auto* d : deforms) {
            std::string name;
            const int s = skinOf(*d, name);
            if (!slotOrder.count(s))
                skinOrder.push_back(s);
            auto& slots = slotOrder[s];
            if (std::find(slots.begin(), slots.end(), d->slotIndex) == slots.end())
                slots.push_back(d->slotIndex);
            entries[{s, d->slotIndex}].push_back({name, d});
        }
        o.Varint(static_cast<int>(skinOrder.size()));
        for (int s : skinOrder) {
            o.Varint(s);
            o.Varint(static_cast<int>(slotOrder[s].size()));
            for (int slot : slotOrder[s]) {
                o.Varint(slot);
                const auto& list = entries[{s, slot}];
                o.Varint(static_cast<int>(list.size()));
                for (const auto& [name, d] : list) {
                    Ref(name);
                    const JsonValue* keys = Keys(anim, *d);
                    o.Varint(d->FrameCount());
                    const bool weighted = d->attachment->IsWeighted();
                    for (int f = 0; f < d->FrameCount(); ++f) {
                        o.Float(d->frames[static_cast<size_t>(f)]);
                        // A copy, because the subtraction below must not alter the loaded
                        // animation.
                        std::vector<float> v = d->frameVertices[static_cast<size_t>(f)];
                        // Unweighted frames hold full positions, but the format stores offsets
                        // from the setup vertices: 12.5 over a setup value of 10 is written as
                        // 2.5. Weighted frames are offsets already.
                        if (!weighted) {
                            for (size_t i = 0; i < v.size(); ++i)
                                v[i] -= d->attachment->vertices[i];
                        }
                        // The format allows a partial range, given as a length and a start. The
                        // whole frame is written from 0; an empty one ends after its zero length,
                        // with no start.
                        o.Varint(static_cast<int>(v.size()));
                        if (!v.empty()) {
                            o.Varint(0);
                            for (float x : v)
                                o.Float(x);
                        }
                        Curve(keys, f, d->FrameCount());
                    }
                }
            }
        }
        // An animation has a single section for each of these two, so one timeline of each type is
        // expected; with several, the last is used.
        const DrawOrderTimeline* drawOrder = nullptr;
        const EventTimeline* eventTimeline = nullptr;
        for (const auto& t : a.Timelines()) {
            if (t->Type() == TimelineType::DrawOrder)
                drawOrder = static_cast<const DrawOrderTimeline*>(t.get());
            if (t->Type() == TimelineType::Event)
                eventTimeline = static_cast<const EventTimeline*>(t.get());
        }
        o.Varint(drawOrder ? drawOrder->FrameCount() : 0);
        if (drawOrder) {
            const int slotCount = data_.slots->Count();
            for (int f = 0; f < drawOrder->FrameCount(); ++f) {
                o.Float(drawOrder->frames[static_cast<size_t>(f)]);
                const auto& order = drawOrder->drawOrders[static_cast<size_t>(f)];
                // An empty order stands for the setup order, which zero offsets express.
                if (order.empty()) {
                    o.Varint(0);
                    continue;
                }
                // Every slot gets its own offset, so the reader rebuilds the order exactly.
                o.Varint(slotCount);
                for (int s = 0; s < slotCount; ++s) {
                    // The offset is the slot's place in this order minus its setup index. For the
                    // order {2, 0, 1} slots 0, 1 and 2 get 1, 1 and -2. Slots go out in ascending
                    // order, as the format requires.
                    const int place =
                        static_cast<int>(std::find(order.begin(), order.end(), s) - order.begin());
                    o.Varint(s), o.Varint(place - s);
                }
            }
        }
        o.Varint(eventTimeline ? eventTimeline->FrameCount() : 0);
        if (eventTimeline) {
            for (const auto& e : eventTimeline->events) {
                o.Float(e->Time);
                // Found by comparing pointers, so the key must refer to the same event object as
                // the list does.
                o.Varint(static_cast<int>(std::find(events.begin(), events.end(), e->Data) - events.begin()));
                // The flag says that the key carries its own string, so it never depends on the
                // event's default text.
                o.Varint(e->Int, false), o.Float(e->Float), o.Bool(true), o.String(e->String);
                // Tests the event's definition, not the key, because the reader has only the
                // definition to tell whether these two floats follow.
                if (e->Data->hasAudioPath)
                    o.Float(e->Volume), o.Float(e->Balance);
            }
        }
    }

    const SkeletonData& data_;
    const JsonValue& doc_;
    // Receives everything after the string table; Write joins the parts.
    Out body_;
    // In order of first use, which is the order in which the table is written. The map below gives
    // each string's one-based place here, so the two must grow together.
    std::vector<std::string> strings_;
    std::map<std::string, int> index_;
};

}  // namespace

// Uses a fresh Writer for each call, so no strings carry over. The document should be the JSON
// that `data` was loaded from, since names and key positions must agree.
std::vector<uint8_t> WriteSkeletonBinary(const SkeletonData& data, const JsonValue& document) {
    return Writer(data, document).Write();
}

}  // namespace SpineTest
