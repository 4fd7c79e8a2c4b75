// The engine's HTTP client: requests run on one network thread (libcurl's
// multi interface, HTTP/1.1 connections kept alive and reused), completions
// come back to the main thread.
//
// A request is filled on the main thread and handed to Client::Send; from then
// on the network thread owns its transfer. Its completion runs on the main
// thread through the client's poster (the framework installs its main-thread
// queue there); without a poster, completions wait in the client until Pump()
// runs them. A request's completion runs at most once; a detached or silently
// aborted request never calls back.
//
// No cookies are kept and nothing is cached: every request reaches the server.
// Headers go out in the order given. The response body is decoded from gzip
// or deflate when the server sends it so.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Engine::Http {

enum class Method { Get, Post, Put, Delete, Head };

const char* MethodName(Method method);

// Where a request is in its life.
enum class State {
    Initial,     // not sent
    Processing,  // sent, no outcome yet
    Finished,    // a complete response arrived (any status)
    Error,       // no complete response: refused, reset, truncated, a fragment sink said stop
    TimedOut,    // the time-out or the connect time-out ran out
    Aborted      // aborted by the caller
};

struct Response {
    int status = 0;
    std::string body;
    // Header fields as received, in order (names as the server wrote them).
    std::vector<std::pair<std::string, std::string>> headers;

    // 200 to 299, or 304.
    bool IsSuccess() const { return (status >= 200 && status <= 299) || status == 304; }
    // The first field of that name, compared without regard to case; "" when absent.
    std::string Header(const std::string& name) const;
};

// The bytes of a form's file part, shared and never changed once made: a
// picture read once reaches the wire without another copy, however many
// holders keep it (a pending list, an upload kept for its retry, the request).
class PartBytes {
  public:
    PartBytes() = default;
    // Any string is a part's bytes (taken over, not copied, when moved in).
    PartBytes(std::string bytes) : bytes_(std::make_shared<const std::string>(std::move(bytes))) {}
    PartBytes(const char* text) : PartBytes(std::string(text)) {}

    const std::string& str() const;
    const char* data() const { return str().data(); }
    std::size_t size() const { return str().size(); }
    operator const std::string&() const { return str(); }
    friend bool operator==(const PartBytes& a, const std::string& b) { return a.str() == b; }

  private:
    std::shared_ptr<const std::string> bytes_;
};

// A binary part of a multipart form.
struct FormFile {
    std::string field;
    std::string fileName;
    PartBytes bytes;
    std::string contentType = "application/octet-stream";
};

class Request;
using RequestPtr = std::shared_ptr<Request>;
using ResponsePtr = std::shared_ptr<const Response>;

class Request : public std::enable_shared_from_this<Request> {
  public:
    // Main thread: (request, response); the response is null when none arrived.
    using Completion = std::function<void(const RequestPtr&, const ResponsePtr&)>;
    // Network thread: each piece of the body as it arrives; false stops the
    // transfer (the request then ends in Error). With a sink set, the body is
    // not collected in the response.
    using FragmentSink = std::function<bool(const char* data, std::size_t size)>;
    // Main thread: bytes received so far and the expected total (-1 unknown).
    using Progress = std::function<void(int64_t received, int64_t total)>;

    static RequestPtr Make(std::string url, Method method = Method::Get, Completion onFinished = {});

    Request(std::string url, Method method, Completion onFinished);
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    // ---- Filled before sending (main thread) ----
    std::string url;
    Method method = Method::Get;
    // Adds a field at the end; a field of the same name (compared without
    // regard to case) is replaced in its place.
    void SetHeader(const std::string& name, const std::string& value);
    const std::vector<std::pair<std::string, std::string>>& Headers() const { return headers_; }
    // The raw body (sent with every method but GET and HEAD when not empty).
    std::string rawBody;
    // Form fields and binary parts: any of them makes the body a multipart
    // form (which sets its own Content-Type; a caller's one is not sent).
    std::vector<std::pair<std::string, std::string>> formFields;
    std::vector<FormFile> formFiles;
    bool HasForm() const { return !formFields.empty() || !formFiles.empty(); }
    // A reply body kept in memory (no fragment sink) larger than this, after
    // decoding, fails the request ("reply body too large"); 0 means none.
    static constexpr int64_t kDefaultMaxBodyBytes = 64 << 20;
    int64_t maxBodyBytes = kDefaultMaxBodyBytes;
    // Seconds; 0 means none.
    double timeout = 60;
    double connectTimeout = 20;
    // Kept for callers that set them; the client never caches and keeps no cookies.
    bool disableCache = true;
    bool disableCookies = true;
    FragmentSink onFragment;
    Progress onProgress;
    // Keep the request line and header block exactly as they went on the wire
    // (sentHead()), for tools that check the order of the fields.
    bool keepSentHead = false;

    // ---- Fields the client's send sets ----
    // True from the send until the owner clears it (the request managers clear it when they are done).
    std::atomic<bool> requesting{false};
    // Engine::Time::RealtimeSinceStartup at the send.
    double reqTime = 0;

    // ---- Outcome (main thread, once the completion runs) ----
    State state() const { return state_.load(); }
    // A complete response arrived.
    bool IsFinished() const { return state_.load() == State::Finished; }
    ResponsePtr response() const { return response_; }
    // What went wrong when there is no response ("" otherwise).
    const std::string& error() const { return error_; }
    // The last request head sent, when keepSentHead was set.
    const std::string& sentHead() const { return sentHead_; }

    // Drops the completion: nothing calls back any more (main thread).
    void DetachCompletion() { onFinished_ = nullptr; }
    bool HasCompletion() const { return static_cast<bool>(onFinished_); }

  private:
    friend class Client;

    std::vector<std::pair<std::string, std::string>> headers_;
    Completion onFinished_;
    std::atomic<State> state_{State::Initial};
    ResponsePtr response_;
    std::string error_;
    std::string sentHead_;
    // Set on the main thread by an abort; a completion already on its way is then dropped.
    bool silenced_ = false;
    // Network thread: the body and headers being received.
    std::shared_ptr<Response> building_;
    std::string buildingHead_;
    int64_t received_ = 0;
    std::atomic<bool> progressPosted_{false};
    // Set (under the client's lock) once the outcome is on its way to the main
    // thread: its completion is queued, so nothing more comes from the network.
    bool outcomePosted_ = false;
};

class Client {
  public:
    using Poster = std::function<void(std::function<void()>)>;

    static constexpr int kDefaultMaxConnectionsPerHost = 6;

    // The process's client.
    static Client& Shared();

    Client();
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Where completions and progress reports go; any thread may call the
    // poster. An empty poster keeps them for Pump().
    void SetPoster(Poster poster);
    // Runs the completions kept while no poster is set (main thread).
    std::size_t Pump();
    // Whether completions wait for the next Pump (any thread).
    bool HasWaiting() const { return hasKept_.load(std::memory_order_acquire); }

    // Sends the request (main thread): state Processing, `requesting` set,
    // `reqTime` stamped. A request already sent is not sent again.
    void Send(const RequestPtr& request);
    // Stops a request in flight; its completion runs with state Aborted and no
    // response unless `silently` (or the completion was detached).
    void Abort(const RequestPtr& request, bool silently = false);
    // Stops every request without any completion and closes all connections.
    void AbortAll();

    // Connections to one host at a time; requests beyond wait in the client.
    void SetMaxConnectionsPerHost(int count);
    int MaxConnectionsPerHost() const { return maxPerHost_.load(); }

    // The real seconds that one second of a request's time-outs lasts, for
    // requests sent from now on (1 by default; a test on a stepped clock
    // shortens it, as game time never drives the transfers). Positive.
    void SetTimeOutScale(double scale);
    double TimeOutScale() const { return timeOutScale_.load(); }

    // Requests sent whose completion has not run yet.
    std::size_t InFlight() const;
    // Of those, the ones whose outcome has not arrived yet: their transfer
    // still runs, so their completion is not yet queued for the main thread.
    std::size_t AwaitingOutcome() const;
    // Blocks until AwaitingOutcome() is 0 (any thread but the network
    // thread). It wakes as each outcome is queued, never by a clock: each
    // request's own time-outs bound the wait, and the stall limit bounds the
    // requests that have none.
    void WaitForOutcomes() const;

    // A transfer without a time-out of its own that receives nothing for
    // this many seconds ends as TimedOut, for requests sent from now on
    // (0, the default: such a transfer may wait for ever). Scaled like the
    // time-outs.
    void SetStallLimit(double seconds);
    double StallLimit() const { return stallLimit_.load(); }

    // Whether the platform reports a network (Engine::Network).
    static bool NetworkReachable();

    // Stops the network thread, aborting every request silently. The next Send starts it again.
    void Shutdown();

  private:
    struct Worker;
    enum class CommandKind { Add, Remove, RemoveAll, Limit };
    struct Command {
        CommandKind kind;
        RequestPtr request;
    };

    void EnsureThread();
    void Post(std::function<void()> action);
    // The request's outcome has been posted: wakes WaitForOutcomes.
    void MarkPosted(const RequestPtr& request);
    // A request left the waited ones on this thread (an abort): wakes WaitForOutcomes.
    void WakeWaiters();
    std::size_t AwaitingLocked() const;
    // Runs the completion once; false when the request is no longer live.
    void Complete(const RequestPtr& request);
    bool Forget(const RequestPtr& request);
    void Enqueue(Command command);

    mutable std::mutex mutex_;
    std::deque<Command> commands_;
    std::vector<std::function<void()>> kept_;
    std::atomic<bool> hasKept_{false};
    Poster poster_;
    std::unique_ptr<Worker> worker_;
    std::atomic<int> maxPerHost_{kDefaultMaxConnectionsPerHost};
    std::atomic<double> timeOutScale_{1.0};
    std::atomic<double> stallLimit_{0.0};
    mutable std::condition_variable outcomeQueued_;
    std::unordered_set<RequestPtr> live_;
};

}  // namespace Engine::Http
