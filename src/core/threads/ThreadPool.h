// The platform's thread pool: a few threads that run queued work items in
// the order they were queued (several at once when several threads are
// free). Any thread may queue. The process's pool is made on first use and
// joins its threads at exit, after finishing what is queued.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace TesselFrameWork {

class ThreadPool {
  public:
    explicit ThreadPool(std::size_t threads);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // The item must catch its own exceptions; one that escapes is dropped.
    void QueueUserWorkItem(std::function<void()> item);

    static ThreadPool& Shared();

  private:
    void Work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> items_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace TesselFrameWork
