// A message scheduler: pooled messages in one global list and one list per
// owning scene object, fired by passes that the code driving it triggers.
//
// Pass rules: every visited message is counted down by one, then fires when it
// is due, not an Event message and of the pass's kind. A fired one-shot leaves
// the list before its callback and returns to the pool after it, and ends the
// walk of its list for this pass, so at most one one-shot fires per list per
// pass. A repeating message is reset after firing and the walk goes on.
// Messages a callback appends are visited later in the same pass.
//
// Owners are checked when an operation names them; a pass drops the list of an
// owner whose scene object is gone (its messages go back to the pool unfired).
//
// Not thread-safe: every operation and pass of one scheduler runs on one thread
// (the main thread for the main scheduler). Every removed message goes back to
// this scheduler's own pool, whichever pool it came from.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/containers/TesselArray.h"
#include "core/scheduler/IMessage.h"
#include "core/scheduler/MessageOwner.h"
#include "core/scheduler/MessagePool.h"

namespace TesselFrameWork {

class ThreadHandle {
  public:
    using MessageList = TesselArray<MessagePtr>;

    // No lists in use and no pool: passes do nothing, removed messages are dropped.
    ThreadHandle();
    // A null pool makes the scheduler build its own with the four factories.
    ThreadHandle(bool isExsitNexus, std::shared_ptr<MessagePool> pool);
    virtual ~ThreadHandle();

    // One pass of kind Update.
    virtual void Update();

    // Global list.
    void AddGlobalEventHandle(const MessagePtr& message);
    void RemoveEventHandle(const MessagePtr& message);
    bool RemoveEvtByName(const std::string& eventName);
    bool RemoveEvtByTag(const std::string& tag);
    bool RemoveOnceEvtByName(const std::string& eventName);
    bool DispatchGlobalEvent(const std::string& eventName);
    bool DispatchGlobalOnceEvent(const std::string& eventName);
    bool DispatchGlobalEvent(int32_t sessionId, const NetPacketPtr& packet);
    bool RemoveGlobalEventBySessionId(int32_t sessionId);
    int32_t GetEvtCountByName(const std::string& eventName) const;
    int32_t GetEvtCountById(const std::string& id) const;
    int32_t GetEvtCountByTag(const std::string& tag) const;
    int32_t GetEvtCount() const;

    // Per-owner lists; a null or destroyed owner makes each do nothing (false, 0).
    void AddEventHandle(const MessageOwner& owner, const MessagePtr& message);
    // Returns the message to the pool whether or not the owner listed it.
    void RemoveEventHandle(const MessageOwner& owner, const MessagePtr& message);
    bool RemoveEvtByName(const MessageOwner& owner, const std::string& eventName);
    bool RemoveEvtByTag(const MessageOwner& owner, const std::string& tag);
    bool RemoveOnceEvtByName(const MessageOwner& owner, const std::string& eventName);
    bool DispatchEvent(const MessageOwner& owner, const std::string& eventName);
    bool DispatchOnceEvent(const MessageOwner& owner, const std::string& eventName);
    bool DispatchEvent(const MessageOwner& owner, int32_t sessionId, uint8_t messageByte,
                       const std::vector<uint8_t>& received);
    bool RemoveEventBySessionId(const MessageOwner& owner, int32_t sessionId);
    int32_t GetEvtCountByName(const MessageOwner& owner, const std::string& eventName) const;
    int32_t GetEvtCountById(const MessageOwner& owner, const std::string& id) const;
    int32_t GetEvtCountByTag(const MessageOwner& owner, const std::string& tag) const;

    // Number of owners with a list (for tests and diagnostics).
    int32_t GetOwnerCount() const { return allGos.Count(); }

    std::shared_ptr<MessagePool> mPoolMessage;
    static constexpr int32_t deductFrameCount = 1;
    // Pause flag: while set, passes do nothing; other operations still work.
    bool parse = false;
    MessageList lisGlobalMsgs;

  protected:
    // One pass of the given kind over the global list, then the owner lists.
    void run(MessageUpdateType kind);

    bool isExsitNexus = false;
    std::unordered_map<MessageOwner, MessageList, MessageOwnerHash> dicMsgs;
    TesselArray<MessageOwner> allGos;
    MessageList arrTargetMsg;

  private:
    enum class ListWalk { Continue, End };
    ListWalk WalkStep(MessageList& list, int32_t& position, MessageUpdateType kind,
                      const MessageOwner* owner);

    bool ExcuteMsgNexus(const MessagePtr& message);
    bool ExcuteMsgNexus(const MessageOwner& owner, const MessagePtr& message);
    // Rebuilds `list` from the messages that survive the newcomer; false when it is refused or absorbed.
    bool AdmitAgainst(MessageList& list, const MessagePtr& message, bool global);

    void Recycle(const MessagePtr& message);
    void DropOwner(const MessageOwner& owner);
    void DropOwnerAndMessages(const MessageOwner& owner);
    MessageList* FindList(const MessageOwner& owner);
    const MessageList* FindList(const MessageOwner& owner) const;
    void LogRebuild(int32_t count) const;

    // Fires every fitting message of `list` (as it is at the start) that `match`
    // accepts; fired one-shots leave the list and go back to the pool.
    template <typename Match, typename Fire>
    bool DispatchRebuild(const MessageOwner* owner, Match match, Fire fire);
    template <typename Match>
    bool RemoveRebuild(MessageList& list, Match match);
    template <typename Match>
    bool DispatchOnce(const MessageOwner* owner, Match match);

    MessageList* ListOf(const MessageOwner* owner) { return owner ? FindList(*owner) : &lisGlobalMsgs; }

    // Counts list changes, so a rebuilding dispatch can tell whether its
    // callbacks touched the lists.
    uint64_t mutations_ = 0;
};

}  // namespace TesselFrameWork
