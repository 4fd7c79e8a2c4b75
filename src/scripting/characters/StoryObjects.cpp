/*
 * Builds native proxies over script tables and forwards their methods to functions stored in those
 * tables. Each constructor first moves the table reference into the base; those of proxies with
 * fields then read them into members, so the getters answer from that snapshot and miss changes
 * the script makes later. Only the setters of StoryColor write to both sides. Forwarded calls all
 * go through the base's table reference, which Dispose empties. Callbacks travel either as a
 * function made by SpineUtility::ActionToFunction or as the native callback itself.
 */
#include "scripting/characters/StoryObjects.h"

#include "platform/archive/Asset.h"
#include "platform/binding/EngineTypes.h"
#include "platform/binding/TableFields.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "scripting/characters/SpineUtility.h"
#include "scripting/registry/DelegateFactory.h"

namespace TesselFrameWork::SpineInterface {

namespace Fields = Engine::Binding::TableFields;
using Engine::Binding::AnyValue;

namespace {

// The table of a proxy argument (none for no proxy).
LuaTable TableOf(const BaseLuaObject* proxy) {
    // A disposed proxy gives an empty reference as well, so the script cannot tell it from a null
    // one.
    return proxy ? proxy->LuaObject() : LuaTable();
}

}  // namespace

// ---- BaseLuaObject ----------------------------------------------------------------

BaseLuaObject::BaseLuaObject(LuaTable table) : m_luaObject(std::move(table)) {}

// Only the table reference goes: values already read into members, such as the name of a
// StoryAnimation, stay readable afterwards.
void BaseLuaObject::Dispose() {
    if (m_luaObject.Empty())
        return;
    m_luaObject.Release();
    // Leaves a default reference behind, which is what makes HasTable() false from here on.
    m_luaObject = LuaTable();
}

// ---- StoryBaseObject ------------------------------------------------------------

StoryBaseObject::StoryBaseObject(LuaTable table) : BaseLuaObject(std::move(table)) {
    // Fields are read through m_luaObject because the parameter has been moved from. This is an
    // ordinary read, so a value supplied by the table's metatable is found too, unlike with the
    // raw reads of the other proxies.
    AnyValue object = Fields::Get<AnyValue>(m_luaObject, "sceneObject");
    // Going through AnyValue lets a field of another type end as null instead of asking Get to
    // convert it.
    sceneObject_ = object.AsObject<Engine::GameObject>();
    AnyValue transform = Fields::Get<AnyValue>(m_luaObject, "transform");
    transform_ = transform.AsObject<Engine::Transform>();
}

bool StoryBaseObject::IsValid(bool show) {
    return Fields::CallMethod<bool>(m_luaObject, "IsValid", show);
}
void StoryBaseObject::SetActive(bool active) {
    Fields::CallMethod(m_luaObject, "SetActive", active);
}
void StoryBaseObject::SetParent(Engine::Transform* parent, bool worldPositionStays) {
    Fields::CallMethod(m_luaObject, "SetParent", parent, worldPositionStays);
}
void StoryBaseObject::SetPosition(float pos_x, float pos_y, float pos_z, bool isWorld) {
    // Widening a float to double is exact, so the script sees the float's own value: 0.1f arrives
    // as about 0.10000000149, not as 0.1.
    Fields::CallMethod(m_luaObject, "SetPosition", static_cast<double>(pos_x), static_cast<double>(pos_y),
                       static_cast<double>(pos_z), isWorld);
}
void StoryBaseObject::SetScale(float scale_x, float scale_y, float scale_z) {
    Fields::CallMethod(m_luaObject, "SetScale", static_cast<double>(scale_x), static_cast<double>(scale_y),
                       static_cast<double>(scale_z));
}
void StoryBaseObject::SetName(const std::string& name) {
    Fields::CallMethod(m_luaObject, "SetName", name);
}

// ---- StoryAnimation, StorySkin, StoryColor --------------------------------------

StoryAnimation::StoryAnimation(LuaTable table) : BaseLuaObject(std::move(table)) {
    // Raw reads see only keys stored in the table itself; a field that the script leaves to a
    // metatable is not found.
    turn_ = Fields::RawGet<std::string>(m_luaObject, "turn");
    data_ = Fields::RawGet<AnyValue>(m_luaObject, "data");
    name_ = Fields::RawGet<std::string>(m_luaObject, "name");
}

StorySkin::Costume::Costume(LuaTable table) : BaseLuaObject(std::move(table)) {
    data_ = Fields::RawGet<AnyValue>(m_luaObject, "data");
    // The dot is part of the key: this reads t["atlas.data"], and a nested atlas = {data = ...}
    // would not match.
    atlas_ = Fields::RawGet<std::shared_ptr<Engine::TextAsset>>(m_luaObject, "atlas.data");
    atlasName_ = Fields::RawGet<std::string>(m_luaObject, "atlas.name");
    textures_ = Fields::RawGet<LuaTable>(m_luaObject, "atlas.textures");
}

StorySkin::StorySkin(LuaTable table) : BaseLuaObject(std::move(table)) {
    id_ = Fields::RawGet<int32_t>(m_luaObject, "id");
    turn_ = Fields::RawGet<std::string>(m_luaObject, "turn");
    type_ = Fields::RawGet<int32_t>(m_luaObject, "type");
    for (const AnyValue& element : Fields::Elements(Fields::RawGet<LuaTable>(m_luaObject, "costumes"))) {
        // An entry that is not a table still becomes a Costume, one without a table, so the
        // costumes after it keep their positions.
        LuaTable costume =
            element.GetKind() == AnyValue::Kind::Table ? LuaTable(element.AsRef()) : LuaTable();
        costumes_.push_back(std::make_shared<Costume>(std::move(costume)));
    }
}

// Costumes have references of their own, which releasing the skin's table does not give up, so
// they are disposed first. A costume that a caller still shares lives on as an object without a
// table.
void StorySkin::Dispose() {
    for (const auto& costume : costumes_)
        costume->Dispose();
    costumes_.clear();
    BaseLuaObject::Dispose();
}

StoryColor::StoryColor(LuaTable table) : BaseLuaObject(std::move(table)) {
    // Testing for the optional keys keeps the member defaults when they are absent: without
    // "color2" the member stays {0, 0, 0, 0}. The key "color" is read without a test.
    if (Fields::Has(m_luaObject, "type"))
        type = Fields::RawGet<int32_t>(m_luaObject, "type");
    color = Fields::RawGet<Engine::Color>(m_luaObject, "color");
    if (Fields::Has(m_luaObject, "color2"))
        color2 = Fields::RawGet<Engine::Color>(m_luaObject, "color2");
    if (Fields::Has(m_luaObject, "color_back"))
        color_back = Fields::RawGet<Engine::Color>(m_luaObject, "color_back");
}

// The member is set first, so the getter follows even when the proxy has no table. The other
// setters work the same way.
void StoryColor::Type(int32_t value) {
    type = value;
    Fields::RawSet(m_luaObject, "type", value);
}
void StoryColor::Color(const Engine::Color& value) {
    color = value;
    Fields::RawSet(m_luaObject, "color", value);
}
void StoryColor::Color2(const Engine::Color& value) {
    color2 = value;
    Fields::RawSet(m_luaObject, "color2", value);
}
void StoryColor::Color_back(const Engine::Color& value) {
    color_back = value;
    Fields::RawSet(m_luaObject, "color_back", value);
}

// ---- StorySkeleton --------------------------------------------------------------

StorySkeleton::StorySkeleton(LuaTable table) : StoryBaseObject(std::move(table)) {}

int32_t StorySkeleton::GetWidth() {
    return Fields::CallMethod<int32_t>(m_luaObject, "GetWidth");
}
int32_t StorySkeleton::GetHeight() {
    return Fields::CallMethod<int32_t>(m_luaObject, "GetHeight");
}
void StorySkeleton::SetSize(int32_t width, int32_t height) {
    Fields::CallMethod(m_luaObject, "SetSize", width, height);
}

void StorySkeleton::AddAnimation(const StoryAnimation* animation, const Callback& callback, int32_t ver) {
    // Tested before the callback is converted, because ActionToFunction itself calls into the
    // script and its result would have no use here.
    if (!HasTable())
        return;
    Engine::Binding::ScriptFunction function = SpineUtility::ActionToFunction(callback);
    Fields::CallMethod(m_luaObject, "AddAnimation", TableOf(animation), function, ver);
}

void StorySkeleton::AddSkin(const StorySkin* skin) {
    Fields::CallMethod(m_luaObject, "AddSkin", TableOf(skin));
}

void StorySkeleton::PlayAnimation(int32_t id, bool loop, float timeScale, bool separator,
                                  const Callback& callback, float start_time, float end_time, bool mix) {
    if (!HasTable()) {
        // Runs before PlayAnimation returns, so a caller must have whatever its callback touches
        // ready before making the call.
        if (callback)
            callback();
        return;
    }
    Engine::Binding::ScriptFunction function = SpineUtility::ActionToFunction(callback);
    Fields::CallMethod(m_luaObject, "PlayAnimation", id, loop, timeScale, separator, function, start_time,
                       end_time, mix);
}

void StorySkeleton::StopAnimation(bool isComplete, float time, bool mix) {
    Fields::CallMethod(m_luaObject, "StopAnimation", isComplete, time, mix);
}
void StorySkeleton::PauseAnimation() {
    Fields::CallMethod(m_luaObject, "PauseAnimation");
}
void StorySkeleton::ResumeAnimation() {
    Fields::CallMethod(m_luaObject, "ResumeAnimation");
}
void StorySkeleton::ResetPose() {
    Fields::CallMethod(m_luaObject, "ResetPose");
}
void StorySkeleton::ClearClothes() {
    Fields::CallMethod(m_luaObject, "ClearClothes");
}
void StorySkeleton::ResetSkinColor() {
    Fields::CallMethod(m_luaObject, "ResetSkinColor");
}
void StorySkeleton::ReplaceSkin(const StorySkin* skin) {
    Fields::CallMethod(m_luaObject, "ReplaceSkin", TableOf(skin));
}
void StorySkeleton::MultiSkin(const StorySkin* skin) {
    Fields::CallMethod(m_luaObject, "MultiSkin", TableOf(skin));
}
void StorySkeleton::RemoveSkin(const StorySkin* skin) {
    Fields::CallMethod(m_luaObject, "RemoveSkin", TableOf(skin));
}
void StorySkeleton::RemovePart(int32_t part_type) {
    Fields::CallMethod(m_luaObject, "RemovePart", part_type);
}
// The mask is passed on unchanged; what its bits select is up to the script.
void StorySkeleton::ClearSkin(int32_t mask) {
    Fields::CallMethod(m_luaObject, "ClearSkin", mask);
}
void StorySkeleton::ClearColor(int32_t mask) {
    Fields::CallMethod(m_luaObject, "ClearColor", mask);
}

// The native callback is pushed directly, with no call to ActionToFunction, so no table test has
// to come first. Over no table it is not run, unlike the one given to PlayAnimation.
void StorySkeleton::RefreshSkin(bool repack, int32_t maxAtlasSize, const Callback& callback) {
    Fields::CallMethod(m_luaObject, "RefreshSkin", repack, maxAtlasSize, callback);
}

// Takes a script table rather than a StorySkin, so it is passed as it is, without TableOf.
void StorySkeleton::RestoreSkin(const LuaTable& skin, bool repack, int32_t maxAtlasSize) {
    Fields::CallMethod(m_luaObject, "RestoreSkin", skin, repack, maxAtlasSize);
}

// The script gets the colour's own table, including what the setters wrote into it. A StoryColor
// without a table passes an empty reference, even if its members were set.
void StorySkeleton::SetPartColor(int32_t part_type, const StoryColor* color) {
    Fields::CallMethod(m_luaObject, "SetPartColor", part_type, TableOf(color));
}

std::shared_ptr<StoryColor> StorySkeleton::GetPartColor(int32_t part_type) {
    LuaTable table = Fields::CallMethod<LuaTable>(m_luaObject, "GetPartColor", part_type);
    // A skeleton without a table ends here too, so null does not tell that case from a script that
    // gave nil. Otherwise the setters of the returned colour write into the very table the script
    // handed back.
    if (table.Empty())
        return nullptr;
    return std::make_shared<StoryColor>(std::move(table));
}

bool StorySkeleton::IsChange() {
    return Fields::CallMethod<bool>(m_luaObject, "IsChange");
}

// The returned reference belongs to the caller; disposing this skeleton does not release it.
LuaTable StorySkeleton::CopySkin(const LuaTable& skin) {
    return Fields::CallMethod<LuaTable>(m_luaObject, "CopySkin", skin);
}

// The colour goes as text and is not parsed here, whereas SetPartColor sends a table.
void StorySkeleton::SetSkinColor(int32_t partType, const std::string& colorHex, double alpha,
                                 bool onlyShadow) {
    Fields::CallMethod(m_luaObject, "SetSkinColor", partType, colorHex, alpha, onlyShadow);
}

}  // namespace TesselFrameWork::SpineInterface
