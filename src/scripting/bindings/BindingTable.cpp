// The registry's table: the module tree of every binding built so far, in the
// order the scripts are written against. It grows with every bound class.
#include "core/script/LuaManager.h"
#include "scripting/bindings/ListWraps.h"
#include "scripting/bindings/Wraps.h"
#include "scripting/registry/DelegateFactory.h"
#include "scripting/registry/LuaBinder.h"

namespace TesselFrameWork {

namespace {

// Holds the whole binding tree as one constant table and, through InstallScriptBindings, hands it
// and two callbacks to the scripting layer. Building the table only stores addresses of Register
// functions and calls none of them, so nothing reaches a script state here. Each wrap class needs
// a declaration visible through the included wrap headers, and its entry sits in the module whose
// name scripts should find it under. Entry order is part of the contract: Spine's Scene module
// lists SceneAliases last because the aliasing needs the classes before it already registered.
const BindingModule& Tree() {
    // Each node is written by position: name, Register functions, child modules. The root's name
    // is nullptr, so its five functions belong to no named module, and the eight top-level modules
    // are its children. Nesting gives the path: the RemoteImageBehaviour wrap sits under Com,
    // Carrowin, Vexa, Util, IO. The same name may recur at different levels, as Vexa does at the
    // top, in TesselFrameWork and in Com.Carrowin, and these are separate nodes. Nodes with two
    // empty lists, such as Events in Engine, register nothing themselves; they put the name in the
    // tree, so they are not leftovers to prune.
    static const BindingModule tree{
        nullptr,
        {
            &SdkSingletonWrap::Register,
            &SdkCommonWrap::Register,
            &SDKSingletonForiOSWrap::Register,
            &MultipleImageWrap::Register,
            &ImageUtilityWrap::Register,
        },
        {
            BindingModule{
                "Engine",
                {&Engine_ObjectsWrap::Register, &EngineTransformWrap::Register, &EngineCameraWrap::Register,
                 &EngineRectTransformWrap::Register, &Engine_SystemLanguageWrap::Register},
                {BindingModule{"Tweening",
                               {
                                   &Engine_Tweening_RotateModeWrap::Register,
                                   &Engine_Tweening_EaseWrap::Register,
                                   &Engine_Tweening_LoopTypeWrap::Register,
                               },
                               {}},
                 BindingModule{"UI", {&Engine_UIWrap::Register}, {}},
                 BindingModule{"EventSystems", {&Engine_EventSystemsWrap::Register}, {}},
                 BindingModule{"Events", {}, {}},
                 // Callback constructors in the class tables.
                 BindingModule{"Camera", {}, {}}, BindingModule{"RectTransform", {}, {}}}},
            BindingModule{
                "TesselFrameWork",
                {
                    &TesselFrameWork_GameCenterWrap::Register,
                    &TesselFrameWork_LoadTypeWrap::Register,
                    &TesselFrameWork_ResManagerWrap::Register,
                    &TesselFrameWork_AssetBundleMgrWrap::Register,
                    &TesselFrameWork_WebTextrueMgrWrap::Register,
                    &TesselFrameWork_MapManagerWrap::Register,
                    &TesselFrameWork_LuaManagerWrap::Register,
                    &TesselFrameWork_MainThreadWrap::Register,
                    &TesselFrameWork_MessageHandleWrap::Register,
                    &TesselFrameWork_MultiThreadWrap::Register,
                    &TesselFrameWork_PoolManagerWrap::Register,
                    &TesselFrameWork_LoomSingletonWrap::Register,
                    &TesselFrameWork_FSMWrap::Register,
                    &TesselFrameWork_FSMManagerWrap::Register,
                    &TesselFrameWork_NodeStateWrap::Register,
                    &TesselFrameWork_StateWrap::Register,
                    &TesselFrameWork_TransConditionWrap::Register,
                    &TesselFrameWork_TweenAnimWrap::Register,
                    &TesselFrameWork_SequenceAnimWrap::Register,
                    &TesselFrameWork_DoTweenToolWrap::Register,
                    &TesselFrameWork_LoopScrollRectWrap::Register,
                    &TesselFrameWork_CurveAnimWrap::Register,
                    &TesselFrameWork_AnimToolWrap::Register,
                    &TesselFrameWork_AnimatorControllerWrap::Register,
                    &TesselFrameWork_UITouchToolWrap::Register,
                    &TesselFrameWork_RegenerantMonoWrap::Register,
                    &TesselFrameWork_SingletonMono_TesselFrameWork_GameCenterWrap::Register,
                    &TesselFrameWork_SingletonMono_TesselFrameWork_LuaManagerWrap::Register,
                    &TesselFrameWork_Singleton_TesselFrameWork_MessageHandleWrap::Register,
                    &TesselFrameWork_ThreadHandleWrap::Register,
                    &TesselFrameWork_Singleton_TesselFrameWork_ThreadHandleWrap::Register,
                    &TesselFrameWork_SingletonMono_TesselFrameWork_LoomSingletonWrap::Register,
                    &TesselFrameWork_State_Element_TesselFrameWork_NodeStateWrap::Register,
                    &TesselFrameWork_State_Element_TesselFrameWork_StateWrap::Register,
                    &TesselFrameWork_RegenerantBaseMono_TesselFrameWork_RegenerantMonoWrap::Register,
                    &TesselFrameWork_Singleton_SdkSingletonWrap::Register,
                    &TesselFrameWork_Singleton_TesselFrameWork_DeceviceInfoManagerWrap::Register,
                    &TesselFrameWork_TesselToolWrap::Register,
                    &TesselFrameWork_AppConfigWrap::Register,
                    &TesselFrameWork_PictureTextureWrap::Register,
                    &TesselFrameWork_NotchScreenAdaptiveWrap::Register,
                    &TesselFrameWork_Singleton_SDKSingletonForiOSWrap::Register,
                    &TesselFrameWork_ServerManagerWrap::Register,
                    &TesselFrameWork_StaticServerWrap::Register,
                    &TesselFrameWork_HttpToolWrap::Register,
                    &TesselFrameWork_DownLoaderMgrWrap::Register,
                    &TesselFrameWork_ZipToolWrap::Register,
                    &TesselFrameWork_FileToolWrap::Register,
                    &TesselFrameWork_XmlToolWrap::Register,
                    &TesselFrameWork_MD5ToolWrap::Register,
                    &TesselFrameWork_SHA1ToolWrap::Register,
                    &TesselFrameWork_UtilToolWrap::Register,
                    &TesselFrameWork_AudioManagerWrap::Register,
                    &TesselFrameWork_SpineManagerWrap::Register,
                    &TesselFrameWork_SpineToolWrap::Register,
                    &TesselFrameWork_PropMonoWrap::Register,
                    &TesselFrameWork_SkeletonAnimationMirrorWrap::Register,
                    &TesselFrameWork_SkeletonGraphicMirrorWrap::Register,
                    &TesselFrameWork_DeceviceInfoManagerWrap::Register,
                    &TesselFrameWork_TimeToolWrap::Register,
                    &TesselFrameWork_SystemToolWrap::Register,
                    &TesselFrameWork_JsonUtilityToolWrap::Register,
                    &TesselFrameWork_DebuggerWrap::Register,
                    &TesselFrameWork_MonoObjectPathWrap::Register,
                    &TesselFrameWork_LanguageManagerWrap::Register,
                    &TesselFrameWork_Singleton_TesselFrameWork_LanguageManagerWrap::Register,
                    &TesselFrameWork_ViewManagerWrap::Register,
                    &TesselFrameWork_ViewStateWrap::Register,
                    &TesselFrameWork_WindowViewWrap::Register,
                    &TesselFrameWork_LoadingViewWrap::Register,
                    &TesselFrameWork_StoryLoadingWrap::Register,
                    &TesselFrameWork_CameraRenderFadeWrap::Register,
                    &TesselFrameWork_CameraUtilityWrap::Register,
                    &TesselFrameWork_EffectToolWrap::Register,
                    &TesselFrameWork_GradientWrap::Register,
                    &TesselFrameWork_MaskProgressWrap::Register,
                },
                {BindingModule{
                     "CameraRenderFade", {&TesselFrameWork_CameraRenderFade_FadeTypeWrap::Register}, {}},
                 BindingModule{"View",
                               {&TesselFrameWork_View_ViewComponentWrap::Register,
                                &TesselFrameWork_View_ViewMonoWrap::Register},
                               {}},
                 BindingModule{"TesselEvent", {&TesselFrameWork_TesselEvent_TriggersWrap::Register}, {}},
                 BindingModule{"SpineInterface",
                               {&TesselFrameWork_SpineInterface_SpineMonoWrap::Register,
                                &TesselFrameWork_SpineInterface_ResourceFileWrap::Register,
                                &TesselFrameWork_SpineInterface_SkeletonParamsWrap::Register,
                                &TesselFrameWork_SpineInterface_SkinParamsWrap::Register,
                                &TesselFrameWork_SpineInterface_AnimationParamsWrap::Register,
                                &TesselFrameWork_SpineInterface_ColorParamsWrap::Register},
                               {}},
                 BindingModule{"Vexa",
                               {
                                   &TesselFrameWork_Vexa_NormalCommandWrap::Register,
                                   &TesselFrameWork_Vexa_NormalEntryWrap::Register,
                                   &TesselFrameWork_Vexa_NormalModifiedWrap::Register,
                                   &TesselFrameWork_Vexa_MultiplePrefabsCommandWrap::Register,
                                   &TesselFrameWork_Vexa_MultiplePrefabsEntryWrap::Register,
                                   &TesselFrameWork_Vexa_MultiplePrefabsModifiedWrap::Register,
                                   &TesselFrameWork_Vexa_MultiplePrefabsHodlerWrap::Register,
                                   &TesselFrameWork_Vexa_MultiplePrefabsModelWrap::Register,
                                   &TesselFrameWork_Vexa_ContentSizeCommandWrap::Register,
                                   &TesselFrameWork_Vexa_ContentSizeModifiedWrap::Register,
                                   &TesselFrameWork_Vexa_ContentSizeItemModelWrap::Register,
                                   &TesselFrameWork_Vexa_BaseCommandWrap::Register,
                               },
                               {BindingModule{"MultiplePrefabsEntry", {}, {}}}}}},
            BindingModule{
                "Com",
                {},
                {BindingModule{
                    "Carrowin",
                    {},
                    {BindingModule{
                        "Vexa",
                        {},
                        {BindingModule{
                             "Core",
                             {
                                 &Com_Carrowin_Vexa_Core_BaseItemViewsHolderWrap::Register,
                                 &Com_Carrowin_Vexa_Core_Snapper8Wrap::Register,
                                 &Com_Carrowin_Vexa_Core_AbstractViewsHolderWrap::Register,
                                 &Com_Carrowin_Vexa_Core_Vexa_Kelvoro_MyListParams_Kelvoro_MyListItemViewsHolderWrap::
                                     Register,
                                 &Com_Carrowin_Vexa_Core_Vexa_TesselFrameWork_Vexa_ContentSizeParams_TesselFrameWork_Vexa_ContentSizeItemViewHolderWrap::
                                     Register,
                             },
                             {}},
                         BindingModule{
                             "Util",
                             {},
                             {BindingModule{
                                 "IO", {&Com_Carrowin_Vexa_Util_IO_RemoteImageBehaviourWrap::Register}, {}}}},
                         BindingModule{
                             "CustomAdapters",
                             {},
                             {BindingModule{
                                 "GridView",
                                 {&Com_Carrowin_Vexa_CustomAdapters_GridView_CellViewsHolderWrap::Register},
                                 {}}}}}}}}}},
            BindingModule{
                "Vexa",
                {},
                {BindingModule{
                    "Scripts",
                    {},
                    {BindingModule{
                        "Demos",
                        {},
                        {BindingModule{
                            "Kelvoro", {&Vexa_Scripts_Demos_Kelvoro_ProjectCommandWrap::Register}, {}}}}}}}},
            BindingModule{"Kelvoro",
                          {&Kelvoro_MyCellViewsHolderWrap::Register, &Kelvoro_BasicModelWrap::Register,
                           &Kelvoro_ListAdapterWrap::Register},
                          {}},
            BindingModule{
                "Quillmere",
                {&Quillmere_QuillmereRectWrap::Register, &Quillmere_NestedQuillmereRectWrap::Register,
                 &Quillmere_LoopGridViewWrap::Register, &Quillmere_LoopGridViewItemWrap::Register,
                 &Quillmere_LoopListView2Wrap::Register, &Quillmere_LoopListViewItem2Wrap::Register,
                 &Quillmere_LoopStaggeredGridViewWrap::Register,
                 &Quillmere_LoopStaggeredGridViewItemWrap::Register,
                 &Quillmere_LoopListView2VexaProxyWrap::Register,
                 &Quillmere_VexaItemViewHolderProxyWrap::Register, &Quillmere_LoopRecordsWrap::Register},
                {}},
            BindingModule{
                "Spine",
                {&Spine_SkeletonWrap::Register, &Spine_SkeletonDataWrap::Register, &Spine_BoneWrap::Register,
                 &Spine_SkinWrap::Register, &Spine_AnimationWrap::Register,
                 &Spine_AnimationStateWrap::Register, &Spine_TrackEntryWrap::Register},
                {// The engine side, aliased into Spine once registered.
                 BindingModule{"Scene",
                               {&Spine_SkeletonRendererWrap::Register, &Spine_SkeletonAnimationWrap::Register,
                                &Spine_SkeletonGraphicWrap::Register, &Spine_SkeletonDataAssetWrap::Register,
                                &Spine_AtlasAssetBaseWrap::Register, &Spine_SpineAtlasAssetWrap::Register,
                                &Spine_SceneAliasesWrap::Register},
                               {}},
                 // Callback constructors in the class tables.
                 BindingModule{"AnimationState", {}, {}}, BindingModule{"SkeletonRenderer", {}, {}},
                 BindingModule{"SkeletonGraphic", {}, {}}}},
            BindingModule{
                "System",
                {},
                {BindingModule{
                    "Collections",
                    {},
                    {BindingModule{
                        "Generic", {&System_Collections_Generic_List_Engine_UIVertexWrap::Register}, {}}}}}},
        }};
    // The reference stays valid after the return because the tree is a function-local static:
    // built once, on the first call, and kept until static destruction at program exit. The caller
    // depends on this, since it takes the address and passes that pointer on. With a plain local
    // the pointer would dangle as soon as this function returned, and with a return by value the
    // address could not be taken at all. Being const, the tree cannot be extended at run time
    // through this reference; a new binding has to be added to the initializer above.
    return tree;
}

}  // namespace

// The entry point that connects this table to LuaManager, and the one function here visible
// outside the file, as Tree is in the unnamed namespace. It makes no Bind or Init call in its own
// body; both sit inside the callbacks it hands over, so the time of binding is up to LuaManager.
// It therefore has to run before a script state that needs these bindings is set up. A repeated
// call passes the same tree pointer again, because the static is not rebuilt, together with a
// freshly made registry.
void InstallScriptBindings() {
    // Comes first so that the tree is already in place when the registry is installed, whenever
    // LuaManager then chooses to run the bind callback. With the two steps swapped, a bind that
    // ran in between would start before this table had been supplied. This is also the only call
    // of Tree, so the table is built here, on the first pass. Should that construction throw, for
    // instance on failed allocation, neither the pointer nor the registry is handed over, and a
    // later call builds the table afresh.
    LuaBinder::SetTree(&Tree());
    // A local holder that is filled completely before it is handed over. Only the two callbacks
    // below are assigned; whatever else the type may contain keeps its default, so a callback
    // added to Registry later also needs its own assignment here.
    LuaManager::Registry registry;
    // Captures nothing, so it can be called long after this function has returned without
    // referring to a dead local. Bind gets no tree argument: the table reaches LuaBinder solely
    // through the SetTree call above, and removing that call would still compile. The state comes
    // in as a parameter on each call, so the one callback serves whichever state LuaManager passes
    // and keeps none of its own.
    registry.bind = [](Engine::LuaState& state) { LuaBinder::Bind(state.L()); };
    // The parameter is left unnamed because Init takes no arguments; it is there to fit the
    // callback's signature. Init therefore cannot learn from this call which state it is being run
    // for, unlike Bind above, which is given one. Keeping it as a separate callback leaves
    // LuaManager to decide when it runs in relation to bind; the order of these two assignments
    // has no influence on that.
    registry.initCallbacks = [](Engine::LuaState&) { DelegateFactory::Init(); };
    // Has to stay the last step: both callbacks must be set by now, since a later assignment would
    // change only the local object. The move lets the stored callables be handed over without
    // copying them, and afterwards the local's contents must not be relied on. Anything that needs
    // to read or adjust the registry belongs above this line.
    LuaManager::InstallRegistry(std::move(registry));
}

}  // namespace TesselFrameWork
