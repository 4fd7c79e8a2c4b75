// The one road by which framework code below the native bridge tells the
// scripts about an event: a name and a text for the scripts' native-callback
// dispatcher. The native bridge installs its channel as the sender when it is
// installed into the root; until then (and in tests that install their own)
// notices go to whatever sender is set, or nowhere. Any thread.
#pragma once

#include <functional>
#include <string>

namespace TesselFrameWork {

class ScriptNotice {
  public:
    using Sender = std::function<void(const std::string& name, const std::string& text)>;

    // Replaces the sender; an empty one drops every notice.
    static void SetSender(Sender sender);
    static bool HasSender();
    static void Send(const std::string& name, const std::string& text);
};

}  // namespace TesselFrameWork
