// Stand-ins for the services the layers above the core fill, for tests that
// run a lower layer alone. Each is installed for the object's lifetime (the
// previous installation comes back after it); every member does what the
// test sets, or nothing (a resource start calls its `done` at once, and every
// update counts as forced).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/root/NetServices.h"
#include "core/root/ResourceServices.h"
#include "resources/download/HttpServices.h"

namespace TesselTest {

// Puts a test double in a service's installation slot for the object's lifetime and lets the test
// steer it through std::function hooks and read back counters and lists. The template remembers
// the installation it found and restores it at the end, so stubs of the same service must be
// destroyed in reverse order of creation. The classes built on it supply the behaviour: a call
// goes to its hook if one is set, and otherwise does nothing or gives a fixed answer.
template <class Service>
class InstalledStub : public Service {
  public:
    // The previous installation is read in the initialiser, before Install replaces it; afterwards
    // the stub would find itself.
    InstalledStub() : previous_(Service::Installed()) { Service::Install(this); }
    ~InstalledStub() override { Service::Install(previous_); }
    InstalledStub(const InstalledStub&) = delete;
    InstalledStub& operator=(const InstalledStub&) = delete;

  private:
    // Not owned. It has to outlive this stub, because the destructor installs it again.
    Service* previous_;
};

class ResourceServicesStub final : public InstalledStub<TesselFrameWork::ResourceServices> {
  public:
    using GameCenter = TesselFrameWork::GameCenter;

    // Each hook is checked at the time of the call, so a test may set, change or clear one midway.
    std::function<void(GameCenter&, const std::string&)> preloadArchive;
    std::function<void(TesselFrameWork::HotUpdateOrder)> startHotUpdate;
    std::function<bool(int32_t)> needForcedUpdate;
    std::function<void(const std::string&, const std::string&)> fetchLanguagePack;

    // `done` runs before this returns and must hold a function, as calling an empty std::function
    // throws.
    void StartResources(GameCenter&, std::function<void()> done) override { done(); }
    void PreloadArchive(GameCenter& root, const std::string& key) override {
        if (preloadArchive)
            preloadArchive(root, key);
    }
    void FrameTick(GameCenter&) override {}
    void DisposResources(GameCenter&) override { ++disposals; }
    void StartHotUpdate(TesselFrameWork::HotUpdateOrder order) override {
        if (startHotUpdate)
            startHotUpdate(std::move(order));
    }
    bool NeedForcedUpdate(int32_t forceAt) override {
        // Only a hook can answer false, for instance one that compares `forceAt` with a version
        // the test chose.
        return needForcedUpdate ? needForcedUpdate(forceAt) : true;
    }
    void MarkNextUpdateForced() override { ++markedForced; }
    void FetchLanguagePack(const std::string& url, const std::string& md5) override {
        if (fetchLanguagePack)
            fetchLanguagePack(url, md5);
    }
    // Records the key and loads nothing; repeated keys stay in the list in call order.
    void LoadMap(const std::string& sceneKey) override { loadedMaps.push_back(sceneKey); }
    void EndDamageCheck(GameCenter&) override { ++damageChecksEnded; }

    // The counters start at 0 with each stub object and are not reset by it, so a new stub means a
    // new count.
    int damageChecksEnded = 0;
    int markedForced = 0;
    int disposals = 0;
    std::vector<std::string> loadedMaps;
};

// A request without a hook gets no answer: neither `reply` nor `failed` is called, which leaves
// the caller waiting. A hook may answer at once or keep the two functions and call one later.
class NetServicesStub final : public InstalledStub<TesselFrameWork::NetServices> {
  public:
    using Get = std::function<void(const std::string& api, const std::string& branch, Reply, Failed)>;

    std::function<void(const std::vector<std::string>&, const std::string&,
                       std::function<void(const std::string&)>)>
        raceServers;
    Get startupGet;
    // None: the start-up's GET serves the version check too.
    Get versionCheckGet;

    void RaceServers(const std::vector<std::string>& bases, const std::string& ping,
                     std::function<void(const std::string&)> won) override {
        // The hook decides the winner by calling `won`; without a hook the race has no end.
        if (raceServers)
            raceServers(bases, ping, std::move(won));
    }
    void StartupGet(const std::string& api, const std::string& branch, Reply reply, Failed failed) override {
        if (startupGet)
            startupGet(api, branch, std::move(reply), std::move(failed));
    }
    void VersionCheckGet(const std::string& api, const std::string& branch, Reply reply,
                         Failed failed) override {
        // The condition tests the chosen function, not the reference. With versionCheckGet set,
        // startupGet is not called for a version check; with both empty, nothing happens.
        if (const Get& get = versionCheckGet ? versionCheckGet : startupGet)
            get(api, branch, std::move(reply), std::move(failed));
    }
    void ReportApiError(const std::string& api, int32_t, const std::string&) override {
        // Keeps only the API name, once per report; the code and the text are dropped.
        reportedApis.push_back(api);
    }
    float CircleDuration() override { return 15.0f; }

    std::vector<std::string> reportedApis;
};

class HttpServicesStub final : public InstalledStub<TesselFrameWork::HttpServices> {
  public:
    std::vector<std::function<void()>> WatchRequests(float) override {
        // Counts the call and returns an empty list, so the caller gets no actions to run.
        ++watches;
        return {};
    }
    void DisposeAllRequests() override { ++disposals; }

    int watches = 0;
    int disposals = 0;
};

}  // namespace TesselTest
