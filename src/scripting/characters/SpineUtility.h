// The native road to the scripts' character loading: SpineUtility asks the
// script side to load skeletons, animations and skins (the modules
// "SpineUtilityWrap" and "SpineUtility" of the downloaded scripts) and wraps
// what comes back in proxies (StoryObjects.h).
//
// A load calls "SpineUtilityWrap.Load…" through the script host with the list
// of parameter records and a reply callback; the script calls the reply once
// with a table whose array part holds one script object per loaded item, and
// the caller's callback gets one proxy per element in index order (an element
// that is not a table gives a proxy with no table). Without a host, a state or
// the script function nothing is called and no reply comes. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "characters/components/SpineParams.h"
#include "scripting/characters/StoryObjects.h"

namespace TesselFrameWork {
class LuaManager;
}

namespace TesselFrameWork::SpineInterface {

class SpineUtility {
  public:
    template <class T>
    using ListCallback = std::function<void(const std::vector<std::shared_ptr<T>>&)>;
    template <class T>
    using OneCallback = std::function<void(const std::shared_ptr<T>&)>;

    static void LoadSkeletons(const std::vector<std::shared_ptr<SkeletonParams>>& params,
                              ListCallback<StorySkeleton> callback, bool is_ui);
    // The first proxy of the reply, or null when it is empty.
    static void LoadSkeleton(const std::shared_ptr<SkeletonParams>& param,
                             OneCallback<StorySkeleton> callback, bool is_ui);
    static void LoadAnimations(const std::vector<std::shared_ptr<AnimationParams>>& params,
                               ListCallback<StoryAnimation> callback);
    static void LoadAnimation(const std::shared_ptr<AnimationParams>& param,
                              OneCallback<StoryAnimation> callback);
    static void LoadSkins(const std::vector<std::shared_ptr<SkinParams>>& params,
                          ListCallback<StorySkin> callback);
    static void LoadSkin(const std::shared_ptr<SkinParams>& param, OneCallback<StorySkin> callback);

    // With a proxy that has its table: tell the script side, then dispose the proxy.
    static void DisposeSkeleton(StorySkeleton* skeleton);
    static void DisposeAnimation(StoryAnimation* animation);
    static void DisposeSkin(StorySkin* skin);
    // Tells the script side only; the proxy keeps its table.
    static void DisposeSkeletonUnused(StorySkeleton* skeleton);

    // A colour over what "StringTool.ColorStrDecode" makes of the text (over no
    // table when nothing is called).
    static std::shared_ptr<StoryColor> GetStoryColor(const std::string& colorStr);

    // The script function "LuaTool.ActionToFunction" makes of a native
    // callback (a null one goes as nil); an empty reference when nothing is called.
    static Engine::Binding::ScriptFunction ActionToFunction(const std::function<void()>& callback);

    // The script host the calls go through: the root's, else the shared one; null without either.
    static LuaManager* Host();
};

}  // namespace TesselFrameWork::SpineInterface
