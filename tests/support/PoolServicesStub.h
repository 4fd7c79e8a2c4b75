// Pool services for tests: keys load at once as bare objects named after the
// key (under the parent), and filings are recorded. Installed for the
// object's lifetime.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/pool/PoolServices.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace TesselTest {

class PoolServicesStub final : public TesselFrameWork::PoolServices {
  public:
    PoolServicesStub() { Install(this); }
    ~PoolServicesStub() override { Install(nullptr); }
    PoolServicesStub(const PoolServicesStub&) = delete;
    PoolServicesStub& operator=(const PoolServicesStub&) = delete;

    void LoadGameObject(const std::string& resKey, Engine::Transform* parent,
                        std::function<void(Engine::GameObject*)> loaded) override {
        ++loads;
        Engine::GameObject* object = Engine::GameObject::Create(resKey);
        object->transform()->SetParent(parent, false);
        loaded(object);
    }
    void FileInstance(const std::string& id, Engine::GameObject*, bool web) override {
        filed.emplace_back(id, web);
    }

    int loads = 0;
    std::vector<std::pair<std::string, bool>> filed;
};

}  // namespace TesselTest
