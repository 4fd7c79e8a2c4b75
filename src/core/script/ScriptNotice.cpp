/*
 * Hands named texts to one replaceable, process-wide callback whose reads and writes are guarded
 * by a mutex.
 */
#include "core/script/ScriptNotice.h"

#include <mutex>

namespace TesselFrameWork {

namespace {
std::mutex gMutex;
ScriptNotice::Sender gSender;
}  // namespace

void ScriptNotice::SetSender(Sender sender) {
    std::lock_guard lock(gMutex);
    gSender = std::move(sender);
}

bool ScriptNotice::HasSender() {
    std::lock_guard lock(gMutex);
    return static_cast<bool>(gSender);
}

void ScriptNotice::Send(const std::string& name, const std::string& text) {
    // The copy is called after the lock is released, so a sender may itself call Send or SetSender
    // without deadlocking on the non-recursive mutex.
    Sender sender;
    {
        std::lock_guard lock(gMutex);
        sender = gSender;
    }
    if (sender)
        sender(name, text);
}

}  // namespace TesselFrameWork
