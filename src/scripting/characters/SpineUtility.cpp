/*
 * Turns native requests about story characters into calls of script functions by name, and wraps
 * the tables that come back in proxies. A load converts its parameter list and a reply callback
 * into script values and hands both to the host; the proxies reach the caller only when the script
 * calls that reply. Single-item loads are list loads of one with an adapted callback. Disposal
 * tells the script while the proxy still has its table and releases it afterwards. The host is
 * looked up again for each request and not kept.
 */
#include "scripting/characters/SpineUtility.h"

#include "core/root/GameCenter.h"
#include "core/script/LuaManager.h"
#include "platform/binding/TableFields.h"
#include "scripting/registry/DelegateFactory.h"

namespace TesselFrameWork::SpineInterface {

using Engine::Binding::AnyValue;

namespace {

// A native value as the script value its conversion makes (an array handle, a
// callback handle), kept by reference so that the host's argument array
// passes it on as itself.
template <class T>
AnyValue ScriptValue(LuaManager& host, const T& value) {
    lua_State* L = host.Lua()->L();
    const int base = lua_gettop(L);
    AnyValue made;
    // The conversion can raise a script error, which is held here so that the stack is back at its
    // old height before the error goes on.
    auto failure = Engine::Binding::CatchPushFailure(L, base, [&] {
        if (!lua_checkstack(L, 2))
            throw Engine::Binding::ScriptError(Engine::Binding::Messages::kStackOverflow);
        Engine::Binding::Push(L, value);
        made = AnyValue::FromStack(L, -1);
    });
    lua_settop(L, base);
    if (failure)
        host.RaiseScriptError(*failure);
    return made;
}

using Reply = std::function<void(const AnyValue&)>;

// The reply callback of a load: one proxy per element of the reply's array
// part, the reply released, then the caller's callback.
template <class Proxy>
Reply ProxiesReply(SpineUtility::ListCallback<Proxy> callback) {
    // The closure owns the caller's callback, so the script may still call the reply after Load
    // has returned.
    return [callback = std::move(callback)](const AnyValue& reply) {
        if (!callback)
            return;
        LuaTable table = reply.GetKind() == AnyValue::Kind::Table ? LuaTable(reply.AsRef()) : LuaTable();
        std::vector<std::shared_ptr<Proxy>> proxies;
        for (const AnyValue& element : Engine::Binding::TableFields::Elements(table)) {
            // An element of another kind keeps its place: a reply of {t1, false, t3} gives three
            // proxies, the second with HasTable() false.
            LuaTable item =
                element.GetKind() == AnyValue::Kind::Table ? LuaTable(element.AsRef()) : LuaTable();
            proxies.push_back(std::make_shared<Proxy>(std::move(item)));
        }
        // Each proxy has its own reference to its element, so the list table need not be held
        // while the caller's callback runs.
        table.Release();
        callback(proxies);
    };
}

// The script function receives the parameter list, the reply, then the extras in order:
// LoadSkeletons passes three arguments, the animation and skin loads two.
template <class Params, class Proxy, class... Extra>
void Load(const char* function, const std::vector<std::shared_ptr<Params>>& params,
          SpineUtility::ListCallback<Proxy> callback, const Extra&... extra) {
    LuaManager* host = SpineUtility::Host();
    // ScriptValue pushes onto the state without testing it, so it must be known to exist before
    // the arguments are built.
    if (!host || !host->Lua())
        return;
    std::vector<AnyValue> args;
    args.push_back(ScriptValue(*host, params));
    args.push_back(ScriptValue(*host, ProxiesReply<Proxy>(std::move(callback))));
    (args.emplace_back(extra), ...);
    host->CallFunction(function, args);
}

// The single-item form: a list of one, then the first proxy or null.
template <class Proxy>
SpineUtility::ListCallback<Proxy> First(SpineUtility::OneCallback<Proxy> callback) {
    // Null has to stay null for the test in ProxiesReply to see it; a lambda around an empty
    // callback would count as set and throw std::bad_function_call when called.
    if (!callback)
        return nullptr;
    return [callback = std::move(callback)](const std::vector<std::shared_ptr<Proxy>>& proxies) {
        callback(proxies.empty() ? nullptr : proxies.front());
    };
}

// Tells the script side about a proxy that has its table.
void Notify(const char* function, const BaseLuaObject* proxy) {
    if (!proxy || !proxy->HasTable())
        return;
    if (LuaManager* host = SpineUtility::Host())
        host->CallFunction(function, proxy->LuaObject());
}

// The script side first, then the proxy (nothing for one without its table).
void NotifyAndDispose(const char* function, BaseLuaObject* proxy) {
    // Also makes a second disposal of the same proxy do nothing, the script call included, since
    // the first one empties its table reference.
    if (!proxy || !proxy->HasTable())
        return;
    Notify(function, proxy);
    proxy->Dispose();
}

}  // namespace

LuaManager* SpineUtility::Host() {
    // A root without a host does not end the search; the shared one is tried next.
    if (GameCenter* root = GameCenter::Existing())
        if (LuaManager* host = root->mLuaManager())
            return host;
    return LuaManager::Existing();
}

Engine::Binding::ScriptFunction SpineUtility::ActionToFunction(const std::function<void()>& callback) {
    LuaManager* host = Host();
    if (!host || !host->Lua())
        return {};
    return host->InvokeFunction<Engine::Binding::ScriptFunction>("LuaTool.ActionToFunction",
                                                                 ScriptValue(*host, callback));
}

void SpineUtility::LoadSkeletons(const std::vector<std::shared_ptr<SkeletonParams>>& params,
                                 ListCallback<StorySkeleton> callback, bool is_ui) {
    Load("SpineUtilityWrap.LoadSkeletons", params, std::move(callback), is_ui);
}

void SpineUtility::LoadSkeleton(const std::shared_ptr<SkeletonParams>& param,
                                OneCallback<StorySkeleton> callback, bool is_ui) {
    LoadSkeletons({param}, First(std::move(callback)), is_ui);
}

void SpineUtility::LoadAnimations(const std::vector<std::shared_ptr<AnimationParams>>& params,
                                  ListCallback<StoryAnimation> callback) {
    Load("SpineUtilityWrap.LoadAnimations", params, std::move(callback));
}

void SpineUtility::LoadAnimation(const std::shared_ptr<AnimationParams>& param,
                                 OneCallback<StoryAnimation> callback) {
    LoadAnimations({param}, First(std::move(callback)));
}

void SpineUtility::LoadSkins(const std::vector<std::shared_ptr<SkinParams>>& params,
                             ListCallback<StorySkin> callback) {
    Load("SpineUtilityWrap.LoadSkins", params, std::move(callback));
}

void SpineUtility::LoadSkin(const std::shared_ptr<SkinParams>& param, OneCallback<StorySkin> callback) {
    LoadSkins({param}, First(std::move(callback)));
}

// The dispose calls name the script module "SpineUtility", the loads "SpineUtilityWrap"; these
// strings must match the scripts exactly.
void SpineUtility::DisposeSkeleton(StorySkeleton* skeleton) {
    NotifyAndDispose("SpineUtility.DisposeSkeleton", skeleton);
}

void SpineUtility::DisposeAnimation(StoryAnimation* animation) {
    NotifyAndDispose("SpineUtility.DisposeAnimation", animation);
}

// The skin's own Dispose also disposes its costumes.
void SpineUtility::DisposeSkin(StorySkin* skin) {
    NotifyAndDispose("SpineUtility.DisposeSkin", skin);
}

void SpineUtility::DisposeSkeletonUnused(StorySkeleton* skeleton) {
    Notify("SpineUtility.DisposeSkeletonUnused", skeleton);
}

// The result is not null even when no table came back; HasTable() tells the two cases apart.
std::shared_ptr<StoryColor> SpineUtility::GetStoryColor(const std::string& colorStr) {
    LuaManager* host = Host();
    LuaTable table =
        host ? host->InvokeFunction<LuaTable>("StringTool.ColorStrDecode", colorStr) : LuaTable();
    return std::make_shared<StoryColor>(std::move(table));
}

}  // namespace TesselFrameWork::SpineInterface
