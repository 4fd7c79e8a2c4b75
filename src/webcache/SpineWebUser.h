// What the web content cache reads of a skeletal character (the character
// component implements it): the downloaded textures it draws with, by URL
// without version tag, its flags and its pool state, and its two disposals.
// A disposed character parks each still-live texture entry in the cache's
// spineTexDatas. The cache holds characters by handle: a character whose
// object is gone reads as none. Main thread.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/scene/Ref.h"
#include "webcache/WebData.h"

namespace TesselFrameWork {

class ISpineWebUser {
  public:
    // One downloaded texture a character uses.
    struct SpineWebData {
        WebDataPtr webData;
        bool unloadable = false;
        bool isAtals = false;
    };

    virtual ~ISpineWebUser() = default;
    virtual bool IsUICharacter() const = 0;
    // True while a dressing is under way: the character is then never destroyed to free memory.
    virtual bool IsBeingDressed() const = 0;
    virtual const std::optional<std::string>& GetRegId() const = 0;
    virtual bool IsUsed() const = 0;
    virtual bool IsDispos() const = 0;
    // Disposes the character unless already disposed; answers 0.
    virtual float Destroy() = 0;
    // Disposes every still-live texture in its records and the character; the MB freed.
    virtual float DestroyAll() = 0;

    // The character's texture records (the one copy).
    std::map<std::string, SpineWebData> spineWebDatas;
};

// The cache's handle of a character: none once its object is destroyed.
using SpineWebUserPtr = Engine::Ref<ISpineWebUser>;

}  // namespace TesselFrameWork
