/*
 * Compares two loaded skeletons field by field and reports differences through gtest.
 * ExpectSameSkeleton goes through header values, bones, slots, constraints, skins, events and
 * animations in turn, handing attachments to SameAttachment and timelines to SameTimeline. The two
 * sides are separate object graphs, so links between objects are compared by index, name or
 * presence and not by address. The counts of these lists are checked fatally before a loop uses
 * one index on both sides, while plain value checks let the comparison go on, so one run can show
 * many differences.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "characters/runtime/Animation.h"
#include "characters/runtime/Attachments.h"
#include "characters/support/SkeletonBinaryWriter.h"

namespace SpineTest {

using namespace Spine;

namespace {

// A bone without a parent maps to -1, so null against null passes while null against the bone at
// index 0 fails.
int IndexOrMinus(const BoneData* b) {
    return b ? b->index : -1;
}

// Turns pointers into indices so that lists from two skeletons compare by value. Order counts: {2,
// 5} differs from {5, 2}. Entries must not be null.
std::vector<int> Indices(const std::vector<BoneData*>& bones) {
    std::vector<int> out;
    for (auto* b : bones)
        out.push_back(b->index);
    return out;
}

void SameVertexPart(const VertexAttachment& a, const VertexAttachment& b) {
    EXPECT_EQ(a.bones, b.bones);
    EXPECT_EQ(a.vertices, b.vertices);
    EXPECT_EQ(a.worldVerticesLength, b.worldVerticesLength);
}

// Compares the names, then the fields of the concrete class. The fatal type check returns from
// this function only, so the caller carries on with the next attachment.
void SameAttachment(const Attachment& a, const Attachment& b) {
    SCOPED_TRACE("attachment " + a.Name());
    EXPECT_EQ(a.Name(), b.Name());
    EXPECT_EQ(a.regionName(), b.regionName());
    // typeid on a polymorphic reference gives the runtime class. The static_casts of b below rest
    // on this check: once the classes match, a successful dynamic_cast of a tells what b is too.
    ASSERT_EQ(typeid(a), typeid(b));
    if (auto* r = dynamic_cast<const RegionAttachment*>(&a)) {
        auto& s = static_cast<const RegionAttachment&>(b);
        EXPECT_EQ(r->Path, s.Path);
        // Grouping the floats gives one expectation whose message prints both lists. The
        // comparison is exact, with no tolerance for rounding.
        EXPECT_EQ(std::vector<float>({r->x, r->y, r->rotation, r->scaleX, r->scaleY, r->width, r->height,
                                      r->r, r->g, r->b, r->a}),
                  std::vector<float>(
                      {s.x, s.y, s.rotation, s.scaleX, s.scaleY, s.width, s.height, s.r, s.g, s.b, s.a}));
        EXPECT_EQ(r->offset, s.offset);
        EXPECT_EQ(r->uvs, s.uvs);
        EXPECT_EQ(r->Valid, s.Valid);
    } else if (auto* m = dynamic_cast<const MeshAttachment*>(&a)) {
        auto& n = static_cast<const MeshAttachment&>(b);
        SameVertexPart(*m, n);
        EXPECT_EQ(m->Path, n.Path);
        EXPECT_EQ(m->regionUVs, n.regionUVs);
        EXPECT_EQ(m->uvs, n.uvs);
        EXPECT_EQ(m->triangles, n.triangles);
        EXPECT_EQ(m->edges, n.edges);
        EXPECT_EQ(m->hullLength, n.hullLength);
        EXPECT_EQ(std::vector<float>({m->width, m->height, m->r, m->g, m->b, m->a}),
                  std::vector<float>({n.width, n.height, n.r, n.g, n.b, n.a}));
        // The parents are different objects on the two sides, so first both or neither must exist,
        // and then the names must match. The guard below turns a one-sided parent into a test
        // failure instead of a null dereference.
        EXPECT_EQ(m->ParentMesh() != nullptr, n.ParentMesh() != nullptr);
        if (m->ParentMesh() && n.ParentMesh()) {
            EXPECT_EQ(m->ParentMesh()->Name(), n.ParentMesh()->Name());
        }
        // The pointers themselves would differ even for equal data. What has to agree is whether
        // each mesh is its own deformAttachment.
        EXPECT_EQ(m->deformAttachment == m, n.deformAttachment == &n);
    } else if (auto* p = dynamic_cast<const PathAttachment*>(&a)) {
        auto& q = static_cast<const PathAttachment&>(b);
        SameVertexPart(*p, q);
        EXPECT_EQ(p->lengths, q.lengths);
        EXPECT_EQ(p->closed, q.closed);
        EXPECT_EQ(p->constantSpeed, q.constantSpeed);
    } else if (auto* c = dynamic_cast<const ClippingAttachment*>(&a)) {
        SameVertexPart(*c, static_cast<const ClippingAttachment&>(b));
        EXPECT_EQ(c->endSlotIndex, static_cast<const ClippingAttachment&>(b).endSlotIndex);
    } else if (auto* v = dynamic_cast<const VertexAttachment*>(&a)) {
        // This branch has to follow those for meshes, paths and clipping shapes, which are
        // VertexAttachments as well; placed earlier, it would catch them and skip their own
        // fields.
        SameVertexPart(*v, static_cast<const VertexAttachment&>(b));
    } else if (auto* pt = dynamic_cast<const PointAttachment*>(&a)) {
        auto& q = static_cast<const PointAttachment&>(b);
        EXPECT_EQ(std::vector<float>({pt->x, pt->y, pt->rotation}),
                  std::vector<float>({q.x, q.y, q.rotation}));
    }
}

// Makes an empty draw order comparable with one that spells out the slots in their plain order.
// With 3 slots, {} becomes {0, 1, 2} and equals an explicit {0, 1, 2}, while {1, 0, 2} is returned
// as it is and differs. slots must not be negative, as it becomes a vector size.
std::vector<int> Normalised(const std::vector<int>& order, int slots) {
    if (!order.empty())
        return order;
    std::vector<int> identity(static_cast<size_t>(slots));
    std::iota(identity.begin(), identity.end(), 0);
    return identity;
}

// The cast does no check of its own, so it is valid only once Type() has told the class;
// SameTimeline calls it inside the matching case.
template <class T>
const T& As(const Timeline& t) {
    return static_cast<const T&>(t);
}

// Compares what all timelines share, then uses Type() to pick the class for the rest. slots is
// needed to expand empty draw orders. Differing types return early, since the casts on b would be
// wrong.
void SameTimeline(const Timeline& a, const Timeline& b, int slots) {
    ASSERT_EQ(a.Type(), b.Type());
    // Only the bits from 24 up have to agree: 0x05000001 and 0x05000002 both give 5 and pass.
    EXPECT_EQ(a.PropertyId() >> 24, b.PropertyId() >> 24);
    EXPECT_EQ(a.FrameCount(), b.FrameCount());
    if (auto* c = dynamic_cast<const CurveTimeline*>(&a)) {
        EXPECT_EQ(c->curves, static_cast<const CurveTimeline&>(b).curves);
    }
    switch (a.Type()) {
        case TimelineType::Rotate:
            EXPECT_EQ(As<RotateTimeline>(a).frames, As<RotateTimeline>(b).frames);
            EXPECT_EQ(As<RotateTimeline>(a).boneIndex, As<RotateTimeline>(b).boneIndex);
            break;
        case TimelineType::Translate:
        case TimelineType::Scale:
        case TimelineType::Shear:
            // Scale and shear timelines are read through TranslateTimeline too, so their classes
            // have to derive from it. The type check above already keeps a scale from matching a
            // translate.
            EXPECT_EQ(As<TranslateTimeline>(a).frames, As<TranslateTimeline>(b).frames);
            EXPECT_EQ(As<TranslateTimeline>(a).boneIndex, As<TranslateTimeline>(b).boneIndex);
            break;
        case TimelineType::Color:
            EXPECT_EQ(As<ColorTimeline>(a).frames, As<ColorTimeline>(b).frames);
            EXPECT_EQ(As<ColorTimeline>(a).slotIndex, As<ColorTimeline>(b).slotIndex);
            break;
        case TimelineType::TwoColor:
            EXPECT_EQ(As<TwoColorTimeline>(a).frames, As<TwoColorTimeline>(b).frames);
            break;
        case TimelineType::Attachment:
            EXPECT_EQ(As<AttachmentTimeline>(a).frames, As<AttachmentTimeline>(b).frames);
            EXPECT_EQ(As<AttachmentTimeline>(a).attachmentNames, As<AttachmentTimeline>(b).attachmentNames);
            // The flags are checked apart from the names, so frames with equal name text but
            // different flags still fail.
            EXPECT_EQ(As<AttachmentTimeline>(a).hasAttachmentName,
                      As<AttachmentTimeline>(b).hasAttachmentName);
            break;
        case TimelineType::IkConstraint:
            EXPECT_EQ(As<IkConstraintTimeline>(a).frames, As<IkConstraintTimeline>(b).frames);
            EXPECT_EQ(As<IkConstraintTimeline>(a).ikConstraintIndex,
                      As<IkConstraintTimeline>(b).ikConstraintIndex);
            break;
        case TimelineType::TransformConstraint:
            EXPECT_EQ(As<TransformConstraintTimeline>(a).frames, As<TransformConstraintTimeline>(b).frames);
            break;
        case TimelineType::PathConstraintPosition:
        case TimelineType::PathConstraintSpacing:
            EXPECT_EQ(As<PathConstraintPositionTimeline>(a).frames,
                      As<PathConstraintPositionTimeline>(b).frames);
            break;
        case TimelineType::PathConstraintMix:
            EXPECT_EQ(As<PathConstraintMixTimeline>(a).frames, As<PathConstraintMixTimeline>(b).frames);
            break;
        case TimelineType::Deform:
            EXPECT_EQ(As<DeformTimeline>(a).frames, As<DeformTimeline>(b).frames);
            EXPECT_EQ(As<DeformTimeline>(a).frameVertices, As<DeformTimeline>(b).frameVertices);
            EXPECT_EQ(As<DeformTimeline>(a).slotIndex, As<DeformTimeline>(b).slotIndex);
            EXPECT_EQ(As<DeformTimeline>(a).attachment->Name(), As<DeformTimeline>(b).attachment->Name());
            break;
        case TimelineType::DrawOrder: {
            const auto& x = As<DrawOrderTimeline>(a);
            const auto& y = As<DrawOrderTimeline>(b);
            EXPECT_EQ(x.frames, y.frames);
            // The loop ends at the shorter list, which keeps the index in range on both sides.
            // Both orders are normalised because one side may hold an empty list where the other
            // writes the order out.
            for (size_t i = 0; i < x.drawOrders.size() && i < y.drawOrders.size(); ++i) {
                EXPECT_EQ(Normalised(x.drawOrders[i], slots), Normalised(y.drawOrders[i], slots));
            }
            break;
        }
        case TimelineType::Event: {
            const auto& x = As<EventTimeline>(a);
            const auto& y = As<EventTimeline>(b);
            EXPECT_EQ(x.frames, y.frames);
            for (size_t i = 0; i < x.events.size() && i < y.events.size(); ++i) {
                EXPECT_EQ(x.events[i]->Data->name, y.events[i]->Data->name);
                EXPECT_EQ(x.events[i]->Int, y.events[i]->Int);
                EXPECT_EQ(x.events[i]->Float, y.events[i]->Float);
                EXPECT_EQ(x.events[i]->String, y.events[i]->String);
                EXPECT_EQ(x.events[i]->Volume, y.events[i]->Volume);
                EXPECT_EQ(x.events[i]->Balance, y.events[i]->Balance);
            }
            break;
        }
    }
}

}  // namespace

// A failed fatal check in this function ends the whole comparison, so a wrong bone count hides
// differences in later sections; one inside a helper ends only that helper. A field added to the
// data classes is compared only once it is listed here by hand.
void ExpectSameSkeleton(const SkeletonData& a, const SkeletonData& b) {
    EXPECT_EQ(a.hash, b.hash);
    EXPECT_EQ(a.version, b.version);
    EXPECT_EQ(std::vector<float>({a.x, a.y, a.width, a.height, a.fps}),
              std::vector<float>({b.x, b.y, b.width, b.height, b.fps}));
    EXPECT_EQ(a.imagesPath, b.imagesPath);
    EXPECT_EQ(a.audioPath, b.audioPath);
    // This has to be fatal: the loop runs to the size of a and indexes b with the same i, so 5
    // bones against 4 would read past the end at i = 4.
    ASSERT_EQ(a.bones->Count(), b.bones->Count());
    for (size_t i = 0; i < a.bones->size(); ++i) {
        const BoneData& x = *(*a.bones)[i];
        const BoneData& y = *(*b.bones)[i];
        SCOPED_TRACE("bone " + x.name);
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.index, y.index);
        EXPECT_EQ(IndexOrMinus(x.parent), IndexOrMinus(y.parent));
        EXPECT_EQ(std::vector<float>({x.length, x.x, x.y, x.rotation, x.scaleX, x.scaleY, x.shearX, x.shearY,
                                      x.r, x.g, x.b, x.a}),
                  std::vector<float>({y.length, y.x, y.y, y.rotation, y.scaleX, y.scaleY, y.shearX, y.shearY,
                                      y.r, y.g, y.b, y.a}));
        EXPECT_EQ(x.transformMode, y.transformMode);
        EXPECT_EQ(x.skinRequired, y.skinRequired);
    }
    ASSERT_EQ(a.slots->Count(), b.slots->Count());
    for (size_t i = 0; i < a.slots->size(); ++i) {
        const SlotData& x = *(*a.slots)[i];
        const SlotData& y = *(*b.slots)[i];
        SCOPED_TRACE("slot " + x.name);
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.boneData->index, y.boneData->index);
        EXPECT_EQ(std::vector<float>({x.r, x.g, x.b, x.a, x.r2, x.g2, x.b2}),
                  std::vector<float>({y.r, y.g, y.b, y.a, y.r2, y.g2, y.b2}));
        EXPECT_EQ(x.hasSecondColor, y.hasSecondColor);
        EXPECT_EQ(x.attachmentName, y.attachmentName);
        EXPECT_EQ(x.hasAttachmentName, y.hasAttachmentName);
        EXPECT_EQ(x.blendMode, y.blendMode);
    }
    ASSERT_EQ(a.ikConstraints->Count(), b.ikConstraints->Count());
    for (size_t i = 0; i < a.ikConstraints->size(); ++i) {
        const auto& x = *(*a.ikConstraints)[i];
        const auto& y = *(*b.ikConstraints)[i];
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.order, y.order);
        EXPECT_EQ(x.skinRequired, y.skinRequired);
        // Indices mean the same bone on both sides because the bone lists were compared position
        // by position above.
        EXPECT_EQ(Indices(x.bones), Indices(y.bones));
        EXPECT_EQ(x.target->index, y.target->index);
        EXPECT_EQ(std::vector<float>({x.mix, x.softness}), std::vector<float>({y.mix, y.softness}));
        // The flags widen to 0 or 1 and so fit in one int list with bendDirection.
        EXPECT_EQ(std::vector<int>({x.bendDirection, x.compress, x.stretch, x.uniform}),
                  std::vector<int>({y.bendDirection, y.compress, y.stretch, y.uniform}));
    }
    ASSERT_EQ(a.transformConstraints->Count(), b.transformConstraints->Count());
    for (size_t i = 0; i < a.transformConstraints->size(); ++i) {
        const auto& x = *(*a.transformConstraints)[i];
        const auto& y = *(*b.transformConstraints)[i];
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.order, y.order);
        EXPECT_EQ(Indices(x.bones), Indices(y.bones));
        EXPECT_EQ(x.target->index, y.target->index);
        EXPECT_EQ(std::vector<float>({x.rotateMix, x.translateMix, x.scaleMix, x.shearMix, x.offsetRotation,
                                      x.offsetX, x.offsetY, x.offsetScaleX, x.offsetScaleY, x.offsetShearY}),
                  std::vector<float>({y.rotateMix, y.translateMix, y.scaleMix, y.shearMix, y.offsetRotation,
                                      y.offsetX, y.offsetY, y.offsetScaleX, y.offsetScaleY, y.offsetShearY}));
        EXPECT_EQ(x.local, y.local);
        EXPECT_EQ(x.relative, y.relative);
    }
    ASSERT_EQ(a.pathConstraints->Count(), b.pathConstraints->Count());
    for (size_t i = 0; i < a.pathConstraints->size(); ++i) {
        const auto& x = *(*a.pathConstraints)[i];
        const auto& y = *(*b.pathConstraints)[i];
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(Indices(x.bones), Indices(y.bones));
        EXPECT_EQ(x.target->index, y.target->index);
        EXPECT_EQ(x.positionMode, y.positionMode);
        EXPECT_EQ(x.spacingMode, y.spacingMode);
        EXPECT_EQ(x.rotateMode, y.rotateMode);
        EXPECT_EQ(std::vector<float>({x.offsetRotation, x.position, x.spacing, x.rotateMix, x.translateMix}),
                  std::vector<float>({y.offsetRotation, y.position, y.spacing, y.rotateMix, y.translateMix}));
    }
    ASSERT_EQ(a.skins.Count(), b.skins.Count());
    EXPECT_EQ(a.defaultSkin != nullptr, b.defaultSkin != nullptr);
    for (size_t i = 0; i < a.skins.size(); ++i) {
        const Skin& x = *a.skins[i];
        const Skin& y = *b.skins[i];
        SCOPED_TRACE("skin " + x.Name());
        EXPECT_EQ(x.Name(), y.Name());
        EXPECT_EQ(x.SkinName(), y.SkinName());
        EXPECT_EQ(Indices(x.Bones), Indices(y.Bones));
        ASSERT_EQ(x.Constraints.size(), y.Constraints.size());
        for (size_t c = 0; c < x.Constraints.size(); ++c)
            EXPECT_EQ(x.Constraints[c]->name, y.Constraints[c]->name);
        ASSERT_EQ(x.AttachmentCount(), y.AttachmentCount());
        // Each attachment of x is looked up in y by slot index and name, so the storage order of
        // the skins does not matter. With the counts already equal, and a key occurring once per
        // skin, finding every entry of x leaves no room for extra ones in y.
        for (const auto& [entry, attachment] : x.Attachments()) {
            auto other = y.GetAttachment(entry.slotIndex, entry.name);
            ASSERT_NE(other, nullptr) << entry.name;
            SameAttachment(*attachment, *other);
        }
    }
    const auto ea = a.GetEvents(), eb = b.GetEvents();
    ASSERT_EQ(ea.size(), eb.size());
    for (size_t i = 0; i < ea.size(); ++i) {
        EXPECT_EQ(ea[i]->name, eb[i]->name);
        EXPECT_EQ(ea[i]->Int, eb[i]->Int);
        EXPECT_EQ(ea[i]->Float, eb[i]->Float);
        EXPECT_EQ(ea[i]->String, eb[i]->String);
        EXPECT_EQ(ea[i]->AudioPath, eb[i]->AudioPath);
        EXPECT_EQ(ea[i]->Volume, eb[i]->Volume);
        EXPECT_EQ(ea[i]->Balance, eb[i]->Balance);
    }
    const auto aa = a.GetAnimations(), ab = b.GetAnimations();
    ASSERT_EQ(aa.size(), ab.size());
    for (size_t i = 0; i < aa.size(); ++i) {
        SCOPED_TRACE("animation " + aa[i]->Name());
        EXPECT_EQ(aa[i]->Name(), ab[i]->Name());
        EXPECT_EQ(aa[i]->Duration(), ab[i]->Duration());
        ASSERT_EQ(aa[i]->Timelines().size(), ab[i]->Timelines().size());
        for (size_t t = 0; t < aa[i]->Timelines().size(); ++t) {
            SCOPED_TRACE("timeline " + std::to_string(t));
            // The slot count of a serves both sides, since the counts were required to be equal
            // earlier.
            SameTimeline(*aa[i]->Timelines()[t], *ab[i]->Timelines()[t], a.slots->Count());
        }
    }
}

}  // namespace SpineTest
