/*
 * Keeps messages in one global list and one list per owner, and fires them either in timed passes
 * or by dispatch on a name or session id. An added message is first weighed against those already
 * listed, which can refuse it, absorb it or push others out. Messages that leave through firing or
 * removal go back to the pool through one helper. dicMsgs and allGos change together: an owner has
 * a position in allGos while it has a list, and a list that runs empty is dropped with its owner.
 * Changes to the lists advance mutations_, which a running dispatch reads to notice what its
 * callbacks did.
 */
#include "core/scheduler/ThreadHandle.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/log/Logger.h"

namespace TesselFrameWork {

namespace {

// An absent text matches nothing, not even an empty value.
bool TextIs(const OptText& text, const std::string& value) {
    return text && *text == value;
}

}  // namespace

// isExsitNexus stays false here, so added messages skip the relation checks and are simply
// appended.
ThreadHandle::ThreadHandle() : lisGlobalMsgs(0, 0), allGos(0, 0), arrTargetMsg(0, 0) {}

// With isExsitNexus false, messages are appended without being compared with the listed ones.
ThreadHandle::ThreadHandle(bool isExsitNexus_, std::shared_ptr<MessagePool> pool)
    : mPoolMessage(pool ? std::move(pool) : MakeMessagePool()),
      lisGlobalMsgs(1000, 500),
      isExsitNexus(isExsitNexus_),
      allGos(2, 2),
      arrTargetMsg(2, 2) {
    // Room for 1000 owners before the map has to rehash.
    dicMsgs.reserve(1000);
}

ThreadHandle::~ThreadHandle() = default;

void ThreadHandle::Update() {
    run(MessageUpdateType::Update);
}

// Without a pool the message is just let go, and it dies with its last reference.
void ThreadHandle::Recycle(const MessagePtr& message) {
    if (mPoolMessage && message)
        mPoolMessage->PutIn(message);
}

// Callers pass the list's size from before the rebuild, so the number includes the messages about
// to leave.
void ThreadHandle::LogRebuild(int32_t count) const {
    Engine::Logger::Instance().Error("---------------清除延时时间,剩余数量" + std::to_string(count));
}

// The pointer leads into dicMsgs. Adding other owners does not move it, but DropOwner for this
// owner destroys the list behind it, so look it up again after anything that may run a callback.
ThreadHandle::MessageList* ThreadHandle::FindList(const MessageOwner& owner) {
    auto found = dicMsgs.find(owner);
    return found == dicMsgs.end() ? nullptr : &found->second;
}

const ThreadHandle::MessageList* ThreadHandle::FindList(const MessageOwner& owner) const {
    auto found = dicMsgs.find(owner);
    return found == dicMsgs.end() ? nullptr : &found->second;
}

// The owner is still read after the map entry is erased, so the reference must not point at the
// key inside dicMsgs or at an element of allGos.
void ThreadHandle::DropOwner(const MessageOwner& owner) {
    dicMsgs.erase(owner);
    // By identity: a destroyed owner's reference reads as null but keeps its id.
    for (int32_t i = 0; i < allGos.Count(); ++i) {
        if (allGos.Item(i) == owner) {
            allGos.RemoveAt(i);
            // One hit is enough: AddEventHandle puts an owner in allGos only when it creates its
            // list, so it appears there once.
            break;
        }
    }
    ++mutations_;
}

void ThreadHandle::DropOwnerAndMessages(const MessageOwner& owner) {
    MessageList* list = FindList(owner);
    if (list) {
        // The messages are copied out first because DropOwner destroys the list that holds them.
        MessageList messages(list->Count() + 1, 0);
        messages.AddRange(*list);
        DropOwner(owner);
        for (int32_t i = 0; i < messages.Count(); ++i)
            Recycle(messages.Item(i));
    } else {
        DropOwner(owner);
    }
}

// ---- passes ----------------------------------------------------------------

namespace {

// A callback that throws in the per-frame pass still counts as fired: the error
// is logged once, as the engine logs an uncaught frame exception, and the pass
// goes on.
void FireInPass(IMessage& message) {
    // Only passes use this guard. In a dispatch the callback's error reaches the caller.
    try {
        message.DoEvent();
    } catch (const std::exception& e) {
        Engine::Logger::Instance().Write(Engine::LogType::Exception, e.what());
    } catch (...) {
        Engine::Logger::Instance().Write(Engine::LogType::Exception, "unknown exception");
    }
}

}  // namespace

// Handles the message at one position and either moves the position on or ends the walk. The owner
// is null for the global list. After End the list may have been destroyed together with its owner,
// so the caller must not touch it again.
ThreadHandle::ListWalk ThreadHandle::WalkStep(MessageList& list, int32_t& position, MessageUpdateType kind,
                                              const MessageOwner* owner) {
    IMessage* message = list.Item(position).get();
    if (!message) {
        // An empty entry is taken out and also ends this list's walk, so the messages behind it
        // wait for the next pass.
        list.RemoveAt(position);
        ++mutations_;
        if (owner && list.Count() == 0)
            DropOwner(*owner);
        return ListWalk::End;
    }
    // A condition runs code that may change the list: hold the message through it.
    MessagePtr held;
    if (message->GetMessageType() == MessageType::ConditionUpdate)
        held = list.Item(position);
    // The countdown comes before the kind test, so a pass of another kind and Event messages are
    // counted down too.
    message->FrameDeduct(deductFrameCount);
    if (!message->IsFit() || message->GetMessageType() == MessageType::Event ||
        message->GetUpdateType() != kind) {
        ++position;
        return ListWalk::Continue;
    }
    if (!held)
        held = list.Item(position);  // keeps it alive through its callback
    if (held->IsAutoDel()) {
        // Leaving the list first means that a dispatch or removal made inside the callback no
        // longer finds this entry.
        list.RemoveAt(position);
        ++mutations_;
        // Dropping the owner before the callback lets the callback schedule on the same owner
        // again. With allGos [A, B], A's last one-shot leaves [B]. If its callback adds to A, a
        // new list is made, allGos becomes [B, A], and A is visited once more in this pass.
        if (owner && list.Count() == 0)
            DropOwner(*owner);  // `list` is gone from here on
        FireInPass(*held);
        Recycle(held);
        return ListWalk::End;
    }
    FireInPass(*held);
    // Reached after a callback that threw as well, since the error was caught. From the callback
    // on, this path leaves `list` alone, because the callback may have destroyed it.
    held->Revert();
    ++position;
    return ListWalk::Continue;
}

void ThreadHandle::run(MessageUpdateType kind) {
    if (parse)
        return;
    // A one-shot that ends this walk ends it for the global list only; the owner lists below still
    // get their turn.
    for (int32_t i = 0; i < lisGlobalMsgs.Count();) {
        if (WalkStep(lisGlobalMsgs, i, kind, nullptr) == ListWalk::End)
            break;
    }
    if (dicMsgs.empty())
        return;
    // Dropping an owner shifts the later ones down, so the index steps back when another owner has
    // moved into its place. With [A, B, C] and g at 0, losing A gives [B, C]; position 0 now holds
    // B, g becomes -1, the loop raises it to 0, and B is visited. If a callback for B at position
    // 1 drops A instead, C moves to position 1 and is reached the same way.
    for (int32_t g = 0; g < allGos.Count(); ++g) {
        // A copy, because the callbacks and DropOwner can change allGos while this owner is in
        // use.
        const MessageOwner owner = allGos.Item(g);
        if (!IsOwnerAlive(owner)) {
            // Its messages would fire on a dead object: drop them with the list.
            // The owner that moves into this position is still visited.
            DropOwnerAndMessages(owner);
            // Cancels the loop's own step, so the same position is read again.
            --g;
            continue;
        }
        for (int32_t i = 0;;) {
            MessageList* list = FindList(owner);  // a callback may have dropped it
            if (!list || i >= list->Count())
                break;
            if (WalkStep(*list, i, kind, &owner) == ListWalk::End)
                break;
        }
        // A list its last one-shot emptied left with its owner (or a callback
        // dropped an owner before it): the owner now in this position has not
        // been visited in this pass.
        if (g < allGos.Count() && !(allGos.Item(g) == owner))
            --g;
    }
}

// ---- admission ---------------------------------------------------------------

bool ThreadHandle::AdmitAgainst(MessageList& list, const MessagePtr& message, bool global) {
    // Immunity is tested against the whole list before anything changes, so a refused newcomer
    // goes to the pool and leaves the list exactly as it was.
    IMessage* newcomer = message.get();
    for (int32_t i = 0; i < list.Count(); ++i) {
        const MessagePtr& listed = list.Item(i);
        if (listed && newcomer->IsImmuneNexus(listed.get())) {
            Recycle(message);
            return false;
        }
    }
    // With nothing listed there is nothing to rebuild, so neither the log line nor the change
    // count is touched.
    if (list.Count() == 0)
        return true;

    bool absorbed = false;
    // This buffer is a member shared by all admissions of the scheduler. An admission started from
    // inside this loop would overwrite it, so the relation tests must not add messages.
    arrTargetMsg.Clear();
    for (int32_t i = 0; i < list.Count(); ++i) {
        const MessagePtr listed = list.Item(i);
        if (!listed)
            continue;
        // An excluded message is gone at once and takes no part in the cover and superposition
        // tests. Suppose [A, B, C] is listed and newcomer N excludes A, covers B and is itself
        // named by the superposition test against C. A is recycled, B is marked and kept, N goes
        // to the pool, the list becomes [B, C] and the result is false.
        if (newcomer->IsExcludeNexus(listed.get())) {
            Recycle(listed);
            continue;
        }
        // A covered message is only marked; it keeps its place in the list.
        newcomer->IsCoverNexs(listed.get(), [](IMessage* covered) { covered->SetCovered(true); });
        bool removeListed = false;
        // The test hands back the message that has to go, which may be the newcomer or the listed
        // one.
        newcomer->IsSuperpositionNexus(listed.get(), [&](IMessage* target) {
            if (target == newcomer) {
                // Several listed messages may absorb the newcomer, but it must enter the pool only
                // once. The loop still runs to the end, so the remaining messages are excluded or
                // covered as usual.
                if (!absorbed)
                    Recycle(message);
                absorbed = true;
            } else if (target == listed.get()) {
                removeListed = true;
            }
        });
        if (removeListed) {
            Recycle(listed);
        } else {
            arrTargetMsg.Add(listed);
        }
    }
    if (global)
        LogRebuild(list.Count());
    list.Clear();
    // The survivors return in their old order. The newcomer is not among them: the caller appends
    // it when the result is true.
    list.AddRange(arrTargetMsg);
    arrTargetMsg.Clear();
    ++mutations_;
    return !absorbed;
}

bool ThreadHandle::ExcuteMsgNexus(const MessagePtr& message) {
    if (!isExsitNexus)
        return true;
    return AdmitAgainst(lisGlobalMsgs, message, true);
}

bool ThreadHandle::ExcuteMsgNexus(const MessageOwner& owner, const MessagePtr& message) {
    if (!isExsitNexus)
        return true;
    // An owner without a list has nothing to compare with, so its first message is admitted.
    MessageList* list = FindList(owner);
    if (!list)
        return true;
    const bool admitted = AdmitAgainst(*list, message, false);
    // The newcomer may have pushed out every listed message. The owner is dropped to keep the rule
    // that no empty list stays, and AddEventHandle then lists it anew at the end of allGos.
    if (list->Count() == 0)
        DropOwner(owner);
    return admitted;
}

void ThreadHandle::AddGlobalEventHandle(const MessagePtr& message) {
    if (!message)
        return;
    // A message turned away here is already back in the pool, so the caller should not go on using
    // it.
    if (!ExcuteMsgNexus(message))
        return;
    lisGlobalMsgs.Add(message);
    ++mutations_;
}

void ThreadHandle::AddEventHandle(const MessageOwner& owner, const MessagePtr& message) {
    if (!IsOwnerAlive(owner) || !message)
        return;
    if (!ExcuteMsgNexus(owner, message))
        return;
    // Looked up only after admission, which may have dropped the owner's old list.
    if (MessageList* list = FindList(owner)) {
        list->Add(message);
    } else {
        // The new list starts with the message already in it, and the owner joins allGos in the
        // same step to keep the two in line.
        dicMsgs.emplace(owner, MessageList(message, 100, 50));
        allGos.Add(owner);
    }
    ++mutations_;
}

// ---- removal -----------------------------------------------------------------

template <typename Match>
bool ThreadHandle::RemoveRebuild(MessageList& list, Match match) {
    // One compaction pass: the matches go back to the pool in list order, the
    // rest keep their order.
    const int32_t before = list.Count();
    // Messages enter the pool while the list is being compacted, so returning one must not reach
    // back into this list.
    const int32_t removed = list.RemoveWhere([&](const MessagePtr& message) {
        if (!message || !match(*message))
            return false;
        Recycle(message);
        return true;
    });
    // Owner lists are rebuilt without a log line. For the global list it is written even when
    // nothing matched.
    if (&list == &lisGlobalMsgs)
        LogRebuild(before);
    // Counted even when nothing was removed; a running dispatch then merely checks the list once
    // more.
    ++mutations_;
    return removed > 0;
}

void ThreadHandle::RemoveEventHandle(const MessagePtr& message) {
    if (!message)
        return;
    // Unlike the form with an owner, a message that was not listed is not put into the pool.
    if (lisGlobalMsgs.Remove(message)) {
        ++mutations_;
        Recycle(message);
    }
}

bool ThreadHandle::RemoveEvtByName(const std::string& eventName) {
    if (eventName.empty() || lisGlobalMsgs.Count() == 0)
        return false;
    // One compaction pass (no log line, unlike the rebuilding removals).
    const int32_t removed = lisGlobalMsgs.RemoveWhere([&](const MessagePtr& message) {
        if (!message || !TextIs(message->GetEventName(), eventName))
            return false;
        Recycle(message);
        return true;
    });
    if (removed == 0)
        return false;
    // Advanced only when something left, unlike in RemoveRebuild.
    ++mutations_;
    return true;
}

bool ThreadHandle::RemoveEvtByTag(const std::string& tag) {
    if (tag.empty() || lisGlobalMsgs.Count() == 0)
        return false;
    return RemoveRebuild(lisGlobalMsgs, [&](const IMessage& m) { return TextIs(m.GetTag(), tag); });
}

// Removes just the first match in list order; later messages of the same name stay.
bool ThreadHandle::RemoveOnceEvtByName(const std::string& eventName) {
    if (eventName.empty())
        return false;
    for (int32_t i = 0; i < lisGlobalMsgs.Count(); ++i) {
        // A copy of the pointer, so the message outlives its removal from the list.
        const MessagePtr message = lisGlobalMsgs.Item(i);
        if (message && TextIs(message->GetEventName(), eventName)) {
            Recycle(message);
            lisGlobalMsgs.RemoveAt(i);
            ++mutations_;
            return true;
        }
    }
    return false;
}

// Stops at the first message with this id, while RemoveEventBySessionId for an owner removes all
// that carry it.
bool ThreadHandle::RemoveGlobalEventBySessionId(int32_t sessionId) {
    for (int32_t i = 0; i < lisGlobalMsgs.Count(); ++i) {
        const MessagePtr message = lisGlobalMsgs.Item(i);
        if (message && message->GetInstanceId() == sessionId) {
            Recycle(message);
            lisGlobalMsgs.RemoveAt(i);
            ++mutations_;
            return true;
        }
    }
    return false;
}

void ThreadHandle::RemoveEventHandle(const MessageOwner& owner, const MessagePtr& message) {
    if (!IsOwnerAlive(owner) || !message)
        return;
    if (MessageList* list = FindList(owner)) {
        if (list->Remove(message))
            ++mutations_;
        // Checked even when the message was not found, and done last because `list` is gone after
        // the drop.
        if (list->Count() == 0)
            DropOwner(owner);
    }
    Recycle(message);
}

bool ThreadHandle::RemoveEvtByName(const MessageOwner& owner, const std::string& eventName) {
    if (!IsOwnerAlive(owner) || eventName.empty())
        return false;
    MessageList* list = FindList(owner);
    if (!list)
        return false;
    const bool any =
        RemoveRebuild(*list, [&](const IMessage& m) { return TextIs(m.GetEventName(), eventName); });
    // The check has to follow the rebuild: dropping the owner inside it would destroy the list
    // being compacted.
    if (list->Count() == 0)
        DropOwner(owner);
    return any;
}

bool ThreadHandle::RemoveEvtByTag(const MessageOwner& owner, const std::string& tag) {
    if (!IsOwnerAlive(owner) || tag.empty())
        return false;
    MessageList* list = FindList(owner);
    if (!list)
        return false;
    const bool any = RemoveRebuild(*list, [&](const IMessage& m) { return TextIs(m.GetTag(), tag); });
    if (list->Count() == 0)
        DropOwner(owner);
    return any;
}

bool ThreadHandle::RemoveOnceEvtByName(const MessageOwner& owner, const std::string& eventName) {
    if (!IsOwnerAlive(owner) || eventName.empty())
        return false;
    MessageList* list = FindList(owner);
    if (!list)
        return false;
    for (int32_t i = 0; i < list->Count(); ++i) {
        const MessagePtr message = list->Item(i);
        if (message && TextIs(message->GetEventName(), eventName)) {
            Recycle(message);
            list->RemoveAt(i);
            ++mutations_;
            // Must be the last use of `list` before returning.
            if (list->Count() == 0)
                DropOwner(owner);
            return true;
        }
    }
    return false;
}

bool ThreadHandle::RemoveEventBySessionId(const MessageOwner& owner, int32_t sessionId) {
    if (!IsOwnerAlive(owner))
        return false;
    MessageList* list = FindList(owner);
    if (!list)
        return false;
    const bool any = RemoveRebuild(*list, [&](const IMessage& m) { return m.GetInstanceId() == sessionId; });
    if (list->Count() == 0)
        DropOwner(owner);
    return any;
}

// ---- dispatch ----------------------------------------------------------------

template <typename Match, typename Fire>
bool ThreadHandle::DispatchRebuild(const MessageOwner* owner, Match match, Fire fire) {
    // A null owner stands for the global list here and in the lambdas below, which look the list
    // up anew because a callback may have dropped it.
    MessageList* list = ListOf(owner);
    if (!list || list->Count() == 0)
        return false;
    // The walk covers the messages listed at the start. Callbacks should leave
    // the list alone; if they do not, a message they removed is not fired and
    // one they added is kept.
    std::vector<MessagePtr> snapshot;
    snapshot.reserve(static_cast<size_t>(list->Count()));
    for (int32_t i = 0; i < list->Count(); ++i)
        snapshot.push_back(list->Item(i));
    // `stamp` is the change count at the start and `seen` the count for which `listed` was last
    // filled. From 10, a callback that adds a message raises it to 11: the set is built once,
    // `seen` becomes 11, and later checks reuse the set until the count moves again.
    const uint64_t stamp = mutations_;
    uint64_t seen = stamp;
    std::unordered_set<const IMessage*> listed;  // filled only once callbacks changed the lists
    auto stillListed = [&](const MessagePtr& message) {
        if (mutations_ == stamp)
            return true;
        if (mutations_ != seen) {
            listed.clear();
            // If the owner was dropped the set stays empty, so none of the remaining messages
            // fires.
            if (const MessageList* current = ListOf(owner)) {
                for (int32_t i = 0; i < current->Count(); ++i)
                    listed.insert(current->Item(i).get());
            }
            seen = mutations_;
        }
        return listed.count(message.get()) > 0;
    };

    // Fired one-shots leave the list in one compaction pass at the end (each
    // takes out its first remaining occurrence, so a message re-added by a
    // callback stays); they are back in the pool right after their own callback.
    std::unordered_map<const IMessage*, int32_t> leaving;
    auto compact = [&] {
        // Runs even when nothing fired, so a dispatch without a match on a filled global list
        // still writes the log line.
        MessageList* current = ListOf(owner);
        if (!owner && current)
            LogRebuild(current->Count());
        if (!current)
            return;
        if (!leaving.empty()) {
            current->RemoveWhere([&](const MessagePtr& message) {
                // The number is how many entries of this message have still to go. With one firing
                // of m and the list [m, x, m], the first m is removed and brings it to 0, so [x,
                // m] remains.
                auto found = leaving.find(message.get());
                if (found == leaving.end() || found->second == 0)
                    return false;
                --found->second;
                return true;
            });
        }
        // Lets an outer dispatch, whose callback started this one, see that the list has changed.
        ++mutations_;
        if (owner && current->Count() == 0)
            DropOwner(*owner);
    };

    // A fired one-shot leaves (back in the pool at once); a repeating one is reset.
    auto settle = [&](const MessagePtr& message) {
        // Asked after the callback, whereas a pass asks before it.
        if (message->IsAutoDel()) {
            ++leaving[message.get()];
            Recycle(message);
        } else {
            message->Revert();
        }
    };
    bool fired = false;
    const MessagePtr* firing = nullptr;
    try {
        for (const MessagePtr& message : snapshot) {
            // Being listed is tested before the message is asked anything, because one removed by
            // a callback may already be back in the pool.
            if (!message || !stillListed(message))
                continue;
            // Dispatch does not count down; it only asks whether the message is fit at this
            // moment.
            if (!message->IsFit() || !match(*message))
                continue;
            fired = true;
            // Set only while the callback runs, so the handler below settles the message whose
            // callback threw and does not settle one a second time.
            firing = &message;
            fire(*message);
            firing = nullptr;
            settle(message);
        }
    } catch (...) {
        // The list is left compacted before the error passes on.
        if (firing)
            settle(*firing);
        compact();
        throw;
    }
    compact();
    return fired;
}

// Fires the first fitting match in list order and stops there. No snapshot is needed, because the
// list is not walked further after the callback.
template <typename Match>
bool ThreadHandle::DispatchOnce(const MessageOwner* owner, Match match) {
    MessageList* list = ListOf(owner);
    if (!list)
        return false;
    for (int32_t i = 0; i < list->Count(); ++i) {
        const MessagePtr message = list->Item(i);
        if (!message || !message->IsFit() || !match(*message))
            continue;
        message->DoEvent();
        if (message->IsAutoDel()) {
            Recycle(message);
            // The callback may have dropped the owner or removed the message itself; then there is
            // no list, or Remove finds nothing and the count stays as it is.
            if (MessageList* current = ListOf(owner)) {
                if (current->Remove(message))
                    ++mutations_;
                if (owner && current->Count() == 0)
                    DropOwner(*owner);
            }
        } else {
            message->Revert();
        }
        return true;
    }
    return false;
}

bool ThreadHandle::DispatchGlobalEvent(const std::string& eventName) {
    if (eventName.empty())
        return false;
    // Every fitting message of this name fires, in list order; the Once form stops after the
    // first.
    return DispatchRebuild(
        nullptr, [&](const IMessage& m) { return TextIs(m.GetEventName(), eventName); },
        [](IMessage& m) { m.DoEvent(); });
}

bool ThreadHandle::DispatchGlobalOnceEvent(const std::string& eventName) {
    if (eventName.empty())
        return false;
    return DispatchOnce(nullptr, [&](const IMessage& m) { return TextIs(m.GetEventName(), eventName); });
}

// All fitting messages with this id receive the same packet. A ServerMessage answers the
// comparison with its session id.
bool ThreadHandle::DispatchGlobalEvent(int32_t sessionId, const NetPacketPtr& packet) {
    return DispatchRebuild(
        nullptr, [&](const IMessage& m) { return m.GetInstanceId() == sessionId; },
        [&](IMessage& m) { m.DoEvent(packet); });
}

bool ThreadHandle::DispatchEvent(const MessageOwner& owner, const std::string& eventName) {
    if (!IsOwnerAlive(owner) || eventName.empty())
        return false;
    return DispatchRebuild(
        &owner, [&](const IMessage& m) { return TextIs(m.GetEventName(), eventName); },
        [](IMessage& m) { m.DoEvent(); });
}

bool ThreadHandle::DispatchOnceEvent(const MessageOwner& owner, const std::string& eventName) {
    if (!IsOwnerAlive(owner) || eventName.empty())
        return false;
    return DispatchOnce(&owner, [&](const IMessage& m) { return TextIs(m.GetEventName(), eventName); });
}

bool ThreadHandle::DispatchEvent(const MessageOwner& owner, int32_t sessionId, uint8_t messageByte,
                                 const std::vector<uint8_t>& received) {
    if (!IsOwnerAlive(owner))
        return false;
    // Callbacks get the message byte first and a copy of the received bytes second. The values are
    // built once and serve all the matches.
    const std::vector<std::any> values{std::any(messageByte), std::any(received)};
    return DispatchRebuild(
        &owner, [&](const IMessage& m) { return m.GetInstanceId() == sessionId; },
        [&](IMessage& m) { m.DoEvent(values); });
}

// ---- counts ------------------------------------------------------------------

namespace {

// Counts messages whether or not they are fit to fire. One-shots already fired by a running
// dispatch still count until its final compaction.
template <typename Match>
int32_t CountIn(const TesselArray<MessagePtr>* list, Match match) {
    if (!list)
        return 0;
    int32_t count = 0;
    for (int32_t i = 0; i < list->Count(); ++i) {
        const MessagePtr& message = list->Item(i);
        if (message && match(*message))
            ++count;
    }
    return count;
}

}  // namespace

// Removal and dispatch turn an empty name away, but here it counts the messages whose name is
// present and empty.
int32_t ThreadHandle::GetEvtCountByName(const std::string& eventName) const {
    return CountIn(&lisGlobalMsgs, [&](const IMessage& m) { return TextIs(m.GetEventName(), eventName); });
}
int32_t ThreadHandle::GetEvtCountById(const std::string& id) const {
    return CountIn(&lisGlobalMsgs, [&](const IMessage& m) { return TextIs(m.GetId(), id); });
}
int32_t ThreadHandle::GetEvtCountByTag(const std::string& tag) const {
    return CountIn(&lisGlobalMsgs, [&](const IMessage& m) { return TextIs(m.GetTag(), tag); });
}
int32_t ThreadHandle::GetEvtCount() const {
    // The plain length of the list, so an empty entry would count here though the filtered counts
    // skip it.
    return lisGlobalMsgs.Count();
}

int32_t ThreadHandle::GetEvtCountByName(const MessageOwner& owner, const std::string& eventName) const {
    // A destroyed owner counts as zero even while its list still waits for the next pass to drop
    // it.
    if (!IsOwnerAlive(owner))
        return 0;
    return CountIn(FindList(owner), [&](const IMessage& m) { return TextIs(m.GetEventName(), eventName); });
}
int32_t ThreadHandle::GetEvtCountById(const MessageOwner& owner, const std::string& id) const {
    if (!IsOwnerAlive(owner))
        return 0;
    return CountIn(FindList(owner), [&](const IMessage& m) { return TextIs(m.GetId(), id); });
}
int32_t ThreadHandle::GetEvtCountByTag(const MessageOwner& owner, const std::string& tag) const {
    if (!IsOwnerAlive(owner))
        return 0;
    return CountIn(FindList(owner), [&](const IMessage& m) { return TextIs(m.GetTag(), tag); });
}

}  // namespace TesselFrameWork
