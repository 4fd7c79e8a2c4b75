#include "platform/archive/Asset.h"

#include <rapidjson/document.h>

#include <cmath>

#include "platform/archive/ComponentRegistry.h"
#include "platform/log/Logger.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace Engine {

namespace {

constexpr int kMaxDepth = 64;
constexpr size_t kMaxNodes = 100000;

struct Reader {
    size_t nodes = 0;
    std::string error;

    bool Fail(std::string why) {
        if (error.empty())
            error = std::move(why);
        return false;
    }

    bool ReadVector(const rapidjson::Value& object, const char* key, Vector3& out) {
        auto it = object.FindMember(key);
        if (it == object.MemberEnd())
            return true;
        const auto& v = it->value;
        if (!v.IsArray() || v.Size() != 3 || !v[0].IsNumber() || !v[1].IsNumber() || !v[2].IsNumber())
            return Fail(std::string("\"") + key + "\" is not three numbers");
        out = Vector3(static_cast<float>(v[0].GetDouble()), static_cast<float>(v[1].GetDouble()),
                      static_cast<float>(v[2].GetDouble()));
        return true;
    }

    bool ReadField(const rapidjson::Value& v, FieldValue& out) {
        if (v.IsBool()) {
            out = v.GetBool();
        } else if (v.IsNumber()) {
            out = v.GetDouble();
        } else if (v.IsString()) {
            out = std::string(v.GetString(), v.GetStringLength());
        } else if (v.IsArray()) {
            std::vector<double> numbers;
            for (const auto& n : v.GetArray()) {
                if (!n.IsNumber())
                    return Fail("a field array holds something other than numbers");
                numbers.push_back(n.GetDouble());
            }
            out = std::move(numbers);
        } else {
            return Fail("a field value is not a boolean, number, text or number array");
        }
        return true;
    }

    bool ReadNode(const rapidjson::Value& json, TemplateNode& node, int depth) {
        if (depth > kMaxDepth)
            return Fail("the object tree is nested too deeply");
        if (++nodes > kMaxNodes)
            return Fail("the object tree has too many objects");
        if (!json.IsObject())
            return Fail("an object of the tree is not a JSON object");
        if (auto it = json.FindMember("name"); it != json.MemberEnd()) {
            if (!it->value.IsString())
                return Fail("\"name\" is not a text");
            node.name.assign(it->value.GetString(), it->value.GetStringLength());
        }
        if (auto it = json.FindMember("active"); it != json.MemberEnd()) {
            if (!it->value.IsBool())
                return Fail("\"active\" is not a boolean");
            node.active = it->value.GetBool();
        }
        if (auto it = json.FindMember("layer"); it != json.MemberEnd()) {
            if (!it->value.IsInt() || it->value.GetInt() < 0 || it->value.GetInt() > 31)
                return Fail("\"layer\" is not a layer number 0..31");
            node.layer = it->value.GetInt();
        }
        if (!ReadVector(json, "position", node.position) || !ReadVector(json, "rotation", node.euler) ||
            !ReadVector(json, "scale", node.scale))
            return false;
        if (auto it = json.FindMember("components"); it != json.MemberEnd()) {
            if (!it->value.IsArray())
                return Fail("\"components\" is not an array");
            for (const auto& c : it->value.GetArray()) {
                if (!c.IsObject())
                    return Fail("a component is not a JSON object");
                auto type = c.FindMember("type");
                if (type == c.MemberEnd() || !type->value.IsString() || type->value.GetStringLength() == 0)
                    return Fail("a component has no type");
                ComponentSpec spec;
                spec.type.assign(type->value.GetString(), type->value.GetStringLength());
                if (auto fields = c.FindMember("fields"); fields != c.MemberEnd()) {
                    if (!fields->value.IsObject())
                        return Fail("\"fields\" is not a JSON object");
                    for (auto f = fields->value.MemberBegin(); f != fields->value.MemberEnd(); ++f) {
                        FieldValue value;
                        if (!ReadField(f->value, value))
                            return false;
                        spec.fields.emplace_back(std::string(f->name.GetString(), f->name.GetStringLength()),
                                                 std::move(value));
                    }
                }
                node.components.push_back(std::move(spec));
            }
        }
        if (auto it = json.FindMember("children"); it != json.MemberEnd()) {
            if (!it->value.IsArray())
                return Fail("\"children\" is not an array");
            for (const auto& child : it->value.GetArray()) {
                node.children.emplace_back();
                if (!ReadNode(child, node.children.back(), depth + 1))
                    return false;
            }
        }
        return true;
    }
};

// Builds `node` inactive under `parent`; components get their fields before anything wakes.
GameObject* Build(const TemplateNode& node, Transform* parent, const std::string& templateName) {
    GameObject* object = GameObject::Create(node.name);
    object->SetActive(false);
    if (parent)
        object->transform()->SetParent(parent, false);
    object->SetLayer(node.layer);
    Transform* t = object->transform();
    t->SetLocalPosition(node.position);
    t->SetLocalEulerAngles(node.euler);
    t->SetLocalScale(node.scale);
    for (const auto& spec : node.components) {
        const ComponentRegistry::Type* type = ComponentRegistry::Find(spec.type);
        if (!type) {
            Logger::Instance().Warning("Template " + templateName + ": unknown component type \"" +
                                       spec.type + "\" on \"" + node.name + "\" is left out");
            continue;
        }
        Component* component = type->factory(*object);
        if (!component)
            continue;
        for (const auto& [field, value] : spec.fields) {
            auto setter = type->fields.find(field);
            if (setter == type->fields.end() || !setter->second(*component, value))
                Logger::Instance().Warning("Template " + templateName + ": field \"" + field + "\" of " +
                                           spec.type + " on \"" + node.name + "\" is not set");
        }
    }
    // A component may have given the object another kind of transform (the UI's rectangle).
    for (const auto& child : node.children) {
        GameObject* built = Build(child, object->transform(), templateName);
        built->SetActive(child.active);
    }
    return object;
}

}  // namespace

std::variant<TemplateNode, std::string> GameObjectTemplate::Parse(std::string_view json) {
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
    if (doc.HasParseError())
        return std::string("the template is not JSON");
    Reader reader;
    TemplateNode root;
    if (!reader.ReadNode(doc, root, 0))
        return reader.error;
    return root;
}

GameObject* GameObjectTemplate::Instantiate(Transform* parent) const {
    if (!IsAlive())
        return nullptr;
    if (parent && !parent->IsAlive())
        parent = nullptr;
    GameObject* object = Build(root_, parent, Name());
    object->SetActive(root_.active);
    return object->IsAlive() ? object : nullptr;
}

}  // namespace Engine
