// A root object, the download scheduler on its own object, the local content
// host serving a temporary folder, and the script notices collected. Frames
// run on the stepped clock; HTTP completions are pumped by the test loop.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "DevServer.h"
#include "core/root/GameCenter.h"
#include "core/script/ScriptNotice.h"
#include "core/threads/LoomSingleton.h"
#include "platform/device/DeviceFacts.h"
#include "platform/http/HttpClient.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "resources/crypto/MD5Tool.h"
#include "resources/download/DownLoaderMgr.h"
#include "support/PlayerFixture.h"
#include "support/WaitFor.h"

namespace TesselTest {

struct Notice {
    std::string name;
    std::vector<std::string> fields;
    double time = 0;
};

class DownloadFixture : public PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        TesselFrameWork::LoomSingleton::Worker().Reset();
        Engine::Network::SetReachability(Engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        Engine::Http::Client::Shared().SetPoster({});
        TesselFrameWork::DownLoaderMgr::MAX_COUNT = 6;
        TesselFrameWork::DownLoaderMgr::DEFAULT_COUNT = 0;
        TesselFrameWork::DownLoaderMgr::SetMaxConn(6);
        root = Engine::GameObject::Create("GameCenter")->AddComponent<TesselFrameWork::GameCenter>();
        mgr = Engine::GameObject::Create("Downloads")->AddComponent<TesselFrameWork::DownLoaderMgr>();
        content = dataDir().Path() / "content";
        std::filesystem::create_directories(content);
        TesselFrameWork::ScriptNotice::SetSender([this](const std::string& name, const std::string& text) {
            Notice notice{name, {}, Engine::Time::RealtimeSinceStartup()};
            std::size_t start = 0;
            while (true) {
                const auto hash = text.find('#', start);
                notice.fields.push_back(text.substr(start, hash - start));
                if (hash == std::string::npos)
                    break;
                start = hash + 1;
            }
            notices.push_back(std::move(notice));
        });
        TesselDev::DevServer::Options options;
        options.contentDir = content;
        const char* source = std::getenv("TESSEL_SOURCE_DIR");
        options.keysFile = std::filesystem::path(source ? source : ".") / "content/config/keys.json";
        server = std::make_unique<TesselDev::DevServer>(options);
        ASSERT_TRUE(server->Start()) << server->Error();
    }

    void TearDown() override {
        if (mgr)
            mgr->ClearDownload();
        server->Stop();
        Engine::Http::Client::Shared().AbortAll();
        TesselFrameWork::ScriptNotice::SetSender({});
        TesselFrameWork::DownLoaderMgr::MAX_COUNT = 6;
        PlayerFixture::TearDown();
        TesselFrameWork::LoomSingleton::Worker().Reset();
    }

    // Writes a content file and returns its MD5.
    std::string Serve(const std::string& name, const std::string& bytes) {
        const auto path = content / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return TesselFrameWork::MD5Tool::md5(bytes);
    }

    std::string Url(const std::string& name) const { return server->BaseUrl() + "/" + name; }

    // A job from the pool, filled and handed to the scheduler.
    TesselFrameWork::DownLoaderPtr Download(const std::string& name, const std::string& local,
                                            const std::string& md5, std::function<void(bool)> done) {
        auto job = TesselFrameWork::DownLoaderMgr::DownloaderPool().PutOut();
        job->SetData(Url(name), local, md5, 0, nullptr, std::move(done), false, nullptr, 0);
        mgr->AddDownLoadQueue(job);
        return job;
    }

    // One turn of the test loop: HTTP completions, then a frame (the
    // scheduler's watchdog ticked as the web cache would) unless `hold` says
    // a healthy transfer is still on the wire, so that game time passes only
    // while nothing but the network is pending.
    void Turn(const std::function<bool()>& hold = {}) {
        Engine::Http::Client::Shared().Pump();
        if (hold && hold()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return;
        }
        Step();
        mgr->update();
    }

    void RunUntil(const std::function<bool()>& done, const char* what,
                  const std::function<bool()>& hold = {}) {
        PollUntil(
            done, [&] { Turn(hold); }, what);
    }

    std::vector<Notice> NoticesFor(const std::string& name, const std::string& file) const {
        std::vector<Notice> out;
        for (const auto& notice : notices)
            if (notice.name == name && notice.fields.size() > 1 && notice.fields[1] == file)
                out.push_back(notice);
        return out;
    }

    TesselFrameWork::GameCenter* root = nullptr;
    TesselFrameWork::DownLoaderMgr* mgr = nullptr;
    std::filesystem::path content;
    std::unique_ptr<TesselDev::DevServer> server;
    std::vector<Notice> notices;
};

}  // namespace TesselTest
