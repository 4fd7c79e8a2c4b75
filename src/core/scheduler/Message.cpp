/*
 * Holds a message's data, tests its relations to other messages and fires its callback. The
 * relation tests share ListNames, which looks for a message's id or tag in a comma-separated list;
 * cover and superposition report their hits through a callback. SetMsgData fills a message for a
 * use, DoEvent fires it, and Hide drops the callback; callbackVersion lets these overlap when a
 * callback refills or hides its own message.
 */
#include "core/scheduler/Message.h"

#include <string_view>

namespace TesselFrameWork {

namespace {

bool HasText(const OptText& text) {
    return text && !text->empty();
}

bool Names(std::string_view piece, const IMessage* message) {
    const OptText& id = message->GetId();
    const OptText& tag = message->GetTag();
    return (id && *id == piece) || (tag && *tag == piece);
}

}  // namespace

Message::Message() = default;

Message::Message(OptText id_, OptText tag_, MessageCallback callback)
    : id(std::move(id_)), tag(std::move(tag_)), doFunc(std::move(callback)) {}

Message::Message(OptText id_, OptText tag_, MessageCallback callback, bool autoDel_)
    : id(std::move(id_)), tag(std::move(tag_)), doFunc(std::move(callback)), autoDel(autoDel_) {}

Message::Message(OptText id_, OptText tag_, MessageCallback callback, bool autoDel_, OptText immune,
                 OptText exclude, OptText superposition, OptText cover)
    : id(std::move(id_)),
      tag(std::move(tag_)),
      immuneIds(std::move(immune)),
      excludeIds(std::move(exclude)),
      superpositionIds(std::move(superposition)),
      coverIds(std::move(cover)),
      isExsitNexus(true),
      doFunc(std::move(callback)),
      autoDel(autoDel_) {}

bool Message::ListNames(const OptText& list, const IMessage* message) {
    if (!list || !message)
        return false;
    // Pieces are compared exactly, without trimming: "a, b" yields "a" and " b", and "a,,b" has an
    // empty piece in the middle. The last piece has no comma, so substr takes all that is left.
    std::string_view rest(*list);
    while (true) {
        const size_t comma = rest.find(',');
        if (Names(rest.substr(0, comma), message))
            return true;
        if (comma == std::string_view::npos)
            return false;
        rest.remove_prefix(comma + 1);
    }
}

// Reads the other message's list, not this one's: true means that the other's immune list names
// this message.
bool Message::IsImmuneNexus(const IMessage* other) const {
    if (!other || (!isExsitNexus && !other->IsExsitNexus()))
        return false;
    // ListNames would treat an empty list as one empty piece and match an empty id or tag, so
    // empty lists are turned away first.
    if (!HasText(other->GetImmuneIds()))
        return false;
    return ListNames(other->GetImmuneIds(), this);
}

// One-directional, unlike the cover and superposition tests: only this message's own list and
// relation flag count.
bool Message::IsExcludeNexus(const IMessage* other) const {
    if (!other || !isExsitNexus || !HasText(excludeIds))
        return false;
    return ListNames(excludeIds, other);
}

// Tests both directions, so two messages that name each other give two reports, first this one and
// then the other. No covered mark is set here; that is left to the callback.
void Message::IsCoverNexs(IMessage* other, const NexusCallback& callback) {
    if (!other || (!isExsitNexus && !other->IsExsitNexus()))
        return;
    if (HasText(other->GetCoverIds()) && ListNames(other->GetCoverIds(), this) && callback)
        callback(this);
    if (HasText(coverIds) && ListNames(coverIds, other) && callback)
        callback(other);
}

void Message::IsSuperpositionNexus(IMessage* other, const NexusCallback& callback) {
    if (!other || (!isExsitNexus && !other->IsExsitNexus()))
        return;
    if (HasText(other->GetSuperpositionIds()) && ListNames(other->GetSuperpositionIds(), this)) {
        // The merge runs before the report, so the callback sees it done, and it runs even without
        // a callback. The message whose list matched is the survivor.
        Superpose(other, this);
        if (callback)
            callback(this);
    }
    if (HasText(superpositionIds) && ListNames(superpositionIds, other)) {
        Superpose(this, other);
        if (callback)
            callback(other);
    }
}

bool Message::Hide() {
    if (!mIsUsed)
        return false;
    mIsUsed = false;
    doFunc = nullptr;
    running = nullptr;
    // Tells a DoEvent still running further up the stack not to put the dropped callback back.
    ++callbackVersion;
    return true;
}

bool Message::Show() {
    if (mIsUsed)
        return false;
    mIsUsed = true;
    return true;
}

void Message::DoEvent() {
    if (!doFunc) {
        // Fired again from inside its own callback: the outer call holds it.
        if (running)
            (*running)();
        return;
    }
    // The callback may return this message to its pool or give it a new
    // callback, either of which drops doFunc: it runs from a local so the
    // callable outlives its own call, and goes back unless it was replaced.
    // Moving keeps a fire free of heap work (a copy would allocate).
    MessageCallback callback = std::move(doFunc);
    // A moved-from std::function has an unspecified value; clearing it makes a nested fire take
    // the branch above.
    doFunc = nullptr;
    // Restores from a destructor so that the callback also returns when it throws.
    struct PutBack {
        Message& message;
        MessageCallback& callback;
        MessageCallback* outer;
        uint32_t version;
        ~PutBack() {
            // If the version was 4 at the start and the callback calls SetMsgData, it is now 5,
            // and the new callback stays in place.
            if (message.callbackVersion != version)
                return;
            message.doFunc = std::move(callback);
            message.running = outer;
        }
    } putBack{*this, callback, running, callbackVersion};
    running = &callback;
    callback();
}

// The unnamed delay, pass kind and condition are ignored here; subclasses that need them store
// them after this call.
void Message::SetMsgData(const OptText& eventName_, float, const OptText& id_, const OptText& tag_,
                         MessageCallback callback, bool autoDel_, MessageUpdateType, TesselAction<bool>,
                         const OptText& immune, const OptText& exclude, const OptText& superposition,
                         const OptText& cover) {
    id = id_;
    eventName = eventName_;
    doFunc = std::move(callback);
    running = nullptr;
    ++callbackVersion;
    autoDel = autoDel_;
    tag = tag_;
    immuneIds = immune;
    excludeIds = exclude;
    superpositionIds = superposition;
    coverIds = cover;
    // The flag is raised but not lowered here. With four empty lists an earlier true remains, and
    // the HasText tests still keep those lists from matching.
    if (HasText(immune) || HasText(exclude) || HasText(superposition) || HasText(cover))
        isExsitNexus = true;
    // A pooled message starts each use uncovered and counting frames.
    isCovered = false;
    frameOrSecond = true;
}

}  // namespace TesselFrameWork
