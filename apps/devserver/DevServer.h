// The local game server for tests and local runs: a real HTTP server on
// 127.0.0.1 that plays the game server ("/api/v1/..."), the feedback server,
// the statistics endpoint and the content host (static files from a folder,
// with range requests; never a file outside it, through a link or otherwise,
// nor the key file or anything under the content's "config/").
//
// Every signed request's "sign" is checked with this server's own reading of
// the signing rule and the key file the client uses, over the query or body
// as sent; where the wire does not tell a value's kind (a "True" that was a
// boolean or a text, a JSON text that was a map, a bracketed key, a form
// field that was a one-item list) both readings are tried. A wrong or
// missing sign gets the error envelope (code SIGN_ERROR_CODE). Bodies over
// kMaxBodyBytes (as sent or inflated) get 413; a client that does not send
// its request head in time is dropped; the request record is a bounded window. Tests can make any path
// fail (refuse, 403 with a timestamp, 500, stall, truncated or non-JSON body)
// for a number of requests or for good, and read the requests it received.
//
// Thread-safe: the server answers on its own threads; every method may be
// called from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
struct Response;
}  // namespace httplib

namespace TesselDev {

enum class Failure {
    None,
    Refuse,       // the connection is dropped before a complete reply
    Forbidden,    // 403 with an envelope carrying the server's timestamp
    ServerError,  // 500 with an envelope
    Stall,        // the reply never comes (until ReleaseStalls or Stop)
    Truncated,    // 200 with the first half of an envelope
    NotJson,      // 200 with an HTML page
    Hold,         // answered normally once ReleaseStalls is called (or the server stops)
    NotFound,     // 404 with a plain text body
    // Content-host modes for static files:
    StallAfter,  // the first StallBytes() bytes of the file, then nothing (until ReleaseStalls or Stop)
    ShortBody,   // the full length promised, half the file sent, then the connection drops
    Corrupt      // the file's length, with some bytes changed
};

struct FormPart {
    std::string name;
    std::string fileName;  // empty for a plain field
    std::string content;
};

struct ReceivedRequest {
    std::string method;
    std::string path;
    std::string query;                                         // as sent, without "?"
    std::vector<std::pair<std::string, std::string>> headers;  // as sent (the server's order)
    std::multimap<std::string, std::string> params;            // the query, decoded
    std::string body;                                          // as sent (compressed when it was)
    std::vector<FormPart> form;
    // The client's port: requests on one kept-alive connection share it.
    int remotePort = 0;
    // Whether the request carried a sign and it matched ("" reason when it did).
    bool signChecked = false;
    bool signOk = false;
    std::string signProblem;

    std::string Header(const std::string& name) const;
};

// A POST to the statistics endpoint as this server read it: the body is
// Base64 over a zlib stream of {"list":"<events JSON>","ctime":N}.
struct StatisticsReport {
    std::string platformHeader;  // the "platform" header
    bool decoded = false;        // the body unpacked to that object
    std::string problem;         // why not, when it did not
    std::string json;            // the unpacked body
    std::string eventsJson;      // the "list" member: a JSON array of event records
    int64_t ctime = 0;
};

// The packed statistics body read back (Base64, zlib, JSON), independently of the client's packing.
StatisticsReport DecodeStatisticsBody(const std::string& body);

class DevServer {
  public:
    static constexpr int SIGN_ERROR_CODE = 40001;
    // Request bodies, as sent and inflated, are refused over this (413).
    static constexpr std::size_t kMaxBodyBytes = 64u << 20;
    // Ambiguous parts of a request the sign check tries both readings of.
    static constexpr std::size_t kMaxSignChoices = 12;

    struct Options {
        // Static files are served from here; its "config/keys.json" is the
        // default key file.
        std::filesystem::path contentDir;
        // The key file (the client's key store file); empty: the content folder's.
        std::filesystem::path keysFile;
        // One line per request (method, path, status) when set.
        std::function<void(const std::string&)> log;
        // Whether requests are kept for Requests(), and how many of the
        // newest (statistics posts alike).
        bool keepRecords = true;
        std::size_t recordWindow = 4096;
        // A request's head must arrive within headSeconds of the connection's
        // start (or of the end of the previous reply), its body within
        // bodySeconds; a slower client is dropped.
        int headSeconds = 10;
        int bodySeconds = 120;
        // A content host tree made by "tessel-pack --update" (its
        // "updates.json" names the version): served under "/cdn/", and the
        // built-in "/batch/init/" reply announces that resource version with
        // this server as the content delivery host. Empty: none.
        std::filesystem::path updateDir;
    };

    explicit DevServer(Options options);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Listens on 127.0.0.1 (port 0 picks a free one) and answers on a thread
    // of its own. False (with Error()) when the port cannot be had or the key
    // file cannot be read.
    bool Start(int port = 0);
    void Stop();
    bool Running() const;
    int Port() const { return port_; }
    // "http://127.0.0.1:PORT"
    std::string BaseUrl() const;
    const std::string& Error() const { return error_; }

    // The language pack: the content folder's "server/Language" files zipped at
    // Start, served at kLanguagePackPath and named in the built-in
    // configuration ("LANGUAGE_CONF", "LANGUAGE_LIST"); no pack without that folder.
    static constexpr const char* kLanguagePackPath = "Language/Languages.zip";
    // The pack's MD5, "" without a pack.
    std::string LanguagePackMd5() const;

    // Failure modes by path (exact path, without the query). `times` < 0: for
    // good; otherwise for that many requests, then normal again.
    void SetFailure(const std::string& path, Failure failure, int times = -1);
    void ClearFailures();
    // Lets every stalled reply go (as a dropped connection) and every held one be answered.
    void ReleaseStalls();
    // Requests waiting in Hold now.
    std::size_t HeldCount() const;

    // The envelope's "data" member (JSON text) for a path of the game API,
    // instead of the built-in one; `code` is the envelope's code.
    void SetReplyData(const std::string& path, std::string dataJson, int code = 0, std::string message = "");
    // The "/batch/init/" data announcing the resource update of `updateDir`
    // (version, "cdn/" link, manifest MD5, this server as "CDN_HOSTS"); "" when
    // the folder has no readable "updates.json". `forceAt` as the reply's force_at.
    std::string UpdateAnnouncement(const std::filesystem::path& updateDir, int64_t forceAt = 0) const;
    // The server's time in the envelopes (Unix seconds); 0: the clock's.
    void SetServerTime(int64_t unixSeconds);

    // Bytes a StallAfter reply sends before it stalls (500 unless set).
    void SetStallBytes(std::size_t bytes);
    std::size_t StallBytes() const;
    // Static files being sent at once are counted (ActiveFiles, PeakFiles).
    // With HoldFiles(true) no byte of a file goes out until HoldFiles(false).
    void HoldFiles(bool hold);
    int ActiveFiles() const;
    int PeakFiles() const;

    std::vector<ReceivedRequest> Requests() const;
    std::vector<ReceivedRequest> RequestsTo(const std::string& path) const;
    std::size_t CountRequests(const std::string& path) const;
    void ClearRequests();
    // The statistics posts received so far, oldest first (ClearRequests empties them too).
    std::vector<StatisticsReport> StatisticsReports() const;

    // The underlying server, for endpoints that later features add (before Start).
    httplib::Server& Http() { return *server_; }

  private:
    struct Reply {
        std::string data;
        int code = 0;
        std::string message;
    };
    struct FailureRule {
        Failure failure = Failure::None;
        int remaining = -1;
    };

    void Routes();
    void PackLanguages();
    // The built-in configuration with this server as content host (and its language pack).
    std::string WithContentValues(const std::string& builtIn) const;
    // The file a static path names under the content folder (or the update
    // tree under "/cdn/"), or "" (not found, outside, or private).
    std::string ContentFile(const std::string& path) const;
    // Whether a file is the server's own (the key file, the content's "config/").
    bool IsPrivate(const std::filesystem::path& canonicalFile) const;
    // The deadline of the connection from `peerPort`, `seconds` from now (0: none).
    void Arm(int peerPort, int seconds);
    // The watchdog thread: drops connections past their deadline.
    void WatchConnections();
    // A content-host failure mode or a counted file; false when the path names
    // no file. The end of the reply re-arms the connection's deadline.
    bool ServeFile(const std::string& path, Failure failure, httplib::Response& res, int peerPort);
    Failure TakeFailure(const std::string& path);
    int64_t ServerTime() const;
    std::string Envelope(int code, const std::string& message, const std::string& dataJson) const;
    void Record(ReceivedRequest request);
    std::string KeyValue(const char* name);

    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kWorkers = 64;

    Options options_;
    std::unique_ptr<httplib::Server> server_;
    std::thread watchdog_;
    std::mutex deadlineMutex_;
    std::condition_variable deadlineWake_;
    std::map<int, Clock::time_point> deadlines_;  // by peer port
    bool watchStop_ = false;
    std::thread thread_;
    std::atomic<bool> listenEnded_{false};
    int port_ = 0;
    std::string error_;

    mutable std::mutex mutex_;
    std::condition_variable stallWake_;
    uint64_t stallGeneration_ = 0;
    std::size_t held_ = 0;
    bool stopping_ = false;
    std::map<std::string, FailureRule> failures_;
    std::map<std::string, Reply> replies_;
    int64_t serverTime_ = 0;
    std::deque<ReceivedRequest> requests_;
    std::deque<StatisticsReport> statistics_;
    std::map<std::string, std::string> keys_;
    std::size_t stallBytes_ = 500;
    bool holdFiles_ = false;
    int activeFiles_ = 0;
    int peakFiles_ = 0;
    std::string languagePack_;
    std::string languagePackMd5_;
};

// The signing rule as this server reads it: the pairs (key, text) sorted by
// the parameter order, joined "k=v&...", HMAC-SHA256 in lower-case hex.
std::string SignPairs(std::vector<std::pair<std::string, std::string>> pairs, const std::string& key);

}  // namespace TesselDev
