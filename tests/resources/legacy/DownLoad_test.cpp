// The older start-up downloader against the local content host: only what
// changed is fetched, a recorded partial file resumes with a byte range and
// is appended only to a 206 reply (a 200 reply rewrites it from byte 0), a
// file that does not match its MD5 is fetched again and then reported, and
// the installed archives go only when the package is newer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <thread>

#include "core/config/AppConfig.h"
#include "resources/download/DownloadFixture.h"
#include "resources/json/JsonUtilityTool.h"
#include "resources/legacy/DownLoad.h"
#include "support/LogCapture.h"
#include "support/RecordingViews.h"

using TesselTest::RecordingViews;

namespace TesselFrameWork {
namespace {

namespace fs = std::filesystem;
using TesselAssetBundle::AbdData;
using TesselAssetBundle::AbdGroupData;
using TesselAssetBundle::AbdMapData;

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Creates the parent folders first, since an ofstream can't make them. The stream is a temporary,
// so the file is flushed and closed when the statement ends and a reader started afterwards finds
// it whole.
void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Builds a manifest with the single group Art. The version goes into m_resVersion but into neither
// hash, so Map with the body "map" hashes the same at 1.181.2 and 1.181.3 and counts as unchanged.
// m_strABMD5 covers name plus body; m_damageMD5 covers the body alone, so a file on disk can be
// checked against it.
AbdMapData Manifest(const std::string& version,
                    const std::vector<std::pair<std::string, std::string>>& archives) {
    AbdMapData map;
    map.m_strVersion = version;
    map.lisGroupDatas.emplace_back();
    map.lisGroupDatas[0].m_strGroupName = "Art";
    for (const auto& [name, body] : archives) {
        AbdData entry;
        entry.m_strABName = name;
        entry.m_strABMD5 = MD5Tool::md5(name + body);
        entry.m_damageMD5 = MD5Tool::md5(body);
        entry.m_size = static_cast<int64_t>(body.size());
        entry.m_resVersion = version;
        map.lisGroupDatas[0].lisAbDatas.push_back(entry);
    }
    return map;
}

// A bare HTTP/1.1 host on 127.0.0.1 that answers every request with the whole
// file of `folder` and 200 (HEAD: the headers only), whatever Range asked for.
// It records the path and Range header of every GET.
class WholeFileHost {
  public:
    // The zeroed address leaves the port at 0, so the system picks a free one and getsockname
    // reads it back for BaseUrl. The thread starts last, once the socket listens and port_ is set.
    explicit WholeFileHost(fs::path folder) : folder_(std::move(folder)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 8);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    // Shutting the listener down makes the blocked accept fail, so Serve returns and the join can
    // end. The join has to come before the members go, because the thread uses folder_, lock and
    // gets.
    ~WholeFileHost() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    // Guards gets, which the serving thread appends to while the test clears and reads it.
    std::mutex lock;
    std::vector<std::pair<std::string, std::string>> gets;

  private:
    // Handles one connection at a time with one request each; a failing accept ends the loop.
    void Serve() {
        while (true) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0)
                return;
            std::string request;
            char buffer[1024];
            // A request may arrive in pieces, so it is collected until the blank line that ends
            // the headers.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            const bool head = request.rfind("HEAD ", 0) == 0;
            const auto pathStart = request.find(' ') + 1;
            // For "GET /a/b HTTP/1.1" pathStart is 4 and the path is "/a/b".
            const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
            // The leading slash is dropped because joining an absolute path to folder_ would
            // replace folder_ instead of extending it.
            const std::string body = Read(folder_ / path.substr(1));
            if (!head) {
                std::string range;
                // The matched text is 9 characters long, so the value begins at at + 9. The search
                // for its end starts at at + 2 to step over the line break just matched; "Range:
                // bytes=10-" gives "bytes=10-".
                const auto at = request.find("\r\nRange: ");
                if (at != std::string::npos)
                    range = request.substr(at + 9, request.find("\r\n", at + 2) - at - 9);
                // Recorded before the reply is sent, so once a client has its body the request is
                // already in gets.
                std::lock_guard guard(lock);
                gets.emplace_back(path, range);
            }
            // HEAD gets the length of the whole file too, only without the body.
            std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                                "\r\nConnection: close\r\n\r\n";
            if (!head)
                reply += body;
            ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(client);
        }
    }
    fs::path folder_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

class DownLoadTest : public TesselTest::DownloadFixture {
  protected:
    // The package gets version 1.181.1 and no archives; the last test weighs the installed
    // versions against it.
    void SetUp() override {
        DownloadFixture::SetUp();
        RecordingViews::Shared().Reset();
        Engine::Application::SetPackagePath(dataDir().Path() / "package");
        Write(dataDir().Path() / "package/Android/output.txt",
              JsonUtilityTool::ToStr(Manifest("1.181.1", {})));
    }
    void TearDown() override {
        RecordingViews::Shared().Reset();
        DownloadFixture::TearDown();
    }
    fs::path Installed(const std::string& rel) const { return dataDir().Path() / "GameAsset/Android" / rel; }
    // The server's manifest and archives at `version`.
    void Publish(const AbdMapData& manifest, const std::vector<std::pair<std::string, std::string>>& bodies) {
        // At 1.181.3 the manifest lands at Android-1.181.3/output-1.181.3.txt and Map at
        // Android-1.181.3/Art/Map-1.181.3. The bodies are passed apart from the manifest, so a
        // test can serve bytes that don't match its hashes.
        const std::string v = manifest.m_strVersion;
        Serve("Android-" + v + "/output-" + v + ".txt", JsonUtilityTool::ToStr(manifest));
        for (const auto& [name, body] : bodies)
            Serve("Android-" + v + "/Art/" + name + "-" + v, body);
    }
    // Each call adds a new component to the same root and starts it; the caller then drives it
    // with RunToEnd.
    DownLoad* Start(const std::string& base, const std::string& version) {
        DownLoad* download = root->gameObject()->AddComponent<DownLoad>();
        download->Initialize(nullptr, base, version, true, false, false, true);
        download->HandleDownLoad();
        return download;
    }
    // Stops on success or on a shown failure, so a failed run ends the wait too. The caller has to
    // assert which of the two it got.
    void RunToEnd(DownLoad* download) {
        RunUntil([&] { return download->Finished() || download->FailureShown(); }, "the downloader's end",
                 [] { return Engine::Http::Client::Shared().InFlight() > 0; });
    }
    // Leaves out other methods such as HEAD, so the size is the number of times the file itself
    // was asked for.
    std::vector<TesselDev::ReceivedRequest> Gets(const TesselDev::DevServer& on,
                                                 const std::string& path) const {
        std::vector<TesselDev::ReceivedRequest> gets;
        for (const auto& request : on.RequestsTo(path))
            if (request.method == "GET")
                gets.push_back(request);
        return gets;
    }
};

// Map has equal hashes in both manifests and is intact on disk, so it stays. Icons has equal
// hashes too, but its file no longer matches m_damageMD5, so only a look at the disk can queue it.
// Fonts is missing from the installed manifest altogether.
TEST_F(DownLoadTest, OnlyChangedArchivesAreFetchedAndTheServerManifestIsInstalled) {
    // Installed: Map (intact) and Icons (altered on disk); the server adds Fonts.
    AbdMapData installed = Manifest("1.181.2", {{"Map", "map"}, {"Icons", "icons"}});
    Write(Installed("output.txt"), JsonUtilityTool::ToStr(installed));
    Write(Installed("Art/Map"), "map");
    Write(Installed("Art/Icons"), "icons, damaged");
    const AbdMapData published =
        Manifest("1.181.3", {{"Map", "map"}, {"Icons", "icons"}, {"Fonts", "fonts"}});
    Publish(published, {{"Map", "map"}, {"Icons", "icons"}, {"Fonts", "fonts"}});
    DownLoad* download = Start(server->BaseUrl() + "/", "1.181.3");
    RunToEnd(download);
    ASSERT_TRUE(download->Finished());
    EXPECT_TRUE(Gets(*server, "/Android-1.181.3/Art/Map-1.181.3").empty());
    EXPECT_EQ(Gets(*server, "/Android-1.181.3/Art/Icons-1.181.3").size(), 1u);
    EXPECT_EQ(Read(Installed("Art/Icons")), "icons");
    EXPECT_EQ(Read(Installed("Art/Fonts")), "fonts");
    auto now = JsonUtilityTool::ToJson<AbdMapData>(Read(Installed("output.txt")));
    ASSERT_TRUE(now);
    EXPECT_EQ(now->m_strVersion, "1.181.3");
    EXPECT_EQ(Read(Installed("update.txt")), "1.181.3");
    EXPECT_EQ(AppConfig::version().value_or(""), "1.181.3");
    EXPECT_FALSE(fs::exists(Installed("download.txt")));
    EXPECT_FALSE(fs::exists(Installed("server_output.txt")));

    // The same manifest again queues nothing; a stale record of the last run is dropped.
    Write(Installed("download.txt"),
          "{\"version\": \"1.181.3\", \"downLoadSize\": 0, \"downLoadTable\": []}");
    server->ClearRequests();
    // Set back so that the 1.181.3 expected below has to come from the second run and can't be
    // left over from the first.
    AppConfig::set_version("1.181.1");
    DownLoad* again = Start(server->BaseUrl() + "/", "1.181.3");
    RunToEnd(again);
    ASSERT_TRUE(again->Finished());
    EXPECT_EQ(server->Requests().size(), 1u) << "only the manifest";
    EXPECT_EQ(AppConfig::version().value_or(""), "1.181.3");
    EXPECT_FALSE(fs::exists(Installed("download.txt")));
    EXPECT_FALSE(fs::exists(Installed("server_output.txt")));
}

TEST_F(DownLoadTest, APartialFileResumesOnlyWhenRecordedAndIsAppendedOnlyToA206Reply) {
    // 36 different characters, so a byte lost, doubled or misplaced where the two parts meet shows
    // in the final comparison.
    const std::string body = "0123456789abcdefghijklmnopqrstuvwxyz";
    const AbdMapData manifest = Manifest("1.181.3", {{"Map", body}});
    // A second host that ignores byte ranges: every reply is the whole file with 200.
    WholeFileHost whole(content);
    struct Case {
        const char* what;
        bool recorded;
        bool rangesHonoured;
        const char* range;  // the Range header of the GET, "" for none
    } cases[] = {{"recorded partial, 206", true, true, "bytes=10-"},
                 {"unrecorded partial", false, true, ""},
                 {"recorded partial, 200", true, false, "bytes=10-"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, the archive and manifest installed by the previous case would leave
        // nothing to fetch.
        fs::remove_all(dataDir().Path() / "GameAsset");
        Publish(manifest, {{"Map", body}});
        server->ClearRequests();
        {
            // The lock is held for the clearing only. The host takes it for each GET, so keeping
            // it through the run would stall the download.
            std::lock_guard guard(whole.lock);
            whole.gets.clear();
        }
        const std::string base = c.rangesHonoured ? server->BaseUrl() + "/" : whole.BaseUrl();
        // The record names an archive by its full URL, so the URL is built from the base of the
        // host this case uses.
        const std::string url = base + "Android-1.181.3/Art/Map-1.181.3";
        // A 206 reply to "bytes=10-" brings only the last 26 bytes, so that partial must be the
        // true first ten. With the host that answers 200 the partial is ten X: appending would
        // give 46 bytes starting with X, and only a rewrite from byte 0 gives the body.
        Write(Installed("Art/Map"), c.rangesHonoured ? body.substr(0, 10) : "XXXXXXXXXX");
        if (c.recorded)
            Write(Installed("download.txt"),
                  "{\"version\": \"1.181.3\", \"downLoadSize\": 0, \"downLoadTable\": "
                  "[{\"www\": \"" +
                      url + "\", \"version\": \"\", \"isFinish\": false}]}");
        DownLoad* download = Start(base, "1.181.3");
        RunToEnd(download);
        ASSERT_TRUE(download->Finished());
        EXPECT_EQ(Read(Installed("Art/Map")), body);
        std::vector<std::string> ranges;
        if (c.rangesHonoured) {
            for (const auto& get : Gets(*server, "/Android-1.181.3/Art/Map-1.181.3"))
                ranges.push_back(get.Header("Range"));
        } else {
            std::lock_guard guard(whole.lock);
            for (const auto& [path, range] : whole.gets)
                if (path == "/Android-1.181.3/Art/Map-1.181.3")
                    ranges.push_back(range);
        }
        // Comparing the whole list also fixes the number of GETs at one, so a fetch repeated after
        // a bad join fails here even if the file ends up right.
        EXPECT_EQ(ranges, std::vector<std::string>{c.range});
        download->Dispos();
    }
}

// The failure box itself (the message window's custom-text mode, whose one
// button quits) is pressed in tests/views/WindowView_test.cpp; without a view
// manager the failure is logged.
TEST_F(DownLoadTest, AFileThatFailsItsMd5IsFetchedAgainThenTheFailureIsReported) {
    TesselTest::LogCapture log;
    // Both texts are 15 bytes long, so the size agrees and only the MD5 tells them apart.
    AbdMapData manifest = Manifest("1.181.3", {{"Map", "the right bytes"}});
    Publish(manifest, {{"Map", "the wrong bytes"}});
    DownLoad* download = Start(server->BaseUrl() + "/", "1.181.3");
    RunToEnd(download);
    ASSERT_TRUE(download->FailureShown());
    // The limit counts every fetch, the first one included.
    EXPECT_EQ(Gets(*server, "/Android-1.181.3/Art/Map-1.181.3").size(),
              static_cast<std::size_t>(DownLoad::kMaxAttempts));
    EXPECT_FALSE(fs::exists(Installed("Art/Map"))) << "a wrong file is not kept";
    EXPECT_FALSE(fs::exists(Installed("output.txt")));
    // One report for the whole run, not one for each failed attempt.
    EXPECT_EQ(log.Count(DownLoad::kFailedText), 1);
}

// Initialize alone decides and deletes, so HandleDownLoad isn't called and nothing is served.
// Against the package's 1.181.1 the parts count from the left: 1.180.9 is older although 9 is
// above 1, and 1.182.0 is newer although 0 is below 1.
TEST_F(DownLoadTest, TheInstalledArchivesGoOnlyWhenThePackageIsNewer) {
    struct Case {
        const char* installed;
        bool deleted;
    } cases[] = {{"1.181.0", true}, {"1.181.5", false}, {"1.182.0", false}, {"1.180.9", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.installed);
        Write(Installed("output.txt"), JsonUtilityTool::ToStr(Manifest(c.installed, {})));
        // Written anew for each case, as the case before may have deleted it.
        Write(Installed("Art/Map"), "map");
        DownLoad* download = root->gameObject()->AddComponent<DownLoad>();
        download->Initialize(nullptr, server->BaseUrl() + "/", "1.181.3", true, false, false, false);
        EXPECT_EQ(!fs::exists(Installed("Art/Map")), c.deleted);
        download->Dispos();
    }
}

}  // namespace
}  // namespace TesselFrameWork
