// What the web content cache reads of a skeletal character (the character
// component implements it): the downloaded textures it draws with, by URL
// without version tag, its flags and its pool state, and its two disposals.
// A disposed character parks each still-live texture entry in the cache's
// spineTexDatas. Main thread.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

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
    virtual bool isUI() const = 0;
    virtual bool isRefreshing() const = 0;
    virtual const std::optional<std::string>& GetRegId() const = 0;
    virtual bool IsUsed() const = 0;
    virtual bool IsDispos() const = 0;
    // Disposes the character unless already disposed; answers 0.
    virtual float Destroy() = 0;
    // Disposes every still-live texture in its records and the character; the MB freed.
    virtual float DestroyAll() = 0;

    std::map<std::string, SpineWebData> spineWebDatas;
};

using SpineWebUserPtr = std::shared_ptr<ISpineWebUser>;

}  // namespace TesselFrameWork
