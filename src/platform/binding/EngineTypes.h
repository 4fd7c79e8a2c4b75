// The engine's own types as the runtime sees them: engine objects (destroyed
// ones read as gone; their handles keep the memory alive through the object's
// shared ownership) and the math types (vector values).
#pragma once

#include <type_traits>

#include "platform/binding/Lifetime.h"
#include "platform/binding/Values.h"

#if __has_include("platform/scene/Object.h")
#include "platform/scene/Object.h"
#include "platform/scene/Ref.h"
// Set only when the scene headers are found; without them the header still compiles and leaves out
// the object specialization.
#define TESSEL_BINDING_HAS_ENGINE_OBJECT 1
#endif
#if __has_include("platform/math/Quaternion.h")
#include "platform/math/Color.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector3.h"
#define TESSEL_BINDING_HAS_ENGINE_MATH 1
#endif

namespace Engine::Binding {

#ifdef TESSEL_BINDING_HAS_ENGINE_OBJECT
// Chosen for Engine::Object and every class derived from it.
template <class T>
struct ObjectLifetime<T, std::enable_if_t<std::is_base_of_v<Engine::Object, T>>> {
    static constexpr bool kEngineObject = true;
    // Calls into the object, so its memory must still exist even after the object was destroyed. A
    // null pointer is not checked for.
    static bool Alive(const T* object) { return object->IsAlive(); }
};
#endif

#ifdef TESSEL_BINDING_HAS_ENGINE_MATH
// In each of these specializations FromArray must read the slots in the order ToArray writes them.
// This one touches two floats only, so slots 2 and 3 keep whatever they held.
template <>
struct VectorTraits<Engine::Vector2> {
    static constexpr VectorKind kKind = VectorKind::Vector2;
    static void ToArray(const Engine::Vector2& v, float* c) { c[0] = v.x, c[1] = v.y; }
    static Engine::Vector2 FromArray(const float* c) { return {c[0], c[1]}; }
};
// Uses three floats; slot 3 is neither written nor read.
template <>
struct VectorTraits<Engine::Vector3> {
    static constexpr VectorKind kKind = VectorKind::Vector3;
    static void ToArray(const Engine::Vector3& v, float* c) { c[0] = v.x, c[1] = v.y, c[2] = v.z; }
    static Engine::Vector3 FromArray(const float* c) { return {c[0], c[1], c[2]}; }
};
template <>
struct VectorTraits<Engine::Vector4> {
    static constexpr VectorKind kKind = VectorKind::Vector4;
    static void ToArray(const Engine::Vector4& v, float* c) {
        c[0] = v.x, c[1] = v.y, c[2] = v.z, c[3] = v.w;
    }
    static Engine::Vector4 FromArray(const float* c) { return {c[0], c[1], c[2], c[3]}; }
};
// Has the same x, y, z, w layout as Vector4, so the four floats alone cannot tell the two apart;
// kKind does.
template <>
struct VectorTraits<Engine::Quaternion> {
    static constexpr VectorKind kKind = VectorKind::Quaternion;
    static void ToArray(const Engine::Quaternion& v, float* c) {
        c[0] = v.x, c[1] = v.y, c[2] = v.z, c[3] = v.w;
    }
    static Engine::Quaternion FromArray(const float* c) { return {c[0], c[1], c[2], c[3]}; }
};
// Alpha goes last, in slot 3.
template <>
struct VectorTraits<Engine::Color> {
    static constexpr VectorKind kKind = VectorKind::Color;
    static void ToArray(const Engine::Color& v, float* c) { c[0] = v.r, c[1] = v.g, c[2] = v.b, c[3] = v.a; }
    static Engine::Color FromArray(const float* c) { return {c[0], c[1], c[2], c[3]}; }
};
// Stores a size, not a far corner: x 10, y 20, width 30, height 40 becomes {10, 20, 30, 40}.
template <>
struct VectorTraits<Engine::Rect> {
    static constexpr VectorKind kKind = VectorKind::Rect;
    static void ToArray(const Engine::Rect& v, float* c) {
        c[0] = v.x, c[1] = v.y, c[2] = v.width, c[3] = v.height;
    }
    static Engine::Rect FromArray(const float* c) { return {c[0], c[1], c[2], c[3]}; }
};
#endif

}  // namespace Engine::Binding
