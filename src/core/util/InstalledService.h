// The one slot of a service that a higher layer fills once, at start: the
// service class derives from InstalledService<itself>. The installed object
// must outlive its installation; Install(nullptr) clears the slot. Main thread.
#pragma once

namespace TesselFrameWork {

template <class Service>
class InstalledService {
  public:
    static void Install(Service* service) { Slot() = service; }
    static Service* Installed() { return Slot(); }

  private:
    static Service*& Slot() {
        static Service* service = nullptr;
        return service;
    }
};

}  // namespace TesselFrameWork
