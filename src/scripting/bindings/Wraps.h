// The bindings, one class per bound class, each with the one
// Register that the binding table (BindingTable.cpp) calls inside its module.
// Every binding file reads like the member table of its class: the runtime's
// ClassBinder deduces the glue from the member pointers; hand-written glue
// appears only where no rule decides.
#pragma once

#include <lua.hpp>

// Engine objects and math types must look the same to every binding.
#include "platform/binding/EngineTypes.h"
#include "scripting/bindings/EngineRef.h"
// Every binding sees the callback conversion: without it the glue would take a
// std::function parameter for a bound object. It is light (the callback list
// names its classes by declaration only).
#include "scripting/registry/DelegateFactory.h"

namespace TesselFrameWork {

#define TESSEL_WRAP(Name)                   \
    struct Name {                           \
        static void Register(lua_State* L); \
    };

TESSEL_WRAP(TesselFrameWork_GameCenterWrap)
TESSEL_WRAP(TesselFrameWork_SingletonMono_TesselFrameWork_GameCenterWrap)
TESSEL_WRAP(TesselFrameWork_FSMWrap)
TESSEL_WRAP(TesselFrameWork_FSMManagerWrap)
TESSEL_WRAP(TesselFrameWork_TweenAnimWrap)
TESSEL_WRAP(TesselFrameWork_SequenceAnimWrap)
TESSEL_WRAP(TesselFrameWork_DoTweenToolWrap)
TESSEL_WRAP(Engine_Tweening_RotateModeWrap)
TESSEL_WRAP(Engine_Tweening_EaseWrap)
TESSEL_WRAP(Engine_Tweening_LoopTypeWrap)
TESSEL_WRAP(TesselFrameWork_NodeStateWrap)
TESSEL_WRAP(TesselFrameWork_StateWrap)
TESSEL_WRAP(TesselFrameWork_TransConditionWrap)
TESSEL_WRAP(TesselFrameWork_State_Element_TesselFrameWork_NodeStateWrap)
TESSEL_WRAP(TesselFrameWork_State_Element_TesselFrameWork_StateWrap)
TESSEL_WRAP(TesselFrameWork_PoolManagerWrap)
TESSEL_WRAP(TesselFrameWork_RegenerantMonoWrap)
TESSEL_WRAP(TesselFrameWork_RegenerantBaseMono_TesselFrameWork_RegenerantMonoWrap)
TESSEL_WRAP(TesselFrameWork_MultiThreadWrap)
TESSEL_WRAP(TesselFrameWork_LoomSingletonWrap)
TESSEL_WRAP(TesselFrameWork_SingletonMono_TesselFrameWork_LoomSingletonWrap)
TESSEL_WRAP(TesselFrameWork_LuaManagerWrap)
TESSEL_WRAP(TesselFrameWork_SingletonMono_TesselFrameWork_LuaManagerWrap)
TESSEL_WRAP(TesselFrameWork_Singleton_SdkSingletonWrap)
TESSEL_WRAP(TesselFrameWork_Singleton_TesselFrameWork_DeceviceInfoManagerWrap)
TESSEL_WRAP(TesselFrameWork_ThreadHandleWrap)
TESSEL_WRAP(TesselFrameWork_MessageHandleWrap)
TESSEL_WRAP(TesselFrameWork_MainThreadWrap)
TESSEL_WRAP(TesselFrameWork_Singleton_TesselFrameWork_MessageHandleWrap)
TESSEL_WRAP(TesselFrameWork_Singleton_TesselFrameWork_ThreadHandleWrap)
TESSEL_WRAP(TesselFrameWork_TesselToolWrap)
TESSEL_WRAP(TesselFrameWork_AppConfigWrap)
TESSEL_WRAP(TesselFrameWork_PictureTextureWrap)
TESSEL_WRAP(TesselFrameWork_NotchScreenAdaptiveWrap)
TESSEL_WRAP(TesselFrameWork_Singleton_SDKSingletonForiOSWrap)
TESSEL_WRAP(TesselFrameWork_DownLoaderMgrWrap)
TESSEL_WRAP(TesselFrameWork_ZipToolWrap)
TESSEL_WRAP(TesselFrameWork_FileToolWrap)
TESSEL_WRAP(TesselFrameWork_XmlToolWrap)
TESSEL_WRAP(TesselFrameWork_MD5ToolWrap)
TESSEL_WRAP(TesselFrameWork_SHA1ToolWrap)
TESSEL_WRAP(SdkSingletonWrap)
TESSEL_WRAP(SdkCommonWrap)
TESSEL_WRAP(SDKSingletonForiOSWrap)
TESSEL_WRAP(TesselFrameWork_ServerManagerWrap)
TESSEL_WRAP(TesselFrameWork_ViewManagerWrap)
TESSEL_WRAP(TesselFrameWork_ViewStateWrap)
TESSEL_WRAP(TesselFrameWork_View_ViewComponentWrap)
TESSEL_WRAP(TesselFrameWork_View_ViewMonoWrap)
TESSEL_WRAP(TesselFrameWork_TesselEvent_TriggersWrap)
TESSEL_WRAP(Engine_EventSystemsWrap)
TESSEL_WRAP(TesselFrameWork_StaticServerWrap)
TESSEL_WRAP(TesselFrameWork_HttpToolWrap)
TESSEL_WRAP(TesselFrameWork_UtilToolWrap)
TESSEL_WRAP(Engine_ObjectsWrap)
TESSEL_WRAP(EngineTransformWrap)
TESSEL_WRAP(EngineCameraWrap)
TESSEL_WRAP(EngineRectTransformWrap)
TESSEL_WRAP(TesselFrameWork_AudioManagerWrap)
TESSEL_WRAP(TesselFrameWork_SpineManagerWrap)
TESSEL_WRAP(TesselFrameWork_SpineInterface_SpineMonoWrap)
TESSEL_WRAP(Engine_SystemLanguageWrap)
TESSEL_WRAP(TesselFrameWork_TimeToolWrap)
TESSEL_WRAP(TesselFrameWork_SystemToolWrap)
TESSEL_WRAP(TesselFrameWork_JsonUtilityToolWrap)
TESSEL_WRAP(TesselFrameWork_DebuggerWrap)
TESSEL_WRAP(TesselFrameWork_MonoObjectPathWrap)
TESSEL_WRAP(TesselFrameWork_DeceviceInfoManagerWrap)
TESSEL_WRAP(TesselFrameWork_LanguageManagerWrap)
TESSEL_WRAP(TesselFrameWork_Singleton_TesselFrameWork_LanguageManagerWrap)
TESSEL_WRAP(TesselFrameWork_LoadTypeWrap)
TESSEL_WRAP(TesselFrameWork_ResManagerWrap)
TESSEL_WRAP(TesselFrameWork_WebTextrueMgrWrap)
TESSEL_WRAP(TesselFrameWork_AssetBundleMgrWrap)
TESSEL_WRAP(TesselFrameWork_MapManagerWrap)
TESSEL_WRAP(Spine_SkeletonWrap)
TESSEL_WRAP(Spine_SkeletonDataWrap)
TESSEL_WRAP(Spine_BoneWrap)
TESSEL_WRAP(Spine_SkinWrap)
TESSEL_WRAP(Spine_AnimationWrap)
TESSEL_WRAP(Spine_AnimationStateWrap)
TESSEL_WRAP(Spine_TrackEntryWrap)
TESSEL_WRAP(Spine_SkeletonRendererWrap)
TESSEL_WRAP(Spine_SkeletonAnimationWrap)
TESSEL_WRAP(Spine_SkeletonGraphicWrap)
TESSEL_WRAP(Spine_SkeletonDataAssetWrap)
TESSEL_WRAP(Spine_AtlasAssetBaseWrap)
TESSEL_WRAP(Spine_SpineAtlasAssetWrap)
TESSEL_WRAP(Spine_SceneAliasesWrap)

// The list layer (module TesselFrameWork.Vexa) and the list package (Com.Carrowin.Vexa).
TESSEL_WRAP(TesselFrameWork_Vexa_NormalCommandWrap)
TESSEL_WRAP(Vexa_Scripts_Demos_Kelvoro_ProjectCommandWrap)
TESSEL_WRAP(Kelvoro_MyCellViewsHolderWrap)
TESSEL_WRAP(Kelvoro_BasicModelWrap)
TESSEL_WRAP(Quillmere_QuillmereRectWrap)
TESSEL_WRAP(Quillmere_NestedQuillmereRectWrap)
TESSEL_WRAP(Quillmere_LoopListView2VexaProxyWrap)
TESSEL_WRAP(Quillmere_VexaItemViewHolderProxyWrap)
TESSEL_WRAP(Quillmere_LoopListView2Wrap)
TESSEL_WRAP(Quillmere_LoopListViewItem2Wrap)
TESSEL_WRAP(TesselFrameWork_Vexa_NormalEntryWrap)
TESSEL_WRAP(TesselFrameWork_Vexa_NormalModifiedWrap)
TESSEL_WRAP(TesselFrameWork_Vexa_MultiplePrefabsCommandWrap)
TESSEL_WRAP(TesselFrameWork_Vexa_MultiplePrefabsEntryWrap)
TESSEL_WRAP(TesselFrameWork_Vexa_MultiplePrefabsModifiedWrap)
TESSEL_WRAP(TesselFrameWork_Vexa_MultiplePrefabsHodlerWrap)
TESSEL_WRAP(TesselFrameWork_Vexa_MultiplePrefabsModelWrap)
TESSEL_WRAP(TesselFrameWork_Vexa_ContentSizeCommandWrap)
TESSEL_WRAP(TesselFrameWork_Vexa_ContentSizeModifiedWrap)
TESSEL_WRAP(TesselFrameWork_Vexa_ContentSizeItemModelWrap)
TESSEL_WRAP(TesselFrameWork_Vexa_BaseCommandWrap)
TESSEL_WRAP(Com_Carrowin_Vexa_Core_BaseItemViewsHolderWrap)
TESSEL_WRAP(Com_Carrowin_Vexa_Core_Snapper8Wrap)
TESSEL_WRAP(Com_Carrowin_Vexa_Core_AbstractViewsHolderWrap)
TESSEL_WRAP(
    Com_Carrowin_Vexa_Core_Vexa_TesselFrameWork_Vexa_ContentSizeParams_TesselFrameWork_Vexa_ContentSizeItemViewHolderWrap)
TESSEL_WRAP(Com_Carrowin_Vexa_Util_IO_RemoteImageBehaviourWrap)
TESSEL_WRAP(Com_Carrowin_Vexa_CustomAdapters_GridView_CellViewsHolderWrap)

#undef TESSEL_WRAP

// Installs the binding table and the callback factory into the script host, so
// that every state it opens gets them (once per process, before the first opening).
void InstallScriptBindings();

}  // namespace TesselFrameWork
