#include "platform/archive/ComponentRegistry.h"

namespace Engine {

namespace {

std::map<std::string, ComponentRegistry::Type, std::less<>>& Types() {
    static std::map<std::string, ComponentRegistry::Type, std::less<>> types;
    return types;
}

}  // namespace

void ComponentRegistry::Register(const std::string& name, Factory factory) {
    Types()[name] = Type{std::move(factory), {}};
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
