// Script-made task runner: runs actions on the platform's thread pool one at
// a time under one process-wide lock, optionally after a delay of main
// scheduler passes (frames). Constructing it installs a scheduler of its own
// as Singleton<ThreadHandle>'s instance (a second construction replaces it);
// nothing pumps that scheduler. The framework itself does not use this class.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

#include "core/scheduler/ThreadHandle.h"
#include "core/singleton/Singleton.h"

namespace TesselFrameWork {

class MultiThread : public Singleton<ThreadHandle> {
  public:
    static constexpr const char* EVENT_NAME = "MultiThread.ExecuteTask";

    explicit MultiThread(int32_t _interval);

    int32_t mThreadInterval = 0;
    bool isRunning = false;  // nothing sets it

    // Main thread. Nothing when no worker scheduler is installed. With a delay
    // above 0 the task is handed to the pool by a frame message of the main
    // scheduler after that many passes; otherwise at once.
    void AddTask(float delay, std::function<void()> task);
    void AddTask(std::function<void()> task) { AddTask(0, std::move(task)); }

    // Clears isRunning; pauses the installed worker scheduler and removes it
    // from the singleton (which then yields null until the next construction).
    void Dispos() override;

    // Serialises every MultiThread task of the process.
    static std::mutex& locker();

  private:
    // Pumps the worker scheduler while isRunning; never started.
    void run();
};

}  // namespace TesselFrameWork
