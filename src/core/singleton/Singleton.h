// Singleton<T>: one shared instance of a plain class, made with T's
// parameterless constructor on the first request. Every closed type has its
// own state. A derived class may install an instance of its own (set
// `instance` and `initialized`), so that the base never makes one; the class
// that derives need not be the class held (MainThread derives from
// Singleton<MessageHandle>). Main thread; creation is not guarded.
#pragma once

#include <memory>
#include <type_traits>

namespace TesselFrameWork {

template <typename T>
class Singleton {
  public:
    virtual ~Singleton() = default;

    // The instance, made on the first request; null after an installer's Dispos
    // cleared it while keeping the created flag.
    static T* Instance() { return Initialize(); }

    // When the created flag is clear: sets it and makes a T (a T without a
    // parameterless constructor is only ever installed). Returns the stored instance.
    static T* Initialize() {
        if (!initialized) {
            initialized = true;
            if constexpr (std::is_default_constructible_v<T>)
                Install(std::make_shared<T>());
        }
        return instance.get();
    }

    // The instance as a shared handle, for holders that must outlive a Dispos.
    static std::shared_ptr<T> Shared() {
        Initialize();
        return instance;
    }

    // Forgets the instance and clears the created flag: the next request makes a
    // new instance. The old one is released later, not under the caller's feet.
    virtual void Dispos() {
        Retire();
        initialized = false;
    }

  protected:
    Singleton() = default;

    // Stores an instance (the retired one, if any, is released now).
    static void Install(std::shared_ptr<T> object) {
        retired.reset();
        instance = std::move(object);
    }
    // Clears the stored instance, keeping it alive until the next Install or Retire.
    static void Retire() { retired = std::move(instance); }

    static inline std::shared_ptr<T> instance;
    static inline bool initialized = false;

  private:
    static inline std::shared_ptr<T> retired;
};

}  // namespace TesselFrameWork
