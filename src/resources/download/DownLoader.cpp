/*
 * Runs one download attempt at a time: stream into a temporary file, flush it, check its digest
 * when one is expected, rename it, then call the success handler. Failures close the attempt and
 * queue a delayed report to the failure handler. The network thread touches only the Sink, under
 * its mutex, while the job's own fields belong to the main thread. Two counters make late
 * callbacks harmless: attempt_ identifies the attempt a failure report belongs to, and live_
 * changes at every closing, so queued verification or delivery is dropped. SetData must come
 * before the first attempt.
 */
#include "resources/download/DownLoader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "core/root/GameCenter.h"
#include "core/threads/LoomSingleton.h"
#include "core/time/TimeTool.h"
#include "core/util/UtilTool.h"
#include "platform/file/AtomicFile.h"
#include "platform/log/Logger.h"
#include "platform/text/AsciiCase.h"
#include "platform/time/Time.h"
#include "resources/crypto/MD5Tool.h"
#include "resources/download/DownLoaderMgr.h"
#include "resources/loading/SharedLoadingState.h"

namespace TesselFrameWork {

namespace fs = std::filesystem;

// The temporary file an attempt streams into. The network thread writes under
// the lock; the main thread closes under it, so no write can reach a closed
// (or reused) descriptor.
struct DownLoader::Sink {
    std::mutex mutex;
    int fd = -1;
    fs::path temporary;
    int64_t written = 0;
    int64_t flushedFrom = 0;  // bytes already handed to the disk's write-back
    std::string error;
    bool storage = false;  // the error is the storage's, not the network's

    // Large bodies start their write-back as they arrive, so the flush at the
    // end waits only for the tail.
    static constexpr int64_t kWriteBackStep = 4 * 1024 * 1024;

    bool Write(const char* data, std::size_t size) {
        std::lock_guard lock(mutex);
        // A fragment arriving after the file was closed is refused here without setting an error.
        if (fd < 0)
            return false;
        // A write may accept only part of the data, so the loop advances by what was taken and
        // repeats; an interrupted call is simply tried again.
        while (size > 0) {
            const ssize_t done = ::write(fd, data, size);
            if (done < 0) {
                if (errno == EINTR)
                    continue;
                storage = true;
                error = errno == ENOSPC || errno == EDQUOT ? std::string("Disk full") : std::strerror(errno);
                return false;
            }
            data += done;
            size -= static_cast<std::size_t>(done);
            written += done;
        }
        // This starts the disk write without waiting for it. It does not replace the fsync in
        // Finish, which still has to confirm that the data arrived.
        if (written - flushedFrom >= kWriteBackStep) {
            ::sync_file_range(fd, flushedFrom, written - flushedFrom, SYNC_FILE_RANGE_WRITE);
            flushedFrom = written;
        }
        return true;
    }

    // Flushes and closes; false (with error) when the data did not reach the disk.
    bool Finish() {
        std::lock_guard lock(mutex);
        if (fd < 0)
            return error.empty();
        // The data must be on disk before the later rename; otherwise a crash could leave the
        // final name pointing at incomplete contents.
        bool ok = ::fsync(fd) == 0;
        if (!ok) {
            storage = true;
            error = std::strerror(errno);
        }
        if (::close(fd) != 0 && ok) {
            ok = false;
            storage = true;
            error = std::strerror(errno);
        }
        // Clearing the descriptor even after a failed close makes later writes refuse and keeps
        // Drop from closing the same number twice.
        fd = -1;
        return ok && error.empty();
    }

    // Closes (when open) and removes the temporary file.
    void Drop() {
        std::lock_guard lock(mutex);
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        // Removal errors are swallowed through the error code, so Drop can be called again or
        // after the file has gone.
        std::error_code ec;
        if (!temporary.empty())
            fs::remove(temporary, ec);
    }
};

namespace {

const char* StateName(Engine::Http::State state) {
    switch (state) {
        case Engine::Http::State::Initial:
            return "Initial";
        case Engine::Http::State::Processing:
            return "Processing";
        case Engine::Http::State::Finished:
            return "Finished";
        case Engine::Http::State::Error:
            return "Error";
        case Engine::Http::State::TimedOut:
            return "TimedOut";
        case Engine::Http::State::Aborted:
            return "Aborted";
    }
    return "Error";
}

float Now() {
    return static_cast<float>(Engine::Time::RealtimeSinceStartup());
}

}  // namespace

DownLoader::DownLoader() = default;

DownLoader::DownLoader(std::string www, std::string local, std::string md5, int64_t filePoint_,
                       ProgressRecord progressData, SucCallback suc, bool showErr_, WriteFunc writeFunc_,
                       int32_t maxNum) {
    SetData(std::move(www), std::move(local), std::move(md5), filePoint_, std::move(progressData),
            std::move(suc), showErr_, std::move(writeFunc_), maxNum);
}

DownLoader::~DownLoader() {
    if (request)
        request->DetachCompletion();
    if (sink_)
        sink_->Drop();
}

// Prepares every per-job field for a new use but leaves attempt_ and live_ counting. If they
// restarted at zero, a callback queued for the object's previous job could match the new one.
void DownLoader::SetData(std::string www, std::string local, std::string md5, int64_t /*filePoint*/,
                         ProgressRecord progressData, SucCallback suc, bool showErr_, WriteFunc writeFunc_,
                         int32_t maxNum) {
    maxRetryNum = maxNum;
    progress = std::move(progressData);
    url = www;
    http = std::move(www);
    localPath = std::move(local);
    serverMD5 = std::move(md5);
    version.reset();
    dispos = false;
    request = nullptr;
    fileLength = 0;
    averageSpeed = 0;
    downState = DownState::Waiting;
    sucCallback = std::move(suc);
    failNum = 0;
    showErr = showErr_;
    forever = false;
    writeFunc = std::move(writeFunc_);
    failMsg.clear();
    errorCode = 0;
    NoPopupError = false;
    errorMes.clear();
    storageFault = false;
    onDropped = nullptr;
    const MapManagerFields* map = MapManagerFields::Current();
    reqMap = map ? map->mapName : std::string();
}

void DownLoader::Later(float seconds, std::function<void()> action) {
    // Without a root, or when the delayed queue refuses the action, it goes to the plain
    // main-thread queue without its delay, so a report may come early but is not lost.
    if (!GameCenter::Existing() || !LoomSingleton::QueueOnMainThread(std::max(0.0f, seconds), action))
        LoomSingleton::_QueueOnMainThread(std::move(action));
}

void DownLoader::HttpMainThreadDownLoad(Handler success, Handler failure) {
    // Both counters move before anything else, so callbacks still queued from the previous attempt
    // no longer match.
    ++attempt_;
    ++live_;
    failureReported_ = false;
    completed_ = false;
    verifying_ = false;
    storageFault = false;
    success_ = std::move(success);
    filePoint = 0;
    lastfileLength = 0;
    currentLength = 0;
    failCallback = std::move(failure);
    lastReqTime = Now();
    requestTime = TimeTool::NowUnix();
    auto self = shared_from_this();

    if (!UtilTool::netWorkReachable()) {
        downState = DownState::Waiting;
        errorMes = "Network TimeOut";
        const uint64_t attempt = attempt_;
        // The lambda holds a strong reference, which keeps the job alive until the report runs. No
        // file or request has been made for this attempt at this point.
        Later(3.0f, [self, attempt] { self->ReportFailure(attempt); });
        return;
    }

    std::error_code ec;
    const fs::path target(localPath);
    if (target.has_parent_path())
        fs::create_directories(target.parent_path(), ec);
    auto sink = std::make_shared<Sink>();
    if (!ec) {
        // Being in the target's folder keeps the temporary file on the same file system, which
        // lets the final step be a rename instead of a copy.
        sink->temporary = Engine::AtomicFile::TemporaryPathBeside(target);
        sink->fd = ::open(sink->temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (sink->fd < 0)
            ec = std::error_code(errno, std::generic_category());
    }
    if (ec) {
        // Reported on a later turn, like every other failure: the scheduler's
        // retry must never run inside the attempt that failed.
        const bool full = ec == std::errc::no_space_on_device || ec.value() == EDQUOT;
        errorMes = full ? std::string("Disk full") : "cannot write " + localPath + ": " + ec.message();
        storageFault = true;
        sink->Drop();
        ReStart();
        return;
    }
    sink_ = sink;
    downState = DownState::Downloading;

    const GameCenter* root = GameCenter::Existing();
    if (root && root->averageSpeed < 20)
        streamFragmentSize = 1024;
    if (failNum >= 1 && failNum <= 3)
        streamFragmentSize += failNum * 1024;

    // The job owns the request and the request owns these callbacks, so a strong capture would
    // form a cycle and neither would be freed.
    std::weak_ptr<DownLoader> weak = self;
    const uint64_t attempt = attempt_;
    request = Engine::Http::Request::Make(
        http, Engine::Http::Method::Get,
        [weak, attempt](const Engine::Http::RequestPtr& req, const Engine::Http::ResponsePtr& response) {
            auto job = weak.lock();
            // The attempt number rejects callbacks of an earlier attempt, and the request
            // comparison rejects one that was already closed or replaced.
            if (job && job->attempt_ == attempt && job->request == req)
                job->OnFinished(req, response);
        });
    request->timeout = 0;  // a long body is fine; the scheduler's watchdog handles stalls
    request->disableCache = true;
    request->disableCookies = true;
    // The network thread gets the sink itself, not the job. Shared ownership keeps the sink valid
    // even if the job is closed or destroyed during a write.
    request->onFragment = [sink](const char* data, std::size_t size) { return sink->Write(data, size); };
    request->onProgress = [weak, attempt](int64_t received, int64_t total) {
        auto job = weak.lock();
        if (job && job->attempt_ == attempt && job->request)
            job->OnProgress(received, total);
    };
    Engine::Http::Client::Shared().Send(request);
}

void DownLoader::OnProgress(int64_t received, int64_t total) {
    fileLength = total;
    const int64_t elapsed = TimeTool::NowUnix() - requestTime;
    // Time is counted in whole seconds, so nothing is computed until one has passed, which also
    // avoids dividing by zero. For example, 10 MiB after 4 seconds gives 10240 / 4 = 2560 KB/s.
    if (elapsed >= 1) {
        averageSpeed = static_cast<double>(static_cast<float>(received / 1024) / static_cast<float>(elapsed));
        DownLoaderMgr::UpdateDownloadSpeed();
    }
    currentLength = received;
}

void DownLoader::OnFinished(const Engine::Http::RequestPtr& req, const Engine::Http::ResponsePtr& response) {
    std::string sinkError;
    if (sink_) {
        std::lock_guard lock(sink_->mutex);
        sinkError = sink_->error;
        storageFault = sink_->storage;
        currentLength = std::max(currentLength, sink_->written);
        filePoint = static_cast<int32_t>(std::min<int64_t>(sink_->written, INT32_MAX));
    }
    // A sink error comes before the response is looked at, because a refused write can itself end
    // the transfer and the disk error is then the real cause.
    if (!sinkError.empty()) {
        errorMes = sinkError;
        Close();
        ReStart();
        return;
    }
    if (response && response->IsSuccess()) {
        // When the server announced no length, the number of bytes received stands in for it.
        if (fileLength <= 0)
            fileLength = currentLength;
        CompletionStep();
        return;
    }
    if (response) {
        errorMes = std::string("Network Exception State is ") + StateName(req->state()) + ", Code is " +
                   std::to_string(response->status);
        errorCode = response->status;
        Close();
        ReStart();
        return;
    }
    switch (req->state()) {
        case Engine::Http::State::TimedOut:
            errorMes = "Network TimeOut";
            break;
        case Engine::Http::State::Aborted:
            errorMes = "Network Abort";
            break;
        default:
            errorMes = "Network anomaly";
            break;
    }
    failMsg = errorMes;
    Close();
    ReStart();
}

void DownLoader::CompletionStep() {
    if (completed_)
        return;
    completed_ = true;
    downState = DownState::FinishDown;
    auto self = shared_from_this();
    // The value is taken once for all later steps. Any Close, Hide or new attempt changes live_,
    // and each queued step compares before touching the job.
    const uint64_t live = live_;
    std::shared_ptr<Sink> sink = sink_;
    int64_t written = 0;
    if (sink) {
        std::lock_guard lock(sink->mutex);
        written = sink->written;
    }
    // A body-less success creates no file.
    if (!sink || written == 0) {
        if (sink)
            sink->Drop();
        sink_.reset();
        // Delivery is queued even though nothing is left to do, so the success handler does not
        // run inside the HTTP completion callback.
        Later(0, [self, live] {
            if (self->live_ == live)
                self->Deliver();
        });
        return;
    }
    // The file is flushed and closed before it is hashed or renamed, so both steps work on
    // complete contents.
    if (!sink->Finish()) {
        errorMes = sink->error;
        storageFault = true;
        downState = DownState::Waiting;
        // Close raises live_ but not attempt_, so pending success steps die while the failure
        // report queued by ReStart still matches.
        Close();
        ReStart();
        return;
    }
    auto commit = [self, live, sink] {
        if (self->live_ != live)
            return;
        std::string error;
        if (!Engine::AtomicFile::Commit(sink->temporary, self->localPath, false, &error)) {
            self->errorMes = error;
            self->storageFault = true;
            self->downState = DownState::Waiting;
            self->Close();
            self->ReStart();
            return;
        }
        // After the rename the temporary name no longer exists, so the sink is released without
        // Drop.
        self->sink_.reset();
        self->Later(0, [self, live] {
            if (self->live_ == live)
                self->Deliver();
        });
    };
    if (serverMD5.empty()) {
        commit();
        return;
    }
    verifying_ = true;
    const std::string expected = serverMD5;
    const fs::path temporary = sink->temporary;
    // Hashing runs on a worker with its own copies of the path and expected digest. The worker
    // reads no job fields; the result returns to the main thread, where live_ is checked before it
    // is used.
    LoomSingleton::RunAsync([self, live, expected, temporary, commit] {
        HashResult digest = MD5Tool::md5file(temporary);
        LoomSingleton::_QueueOnMainThread([self, live, expected, digest, commit] {
            if (self->live_ != live)
                return;
            self->verifying_ = false;
            if (digest.ok() && Engine::EqualsIgnoringAsciiCase(digest.value, expected)) {
                commit();
                return;
            }
            self->errorMes =
                digest.ok() ? "MD5 mismatch: expected " + expected + ", got " + digest.value : digest.error;
            Engine::Logger::Instance().Warning("download of " + self->url + ": " + self->errorMes);
            self->downState = DownState::Waiting;
            self->Close();
            self->ReStart();
        });
    });
}

void DownLoader::Deliver() {
    if (success_)
        success_(shared_from_this());
}

void DownLoader::ReportFailure(uint64_t attempt) {
    // Several reports can be queued for one attempt, for instance when Abort is called repeatedly.
    // The first one through sets the flag and the others stop here.
    if (attempt != attempt_ || failureReported_)
        return;
    failureReported_ = true;
    if (failCallback)
        failCallback(shared_from_this());
}

void DownLoader::ReStart() {
    downState = DownState::Waiting;
    dispos = false;
    const float elapsed = Now() - lastReqTime;
    auto self = shared_from_this();
    const uint64_t attempt = attempt_;
    // An attempt that fails 2 seconds after its start waits 3 more, and one that fails after 8
    // seconds is reported without delay. This spacing keeps quick failures from turning into rapid
    // retries.
    Later(elapsed < 5 ? 5 - elapsed : 0, [self, attempt] { self->ReportFailure(attempt); });
}

bool DownLoader::Abort() {
    const float now = Now();
    if (request) {
        // A request younger than 5 seconds is left alone, and false tells the caller that nothing
        // was done.
        if (now - static_cast<float>(request->reqTime) < 5)
            return false;
        if (request->state() != Engine::Http::State::Processing)
            return true;  // its end has been handled already
        Close();
        ReStart();
        return true;
    }
    if (now - lastReqTime >= 5) {
        ReStart();
        return true;
    }
    return false;
}

bool DownLoader::Close() {
    ++live_;
    verifying_ = false;
    if (request) {
        // Completion is detached before the abort, so the abort cannot come back through
        // OnFinished and report a second failure.
        request->DetachCompletion();
        Engine::Http::Client::Shared().Abort(request, true);
        request = nullptr;
    }
    if (sink_) {
        sink_->Drop();
        sink_.reset();
    }
    dispos = true;
    return true;
}

void DownLoader::ExcuteFailed() {
    if (downState == DownState::FinishDown)
        return;
    Close();
    downState = DownState::Waiting;
    if (failCallback && !failureReported_) {
        // The flag is set before the handler runs, so a report already queued by ReStart for this
        // attempt is ignored. Unlike ReStart, this calls the handler at once, inside the caller's
        // turn.
        failureReported_ = true;
        failCallback(shared_from_this());
    }
}

bool DownLoader::Show() {
    if (mIsUsed)
        return false;
    mIsUsed = true;
    return true;
}

bool DownLoader::Hide() {
    if (!mIsUsed)
        return false;
    mIsUsed = false;
    // Both counters move here, unlike in Close: a job returned to the pool must drop queued
    // failure reports as well as late successes.
    ++live_;
    ++attempt_;
    if (request) {
        request->DetachCompletion();
        Engine::Http::Client::Shared().Abort(request, true);
        request = nullptr;
    }
    if (sink_) {
        sink_->Drop();
        sink_.reset();
    }
    dispos = false;
    // Clearing the handlers releases whatever they captured, so an idle pooled job does not keep
    // its former user's objects alive.
    sucCallback = nullptr;
    failCallback = nullptr;
    success_ = nullptr;
    onDropped = nullptr;
    return true;
}

}  // namespace TesselFrameWork
