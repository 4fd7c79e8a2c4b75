// Registrations that keep a place in the script namespace for engine and
// package types whose bindings are not built yet: each has its script name,
// its kind and its base, and no members (a script reading one of its names
// gets the runtime's ordinary missing-member result; tostring names it).
// A binding built later replaces its line here and keeps the place.
#include <string>
#include <typeinfo>

#include "platform/binding/ClassBinder.h"
#include "platform/http/DownloadProgress.h"
#include "platform/http/HttpClient.h"
#include "platform/ui/CanvasText.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UIEvent.h"
#include "platform/ui/WorldText.h"
#include "platform/video/MediaPlayer.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

// Types the engine layer does not have yet.
struct CommandBuffer {};
// Left empty because the binder only needs a distinct C++ type to register; the unnamed namespace
// keeps it from clashing with a type of the same name elsewhere.
struct UIEventBase {};
// These enums list no enumerators. With the fixed int32_t underlying type, any 32-bit number is
// still a valid value of them.
enum class TextAlignmentOptions : int32_t {};
enum class TextOverflowModes : int32_t {};
enum class FontStyles : int32_t {};

using VideoEvent = Engine::UI::UIEvent<Media::Video::Playback::MediaPlayer*,
                                       Media::Video::Playback::MediaPlayerEvent::EventType,
                                       Media::Video::Playback::ErrorCode>;

}  // namespace

// No second template argument is given, so the placeholder is registered without a base.
void Engine_Rendering_CommandBufferWrap::Register(lua_State* L) {
    Engine::Binding::ClassBinder<CommandBuffer>(L, "CommandBuffer");
}

void Engine_HttpWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // The script name is the string alone, not derived from the C++ type, so moving or renaming
    // the type leaves scripts unaffected.
    ClassBinder<Engine::Http::Request>(L, "Request");
    ClassBinder<Engine::Http::DownloadProgress>(L, "DownloadProgress");
}

void Engine_EventsWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // The adjacent literals join into one long name, which spells out the event's arguments in
    // template order: player, event type, error code. The breaks fall in the middle of the name,
    // so an underscore lost or doubled at a seam would change what scripts look up.
    ClassBinder<VideoEvent>(L,
                            "UIEvent_Media_Video_Playback_MediaPlayer_Media_Video_Playback_"
                            "MediaPlayerEvent_EventType_Media_Video_"
                            "Playback_ErrorCode");
    // Neither event registration here names UIEventBase as its base, so the binding declares no
    // inheritance between them.
    ClassBinder<UIEventBase>(L, "UIEventBase");
    // Each instantiation of UIEvent is a separate C++ type, so the text event needs its own entry
    // beside the video event.
    ClassBinder<Engine::UI::UIEvent<std::string>>(L, "UIEvent_string");
}

void TextRendering_CanvasTextWrap::Register(lua_State* L) {
    // The base is declared even though no members are, which keeps CanvasText in its place below
    // MaskableGraphic in the script class tree.
    Engine::Binding::ClassBinder<Engine::UI::CanvasText, Engine::UI::MaskableGraphic>(L, "CanvasText");
}

void TextRendering_WorldTextWrap::Register(lua_State* L) {
    // Unlike CanvasText, this one hangs directly from Component, as it is not registered as a
    // graphic.
    Engine::Binding::ClassBinder<Engine::WorldText, Engine::Component>(L, "WorldText");
}

void TextRendering_EnumsWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // EnumBinder is given no values here, so the names exist as enums without any entries to read.
    EnumBinder<TextAlignmentOptions>(L, "TextAlignmentOptions");
    EnumBinder<TextOverflowModes>(L, "TextOverflowModes");
    EnumBinder<FontStyles>(L, "FontStyles");
}

void TextRendering_Dropdown_OptionDataWrap::Register(lua_State* L) {
    // OptionData is nested in Dropdown in C++, but the name passed here is the short one without
    // the outer class.
    Engine::Binding::ClassBinder<Engine::UI::Dropdown::OptionData>(L, "OptionData");
}

void Media_Video_PlaybackWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using namespace Media::Video::Playback;
    // Classes come first and enums after them, none with a base or members. ErrorCode below is the
    // same enum that the video event carries as its third argument.
    ClassBinder<MediaPlayer>(L, "MediaPlayer");
    ClassBinder<MediaPlayerEvent>(L, "MediaPlayerEvent");
    ClassBinder<CanvasDisplay>(L, "CanvasDisplay");
    ClassBinder<ScreenDisplay>(L, "ScreenDisplay");
    ClassBinder<MaterialTarget>(L, "MaterialTarget");
    ClassBinder<MeshTarget>(L, "MeshTarget");
    ClassBinder<AudioOutput>(L, "AudioOutput");
    ClassBinder<SubtitleDisplay>(L, "SubtitleDisplay");
    ClassBinder<MediaReference>(L, "MediaReference");
    ClassBinder<MediaPath>(L, "MediaPath");
    ClassBinder<TimeRange>(L, "TimeRange");
    ClassBinder<FrameExtractor>(L, "FrameExtractor");
    EnumBinder<FileLocation>(L, "FileLocation");
    EnumBinder<ErrorCode>(L, "ErrorCode");
    EnumBinder<StereoPacking>(L, "StereoPacking");
    EnumBinder<AlphaPacking>(L, "AlphaPacking");
    EnumBinder<ScaleMode>(L, "ScaleMode");
    EnumBinder<PlaybackState>(L, "PlaybackState");
}

void Media_Video_Playback_MediaPlayerWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // The option types nested in MediaPlayer get their own Register, apart from the one that
    // registers MediaPlayer itself.
    ClassBinder<Media::Video::Playback::MediaPlayer::AndroidOptions>(L, "AndroidOptions");
    ClassBinder<Media::Video::Playback::MediaPlayer::AppleOptions>(L, "AppleOptions");
}

void Media_Video_Playback_MediaPlayerEventWrap::Register(lua_State* L) {
    // This is the enum the video event carries as its second argument.
    Engine::Binding::EnumBinder<Media::Video::Playback::MediaPlayerEvent::EventType>(L, "EventType");
}

}  // namespace TesselFrameWork
