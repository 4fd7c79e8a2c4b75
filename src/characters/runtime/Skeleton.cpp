/*
 * Poses a skeleton: turns each bone's local pose into a world matrix, runs constraints between the
 * bones they depend on, and carries attachment vertices into world space. UpdateCache works out
 * the order of bones and constraints from parentage, constraint targets and the current skin;
 * UpdateWorldTransform then just walks that list. A bone reads its parent's finished matrix, so
 * the order in the list is what makes the results right. A bone holds a local pose, an applied
 * pose (the ax group, offsets included) and a world matrix, each derived from the one before.
 * Vertices and bounds read the world matrices, so they are current only after
 * UpdateWorldTransform.
 */
#include "characters/runtime/Skeleton.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

#include "characters/runtime/SkeletonExtensions.h"
#include "characters/runtime/SpineException.h"
#include "characters/runtime/SpineMath.h"

namespace Spine {

using namespace MathUtils;

// ---- Bone -----------------------------------------------------------------

Bone::Bone(BoneData& data, Skeleton& skeleton, Bone* parent)
    : data_(&data), skeleton_(&skeleton), parent_(parent) {
    SetToSetupPose();
}

void Bone::UpdateWorldTransform() {
    UpdateWorldTransform(x, y, rotation, scaleX, scaleY, shearX, shearY);
}

// The offsets are added here, so callers pass values without them; values that already include
// them go to UpdateWorldTransformApplied, or they would count twice. Scale offsets are added too,
// not multiplied: scaleX 1 with OffsetScaleX 0.5 gives 1.5, and 0 leaves any value as it is.
void Bone::UpdateWorldTransform(float x_, float y_, float rotation_, float scaleX_, float scaleY_,
                                float shearX_, float shearY_) {
    UpdateWorldTransformApplied(x_ + OffsetX, y_ + OffsetY, rotation_ + OffsetRotation,
                                scaleX_ + OffsetScaleX, scaleY_ + OffsetScaleY, shearX_ + OffsetShearX,
                                shearY_ + OffsetShearY);
}

// Keeps the given values as the applied pose, then builds the matrix: (a, c) is the bone's x axis
// in world space and (b, d) its y axis. The parent's matrix must already be up to date, as nothing
// here updates it.
void Bone::UpdateWorldTransformApplied(float x_, float y_, float rotation_, float scaleX_, float scaleY_,
                                       float shearX_, float shearY_) {
    ax = x_, ay = y_, arotation = rotation_, ascaleX = scaleX_, ascaleY = scaleY_, ashearX = shearX_,
    ashearY = shearY_;
    appliedValid = true;

    const Skeleton& skeleton = *skeleton_;
    const float sx = skeleton.ScaleX, sy = skeleton.EffectiveScaleY();
    if (parent_ == nullptr) {
        // The y axis runs 90 degrees ahead of the x axis plus shearY. With rotation 90, scale 1
        // and no shear this gives a = 0, b = -1, c = 1, d = 0, before the skeleton's scale.
        const float rotationY = rotation_ + 90 + shearY_;
        a = CosDeg(rotation_ + shearX_) * scaleX_ * sx;
        b = CosDeg(rotationY) * scaleY_ * sx;
        c = SinDeg(rotation_ + shearX_) * scaleX_ * sy;
        d = SinDeg(rotationY) * scaleY_ * sy;
        worldX = x_ * sx + skeleton.x;
        worldY = y_ * sy + skeleton.y;
        return;
    }

    // Copies, because one mode below rewrites them. The position goes through the parent's whole
    // matrix in each mode; the mode decides only what a, b, c and d inherit.
    float pa = parent_->a, pb = parent_->b, pc = parent_->c, pd = parent_->d;
    worldX = pa * x_ + pb * y_ + parent_->worldX;
    worldY = pc * x_ + pd * y_ + parent_->worldY;

    switch (data_->transformMode) {
        case TransformMode::Normal: {
            const float rotationY = rotation_ + 90 + shearY_;
            const float la = CosDeg(rotation_ + shearX_) * scaleX_, lb = CosDeg(rotationY) * scaleY_;
            const float lc = SinDeg(rotation_ + shearX_) * scaleX_, ld = SinDeg(rotationY) * scaleY_;
            // Returns early because the parent's matrix already contains the skeleton's scale.
            // Falling through to the multiplications at the end would apply it a second time.
            a = pa * la + pb * lc;
            b = pa * lb + pb * ld;
            c = pc * la + pd * lc;
            d = pc * lb + pd * ld;
            return;
        }
        case TransformMode::OnlyTranslation: {
            const float rotationY = rotation_ + 90 + shearY_;
            a = CosDeg(rotation_ + shearX_) * scaleX_;
            b = CosDeg(rotationY) * scaleY_;
            c = SinDeg(rotation_ + shearX_) * scaleX_;
            d = SinDeg(rotationY) * scaleY_;
            break;
        }
        case TransformMode::NoRotationOrReflection: {
            float s = pa * pa + pc * pc, prx;
            if (s > 0.0001f) {
                // Keeps the parent's x axis and builds a y axis at a right angle to it, sized so
                // the area stays the same; fabs drops a reflection. The parent's angle prx is then
                // taken off the bone's own. A parent at 90 degrees, scaled 2 by 3, has pa = 0, pb
                // = -3, pc = 2, pd = 0: s = 6 / 4 = 1.5, and an unrotated bone gets a = 3, d = 2,
                // b = c = 0.
                s = std::fabs(pa * pd - pb * pc) / s;
                pa /= sx;
                pc /= sy;
                pb = pc * s;
                pd = pa * s;
                prx = Atan2(pc, pa) * RadDeg;
            } else {
                // The parent's x axis has almost no length, so it gives no direction and cannot be
                // divided by. The angle comes from the y axis instead: an upright one, (0, 1),
                // gives 90 - 90 = 0.
                pa = 0;
                pc = 0;
                prx = 90 - Atan2(pd, pb) * RadDeg;
            }
            const float rx = rotation_ + shearX_ - prx, ry = rotation_ + shearY_ - prx + 90;
            const float la = CosDeg(rx) * scaleX_, lb = CosDeg(ry) * scaleY_;
            const float lc = SinDeg(rx) * scaleX_, ld = SinDeg(ry) * scaleY_;
            a = pa * la - pb * lc;
            b = pa * lb - pb * ld;
            c = pc * la + pd * lc;
            d = pc * lb + pd * ld;
            break;
        }
        case TransformMode::NoScale:
        case TransformMode::NoScaleOrReflection: {
            const float cosine = CosDeg(rotation_), sine = SinDeg(rotation_);
            // The direction the bone's x axis takes through the parent, with the skeleton's scale
            // divided out since it is put back at the end. Shear is left out here and enters only
            // with la to ld.
            float za = (pa * cosine + pb * sine) / sx;
            float zc = (pc * cosine + pd * sine) / sy;
            float s = std::sqrt(za * za + zc * zc);
            // Brings the axis to length 1. One that is nearly zero is not inverted and so stays
            // near zero instead of blowing up.
            if (s > 0.00001f)
                s = 1 / s;
            za *= s;
            zc *= s;
            s = std::sqrt(za * za + zc * zc);
            // A mirrored parent flips the y axis in NoScale only. Mirroring by the skeleton's own
            // scale is discounted: with sx = 1 and sy = -1 an otherwise plain parent has a
            // negative determinant, both sides are true, and nothing flips.
            if (data_->transformMode == TransformMode::NoScale &&
                (pa * pd - pb * pc < 0) != ((sx < 0) != (sy < 0)))
                s = -s;
            const float r = PI / 2 + Atan2(zc, za);
            const float zb = std::cos(r) * s, zd = std::sin(r) * s;
            const float la = CosDeg(shearX_) * scaleX_, lb = CosDeg(90 + shearY_) * scaleY_;
            const float lc = SinDeg(shearX_) * scaleX_, ld = SinDeg(90 + shearY_) * scaleY_;
            a = za * la + zb * lc;
            b = za * lb + zb * ld;
            c = zc * la + zd * lc;
            d = zc * lb + zd * ld;
            break;
        }
    }
    // The modes that reach this point built their matrix without the skeleton's scale: sx applies
    // to the x row (a, b) and sy to the y row (c, d).
    a *= sx;
    b *= sx;
    c *= sy;
    d *= sy;
}

// Works backwards from the world matrix to the applied pose, for use after a, b, c, d or the
// position were changed directly. Rotation and shearX cannot be told apart in a matrix, so shearX
// becomes 0 and all skew goes into shearY; the numbers can therefore differ from those the bone
// was posed with. The local pose and the offsets are not touched.
void Bone::UpdateAppliedTransform() {
    appliedValid = true;
    if (parent_ == nullptr) {
        const Skeleton& skeleton = *skeleton_;
        // The root's parent space is the skeleton's position and scale.
        const float sx = skeleton.ScaleX != 0 ? skeleton.ScaleX : 1,
                    sy = skeleton.EffectiveScaleY() != 0 ? skeleton.EffectiveScaleY() : 1;
        // A skeleton scale of 0 was replaced by 1 above, so these divisions stay finite.
        const float ra = a / sx, rb = b / sx, rc = c / sy, rd = d / sy;
        ax = (worldX - skeleton.x) / sx;
        ay = (worldY - skeleton.y) / sy;
        arotation = Atan2(rc, ra) * RadDeg;
        ascaleX = std::sqrt(ra * ra + rc * rc);
        ascaleY = std::sqrt(rb * rb + rd * rd);
        ashearX = 0;
        ashearY = Atan2(ra * rb + rc * rd, ra * rd - rb * rc) * RadDeg;
        return;
    }
    const float pa = parent_->a, pb = parent_->b, pc = parent_->c, pd = parent_->d;
    const float det = pa * pd - pb * pc;
    // A parent flattened to a line or point has no inverse. With pid at 0 the applied position and
    // scale come out as 0 rather than infinite.
    const float pid = det != 0 ? 1 / det : 0;
    const float dx = worldX - parent_->worldX, dy = worldY - parent_->worldY;
    ax = dx * pd * pid - dy * pb * pid;
    ay = dy * pa * pid - dx * pc * pid;
    const float ia = pid * pd, id = pid * pa, ib = pid * pb, ic = pid * pc;
    const float ra = ia * a - ib * c, rb = ia * b - ib * d, rc = id * c - ic * a, rd = id * d - ic * b;
    ashearX = 0;
    ascaleX = std::sqrt(ra * ra + rc * rc);
    if (ascaleX > 0.0001f) {
        const float determinant = ra * rd - rb * rc;
        ascaleY = determinant / ascaleX;
        ashearY = Atan2(ra * rb + rc * rd, determinant) * RadDeg;
        arotation = Atan2(rc, ra) * RadDeg;
    } else {
        // The x axis has collapsed, so the rotation is read from the y axis less its usual 90
        // degrees.
        ascaleX = 0;
        ascaleY = std::sqrt(rb * rb + rd * rd);
        ashearY = 0;
        arotation = 90 - Atan2(rd, rb) * RadDeg;
    }
}

void Bone::SetToSetupPose() {
    const BoneData& data = *data_;
    x = data.x, y = data.y, rotation = data.rotation, scaleX = data.scaleX, scaleY = data.scaleY,
    shearX = data.shearX, shearY = data.shearY;
}

// Applies the inverse of the world matrix. With a = 2, d = 4, b = c = 0 and the bone at (10, 10),
// the point (14, 18) gives px = 4, py = 8 and det = 8, so local (2, 2). A matrix without an
// inverse yields (0, 0).
void Bone::WorldToLocal(float wx, float wy, float& localX, float& localY) const {
    const float det = a * d - b * c;
    const float invDet = det != 0 ? 1 / det : 0;
    const float px = wx - worldX, py = wy - worldY;
    localX = px * d * invDet - py * b * invDet;
    localY = py * a * invDet - px * c * invDet;
}

void Bone::LocalToWorld(float localX, float localY, float& wx, float& wy) const {
    wx = localX * a + localY * b + worldX;
    wy = localX * c + localY * d + worldY;
}

// Takes a world direction into the bone's axes, then adds rotation - shearX so that the answer can
// be compared with the rotation field. For an unsheared root at rotation 30 and scale 1, world
// angle 30 lies along the x axis (0) and returns 30.
float Bone::WorldToLocalRotation(float worldRotation) const {
    const float sine = SinDeg(worldRotation), cosine = CosDeg(worldRotation);
    return Atan2(a * sine - c * cosine, d * cosine - b * sine) * RadDeg + rotation - shearX;
}

float Bone::LocalToWorldRotation(float localRotation) const {
    // Takes off what WorldToLocalRotation adds, leaving an angle measured from the bone's own x
    // axis.
    localRotation -= rotation - shearX;
    const float sine = SinDeg(localRotation), cosine = CosDeg(localRotation);
    return Atan2(cosine * c + sine * d, cosine * a + sine * b) * RadDeg;
}

// Turns the axes about the bone's origin, so worldX and worldY stay. The old values are copied
// first because each new one mixes two of them. The applied pose no longer matches afterwards;
// appliedValid says so, and UpdateAppliedTransform rebuilds it.
void Bone::RotateWorld(float degrees) {
    const float a0 = a, b0 = b, c0 = c, d0 = d;
    const float cosine = CosDeg(degrees), sine = SinDeg(degrees);
    a = cosine * a0 - sine * c0;
    b = cosine * b0 - sine * d0;
    c = sine * a0 + cosine * c0;
    d = sine * b0 + cosine * d0;
    appliedValid = false;
}

// The angle of the world x axis as seen from the parent's axes. It reads the matrix, so it
// includes what a constraint did to the bone, which the rotation field does not.
float Bone::WorldToLocalRotationX() const {
    if (parent_ == nullptr)
        return arotation;
    const float pa = parent_->a, pb = parent_->b, pc = parent_->c, pd = parent_->d;
    return Atan2(pa * c - pc * a, pd * a - pb * c) * RadDeg;
}

float Bone::WorldToLocalRotationY() const {
    if (parent_ == nullptr)
        return arotation;
    const float pa = parent_->a, pb = parent_->b, pc = parent_->c, pd = parent_->d;
    // Same approach for the y axis (b, d); an unrotated child of an unrotated parent gives 90, not
    // 0.
    return Atan2(pa * d - pc * b, pd * b - pb * d) * RadDeg;
}

float Bone::WorldRotationX() const {
    return Atan2(c, a) * RadDeg;
}
float Bone::WorldRotationY() const {
    return Atan2(d, b) * RadDeg;
}
// The length of the world x axis, with the scale of all ancestors and the skeleton included. A
// length cannot be negative, so mirroring does not show here.
float Bone::WorldScaleX() const {
    return std::sqrt(a * a + c * c);
}
float Bone::WorldScaleY() const {
    return std::sqrt(b * b + d * d);
}

void Bone::ResetOffset() {
    OffsetX = OffsetY = OffsetRotation = OffsetScaleX = OffsetScaleY = OffsetShearX = OffsetShearY = 0;
}

// Turning this on puts position, rotation and scale back to setup once and leaves shear alone.
// Later writes to those fields are not blocked here; code that poses bones has to ask the flag.
// Turning it off does not restore the earlier pose.
void Bone::IgnoreTSR(bool ignore) {
    ignoreTSR_ = ignore;
    if (!ignore)
        return;
    const BoneData& data = *data_;
    x = data.x, y = data.y, rotation = data.rotation, scaleX = data.scaleX, scaleY = data.scaleY;
}

// ---- Slot -----------------------------------------------------------------

Slot::Slot(SlotData& data, Bone& bone) : data_(&data), bone_(&bone) {
    SetToSetupPose();
}

void Slot::SetAttachment(std::shared_ptr<Attachment> attachment) {
    // Setting the same attachment again must not restart its time or lose its deform. A different
    // one clears the deform, because those values belong to the vertices of the old attachment.
    if (attachment_ == attachment)
        return;
    attachment_ = std::move(attachment);
    attachmentTime_ = bone_->GetSkeleton().time;
    deform.Clear();
}

// A custom attachment is remembered so that SetToSetupPose leaves it in place; passing null ends
// that. The copy is made before the move, which would otherwise leave nothing to remember.
void Slot::SetCustomAttachment(std::shared_ptr<Attachment> attachment) {
    customAttachment_ = attachment;
    SetAttachment(std::move(attachment));
}

// The slot stores the skeleton time at which the attachment began, and elapsed time is worked out
// on reading. Setting 3 at skeleton time 10 stores 7, so at time 12 this returns 5.
float Slot::AttachmentTime() const {
    return bone_->GetSkeleton().time - attachmentTime_;
}
void Slot::AttachmentTime(float time) {
    attachmentTime_ = bone_->GetSkeleton().time - time;
}

void Slot::SetToSetupPose() {
    const SlotData& data = *data_;
    r = data.r, g = data.g, b = data.b, a = data.a;
    r2 = data.r2, g2 = data.g2, b2 = data.b2;
    hasSecondColor = data.hasSecondColor;
    // Colours are already reset at this point; only the attachment is kept.
    if (customAttachment_)
        return;
    if (!data.hasAttachmentName) {
        SetAttachment(nullptr);
        return;
    }
    // Emptied directly so that the same-attachment check in SetAttachment does not stop the next
    // call: an attachment that was already showing still restarts its time and drops its deform.
    attachment_ = nullptr;
    SetAttachment(bone_->GetSkeleton().GetAttachment(data.index, data.attachmentName));
}

// ---- Attachment vertices ----------------------------------------------------

int DeformLength(const VertexAttachment& attachment) {
    // Weighted vertices hold x, y and weight for each bone influence, while a deform holds only x
    // and y. 12 floats are 4 influences, so the deform has 8 values.
    const int n = static_cast<int>(attachment.vertices.size());
    return attachment.IsWeighted() ? n / 3 * 2 : n;
}

// Writes four corners, stride floats apart, so out needs offset + 3 * stride + 2 floats: 8 for
// offset 0 and stride 2. The order in which the corners come out is part of what callers rely on.
void ComputeWorldVertices(const RegionAttachment& region, const Bone& bone, float* out, int offset,
                          int stride) {
    const auto& o = region.offset;
    const float bx = bone.worldX, by = bone.worldY, a = bone.a, b = bone.b, c = bone.c, d = bone.d;
    const int order[4] = {6, 0, 2, 4};  // bottom right, bottom left, upper left, upper right
    for (int corner = 0; corner < 4; ++corner) {
        const float ox = o[static_cast<size_t>(order[corner])],
                    oy = o[static_cast<size_t>(order[corner] + 1)];
        out[offset] = ox * a + oy * b + bx;
        out[offset + 1] = ox * c + oy * d + by;
        offset += stride;
    }
}

// start and count are in floats, two per vertex, while stride is the distance between vertices in
// out. A range beyond the attachment is cut short, so fewer vertices than asked for may be written
// and the rest of out keeps its old content.
void ComputeWorldVertices(const VertexAttachment& attachment, const Slot& slot, int start, int count,
                          float* out, int offset, int stride) {
    const std::vector<float>& vertices = attachment.vertices;
    const std::vector<int>& bones = attachment.bones;
    const int deformLength = DeformLength(attachment);
    // Unweighted vertices are read one to one, so their real number is a limit as well. Weighted
    // ones may have several influences each, so the size of their data does not tell how many
    // vertices there are.
    const int length = bones.empty() ? std::min(deformLength, attachment.worldVerticesLength)
                                     : attachment.worldVerticesLength;
    start = std::max(start, 0);
    // Clearing the low bit keeps whole x, y pairs. With length 10, start 4 and count 20 this
    // leaves 6, three vertices; a count of 7 also becomes 6.
    count = std::min(count, length - start) & ~1;
    if (count <= 0)
        return;
    const int end = offset + (count >> 1) * stride;
    const Skeleton& skeleton = slot.GetSkeleton();
    // A deform shorter than the attachment needs is ignored as a whole, and the setup vertices are
    // used. For unweighted attachments the deform holds finished positions that replace the
    // vertices; for weighted ones it holds differences added to each influence.
    const bool useDeform = deformLength > 0 && slot.deform.Count() >= deformLength;
    if (bones.empty()) {
        const float* source = useDeform ? slot.deform.data() : vertices.data();
        const Bone& bone = slot.GetBone();
        const float bx = bone.worldX, by = bone.worldY, a = bone.a, b = bone.b, c = bone.c, d = bone.d;
        for (int v = start, w = offset; w < end; v += 2, w += stride) {
            const float vx = source[v], vy = source[v + 1];
            out[w] = vx * a + vy * b + bx;
            out[w + 1] = vx * c + vy * d + by;
        }
        return;
    }
    // Weighted: skip the entries of the vertices before start.
    size_t v = 0;
    // bones holds, for each vertex, a count followed by that many bone indices. With bones = {2,
    // 0, 1, 1, 3} and start 2 the first vertex is passed over: v = 3 and skip = 2, so reading goes
    // on at vertices[6] and deform[4].
    int skip = 0;
    for (int i = 0; i < start; i += 2) {
        const int n = bones[v];
        v += static_cast<size_t>(n) + 1;
        skip += n;
    }
    const auto& skeletonBones = skeleton.Bones();
    const float* deform = useDeform ? slot.deform.data() : nullptr;
    size_t b = static_cast<size_t>(skip) * 3, f = static_cast<size_t>(skip) * 2;
    for (int w = offset; w < end; w += stride) {
        float wx = 0, wy = 0;
        const size_t n = v + 1 + static_cast<size_t>(bones[v]);
        for (++v; v < n; ++v, b += 3, f += 2) {
            const Bone& bone = *skeletonBones[static_cast<size_t>(bones[v])];
            float vx = vertices[b], vy = vertices[b + 1];
            if (deform != nullptr)
                vx += deform[f], vy += deform[f + 1];
            const float weight = vertices[b + 2];
            // Each influence places its own copy of the vertex, and the weighted copies are
            // summed. Weights are used as they are, so they should add up to 1 or the vertex
            // drifts towards or away from the world origin.
            wx += (vx * bone.a + vy * bone.b + bone.worldX) * weight;
            wy += (vx * bone.c + vy * bone.d + bone.worldY) * weight;
        }
        out[w] = wx;
        out[w + 1] = wy;
    }
}

// ---- Skeleton ---------------------------------------------------------------

Skeleton::Skeleton(std::shared_ptr<SkeletonData> data) : data_(std::move(data)) {
    if (!data_)
        throw SpineException("data cannot be null.");
    // A parent is fetched by index from the bones made so far, so the data must list parents
    // before children and each index must equal the bone's position in the list. bones_ owns the
    // objects and bonePtrs_ only points at them; the pointers hold while bones_ grows because each
    // bone is allocated on its own.
    for (const auto& boneData : *data_->bones) {
        Bone* parent = boneData->parent ? bonePtrs_[static_cast<size_t>(boneData->parent->index)] : nullptr;
        bones_.push_back(std::make_unique<Bone>(*boneData, *this, parent));
        Bone* bone = bones_.back().get();
        if (parent)
            parent->children_.Add(bone);
        bonePtrs_.Add(bone);
    }
    for (const auto& slotData : *data_->slots) {
        Bone& bone = *bonePtrs_[static_cast<size_t>(slotData->boneData->index)];
        slots_.push_back(std::make_unique<Slot>(*slotData, bone));
        slotPtrs_.Add(slots_.back().get());
        drawOrder_.Add(slots_.back().get());
    }
    for (const auto& ik : *data_->ikConstraints) {
        ik_.push_back(std::make_unique<IkConstraint>(*ik, *this));
        ikPtrs_.Add(ik_.back().get());
    }
    for (const auto& tc : *data_->transformConstraints) {
        transform_.push_back(std::make_unique<TransformConstraint>(*tc, *this));
        transformPtrs_.Add(transform_.back().get());
    }
    for (const auto& pc : *data_->pathConstraints) {
        path_.push_back(std::make_unique<PathConstraint>(*pc, *this));
        pathPtrs_.Add(path_.back().get());
    }
    // Last, because it walks the bones and all three constraint lists.
    UpdateCache();
}

bool Skeleton::ConstraintInSkin(const ConstraintData& data) const {
    if (!data.skinRequired)
        return true;
    if (!skin_)
        return false;
    // Compared by address, not by name, so the skin has to list the same data objects that this
    // skeleton was built from.
    for (const ConstraintData* c : skin_->Constraints) {
        if (c == &data)
            return true;
    }
    return false;
}

// Rebuilds the update order; needed after the skin, a constraint's target or bones, or a path
// slot's attachment changes. Constraints go in first, each pulling in the bones it depends on, and
// the remaining bones follow. A bone can appear twice, once before a constraint that reads it and
// again after one that moved an ancestor.
void Skeleton::UpdateCache() {
    updateCache_.Clear();
    updateCacheReset_.Clear();

    for (Bone* bone : bonePtrs_) {
        // Bones that need a skin start out marked as sorted, which makes SortBone pass over them.
        // Those the skin lists are opened again below.
        bone->sorted = bone->Data().skinRequired;
        bone->active = !bone->sorted;
    }
    if (skin_) {
        for (const BoneData* required : skin_->Bones) {
            if (required == nullptr || required->index < 0 || required->index >= bonePtrs_.Count())
                continue;
            // The ancestors are activated too, since a bone cannot be placed without its parent's
            // matrix.
            for (Bone* bone = bonePtrs_[static_cast<size_t>(required->index)]; bone; bone = bone->Parent()) {
                bone->sorted = false;
                bone->active = true;
            }
        }
        // The skin's bone poses become offsets over the setup pose.
        for (const auto& described : skin_->RequireBones) {
            if (!described)
                continue;
            Bone* bone = FindBone(described->name);
            if (!bone)
                continue;
            const BoneData& setup = bone->Data();
            // A described x of 12 over a setup x of 10 gives an offset of 2, which then rides on
            // top of any animation. Bones the skin does not describe keep the offsets they had.
            bone->OffsetX = described->x - setup.x;
            bone->OffsetY = described->y - setup.y;
            bone->OffsetRotation = described->rotation - setup.rotation;
            bone->OffsetScaleX = described->scaleX - setup.scaleX;
            bone->OffsetScaleY = described->scaleY - setup.scaleY;
            bone->OffsetShearX = described->shearX - setup.shearX;
            bone->OffsetShearY = described->shearY - setup.shearY;
        }
    }
    for (TransformConstraint* constraint : transformPtrs_)
        constraint->Reset();

    // One flag per bone index answers InUpdateCache without searching the growing list. It is
    // emptied at the end, after which that method falls back to the search.
    boneInCache_.assign(static_cast<size_t>(bonePtrs_.Count()), 0);

    // For each order 0..count-1 the first IK constraint of that order is sorted
    // in, else the first transform constraint, else the first path constraint.
    // The first constraint of each order in each list is looked up once.
    const size_t constraintCount =
        static_cast<size_t>(ikPtrs_.Count() + transformPtrs_.Count() + pathPtrs_.Count());
    auto firstByOrder = [constraintCount](const auto& list) {
        using Ptr = std::remove_cvref_t<decltype(list[0])>;
        std::vector<Ptr> first(constraintCount, nullptr);
        for (Ptr constraint : list) {
            // A constraint whose order is negative or too large, or already taken within its own
            // list, does not enter the cache and so does not run. Where lists share an order, only
            // one constraint runs, IK before transform before path.
            const int order = constraint->Data().order;
            if (order >= 0 && static_cast<size_t>(order) < constraintCount &&
                !first[static_cast<size_t>(order)])
                first[static_cast<size_t>(order)] = constraint;
        }
        return first;
    };
    const auto ik = firstByOrder(ikPtrs_);
    const auto transform = firstByOrder(transformPtrs_);
    const auto path = firstByOrder(pathPtrs_);
    for (size_t i = 0; i < constraintCount; ++i) {
        if (ik[i])
            SortIkConstraint(*ik[i]);
        else if (transform[i])
            SortTransformConstraint(*transform[i]);
        else if (path[i])
            SortPathConstraint(*path[i]);
    }
    // Besides bones no constraint needed, this adds again those that SortReset unsorted, so they
    // follow the constraint that moved their ancestors.
    for (Bone* bone : bonePtrs_)
        SortBone(*bone);
    boneInCache_.clear();
}

bool Skeleton::InUpdateCache(const Bone& bone) const {
    const int index = bone.Data().index;
    if (index >= 0 && static_cast<size_t>(index) < boneInCache_.size() &&
        bonePtrs_[static_cast<size_t>(index)] == &bone)
        return boneInCache_[static_cast<size_t>(index)] != 0;
    return updateCache_.Contains(const_cast<Bone*>(&bone));
}

void Skeleton::SortIkConstraint(IkConstraint& constraint) {
    constraint.active =
        constraint.target && constraint.target->IsActive() && ConstraintInSkin(constraint.Data());
    if (!constraint.active || constraint.bones.empty())
        return;
    SortBone(*constraint.target);
    Bone& parent = *constraint.bones[0];
    SortBone(parent);
    // The constraint may need the last bone's applied pose before that bone has had its own
    // update. Putting it on the reset list makes UpdateWorldTransform fill in that pose
    // beforehand.
    if (constraint.bones.Count() > 1) {
        Bone* child = constraint.bones.back();
        if (!InUpdateCache(*child))
            updateCacheReset_.Add(child);
    }
    updateCache_.Add(&constraint);
    // Bones below the chain must be updated after the constraint. The last bone is then marked
    // sorted again, because a plain update after the constraint would overwrite its result.
    SortReset(parent.Children());
    constraint.bones.back()->sorted = true;
}

void Skeleton::SortPathConstraint(PathConstraint& constraint) {
    constraint.active =
        constraint.target && constraint.target->GetBone().IsActive() && ConstraintInSkin(constraint.Data());
    if (!constraint.active)
        return;
    Slot& slot = *constraint.target;
    const int slotIndex = slot.Data().index;
    Bone& slotBone = slot.GetBone();
    // The slot may switch to another path later without a new UpdateCache, so the bones of its
    // paths in the current and default skins are sorted in as well as those of the one it shows
    // now.
    if (skin_)
        SortPathConstraintAttachment(*skin_, slotIndex, slotBone);
    if (data_->defaultSkin && data_->defaultSkin != skin_)
        SortPathConstraintAttachment(*data_->defaultSkin, slotIndex, slotBone);
    SortPathConstraintAttachment(slot.GetAttachment().get(), slotBone);
    for (Bone* bone : constraint.bones)
        SortBone(*bone);
    updateCache_.Add(&constraint);
    // Two separate loops on purpose: a constrained bone may be a child of another, and resetting
    // the children after marking would unsort it again.
    for (Bone* bone : constraint.bones)
        SortReset(bone->Children());
    for (Bone* bone : constraint.bones)
        bone->sorted = true;
}

void Skeleton::SortTransformConstraint(TransformConstraint& constraint) {
    constraint.active =
        constraint.target && constraint.target->IsActive() && ConstraintInSkin(constraint.Data());
    if (!constraint.active)
        return;
    SortBone(*constraint.target);
    // In local mode the constrained bones need only their parents sorted first, plus an applied
    // pose from the reset list when they have not yet been updated. Otherwise their world matrices
    // must be ready, so the bones themselves are sorted in.
    if (constraint.Data().local) {
        for (Bone* child : constraint.bones) {
            if (child->Parent())
                SortBone(*child->Parent());
            if (!InUpdateCache(*child))
                updateCacheReset_.Add(child);
        }
    } else {
        for (Bone* bone : constraint.bones)
            SortBone(*bone);
    }
    updateCache_.Add(&constraint);
    for (Bone* bone : constraint.bones)
        SortReset(bone->Children());
    for (Bone* bone : constraint.bones)
        bone->sorted = true;
}

void Skeleton::SortPathConstraintAttachment(const Spine::Skin& skin, int slotIndex, Bone& slotBone) {
    for (const auto& [key, attachment] : skin.Attachments()) {
        if (key.slotIndex == slotIndex)
            SortPathConstraintAttachment(attachment.get(), slotBone);
    }
}

void Skeleton::SortPathConstraintAttachment(const Attachment* attachment, Bone& slotBone) {
    const auto* path = dynamic_cast<const PathAttachment*>(attachment);
    if (!path)
        return;
    const std::vector<int>& pathBones = path->bones;
    // Without a bone list the path moves with its slot's bone, so that one is needed. A null or
    // non-path attachment was already turned away by the cast.
    if (pathBones.empty()) {
        SortBone(slotBone);
        return;
    }
    // Same layout as for weighted vertices: a count, then that many indices. A list that ends
    // inside a group stops the loop, and indices that match no bone are skipped.
    for (size_t i = 0; i < pathBones.size();) {
        const size_t n = i + 1 + static_cast<size_t>(pathBones[i]);
        for (++i; i < n && i < pathBones.size(); ++i) {
            const int index = pathBones[i];
            if (index >= 0 && index < bonePtrs_.Count())
                SortBone(*bonePtrs_[static_cast<size_t>(index)]);
        }
    }
}

// A bone goes in after its parents, the topmost unsorted one first. Without
// recursion: a chain of any length sorts on a small stack.
void Skeleton::SortBone(Bone& bone) {
    if (bone.sorted)
        return;
    auto add = [this](Bone& next) {
        next.sorted = true;
        updateCache_.Add(&next);
        const int index = next.Data().index;
        if (index >= 0 && static_cast<size_t>(index) < boneInCache_.size())
            boneInCache_[static_cast<size_t>(index)] = 1;
    };
    if (!bone.Parent() || bone.Parent()->sorted) {
        add(bone);
        return;
    }
    // Counts the unsorted bones up to the first sorted ancestor, then fills the chain from the
    // back. For unsorted A, B, C from parent to child, starting at C: depth is 3 and the chain
    // reads A, B, C.
    size_t depth = 0;
    for (Bone* b = &bone; b && !b->sorted; b = b->Parent())
        ++depth;
    std::vector<Bone*> chain(depth);
    Bone* b = &bone;
    for (size_t i = depth; i-- > 0; b = b->Parent())
        chain[i] = b;
    for (Bone* next : chain)
        add(*next);
}

// Unsorts the active bones of the list and, below each that was sorted, its
// children the same way (an explicit stack instead of recursion).
void Skeleton::SortReset(const ExposedList<Bone*>& bones) {
    std::vector<const ExposedList<Bone*>*> pending{&bones};
    while (!pending.empty()) {
        const ExposedList<Bone*>* list = pending.back();
        pending.pop_back();
        for (Bone* bone : *list) {
            if (!bone->active)
                continue;
            // Only a bone that was sorted has its children looked at. Unsorting does not take a
            // bone out of updateCache_; it lets SortBone add it a second time.
            if (bone->sorted)
                pending.push_back(&bone->Children());
            bone->sorted = false;
        }
    }
}

void Skeleton::UpdateWorldTransform() {
    // These bones are read by a constraint before their own update, so their applied pose is taken
    // from the local pose here; otherwise the constraint would see last frame's values.
    for (Bone* bone : updateCacheReset_) {
        bone->ax = bone->x + bone->OffsetX;
        bone->ay = bone->y + bone->OffsetY;
        bone->arotation = bone->rotation + bone->OffsetRotation;
        bone->ascaleX = bone->scaleX + bone->OffsetScaleX;
        bone->ascaleY = bone->scaleY + bone->OffsetScaleY;
        bone->ashearX = bone->shearX + bone->OffsetShearX;
        bone->ashearY = bone->shearY + bone->OffsetShearY;
        bone->appliedValid = true;
    }
    for (IUpdatable* updatable : updateCache_)
        updatable->Update();
}

// Resets local values only; world matrices keep the old pose until UpdateWorldTransform. Setup
// attachments are looked up through the current skin, so the skin should be set first.
void Skeleton::SetToSetupPose() {
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose() {
    for (Bone* bone : bonePtrs_)
        bone->SetToSetupPose();
    for (IkConstraint* constraint : ikPtrs_) {
        const IkConstraintData& data = constraint->Data();
        constraint->mix = data.mix;
        constraint->softness = data.softness;
        constraint->bendDirection = data.bendDirection;
        constraint->compress = data.compress;
        constraint->stretch = data.stretch;
    }
    for (TransformConstraint* constraint : transformPtrs_)
        constraint->Reset();
    for (PathConstraint* constraint : pathPtrs_) {
        const PathConstraintData& data = constraint->Data();
        constraint->position = data.position;
        constraint->spacing = data.spacing;
        constraint->rotateMix = data.rotateMix;
        constraint->translateMix = data.translateMix;
    }
}

void Skeleton::SetSlotsToSetupPose() {
    // Copies pointers, putting the slots back in the order of the data; the slots themselves do
    // not move.
    drawOrder_ = slotPtrs_;
    for (Slot* slot : slotPtrs_)
        slot->SetToSetupPose();
}

namespace {

// The index of the first entry whose setup data has the name, or -1.
template <class T>
int IndexByName(const ExposedList<T*>& list, std::string_view name) {
    for (int i = 0; i < list.Count(); ++i) {
        if (list[static_cast<size_t>(i)]->Data().name == name)
            return i;
    }
    return -1;
}

template <class T>
T* ByName(const ExposedList<T*>& list, std::string_view name) {
    const int index = IndexByName(list, name);
    return index < 0 ? nullptr : list[static_cast<size_t>(index)];
}

}  // namespace

Bone* Skeleton::FindBone(std::string_view boneName) const {
    return ByName(bonePtrs_, boneName);
}

int Skeleton::FindBoneIndex(std::string_view boneName) const {
    return IndexByName(bonePtrs_, boneName);
}

Slot* Skeleton::FindSlot(std::string_view slotName) const {
    return ByName(slotPtrs_, slotName);
}

int Skeleton::FindSlotIndex(std::string_view slotName) const {
    return IndexByName(slotPtrs_, slotName);
}

IkConstraint* Skeleton::FindIkConstraint(std::string_view name) const {
    return ByName(ikPtrs_, name);
}

TransformConstraint* Skeleton::FindTransformConstraint(std::string_view name) const {
    return ByName(transformPtrs_, name);
}

PathConstraint* Skeleton::FindPathConstraint(std::string_view name) const {
    return ByName(pathPtrs_, name);
}

void Skeleton::SetSkin(std::shared_ptr<Spine::Skin> newSkin, bool force) {
    if (newSkin == skin_ && !force)
        return;
    // Slots with a setup attachment take it from the new skin alone: the default skin is not
    // consulted here, and a name the new skin lacks empties the slot. Removing the skin with null
    // leaves the attachments as they are.
    if (newSkin) {
        for (Slot* slot : slotPtrs_) {
            const SlotData& data = slot->Data();
            if (!data.hasAttachmentName)
                continue;
            slot->SetAttachment(newSkin->GetAttachment(data.index, data.attachmentName));
        }
        newSkin->UpdateFlags = std::make_shared<int>(0);
    }
    // Must come before UpdateCache, which reads skin_ to decide which bones and constraints are
    // active.
    skin_ = std::move(newSkin);
    UpdateCache();
}

void Skeleton::SetSkin(std::string_view skinName) {
    std::shared_ptr<Spine::Skin> found = data_->FindSkin(skinName);
    if (!found)
        throw SpineException("Skin not found: " + std::string(skinName));
    SetSkin(std::move(found), false);
}

std::shared_ptr<Attachment> Skeleton::GetAttachment(std::string_view slotName,
                                                    std::string_view attachmentName) const {
    return GetAttachment(data_->FindSlotIndex(slotName), attachmentName);
}

std::shared_ptr<Attachment> Skeleton::GetAttachment(int slotIndex, std::string_view attachmentName) const {
    const std::string name(attachmentName);
    // The current skin wins and the default skin fills its gaps, so a skin needs to hold only what
    // differs.
    if (skin_) {
        if (auto attachment = skin_->GetAttachment(slotIndex, name))
            return attachment;
    }
    if (data_->defaultSkin)
        return data_->defaultSkin->GetAttachment(slotIndex, name);
    return nullptr;
}

void Skeleton::SetAttachment(std::string_view slotName, std::string_view attachmentName, bool hasName) {
    Slot* slot = FindSlot(slotName);
    if (!slot)
        throw SpineException("Slot not found: " + std::string(slotName));
    // hasName tells "no attachment" apart from an attachment whose name is empty. Both failures
    // throw before the slot is changed.
    if (!hasName) {
        slot->SetAttachment(nullptr);
        return;
    }
    auto attachment = GetAttachment(slot->Data().index, attachmentName);
    if (!attachment) {
        throw SpineException("Attachment not found: " + std::string(attachmentName) +
                             ", for slot: " + std::string(slotName));
    }
    slot->SetAttachment(std::move(attachment));
}

void Skeleton::SetBoneIgnoreTSR(std::string_view boneName, bool ignore) {
    Bone* bone = FindBone(boneName);
    if (!bone)
        return;
    if (ignore) {
        // Returning early keeps each bone in the list once, so that a single Remove takes it out.
        // A name that matches no bone does nothing.
        if (bone->IgnoreTSR())
            return;
        bone->IgnoreTSR(true);
        m_IgnoreTSRBones.Add(bone);
    } else {
        bone->IgnoreTSR(false);
        m_IgnoreTSRBones.Remove(bone);
    }
}

void Skeleton::ClearBoneIgnoreTSR() {
    // Reaches just the bones recorded by SetBoneIgnoreTSR; a flag set directly on a bone stays.
    for (Bone* bone : m_IgnoreTSRBones)
        bone->IgnoreTSR(false);
    m_IgnoreTSRBones.Clear();
}

// The box around regions and meshes on active bones; other attachment types add nothing. buffer is
// scratch space that the caller can pass again to save allocations, and it ends up holding the
// vertices of the last one measured.
void Skeleton::GetBounds(float& outX, float& outY, float& width, float& height,
                         std::vector<float>& buffer) const {
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
    bool any = false;
    for (const Slot* slot : drawOrder_) {
        if (!slot->GetBone().active)
            continue;
        const Attachment* attachment = slot->GetAttachment().get();
        int length = 0;
        if (const auto* region = dynamic_cast<const RegionAttachment*>(attachment)) {
            length = 8;
            buffer.resize(8);
            ComputeWorldVertices(*region, slot->GetBone(), buffer.data(), 0, 2);
        } else if (const auto* mesh = dynamic_cast<const MeshAttachment*>(attachment)) {
            length = std::min(mesh->worldVerticesLength, DeformLength(*mesh));
            if (length <= 0)
                continue;
            buffer.resize(static_cast<size_t>(length));
            ComputeWorldVertices(*mesh, *slot, 0, length, buffer.data(), 0, 2);
        }
        for (int i = 0; i + 1 < length; i += 2) {
            const float vx = buffer[static_cast<size_t>(i)], vy = buffer[static_cast<size_t>(i + 1)];
            minX = std::min(minX, vx);
            minY = std::min(minY, vy);
            maxX = std::max(maxX, vx);
            maxY = std::max(maxY, vy);
            any = true;
        }
    }
    // With no vertices the extremes still hold their starting values, so an empty skeleton reports
    // zeros instead of a huge negative size.
    if (!any) {
        outX = outY = width = height = 0;
        return;
    }
    outX = minX;
    outY = minY;
    width = maxX - minX;
    height = maxY - minY;
}

// Offsets that UpdateCache took from a skin outlast that skin, so this clears them. Run after a
// skin is set, it also removes that skin's own offsets until the next UpdateCache.
void SkeletonExtensions::ResetBoneOffset(Skeleton& skeleton) {
    for (Bone* bone : skeleton.Bones())
        bone->ResetOffset();
}

}  // namespace Spine
