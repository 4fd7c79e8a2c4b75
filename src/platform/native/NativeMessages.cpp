/*
 * Holds messages from native code in a locked queue and hands them to scene objects by name. Send
 * stamps each with the delivery pass it is due in and a running number. Deliver advances the pass,
 * moves the due messages out under the lock, sorts them and calls DeliverOne for each with the
 * lock released, so receivers can send again while a delivery runs.
 */
#include "platform/native/NativeMessages.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <vector>

#include "platform/log/Logger.h"
#include "platform/scene/GameObject.h"

namespace Engine {

namespace {

struct Message {
    uint64_t due = 0;
    uint64_t order = 0;
    std::string object;
    std::string method;
    std::string text;
};

struct Queue {
    std::mutex mutex;
    std::vector<Message> pending;
    uint64_t pass = 0;
    uint64_t order = 0;
};

Queue& Q() {
    static Queue queue;
    return queue;
}

void DeliverOne(const Message& message) {
    // Looked up at delivery, so the object may have been created after the message was sent.
    GameObject* target = GameObject::Find(message.object);
    if (!target) {
        Logger::Instance().Warning("native message " + message.method + ": no object named " +
                                   message.object);
        return;
    }
    bool handled = false;
    for (NativeMessageReceiver* receiver : target->GetComponents<NativeMessageReceiver>()) {
        try {
            // The receiver call stands left of ||, so later receivers are still called once one
            // has handled the message.
            handled = receiver->ReceiveNativeMessage(message.method, message.text) || handled;
        } catch (const std::exception& error) {
            // Counts as handled, so a failure is logged as an error without the no-receiver
            // warning on top.
            handled = true;
            Logger::Instance().Error("native message " + message.object + "." + message.method +
                                     " failed: " + error.what());
        } catch (...) {
            handled = true;
            Logger::Instance().Error("native message " + message.object + "." + message.method + " failed");
        }
    }
    if (!handled)
        Logger::Instance().Warning("native message " + message.method + ": no receiver on " + message.object);
}

}  // namespace

void NativeMessages::Send(std::string objectName, std::string method, std::string text, int frames) {
    Queue& q = Q();
    std::lock_guard lock(q.mutex);
    // After pass 4, frames 3 gives due 7, the third delivery from now; 0, 1 and negative counts
    // give due 5, the next one.
    const uint64_t wait = static_cast<uint64_t>(std::max(1, frames));
    q.pending.push_back(
        Message{q.pass + wait, q.order++, std::move(objectName), std::move(method), std::move(text)});
}

void NativeMessages::Deliver() {
    std::vector<Message> due;
    {
        Queue& q = Q();
        std::lock_guard lock(q.mutex);
        q.pass += 1;
        auto split = std::stable_partition(q.pending.begin(), q.pending.end(),
                                           [&](const Message& m) { return m.due <= q.pass; });
        // The partition put the due messages in front of split; they are moved out, then their
        // emptied slots are erased.
        due.assign(std::make_move_iterator(q.pending.begin()), std::make_move_iterator(split));
        q.pending.erase(q.pending.begin(), split);
    }
    std::stable_sort(due.begin(), due.end(), [](const Message& a, const Message& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (const Message& message : due)
        DeliverOne(message);
}

size_t NativeMessages::Pending() {
    Queue& q = Q();
    std::lock_guard lock(q.mutex);
    return q.pending.size();
}

void NativeMessages::Reset() {
    Queue& q = Q();
    std::lock_guard lock(q.mutex);
    q.pending.clear();
    q.pass = 0;
}

}  // namespace Engine
