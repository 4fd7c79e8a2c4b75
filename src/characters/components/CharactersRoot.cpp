/*
 * Connects the characters to the running root. Component fields and pick kinds are registered at
 * once, while the manager is built later by a root step, because it needs the root's transform and
 * materials. The hooks for the scene switcher and the web cache ask for the current manager at
 * each call instead of holding one, so they do nothing while there is none and follow a
 * replacement without being set again.
 */
#include "characters/components/CharactersRoot.h"

#include "characters/components/EquipTools.h"
#include "characters/components/PropMono.h"
#include "characters/components/SkeletonAnimationFixedTimestep.h"
#include "characters/components/SkeletonMirrors.h"
#include "characters/components/SpineManager.h"
#include "characters/components/SpineMono.h"
#include "characters/runtime/scene/CharacterShader.h"
#include "core/root/GameCenter.h"
#include "core/root/RootSteps.h"
#include "core/script/PooledManagers.h"
#include "core/util/UtilTool.h"
#include "platform/archive/ComponentRegistry.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "webcache/WebTextrueMgr.h"

namespace TesselFrameWork {

namespace {

std::shared_ptr<Engine::Material> CharacterMaterial(Engine::Shader* shader, const std::string& name) {
    auto material = Engine::Material::Create(shader);
    material->SetName(name);
    return material;
}

// The root is built in code: its character materials come from the shader.
void GiveRootMaterials(GameCenter& root) {
    // A list is filled only when it is wholly empty, so a root that brings even one material keeps
    // its list as it is. A list made here has indexes 0 to 3, named Spine_0 to Spine_3 and, for
    // the UI shader, SpineUI_0 to SpineUI_3.
    if (root.spineMat.empty())
        for (int type = 0; type < 4; ++type)
            root.spineMat.push_back(
                CharacterMaterial(Spine::Scene::CharacterShader(), "Spine_" + std::to_string(type)));
    if (root.uiSpineMat.empty())
        for (int type = 0; type < 4; ++type)
            root.uiSpineMat.push_back(
                CharacterMaterial(Spine::Scene::CharacterUIShader(), "SpineUI_" + std::to_string(type)));
    // The two single materials are tested separately, so a root may bring one and have the other
    // made. Both use the world shader, not the UI one.
    if (!root.spinePropMat)
        root.spinePropMat = CharacterMaterial(Spine::Scene::CharacterShader(), "SpineProp");
    if (!root.propMat)
        root.propMat = CharacterMaterial(Spine::Scene::CharacterShader(), "Prop");
}

void MakeManager(GameCenter& root) {
    // If the step meets a root that already has a manager, the old one is disposed before its
    // pointer is overwritten below.
    if (root.mSpineManager)
        root.mSpineManager->Dispos();
    // Has to run before the manager is handed its source materials below; otherwise a root that
    // carries none would pass on empty lists.
    GiveRootMaterials(root);
    Engine::GameObject* pool = Engine::GameObject::Create("SpinePool");
    pool->transform()->SetParent(root.transform(), false);
    pool->transform()->SetLocalPosition({0, 0, 0});
    root.mSpineManager = std::make_shared<SpineManager>(pool->transform());
    root.mSpineManager->spineSrcMat = root.spineMat;
    root.mSpineManager->uiSpineSrcMat = root.uiSpineMat;
    root.mSpineManager->spinePropSrcMat = root.spinePropMat;
}

}  // namespace

void InstallCharacterPicking() {
    static bool installed = false;
    // Without this guard a second call would hand UtilTool the same two pick kinds again.
    if (installed)
        return;
    installed = true;
    Engine::ComponentType<SpineMono>("SpineMono").Field("ModelID", &SpineMono::ModelID);
    Engine::ComponentType<PropMono>("PropMono").Link("ColliderObj", &PropMono::ColliderObj);
    Engine::ComponentType<SkeletonAnimationFixedTimestep>("SkeletonAnimationFixedTimestep");
    Engine::ComponentType<SkeletonAnimationMirror>("SkeletonAnimationMirror")
        .Link("source", &SkeletonAnimationMirror::source)
        .Field("mirrorOnStart", &SkeletonAnimationMirror::mirrorOnStart)
        .Field("restoreOnDisable", &SkeletonAnimationMirror::restoreOnDisable);
    Engine::ComponentType<SkeletonGraphicMirror>("SkeletonGraphicMirror")
        .Link("source", &SkeletonGraphicMirror::source)
        .Field("mirrorOnStart", &SkeletonGraphicMirror::mirrorOnStart);
    Engine::ComponentType<EquipComponent>("EquipComponent")
        .Link("skeletonAnimation", &EquipComponent::skeletonAnimation)
        .Field("templateSkinName", &EquipComponent::templateSkinName);
    // Shared assets such as the data asset and the material go through Link, plain strings and
    // flags through Field. A new template-settable member needs its own entry here, under the name
    // the templates use.
    Engine::ComponentType<SpriteEquipTool>("SpriteEquipTool")
        .Link("skeletonDataAsset", &SpriteEquipTool::skeletonDataAsset)
        .Link("sourceMaterial", &SpriteEquipTool::sourceMaterial)
        .Field("slot", &SpriteEquipTool::slot)
        .Field("templateSkinName", &SpriteEquipTool::templateSkinName)
        .Field("templateAttachmentName", &SpriteEquipTool::templateAttachmentName)
        .Field("applyPMA", &SpriteEquipTool::applyPMA);
    Engine::ComponentType<SkinEquipTool>("SkinEquipTool")
        .Link("skeletonComponent", &SkinEquipTool::skeletonComponent);
    // The attachments list is a list of structs, so Records names the members of one
    // SlotRegionPair as well as the list itself.
    Engine::ComponentType<RegionEquipTool>("RegionEquipTool")
        .Link("atlasAsset", &RegionEquipTool::atlasAsset)
        .Field("inheritProperties", &RegionEquipTool::inheritProperties)
        .Records<SlotRegionPair>("attachments", &RegionEquipTool::attachments,
                                 {{"slot", &SlotRegionPair::slot}, {"region", &SlotRegionPair::region}})
        .Link("texture2Ds", &RegionEquipTool::texture2Ds)
        .Link("_skeletonRenderer", &RegionEquipTool::_skeletonRenderer);
    // The search climbs from the hit object, so a collider on a child still finds its character.
    // The id is written only when one is found, and the returned object is the character's own,
    // not the one that was hit.
    UtilTool::AddPickKind({1, [](Engine::GameObject* object, int32_t& id) -> Engine::GameObject* {
                               auto* character = object ? object->GetComponentInParent<SpineMono>() : nullptr;
                               if (!character)
                                   return nullptr;
                               id = character->ModelID;
                               return character->gameObject();
                           }});
    // Works like kind 1 but looks for a prop; a null object or one without a prop gives null and
    // leaves the id alone.
    UtilTool::AddPickKind({2, [](Engine::GameObject* object, int32_t& id) -> Engine::GameObject* {
                               auto* prop = object ? object->GetComponentInParent<PropMono>() : nullptr;
                               if (!prop)
                                   return nullptr;
                               id = prop->InsID();
                               return prop->gameObject();
                           }});
}

void InstallCharactersIntoRoot() {
    // Runs at once rather than as a root step, and does nothing if the client has already called
    // it, thanks to its own guard.
    InstallCharacterPicking();
    // After the resource manager's start (a wake-up step).
    RootSteps::Install(RootStage::AfterFirstFrameEnd, "Characters.Manager", MakeManager);
    // Looking the manager up inside the hook means none has to exist yet at install time, when the
    // step above has only been queued.
    SpineManagerCheck().poolCheck = [] {
        if (SpineManager* manager = SpineManager::Current())
            manager->Check();
    };
    SpineManagerCheck().clearExchange = [] {
        if (SpineManager* manager = SpineManager::Current())
            manager->notExchange = false;
    };
    WebTextrueMgr::clearAllSpine = [] {
        if (SpineManager* manager = SpineManager::Current())
            manager->ClearAllSpine();
    };
}

}  // namespace TesselFrameWork
