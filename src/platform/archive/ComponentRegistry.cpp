/*
 * Holds two tables: component types by name, which templates look up, and link remappers by C++
 * type, which copying needs because it has a component and not its registered name. A type must be
 * registered before its fields and links are added, as those calls do nothing for an unknown name.
 * Registering also installs the copy hook in World.
 */
#include "platform/archive/ComponentRegistry.h"

#include "platform/scene/World.h"

namespace Engine {

namespace {

std::map<std::string, ComponentRegistry::Type, std::less<>>& Types() {
    static std::map<std::string, ComponentRegistry::Type, std::less<>> types;
    return types;
}

// Per component type, per link field.
using RemapperTable = std::unordered_map<std::type_index, std::map<std::string, ComponentRegistry::Remapper>>;
RemapperTable& Remappers() {
    static RemapperTable remappers;
    return remappers;
}

// Object::Instantiate's hook: the copy's link fields follow the copied tree.
void RemapCopiedLinks(const Component& source, Component& copy, const CloneMap& map) {
    // typeid gives the source's dynamic type and the match is exact, so a derived component does
    // not pick up remappers added for its base.
    auto it = Remappers().find(typeid(source));
    if (it == Remappers().end())
        return;
    for (const auto& [field, remap] : it->second)
        remap(copy, map);
}

}  // namespace

void ComponentRegistry::Register(const std::string& name, Factory factory, Finder finder) {
    // Registering a name again starts with empty fields and links, so they must be added anew;
    // remappers are keyed by type and stay.
    Types()[name] = Type{std::move(factory), std::move(finder), {}, {}};
    World::SetCloneFixup(&RemapCopiedLinks);
}

void ComponentRegistry::AddLink(const std::string& typeName, const std::string& field, LinkSetter setter) {
    auto it = Types().find(typeName);
    if (it != Types().end())
        it->second.links[field] = std::move(setter);
}

void ComponentRegistry::AddRemapper(std::type_index type, const std::string& field, Remapper remapper) {
    Remappers()[type][field] = std::move(remapper);
}

Component* ComponentRegistry::FindOn(const GameObject& object, std::string_view typeName) {
    // Answered before the table is consulted, so a type registered under this name would not be
    // reached from here.
    if (typeName == "Transform")
        return object.transform();
    const Type* type = Find(typeName);
    return type && type->finder ? type->finder(object) : nullptr;
}

void ComponentRegistry::AddField(const std::string& typeName, const std::string& field, Setter setter) {
    auto it = Types().find(typeName);
    if (it != Types().end())
        it->second.fields[field] = std::move(setter);
}

const ComponentRegistry::Type* ComponentRegistry::Find(std::string_view name) {
    auto it = Types().find(name);
    return it == Types().end() ? nullptr : &it->second;
}

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> names;
    for (const auto& [name, type] : Types())
        names.push_back(name);
    return names;
}

}  // namespace Engine
