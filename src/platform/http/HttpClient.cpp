/*
 * Runs HTTP transfers with libcurl's multi interface on a network thread and hands their outcomes
 * back as posted actions. Send marks a request as processing, puts it in live_ and queues a
 * command; the worker takes queued commands in batches, drives the transfers and, when one ends,
 * posts an action that stores the result and calls the completion. Posted actions go to the poster
 * if one is set, else they wait for Pump. mutex_ guards live_, commands_, kept_, poster_ and the
 * exchange of the multi handle, while the transfers map belongs to the worker.
 */
#include "platform/http/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_set>

#include "platform/device/DeviceFacts.h"
#include "platform/log/Logger.h"
#include "platform/text/AsciiCase.h"
#include "platform/time/Time.h"

namespace Engine::Http {

namespace {

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// The local static makes the global set-up run once, even when several threads get here together,
// and before the first multi handle is made.
void EnsureCurlGlobal() {
    static CurlGlobal once;
    (void)once;
}

// The outcome of one transfer, carried from the network thread to the main thread.
struct Outcome {
    State state = State::Error;
    std::shared_ptr<Response> response;
    std::string error;
};

}  // namespace

const char* MethodName(Method method) {
    switch (method) {
        case Method::Get:
            return "GET";
        case Method::Post:
            return "POST";
        case Method::Put:
            return "PUT";
        case Method::Delete:
            return "DELETE";
        case Method::Head:
            return "HEAD";
    }
    return "GET";
}

// The first match wins, so later fields of a repeated name are only found in `headers`. A missing
// field and an empty one both give "".
std::string Response::Header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (EqualsIgnoringAsciiCase(key, name))
            return value;
    return "";
}

// Returns a reference to one lasting empty string when there are no bytes, so PartReader can keep
// the address.
const std::string& PartBytes::str() const {
    static const std::string none;
    return bytes_ ? *bytes_ : none;
}

RequestPtr Request::Make(std::string url, Method method, Completion onFinished) {
    return std::make_shared<Request>(std::move(url), method, std::move(onFinished));
}

Request::Request(std::string url_, Method method_, Completion onFinished)
    : url(std::move(url_)), method(method_), onFinished_(std::move(onFinished)) {}

// A second call for the same name, in whatever case, replaces the value but keeps the field's
// place and its first spelling.
void Request::SetHeader(const std::string& name, const std::string& value) {
    for (auto& field : headers_) {
        if (EqualsIgnoringAsciiCase(field.first, name)) {
            field.second = value;
            return;
        }
    }
    headers_.emplace_back(name, value);
}

// ---- The network thread ----

struct Client::Worker {
    // The thread starts last, when the members that Run uses are ready. EnsureThread builds the
    // worker with the client's mutex held, so the new thread waits at its first lock until the
    // command that caused it is queued.
    explicit Worker(Client& owner) : client(owner) {
        EnsureCurlGlobal();
        multi = curl_multi_init();
        ApplyLimit();
        thread = std::thread([this] { Run(); });
    }
    // `stop` is set before the wake, so the loop sees it as soon as the poll returns. Only after
    // the join may this thread touch the transfers, and they must leave the multi handle before it
    // is cleaned up.
    ~Worker() {
        stop = true;
        curl_multi_wakeup(multi);
        thread.join();
        DropAll();
        curl_multi_cleanup(multi);
    }

    // A file part read straight from the request's bytes (which the transfer
    // keeps alive), so that the bytes are not copied into the form.
    struct PartReader {
        const std::string* bytes = nullptr;
        std::size_t at = 0;

        static size_t Read(char* buffer, size_t size, size_t count, void* user) {
            auto* reader = static_cast<PartReader*>(user);
            // `at` never passes the end, and a return of 0 tells curl that the part is complete:
            // 100 bytes with a 64-byte buffer go as 64, 36 and 0.
            const std::size_t n = std::min(size * count, reader->bytes->size() - reader->at);
            std::memcpy(buffer, reader->bytes->data() + reader->at, n);
            reader->at += n;
            return n;
        }
        // Lets curl go back when it has to send the body again, after a redirect for instance.
        // With 100 bytes, SEEK_END and -10 lead to 90, while SEEK_END and 5 are refused; exactly
        // 100, the end, is allowed.
        static int Seek(void* user, curl_off_t offset, int origin) {
            auto* reader = static_cast<PartReader*>(user);
            const curl_off_t base = origin == SEEK_SET   ? 0
                                    : origin == SEEK_CUR ? static_cast<curl_off_t>(reader->at)
                                                         : static_cast<curl_off_t>(reader->bytes->size());
            const curl_off_t to = base + offset;
            if (to < 0 || to > static_cast<curl_off_t>(reader->bytes->size()))
                return CURL_SEEKFUNC_FAIL;
            reader->at = static_cast<std::size_t>(to);
            return CURL_SEEKFUNC_OK;
        }
    };

    // What one curl handle needs while it runs. Curl keeps the addresses of this object and of
    // errorText, so it lives behind a unique_ptr in the map and must not go before the handle is
    // cleaned up.
    struct Transfer {
        RequestPtr request;
        Worker* owner = nullptr;
        curl_slist* headers = nullptr;
        curl_mime* mime = nullptr;
        // Held by pointer because curl keeps each reader's address, which must not change when the
        // vector grows.
        std::vector<std::unique_ptr<PartReader>> parts;
        char errorText[CURL_ERROR_SIZE] = {0};
        bool tooLarge = false;  // the kept body passed the request's cap
    };

    // Runs on the network thread. Returning fewer bytes than were given makes curl end the
    // transfer with an error. With onFragment set, the sink gets the bytes and no body is kept, so
    // the cap does not apply.
    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* transfer = static_cast<Transfer*>(user);
        Request& request = *transfer->request;
        const size_t bytes = size * count;
        if (request.onFragment) {
            if (!request.onFragment(data, bytes))
                return 0;  // the sink said stop: the transfer fails
        } else {
            std::string& body = request.building_->body;
            // Checked before the piece is added: with a cap of 1000 and 900 bytes kept, a piece of
            // 200 fails the transfer and none of it is stored. A cap of 0 or less means no limit.
            if (request.maxBodyBytes > 0 &&
                static_cast<int64_t>(body.size() + bytes) > request.maxBodyBytes) {
                transfer->tooLarge = true;
                return 0;  // the transfer fails
            }
            body.append(data, bytes);
        }
        request.received_ += static_cast<int64_t>(bytes);
        return bytes;
    }

    // Called once for each header line. "Content-Type: text/html" is stored as "Content-Type" and
    // "text/html"; the blank line that ends the head has no colon and is passed over.
    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* transfer = static_cast<Transfer*>(user);
        const size_t bytes = size * count;
        std::string line(data, bytes);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        auto& headers = transfer->request->building_->headers;
        if (line.rfind("HTTP/", 0) == 0) {
            headers.clear();  // a new status line (after a 100 Continue or a redirect) starts over
        } else if (auto colon = line.find(':'); colon != std::string::npos) {
            size_t valueStart = colon + 1;
            while (valueStart < line.size() && (line[valueStart] == ' ' || line[valueStart] == '\t'))
                ++valueStart;
            headers.emplace_back(line.substr(0, colon), line.substr(valueStart));
        }
        return bytes;
    }

    static int OnProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
        auto* transfer = static_cast<Transfer*>(user);
        RequestPtr request = transfer->request;
        // At most one progress action is queued per request: the exchange lets the first call
        // through, and calls that come before the action has run are dropped. This keeps a fast
        // download from flooding the receiving thread.
        if (request->onProgress && now > 0 && !request->progressPosted_.exchange(true)) {
            const int64_t received = static_cast<int64_t>(now);
            const int64_t expected = total > 0 ? static_cast<int64_t>(total) : -1;
            transfer->owner->client.Post([request, received, expected] {
                request->progressPosted_ = false;
                // Tested again because the request may have ended or been aborted while the action
                // waited.
                if (request->state() == State::Processing && request->onProgress)
                    request->onProgress(received, expected);
            });
        }
        return 0;
    }

    static int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
        // Assigned and not appended, so after a redirect the head of the last request sent is the
        // one kept. Curl calls this only with CURLOPT_VERBOSE on.
        if (type == CURLINFO_HEADER_OUT)
            static_cast<Transfer*>(user)->request->buildingHead_.assign(data, size);
        return 0;
    }

    // Runs on the network thread and turns a request into a curl handle with a fresh Response,
    // which stays in building_ until Finish hands it over.
    void Add(const RequestPtr& request) {
        CURL* easy = curl_easy_init();
        auto transfer = std::make_unique<Transfer>();
        transfer->request = request;
        transfer->owner = this;
        request->building_ = std::make_shared<Response>();
        request->received_ = 0;

        curl_easy_setopt(easy, CURLOPT_URL, request->url.c_str());
        // Keeps curl from using signals for time-outs, which does not work well in a program with
        // several threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Worker::OnBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Worker::OnHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");  // decoded
        // Only the web's own schemes, for the request and for any redirect.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
        // Local addresses never go through a proxy.
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
        const double scale = client.TimeOutScale();
        // At least a millisecond: 0 would mean no time-out.
        auto milliseconds = [scale](double seconds) {
            // With a scale of 4, a time-out of 2.5 seconds becomes 10000 ms; 0.0001 seconds at
            // scale 1 rounds to 0 and is raised to 1.
            return std::max(1L, std::lround(seconds * scale * 1000));
        };
        if (request->timeout > 0)
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, milliseconds(request->timeout));
        if (request->connectTimeout > 0)
            curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(request->connectTimeout));
        // The stall limit stands in only for requests without a time-out of their own, which could
        // otherwise hang on a silent server.
        if (const double stall = client.StallLimit(); request->timeout <= 0 && stall > 0) {
            // Below one byte a second for the whole limit (whole seconds, at least one).
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, std::lround(stall * scale)));
        }
        if (request->keepSentHead) {
            curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &Worker::OnDebug);
            curl_easy_setopt(easy, CURLOPT_DEBUGDATA, transfer.get());
            curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
        }
        if (request->onProgress) {
            // Curl calls the progress function only when NOPROGRESS is off.
            curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Worker::OnProgress);
            curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer.get());
        }

        const bool form = request->HasForm();
        for (const auto& [name, value] : request->Headers()) {
            if (form && EqualsIgnoringAsciiCase(name, "Content-Type"))
                continue;  // the form's own type carries its boundary
            // Curl's notation: "Name;" sends the field with an empty value, whereas "Name:" would
            // leave the field out.
            std::string line = value.empty() ? name + ";" : name + ": " + value;
            transfer->headers = curl_slist_append(transfer->headers, line.c_str());
        }
        // The bare name removes the "Expect: 100-continue" that curl may add for larger bodies, so
        // the body goes out without waiting for the server's consent.
        transfer->headers = curl_slist_append(transfer->headers, "Expect:");
        // Curl does not copy the list; Release frees it after the handle is gone.
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);

        // Only the default branch sends a body, so a form or raw body set on a GET or HEAD is left
        // out.
        switch (request->method) {
            case Method::Get:
                curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
                break;
            case Method::Head:
                curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
                break;
            default:
                if (form) {
                    transfer->mime = curl_mime_init(easy);
                    for (const auto& [name, value] : request->formFields) {
                        curl_mimepart* part = curl_mime_addpart(transfer->mime);
                        curl_mime_name(part, name.c_str());
                        // Field values are copied by curl, unlike the file bytes below, which are
                        // read during the transfer.
                        curl_mime_data(part, value.data(), value.size());
                    }
                    for (const auto& file : request->formFiles) {
                        curl_mimepart* part = curl_mime_addpart(transfer->mime);
                        curl_mime_name(part, file.field.c_str());
                        curl_mime_filename(part, file.fileName.c_str());
                        curl_mime_type(part, file.contentType.c_str());
                        auto reader = std::make_unique<PartReader>();
                        reader->bytes = &file.bytes.str();
                        curl_mime_data_cb(part, static_cast<curl_off_t>(file.bytes.size()), &PartReader::Read,
                                          &PartReader::Seek, nullptr, reader.get());
                        transfer->parts.push_back(std::move(reader));
                    }
                    curl_easy_setopt(easy, CURLOPT_MIMEPOST, transfer->mime);
                } else {
                    // The size must be set before COPYPOSTFIELDS, which copies that many bytes.
                    // Without it the body would end at its first NUL.
                    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                                     static_cast<curl_off_t>(request->rawBody.size()));
                    curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request->rawBody.c_str());
                }
                // The body options above make the request a POST; this changes only the verb, for
                // PUT and DELETE.
                if (request->method != Method::Post)
                    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, MethodName(request->method));
                break;
        }

        // Moving the unique_ptr leaves the Transfer where it is, so the addresses given to curl
        // above stay valid.
        transfers[easy] = std::move(transfer);
        curl_multi_add_handle(multi, easy);
    }

    // Ends a transfer on the network thread and posts its outcome. The request's own state and
    // result are changed only in the posted action, on the thread that runs it.
    void Finish(CURL* easy, CURLcode code) {
        auto found = transfers.find(easy);
        if (found == transfers.end())
            return;
        std::unique_ptr<Transfer> transfer = std::move(found->second);
        transfers.erase(found);
        RequestPtr request = transfer->request;

        auto outcome = std::make_shared<Outcome>();
        // CURLE_OK means that a reply came, whatever its status, so a 404 is Finished too.
        if (code == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            request->building_->status = static_cast<int>(status);
            outcome->state = State::Finished;
            outcome->response = request->building_;
        } else {
            // A stall past the low-speed limit also comes as OPERATION_TIMEDOUT.
            outcome->state = code == CURLE_OPERATION_TIMEDOUT ? State::TimedOut : State::Error;
            // The cap comes first, because curl itself knows only that a write failed. The text is
            // copied here, before the transfer and its buffer go.
            outcome->error = transfer->tooLarge ? "reply body too large (over " +
                                                      std::to_string(request->maxBodyBytes) + " bytes)"
                             : transfer->errorText[0] ? transfer->errorText
                                                      : curl_easy_strerror(code);
        }
        request->building_.reset();
        // Held by a shared_ptr so that the posted action can be copied, as std::function requires,
        // without copying the text.
        auto head = std::make_shared<std::string>(std::move(request->buildingHead_));
        Release(easy, *transfer);
        client.Post([owner = &client, request, outcome, head] {
            if (request->state() != State::Processing || request->silenced_)
                return;  // aborted meanwhile: the abort reports it
            request->state_ = outcome->state;
            request->response_ = outcome->response;
            request->error_ = outcome->error;
            request->sentHead_ = std::move(*head);
            owner->Complete(request);
        });
        // Marked after the post, so when WaitForOutcomes returns, the action has already been
        // handed over.
        client.MarkPosted(request);
    }

    // The handle goes first: curl may use the form and the header list until it is cleaned up.
    // Taking the entry out of the map is left to the caller.
    void Release(CURL* easy, Transfer& transfer) {
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        if (transfer.mime)
            curl_mime_free(transfer.mime);
        curl_slist_free_all(transfer.headers);
    }

    // Searches by request, since the map is keyed by handle. Finds nothing when the transfer has
    // already finished, or was never added, and then does nothing.
    void Remove(const RequestPtr& request) {
        for (auto it = transfers.begin(); it != transfers.end(); ++it) {
            if (it->second->request == request) {
                request->building_.reset();
                Release(it->first, *it->second);
                transfers.erase(it);
                return;
            }
        }
    }

    // Ends every transfer without posting an outcome; AbortAll and Shutdown settle the requests
    // themselves.
    void DropAll() {
        for (auto& [easy, transfer] : transfers) {
            transfer->request->building_.reset();
            Release(easy, *transfer);
        }
        transfers.clear();
    }

    void ApplyLimit() {
        curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, static_cast<long>(client.maxPerHost_.load()));
    }

    void Run() {
        while (!stop) {
            std::deque<Command> commands;
            {
                // The batch is taken under the lock but carried out without it, so callers of Send
                // do not wait while handles are set up.
                std::lock_guard lock(client.mutex_);
                commands.swap(client.commands_);
            }
            for (auto& command : commands) {
                switch (command.kind) {
                    case CommandKind::Add:
                        Add(command.request);
                        break;
                    case CommandKind::Remove:
                        Remove(command.request);
                        break;
                    case CommandKind::RemoveAll:
                        // The transfers must leave the old multi handle before it is cleaned up.
                        DropAll();
                        {
                            // A fresh multi handle: the kept connections go with the old one.
                            std::lock_guard lock(client.mutex_);
                            // Done under the lock because Enqueue and AbortAll wake worker_->multi
                            // while holding it, and must not meet a handle that has been freed.
                            curl_multi_cleanup(multi);
                            multi = curl_multi_init();
                            // A command queued since the swap above woke the old handle; wake
                            // the new one so the poll below does not sleep on it.
                            if (!client.commands_.empty())
                                curl_multi_wakeup(multi);
                        }
                        ApplyLimit();
                        break;
                    case CommandKind::Limit:
                        ApplyLimit();
                        break;
                }
            }
            int running = 0;
            curl_multi_perform(multi, &running);
            int queued = 0;
            // Finish gets copies of the handle and the result code; removing the handle makes
            // `message` invalid, so it is not used afterwards.
            while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg == CURLMSG_DONE)
                    Finish(message->easy_handle, message->data.result);
            }
            // Sleeps until a socket is ready, a wake comes or a second has passed. A wake sent
            // before the poll starts makes it return at once, so a command queued during this
            // round is not left lying.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }

    Client& client;
    CURLM* multi = nullptr;
    // Touched only by the network thread, and by the destructor after the join, so it needs no
    // lock.
    std::map<CURL*, std::unique_ptr<Transfer>> transfers;
    std::atomic<bool> stop{false};
    std::thread thread;
};

// ---- The client ----

Client& Client::Shared() {
    static Client client;
    return client;
}

Client::Client() = default;

Client::~Client() {
    Shutdown();
}

// Actions kept before a poster was set are not passed to it; they still need a Pump.
void Client::SetPoster(Poster poster) {
    std::lock_guard lock(mutex_);
    poster_ = std::move(poster);
}

std::size_t Client::Pump() {
    if (!hasKept_.load(std::memory_order_acquire))
        return 0;  // a frame pump that finds nothing takes no lock
    std::vector<std::function<void()>> actions;
    {
        std::lock_guard lock(mutex_);
        // Swapped out so that the actions run without the lock and may call Send, Abort or Post
        // themselves. What they add to kept_ waits for the next Pump.
        actions.swap(kept_);
        hasKept_ = false;
    }
    for (auto& action : actions)
        action();
    return actions.size();
}

void Client::Post(std::function<void()> action) {
    Poster poster;
    {
        std::lock_guard lock(mutex_);
        if (!poster_) {
            kept_.push_back(std::move(action));
            hasKept_ = true;
            return;
        }
        // Copied so that the call is made without the lock; a poster that runs the action at once
        // would otherwise lock the mutex a second time.
        poster = poster_;
    }
    poster(std::move(action));
}

// The caller must hold mutex_. As the worker is made on demand, a request sent after Shutdown
// starts a new one.
void Client::EnsureThread() {
    if (!worker_)
        worker_ = std::make_unique<Worker>(*this);
}

void Client::Enqueue(Command command) {
    std::lock_guard lock(mutex_);
    EnsureThread();
    commands_.push_back(std::move(command));
    // Woken under the lock, because RemoveAll may replace the multi handle.
    curl_multi_wakeup(worker_->multi);
}

namespace {

// Why a request cannot be sent as it stands: a scheme other than http(s), or
// a header field that would change the request itself (CR, LF or NUL). The
// field's value is never named.
std::string Unsendable(const Request& request) {
    const auto colon = request.url.find(':');
    const std::string scheme = colon == std::string::npos
                                   ? std::string()
                                   : AsciiLower(std::string_view(request.url).substr(0, colon));
    if (scheme != "http" && scheme != "https")
        return "only http and https addresses are requested";
    auto unsafe = [](const std::string& text) {
        // The length 3 is needed to include the NUL; without it the set would end after the line
        // feed.
        return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
    };
    for (const auto& [name, value] : request.Headers())
        if (name.empty() || unsafe(name) || unsafe(value))
            return "the header field \"" + (unsafe(name) ? std::string("(unreadable)") : name) +
                   "\" holds a line break or NUL; nothing is sent";
    return {};
}

}  // namespace

// A request can be sent once, since only the Initial state is accepted. live_ keeps it alive until
// it completes, even if the caller drops its pointer.
void Client::Send(const RequestPtr& request) {
    if (!request || request->state() != State::Initial)
        return;
    request->state_ = State::Processing;
    request->requesting = true;
    request->reqTime = Engine::Time::RealtimeSinceStartup();
    {
        std::lock_guard lock(mutex_);
        live_.insert(request);
    }
    if (std::string why = Unsendable(*request); !why.empty()) {
        // Fails like a transfer that got no reply, on a later turn.
        Post([this, request, why] {
            if (request->state() != State::Processing || request->silenced_)
                return;
            request->state_ = State::Error;
            request->error_ = why;
            Complete(request);
        });
        MarkPosted(request);
        return;
    }
    Enqueue({CommandKind::Add, request});
}

// True only for the caller that takes the request out, which is how Complete reports each request
// at most once.
bool Client::Forget(const RequestPtr& request) {
    std::lock_guard lock(mutex_);
    return live_.erase(request) > 0;
}

void Client::Complete(const RequestPtr& request) {
    if (!Forget(request))
        return;
    // Moved out before the call, so a completion that captured its own request does not keep it
    // alive in a cycle.
    Request::Completion completion = std::move(request->onFinished_);
    request->onFinished_ = nullptr;
    if (completion)
        completion(request, request->response_);
}

void Client::Abort(const RequestPtr& request, bool silently) {
    if (!request || request->state() != State::Processing)
        return;
    // The state changes at once, so an outcome or progress action that is already queued finds the
    // request no longer Processing and does nothing.
    request->state_ = State::Aborted;
    request->error_ = "aborted";
    WakeWaiters();
    Enqueue({CommandKind::Remove, request});
    if (silently || !request->onFinished_) {
        request->silenced_ = true;
        request->onFinished_ = nullptr;
        Forget(request);
        return;
    }
    // The completion is posted, so it does not run inside Abort unless the poster runs actions
    // immediately.
    Post([this, request] { Complete(request); });
}

void Client::AbortAll() {
    std::vector<RequestPtr> live;
    {
        std::lock_guard lock(mutex_);
        live.assign(live_.begin(), live_.end());
        live_.clear();
        // Commands not yet taken are dropped, so requests still waiting never start. Their
        // pointers are in `live` and are settled below.
        commands_.clear();
        commands_.push_back({CommandKind::RemoveAll, nullptr});
    }
    for (const auto& request : live) {
        // Also done for requests that are no longer Processing, such as one aborted whose
        // completion is still queued; with live_ cleared, that action reports nothing.
        request->silenced_ = true;
        request->onFinished_ = nullptr;
        if (request->state() == State::Processing) {
            request->state_ = State::Aborted;
            request->error_ = "aborted";
        }
    }
    {
        std::lock_guard lock(mutex_);
        if (worker_)
            curl_multi_wakeup(worker_->multi);
    }
    outcomeQueued_.notify_all();
}

// Zero, a negative number or NaN gives 1. Add reads the scale, so transfers already running keep
// their time-outs.
void Client::SetTimeOutScale(double scale) {
    timeOutScale_ = scale > 0 ? scale : 1.0;
}

void Client::SetMaxConnectionsPerHost(int count) {
    // At least 1, because curl takes 0 as no limit. Without a worker nothing is queued: its
    // constructor applies the stored value.
    maxPerHost_ = std::max(1, count);
    if (worker_)
        Enqueue({CommandKind::Limit, nullptr});
}

// Counts requests until their completion is due, so one whose outcome is posted but not yet run is
// still included. With three sent and one posted, this gives 3 and AwaitingOutcome 2.
std::size_t Client::InFlight() const {
    std::lock_guard lock(mutex_);
    return live_.size();
}

std::size_t Client::AwaitingOutcome() const {
    std::lock_guard lock(mutex_);
    return AwaitingLocked();
}

// The caller must hold mutex_, which guards live_.
std::size_t Client::AwaitingLocked() const {
    return static_cast<std::size_t>(std::count_if(live_.begin(), live_.end(), [](const RequestPtr& request) {
        return request->state() == State::Processing && !request->outcomePosted_;
    }));
}

// Blocks until every processing request has its outcome posted. It does not run the posted
// actions; without a poster, Pump must follow. The wait gives up the mutex, so the network thread
// can go on.
void Client::WaitForOutcomes() const {
    std::unique_lock lock(mutex_);
    outcomeQueued_.wait(lock, [this] { return AwaitingLocked() == 0; });
}

void Client::MarkPosted(const RequestPtr& request) {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so a waiter cannot test the flag, miss the change and then sleep
        // through the wake.
        request->outcomePosted_ = true;
    }
    outcomeQueued_.notify_all();
}

void Client::WakeWaiters() {
    // Taking the lock orders this wake after a waiter's look at the requests.
    { std::lock_guard lock(mutex_); }
    outcomeQueued_.notify_all();
}

// Zero or less turns the limit off, which Add reads as no low-speed check.
void Client::SetStallLimit(double seconds) {
    stallLimit_ = seconds > 0 ? seconds : 0.0;
}

// Answers from the stored device fact, which tests and options can set; it does not probe the
// network.
bool Client::NetworkReachable() {
    return Engine::Network::Reachability() != Engine::NetworkReachability::NotReachable;
}

void Client::Shutdown() {
    std::unique_ptr<Worker> worker;
    {
        std::lock_guard lock(mutex_);
        worker = std::move(worker_);
        commands_.clear();
    }
    // Destroyed without the lock: the destructor joins the network thread, which may itself be
    // waiting for mutex_.
    worker.reset();
    std::vector<RequestPtr> live;
    {
        std::lock_guard lock(mutex_);
        live.assign(live_.begin(), live_.end());
        live_.clear();
    }
    for (const auto& request : live) {
        // The requests end as Aborted and no completion is called. With live_ empty, threads in
        // WaitForOutcomes are released by the wake below.
        request->silenced_ = true;
        request->onFinished_ = nullptr;
        request->state_ = State::Aborted;
    }
    outcomeQueued_.notify_all();
}

}  // namespace Engine::Http
