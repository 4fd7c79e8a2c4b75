// The 108 callback types scripts may pass, in row order: the module that
// declares each, its script name and its C++ signature. The row order is the
// registration order, and it decides the default type of a signature: the
// conversion takes the first row of a shape, so a binding that takes a
// same-shape type further down names it. Types of the same shape
// (System.Action and the engine's parameterless actions) stay distinct types:
// the check hook of one refuses a callback of the other.
//
// Everything else (creators, hooks, constructors, empty callbacks) is made from
// this one list by one template per signature; the hooks of a row are installed
// together, so no order among a row's create, check and push hooks can be seen.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

// Signatures need only declarations; the few TUs that instantiate every
// signature's glue include CallbackTypeHeaders.h. A nested type (the socket's
// connect error) needs its class.
#include "net/socket/ClientSorketServer.h"
#include "platform/video/MediaPlayer.h"
#include "scripting/registry/LoopListValues.h"
#include "widgets/lists/NormalList.h"

namespace Engine {
// An enum declared with a fixed underlying type is already complete, so row 21 can take LogType by
// value without seeing its enumerators. The full definition has to keep int as the underlying
// type, or the two declarations conflict.
enum class LogType : int;
// Row 32 takes the bundle as a const reference to a shared_ptr, which may name an incomplete
// class. A callee that copies the pointer shares ownership; one that only reads it leaves the
// count alone.
class AssetBundle;
// Rows 33 and 46 both pass the clip by shared_ptr and differ only in the float that follows it in
// row 33. That makes them two shapes, so neither takes the other's place as the default type.
class AudioClip;
// Row 11 passes a raw pointer, so the signature gives the callback no share in the camera's
// lifetime.
class Camera;
// Row 15 returns this type by shared_ptr, so the result carries ownership out of the callback
// instead of lending a pointer.
class FontAsset;
// In row 31 the object is a raw pointer while the asset next to it is a shared_ptr: the C++
// arguments can keep the asset alive, but not the object.
class GameObject;
// Material occurs in two forms: a shared_ptr in rows 38 and 71, a raw pointer in row 72. These are
// different C++ types, so a binding written with one form does not have the shape of a row written
// with the other.
class Material;
// Row 23 is the one row with the shape void(RectTransform*). The Transform* of rows 75 and 86 is
// another parameter type, and a function type is matched by its exact parameters.
class RectTransform;
// Row 92 needs its own entry because a shared_ptr<RenderTexture> is a different type from a
// shared_ptr<Texture>, whatever the classes inherit.
class RenderTexture;
// Row 35 passes the sprite with a float and row 41 passes it alone; a binding selects between them
// by its parameter list.
class Sprite;
class TextAsset;
// Row 16 has the same parameters as row 15 and differs in the result alone. The result is part of
// a function type, so the two rows are still separate shapes.
class TextSpriteAsset;
// With a float this type has row 36, but there is no row for void(const
// std::shared_ptr<Texture>&): row 71 takes that one argument and returns a Material.
class Texture;
// Rows 40 and 106 have the same shape, one shared_ptr<Texture2D> and no result. Row 40 comes first
// and is the default, so a binding that wants the VideoFrameCallback of row 106 has to name it.
class Texture2D;
// Rows 75 and 86 put the Transform last, after one and two integers, so the number of integers
// tells the two shapes apart.
class Transform;
// Row 17 passes a pointer, so the callback works on the caller's TextInfo and not on a copy.
struct TextInfo;
// Rows 64 and 83 take Vector2 by value. A function type may name an incomplete class as a by-value
// parameter; the full definition is needed once code defines or calls a function of that type, as
// the glue does.
struct Vector2;
// Row 59 takes a const reference where the Vector2 rows take a value. The style is part of the
// signature: changing it here would give the row another shape than the bindings written against
// it.
struct Vector3;
namespace Binding {
// This is the C++ side of the word "object" in the script names of rows 45, 62 and 100. It goes by
// const reference in all three.
class AnyValue;
}
namespace Http {
// Row 62 passes it by raw pointer, after the AnyValue, so the progress data stays with the caller.
struct DownloadProgress;
}
namespace EventSystems {
// Rows 8 and 24 both have the shape void(BaseEventData*). Row 8, the System action, is the
// default; a binding for the UiAction of row 24 names that type.
class BaseEventData;
// Row 13 is a shape apart from rows 8 and 24 even if the two event classes are related, because
// function types do not convert along the inheritance of their parameters.
class PointerEventData;
}  // namespace EventSystems
}  // namespace Engine

namespace Spine {
struct Event;
// Row 9 passes the entry alone and row 65 passes it with an Event. The second parameter makes
// another shape, so each row is the default type of its own signature.
class TrackEntry;
namespace Scene {
// Row 66 shows that the Id is not built from the module: the Id is Spine_UpdateBonesDelegate,
// while the module string is "Spine.Scene". When one is edited, the other does not follow.
class ISkeletonAnimation;
// Row 73 has the same script name as row 69, "SkeletonRendererDelegate". The module strings tell
// them apart, one ending in SkeletonGraphic and the other in SkeletonRenderer, and the Ids have to
// differ because each one names a member of CallbackTypeIds.
class SkeletonGraphic;
// Besides being the parameter of row 69, this class supplies the module string of rows 67 and 69:
// for a nested callback type the module includes the enclosing class.
class SkeletonRenderer;
// Row 68 passes a pointer, so changes the callback makes through it reach the caller's buffers; a
// by-value parameter would hand over a copy.
struct MeshGeneratorBuffers;
struct SkeletonRendererInstruction;
}  // namespace Scene
}  // namespace Spine

namespace Kelvoro {
// Row 77 passes the grid by raw pointer, while row 76 passes a views holder by shared_ptr, so only
// the holder comes with a share in its lifetime.
class GridExample;
// Row 76 takes the shared_ptr by value, not by const reference like the asset rows of slice 2. The
// parameter is then an owner of its own for the length of the call, and the signature is a
// different type from the reference form.
class MyCellViewsHolder;
}  // namespace Kelvoro

namespace TesselFrameWork {

class AudioMono;
// The script name of row 31 says IAsset where the signature says IInstanceAsset. The strings are
// written by hand and not derived from the C++ types, so renaming a class here leaves the name
// that scripts see as it was.
class IInstanceAsset;
class IResData;
// Row 55 passes a shared_ptr<NodeState> and row 29 a shared_ptr<State>. They stay two shapes
// however the classes are related.
class NodeState;
class RegenerantMono;
// Row 29 writes State without a namespace. The macros are only text, so the name is looked up
// where the list is expanded, and that has to be inside TesselFrameWork.
class State;
class LoadingView;
// Row 53 has an extra View part in its script name that the C++ namespace lacks; the signature
// uses the class declared here.
class ViewMono;
// Row 74 passes the picture by const reference to a shared_ptr, followed by a string.
struct PictureTexture;
namespace SpineInterface {
// Row 54 writes SpineInterface::SpineMono, relative to TesselFrameWork, which is another reason to
// expand the list inside that namespace.
class SpineMono;
}
namespace Vexa {
// Within TesselFrameWork a plain Vexa:: finds this inner namespace. The rows that mean the other
// Vexa therefore spell it from Com::Carrowin on, as row 87 does for its first parameter beside the
// ContentSizeItemModel of this one.
class ContentSizeItemModel;
// Row 88 passes the holder alone and row 89 the holder with its model, each as a shared_ptr by
// value, so both arguments of row 89 are owners during the call.
class MultiplePrefabsHodler;
class MultiplePrefabsModel;
}  // namespace Vexa

// X(Id, module, script name, signature), each with its row number. The list is
// cut into four slices of 27 rows so that the constructors' glue compiles in
// four files (CallbackConstructors1.cpp to 4); the slices in order are the
// registration order. A type's row is fixed: a new binding that takes a type
// uses its row, it adds none.
#define TESSEL_CALLBACK_TYPES_1(X)                                                                          \
    /*   1 */ X(System_Action, "System", "Action", void())                                                  \
    /*   2 */ X(Engine_Events_UiAction, "Engine.Events", "UiAction", void())                                \
    /*   3 */ X(System_Predicate_int, "System", "Predicate_int", bool(int32_t))                             \
    /*   4 */ X(System_Action_int, "System", "Action_int", void(int32_t))                                   \
    /*   5 */ X(System_Action_int_int, "System", "Action_int_int", void(int32_t, int32_t))                  \
    /*   6 */ X(System_Comparison_int, "System", "Comparison_int", int32_t(int32_t, int32_t))               \
    /*   7 */ X(System_Func_int_int, "System", "Func_int_int", int32_t(int32_t))                            \
    /*   8 */ X(System_Action_Engine_EventSystems_BaseEventData, "System",                                  \
                "Action_Engine_EventSystems_BaseEventData", void(Engine::EventSystems::BaseEventData*))     \
    /*   9 */ X(Spine_AnimationState_TrackEntryDelegate, "Spine.AnimationState", "TrackEntryDelegate",      \
                void(Spine::TrackEntry*))                                                                   \
    /*  10 */ X(TesselFrameWork_Vexa_MultiplePrefabsEntry_GetPrefabIndexFunc,                               \
                "TesselFrameWork.Vexa.MultiplePrefabsEntry", "GetPrefabIndexFunc", int32_t(int32_t))        \
    /*  11 */ X(Engine_Camera_CameraCallback, "Engine.Camera", "CameraCallback", void(Engine::Camera*))     \
    /*  12 */ X(Engine_Canvas_CanvasPreRenderCallback, "Engine.Canvas", "CanvasPreRenderCallback", void())  \
    /*  13 */ X(System_Action_Engine_EventSystems_PointerEventData, "System",                               \
                "Action_Engine_EventSystems_PointerEventData",                                              \
                void(Engine::EventSystems::PointerEventData*))                                              \
    /*  14 */ X(TextRendering_InputField_InputCharValidator, "TextRendering.InputField",                    \
                "InputCharValidator", char16_t(const std::string&, int32_t, char16_t))                      \
    /*  15 */ X(System_Func_int_string_Engine_FontAsset, "System", "Func_int_string_Engine_FontAsset",      \
                std::shared_ptr<Engine::FontAsset>(int32_t, const std::string&))                            \
    /*  16 */ X(System_Func_int_string_Engine_TextSpriteAsset, "System",                                    \
                "Func_int_string_Engine_TextSpriteAsset",                                                   \
                std::shared_ptr<Engine::TextSpriteAsset>(int32_t, const std::string&))                      \
    /*  17 */ X(System_Action_Engine_TextInfo, "System", "Action_Engine_TextInfo", void(Engine::TextInfo*)) \
    /*  18 */ X(System_Action_bool, "System", "Action_bool", void(bool))                                    \
    /*  19 */ X(Engine_Application_AdIdResultCallback, "Engine.Application", "AdIdResultCallback",          \
                void(const std::string&, bool, const std::string&))                                         \
    /*  20 */ X(Engine_Application_MemoryWarningCallback, "Engine.Application", "MemoryWarningCallback",    \
                void())                                                                                     \
    /*  21 */ X(Engine_Application_LogMessageCallback, "Engine.Application", "LogMessageCallback",          \
                void(const std::string&, const std::string&, Engine::LogType))                              \
    /*  22 */ X(System_Func_bool, "System", "Func_bool", bool())                                            \
    /*  23 */ X(Engine_RectTransform_ReapplyDrivenProperties, "Engine.RectTransform",                       \
                "ReapplyDrivenProperties", void(Engine::RectTransform*))                                    \
    /*  24 */ X(Engine_Events_UiAction_Engine_EventSystems_BaseEventData, "Engine.Events",                  \
                "UiAction_Engine_EventSystems_BaseEventData", void(Engine::EventSystems::BaseEventData*))   \
    /*  25 */ X(System_Action_TesselFrameWork_LoadingView, "System", "Action_TesselFrameWork_LoadingView",  \
                void(LoadingView*))                                                                         \
    /*  26 */ X(System_Action_TesselFrameWork_AudioMono, "System", "Action_TesselFrameWork_AudioMono",      \
                void(AudioMono*))                                                                           \
    /*  27 */ X(System_Action_int_string, "System", "Action_int_string", void(int32_t, const std::string&))

// Rows 28 to 54, none with a result, so this slice adds 27 to both totals at the end of the file.
// In row 44 the optional keeps absent bytes apart from an empty array: nullopt and a vector of
// size 0 are different values. The row numbers have to be block comments. Lines are joined at the
// backslash before comments are removed, so a comment opened with two slashes would swallow every
// row after it.
#define TESSEL_CALLBACK_TYPES_2(X)                                                                       \
    /*  28 */ X(System_Action_string_int_string, "System", "Action_string_int_string",                   \
                void(const std::string&, int32_t, const std::string&))                                   \
    /*  29 */ X(System_Action_TesselFrameWork_State, "System", "Action_TesselFrameWork_State",           \
                void(const std::shared_ptr<State>&))                                                     \
    /*  30 */ X(System_Action_TesselFrameWork_RegenerantMono, "System",                                  \
                "Action_TesselFrameWork_RegenerantMono", void(RegenerantMono*))                          \
    /*  31 */ X(System_Action_Engine_GameObject_TesselFrameWork_IAsset, "System",                        \
                "Action_Engine_GameObject_TesselFrameWork_IAsset",                                       \
                void(Engine::GameObject*, const std::shared_ptr<IInstanceAsset>&))                       \
    /*  32 */ X(System_Action_Engine_AssetBundle_string, "System", "Action_Engine_AssetBundle_string",   \
                void(const std::shared_ptr<Engine::AssetBundle>&, const std::string&))                   \
    /*  33 */ X(System_Action_Engine_AudioClip_float, "System", "Action_Engine_AudioClip_float",         \
                void(const std::shared_ptr<Engine::AudioClip>&, float))                                  \
    /*  34 */ X(System_Action_TesselFrameWork_IResData, "System", "Action_TesselFrameWork_IResData",     \
                void(const std::shared_ptr<IResData>&))                                                  \
    /*  35 */ X(System_Action_Engine_Sprite_float, "System", "Action_Engine_Sprite_float",               \
                void(const std::shared_ptr<Engine::Sprite>&, float))                                     \
    /*  36 */ X(System_Action_Engine_Texture_float, "System", "Action_Engine_Texture_float",             \
                void(const std::shared_ptr<Engine::Texture>&, float))                                    \
    /*  37 */ X(System_Action_Engine_Texture2D_float, "System", "Action_Engine_Texture2D_float",         \
                void(const std::shared_ptr<Engine::Texture2D>&, float))                                  \
    /*  38 */ X(System_Action_Engine_Material_float, "System", "Action_Engine_Material_float",           \
                void(const std::shared_ptr<Engine::Material>&, float))                                   \
    /*  39 */ X(System_Action_Engine_TextAsset_float, "System", "Action_Engine_TextAsset_float",         \
                void(const std::shared_ptr<Engine::TextAsset>&, float))                                  \
    /*  40 */ X(System_Action_Engine_Texture2D, "System", "Action_Engine_Texture2D",                     \
                void(const std::shared_ptr<Engine::Texture2D>&))                                         \
    /*  41 */ X(System_Action_Engine_Sprite, "System", "Action_Engine_Sprite",                           \
                void(const std::shared_ptr<Engine::Sprite>&))                                            \
    /*  42 */ X(System_Action_Engine_TextAsset, "System", "Action_Engine_TextAsset",                     \
                void(const std::shared_ptr<Engine::TextAsset>&))                                         \
    /*  43 */ X(System_Action_string, "System", "Action_string", void(const std::string&))               \
    /*  44 */ X(System_Action_bytes, "System", "Action_bytes",                                           \
                void(const std::optional<std::vector<uint8_t>>&))                                        \
    /*  45 */ X(System_Action_object, "System", "Action_object", void(const Engine::Binding::AnyValue&)) \
    /*  46 */ X(System_Action_Engine_AudioClip, "System", "Action_Engine_AudioClip",                     \
                void(const std::shared_ptr<Engine::AudioClip>&))                                         \
    /*  47 */ X(System_Action_System_Collections_Generic_List_string, "System",                          \
                "Action_System_Collections_Generic_List_string", void(const std::vector<std::string>&))  \
    /*  48 */ X(System_Action_Engine_GameObject, "System", "Action_Engine_GameObject",                   \
                void(Engine::GameObject*))                                                               \
    /*  49 */ X(System_Action_float, "System", "Action_float", void(float))                              \
    /*  50 */ X(System_Action_TesselFrameWork_NetPacket, "System", "Action_TesselFrameWork_NetPacket",   \
                void(const NetPacketPtr&))                                                               \
    /*  51 */ X(System_Action_TesselFrameWork_ClientSorketServer_ServerConnectError_string, "System",    \
                "Action_TesselFrameWork_ClientSorketServer_ServerConnectError_string",                   \
                void(ClientSorketServer::ServerConnectError, const std::string&))                        \
    /*  52 */ X(System_Action_string_string, "System", "Action_string_string",                           \
                void(const std::string&, const std::string&))                                            \
    /*  53 */ X(System_Action_TesselFrameWork_View_ViewMono, "System",                                   \
                "Action_TesselFrameWork_View_ViewMono", void(ViewMono*))                                 \
    /*  54 */ X(System_Action_TesselFrameWork_SpineInterface_SpineMono, "System",                        \
                "Action_TesselFrameWork_SpineInterface_SpineMono", void(SpineInterface::SpineMono*))

// Rows 55 to 81; rows 57, 61, 70 and 71 return a value. In a Func name the last part is the
// result: Func_int_float_bool in row 57 is bool(int32_t, float), while Action_int_float_bool in
// row 104 takes all three and returns nothing. Row 60 has the shape of row 1, so a binding that
// takes a TweenCallback names it. The script name of row 81 is written as two adjacent literals,
// which the compiler joins into one string without a gap.
#define TESSEL_CALLBACK_TYPES_3(X)                                                                                  \
    /*  55 */ X(System_Action_TesselFrameWork_NodeState, "System", "Action_TesselFrameWork_NodeState",              \
                void(const std::shared_ptr<NodeState>&))                                                            \
    /*  56 */ X(System_Action_float_string, "System", "Action_float_string",                                        \
                void(float, const std::string&))                                                                    \
    /*  57 */ X(System_Func_int_float_bool, "System", "Func_int_float_bool", bool(int32_t, float))                  \
    /*  58 */ X(System_Action_int_string_string, "System", "Action_int_string_string",                              \
                void(int32_t, const std::string&, const std::string&))                                              \
    /*  59 */ X(System_Action_Engine_Vector3, "System", "Action_Engine_Vector3",                                    \
                void(const Engine::Vector3&))                                                                       \
    /*  60 */ X(Engine_Tweening_TweenCallback, "Engine.Tweening", "TweenCallback", void())                          \
    /*  61 */ X(Engine_Tweening_EaseFunction, "Engine.Tweening", "EaseFunction",                                    \
                float(float, float, float, float))                                                                  \
    /*  62 */ X(System_Action_object_Engine_Http_DownloadProgress, "System",                                        \
                "Action_object_Engine_Http_DownloadProgress",                                                       \
                void(const Engine::Binding::AnyValue&, Engine::Http::DownloadProgress*))                            \
    /*  63 */ X(System_Action_float_float, "System", "Action_float_float", void(float, float))                      \
    /*  64 */ X(System_Action_Engine_Vector2, "System", "Action_Engine_Vector2", void(Engine::Vector2))             \
    /*  65 */ X(Spine_AnimationState_TrackEntryEventDelegate, "Spine.AnimationState",                               \
                "TrackEntryEventDelegate", void(Spine::TrackEntry*, Spine::Event*))                                 \
    /*  66 */ X(Spine_UpdateBonesDelegate, "Spine.Scene", "UpdateBonesDelegate",                                    \
                void(Spine::Scene::ISkeletonAnimation*))                                                            \
    /*  67 */ X(Spine_SkeletonRenderer_InstructionDelegate, "Spine.Scene.SkeletonRenderer",                         \
                "InstructionDelegate", void(Spine::Scene::SkeletonRendererInstruction*))                            \
    /*  68 */ X(Spine_MeshGeneratorDelegate, "Spine.Scene", "MeshGeneratorDelegate",                                \
                void(Spine::Scene::MeshGeneratorBuffers*))                                                          \
    /*  69 */ X(Spine_SkeletonRenderer_SkeletonRendererDelegate, "Spine.Scene.SkeletonRenderer",                    \
                "SkeletonRendererDelegate", void(Spine::Scene::SkeletonRenderer*))                                  \
    /*  70 */ X(System_Func_string_bool, "System", "Func_string_bool", bool(const std::string&))                    \
    /*  71 */ X(System_Func_Engine_Texture_Engine_Material, "System", "Func_Engine_Texture_Engine_Material",        \
                std::shared_ptr<Engine::Material>(const std::shared_ptr<Engine::Texture>&))                         \
    /*  72 */ X(System_Action_Engine_Material_Engine_Texture, "System",                                             \
                "Action_Engine_Material_Engine_Texture", void(Engine::Material*, Engine::Texture*))                 \
    /*  73 */ X(Spine_SkeletonGraphic_SkeletonRendererDelegate, "Spine.Scene.SkeletonGraphic",                      \
                "SkeletonRendererDelegate", void(Spine::Scene::SkeletonGraphic*))                                   \
    /*  74 */ X(System_Action_TesselFrameWork_PictureTexture_string, "System",                                      \
                "Action_TesselFrameWork_PictureTexture_string",                                                     \
                void(const std::shared_ptr<PictureTexture>&, const std::string&))                                   \
    /*  75 */ X(System_Action_int_Engine_Transform, "System", "Action_int_Engine_Transform",                        \
                void(int32_t, Engine::Transform*))                                                                  \
    /*  76 */ X(System_Action_Kelvoro_MyCellViewsHolder, "System", "Action_Kelvoro_MyCellViewsHolder",              \
                void(std::shared_ptr<Kelvoro::MyCellViewsHolder>))                                                  \
    /*  77 */ X(System_Action_Kelvoro_GridExample, "System", "Action_Kelvoro_GridExample",                          \
                void(Kelvoro::GridExample*))                                                                        \
    /*  78 */ X(System_Action_bool_double, "System", "Action_bool_double", void(bool, double))                      \
    /*  79 */ X(System_Action_Com_Carrowin_Vexa_Core_IVexa, "System", "Action_Com_Carrowin_Vexa_Core_IVexa",        \
                void(Com::Carrowin::Vexa::Core::IVexa*))                                                            \
    /*  80 */ X(System_Action_Com_Carrowin_Vexa_Core_BaseItemViewsHolder, "System",                                 \
                "Action_Com_Carrowin_Vexa_Core_BaseItemViewsHolder",                                                \
                void(std::shared_ptr<Com::Carrowin::Vexa::Core::BaseItemViewsHolder>))                              \
    /*  81 */                                                                                                       \
    X(System_Action_Com_Carrowin_Vexa_Core_BaseItemViewsHolder_TesselFrameWork_Vexa_NormalModified_NormalItemModel, \
      "System",                                                                                                     \
      "Action_Com_Carrowin_Vexa_Core_BaseItemViewsHolder_TesselFrameWork_Vexa_NormalModified_"                      \
      "NormalItemModel",                                                                                            \
      void(std::shared_ptr<Com::Carrowin::Vexa::Core::BaseItemViewsHolder>,                                         \
           std::shared_ptr<Vexa::NormalModified::NormalItemModel>))

// Rows 82 to 108; rows 85, 95, 98 and 101 return a value, the last three as raw item pointers that
// carry no ownership. Row 108 has the shape of row 43, void(const std::string&), so it too is
// reached only by name. Row 105 takes a callback as an argument, a std::function by value. Commas
// in a signature are harmless inside its parentheses, but one between the angle brackets of a
// result type would split the macro argument, so such a result needs an alias.
#define TESSEL_CALLBACK_TYPES_4(X)                                                                                                            \
    /*  82 */ X(System_Action_double_int, "System", "Action_double_int", void(double, int32_t))                                               \
    /*  83 */ X(System_Action_Engine_Vector2_double, "System", "Action_Engine_Vector2_double",                                                \
                void(Engine::Vector2, double))                                                                                                \
    /*  84 */ X(System_Action_double, "System", "Action_double", void(double))                                                                \
    /*  85 */ X(System_Func_float_bool, "System", "Func_float_bool", bool(float))                                                             \
    /*  86 */ X(System_Action_int_int_Engine_Transform, "System", "Action_int_int_Engine_Transform",                                          \
                void(int32_t, int32_t, Engine::Transform*))                                                                                   \
    /*  87 */ X(                                                                                                                              \
        System_Action_Com_Carrowin_Vexa_Core_BaseItemViewsHolder_TesselFrameWork_Vexa_ContentSizeItemModel,                                   \
        "System",                                                                                                                             \
        "Action_Com_Carrowin_Vexa_Core_BaseItemViewsHolder_TesselFrameWork_Vexa_ContentSizeItemModel",                                        \
        void(std::shared_ptr<Com::Carrowin::Vexa::Core::BaseItemViewsHolder>,                                                                 \
             std::shared_ptr<Vexa::ContentSizeItemModel>))                                                                                    \
    /*  88 */ X(System_Action_TesselFrameWork_Vexa_MultiplePrefabsHodler, "System",                                                           \
                "Action_TesselFrameWork_Vexa_MultiplePrefabsHodler",                                                                          \
                void(std::shared_ptr<Vexa::MultiplePrefabsHodler>))                                                                           \
    /*  89 */ X(                                                                                                                              \
        System_Action_TesselFrameWork_Vexa_MultiplePrefabsHodler_TesselFrameWork_Vexa_MultiplePrefabsModel,                                   \
        "System",                                                                                                                             \
        "Action_TesselFrameWork_Vexa_MultiplePrefabsHodler_TesselFrameWork_Vexa_MultiplePrefabsModel",                                        \
        void(std::shared_ptr<Vexa::MultiplePrefabsHodler>, std::shared_ptr<Vexa::MultiplePrefabsModel>))                                      \
    /*  90 */ X(System_Action_double_double, "System", "Action_double_double", void(double, double))                                          \
    /*  91 */ X(System_Action_bool_bool, "System", "Action_bool_bool", void(bool, bool))                                                      \
    /*  92 */ X(System_Action_Engine_RenderTexture, "System", "Action_Engine_RenderTexture",                                                  \
                void(const std::shared_ptr<Engine::RenderTexture>&))                                                                          \
    /*  93 */ X(System_Action_Quillmere_LoopGridView_Quillmere_LoopGridViewItem, "System",                                                    \
                "Action_Quillmere_LoopGridView_Quillmere_LoopGridViewItem",                                                                   \
                void(Quillmere::LoopGridView*, Quillmere::LoopGridViewItem*))                                                                 \
    /*  94 */ X(System_Action_Quillmere_LoopGridView, "System", "Action_Quillmere_LoopGridView",                                              \
                void(Quillmere::LoopGridView*))                                                                                               \
    /*  95 */ X(System_Func_Quillmere_LoopGridView_int_int_int_Quillmere_LoopGridViewItem, "System",                                          \
                "Func_Quillmere_LoopGridView_int_int_int_Quillmere_LoopGridViewItem",                                                         \
                Quillmere::LoopGridViewItem*(Quillmere::LoopGridView*, int32_t, int32_t, int32_t))                                            \
    /*  96 */ X(System_Action_Quillmere_LoopListView2_Quillmere_LoopListViewItem2, "System",                                                  \
                "Action_Quillmere_LoopListView2_Quillmere_LoopListViewItem2",                                                                 \
                void(Quillmere::LoopListView2*, Quillmere::LoopListViewItem2*))                                                               \
    /*  97 */ X(System_Action_Quillmere_LoopListView2, "System", "Action_Quillmere_LoopListView2",                                            \
                void(Quillmere::LoopListView2*))                                                                                              \
    /*  98 */ X(System_Func_Quillmere_LoopListView2_int_Quillmere_LoopListViewItem2, "System",                                                \
                "Func_Quillmere_LoopListView2_int_Quillmere_LoopListViewItem2",                                                               \
                Quillmere::LoopListViewItem2*(Quillmere::LoopListView2*, int32_t))                                                            \
    /*  99 */ X(System_Action_Quillmere_LoopListViewItem2, "System", "Action_Quillmere_LoopListViewItem2",                                    \
                void(Quillmere::LoopListViewItem2*))                                                                                          \
    /* 100 */ X(System_Action_Quillmere_LoopListViewItem2_object, "System",                                                                   \
                "Action_Quillmere_LoopListViewItem2_object",                                                                                  \
                void(Quillmere::LoopListViewItem2*, const Engine::Binding::AnyValue&))                                                        \
    /* 101 */ X(System_Func_Quillmere_LoopStaggeredGridView_int_Quillmere_LoopStaggeredGridViewItem,                                          \
                "System", "Func_Quillmere_LoopStaggeredGridView_int_Quillmere_LoopStaggeredGridViewItem",                                     \
                Quillmere::LoopStaggeredGridViewItem*(Quillmere::LoopStaggeredGridView*, int32_t))                                            \
    /* 102 */ X(System_Action_Quillmere_VexaItemViewHolderProxy, "System",                                                                    \
                "Action_Quillmere_VexaItemViewHolderProxy", void(Quillmere::VexaItemViewHolderProxy))                                         \
    /* 103 */ X(System_Action_Quillmere_VexaItemViewHolderProxy_Quillmere_VexaItemViewHolderProxy, "System",                                  \
                "Action_Quillmere_VexaItemViewHolderProxy_Quillmere_VexaItemViewHolderProxy",                                                 \
                void(Quillmere::VexaItemViewHolderProxy, Quillmere::VexaItemViewHolderProxy))                                                 \
    /* 104 */ X(System_Action_int_float_bool, "System", "Action_int_float_bool", void(int32_t, float, bool))                                  \
    /* 105 */ X(System_Action_int_System_Action, "System", "Action_int_System_Action",                                                        \
                void(int32_t, std::function<void()>))                                                                                         \
    /* 106 */ X(Media_Video_Playback_MediaPlayer_VideoFrameCallback, "Media.Video.Playback.MediaPlayer",                                      \
                "VideoFrameCallback", void(const std::shared_ptr<Engine::Texture2D>&))                                                        \
    /* 107 */                                                                                                                                 \
    X(Engine_Events_UiAction_Media_Video_Playback_MediaPlayer_Media_Video_Playback_MediaPlayerEvent_EventType_Media_Video_Playback_ErrorCode, \
      "Engine.Events",                                                                                                                        \
      "UiAction_Media_Video_Playback_MediaPlayer_Media_Video_Playback_MediaPlayerEvent_EventType_Media_"                                      \
      "Video_Playback_ErrorCode",                                                                                                             \
      void(Media::Video::Playback::MediaPlayer*, Media::Video::Playback::MediaPlayerEvent::EventType,                                         \
           Media::Video::Playback::ErrorCode))                                                                                                \
    /* 108 */ X(Engine_Events_UiAction_string, "Engine.Events", "UiAction_string", void(const std::string&))

// clang-format off
#define TESSEL_CALLBACK_TYPES(X) \
    TESSEL_CALLBACK_TYPES_1(X) \
    TESSEL_CALLBACK_TYPES_2(X) \
    TESSEL_CALLBACK_TYPES_3(X) \
    TESSEL_CALLBACK_TYPES_4(X)
// clang-format on

namespace CallbackRows {
// Left without a definition on purpose of matching: a row whose Sig is not a plain function type,
// such as a pointer to function, finds no specialization and stops the build when kWithout is
// read.
template <class>
struct ResultOf;
// Splits a signature into result and parameters. For row 3, bool(int32_t), R is bool and A holds
// int32_t. Only R is used, and nothing asks for the size of a parameter, so the forward
// declarations above are enough.
template <class R, class... A>
struct ResultOf<R(A...)> {
    // An int and not a bool, so that the rows can be summed directly: void() of row 1 gives 1,
    // bool(int32_t) of row 3 gives 0.
    static constexpr int kWithout = std::is_void_v<R> ? 1 : 0;
};
// The leading plus lets the rows follow each other without a separator, so the expansion reads 0
// +1 +1 and so on. The arguments are dropped, and each row counts once whatever its signature.
#define TESSEL_COUNT_CALLBACK_ROW(Id, Module, Name, Sig) +1
// Sig is pasted between angle brackets as a whole function type, so the commas between its
// parameters stay inside its own parentheses and do not become further template arguments.
#define TESSEL_COUNT_CALLBACK_WITHOUT_RESULT(Id, Module, Name, Sig) +ResultOf<Sig>::kWithout
// The 0 in front gives the first plus a left operand and keeps the expression valid for an empty
// list. Being inline constexpr, the count is worked out at compile time and is one entity across
// all files that include the header.
inline constexpr int kCount = 0 TESSEL_CALLBACK_TYPES(TESSEL_COUNT_CALLBACK_ROW);
// The slices contribute 19, 27, 23 and 23, which makes 92. The expansion stands inside
// TesselFrameWork, where the unqualified class names of the rows resolve.
inline constexpr int kWithoutResult = 0 TESSEL_CALLBACK_TYPES(TESSEL_COUNT_CALLBACK_WITHOUT_RESULT);
#undef TESSEL_COUNT_CALLBACK_ROW
#undef TESSEL_COUNT_CALLBACK_WITHOUT_RESULT
// Four slices of 27 rows make 108. A row dropped or added by accident stops the build in each file
// that includes this header. The check sees the total only: the order of the rows and the numbers
// in their comments have to be kept by hand.
static_assert(kCount == 108, "the callback list has 108 rows");
// The other 16 rows return a value: 8 in slice 1, none in slice 2 and 4 each in slices 3 and 4.
// Turning a void signature into one with a result, or the reverse, changes this total while kCount
// stays the same, so the two checks cover different edits.
static_assert(kWithoutResult == 92, "92 callback rows have no result");
}  // namespace CallbackRows

}  // namespace TesselFrameWork
