/*
 * Paces frames on the steady clock: each call sleeps until a stored due time, moves that time on
 * by one frame and returns the seconds measured since the previous call.
 */
#include "platform/player/FrameClock.h"

#include <thread>

#include "platform/app/Application.h"

namespace Engine {

double RealTimeClock::NextFrame() {
    const auto frame = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / Application::EffectiveFrameRate()));
    if (!started_) {
        started_ = true;
        last_ = Clock::now();
        due_ = last_ + frame;
        return std::chrono::duration<double>(frame).count();
    }
    auto now = Clock::now();
    if (now < due_) {
        std::this_thread::sleep_until(due_);
        now = Clock::now();
    }
    // A late frame does not make the next ones hurry to catch up.
    due_ += frame;
    // At 0.1 s per frame, waking at 0.35 for a frame due at 0.1 gives 0.2, already past, so the
    // next is due at 0.45.
    if (due_ < now)
        due_ = now + frame;
    const double elapsed = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    return elapsed;
}

}  // namespace Engine
