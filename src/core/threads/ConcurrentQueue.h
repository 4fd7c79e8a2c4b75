// A first-in-first-out queue safe for any number of producers and consumers.
// Once closed it drops what it holds and refuses new items for good: that is
// how the worker's queues are "gone" after disposal.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <utility>

namespace TesselFrameWork {

template <typename T>
class ConcurrentQueue {
  public:
    // False once the queue is closed; the item is then dropped.
    bool Enqueue(T item) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (closed_)
            return false;
        items_.push_back(std::move(item));
        return true;
    }

    // Takes the oldest item; false when the queue is empty or closed.
    bool TryDequeue(T& out) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (closed_ || items_.empty())
            return false;
        out = std::move(items_.front());
        items_.pop_front();
        return true;
    }

    std::size_t Count() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return items_.size();
    }

    bool IsEmpty() const { return Count() == 0; }

    bool IsClosed() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return closed_;
    }

    // Drops every queued item and refuses new ones from now on. The items are
    // destroyed outside the lock, so their destructors may use the queue.
    void Close() {
        std::deque<T> dropped;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closed_ = true;
            dropped.swap(items_);
        }
    }

  private:
    mutable std::mutex mutex_;
    std::deque<T> items_;
    bool closed_ = false;
};

}  // namespace TesselFrameWork
