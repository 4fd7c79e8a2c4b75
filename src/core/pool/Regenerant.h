// Base of pooled plain objects: the in-use mark, the pool id and a clone action.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/pool/IRegenerant.h"
#include "core/pool/TesselAction.h"

namespace TesselFrameWork {

template <typename T>
class Regenerant : public IRegenerant<T> {
  public:
    Regenerant() = default;
    Regenerant(std::optional<std::string> regId, TesselAction<std::shared_ptr<T>> cloneAction)
        : mRegId(std::move(regId)), mCreateTesselAction(std::move(cloneAction)) {}

    // True only on the change from in use to idle; a second Hide changes nothing.
    bool Hide() override {
        if (!mIsUsed)
            return false;
        mIsUsed = false;
        return true;
    }
    bool Show() override {
        if (mIsUsed)
            return false;
        mIsUsed = true;
        return true;
    }
    bool IsUsed() const override { return mIsUsed; }
    void SetRegId(const std::optional<std::string>& id) override { mRegId = id; }
    const std::optional<std::string>& GetRegId() const override { return mRegId; }

    // The test is needed because calling an empty std::function throws; without an action the
    // clone is null.
    std::shared_ptr<T> Clone() const { return mCreateTesselAction ? mCreateTesselAction() : nullptr; }
    void SetCloneAction(TesselAction<std::shared_ptr<T>> action) { mCreateTesselAction = std::move(action); }

  protected:
    // PoolSteps::MakeRegistered overwrites an id given to the constructor with the pool's own,
    // which is empty for a pool built without one.
    std::optional<std::string> mRegId;
    // Pool::PutIn ignores an object while this is false, and PoolSteps::TakeIdle drops a queued
    // one while it is true.
    bool mIsUsed = false;
    TesselAction<std::shared_ptr<T>> mCreateTesselAction;
};

}  // namespace TesselFrameWork
