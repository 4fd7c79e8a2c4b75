// The callback types scripts may pass, in registration order: the module that
// declares each, its script name and its C++ signature. Types of the same shape
// (System.Action and the engine's parameterless actions) stay distinct types:
// the check hook of one refuses a callback of the other.
//
// The list grows with the classes that take callbacks; everything else
// (creators, hooks, constructors, empty callbacks) is made from it by one template.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Signatures need only declarations; the few TUs that instantiate every
// signature's glue include CallbackTypeHeaders.h. A nested type (the socket's
// connect error) needs its class.
#include "net/socket/ClientSorketServer.h"
#include "scripting/registry/LoopListValues.h"
#include "widgets/lists/NormalList.h"

namespace Engine {
class AssetBundle;
class AudioClip;
class Camera;
class FontAsset;
class GameObject;
class Material;
class RectTransform;
class RenderTexture;
class Sprite;
class TextAsset;
class TextSpriteAsset;
class Texture;
class Texture2D;
class Transform;
struct TextInfo;
struct Vector2;
struct Vector3;
namespace Binding {
class AnyValue;
}
namespace EventSystems {
class BaseEventData;
class PointerEventData;
}  // namespace EventSystems
}  // namespace Engine

namespace Spine {
struct Event;
class TrackEntry;
namespace Scene {
class ISkeletonAnimation;
class SkeletonGraphic;
class SkeletonRenderer;
struct MeshGeneratorBuffers;
struct SkeletonRendererInstruction;
}  // namespace Scene
}  // namespace Spine

namespace Kelvoro {
class GridExample;
class MyCellViewsHolder;
}  // namespace Kelvoro

namespace TesselFrameWork {

class AudioMono;
class IInstanceAsset;
class IResData;
class NodeState;
class RegenerantMono;
class State;
class LoadingView;
class ViewMono;
struct PictureTexture;
namespace SpineInterface {
class SpineMono;
}
namespace Vexa {
class ContentSizeItemModel;
class MultiplePrefabsHodler;
class MultiplePrefabsModel;
}  // namespace Vexa

// X(Id, module, script name, signature). The list is cut into four slices so
// that the constructors' glue compiles in four files (CallbackConstructors1.cpp to 4);
// the slices in order are the registration order. New types go at the end.
#define TESSEL_CALLBACK_TYPES_1(X)                                                                       \
    X(System_Action, "System", "Action", void())                                                         \
    X(System_Predicate_int, "System", "Predicate_int", bool(int32_t))                                    \
    X(System_Action_int, "System", "Action_int", void(int32_t))                                          \
    X(System_Action_int_int, "System", "Action_int_int", void(int32_t, int32_t))                         \
    X(System_Comparison_int, "System", "Comparison_int", int32_t(int32_t, int32_t))                      \
    X(System_Func_int_int, "System", "Func_int_int", int32_t(int32_t))                                   \
    X(Engine_Camera_CameraCallback, "Engine.Camera", "CameraCallback", void(Engine::Camera*))            \
    X(System_Func_int_string_Engine_FontAsset, "System", "Func_int_string_Engine_FontAsset",             \
      std::shared_ptr<Engine::FontAsset>(int32_t, const std::string&))                                   \
    X(System_Func_int_string_Engine_TextSpriteAsset, "System", "Func_int_string_Engine_TextSpriteAsset", \
      std::shared_ptr<Engine::TextSpriteAsset>(int32_t, const std::string&))                             \
    X(System_Action_Engine_TextInfo, "System", "Action_Engine_TextInfo", void(Engine::TextInfo*))        \
    X(System_Action_bool, "System", "Action_bool", void(bool))                                           \
    X(System_Func_bool, "System", "Func_bool", bool())                                                   \
    X(Engine_RectTransform_ReapplyDrivenProperties, "Engine.RectTransform", "ReapplyDrivenProperties",   \
      void(Engine::RectTransform*))

#define TESSEL_CALLBACK_TYPES_2(X)                                                                     \
    X(System_Action_int_string, "System", "Action_int_string", void(int32_t, const std::string&))      \
    X(System_Action_TesselFrameWork_State, "System", "Action_TesselFrameWork_State",                   \
      void(const std::shared_ptr<State>&))                                                             \
    X(System_Action_TesselFrameWork_RegenerantMono, "System", "Action_TesselFrameWork_RegenerantMono", \
      void(RegenerantMono*))                                                                           \
    X(System_Action_string, "System", "Action_string", void(const std::string&))                       \
    X(System_Action_float, "System", "Action_float", void(float))                                      \
    X(System_Action_float_float, "System", "Action_float_float", void(float, float))                   \
    X(System_Action_Engine_Vector2, "System", "Action_Engine_Vector2", void(Engine::Vector2))          \
    X(System_Action_string_string, "System", "Action_string_string",                                   \
      void(const std::string&, const std::string&))                                                    \
    X(System_Action_TesselFrameWork_NodeState, "System", "Action_TesselFrameWork_NodeState",           \
      void(const std::shared_ptr<NodeState>&))                                                         \
    X(System_Func_float_bool, "System", "Func_float_bool", bool(float))                                \
    X(System_Action_TesselFrameWork_PictureTexture_string, "System",                                   \
      "Action_TesselFrameWork_PictureTexture_string",                                                  \
      void(const std::shared_ptr<PictureTexture>&, const std::string&))                                \
    X(System_Action_TesselFrameWork_NetPacket, "System", "Action_TesselFrameWork_NetPacket",           \
      void(const NetPacketPtr&))                                                                       \
    X(System_Action_TesselFrameWork_ClientSorketServer_ServerConnectError_string, "System",            \
      "Action_TesselFrameWork_ClientSorketServer_ServerConnectError_string",                           \
      void(ClientSorketServer::ServerConnectError, const std::string&))                                \
    X(System_Action_int_string_string, "System", "Action_int_string_string",                           \
      void(int32_t, const std::string&, const std::string&))

#define TESSEL_CALLBACK_TYPES_3(X)                                                                        \
    X(System_Action_Engine_Vector3, "System", "Action_Engine_Vector3", void(const Engine::Vector3&))      \
    X(Engine_Tweening_TweenCallback, "Engine.Tweening", "TweenCallback", void())                          \
    X(Engine_Tweening_EaseFunction, "Engine.Tweening", "EaseFunction", float(float, float, float, float)) \
    X(System_Action_System_Collections_Generic_List_string, "System",                                     \
      "Action_System_Collections_Generic_List_string", void(const std::vector<std::string>&))             \
    X(System_Action_float_string, "System", "Action_float_string", void(float, const std::string&))       \
    X(System_Func_int_float_bool, "System", "Func_int_float_bool", bool(int32_t, float))                  \
    X(System_Action_TesselFrameWork_AudioMono, "System", "Action_TesselFrameWork_AudioMono",              \
      void(AudioMono*))                                                                                   \
    X(System_Action_Engine_GameObject_TesselFrameWork_IAsset, "System",                                   \
      "Action_Engine_GameObject_TesselFrameWork_IAsset",                                                  \
      void(Engine::GameObject*, const std::shared_ptr<IInstanceAsset>&))                                  \
    X(System_Action_Engine_GameObject, "System", "Action_Engine_GameObject", void(Engine::GameObject*))   \
    X(System_Action_Engine_AudioClip_float, "System", "Action_Engine_AudioClip_float",                    \
      void(const std::shared_ptr<Engine::AudioClip>&, float))                                             \
    X(System_Action_Engine_Sprite_float, "System", "Action_Engine_Sprite_float",                          \
      void(const std::shared_ptr<Engine::Sprite>&, float))                                                \
    X(System_Action_Engine_Texture_float, "System", "Action_Engine_Texture_float",                        \
      void(const std::shared_ptr<Engine::Texture>&, float))

#define TESSEL_CALLBACK_TYPES_4(X)                                                                                  \
    X(System_Action_Engine_Texture2D_float, "System", "Action_Engine_Texture2D_float",                              \
      void(const std::shared_ptr<Engine::Texture2D>&, float))                                                       \
    X(System_Action_Engine_Material_float, "System", "Action_Engine_Material_float",                                \
      void(const std::shared_ptr<Engine::Material>&, float))                                                        \
    X(System_Action_Engine_TextAsset_float, "System", "Action_Engine_TextAsset_float",                              \
      void(const std::shared_ptr<Engine::TextAsset>&, float))                                                       \
    X(System_Action_Engine_AssetBundle_string, "System", "Action_Engine_AssetBundle_string",                        \
      void(const std::shared_ptr<Engine::AssetBundle>&, const std::string&))                                        \
    X(System_Action_TesselFrameWork_IResData, "System", "Action_TesselFrameWork_IResData",                          \
      void(const std::shared_ptr<IResData>&))                                                                       \
    X(System_Action_Engine_Texture2D, "System", "Action_Engine_Texture2D",                                          \
      void(const std::shared_ptr<Engine::Texture2D>&))                                                              \
    X(System_Action_Engine_Sprite, "System", "Action_Engine_Sprite",                                                \
      void(const std::shared_ptr<Engine::Sprite>&))                                                                 \
    X(System_Action_Engine_TextAsset, "System", "Action_Engine_TextAsset",                                          \
      void(const std::shared_ptr<Engine::TextAsset>&))                                                              \
    X(System_Action_bytes, "System", "Action_bytes", void(const std::optional<std::vector<uint8_t>>&))              \
    X(System_Action_object, "System", "Action_object", void(const Engine::Binding::AnyValue&))                      \
    X(System_Action_Engine_AudioClip, "System", "Action_Engine_AudioClip",                                          \
      void(const std::shared_ptr<Engine::AudioClip>&))                                                              \
    X(System_Action_string_int_string, "System", "Action_string_int_string",                                        \
      void(const std::string&, int32_t, const std::string&))                                                        \
    X(System_Action_Engine_EventSystems_BaseEventData, "System", "Action_Engine_EventSystems_BaseEventData",        \
      void(Engine::EventSystems::BaseEventData*))                                                                   \
    X(Engine_Events_UiAction_Engine_EventSystems_BaseEventData, "Engine.Events",                                    \
      "UiAction_Engine_EventSystems_BaseEventData", void(Engine::EventSystems::BaseEventData*))                     \
    X(System_Action_TesselFrameWork_View_ViewMono, "System", "Action_TesselFrameWork_View_ViewMono",                \
      void(ViewMono*))                                                                                              \
    X(TesselFrameWork_Vexa_MultiplePrefabsEntry_GetPrefabIndexFunc,                                                 \
      "TesselFrameWork.Vexa.MultiplePrefabsEntry", "GetPrefabIndexFunc", int32_t(int32_t))                          \
    X(System_Action_int_Engine_Transform, "System", "Action_int_Engine_Transform",                                  \
      void(int32_t, Engine::Transform*))                                                                            \
    X(System_Action_bool_double, "System", "Action_bool_double", void(bool, double))                                \
    X(System_Action_Com_Carrowin_Vexa_Core_IVexa, "System", "Action_Com_Carrowin_Vexa_Core_IVexa",                  \
      void(Com::Carrowin::Vexa::Core::IVexa*))                                                                      \
    X(System_Action_Com_Carrowin_Vexa_Core_BaseItemViewsHolder, "System",                                           \
      "Action_Com_Carrowin_Vexa_Core_BaseItemViewsHolder",                                                          \
      void(std::shared_ptr<Com::Carrowin::Vexa::Core::BaseItemViewsHolder>))                                        \
    X(System_Action_Com_Carrowin_Vexa_Core_BaseItemViewsHolder_TesselFrameWork_Vexa_NormalModified_NormalItemModel, \
      "System",                                                                                                     \
      "Action_Com_Carrowin_Vexa_Core_BaseItemViewsHolder_TesselFrameWork_Vexa_NormalModified_"                      \
      "NormalItemModel",                                                                                            \
      void(std::shared_ptr<Com::Carrowin::Vexa::Core::BaseItemViewsHolder>,                                         \
           std::shared_ptr<Vexa::NormalModified::NormalItemModel>))                                                 \
    X(System_Action_double_int, "System", "Action_double_int", void(double, int32_t))                               \
    X(System_Action_Engine_Vector2_double, "System", "Action_Engine_Vector2_double",                                \
      void(Engine::Vector2, double))                                                                                \
    X(System_Action_double, "System", "Action_double", void(double))                                                \
    X(System_Action_int_int_Engine_Transform, "System", "Action_int_int_Engine_Transform",                          \
      void(int32_t, int32_t, Engine::Transform*))                                                                   \
    X(System_Action_Com_Carrowin_Vexa_Core_BaseItemViewsHolder_TesselFrameWork_Vexa_ContentSizeItemModel,           \
      "System",                                                                                                     \
      "Action_Com_Carrowin_Vexa_Core_BaseItemViewsHolder_TesselFrameWork_Vexa_ContentSizeItemModel",                \
      void(std::shared_ptr<Com::Carrowin::Vexa::Core::BaseItemViewsHolder>,                                         \
           std::shared_ptr<Vexa::ContentSizeItemModel>))                                                            \
    X(System_Action_TesselFrameWork_Vexa_MultiplePrefabsHodler, "System",                                           \
      "Action_TesselFrameWork_Vexa_MultiplePrefabsHodler",                                                          \
      void(std::shared_ptr<Vexa::MultiplePrefabsHodler>))                                                           \
    X(System_Action_TesselFrameWork_Vexa_MultiplePrefabsHodler_TesselFrameWork_Vexa_MultiplePrefabsModel,           \
      "System",                                                                                                     \
      "Action_TesselFrameWork_Vexa_MultiplePrefabsHodler_TesselFrameWork_Vexa_MultiplePrefabsModel",                \
      void(std::shared_ptr<Vexa::MultiplePrefabsHodler>, std::shared_ptr<Vexa::MultiplePrefabsModel>))              \
    X(System_Action_double_double, "System", "Action_double_double", void(double, double))                          \
    X(System_Action_bool_bool, "System", "Action_bool_bool", void(bool, bool))                                      \
    X(Spine_AnimationState_TrackEntryDelegate, "Spine.AnimationState", "TrackEntryDelegate",                        \
      void(Spine::TrackEntry*))                                                                                     \
    X(Spine_AnimationState_TrackEntryEventDelegate, "Spine.AnimationState", "TrackEntryEventDelegate",              \
      void(Spine::TrackEntry*, Spine::Event*))                                                                      \
    X(Spine_UpdateBonesDelegate, "Spine", "UpdateBonesDelegate", void(Spine::Scene::ISkeletonAnimation*))           \
    X(Spine_SkeletonRenderer_InstructionDelegate, "Spine.SkeletonRenderer", "InstructionDelegate",                  \
      void(Spine::Scene::SkeletonRendererInstruction*))                                                             \
    X(Spine_MeshGeneratorDelegate, "Spine", "MeshGeneratorDelegate",                                                \
      void(Spine::Scene::MeshGeneratorBuffers*))                                                                    \
    X(Spine_SkeletonRenderer_SkeletonRendererDelegate, "Spine.SkeletonRenderer", "SkeletonRendererDelegate",        \
      void(Spine::Scene::SkeletonRenderer*))                                                                        \
    X(System_Func_string_bool, "System", "Func_string_bool", bool(const std::string&))                              \
    X(System_Func_Engine_Texture_Engine_Material, "System", "Func_Engine_Texture_Engine_Material",                  \
      std::shared_ptr<Engine::Material>(const std::shared_ptr<Engine::Texture>&))                                   \
    X(System_Action_Engine_Material_Engine_Texture, "System", "Action_Engine_Material_Engine_Texture",              \
      void(Engine::Material*, Engine::Texture*))                                                                    \
    X(Spine_SkeletonGraphic_SkeletonRendererDelegate, "Spine.SkeletonGraphic", "SkeletonRendererDelegate",          \
      void(Spine::Scene::SkeletonGraphic*))                                                                         \
    X(System_Action_Kelvoro_MyCellViewsHolder, "System", "Action_Kelvoro_MyCellViewsHolder",                        \
      void(std::shared_ptr<Kelvoro::MyCellViewsHolder>))                                                            \
    X(System_Action_Kelvoro_GridExample, "System", "Action_Kelvoro_GridExample",                                    \
      void(Kelvoro::GridExample*))                                                                                  \
    X(System_Action_Engine_EventSystems_PointerEventData, "System",                                                 \
      "Action_Engine_EventSystems_PointerEventData", void(Engine::EventSystems::PointerEventData*))                 \
    X(System_Action_Quillmere_LoopListView2_Quillmere_LoopListViewItem2, "System",                                  \
      "Action_Quillmere_LoopListView2_Quillmere_LoopListViewItem2",                                                 \
      void(Quillmere::LoopListView2*, Quillmere::LoopListViewItem2*))                                               \
    X(System_Action_Quillmere_LoopListView2, "System", "Action_Quillmere_LoopListView2",                            \
      void(Quillmere::LoopListView2*))                                                                              \
    X(System_Func_Quillmere_LoopListView2_int_Quillmere_LoopListViewItem2, "System",                                \
      "Func_Quillmere_LoopListView2_int_Quillmere_LoopListViewItem2",                                               \
      Quillmere::LoopListViewItem2*(Quillmere::LoopListView2*, int32_t))                                            \
    X(System_Action_Quillmere_LoopListViewItem2, "System", "Action_Quillmere_LoopListViewItem2",                    \
      void(Quillmere::LoopListViewItem2*))                                                                          \
    X(System_Action_Quillmere_VexaItemViewHolderProxy, "System", "Action_Quillmere_VexaItemViewHolderProxy",        \
      void(Quillmere::VexaItemViewHolderProxy))                                                                     \
    X(System_Action_Quillmere_VexaItemViewHolderProxy_Quillmere_VexaItemViewHolderProxy, "System",                  \
      "Action_Quillmere_VexaItemViewHolderProxy_Quillmere_VexaItemViewHolderProxy",                                 \
      void(Quillmere::VexaItemViewHolderProxy, Quillmere::VexaItemViewHolderProxy))                                 \
    X(System_Action_int_float_bool, "System", "Action_int_float_bool", void(int32_t, float, bool))                  \
    X(System_Action_int_System_Action, "System", "Action_int_System_Action",                                        \
      void(int32_t, std::function<void()>))                                                                         \
    X(System_Action_Engine_RenderTexture, "System", "Action_Engine_RenderTexture",                                  \
      void(const std::shared_ptr<Engine::RenderTexture>&))                                                          \
    X(System_Action_TesselFrameWork_SpineInterface_SpineMono, "System",                                             \
      "Action_TesselFrameWork_SpineInterface_SpineMono", void(SpineInterface::SpineMono*))                          \
    X(System_Action_Quillmere_LoopGridView_Quillmere_LoopGridViewItem, "System",                                    \
      "Action_Quillmere_LoopGridView_Quillmere_LoopGridViewItem",                                                   \
      void(Quillmere::LoopGridView*, Quillmere::LoopGridViewItem*))                                                 \
    X(System_Action_Quillmere_LoopGridView, "System", "Action_Quillmere_LoopGridView",                              \
      void(Quillmere::LoopGridView*))                                                                               \
    X(System_Func_Quillmere_LoopGridView_int_int_int_Quillmere_LoopGridViewItem, "System",                          \
      "Func_Quillmere_LoopGridView_int_int_int_Quillmere_LoopGridViewItem",                                         \
      Quillmere::LoopGridViewItem*(Quillmere::LoopGridView*, int32_t, int32_t, int32_t))                            \
    X(System_Action_Quillmere_LoopListViewItem2_object, "System",                                                   \
      "Action_Quillmere_LoopListViewItem2_object",                                                                  \
      void(Quillmere::LoopListViewItem2*, const Engine::Binding::AnyValue&))                                        \
    X(System_Func_Quillmere_LoopStaggeredGridView_int_Quillmere_LoopStaggeredGridViewItem, "System",                \
      "Func_Quillmere_LoopStaggeredGridView_int_Quillmere_LoopStaggeredGridViewItem",                               \
      Quillmere::LoopStaggeredGridViewItem*(Quillmere::LoopStaggeredGridView*, int32_t))                            \
    X(System_Action_TesselFrameWork_LoadingView, "System", "Action_TesselFrameWork_LoadingView",                    \
      void(LoadingView*))

// clang-format off
#define TESSEL_CALLBACK_TYPES(X) \
    TESSEL_CALLBACK_TYPES_1(X) \
    TESSEL_CALLBACK_TYPES_2(X) \
    TESSEL_CALLBACK_TYPES_3(X) \
    TESSEL_CALLBACK_TYPES_4(X)
// clang-format on

}  // namespace TesselFrameWork
