// IK, transform and path constraints.
#include <algorithm>
#include <cmath>

#include "characters/runtime/Skeleton.h"
#include "characters/runtime/SpineMath.h"

namespace Spine {

using namespace MathUtils;

namespace {

// The cut-off under which bone lengths, axis lengths, path gaps and curve fractions count as zero.
// It guards divisions by an axis length and decides when a gap on a path is too short to give a
// direction.
constexpr float kEpsilon = 0.00001f;

// The space a bone's local values are in: its parent's world transform, or
// the skeleton's position and scale for the root.
struct ParentSpace {
    float a, b, c, d, worldX, worldY;
};

// Lets the IK solvers treat root and child bones alike. The root case has zero off-diagonal terms
// because the skeleton adds only scale and position, with no rotation. The result is a copy, so
// the solvers can change their own terms without touching the parent bone.
ParentSpace SpaceOf(const Bone& bone) {
    if (const Bone* p = bone.Parent())
        return {p->a, p->b, p->c, p->d, p->worldX, p->worldY};
    const Skeleton& s = bone.GetSkeleton();
    return {s.ScaleX, 0, 0, s.EffectiveScaleY(), s.x, s.y};
}

// Gives null for missing data or an index outside the skeleton's bones. The constructors leave
// such bones out, and a null target turns the constraint's Apply into a no-op.
Bone* BoneAt(Skeleton& skeleton, const BoneData* data) {
    if (!data || data->index < 0 || data->index >= skeleton.Bones().Count())
        return nullptr;
    return skeleton.Bones()[static_cast<size_t>(data->index)];
}

// Turns a bone's world axes by r radians.
void RotateAxes(Bone& bone, float r) {
    // The old values are copied first because each new component needs two of them: writing bone.a
    // before bone.c is computed would feed a turned value into the second line. With r at a
    // quarter turn, (a, c) = (1, 0) becomes (0, 1).
    const float a = bone.a, b = bone.b, c = bone.c, d = bone.d;
    const float cosine = std::cos(r), sine = std::sin(r);
    bone.a = cosine * a - sine * c;
    bone.b = cosine * b - sine * d;
    bone.c = sine * a + cosine * c;
    bone.d = sine * b + cosine * d;
}

// Brings a bone's applied local values up to date with its world transform.
void EnsureApplied(Bone& bone) {
    // World-space constraints write the world matrix directly and clear appliedValid, which leaves
    // the applied values stale. Code that reads those values must call this first, or it works
    // from the pose before the earlier constraint.
    if (!bone.appliedValid)
        bone.UpdateAppliedTransform();
}

}  // namespace

// ---- IK ---------------------------------------------------------------------

IkConstraint::IkConstraint(IkConstraintData& data, Skeleton& skeleton) : data_(&data) {
    // These settings are copied per instance, so changing them here leaves the shared data alone.
    // The uniform flag is not copied; Apply reads it from the data on each run.
    mix = data.mix;
    softness = data.softness;
    bendDirection = data.bendDirection;
    compress = data.compress;
    stretch = data.stretch;
    // Bones that can't be resolved are dropped, so the list can be shorter than the one in the
    // data. Apply picks its solver by this final count.
    for (const BoneData* boneData : data.bones) {
        if (Bone* bone = BoneAt(skeleton, boneData))
            bones.Add(bone);
    }
    target = BoneAt(skeleton, data.target);
}

// The order of the bones matters for two: the first is taken as the parent and the second as the
// child. Any count other than one or two leaves the pose untouched.
void IkConstraint::Apply() {
    if (!target)
        return;
    switch (bones.Count()) {
        case 1:
            Apply(*bones[0], target->worldX, target->worldY, compress, stretch, data_->uniform, mix);
            break;
        case 2:
            // The two-bone solver takes no compress or uniform setting; it can only lengthen the
            // parent when stretch is on.
            Apply(*bones[0], *bones[1], target->worldX, target->worldY, bendDirection, stretch, softness,
                  mix);
            break;
        default:
            break;
    }
}

// Aims one bone at a world point. The target is brought into the parent's space relative to the
// bone's origin, its angle is compared with the bone's current one, and alpha of the difference is
// applied. A bone at 30 degrees with a target at 90 and alpha 0.5 turns by 30 and ends at 60.
void IkConstraint::Apply(Bone& bone, float targetX, float targetY, bool compress, bool stretch, bool uniform,
                         float alpha) {
    EnsureApplied(bone);
    const Skeleton& skeleton = bone.GetSkeleton();
    ParentSpace p = SpaceOf(bone);
    float pa = p.a, pb = p.b, pc = p.c, pd = p.d;
    // Starts from minus the current angle, so that adding the target's angle below leaves the turn
    // still to be made, not an absolute rotation.
    float rotationIK = -bone.ashearX - bone.arotation, tx, ty;
    const TransformMode mode = bone.Data().transformMode;
    // In this mode the parent's rotation and scale don't shape the bone, so the plain world
    // difference is used with no inverse of the parent's matrix.
    if (mode == TransformMode::OnlyTranslation) {
        tx = targetX - bone.worldX;
        ty = targetY - bone.worldY;
    } else {
        if (mode == TransformMode::NoRotationOrReflection) {
            // Replaces the parent's second axis with one at right angles to the first. The
            // absolute determinant drops any reflection, and the parent's own angle is added to
            // the turn because the bone does not inherit it. A zero-length first axis gives s = 0
            // instead of a division by zero.
            const float len = pa * pa + pc * pc;
            const float s = len != 0 ? std::fabs(pa * pd - pb * pc) / len : 0;
            const float sa = pa / skeleton.ScaleX, sc = pc / skeleton.EffectiveScaleY();
            pb = -sc * s * skeleton.ScaleX;
            pd = sa * s * skeleton.EffectiveScaleY();
            rotationIK += Atan2(sc, sa) * RadDeg;
        }
        const float x = targetX - p.worldX, y = targetY - p.worldY;
        const float det = pa * pd - pb * pc;
        // A zero determinant means the parent's axes have collapsed and can't be inverted, so the
        // target is treated as lying on the bone's origin.
        if (det == 0) {
            tx = ty = 0;
        } else {
            tx = (x * pd - y * pb) / det - bone.ax;
            ty = (y * pa - x * pc) / det - bone.ay;
        }
    }
    rotationIK += Atan2(ty, tx) * RadDeg;
    // A negative x scale makes the bone point backwards along its axis, so half a turn is needed
    // to bring its visible direction onto the target.
    if (bone.ascaleX < 0)
        rotationIK += 180;
    // Picks the shorter way round before alpha is applied. A turn of 200 becomes -160, so at alpha
    // 0.5 the bone moves by -80 and not by 100 the long way.
    if (rotationIK > 180)
        rotationIK -= 360;
    else if (rotationIK < -180)
        rotationIK += 360;
    float sx = bone.ascaleX, sy = bone.ascaleY;
    if (compress || stretch) {
        // Modes that ignore the parent's scale need the distance in world units to compare with
        // the bone's length. The angle has been taken already, so overwriting tx and ty here
        // affects only the length test.
        if (mode == TransformMode::NoScale || mode == TransformMode::NoScaleOrReflection) {
            tx = targetX - bone.worldX;
            ty = targetY - bone.worldY;
        }
        // Scales the bone towards the target's distance. With length 100, distance 150, stretch on
        // and alpha 0.5, s = (1.5 - 1) * 0.5 + 1 = 1.25. The lower limit on b prevents a division
        // by almost zero and also leaves out bones whose scaled length is negative.
        const float b = bone.Data().length * sx, dd = std::sqrt(tx * tx + ty * ty);
        if (((compress && dd < b) || (stretch && dd > b)) && b > 0.0001f) {
            const float s = (dd / b - 1) * alpha + 1;
            sx *= s;
            if (uniform)
                sy *= s;
        }
    }
    bone.UpdateWorldTransformApplied(bone.ax, bone.ay, bone.arotation + rotationIK * alpha, sx, sy,
                                     bone.ashearX, bone.ashearY);
}

// Solves a two-bone chain so that the child's tip reaches the target. Lengths and target are first
// expressed in the space the parent sits in, then a1 and a2, the parent's angle and the child's
// bend, come from the law of cosines when the parent's scale is even, or from an ellipse and
// circle when it isn't. The end of the method turns both angles into rotation changes and mixes
// them in.
void IkConstraint::Apply(Bone& parent, Bone& child, float targetX, float targetY, int bendDir, bool stretch,
                         float softness, float alpha) {
    // At zero mix neither bone is turned: the parent is left as it is and only the child's world
    // transform is recomputed.
    if (alpha == 0) {
        child.UpdateWorldTransform();
        return;
    }
    EnsureApplied(parent);
    EnsureApplied(child);
    const float px = parent.ax, py = parent.ay;
    // The geometry below needs positive scales, so the signs are taken off and remembered: os1 and
    // os2 add half a turn for a flipped x axis, and s2 is -1 when exactly one of the parent's
    // scales is negative. With scales -2 and 1, psx = 2, os1 = 180 and s2 = -1; with both
    // negative, s2 is back to 1.
    float psx = parent.ascaleX, sx = psx, psy = parent.ascaleY, csx = child.ascaleX;
    float os1, os2, s2;
    if (psx < 0) {
        psx = -psx;
        os1 = 180;
        s2 = -1;
    } else {
        os1 = 0;
        s2 = 1;
    }
    if (psy < 0) {
        psy = -psy;
        s2 = -s2;
    }
    if (csx < 0) {
        csx = -csx;
        os2 = 180;
    } else {
        os2 = 0;
    }
    float cx = child.ax, cy, cwx, cwy, a = parent.a, b = parent.b, c = parent.c, d = parent.d;
    // With uneven parent scale the ellipse solution needs the child's origin on the parent's x
    // axis, so cy is forced to 0. That value is also handed to the child's final update, which
    // means the child really moves onto the axis.
    const bool u = std::fabs(psx - psy) <= 0.0001f;
    if (!u) {
        cy = 0;
        cwx = a * cx + parent.worldX;
        cwy = c * cx + parent.worldY;
    } else {
        cy = child.ay;
        cwx = a * cx + b * cy + parent.worldX;
        cwy = c * cx + d * cy + parent.worldY;
    }
    // From here a to d hold the space above the parent; further down they are reused as scratch
    // values. The inverse determinant is 0 for a collapsed space, which avoids a division by zero.
    const ParentSpace pp = SpaceOf(parent);
    a = pp.a, b = pp.b, c = pp.c, d = pp.d;
    const float det = a * d - b * c;
    const float id = det != 0 ? 1 / det : 0;
    float x = cwx - pp.worldX, y = cwy - pp.worldY;
    // The vector from the parent's origin to the child's, measured in the parent's own surrounding
    // space. Its length l1 is the first side of the triangle and already includes the parent's
    // scale, while l2 doesn't yet.
    const float dx = (x * d - y * b) * id - px, dy = (y * a - x * c) * id - py;
    const float l1 = std::sqrt(dx * dx + dy * dy);
    float l2 = child.Data().length * csx, a1 = 0, a2 = 0;
    // With both origins at the same point there is no first side to bend. The parent alone is
    // aimed at the target and the child is set to rotation 0.
    if (l1 < 0.0001f) {
        Apply(parent, targetX, targetY, false, stretch, false, alpha);
        child.UpdateWorldTransformApplied(cx, cy, 0, child.ascaleX, child.ascaleY, child.ashearX,
                                          child.ashearY);
        return;
    }
    // The target goes through the same inverse as the child's origin, so dd can be compared
    // directly with l1 and l2.
    x = targetX - pp.worldX;
    y = targetY - pp.worldY;
    float tx = (x * d - y * b) * id - px, ty = (y * a - x * c) * id - py;
    float dd = tx * tx + ty * ty;
    // Softness pulls the target in as the chain nears full reach, so that it straightens
    // gradually. With unit scales, a reach of 100, softness 20 and a target at 90, sd = 10, p
    // becomes (10 - 8.75) / 90 and the distance drops to 88.75. A target at 120 is pulled to
    // exactly 100, and nearer than 80 nothing changes.
    if (softness != 0) {
        softness *= psx * (csx + 1) / 2;
        const float td = std::sqrt(dd), sd = td - l1 - l2 * psx + softness;
        if (sd > 0 && td > 0) {
            float p = std::min(1.0f, sd / (softness * 2)) - 1;
            p = (sd - softness * (1 - p * p)) / td;
            tx -= p * tx;
            ty -= p * ty;
            dd = tx * tx + ty * ty;
        }
    }
    bool solved = false;
    if (u) {
        l2 *= psx;
        // The law of cosines gives the child's bend measured from a straight chain. With both
        // sides 50 and dd = 5000 the cosine is 0, a right-angle bend. The negated comparison also
        // catches NaN, which a zero length can produce, and folds the chain back.
        float cosine = (dd - l1 * l1 - l2 * l2) / (2 * l1 * l2);
        if (!(cosine >= -1)) {
            cosine = -1;
        } else if (cosine > 1) {
            // The target is out of reach, so the chain is straight. With stretch on, the parent's
            // x scale takes up the rest: a target at 150 with a reach of 100 and alpha 1
            // multiplies it by 1.5.
            cosine = 1;
            if (stretch && l1 + l2 > 0)
                sx *= (std::sqrt(dd) / (l1 + l2) - 1) * alpha + 1;
        }
        // The arc cosine gives only the size of the bend; bendDir supplies the side.
        a2 = std::acos(cosine) * static_cast<float>(bendDir);
        // Here (a, b) is the chain's tip when the parent lies along the x axis. The arctangent
        // below is the target's angle minus the tip's angle, which is the turn that lays the tip
        // on the target's line.
        a = l1 + l2 * cosine;
        b = l2 * std::sin(a2);
        a1 = Atan2(ty * a - tx * b, tx * a + ty * b);
        solved = true;
    } else {
        // With uneven scale the child's tip moves on an ellipse centred at (l1, 0) with half-axes
        // a and b. Intersecting it with the circle through the target and eliminating y gives c2 *
        // x * x + c1 * x + c = 0, and d is its discriminant.
        a = psx * l2;
        b = psy * l2;
        const float aa = a * a, bb = b * b, ta = Atan2(ty, tx);
        c = bb * l1 * l1 + aa * dd - aa * bb;
        const float c1 = -2 * bb * l1, c2 = bb - aa;
        d = c1 * c1 - 4 * c2 * c;
        if (d >= 0) {
            // Giving q the sign of c1 adds two values of the same sign, so precision isn't lost by
            // subtracting nearly equal numbers. The two roots are then q / c2 and c / q.
            float q = std::sqrt(d);
            if (c1 < 0)
                q = -q;
            q = -(c1 + q) / 2;
            const float r0 = q / c2, r1 = c / q;
            // The root of smaller size is taken. It must lie within the circle, or y would be the
            // root of a negative number; a root that fails this falls through to the nearest or
            // farthest point below.
            const float r = std::fabs(r0) < std::fabs(r1) ? r0 : r1;
            if (r * r <= dd) {
                y = std::sqrt(dd - r * r) * static_cast<float>(bendDir);
                a1 = ta - Atan2(y, r);
                // Dividing by the parent's scales undoes the stretch of the ellipse, so the
                // child's angle is in the parent's local space.
                a2 = Atan2(y / psy, (r - l1) / psx);
                solved = true;
            }
        }
        // No usable intersection: the target is nearer or farther than the tip can get. The search
        // starts with the ellipse's two ends on the x axis, at angle PI and angle 0, and keeps
        // squared distances to match dd.
        if (!solved) {
            float minAngle = PI, minX = l1 - a, minDist = minX * minX, minY = 0;
            float maxAngle = 0, maxX = l1 + a, maxDist = maxX * maxX, maxY = 0;
            // The cosine of the angle where the tip's squared distance stops changing between
            // those two ends. Outside -1 to 1 there is no such point and the ends are the
            // extremes; the test also keeps acos within its range.
            c = -a * l1 / (aa - bb);
            if (c >= -1 && c <= 1) {
                c = std::acos(c);
                x = a * std::cos(c) + l1;
                y = b * std::sin(c);
                d = x * x + y * y;
                if (d < minDist) {
                    minAngle = c;
                    minDist = d;
                    minX = x;
                    minY = y;
                }
                if (d > maxDist) {
                    maxAngle = c;
                    maxDist = d;
                    maxX = x;
                    maxY = y;
                }
            }
            const float bend = static_cast<float>(bendDir);
            // Compares dd with the middle of the squared extremes: a target on the near side gets
            // the closest reachable pose, one on the far side the most extended pose.
            if (dd <= (minDist + maxDist) / 2) {
                a1 = ta - Atan2(minY * bend, minX);
                a2 = minAngle * bend;
            } else {
                a1 = ta - Atan2(maxY * bend, maxX);
                a2 = maxAngle * bend;
            }
        }
    }
    // The solved angles are measured from the line between the two origins, while the bones turn
    // about the parent's x axis. The child's offset angle is therefore taken off the parent's
    // result and added to the child's. A child at local (10, 10) gives 45 degrees; s2 flips it
    // under reflection.
    const float os = Atan2(cy, cx) * s2;
    float rotation = parent.arotation;
    a1 = (a1 - os) * RadDeg + os1 - rotation;
    if (a1 > 180)
        a1 -= 360;
    else if (a1 < -180)
        a1 += 360;
    // The parent must be updated before the child, whose world transform builds on it. Its shear
    // is passed as 0 because the solution assumes square axes.
    parent.UpdateWorldTransformApplied(px, py, rotation + a1 * alpha, sx, parent.ascaleY, 0, 0);
    rotation = child.arotation;
    // Takes the child's x shear out of the solved direction, since the shear will be applied again
    // with the rotation, then restores the signs removed at the start.
    a2 = ((a2 + os) * RadDeg - child.ashearX) * s2 + os2 - rotation;
    if (a2 > 180)
        a2 -= 360;
    else if (a2 < -180)
        a2 += 360;
    child.UpdateWorldTransformApplied(cx, cy, rotation + a2 * alpha, child.ascaleX, child.ascaleY,
                                      child.ashearX, child.ashearY);
}

// ---- Transform ----------------------------------------------------------------

namespace {

// The Apply variants unpack this by position, so reordering the fields would silently swap the
// mixes.
struct Mixes {
    float rotate, translate, scale, shear;
};

// Each mix with the offset added to it.
Mixes AppliedMixes(const TransformConstraint& constraint) {
    // The sums aren't clamped and can leave the range 0 to 1. The world variants skip scale and
    // shear unless their sum is positive; the local ones skip them only at exactly 0.
    return {constraint.rotateMix + constraint.OffsetRotateMix,
            constraint.translateMix + constraint.OffsetTranslateMix,
            constraint.scaleMix + constraint.OffsetScaleMix, constraint.shearMix + constraint.OffsetShearMix};
}

// The target's world axes and the offset angles in radians, turned the other
// way when the target is reflected.
struct TargetAxes {
    float ta, tb, tc, td, offsetRotation, offsetShearY;
};

TargetAxes WorldTarget(const Bone& t, const TransformConstraintData& data) {
    // The sign of the determinant shows whether the axes are mirrored. An offset of 30 degrees
    // becomes about 0.524 radians, or -0.524 for a mirrored target, so it turns the same way as
    // seen from the target.
    const float degRadReflect = t.a * t.d - t.b * t.c > 0 ? DegRad : -DegRad;
    return {t.a, t.b, t.c, t.d, data.offsetRotation * degRadReflect, data.offsetShearY * degRadReflect};
}

// Points a bone's world y axis at angle r, keeping its length.
void AimYAxis(Bone& bone, float r) {
    const float s = std::sqrt(bone.b * bone.b + bone.d * bone.d);
    bone.b = std::cos(r) * s;
    bone.d = std::sin(r) * s;
}

}  // namespace

TransformConstraint::TransformConstraint(TransformConstraintData& data, Skeleton& skeleton) : data_(&data) {
    Reset();
    for (const BoneData* boneData : data.bones) {
        if (Bone* bone = BoneAt(skeleton, boneData))
            bones.Add(bone);
    }
    target = BoneAt(skeleton, data.target);
}

// Puts back the four mixes only; the Offset mixes keep their values and still count in the next
// Apply.
void TransformConstraint::Reset() {
    rotateMix = data_->rotateMix;
    translateMix = data_->translateMix;
    scaleMix = data_->scaleMix;
    shearMix = data_->shearMix;
}

void TransformConstraint::Apply() {
    if (!target)
        return;
    if (data_->local) {
        if (data_->relative)
            ApplyRelativeLocal();
        else
            ApplyAbsoluteLocal();
    } else {
        if (data_->relative)
            ApplyRelativeWorld();
        else
            ApplyAbsoluteWorld();
    }
}

// Moves each bone's world transform part of the way to the target's, with the data's offsets
// added. It edits the matrix in place, then marks the applied values stale so that a later reader
// rebuilds them.
void TransformConstraint::ApplyAbsoluteWorld() {
    const auto [rotate, translate, scale, shear] = AppliedMixes(*this);
    const Bone& t = *target;
    const auto [ta, tb, tc, td, offsetRotation, offsetShearY] = WorldTarget(t, *data_);
    for (Bone* bonePtr : bones) {
        Bone& bone = *bonePtr;
        bool modified = false;
        if (rotate != 0) {
            // Wrapping comes before the mix so that a partial mix takes the short way. A bone at
            // 30 degrees, a target at 90 and a mix of 0.5 give a turn of 30.
            RotateAxes(bone, WrapRadians(Atan2(tc, ta) - Atan2(bone.c, bone.a) + offsetRotation) * rotate);
            modified = true;
        }
        if (translate != 0) {
            float tx, ty;
            // The offset is a point in the target's local space, so it swings and scales with the
            // target instead of staying fixed in the world.
            t.LocalToWorld(data_->offsetX, data_->offsetY, tx, ty);
            bone.worldX += (tx - bone.worldX) * translate;
            bone.worldY += (ty - bone.worldY) * translate;
            modified = true;
        }
        if (scale > 0) {
            float s = std::sqrt(bone.a * bone.a + bone.c * bone.c);
            float ts = std::sqrt(ta * ta + tc * tc);
            // Turns s from an axis length into a factor for that axis. With bone length 2, target
            // length 4, no offset and a mix of 0.5, the factor is (2 + 1) / 2 = 1.5 and the axis
            // ends at length 3.
            if (s > kEpsilon)
                s = (s + (ts - s + data_->offsetScaleX) * scale) / s;
            bone.a *= s;
            bone.c *= s;
            s = std::sqrt(bone.b * bone.b + bone.d * bone.d);
            ts = std::sqrt(tb * tb + td * td);
            if (s > kEpsilon)
                s = (s + (ts - s + data_->offsetScaleY) * scale) / s;
            bone.b *= s;
            bone.d *= s;
            modified = true;
        }
        if (shear > 0) {
            const float by = Atan2(bone.d, bone.b);
            // Compares the angle between the target's axes with the angle between the bone's. If
            // these are 90 and 70 degrees, r is 20, and a mix of 0.5 turns the y axis by 10. The x
            // axis stays put, so the rotation set above survives.
            const float r = WrapRadians(Atan2(td, tb) - Atan2(tc, ta) - (by - Atan2(bone.c, bone.a)));
            AimYAxis(bone, by + (r + offsetShearY) * shear);
            modified = true;
        }
        if (modified)
            bone.appliedValid = false;
    }
}

// Adds the target's transform on top of the bone's instead of pulling the bone towards it. A
// target with no rotation, unit axes, square angles and a zero world position changes nothing when
// the offsets are zero.
void TransformConstraint::ApplyRelativeWorld() {
    const auto [rotate, translate, scale, shear] = AppliedMixes(*this);
    const Bone& t = *target;
    const auto [ta, tb, tc, td, offsetRotation, offsetShearY] = WorldTarget(t, *data_);
    for (Bone* bonePtr : bones) {
        Bone& bone = *bonePtr;
        bool modified = false;
        if (rotate != 0) {
            RotateAxes(bone, WrapRadians(Atan2(tc, ta) + offsetRotation) * rotate);
            modified = true;
        }
        if (translate != 0) {
            float tx, ty;
            t.LocalToWorld(data_->offsetX, data_->offsetY, tx, ty);
            bone.worldX += tx * translate;
            bone.worldY += ty * translate;
            modified = true;
        }
        if (scale > 0) {
            // Measures how far the target's axis length is from 1 and mixes that in as a factor:
            // length 1.5 at a mix of 0.5 gives 1.25, and length 1 leaves the bone's scale alone.
            float s = (std::sqrt(ta * ta + tc * tc) - 1 + data_->offsetScaleX) * scale + 1;
            bone.a *= s;
            bone.c *= s;
            s = (std::sqrt(tb * tb + td * td) - 1 + data_->offsetScaleY) * scale + 1;
            bone.b *= s;
            bone.d *= s;
            modified = true;
        }
        if (shear > 0) {
            const float r = WrapRadians(Atan2(td, tb) - Atan2(tc, ta));
            // Unsheared axes are a quarter turn apart, so PI / 2 is taken off and only the
            // target's departure from square is added.
            AimYAxis(bone, Atan2(bone.d, bone.b) + (r - PI / 2 + offsetShearY) * shear);
            modified = true;
        }
        if (modified)
            bone.appliedValid = false;
    }
}

// Mixes applied local values, so the target and the bone are compared as numbers in their own
// parents' spaces, not by where they appear in the world. Both must be brought up to date first,
// because an earlier world-space constraint may have left them stale.
void TransformConstraint::ApplyAbsoluteLocal() {
    const auto [rotate, translate, scale, shear] = AppliedMixes(*this);
    Bone& t = *target;
    EnsureApplied(t);
    for (Bone* bonePtr : bones) {
        Bone& bone = *bonePtr;
        EnsureApplied(bone);
        float rotation = bone.arotation;
        if (rotate != 0)
            rotation += WrapDegrees(t.arotation - rotation + data_->offsetRotation) * rotate;
        float x = bone.ax, y = bone.ay;
        if (translate != 0) {
            x += (t.ax - x + data_->offsetX) * translate;
            y += (t.ay - y + data_->offsetY) * translate;
        }
        float sx = bone.ascaleX, sy = bone.ascaleY;
        if (scale != 0) {
            sx += (t.ascaleX - sx + data_->offsetScaleX) * scale;
            sy += (t.ascaleY - sy + data_->offsetScaleY) * scale;
        }
        float shearY = bone.ashearY;
        if (shear != 0)
            shearY += WrapDegrees(t.ashearY - shearY + data_->offsetShearY) * shear;
        // Rebuilds the world transform from the mixed values. World and applied values then agree,
        // so the flag isn't cleared here as it is in the world variants. The x shear passes
        // through unmixed.
        bone.UpdateWorldTransformApplied(x, y, rotation, sx, sy, bone.ashearX, shearY);
    }
}

// Adds the target's applied values, with offsets, to the bone's own.
void TransformConstraint::ApplyRelativeLocal() {
    const auto [rotate, translate, scale, shear] = AppliedMixes(*this);
    Bone& t = *target;
    EnsureApplied(t);
    for (Bone* bonePtr : bones) {
        Bone& bone = *bonePtr;
        EnsureApplied(bone);
        float rotation = bone.arotation;
        // There is no wrapping because the target's rotation is an amount to add, not a difference
        // between two angles: a target at 270 with a mix of 0.5 adds 135.
        if (rotate != 0)
            rotation += (t.arotation + data_->offsetRotation) * rotate;
        float x = bone.ax, y = bone.ay;
        if (translate != 0) {
            x += (t.ax + data_->offsetX) * translate;
            y += (t.ay + data_->offsetY) * translate;
        }
        float sx = bone.ascaleX, sy = bone.ascaleY;
        if (scale != 0) {
            // A target scale of 1 is neutral. A scale of 2 at a mix of 0.5 multiplies the bone's
            // scale by 1.5.
            sx *= ((t.ascaleX - 1 + data_->offsetScaleX) * scale) + 1;
            sy *= ((t.ascaleY - 1 + data_->offsetScaleY) * scale) + 1;
        }
        float shearY = bone.ashearY;
        if (shear != 0)
            shearY += (t.ashearY + data_->offsetShearY) * shear;
        bone.UpdateWorldTransformApplied(x, y, rotation, sx, sy, bone.ashearX, shearY);
    }
}

// ---- Path -----------------------------------------------------------------------

PathConstraint::PathConstraint(PathConstraintData& data, Skeleton& skeleton) : data_(&data) {
    position = data.position;
    spacing = data.spacing;
    rotateMix = data.rotateMix;
    translateMix = data.translateMix;
    for (const BoneData* boneData : data.bones) {
        if (Bone* bone = BoneAt(skeleton, boneData))
            bones.Add(bone);
    }
    // The target is a slot here, not a bone, because the path is looked up as the slot's current
    // attachment on each Apply. A bad index leaves it null and the constraint idle.
    if (data.target && data.target->index >= 0 && data.target->index < skeleton.Slots().Count())
        target = skeleton.Slots()[static_cast<size_t>(data.target->index)];
}

namespace {

// Extends the path in a straight line backwards from its start, along the direction to the first
// handle. p is negative here: with start (0, 0), handle (10, 0) and p = -5 the result is (-5, 0)
// with angle 0. Like the other helpers it writes x, y and an angle at out[o].
void AddBeforePosition(float p, const float* temp, int i, float* out, int o) {
    const float x1 = temp[i], y1 = temp[i + 1], dx = temp[i + 2] - x1, dy = temp[i + 3] - y1;
    const float r = Atan2(dy, dx);
    out[o] = x1 + p * std::cos(r);
    out[o + 1] = y1 + p * std::sin(r);
    out[o + 2] = r;
}

// The same extension past the end. The four values hold the last handle and then the end point,
// and p is the distance beyond it: handle (90, 0), end (100, 0) and p = 20 give (120, 0).
void AddAfterPosition(float p, const float* temp, int i, float* out, int o) {
    const float x1 = temp[i + 2], y1 = temp[i + 3], dx = x1 - temp[i], dy = y1 - temp[i + 1];
    const float r = Atan2(dy, dx);
    out[o] = x1 + p * std::cos(r);
    out[o + 1] = y1 + p * std::sin(r);
    out[o + 2] = r;
}

// Evaluates a cubic Bezier curve at p. The angle slot is left as it was unless tangents is set or
// p is close to 0 or NaN; in those last cases the curve's start is returned.
void AddCurvePosition(float p, float x1, float y1, float cx1, float cy1, float cx2, float cy2, float x2,
                      float y2, float* out, int o, bool tangents) {
    if (p < kEpsilon || std::isnan(p)) {
        out[o] = x1;
        out[o + 1] = y1;
        out[o + 2] = Atan2(cy1 - y1, cx1 - x1);
        return;
    }
    const float tt = p * p, ttt = tt * p, u = 1 - p, uu = u * u, uuu = uu * u;
    const float ut = u * p, ut3 = ut * 3, uut3 = u * ut3, utt3 = ut3 * p;
    const float x = x1 * uuu + cx1 * uut3 + cx2 * utt3 + x2 * ttt,
                y = y1 * uuu + cy1 * uut3 + cy2 * utt3 + y2 * ttt;
    out[o] = x;
    out[o + 1] = y;
    if (tangents) {
        // The direction runs from the point on the quadratic through the first three control
        // points to the point on the cubic, which lies along the tangent. Near p = 0 the two
        // points almost meet, so the first handle's direction is used instead.
        if (p < 0.001f)
            out[o + 2] = Atan2(cy1 - y1, cx1 - x1);
        else
            out[o + 2] =
                Atan2(y - (y1 * uu + cy1 * ut * 2 + cy2 * tt), x - (x1 * uu + cx1 * ut * 2 + cx2 * tt));
    }
}

void AddCurve(float p, const float* w, float* out, int o, bool tangents) {
    AddCurvePosition(p, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], out, o, tangents);
}

}  // namespace

// Lays the bones along the slot's path in three steps: work out the gaps between bones, let
// ComputeWorldPositions turn them into points, then move, scale and turn each bone. Later bones
// depend on the running boneX and boneY, so the loop has to go in list order.
void PathConstraint::Apply() {
    if (!target)
        return;
    auto* path = dynamic_cast<PathAttachment*>(target->GetAttachment().get());
    if (!path)
        return;
    const bool translate = translateMix > 0, rotate = rotateMix > 0;
    if (!translate && !rotate)
        return;
    // A path needs whole curves: its first point and at least one segment.
    const int verticesLength = std::min(path->worldVerticesLength, DeformLength(*path));
    if (verticesLength < 8 || bones.empty())
        return;

    const PathConstraintData& data = *data_;
    const bool percentSpacing = data.spacingMode == SpacingMode::Percent;
    const RotateMode rotateMode = data.rotateMode;
    const bool tangents = rotateMode == RotateMode::Tangent, scale = rotateMode == RotateMode::ChainScale;
    // Tangent mode needs one point per bone. The other modes aim each bone at the next point, so
    // they need one more for the last bone: three bones give 3 or 4. The first gap stays 0, which
    // puts the first bone at the position itself.
    const int boneCount = bones.Count(), spacesCount = tangents ? boneCount : boneCount + 1;
    spaces_.assign(static_cast<size_t>(spacesCount), 0.0f);
    if (scale)
        lengths_.assign(static_cast<size_t>(boneCount), 0.0f);
    if (scale || !percentSpacing) {
        const bool lengthSpacing = data.spacingMode == SpacingMode::Length;
        for (int i = 0, n = spacesCount - 1; i < n;) {
            Bone& bone = *bones[static_cast<size_t>(i)];
            const float setupLength = bone.Data().length;
            // A bone without length gets a zero gap, so the next point coincides with its own.
            // This also avoids the division by setupLength below.
            if (setupLength < kEpsilon) {
                if (scale)
                    lengths_[static_cast<size_t>(i)] = 0;
                spaces_[static_cast<size_t>(++i)] = 0;
            } else if (percentSpacing) {
                if (scale) {
                    const float x = setupLength * bone.a, y = setupLength * bone.c;
                    lengths_[static_cast<size_t>(i)] = std::sqrt(x * x + y * y);
                }
                // Still a fraction at this stage; ComputeWorldPositions multiplies it by the
                // path's length once that is known.
                spaces_[static_cast<size_t>(++i)] = spacing;
            } else {
                const float x = setupLength * bone.a, y = setupLength * bone.c;
                const float length = std::sqrt(x * x + y * y);
                if (scale)
                    lengths_[static_cast<size_t>(i)] = length;
                // Scales the gap by the bone's world stretch. With setup length 50, world length
                // 100 and spacing 10, length spacing gives 60 * 100 / 50 = 120, and the other case
                // gives 20.
                spaces_[static_cast<size_t>(++i)] =
                    (lengthSpacing ? setupLength + spacing : spacing) * length / setupLength;
            }
        }
    } else {
        for (int i = 1; i < spacesCount; ++i)
            spaces_[static_cast<size_t>(i)] = spacing;
    }

    const std::vector<float>& positions = ComputeWorldPositions(
        *path, spacesCount, tangents, data.positionMode == PositionMode::Percent, percentSpacing);
    if (positions.empty())
        return;
    float boneX = positions[0], boneY = positions[1], offsetRotation = data.offsetRotation;
    bool tip;
    // Following the bone's real tip makes sense only when it points straight at the next point, so
    // any rotation offset switches that off. The offset's sign follows the reflection of the
    // slot's bone.
    if (offsetRotation == 0) {
        tip = rotateMode == RotateMode::Chain;
    } else {
        tip = false;
        const Bone& p = target->GetBone();
        offsetRotation *= p.a * p.d - p.b * p.c > 0 ? DegRad : -DegRad;
    }
    // p is the start of the next point's triple, so p - 1 is the angle at the current point. In
    // tangent mode the last bone has no next point and reads the two spare zeros at the end of
    // positions.
    for (int i = 0, p = 3; i < boneCount; ++i, p += 3) {
        Bone& bone = *bones[static_cast<size_t>(i)];
        bone.worldX += (boneX - bone.worldX) * translateMix;
        bone.worldY += (boneY - bone.worldY) * translateMix;
        const float x = positions[static_cast<size_t>(p)], y = positions[static_cast<size_t>(p + 1)];
        const float dx = x - boneX, dy = y - boneY;
        if (scale) {
            const float length = lengths_[static_cast<size_t>(i)];
            if (length >= kEpsilon) {
                // Stretches the x axis so that the bone spans the gap to the next point. A gap of
                // 120 for a length of 100 gives 1.2 at full rotateMix and 1.1 at half.
                const float s = (std::sqrt(dx * dx + dy * dy) / length - 1) * rotateMix + 1;
                bone.a *= s;
                bone.c *= s;
            }
        }
        boneX = x;
        boneY = y;
        if (rotate) {
            const float a = bone.a, c = bone.c;
            float r;
            // Tangent mode takes the path's angle at the bone's own point. With a zero gap dx and
            // dy give no direction, so the tangent stored at the next point is used; otherwise the
            // bone aims at that point.
            if (tangents)
                r = positions[static_cast<size_t>(p - 1)];
            else if (spaces_[static_cast<size_t>(i + 1)] < kEpsilon)
                r = positions[static_cast<size_t>(p + 2)];
            else
                r = Atan2(dy, dx);
            r -= Atan2(c, a);
            if (tip) {
                // Works out where the tip would be after the full turn and shifts the next bone's
                // origin from the path point towards it. With length 30 and a gap of 28 along x,
                // boneX ends 2 past the path point at full mix, which keeps the chain joined.
                const float cosine = std::cos(r), sine = std::sin(r);
                const float length = bone.Data().length;
                boneX += (length * (cosine * a - sine * c) - dx) * rotateMix;
                boneY += (length * (sine * a + cosine * c) - dy) * rotateMix;
            } else {
                r += offsetRotation;
            }
            RotateAxes(bone, WrapRadians(r) * rotateMix);
        }
        // Cleared for each bone because its world position was written above, even when only
        // rotation is being mixed.
        bone.appliedValid = false;
    }
}

// Produces an x, y and angle triple per gap by walking pos along the path. It uses either the
// stored curve lengths or lengths measured from the posed path. An empty result means there is no
// usable curve, and Apply then stops. Percent gaps are converted inside spaces_ itself, which is
// why Apply must refill it before each call.
const std::vector<float>& PathConstraint::ComputeWorldPositions(PathAttachment& path, int spacesCount,
                                                                bool tangents, bool percentPosition,
                                                                bool percentSpacing) {
    const Slot& slot = *target;
    float pos = position;
    std::vector<float>& out = positions_;
    // The two spare values cover Apply's read of x and y one point past the last bone in tangent
    // mode.
    out.assign(static_cast<size_t>(spacesCount) * 3 + 2, 0.0f);
    const bool closed = path.closed;
    int verticesLength = std::min(path.worldVerticesLength, DeformLength(path));
    int curveCount = verticesLength / 6;
    // Negative markers can't clash with a curve index. prevCurve records which vertices are
    // loaded, so neighbouring points on the same piece of path don't recompute them.
    constexpr int NONE = -1, BEFORE = -2, AFTER = -3;
    int prevCurve = NONE;

    if (!path.constantSpeed) {
        const std::vector<float>& lengths = path.lengths;
        // Turns the count into the index of the last curve. The vertices come in groups of handle,
        // point, handle, and an open path has no curve after its last point: 18 values make two
        // curves when open (index 1) and three when closed (index 2).
        curveCount -= closed ? 1 : 2;
        if (curveCount < 0 || static_cast<size_t>(curveCount) >= lengths.size()) {
            out.clear();
            return out;
        }
        const float pathLength = lengths[static_cast<size_t>(curveCount)];
        if (percentPosition)
            pos *= pathLength;
        if (percentSpacing) {
            for (int i = 1; i < spacesCount; ++i)
                spaces_[static_cast<size_t>(i)] *= pathLength;
        }
        world_.assign(8, 0.0f);
        float* world = world_.data();
        for (int i = 0, o = 0, curve = 0; i < spacesCount; ++i, o += 3) {
            const float space = spaces_[static_cast<size_t>(i)];
            pos += space;
            float p = pos;
            if (closed) {
                // Wraps the distance round the loop. fmod keeps the sign, so a remainder of -30 on
                // a path of length 100 becomes 70. The curve search restarts because wrapping can
                // land on an earlier curve.
                p = pathLength != 0 ? std::fmod(p, pathLength) : 0;
                if (p < 0)
                    p += pathLength;
                curve = 0;
            } else if (p < 0) {
                if (prevCurve != BEFORE) {
                    prevCurve = BEFORE;
                    ComputeWorldVertices(path, slot, 2, 4, world, 0, 2);
                }
                AddBeforePosition(p, world, 0, out.data(), o);
                continue;
            } else if (p > pathLength) {
                if (prevCurve != AFTER) {
                    prevCurve = AFTER;
                    // The last group starts with the incoming handle and the end point, the pair
                    // AddAfterPosition expects. The start case above skips the unused first handle
                    // for the same reason.
                    ComputeWorldVertices(path, slot, verticesLength - 6, 4, world, 0, 2);
                }
                AddAfterPosition(p - pathLength, world, 0, out.data(), o);
                continue;
            }
            // The curve that holds the position.
            for (;; ++curve) {
                if (curve >= curveCount) {
                    curve = curveCount;
                    const float prev = curve > 0 ? lengths[static_cast<size_t>(curve - 1)] : 0;
                    const float length = lengths[static_cast<size_t>(curve)];
                    p = length != prev ? (p - prev) / (length - prev) : 0;
                    break;
                }
                const float length = lengths[static_cast<size_t>(curve)];
                if (p > length)
                    continue;
                if (curve == 0) {
                    p = length != 0 ? p / length : 0;
                } else {
                    // Turns the distance into a fraction of this curve. With cumulative lengths 40
                    // and 100, a distance of 70 gives (70 - 40) / 60 = 0.5. It is used directly as
                    // the curve parameter, so spacing within a curve is not even.
                    const float prev = lengths[static_cast<size_t>(curve - 1)];
                    p = length != prev ? (p - prev) / (length - prev) : 0;
                }
                break;
            }
            if (curve != prevCurve) {
                prevCurve = curve;
                // The closing curve runs from the last point back to the first, so its eight
                // values come from both ends of the vertex list.
                if (closed && curve == curveCount) {
                    ComputeWorldVertices(path, slot, verticesLength - 4, 4, world, 0, 2);
                    ComputeWorldVertices(path, slot, 0, 4, world, 4, 2);
                } else {
                    ComputeWorldVertices(path, slot, curve * 6 + 2, 8, world, 0, 2);
                }
            }
            // A zero gap asks for the angle even outside tangent mode, because Apply falls back to
            // it when two points coincide.
            AddCurve(p, world, out.data(), o, tangents || (i > 0 && space < kEpsilon));
        }
        return out;
    }

    // Constant speed: lengths measured from the world positions.
    if (closed) {
        // Lays the loop out as one run: a start point, then three points per curve, with the first
        // point repeated at the end. For 18 values this makes 20, which is 3 curves * 6 + 2.
        verticesLength += 2;
        world_.assign(static_cast<size_t>(verticesLength), 0.0f);
        ComputeWorldVertices(path, slot, 2, verticesLength - 4, world_.data(), 0, 2);
        ComputeWorldVertices(path, slot, 0, 2, world_.data(), verticesLength - 4, 2);
        world_[static_cast<size_t>(verticesLength - 2)] = world_[0];
        world_[static_cast<size_t>(verticesLength - 1)] = world_[1];
    } else {
        // Drops the handles outside both ends: 18 values become 14, which is 2 curves * 6 + 2.
        curveCount--;
        verticesLength -= 4;
        world_.assign(static_cast<size_t>(verticesLength), 0.0f);
        ComputeWorldVertices(path, slot, 2, verticesLength, world_.data(), 0, 2);
    }
    if (curveCount <= 0) {
        out.clear();
        return out;
    }
    const float* world = world_.data();
    curves_.assign(static_cast<size_t>(curveCount), 0.0f);
    float pathLength = 0;
    float x1 = world[0], y1 = world[1];
    for (int i = 0, w = 2; i < curveCount; ++i, w += 6) {
        const float cx1 = world[w], cy1 = world[w + 1], cx2 = world[w + 2], cy2 = world[w + 3];
        const float x2 = world[w + 4], y2 = world[w + 5];
        // Measures the curve as four straight chords using forward differences with a step of a
        // quarter. After this setup each further point needs only additions. The sums in curves_
        // are cumulative, so the last one is the path's length.
        const float tmpx = (x1 - cx1 * 2 + cx2) * 0.1875f, tmpy = (y1 - cy1 * 2 + cy2) * 0.1875f;
        const float dddfx = ((cx1 - cx2) * 3 - x1 + x2) * 0.09375f,
                    dddfy = ((cy1 - cy2) * 3 - y1 + y2) * 0.09375f;
        float ddfx = tmpx * 2 + dddfx, ddfy = tmpy * 2 + dddfy;
        float dfx = (cx1 - x1) * 0.75f + tmpx + dddfx * 0.16666667f;
        float dfy = (cy1 - y1) * 0.75f + tmpy + dddfy * 0.16666667f;
        pathLength += std::sqrt(dfx * dfx + dfy * dfy);
        dfx += ddfx;
        dfy += ddfy;
        ddfx += dddfx;
        ddfy += dddfy;
        pathLength += std::sqrt(dfx * dfx + dfy * dfy);
        dfx += ddfx;
        dfy += ddfy;
        pathLength += std::sqrt(dfx * dfx + dfy * dfy);
        dfx += ddfx + dddfx;
        dfy += ddfy + dddfy;
        pathLength += std::sqrt(dfx * dfx + dfy * dfy);
        curves_[static_cast<size_t>(i)] = pathLength;
        x1 = x2;
        y1 = y2;
    }
    if (percentPosition)
        pos *= pathLength;
    if (percentSpacing) {
        for (int i = 1; i < spacesCount; ++i)
            spaces_[static_cast<size_t>(i)] *= pathLength;
    }
    segments_.assign(10, 0.0f);
    float curveLength = 0;
    for (int i = 0, o = 0, curve = 0, segment = 0; i < spacesCount; ++i, o += 3) {
        const float space = spaces_[static_cast<size_t>(i)];
        pos += space;
        float p = pos;
        if (closed) {
            p = pathLength != 0 ? std::fmod(p, pathLength) : 0;
            if (p < 0)
                p += pathLength;
            curve = 0;
        } else if (p < 0) {
            AddBeforePosition(p, world, 0, out.data(), o);
            continue;
        } else if (p > pathLength) {
            AddAfterPosition(p - pathLength, world, verticesLength - 4, out.data(), o);
            continue;
        }
        // The curve that holds the position, then the position within it.
        while (curve < curveCount - 1 && p > curves_[static_cast<size_t>(curve)])
            ++curve;
        // Makes p the distance from the start of this curve instead of the start of the path.
        if (curve > 0)
            p -= curves_[static_cast<size_t>(curve - 1)];
        const int ii = curve * 6;
        if (curve != prevCurve) {
            prevCurve = curve;
            const float cx0 = world[ii], cy0 = world[ii + 1], cx1 = world[ii + 2], cy1 = world[ii + 3];
            const float cx2 = world[ii + 4], cy2 = world[ii + 5], x2 = world[ii + 6], y2 = world[ii + 7];
            // The same differences with a step of a tenth. Ten chords give a finer table of
            // cumulative lengths in segments_, rebuilt only when the point falls on another curve.
            const float tmpx = (cx0 - cx1 * 2 + cx2) * 0.03f, tmpy = (cy0 - cy1 * 2 + cy2) * 0.03f;
            const float dddfx = ((cx1 - cx2) * 3 - cx0 + x2) * 0.006f,
                        dddfy = ((cy1 - cy2) * 3 - cy0 + y2) * 0.006f;
            float ddfx = tmpx * 2 + dddfx, ddfy = tmpy * 2 + dddfy;
            float dfx = (cx1 - cx0) * 0.3f + tmpx + dddfx * 0.16666667f;
            float dfy = (cy1 - cy0) * 0.3f + tmpy + dddfy * 0.16666667f;
            curveLength = std::sqrt(dfx * dfx + dfy * dfy);
            segments_[0] = curveLength;
            for (int s = 1; s < 8; ++s) {
                dfx += ddfx;
                dfy += ddfy;
                ddfx += dddfx;
                ddfy += dddfy;
                curveLength += std::sqrt(dfx * dfx + dfy * dfy);
                segments_[static_cast<size_t>(s)] = curveLength;
            }
            dfx += ddfx;
            dfy += ddfy;
            curveLength += std::sqrt(dfx * dfx + dfy * dfy);
            segments_[8] = curveLength;
            dfx += ddfx + dddfx;
            dfy += ddfy + dddfy;
            curveLength += std::sqrt(dfx * dfx + dfy * dfy);
            segments_[9] = curveLength;
            segment = 0;
        }
        // Scale the length within the curve to its measured length.
        const float curveStart = curve > 0 ? curves_[static_cast<size_t>(curve - 1)] : 0;
        const float measured = curves_[static_cast<size_t>(curve)] - curveStart;
        // The ten-chord length usually differs a little from the four-chord one that placed the
        // curve. With 98 measured and 100 here, p = 49 becomes 50, so the curve's end still maps
        // to the end of the table.
        if (measured > 0)
            p *= curveLength / measured;
        segment = 0;
        while (segment < 9 && p > segments_[static_cast<size_t>(segment)])
            ++segment;
        float t;
        if (segment == 0) {
            t = segments_[0] > 0 ? p / segments_[0] : 0;
        } else {
            const float prev = segments_[static_cast<size_t>(segment - 1)];
            const float span = segments_[static_cast<size_t>(segment)] - prev;
            // Interpolates inside the segment, so t counts in tenths of the curve. With segment
            // ends at 10, 20 and 30 and p = 25, t = 2 + 0.5 and the curve is evaluated at 0.25.
            // This is what keeps the spacing even along the curve.
            t = segment + (span > 0 ? (p - prev) / span : 0);
        }
        AddCurve(t * 0.1f, world + ii, out.data(), o, tangents || (i > 0 && space < kEpsilon));
    }
    return out;
}

}  // namespace Spine
