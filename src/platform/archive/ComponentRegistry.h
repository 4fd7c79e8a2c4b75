// The component types that scene-object templates may name: a name, a factory
// that adds the component to an object, and setters for its fields. Each
// subsystem registers its own components (Register, or the typed
// ComponentType helper); the template loader only looks names up.
//
//   ComponentType<Looper>("Looper");
//   ComponentType<Spin>("Spin").Field("speed", &Spin::speed).Field("label", &Spin::label);
//
// Field setters take bool, integer, float, double, string, enumeration (by
// number), Vector2, Vector3, Color (3 or 4 numbers) and Color32 (3 or 4 whole
// numbers 0..255; alpha 255 when left out) members (Field) or setters of
// those (Property);
// a value of another kind is refused (the setter returns false and the field
// is left as it was; the instantiation logs a warning). Main thread only.
#pragma once

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/archive/Asset.h"
#include "platform/math/Color.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace Engine {

class ComponentRegistry {
  public:
    using Factory = std::function<Component*(GameObject&)>;
    using Setter = std::function<bool(Component&, const FieldValue&)>;

    struct Type {
        Factory factory;
        std::map<std::string, Setter, std::less<>> fields;
    };

    // Adds or replaces the type of that name.
    static void Register(const std::string& name, Factory factory);
    static void AddField(const std::string& typeName, const std::string& field, Setter setter);
    static const Type* Find(std::string_view name);
    static std::vector<std::string> Names();

    // The engine layer's own components: "Looper", "Camera", "SpriteRenderer",
    // "MeshRenderer", "MeshFilter", the 2D colliders, "AudioSource", "Animator",
    // "Animation", "ParticleSystem", "ParticleSystemRenderer", "WorldText" and the
    // UI's (UI::RegisterUIComponents).
    static void RegisterEngineComponents();
};

namespace ComponentFields {

template <typename M>
bool Assign(M& member, const FieldValue& value) {
    if constexpr (std::is_same_v<M, bool>) {
        if (const bool* b = std::get_if<bool>(&value)) {
            member = *b;
            return true;
        }
    } else if constexpr (std::is_arithmetic_v<M>) {
        if (const double* d = std::get_if<double>(&value)) {
            if constexpr (std::is_integral_v<M>) {
                if (!std::isfinite(*d) || *d < static_cast<double>(std::numeric_limits<M>::min()) ||
                    *d > static_cast<double>(std::numeric_limits<M>::max()))
                    return false;
            }
            member = static_cast<M>(*d);
            return true;
        }
    } else if constexpr (std::is_same_v<M, std::string>) {
        if (const std::string* s = std::get_if<std::string>(&value)) {
            member = *s;
            return true;
        }
    } else if constexpr (std::is_enum_v<M>) {
        // Enumerations by number; fractions and values outside int are refused.
        if (const double* d = std::get_if<double>(&value);
            d && std::isfinite(*d) && *d == std::floor(*d) && std::fabs(*d) <= 2147483647.0) {
            member = static_cast<M>(static_cast<int>(*d));
            return true;
        }
    } else if constexpr (std::is_same_v<M, Vector2>) {
        if (const auto* v = std::get_if<std::vector<double>>(&value); v && v->size() == 2) {
            member = Vector2(static_cast<float>((*v)[0]), static_cast<float>((*v)[1]));
            return true;
        }
    } else if constexpr (std::is_same_v<M, Color>) {
        if (const auto* v = std::get_if<std::vector<double>>(&value);
            v && (v->size() == 3 || v->size() == 4)) {
            member = Color(static_cast<float>((*v)[0]), static_cast<float>((*v)[1]),
                           static_cast<float>((*v)[2]), v->size() == 4 ? static_cast<float>((*v)[3]) : 1.0f);
            return true;
        }
    } else if constexpr (std::is_same_v<M, Color32>) {
        if (const auto* v = std::get_if<std::vector<double>>(&value);
            v && (v->size() == 3 || v->size() == 4)) {
            uint8_t bytes[4] = {0, 0, 0, 255};
            for (size_t i = 0; i < v->size(); ++i) {
                const double d = (*v)[i];
                if (!(d >= 0 && d <= 255) || d != std::floor(d))
                    return false;
                bytes[i] = static_cast<uint8_t>(d);
            }
            member = Color32(bytes[0], bytes[1], bytes[2], bytes[3]);
            return true;
        }
    } else if constexpr (std::is_same_v<M, Vector3>) {
        if (const auto* v = std::get_if<std::vector<double>>(&value); v && v->size() == 3) {
            member = Vector3(static_cast<float>((*v)[0]), static_cast<float>((*v)[1]),
                             static_cast<float>((*v)[2]));
            return true;
        }
    } else {
        static_assert(sizeof(M) == 0, "this member type cannot be set from a template");
    }
    return false;
}

}  // namespace ComponentFields

// Typed registration: the component is added with AddComponent<T>().
template <typename T>
class ComponentType {
  public:
    explicit ComponentType(std::string name) : name_(std::move(name)) {
        ComponentRegistry::Register(
            name_, [](GameObject& object) -> Component* { return object.AddComponent<T>(); });
    }
    // With a factory of its own (a transform kind, which replaces the object's transform).
    ComponentType(std::string name, ComponentRegistry::Factory factory) : name_(std::move(name)) {
        ComponentRegistry::Register(name_, std::move(factory));
    }
    template <typename M>
    ComponentType& Field(const std::string& field, M T::*member) {
        ComponentRegistry::AddField(name_, field, [member](Component& component, const FieldValue& value) {
            auto* typed = dynamic_cast<T*>(&component);
            return typed && ComponentFields::Assign(typed->*member, value);
        });
        return *this;
    }

    // A field set through the component's setter.
    template <typename V, typename Base>
    requires std::is_base_of_v<Base, T> ComponentType& Property(const std::string& field,
                                                                void (Base::*setter)(V)) {
        ComponentRegistry::AddField(name_, field, [setter](Component& component, const FieldValue& value) {
            auto* typed = dynamic_cast<T*>(&component);
            std::decay_t<V> v{};
            if (!typed || !ComponentFields::Assign(v, value))
                return false;
            (typed->*setter)(v);
            return true;
        });
        return *this;
    }

  private:
    std::string name_;
};

}  // namespace Engine
