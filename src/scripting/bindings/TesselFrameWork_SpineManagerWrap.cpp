// TesselFrameWork.SpineManager: the character manager the root owns
// (GameCenter.mSpineManager): registration, pops and parks, building, the
// source materials, mutexes and custom slots, the clean-ups and the settings.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "characters/components/SpineManager.h"
#include "characters/runtime/scene/SkeletonDataAsset.h"
#include "platform/binding/ClassBinder.h"
#include "platform/render/Material.h"
#include "scripting/bindings/SelfVar.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

using Names = std::optional<std::vector<std::string>>;
using MonoCallback = std::function<void(SpineMono*)>;

// Makes the character manager usable from Lua. Register binds a member directly where its
// signature suits and otherwise goes through the small functions here, which take the manager as
// their first argument and pass the rest on. These adapters select one overload by its parameter
// types, turn script values into the forms the manager takes, and copy lists out so that scripts
// don't hold references into it. The manager keeps all the state; the functions here keep none.
// Pops hand their character to a callback, while CreateSpine returns it directly.
std::shared_ptr<SpineManager> New(Engine::Transform* parent) {
    return std::make_shared<SpineManager>(parent);
}
// The form with a text as third value in the script call, counting the manager: the md5 goes on
// unchanged and no buffer is made.
void AddMixPoolByMd5(SpineManager* m, const std::string& http, const std::string& md5,
                     const std::string& localPath) {
    m->AddMixPool(http, md5, localPath);
}
void AddMixPoolByBytes(SpineManager* m, const std::string& http, std::vector<uint8_t> bytes,
                       const std::string& localPath) {
    // The bytes arrive by value, so they can be moved into the shared buffer without a second
    // copy. The buffer is const and shared: it lives as long as its last holder, and no holder can
    // change it under another.
    m->AddMixPool(http, std::make_shared<const std::vector<uint8_t>>(std::move(bytes)), localPath);
}
// Nothing is returned: the character reaches the script through the callback. The skins stay
// optional on the way, so the manager can tell nil from an empty list.
void Pop(SpineManager* m, const std::string& resKey, const Names& skins, bool isChange, float maxAtlasSize,
         int32_t identity, bool localAtlas, int32_t roleId, int32_t suitId, Engine::Transform* parent,
         MonoCallback callback) {
    m->Pop(resKey, skins, isChange, maxAtlasSize, identity, localAtlas, roleId, suitId, parent,
           std::move(callback));
}
// Takes the same arguments in the same order as Pop, but ends in the manager's PopUI; a change to
// one signature usually has to be made in both.
void PopUI(SpineManager* m, const std::string& resKey, const Names& skins, bool isChange, float maxAtlasSize,
           int32_t identity, bool localAtlas, int32_t roleId, int32_t suitId, Engine::Transform* parent,
           MonoCallback callback) {
    m->PopUI(resKey, skins, isChange, maxAtlasSize, identity, localAtlas, roleId, suitId, parent,
             std::move(callback));
}
// The asset is passed as a shared pointer and moved on, while the character comes back as a plain
// pointer, which gives its receiver no share in its lifetime.
SpineMono* CreateSpine(SpineManager* m, std::shared_ptr<Spine::Scene::SkeletonDataAsset> dataAsset, bool isUI,
                       SpineMono* data, const std::string& resId) {
    return m->CreateSpine(std::move(dataAsset), isUI, data, resId);
}
// The manager argument is there only to fit the object call form. The comparison is static and
// reads nothing from the object.
bool SameNames(SpineManager*, const std::string& a, const std::string& b) {
    return SpineManager::IsSameSkin(a, b);
}
// The list form of the same comparison; a nil list reaches it as an empty optional and is not
// turned into an empty list.
bool SameSets(SpineManager*, const Names& a, const Names& b) {
    return SpineManager::IsSameSkin(a, b);
}
bool IsNeedCombine(SpineManager*, Spine::Skin* skin) {
    return SpineManager::IsNeedCombine(skin);
}
void SetMutex(SpineManager* m, const std::string& name, const Names& excludes) {
    // SetMutex needs a real list, so nil excludes become an empty one: a nil second argument and
    // an empty table have the same effect.
    m->SetMutex(name, excludes ? *excludes : std::vector<std::string>());
}
std::vector<std::string> CustomSlots(SpineManager* m) {
    return m->CustomSlots();
}
std::vector<std::shared_ptr<SpineMutex>> Mutexes(SpineManager* m) {
    std::vector<std::shared_ptr<SpineMutex>> rules;
    // Each rule is copied into an object of its own. A script may keep such a handle after the
    // manager's list has changed, but writing to it does not alter the manager's rule; SetMutex is
    // the way to do that.
    for (const SpineMutex& rule : m->Mutexes())
        rules.push_back(std::make_shared<SpineMutex>(rule));
    return rules;
}

}  // namespace

// The two AddMixPool forms have equal argument counts and differ only in the second script
// argument, text or bytes, so the choice rests on its type. ClearAllSpines, ClearAllUISpines and
// ClearAllSpine are three separate members; the spelling in a script decides which one runs.
// CustomSlots and Mutexes have no setter, as what they return is a copy.
void TesselFrameWork_SpineManagerWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    ClassBinder<SpineManager>(L, "SpineManager")
        .Constructors(Form<&New>())
        .Function<&SpineManager::GetSpineMat>("GetSpineMat")
        .Function<&SpineManager::GetUISpineMat>("GetUISpineMat")
        .Function<&SpineManager::GetMat>("GetMat")
        .Function<&SpineManager::SetCustomSlot>("SetCustomSlot")
        .Function<&SetMutex>("SetMutex")
        .Overloads("AddMixPool", Form<&AddMixPoolByMd5>(), Form<&AddMixPoolByBytes>())
        .Function<&CreateSpine>("CreateSpine")
        .Function<&SpineManager::AddUIMixPool>("AddUIMixPool")
        .Function<&Pop>("Pop")
        .Function<&SpineManager::IsPasserby>("IsPasserby")
        .Function<&SpineManager::GetMaxAtlasSize>("GetMaxAtlasSize")
        .Function<&IsNeedCombine>("IsNeedCombine")
        .Overloads("IsSameSkin", Form<&SameNames>(), Form<&SameSets>())
        .Function<&PopUI>("PopUI")
        .Function<&SpineManager::Push>("Push")
        .Function<&SpineManager::PushUI>("PushUI")
        .Function<&SpineManager::Init>("Init")
        .Function<&SpineManager::ClearAllSpines>("ClearAllSpines")
        .Function<&SpineManager::ClearAllUISpines>("ClearAllUISpines")
        .Function<&SpineManager::Dispos>("Dispos")
        .Function<&SpineManager::ClearAllSpine>("ClearAllSpine")
        .Function<&SpineManager::Check>("Check")
        .Var<&SpineManager::LimitEnable>("LimitEnable")
        .Var<&SpineManager::FrameDeltaTime>("FrameDeltaTime")
        .Var<&SpineManager::MaxFrameSkip>("MaxFrameSkip")
        .Var<&SpineManager::FrameSkipMeshUpdate>("FrameSkipMeshUpdate")
        .Var<&SpineManager::TimeOffset>("TimeOffset")
        .Var<&SpineManager::OnlyAnimationUpdate>("OnlyAnimationUpdate")
        .Var<&SpineManager::notExchange>("notExchange")
        .Var<&SpineManager::customAnimationName>("customAnimationName")
        .Var<&SpineManager::parent>("parent")
        .Var<&SpineManager::spineSrcMat>("spineSrcMat")
        .Var<&SpineManager::uiSpineSrcMat>("uiSpineSrcMat")
        .Var<&SpineManager::spinePropSrcMat>("spinePropSrcMat")
        .Var<&SpineManager::bookId>("bookId")
        .VarGlue("CustomSlots", &SelfGet<SpineManager, &CustomSlots>, nullptr)
        .VarGlue("Mutexes", &SelfGet<SpineManager, &Mutexes>, nullptr);
}

}  // namespace TesselFrameWork
