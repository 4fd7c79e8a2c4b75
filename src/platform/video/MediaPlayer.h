// The video player package's script-visible types, as places only: the client
// plays no video yet, so these carry no behaviour. The registry keeps their
// module chain, names and kinds, and the callback types that name them
// (the extracted-frame callback, the player's event action) stay declared.
#pragma once

#include <cstdint>

namespace Media::Video::Playback {

enum class FileLocation : int32_t { AbsolutePathOrURL = 0 };
enum class ErrorCode : int32_t { None = 0 };
enum class StereoPacking : int32_t { None = 0 };
enum class AlphaPacking : int32_t { None = 0 };
enum class ScaleMode : int32_t { StretchToFill = 0 };
enum class PlaybackState : int32_t { Idle = 0 };

class MediaPlayer {
  public:
    // The platform option records.
    struct AndroidOptions {};
    struct AppleOptions {};
};

class MediaPlayerEvent {
  public:
    enum class EventType : int32_t { MetaDataReady = 0 };
};

class CanvasDisplay {};
class ScreenDisplay {};
class MaterialTarget {};
class MeshTarget {};
class AudioOutput {};
class SubtitleDisplay {};
class MediaReference {};
class MediaPath {};
class TimeRange {};
class FrameExtractor {};

}  // namespace Media::Video::Playback
