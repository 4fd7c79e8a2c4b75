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
// is left as it was; the instantiation logs a warning).
//
// Records (Records) fill a list of plain structs from a template's record
// list, one text member per record member name.
//
// Links (Link, LinkProperty) take what a template's link names, resolved
// before anything of the new tree wakes: a Ref<U> member takes one object of
// the template (the object itself, its transform or its first U when no
// component type is named), a std::vector<Ref<U>> a list of them, and a
// std::shared_ptr<A> an asset of the template's archive (the asset itself, or
// the engine object it holds: a sprite, texture, material or clip), a
// std::vector<std::shared_ptr<A>> a list of those. A copy
// made by Object::Instantiate re-points every link field that named an object
// of the copied tree to its copy. Main thread only.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/archive/Asset.h"
#include "platform/math/Color.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

namespace Engine {

// What a template link resolved to: the named objects (a game object, or the
// named component), one per link of a list, the named asset, or the named
// assets, one per link of a list.
struct LinkTarget {
    std::vector<Object*> objects;
    std::shared_ptr<Asset> asset;
    std::vector<std::shared_ptr<Asset>> assets;
    bool list = false;
};

// Source objects of a copied tree (objects, transforms, components) to their copies.
using CloneMap = std::unordered_map<const Object*, Object*>;

class ComponentRegistry {
  public:
    using Factory = std::function<Component*(GameObject&)>;
    // The object's component of the type, or null.
    using Finder = std::function<Component*(const GameObject&)>;
    using Setter = std::function<bool(Component&, const FieldValue&)>;
    using LinkSetter = std::function<bool(Component&, const LinkTarget&)>;
    // Re-points a copy's link field from the source tree to the copied tree.
    using Remapper = std::function<void(Component& copy, const CloneMap& map)>;

    struct Type {
        Factory factory;
        Finder finder;
        std::map<std::string, Setter, std::less<>> fields;
        std::map<std::string, LinkSetter, std::less<>> links;
    };

    // Adds or replaces the type of that name.
    static void Register(const std::string& name, Factory factory, Finder finder = nullptr);
    static void AddField(const std::string& typeName, const std::string& field, Setter setter);
    static void AddLink(const std::string& typeName, const std::string& field, LinkSetter setter);
    static void AddRemapper(std::type_index type, const std::string& field, Remapper remapper);
    static const Type* Find(std::string_view name);
    static std::vector<std::string> Names();
    // The component a link names on `object`: "Transform" is the object's
    // transform, any other name a registered type's finder. Null when none.
    static Component* FindOn(const GameObject& object, std::string_view typeName);

    // The engine layer's own components: "Looper", "Camera", "SpriteRenderer",
    // "MeshRenderer", "MeshFilter", the 2D colliders, "AudioSource", "Animator",
    // "Animation", "ParticleSystem", "ParticleSystemRenderer", "WorldText" and the
    // UI's (UI::RegisterUIComponents). Defined in platform/EngineComponents.cpp,
    // above the folders it names.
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
    } else if constexpr (std::is_same_v<M, AnimationCurve>) {
        // A curve as (time, value) pairs.
        if (const auto* v = std::get_if<std::vector<double>>(&value))
            if (auto curve = AnimationCurve::FromPairs(*v)) {
                member = std::move(*curve);
                return true;
            }
    } else {
        static_assert(sizeof(M) == 0, "this member type cannot be set from a template");
    }
    return false;
}

// The U a link target gives: the object itself when it is a U, else (for a
// game object) its transform or its first U; a game object from a component.
template <typename U>
U* LinkAs(Object* target) {
    if (!target)
        return nullptr;
    if (auto* direct = dynamic_cast<U*>(target))
        return direct;
    auto* object = dynamic_cast<GameObject*>(target);
    if constexpr (std::is_same_v<U, GameObject>) {
        if (auto* component = dynamic_cast<Component*>(target))
            return component->gameObject();
        return nullptr;
    } else {
        if (!object)
            return nullptr;  // a component of another type was named
        if (auto* transform = dynamic_cast<U*>(object->transform()))
            return transform;
        return object->GetComponent<U>();
    }
}

template <typename M>
struct LinkMember : std::false_type {};
template <typename U>
struct LinkMember<Ref<U>> : std::true_type {
    static bool Assign(Ref<U>& member, const LinkTarget& target) {
        if (target.list || target.objects.size() != 1)
            return false;
        U* value = LinkAs<U>(target.objects.front());
        if (!value)
            return false;
        member = value;
        return true;
    }
    static void Remap(Ref<U>& member, const CloneMap& map) {
        if (U* now = member.Get()) {
            const Object* source = dynamic_cast<const Object*>(now);
            if (auto it = map.find(source); it != map.end())
                member = LinkAs<U>(it->second);
        }
    }
};
template <typename U>
struct LinkMember<std::vector<Ref<U>>> : std::true_type {
    static bool Assign(std::vector<Ref<U>>& member, const LinkTarget& target) {
        if (!target.list || !target.assets.empty())
            return false;
        std::vector<Ref<U>> values;
        for (Object* object : target.objects) {
            U* value = LinkAs<U>(object);
            if (!value)
                return false;
            values.emplace_back(value);
        }
        member = std::move(values);
        return true;
    }
    static void Remap(std::vector<Ref<U>>& member, const CloneMap& map) {
        for (Ref<U>& one : member)
            LinkMember<Ref<U>>::Remap(one, map);
    }
};
template <typename A>
struct LinkMember<std::shared_ptr<A>> : std::true_type {
    // The asset itself when it is an A, else the engine object it holds.
    static std::shared_ptr<A> From(const std::shared_ptr<Asset>& asset) {
        if (!asset || !asset->IsAlive())
            return nullptr;
        if constexpr (std::is_base_of_v<Asset, A>)
            return std::dynamic_pointer_cast<A>(asset);
        else
            return std::dynamic_pointer_cast<A>(asset->Held());
    }
    static bool Assign(std::shared_ptr<A>& member, const LinkTarget& target) {
        std::shared_ptr<A> value = From(target.asset);
        if (!value)
            return false;
        member = std::move(value);
        return true;
    }
    static void Remap(std::shared_ptr<A>&, const CloneMap&) {}  // assets are shared, not copied
};
template <typename A>
struct LinkMember<std::vector<std::shared_ptr<A>>> : std::true_type {
    static bool Assign(std::vector<std::shared_ptr<A>>& member, const LinkTarget& target) {
        if (!target.list || !target.objects.empty())
            return false;
        std::vector<std::shared_ptr<A>> values;
        for (const auto& asset : target.assets) {
            std::shared_ptr<A> value = LinkMember<std::shared_ptr<A>>::From(asset);
            if (!value)
                return false;
            values.push_back(std::move(value));
        }
        member = std::move(values);
        return true;
    }
    static void Remap(std::vector<std::shared_ptr<A>>&, const CloneMap&) {}
};

}  // namespace ComponentFields

// Typed registration: the component is added with AddComponent<T>().
template <typename T>
class ComponentType {
  public:
    explicit ComponentType(std::string name) : name_(std::move(name)) {
        ComponentRegistry::Register(
            name_, [](GameObject& object) -> Component* { return object.AddComponent<T>(); }, Finder());
    }
    // With a factory of its own (a transform kind, which replaces the object's transform).
    ComponentType(std::string name, ComponentRegistry::Factory factory) : name_(std::move(name)) {
        ComponentRegistry::Register(name_, std::move(factory), Finder());
    }

    // A member that takes a template link (Ref<U>, std::vector<Ref<U>>, std::shared_ptr<A>,
    // std::vector<std::shared_ptr<A>>).
    template <typename M>
    requires ComponentFields::LinkMember<M>::value ComponentType& Link(const std::string& field,
                                                                       M T::*member) {
        ComponentRegistry::AddLink(name_, field, [member](Component& component, const LinkTarget& target) {
            auto* typed = dynamic_cast<T*>(&component);
            return typed && ComponentFields::LinkMember<M>::Assign(typed->*member, target);
        });
        ComponentRegistry::AddRemapper(typeid(T), field, [member](Component& copy, const CloneMap& map) {
            if (auto* typed = dynamic_cast<T*>(&copy))
                ComponentFields::LinkMember<M>::Remap(typed->*member, map);
        });
        return *this;
    }

    // A link handed to the component's setter (what the setter takes: U*,
    // std::vector<U*> or std::shared_ptr<A>). The component keeps what it needs.
    template <typename V, typename Base>
    requires std::is_base_of_v<Base, T> ComponentType& LinkProperty(const std::string& field,
                                                                    void (Base::*setter)(V)) {
        using Value = std::decay_t<V>;
        ComponentRegistry::AddLink(name_, field, [setter](Component& component, const LinkTarget& target) {
            auto* typed = dynamic_cast<T*>(&component);
            if (!typed)
                return false;
            if constexpr (std::is_pointer_v<Value>) {
                auto* value =
                    target.list || target.objects.size() != 1
                        ? nullptr
                        : ComponentFields::LinkAs<std::remove_pointer_t<Value>>(target.objects.front());
                if (!value)
                    return false;
                (typed->*setter)(value);
            } else if constexpr (ComponentFields::LinkMember<Value>::value) {
                Value value{};
                if (!ComponentFields::LinkMember<Value>::Assign(value, target))
                    return false;
                (typed->*setter)(std::move(value));
            } else {
                using Element = std::remove_pointer_t<typename Value::value_type>;
                if (!target.list)
                    return false;
                Value values;
                for (Object* object : target.objects) {
                    Element* one = ComponentFields::LinkAs<Element>(object);
                    if (!one)
                        return false;
                    values.push_back(one);
                }
                (typed->*setter)(std::move(values));
            }
            return true;
        });
        return *this;
    }
    template <typename M>
    ComponentType& Field(const std::string& field, M T::*member) {
        ComponentRegistry::AddField(name_, field, [member](Component& component, const FieldValue& value) {
            auto* typed = dynamic_cast<T*>(&component);
            return typed && ComponentFields::Assign(typed->*member, value);
        });
        return *this;
    }

    // A list of structs from a record list: each record member names a text
    // member of the struct (`members`: name, member); members a record leaves
    // out keep the struct's defaults. A record naming another member, or a
    // value other than a record list ([] is an empty one), is refused.
    template <typename S>
    ComponentType& Records(const std::string& field, std::vector<S> T::*member,
                           std::vector<std::pair<std::string, std::string S::*>> members) {
        ComponentRegistry::AddField(
            name_, field,
            [member, members = std::move(members)](Component& component, const FieldValue& value) {
                auto* typed = dynamic_cast<T*>(&component);
                if (!typed)
                    return false;
                std::vector<S> values;
                if (const auto* numbers = std::get_if<std::vector<double>>(&value)) {
                    if (!numbers->empty())
                        return false;
                } else if (const auto* records = std::get_if<std::vector<TextRecord>>(&value)) {
                    for (const TextRecord& record : *records) {
                        S one{};
                        for (const auto& entry : record) {
                            const std::string& name = entry.first;
                            auto found = std::find_if(members.begin(), members.end(),
                                                      [&name](const auto& m) { return m.first == name; });
                            if (found == members.end())
                                return false;
                            one.*(found->second) = entry.second;
                        }
                        values.push_back(std::move(one));
                    }
                } else {
                    return false;
                }
                typed->*member = std::move(values);
                return true;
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
    static ComponentRegistry::Finder Finder() {
        return [](const GameObject& object) -> Component* {
            if constexpr (std::is_base_of_v<Transform, T>)
                return dynamic_cast<T*>(object.transform());
            else
                return object.GetComponent<T>();
        };
    }

    std::string name_;
};

}  // namespace Engine
