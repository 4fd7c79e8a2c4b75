// An engine request that finishes on a later frame (archive opens, asset
// loads, scene loads). isDone turns true, and the request's work is done, the
// first time it is asked once the request is ready: by default on any frame
// after the one it was made on. Routines wait with
// WaitUntil{[r] { return r->isDone(); }}. Main thread only.
#pragma once

namespace Engine {

class AsyncOperation {
  public:
    AsyncOperation();
    virtual ~AsyncOperation() = default;
    bool isDone();
    float progress() const { return done_ ? 1.0f : 0.0f; }

  protected:
    // Whether the request may finish now.
    virtual bool Ready() const;
    virtual void Complete() {}

  private:
    int startFrame_;
    bool done_ = false;
};

}  // namespace Engine
