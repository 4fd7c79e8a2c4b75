/*
 * Runs queued items on a fixed set of threads that share one deque, guarded by mutex_. On
 * destruction the threads first empty the deque, then leave Work and are joined.
 */
#include "core/threads/ThreadPool.h"

#include <utility>

namespace TesselFrameWork {

ThreadPool::ThreadPool(std::size_t threads) {
    if (threads == 0)
        threads = 1;
    for (std::size_t i = 0; i < threads; ++i)
        threads_.emplace_back([this] { Work(); });
}

ThreadPool::~ThreadPool() {
    {
        // Set under the mutex, so a thread between its test and its sleep cannot miss the wake.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void ThreadPool::QueueUserWorkItem(std::function<void()> item) {
    if (!item)
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        items_.push_back(std::move(item));
    }
    wake_.notify_one();
}

ThreadPool& ThreadPool::Shared() {
    static ThreadPool pool(4);
    return pool;
}

void ThreadPool::Work() {
    while (true) {
        std::function<void()> item;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !items_.empty(); });
            if (items_.empty())
                return;  // stopping, nothing left
            item = std::move(items_.front());
            items_.pop_front();
        }
        // Runs with the mutex released, so other threads can queue and take items meanwhile.
        try {
            item();
        } catch (...) {
        }
    }
}

}  // namespace TesselFrameWork
