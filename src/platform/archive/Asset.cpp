/*
 * Turns JSON text into a checked tree of template nodes, and turns that tree into live objects.
 * Parse runs a Reader over the document and yields either the tree or the first error.
 * BindSiblings then looks up the assets the tree names and must run before Instantiate if asset
 * links are to resolve. Instantiate works in three steps whose order matters: build all objects
 * inactive with their plain fields, resolve the collected links against the finished tree, then
 * activate the root. Bad JSON rejects the whole template, while an unknown type or a link that
 * names nothing costs just a warning.
 */
#include "platform/archive/Asset.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>

#include "platform/archive/AssetBundle.h"
#include "platform/archive/ComponentRegistry.h"
#include "platform/log/Logger.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/text/JsonParse.h"

namespace Engine {

namespace {

// The root has depth 0, so depth 64 is accepted and 65 refused. This bounds the recursion of
// ReadNode and, for parsed trees, of Build.
constexpr int kMaxDepth = 64;
constexpr size_t kMaxNodes = 100000;

// Holds the node count and error of one parse, so each parse needs a fresh Reader. A failed read
// may leave its output half filled; Parse then discards the tree.
struct Reader {
    size_t nodes = 0;
    std::string error;

    // Keeps the first message, which is the most specific one, since outer calls may fail again on
    // the way out. The constant false lets callers write "return Fail(...)".
    bool Fail(std::string why) {
        if (error.empty())
            error = std::move(why);
        return false;
    }

    bool ReadVector(const rapidjson::Value& object, const char* key, Vector3& out) {
        auto it = object.FindMember(key);
        // A missing key counts as success and leaves the default in out, so false always means
        // malformed input.
        if (it == object.MemberEnd())
            return true;
        const auto& v = it->value;
        // The size is tested before the elements because indexing past the end of a rapidjson
        // array is an error. [1, 2] and [1, 2, "3"] both fail.
        if (!v.IsArray() || v.Size() != 3 || !v[0].IsNumber() || !v[1].IsNumber() || !v[2].IsNumber())
            return Fail(std::string("\"") + key + "\" is not three numbers");
        out = Vector3(static_cast<float>(v[0].GetDouble()), static_cast<float>(v[1].GetDouble()),
                      static_cast<float>(v[2].GetDouble()));
        return true;
    }

    static std::string Text(const rapidjson::Value& v) {
        // The explicit length keeps text with an embedded zero character whole.
        return std::string(v.GetString(), v.GetStringLength());
    }

    // {"link": path, "component": type} or {"asset": name}.
    bool ReadLink(const rapidjson::Value& v, FieldValue& out) {
        auto link = v.FindMember("link");
        auto asset = v.FindMember("asset");
        // Checked first, so an object with both "asset" and "link" is refused here. An asset link
        // may have no other member, and its name may not be empty.
        if (asset != v.MemberEnd()) {
            if (link != v.MemberEnd() || v.MemberCount() != 1 || !asset->value.IsString() ||
                asset->value.GetStringLength() == 0)
                return Fail("an asset link is not {\"asset\": name}");
            out = AssetLink{Text(asset->value)};
            return true;
        }
        // The path may be empty, unlike an asset name: Resolve takes "" as the template's root.
        if (link == v.MemberEnd() || !link->value.IsString())
            return Fail("a link has no \"link\" path text");
        ObjectLink made{Text(link->value), {}};
        size_t members = 1;
        if (auto component = v.FindMember("component"); component != v.MemberEnd()) {
            if (!component->value.IsString() || component->value.GetStringLength() == 0)
                return Fail("a link's \"component\" is not a type name");
            made.component = Text(component->value);
            ++members;
        }
        // Comparing counts catches misspelt and repeated keys: {"link": "a", "comp": "B"} has 2
        // members but just 1 was recognized.
        if (v.MemberCount() != members)
            return Fail("a link has members other than \"link\" and \"component\"");
        out = std::move(made);
        return true;
    }

    // These two keys decide between link and record, so a text record cannot have a member called
    // "link" or "asset".
    static bool IsLinkObject(const rapidjson::Value& v) {
        return v.IsObject() && (v.HasMember("link") || v.HasMember("asset"));
    }

    // [{"name": text, ...}, ...]: every element an object of text members.
    bool ReadRecords(const rapidjson::Value& v, FieldValue& out) {
        std::vector<TextRecord> records;
        for (const auto& one : v.GetArray()) {
            if (!one.IsObject() || IsLinkObject(one))
                return Fail("a record list holds something other than records of texts");
            TextRecord record;
            // Members keep their order and repeated names stay; an empty object gives an empty
            // record.
            for (auto m = one.MemberBegin(); m != one.MemberEnd(); ++m) {
                if (!m->value.IsString())
                    return Fail("a record's member \"" + Text(m->name) + "\" is not a text");
                record.emplace_back(Text(m->name), Text(m->value));
            }
            records.push_back(std::move(record));
        }
        out = std::move(records);
        return true;
    }

    // Picks the value's kind from its JSON shape alone, without knowing the component; whether the
    // kind suits the field is settled in Build by the setter.
    bool ReadField(const rapidjson::Value& v, FieldValue& out) {
        if (v.IsObject()) {
            return ReadLink(v, out);
        } else if (v.IsArray() && !v.Empty() && v[0].IsObject()) {
            // The first element decides the kind of the whole list, and the readers then refuse
            // elements that do not fit.
            if (!IsLinkObject(v[0]))
                return ReadRecords(v, out);
            // A list of object links or a list of asset links, never both.
            const bool assets = v[0].HasMember("asset");
            std::vector<ObjectLink> links;
            std::vector<AssetLink> assetLinks;
            for (const auto& one : v.GetArray()) {
                FieldValue value;
                // When ReadLink has already failed, its more exact message stands, because Fail
                // does not overwrite it.
                if (!one.IsObject() || !ReadLink(one, value))
                    return Fail("a link list holds something other than links");
                if (auto* link = std::get_if<ObjectLink>(&value); link && !assets)
                    links.push_back(std::move(*link));
                else if (auto* asset = std::get_if<AssetLink>(&value); asset && assets)
                    assetLinks.push_back(std::move(*asset));
                else
                    return Fail("a link list mixes object links and asset links");
            }
            if (assets)
                out = std::move(assetLinks);
            else
                out = std::move(links);
        } else if (v.IsBool()) {
            out = v.GetBool();
        } else if (v.IsNumber()) {
            // Integers become doubles as well, so values beyond 2^53 may lose their last digits.
            out = v.GetDouble();
        } else if (v.IsString()) {
            out = std::string(v.GetString(), v.GetStringLength());
        } else if (v.IsArray()) {
            // An empty array ends up here too, as an empty number list; Build reads that as an
            // empty link list when the field takes links.
            std::vector<double> numbers;
            for (const auto& n : v.GetArray()) {
                if (!n.IsNumber())
                    return Fail("a field array holds something other than numbers");
                numbers.push_back(n.GetDouble());
            }
            out = std::move(numbers);
        } else {
            // JSON null arrives here, so a field cannot be cleared with null; it has to be left
            // out.
            return Fail("a field value is not a boolean, number, text or number array");
        }
        return true;
    }

    // Fills node in place and then descends into its children. Absent members keep the node's
    // defaults, and members with unknown names are ignored.
    bool ReadNode(const rapidjson::Value& json, TemplateNode& node, int depth) {
        if (depth > kMaxDepth)
            return Fail("the object tree is nested too deeply");
        // Counted on entry and across the whole tree, so an oversized template stops before its
        // next object is read.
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
                // Just the presence of a type name is checked; whether the type exists is not
                // asked until Build.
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
                        // Fields stay in document order with duplicates kept, so Build applies
                        // them in that order.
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
                // The child is added first and read in place. The reference stays valid because
                // the recursion appends to the child's own list, not to this one.
                node.children.emplace_back();
                if (!ReadNode(child, node.children.back(), depth + 1))
                    return false;
            }
        }
        return true;
    }
};

// A link field waiting for the whole tree.
struct PendingLink {
    // Everything but objectName points into the live object, the registry or the template's tree,
    // so the template must not be released before the links are resolved.
    Component* component;
    const ComponentRegistry::LinkSetter* setter;
    const ComponentSpec* spec;
    const std::string* field;
    const FieldValue* value;
    std::string objectName;
};

bool IsLink(const FieldValue& value) {
    return std::holds_alternative<ObjectLink>(value) ||
           std::holds_alternative<std::vector<ObjectLink>>(value) ||
           std::holds_alternative<AssetLink>(value) || std::holds_alternative<std::vector<AssetLink>>(value);
}

// Builds `node` inactive under `parent`; components get their fields before
// anything wakes, link fields are collected for the whole tree.
GameObject* Build(const TemplateNode& node, Transform* parent, const std::string& templateName,
                  std::vector<PendingLink>& links) {
    GameObject* object = GameObject::Create(node.name);
    // Done before any component is added, so that none wakes with its fields still unset.
    object->SetActive(false);
    if (parent)
        object->transform()->SetParent(parent, false);
    object->SetLayer(node.layer);
    // Used just up to the component loop: a component may replace the transform, so the child loop
    // asks the object for it again.
    Transform* t = object->transform();
    t->SetLocalPosition(node.position);
    t->SetLocalEulerAngles(node.euler);
    t->SetLocalScale(node.scale);
    for (const auto& spec : node.components) {
        const ComponentRegistry::Type* type = ComponentRegistry::Find(spec.type);
        // The component is skipped with all its fields, but the object and its other components
        // are still built.
        if (!type) {
            Logger::Instance().Warning("Template " + templateName + ": unknown component type \"" +
                                       spec.type + "\" on \"" + node.name + "\" is left out");
            continue;
        }
        Component* component = type->factory(*object);
        if (!component)
            continue;
        for (const auto& [field, value] : spec.fields) {
            // An empty JSON array does not show what it would have held, so it may stand for an
            // empty list of links.
            const bool emptyList = std::holds_alternative<std::vector<double>>(value) &&
                                   std::get<std::vector<double>>(value).empty();
            // A value that is not a link falls through to the plain setter even if the name is
            // also a link field; text given to a field that takes links alone therefore ends in
            // the warning below.
            if (auto link = type->links.find(field);
                link != type->links.end() && (IsLink(value) || emptyList)) {
                // Links wait because they may name objects that are not built yet, such as a later
                // sibling.
                links.push_back(PendingLink{component, &link->second, &spec, &field, &value, node.name});
                continue;
            }
            auto setter = type->fields.find(field);
            // A setter returns false to refuse a value; that and an unknown field name give the
            // same warning, and the build goes on.
            if (setter == type->fields.end() || !setter->second(*component, value))
                Logger::Instance().Warning("Template " + templateName + ": field \"" + field + "\" of " +
                                           spec.type + " on \"" + node.name + "\" is not set");
        }
    }
    // A component may have given the object another kind of transform (the UI's rectangle).
    for (const auto& child : node.children) {
        GameObject* built = Build(child, object->transform(), templateName, links);
        // The child's own flag can be set now because the root above it is still inactive; the
        // root's flag waits for Instantiate.
        built->SetActive(child.active);
    }
    return object;
}

// The object (or component) a link names; null when it names nothing.
Object* Resolve(GameObject* root, const ObjectLink& link) {
    // "" is the root itself; each part of a path the first child of that name.
    GameObject* object = root;
    if (!link.path.empty()) {
        // The search starts at the new instance's root, so a link cannot reach objects outside the
        // instance.
        Transform* found = root->transform()->Find(link.path);
        object = found ? found->gameObject() : nullptr;
    }
    // Without a component name the link means the object itself, which may be null here if the
    // path was not found.
    if (!object || link.component.empty())
        return object;
    return ComponentRegistry::FindOn(*object, link.component);
}

std::string Describe(const ObjectLink& link) {
    return "\"" + link.path + "\"" + (link.component.empty() ? "" : " (" + link.component + ")");
}

}  // namespace

GameObjectTemplate::~GameObjectTemplate() = default;

void GameObjectTemplate::Release() {
    // Drops the tree and the references to linked assets, so LinkedAsset finds nothing afterwards
    // until BindSiblings has a tree with links to bind again.
    root_ = TemplateNode{};
    heldAssets_.clear();
    heldTemplates_.clear();
}

std::vector<std::string> GameObjectTemplate::LinkedAssetNames() const {
    std::vector<std::string> names;
    // An explicit stack takes the place of recursion. The last child is visited first, so the
    // names do not come out in document order.
    std::vector<const TemplateNode*> stack{&root_};
    while (!stack.empty()) {
        const TemplateNode* node = stack.back();
        stack.pop_back();
        for (const auto& spec : node->components) {
            auto add = [&names](const AssetLink& asset) {
                if (std::find(names.begin(), names.end(), asset.name) == names.end())
                    names.push_back(asset.name);
            };
            for (const auto& [field, value] : spec.fields) {
                if (const auto* asset = std::get_if<AssetLink>(&value))
                    add(*asset);
                else if (const auto* list = std::get_if<std::vector<AssetLink>>(&value))
                    std::for_each(list->begin(), list->end(), add);
            }
        }
        for (const auto& child : node->children)
            stack.push_back(&child);
    }
    return names;
}

void GameObjectTemplate::BindSiblings(AssetBundle& bundle) {
    for (const std::string& name : LinkedAssetNames()) {
        std::shared_ptr<Asset> asset = bundle.LoadAsset(name);
        if (!asset)
            continue;  // reported when a link to it is resolved
        // Other templates go into the list that LinkedAsset has to lock, a weak hold, so two
        // templates that link to each other do not keep each other alive. Other assets are held
        // strongly and stay as long as this template holds them.
        if (std::dynamic_pointer_cast<GameObjectTemplate>(asset))
            heldTemplates_.emplace_back(name, asset);
        else
            heldAssets_.emplace_back(name, std::move(asset));
    }
}

std::shared_ptr<Asset> GameObjectTemplate::LinkedAsset(const std::string& name) const {
    for (const auto& [held, asset] : heldAssets_) {
        // A held asset may have been destroyed while the pointer remains; it then counts as
        // missing.
        if (held == name)
            return asset->IsAlive() ? asset : nullptr;
    }
    for (const auto& [held, asset] : heldTemplates_) {
        if (held == name) {
            // The lock gives null once nothing else owns the template, so such a link works only
            // while someone else keeps it loaded.
            auto live = asset.lock();
            return live && live->IsAlive() ? live : nullptr;
        }
    }
    return nullptr;
}

std::variant<TemplateNode, std::string> GameObjectTemplate::Parse(std::string_view json) {
    rapidjson::Document doc;
    if (!JsonParse(doc, json))
        return std::string("the template is not JSON");
    Reader reader;
    TemplateNode root;
    // The reader's error is never empty here, because each failing path goes through Fail.
    if (!reader.ReadNode(doc, root, 0))
        return reader.error;
    return root;
}

GameObject* GameObjectTemplate::Instantiate(Transform* parent) const {
    if (!IsAlive())
        return nullptr;
    // A destroyed parent is treated as none, so the instance is still made, without a parent.
    if (parent && !parent->IsAlive())
        parent = nullptr;
    std::vector<PendingLink> links;
    // The whole tree must exist before the first link is resolved, since a link may point anywhere
    // in it.
    GameObject* object = Build(root_, parent, Name(), links);
    for (const PendingLink& pending : links) {
        LinkTarget target;
        std::string missing;
        if (const auto* one = std::get_if<ObjectLink>(pending.value)) {
            target.objects.push_back(Resolve(object, *one));
            if (!target.objects.back())
                missing = Describe(*one);
        } else if (const auto* list = std::get_if<std::vector<ObjectLink>>(pending.value)) {
            // Tells the setter a list of one link from a single link.
            target.list = true;
            for (const ObjectLink& link : *list) {
                target.objects.push_back(Resolve(object, link));
                // The rest of the list is still resolved, but the first missing entry is the one
                // reported. If 1 of 3 links names nothing, the setter is not called at all.
                if (!target.objects.back() && missing.empty())
                    missing = Describe(link);
            }
        } else if (const auto* asset = std::get_if<AssetLink>(pending.value)) {
            target.asset = LinkedAsset(asset->name);
            if (!target.asset)
                missing = "asset \"" + asset->name + "\"";
        } else if (const auto* assets = std::get_if<std::vector<AssetLink>>(pending.value)) {
            target.list = true;
            for (const AssetLink& one : *assets) {
                target.assets.push_back(LinkedAsset(one.name));
                if (!target.assets.back() && missing.empty())
                    missing = "asset \"" + one.name + "\"";
            }
        } else {
            // Build lets just one other kind of value through to here: the empty number list.
            target.list = true;  // an empty list
        }
        if (!missing.empty()) {
            Logger::Instance().Warning("Template " + Name() + ": link " + missing + " of field \"" +
                                       *pending.field + "\" of " + pending.spec->type + " on \"" +
                                       pending.objectName + "\" names nothing; the field is left unset");
            continue;
        }
        // Setters run component code, so an earlier one may have destroyed this component; it is
        // then passed over without a warning.
        if (pending.component->IsAlive() && !(*pending.setter)(*pending.component, target))
            Logger::Instance().Warning("Template " + Name() + ": link of field \"" + *pending.field +
                                       "\" of " + pending.spec->type + " on \"" + pending.objectName +
                                       "\" names something of another type; the field is left unset");
    }
    // Comes last so that components wake with their fields and links in place. Code that runs on
    // waking may destroy the object, hence the check before it is returned.
    object->SetActive(root_.active);
    return object->IsAlive() ? object : nullptr;
}

}  // namespace Engine
