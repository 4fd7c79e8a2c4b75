/*
 * Shows one prompt for either storage problem and, once it is confirmed, picks the way out by
 * where the app stands: chapter, hall, running game root or none. Both warnings share isShow, so a
 * second one is dropped while the first is open.
 */
#include "core/util/DiskTool.h"

#include "core/config/AppConfig.h"
#include "core/device/DeviceBridge.h"
#include "core/language/Language.h"
#include "core/root/GameCenter.h"
#include "core/script/ViewManagerFace.h"
#include "platform/log/Logger.h"
#include "platform/scene/SceneManager.h"

using namespace TesselFrameWork;

namespace {

ViewManagerFace& Views() {
    return ViewManagerFace::Current();
}

void StoragePrompt(const char* text) {
    if (DiskTool::isShow)
        return;
    DiskTool::isShow = true;
    Views().PopSmallPromptBoxView("", text, Language::English::lag_ok, [] {
        if (AppConfig::IsEnterChapter()) {
            Engine::SceneManager::LoadScene("Art.Scenes.Entrance");
        } else if (AppConfig::IsEnterHall()) {
            DiskTool::PopClearView();
        } else if (GameCenter* root = GameCenter::Existing()) {
            // The game root is asked to quit when it exists; the device bridge closes the app when
            // there is none.
            root->QuitGame();
        } else {
            DeviceBridge::Current().AppExit();
        }
        // Cleared after the way out has been started, so a warning raised during that call is
        // still ignored.
        DiskTool::isShow = false;
    });
}

}  // namespace

void DiskTool::LowDiskSpaceWarning() {
    StoragePrompt(Language::English::lad_storage_space);
}

void DiskTool::UnwritableStorageWarning() {
    StoragePrompt(Language::English::lad_storage_unwritable);
}

void DiskTool::PopClearView() {
    ViewManagerFace& views = Views();
    // viewStateName may be unset, so it is tested before its text is compared.
    if (views.viewStateName && *views.viewStateName == "ClearCacheCtrl") {
        Engine::Logger::Instance().Info("ClearCacheCtrl already loaded !");
        return;
    }
    views.PopWindow("Art.Profile_Prefab.UI_ClearCacheView", "ClearCacheCtrl", {}, false, true, false);
}
