// The record that travels with a load or a download: the success callback that
// receives the result, an error text, a time-out and a progress value with its
// listener. A value type: a loader reports into the copy it was handed, so
// results reach the requester only through the callbacks.
//
// A default-made record (all fields zero) is valid and common: it is done at
// once and, when asked, timed out at once. Main thread only.
#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "platform/time/Time.h"

namespace TesselFrameWork {

// The untyped view loaders see.
class IProgressData {
  public:
    virtual ~IProgressData() = default;
    virtual float progress() const = 0;
    virtual bool IsDone() = 0;
    virtual void UpdateProgress(float p) = 0;
    virtual bool IsTimeout() = 0;
    virtual bool IsError() = 0;
};

// The typed view, with the success callback.
template <class T>
class IProgress : public IProgressData {
  public:
    using SucCallback = std::function<void(T)>;
    virtual void set_sucCallback(SucCallback callback) = 0;
    virtual const SucCallback& sucCallback() const = 0;
    virtual void setError(std::string error) = 0;
    virtual bool DoSucCallback(T t) = 0;
};

template <class T>
class Progress final : public IProgress<T> {
  public:
    using SucCallback = typename IProgress<T>::SucCallback;

    // The zeroed record.
    Progress() = default;

    // A record whose time-out interval starts now.
    Progress(float inv, std::function<void(float)> progressFunc) {
        beginTime_ = static_cast<float>(Engine::Time::RealtimeSinceStartup());
        timeoutInv_ = inv;
        max_progress = 1.0f;
        updateProgressFunc = std::move(progressFunc);
    }

    float cur_progress = 0.0f;
    float max_progress = 0.0f;
    // Carried for callers; the record never calls it.
    std::function<void()> endCallback;
    std::function<void(const std::string&)> erroCallback;
    std::function<void()> timeoutCallback;
    std::function<void(float)> updateProgressFunc;

    void set_sucCallback(SucCallback callback) override { sucCallback_ = std::move(callback); }
    const SucCallback& sucCallback() const override { return sucCallback_; }
    void setError(std::string error) override { erro_ = std::move(error); }

    bool DoSucCallback(T t) override {
        if (!sucCallback_) {
            return false;
        }
        sucCallback_(std::move(t));
        return true;
    }

    float progress() const override { return cur_progress; }

    // Clamped to 0..1 (not-a-number counts as 0), stored, then reported.
    void UpdateProgress(float p) override {
        if (std::isnan(p) || p < 0.0f) {
            p = 0.0f;
        } else if (p > 1.0f) {
            p = 1.0f;
        }
        cur_progress = p;
        if (updateProgressFunc) {
            updateProgressFunc(p);
        }
    }

    // Calls the time-out callback each time it is asked once the interval has passed.
    bool IsTimeout() override {
        const float now = static_cast<float>(Engine::Time::RealtimeSinceStartup());
        if (now - beginTime_ >= timeoutInv_) {
            if (timeoutCallback) {
                isExecuteException_ = true;
                timeoutCallback();
            }
            return true;
        }
        return false;
    }

    bool IsError() override {
        if (!erro_.empty()) {
            if (erroCallback) {
                isExecuteException_ = true;
                erroCallback(erro_);
            }
            return true;
        }
        return false;
    }

    bool IsDone() override {
        if (cur_progress >= max_progress) {
            isExecuteException_ = false;
            return true;
        }
        return IsError() || IsTimeout();
    }

    // Whether an error or time-out callback has run since the work was last found done.
    bool isExecuteException() const { return isExecuteException_; }
    const std::string& error() const { return erro_; }

  private:
    float beginTime_ = 0.0f;
    float timeoutInv_ = 0.0f;
    SucCallback sucCallback_;
    std::string erro_;
    bool isExecuteException_ = false;
};

}  // namespace TesselFrameWork
