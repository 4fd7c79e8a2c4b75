/*
 * Keeps started routines in a list and resumes each one whose wait is met in the current pass. A
 * pass raises its counter, finds the innermost routine of each entry, tests its wait with Ready
 * and hands it to Resume, which climbs to the parent whenever a child finishes. Ending only marks
 * an entry; Compact erases it once depth_ is back to 0, because passes and resumes further up the
 * stack still hold Entry pointers.
 */
#include "platform/routine/RoutineRunner.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/log/Logger.h"
#include "platform/scene/Component.h"
#include "platform/time/Time.h"

namespace Engine {

namespace {

void LogRoutineError(const std::exception_ptr& error) {
    std::string message = "routine failed: ";
    try {
        // An exception_ptr gives no access to its message, so it is rethrown here to be caught by
        // type.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        message += e.what();
    } catch (...) {
        message += "unknown exception";
    }
    Logger::Instance().Write(LogType::Exception, message);
}

// Follows the child links down to the routine that holds the actual wait: if A awaits B and B
// awaits C, the result is C.
Routine::Handle Leaf(Routine::Handle top) {
    Routine::Handle h = top;
    while (h.promise().child)
        h = h.promise().child;
    return h;
}

}  // namespace

RoutineRunner& RoutineRunner::Get() {
    static RoutineRunner runner;
    return runner;
}

RoutineRunner::~RoutineRunner() {
    for (auto& entry : entries_) {
        if (entry->top && !entry->running)
            entry->top.destroy();
    }
}

RoutineHandle RoutineRunner::Start(Component& owner, Routine routine) {
    if (!routine.Valid())
        return {};
    auto entry = std::make_unique<Entry>();
    // Ids begin at 1, which leaves 0 to mean an empty handle.
    entry->id = nextId_++;
    entry->owner = &owner;
    entry->ownerLife = owner.weak_from_this();
    entry->top = routine.Release();
    Entry* raw = entry.get();
    // Listed and counted before the first step, so that a stop call made inside that step finds
    // the entry.
    entries_.push_back(std::move(entry));
    ++owner.routineCount_;
    Resume(*raw, raw->top);
    if (raw->ended) {
        if (depth_ == 0)
            Compact();
        return {};
    }
    return RoutineHandle{raw->id};
}

void RoutineRunner::Stop(RoutineHandle handle, const Component& owner) {
    if (!handle)
        return;
    for (auto& entry : entries_) {
        // The owner must match too, so a component cannot stop another's routine with its handle.
        if (entry->id == handle.id && entry->owner == &owner && !entry->ended) {
            End(*entry);
            break;
        }
    }
}

void RoutineRunner::StopAllOf(const Component& owner) {
    if (owner.routineCount_ == 0)
        return;
    for (auto& entry : entries_) {
        if (entry->owner == &owner && !entry->ended)
            End(*entry);
    }
}

void RoutineRunner::Clear() {
    for (auto& entry : entries_) {
        if (!entry->ended)
            End(*entry);
    }
    if (depth_ == 0)
        Compact();
}

void RoutineRunner::End(Entry& entry) {
    if (entry.ended)
        return;
    // Set before the frame is destroyed: destructors of the routine's locals may call back into a
    // stop, which then finds the entry already ended.
    entry.ended = true;
    // An expired ownerLife means the owner pointer no longer refers to an object, so its count is
    // left alone.
    if (entry.owner && !entry.ownerLife.expired())
        --entry.owner->routineCount_;
    // A routine that is running is destroyed by Resume once it suspends.
    if (!entry.running && entry.top) {
        auto top = entry.top;
        entry.top = {};
        top.destroy();
    }
}

bool RoutineRunner::Ready(Routine::promise_type& leaf, Pass pass) {
    const auto frame = static_cast<std::uint64_t>(Time::FrameCount());
    switch (leaf.wait) {
        case RoutineWait::FixedUpdate:
            // A wait begun at beat 5 stores 5 and is met in the fixed pass that raises the beat to
            // 6.
            return pass == Pass::Fixed && fixedBeat_ > leaf.waitMark;
        case RoutineWait::EndOfFrame:
            // RunPass raises the serial before its loop. A wait begun earlier in the frame at
            // serial 4 is met when the pass makes it 5; one begun during that pass stores 5 and
            // waits for 6.
            return pass == Pass::EndOfFrame && endSerial_ > leaf.waitMark;
        case RoutineWait::None:
        case RoutineWait::NextFrame:
            return pass == Pass::AfterUpdate && frame > leaf.waitMark;
        case RoutineWait::ScaledSeconds:
            return pass == Pass::AfterUpdate && frame > leaf.waitMark && Time::TimeSinceStart() >= leaf.due;
        case RoutineWait::RealSeconds:
            return pass == Pass::AfterUpdate && frame > leaf.waitMark &&
                   Time::RealtimeSinceStartup() >= leaf.due;
        case RoutineWait::Until:
        case RoutineWait::While: {
            if (pass != Pass::AfterUpdate || frame <= leaf.waitMark)
                return false;
            // An empty condition counts as false, so WaitUntil keeps waiting while WaitWhile
            // resumes in the next frame.
            const bool holds = leaf.condition && leaf.condition();
            return leaf.wait == RoutineWait::Until ? holds : !holds;
        }
        // Leaf stops at a promise without a child, so a routine waiting on its child is not the
        // one tested here.
        case RoutineWait::Child:
            return false;
    }
    return false;
}

void RoutineRunner::Resume(Entry& entry, Routine::Handle leaf) {
    // Keep the owner alive while its code runs, even if it destroys itself.
    auto keepOwner = entry.ownerLife.lock();
    if (!keepOwner) {
        End(entry);
        return;
    }
    ++depth_;
    entry.running = true;
    Routine::Handle h = leaf;
    for (;;) {
        h.promise().wait = RoutineWait::None;
        // Releases whatever the finished condition captured before the routine goes on.
        h.promise().condition = nullptr;
        h.resume();
        // Tested before done(), so that a child which stops its own routine and then finishes does
        // not resume its parent.
        if (entry.ended)
            break;  // stopped from inside
        if (!h.done())
            break;  // waits again
        auto error = h.promise().error;
        if (h == entry.top) {
            if (error)
                LogRoutineError(error);
            End(entry);
            break;
        }
        Routine::Handle parent = h.promise().parent;
        // Unlinked before the child is destroyed, or the parent's promise would later destroy the
        // same frame again.
        parent.promise().child = {};
        parent.promise().childError = error;
        h.destroy();
        // The loop now resumes the parent, whose await_resume rethrows childError at its co_await.
        h = parent;
    }
    entry.running = false;
    // End leaves the frame in place while running is set, since a coroutine may only be destroyed
    // when suspended. Destroying the top frame takes any remaining children with it.
    if (entry.ended && entry.top) {
        auto top = entry.top;
        entry.top = {};
        top.destroy();
    }
    --depth_;
}

void RoutineRunner::RunPass(Pass pass) {
    if (pass == Pass::Fixed)
        ++fixedBeat_;
    if (pass == Pass::EndOfFrame)
        ++endSerial_;
    ++depth_;
    // Routines started during the pass wait for the next one.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Entries are held by unique_ptr, so this pointer survives growth of the list when a
        // resumed routine starts another.
        Entry* entry = entries_[i].get();
        if (entry->ended || entry->running || !entry->top)
            continue;
        if (entry->ownerLife.expired()) {
            End(*entry);
            continue;
        }
        Routine::Handle leaf = Leaf(entry->top);
        bool ready = false;
        // Ready calls the condition of WaitUntil and WaitWhile; if it throws, only this routine
        // ends and the pass continues.
        try {
            ready = Ready(leaf.promise(), pass);
        } catch (...) {
            LogRoutineError(std::current_exception());
            End(*entry);
            continue;
        }
        if (ready)
            Resume(*entry, leaf);
    }
    --depth_;
    if (depth_ == 0)
        Compact();
}

void RoutineRunner::RunFixedStep() {
    RunPass(Pass::Fixed);
}
void RoutineRunner::RunAfterUpdate() {
    RunPass(Pass::AfterUpdate);
}
void RoutineRunner::RunEndOfFrame() {
    RunPass(Pass::EndOfFrame);
}

std::size_t RoutineRunner::Count() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->ended; }));
}

void RoutineRunner::Compact() {
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->ended && !e->running; });
}

}  // namespace Engine
