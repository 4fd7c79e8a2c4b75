/*
 * Passes tasks to the shared thread pool, where each runs under one process-wide lock, so they
 * never overlap however many pool threads are free. A delayed task first travels as a message of
 * the main scheduler and reaches the pool when that message fires. AddTask works only while a
 * scheduler is installed, from construction until Dispos.
 */
#include "core/threads/MultiThread.h"

#include <chrono>
#include <exception>
#include <memory>
#include <thread>

#include "core/scheduler/MessageHandle.h"
#include "core/threads/ThreadPool.h"
#include "platform/log/Logger.h"

namespace TesselFrameWork {

namespace {

void RunUnderLock(const std::function<void()>& task) {
    // Held for the whole task, so a task must not take locker() itself: the mutex is not
    // recursive. Tasks waiting here each occupy a pool thread.
    std::lock_guard<std::mutex> lock(MultiThread::locker());
    try {
        task();
    } catch (const std::exception& e) {
        Engine::Logger::Instance().Error(e.what());
    } catch (...) {
        Engine::Logger::Instance().Error("unknown exception");
    }
}

void HandToPool(std::function<void()> task) {
    // The lock is made before the pool, so it outlives the pool's last items at exit.
    MultiThread::locker();
    ThreadPool::Shared().QueueUserWorkItem([task = std::move(task)] { RunUnderLock(task); });
}

}  // namespace

std::mutex& MultiThread::locker() {
    static std::mutex lock;
    return lock;
}

MultiThread::MultiThread(int32_t _interval) : mThreadInterval(_interval) {
    Install(std::make_shared<ThreadHandle>(false, nullptr));
    initialized = true;
}

void MultiThread::AddTask(float delay, std::function<void()> task) {
    ThreadHandle* worker = instance.get();  // never made on demand here
    if (!worker || !task)
        return;
    // If the main scheduler, the message pool or a message is not to be had, the delayed task is
    // dropped without notice.
    if (delay > 0) {
        MessageHandle* main = Singleton<MessageHandle>::Instance();
        if (!main || !worker->mPoolMessage)
            return;
        MessagePtr message = worker->mPoolMessage->PutOut("FrameMessage");
        if (!message)
            return;
        message->SetMsgData(
            EVENT_NAME, delay, "", "DelayMsg", [task] { HandToPool(task); }, true, MessageUpdateType::Update,
            nullptr, "", "", "", "");
        main->AddGlobalEventHandle(message);
        return;
    }
    HandToPool(std::move(task));
}

void MultiThread::Dispos() {
    isRunning = false;
    if (instance) {
        // Paused while instance still points to it, before Retire takes it away.
        instance->parse = true;
        Retire();
    }
}

void MultiThread::run() {
    while (isRunning) {
        if (ThreadHandle* worker = instance.get())
            worker->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(mThreadInterval));
    }
}

}  // namespace TesselFrameWork
