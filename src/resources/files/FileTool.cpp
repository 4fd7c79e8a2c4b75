/*
 * Reads, writes, copies, moves, measures and deletes files, on top of std::filesystem, AtomicFile
 * and a few POSIX calls. Many operations finish on the caller's thread and report failure by the
 * log, a callback or the return value, though a few throw. The web-style reads are coroutines that
 * wait one frame first. Folder sizes are summed by a worker and cached on the main thread. Folder
 * moves run on threads held by Movers; a mover asks the main thread for each progress answer and
 * blocks until it comes, so a stop has to close these questions before it joins the threads.
 */
#include "resources/files/FileTool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "core/paths/SafePath.h"
#include "core/strings/StringExtension.h"
#include "core/threads/LoomSingleton.h"
#include "core/util/AtomicFile.h"
#include "core/util/UtilTool.h"
#include "platform/app/Application.h"
#include "platform/file/ReadFile.h"
#include "platform/log/Logger.h"
#include "resources/crypto/MD5Tool.h"

namespace TesselFrameWork {

namespace fs = std::filesystem;

namespace {

void LogError(std::string_view text) {
    Engine::Logger::Instance().Error(text);
}
void LogInfo(std::string_view text) {
    Engine::Logger::Instance().Info(text);
}

// Lets callers pass an empty callback.
void Call(const FileTool::ErrorCallback& error) {
    if (error)
        error();
}

// Accepts a whole decimal number with blanks around it: "+42\r" gives 42, while an empty text or
// "12x" gives false.
bool ParseInt64(std::string_view text, int64_t& out) {
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // from_chars does not accept a leading plus sign, so it is removed here.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    // For "12x" from_chars still stores 12 in out before the end test fails, so callers must not
    // use out after a false result.
    auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// A path spelled without trailing separators or "." segments, so that two
// spellings of one folder compare equal.
fs::path Normal(const std::string& path) {
    fs::path p = fs::path(path).lexically_normal();
    // A path such as a/./b/ is normalised to a/b/, whose file name is empty; its parent is a/b.
    // The root folder has no relative part and stays as it is.
    if (p.has_relative_path() && !p.has_filename())
        p = p.parent_path();
    return p;
}

// Folder moves run on threads of their own. The threads are kept here and
// joined by FileTool::StopMoves and at exit, so no mover outlives the worker
// or the logger. A mover waits here for each main-thread answer; once
// stopping, every open or later question counts as "stop".
class Movers {
  public:
    static Movers& Instance() {
        // Made after the worker and the logger, so destroyed before them.
        LoomSingleton::Worker();
        Engine::Logger::Instance();
        static Movers movers;
        return movers;
    }
    // Destroying a std::thread that is still joinable would end the program, so the threads are
    // joined first.
    ~Movers() { StopAll(); }

    void Start(std::function<void()> body) {
        // Held for the whole of Start, so StopAll sees either no trace of the new thread or its
        // finished entry.
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = threads_.begin(); it != threads_.end();) {
            // Joins just the threads that have marked themselves done, so the wait under the lock
            // is very short.
            if (it->done->load()) {
                it->thread.join();
                it = threads_.erase(it);
            } else {
                ++it;
            }
        }
        // A new move lifts an earlier stop; otherwise its first question would be answered with a
        // stop.
        stopping_ = false;
        auto done = std::make_shared<std::atomic<bool>>(false);
        // The body must catch its own exceptions, because one that leaves a thread function ends
        // the program.
        std::thread thread([body = std::move(body), done] {
            body();
            done->store(true);
        });
        threads_.push_back(Entry{std::move(thread), done});
    }

    void StopAll() {
        // The lists are taken out under the lock, but closing and joining happen without it: a
        // mover needs mutex_ once more to remove its question, and a join under the lock would
        // never return.
        std::list<Entry> threads;
        std::vector<std::shared_ptr<Waiter>> open;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            threads.swap(threads_);
            open.swap(open_);
        }
        // The questions are closed before the joins. If the main thread is the one stopping, it
        // cannot answer them any more, and the movers would wait for it while it waits for them.
        for (auto& waiter : open)
            waiter->Close(true);
        for (Entry& e : threads) {
            if (e.thread.joinable())
                e.thread.join();
        }
    }

    // Runs `ask` on the main thread and waits for its answer. A main thread
    // that can no longer answer (its queue is gone) counts as `fallback`, a
    // stop as `onStop`.
    template <typename R>
    R AskMainThread(std::function<R()> ask, R fallback, R onStop) {
        struct Question : Waiter {
            // Stays empty when the queued action was dropped before it ran.
            std::optional<R> value;
            std::exception_ptr error;
        };
        // Closes the question when the last copy of the queued action goes,
        // whether it ran or was dropped unrun (also during static teardown,
        // so it touches only the question).
        struct Closer {
            explicit Closer(std::shared_ptr<Question> q) : question(std::move(q)) {}
            // Not copyable, so that the copies of the action share one Closer and the question is
            // closed when the last of them goes.
            Closer(const Closer&) = delete;
            ~Closer() { question->Close(false); }
            std::shared_ptr<Question> question;
        };
        auto question = std::make_shared<Question>();
        {
            // The test and the entry happen under one lock, the same that StopAll takes to collect
            // the open questions. A question is therefore either refused here or closed there.
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_)
                return onStop;
            open_.push_back(question);
        }
        auto closer = std::make_shared<Closer>(question);
        LoomSingleton::_QueueOnMainThread([closer, ask = std::move(ask)]() {
            std::optional<R> value;
            std::exception_ptr error;
            // An exception from ask must not escape into the main thread's queue; it is carried
            // back and thrown again on the mover's thread.
            try {
                value = ask();
            } catch (...) {
                error = std::current_exception();
            }
            // Taken just to store the result, after ask has returned, so the lock is not held
            // while the callback runs.
            std::lock_guard<std::mutex> lock(closer->question->mutex);
            closer->question->value = std::move(value);
            closer->question->error = error;
        });
        // Gives up this thread's own reference. With it kept, the Closer would outlive the queued
        // action and the wait below would not end.
        closer.reset();
        bool stopped = false;
        std::optional<R> value;
        std::exception_ptr error;
        {
            std::unique_lock<std::mutex> lock(question->mutex);
            // The condition covers an answer that came before the wait began as well as a wake-up
            // without cause.
            question->wake.wait(lock, [&] { return question->closed; });
            stopped = question->stopped;
            value = question->value;
            error = question->error;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // After a stop the list has already been swapped out, and nothing is found to erase.
            std::erase(open_, question);
        }
        // The order ranks the outcomes: an exception first, then a stop, which wins even over an
        // answer that arrived, then a dropped action, then the value.
        if (error)
            std::rethrow_exception(error);
        if (stopped)
            return onStop;
        if (!value)
            return fallback;
        return *value;
    }

  private:
    Movers() = default;
    struct Entry {
        std::thread thread;
        // Shared with the thread, which sets it after its body has returned; Start uses it to find
        // threads to clear away.
        std::shared_ptr<std::atomic<bool>> done;
    };
    // One open main-thread question.
    struct Waiter {
        // Can be called twice, by StopAll and by the Closer. The later call must not undo a stop,
        // hence the "or".
        void Close(bool stop) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                closed = true;
                stopped = stopped || stop;
            }
            wake.notify_all();
        }
        std::mutex mutex;
        std::condition_variable wake;
        bool closed = false;   // answered, dropped with the queue, or stopped
        bool stopped = false;  // closed by a stop
    };
    // Guards the thread list and the open questions as well as the stop flag. The mutex of a
    // single question is separate and is not taken together with this one.
    std::mutex mutex_;
    bool stopping_ = false;  // guarded by mutex_
    std::list<Entry> threads_;
    std::vector<std::shared_ptr<Waiter>> open_;
};

template <typename R>
R AskMainThread(std::function<R()> ask, R fallback, R onStop) {
    return Movers::Instance().AskMainThread<R>(std::move(ask), fallback, onStop);
}

// Everything one move needs. The two callbacks run on the main thread; ignoreFiles holds endings
// that are compared with the end of the full path.
struct MoveFolderEntry {
    std::string src;
    std::string dst;
    FileTool::MoveProgress progress;
    FileTool::MoveError error;
    std::vector<std::string> ignoreFiles;
};

// On the mover's own thread.
void MoveFolder(const MoveFolderEntry& job) {
    // True means stop. Without a progress callback the answer is false at once, with no trip to
    // the main thread.
    auto report = [&job](int stage, float fraction) -> bool {
        if (!job.progress)
            return false;
        // A stop answers "stop after this folder".
        return AskMainThread<bool>([&job, stage, fraction] { return job.progress(stage, fraction); }, false,
                                   true);
    };
    auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); };
    try {
        const fs::path src = Normal(job.src);
        const fs::path dst = Normal(job.dst);
        // If the source is not a folder the move ends quietly, with neither progress nor error
        // called.
        if (!fs::is_directory(src))
            return;
        fs::create_directories(dst);
        report(0, 0);

        // src itself, then every sub-folder depth first; worked last to first.
        std::vector<fs::path> folders{fs::path()};
        for (auto it = fs::recursive_directory_iterator(src); it != fs::recursive_directory_iterator();
             ++it) {
            // Links to folders are not listed, so the move does not empty a folder elsewhere.
            if (it->is_directory() && !it->is_symlink())
                folders.push_back(it->path().lexically_relative(src));
        }
        pause();
        report(1, 0);

        bool stopped = false;
        int done = 0;
        // Parents were listed before their sub-folders, so going backwards handles the sub-folders
        // first: from src, a and a/b the order is a/b, a, src.
        for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
            const fs::path from = folder->empty() ? src : src / *folder;
            const fs::path to = folder->empty() ? dst : dst / *folder;
            // Made even if no file follows, so empty folders arrive at the target too.
            fs::create_directories(to);
            // The paths are collected first, because the files are removed from this same folder
            // further down.
            std::vector<fs::path> files;
            for (const auto& entry : fs::directory_iterator(from)) {
                // Temporary files of AtomicFile belong to a write that may still be going on and
                // stay behind.
                if (entry.is_regular_file() && !AtomicFile::IsTemporaryName(entry.path().filename().string()))
                    files.push_back(entry.path());
            }
            for (const fs::path& file : files) {
                const std::string text = file.string();
                bool ignored = false;
                for (const std::string& suffix : job.ignoreFiles) {
                    // The ending is matched against the whole path, so keep.txt also matches
                    // notkeep.txt, while /keep.txt matches that file name alone.
                    if (StringExtension::StrEndsWith(text, suffix))
                        ignored = true;
                }
                if (ignored)
                    continue;
                // The source is removed after its copy is complete, so a failed copy leaves it in
                // place. Copying also works across file systems, where a rename would not.
                fs::copy_file(file, to / file.filename(), fs::copy_options::overwrite_existing);
                fs::remove(file);
            }
            if (job.progress) {
                ++done;
                // With three folders the fractions are about 0.33, 0.67 and 1. The answer is
                // looked at between folders, so a folder once begun is moved completely.
                if (report(1, static_cast<float>(done) / static_cast<float>(folders.size()))) {
                    pause();
                    stopped = true;
                    break;
                }
            }
        }
        if (!stopped) {
            report(1, 1);
            pause();
            // The source tree is deleted just when no file or link remains in it; ignored and
            // temporary files therefore keep it in existence.
            bool anyFile = false;
            for (const auto& entry : fs::recursive_directory_iterator(src)) {
                if (entry.is_regular_file() || entry.is_symlink())
                    anyFile = true;
            }
            if (!anyFile)
                fs::remove_all(src);
        }
        // Also reported after a stop, so stage 2 means the mover has ended and not that all files
        // were moved.
        report(2, 0);
    } catch (const std::exception& e) {
        // An exception skips the remaining steps. Files moved before it stay in the target, the
        // others in the source.
        std::string message = e.what();
        if (job.error) {
            AskMainThread<bool>(
                [&job, message] {
                    job.error(message);
                    return true;
                },
                true, true);
        }
    }
}

// Copies follow no folder links (a link back to the source would copy without
// end) and leave half-written temporary files behind.
bool SkippedByCopies(const fs::directory_entry& entry) {
    std::error_code ec;
    if (AtomicFile::IsTemporaryName(entry.path().filename().string()))
        return true;
    // A link to a file is not skipped; the copy then takes the contents it points to.
    if (entry.is_symlink(ec) && entry.is_directory(ec)) {
        LogInfo(entry.path().string() + ": a link to a folder is not copied");
        return true;
    }
    return false;
}

// The lengths of every file below `dir`. A file or folder that vanishes while
// the walk runs counts as nothing; any other error throws.
std::function<void(const fs::path&)>& SizeWalkProbe() {
    // SumFileSizes calls this with a file's path just before it reads the size.
    static std::function<void(const fs::path&)> probe;
    return probe;
}

uintmax_t SumFileSizes(const std::string& dir) {
    auto gone = [](const std::error_code& e) { return e == std::errc::no_such_file_or_directory; };
    uintmax_t total = 0;
    // Folders still to be read are kept in a list instead of on the call stack, so deep trees need
    // no recursion.
    std::vector<fs::path> folders{fs::path(dir)};
    while (!folders.empty()) {
        const fs::path folder = std::move(folders.back());
        folders.pop_back();
        std::error_code ec;
        fs::directory_iterator it(folder, ec), end;
        if (ec) {
            // A sub-folder may vanish between being listed and being opened. The top folder
            // missing is an error, not a size of 0.
            if (gone(ec) && folder != fs::path(dir))
                continue;
            throw fs::filesystem_error("cannot read the folder", folder, ec);
        }
        // On an error increment turns the iterator into the end iterator, so the loop ends and ec
        // has to be examined after it.
        for (; it != end; it.increment(ec)) {
            const fs::directory_entry& entry = *it;
            std::error_code entryError;
            // Looks at the entry itself and not at what it points to, so a link to a folder is not
            // entered and cannot lead the walk in a circle.
            const fs::file_status own = entry.symlink_status(entryError);
            if (!entryError && fs::is_directory(own)) {
                folders.push_back(entry.path());
                continue;
            }
            if (!entryError && entry.is_regular_file(entryError) &&
                !AtomicFile::IsTemporaryName(entry.path().filename().string())) {
                if (SizeWalkProbe())
                    SizeWalkProbe()(entry.path());
                const uintmax_t size = fs::file_size(entry.path(), entryError);
                if (!entryError)
                    total += size;
            }
            // A link that cannot be followed counts as nothing, like a file that has vanished.
            if (entryError && !gone(entryError) && !fs::is_symlink(own))
                throw fs::filesystem_error("cannot read the size", entry.path(), entryError);
        }
        if (ec && !gone(ec))
            throw fs::filesystem_error("cannot read the folder", folder, ec);
    }
    return total;
}

// Makes the target a mirror of the source. With a and b in the target and b and c in the source, b
// is overwritten, c is added and a is deleted.
void DepthCopy(const fs::path& source, const fs::path& target) {
    fs::create_directories(target);
    // Entries are matched by name, so the spelling of the target path given
    // by the caller can never make a just-copied entry look unmatched.
    std::map<std::string, fs::path> left;
    // Starts with what the target holds; copied names are struck out, and the rest is deleted at
    // the end.
    for (const auto& entry : fs::directory_iterator(target)) {
        if (!AtomicFile::IsTemporaryName(entry.path().filename().string()))  // a write in flight
            left[entry.path().filename().string()] = entry.path();
    }
    for (const auto& entry : fs::directory_iterator(source)) {
        const std::string name = entry.path().filename().string();
        const fs::path dest = target / name;
        if (SkippedByCopies(entry))
            continue;  // a same-named entry of the target is removed below
        if (entry.is_directory()) {
            fs::create_directories(dest);
            DepthCopy(entry.path(), dest);
        } else {
            fs::copy_file(entry.path(), dest, fs::copy_options::overwrite_existing);
        }
        left.erase(name);
    }
    for (const auto& [name, path] : left) {
        LogInfo(path.string());
        if (fs::is_directory(path)) {
            FileTool::DeleteFolder(path.string());
        } else {
            FileTool::DeleteFile(path.string());
        }
    }
}

// Resolves a script's folder/file names under the data root; "" when refused.
std::string UnderDataRoot(const std::string& relative) {
    const std::string root = UtilTool::AppAssetPath();
    // The name has to pass NormalizeRelative and then ResolveUnder. Either refusal is logged and
    // gives the empty text, which callers must not use as a path.
    RelativePath normal = SafePath::NormalizeRelative(relative);
    if (!normal) {
        LogError(relative + ": " + PathErrorText(normal.error));
        return "";
    }
    ResolvedPath resolved = SafePath::ResolveUnder(root, normal.text);
    if (!resolved) {
        LogError(relative + ": " + PathErrorText(resolved.error));
        return "";
    }
    return normal.text.empty() ? root : root + "/" + normal.text;
}

// The engine's local web request: "file://" + path, or a file inside the
// installed package, "jar:file://" + package + "!/assets/" + name, which the
// headless engine keeps as a folder. None when the file cannot be read.
std::optional<std::string> LocalWebRequest(const std::string& url) {
    // Searching backwards from position 0 tests the prefix alone.
    if (url.rfind("file://", 0) != 0 && url.rfind("jar:file://", 0) != 0)
        return std::nullopt;
    const std::string path = Engine::Application::LocalFilePath(url);
    if (path.empty())
        return std::nullopt;
    std::error_code ec;
    // A missing file is passed over in silence, while one that exists but cannot be read is
    // logged.
    if (!fs::is_regular_file(path, ec))
        return std::nullopt;
    std::string body;
    std::string why;
    if (Engine::ReadWholeFile(path, body, &why) != Engine::ReadStatus::Ok) {
        LogError(why);
        return std::nullopt;
    }
    return body;
}

}  // namespace

std::optional<std::string> FileTool::LocalWebRead(const std::string& url) {
    return LocalWebRequest(url);
}

// Judges the form of the address and does not look for the file.
bool FileTool::IsLocalWebUrl(const std::string& url) {
    // A NUL character would end the path early in system calls, so another file than the one named
    // could be opened.
    if (url.find('\0') != std::string::npos)
        return false;
    if (url.rfind("file://", 0) == 0)
        return true;
    // The "!/" separates the package from the name inside it; without it there is no inner file to
    // read.
    return url.rfind("jar:file://", 0) == 0 && url.find("!/") != std::string::npos;
}

std::string FileTool::WebRequestUrl(const std::string& path) {
    return StringExtension::StrStartsWith(path, "jar:") ? path : "file://" + path;
}

// The parameters are taken by value because the coroutine goes on after the caller's arguments are
// gone. Either success or error is called, if given.
Engine::Routine FileTool::WebReadStr(std::string path, std::function<void(const std::string&)> success,
                                     ErrorCallback error) {
    const std::string url = WebRequestUrl(path);
    // Puts the read off to a later frame, so no callback runs inside the caller's own call.
    co_await Engine::WaitForNextFrame{};
    std::optional<std::string> body = LocalWebRequest(url);
    if (!body) {
        if (error)
            error();
        co_return;
    }
    if (success)
        success(*body);
}

Engine::Routine FileTool::WebReadBytes(std::string path,
                                       std::function<void(const std::vector<uint8_t>&)> success,
                                       ErrorCallback error) {
    std::function<void(const std::string&)> asText;
    // An empty success stays empty. Wrapped, it would look callable to WebReadStr and throw when
    // called.
    if (success) {
        asText = [success = std::move(success)](const std::string& body) {
            success(std::vector<uint8_t>(body.begin(), body.end()));
        };
    }
    return WebReadStr(std::move(path), std::move(asText), std::move(error));
}

Engine::Routine FileTool::WebCopyFile(std::string fromPath, std::string toPath, std::function<void()> success,
                                      std::function<void(const std::string&)> error) {
    const std::string url = WebRequestUrl(fromPath);
    co_await Engine::WaitForNextFrame{};
    std::optional<std::string> body = LocalWebRequest(url);
    if (!body) {
        if (error)
            error("下载失败");
        co_return;
    }
    // WriteFile refuses empty contents, so an empty source file ends in the error callback as
    // well. The two error texts tell a failed read from a failed write.
    if (!WriteFile(*body, toPath)) {
        if (error)
            error("写入文件失败");
        co_return;
    }
    if (success)
        success();
}

// GetDirectorSize does not refresh an entry. A caller who changed a folder has to remove its entry
// through this reference to have it measured again.
std::map<std::string, DirData>& FileTool::dirSizeInfos() {
    static std::map<std::string, DirData> infos;
    return infos;
}

void FileTool::WriteStr(std::string_view text, const std::string& path, const ErrorCallback& error) {
    // Empty text leaves an existing file as it is and does not count as an error.
    if (text.empty())
        return;
    std::string why;
    if (!AtomicFile::Write(path, text, false, &why)) {
        LogError(path);
        LogError(why);
        Call(error);
    }
}

void FileTool::WriteLineStr(std::string_view text, const std::string& path, const ErrorCallback& error) {
    if (text.empty())
        return;
    // One append with the result checked: a full disk or a file-size limit is
    // reported, never lost in a buffer flushed later.
    std::string line(text);
    // The text and its line end share one buffer, so they normally reach the file in a single
    // write.
    line += '\n';
    // O_APPEND places each write at the current end of the file, also when another writer has
    // added to it meanwhile.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    int code = 0;
    if (fd < 0) {
        code = errno;
    } else {
        const char* data = line.data();
        std::size_t left = line.size();
        while (left > 0) {
            const ssize_t n = ::write(fd, data, left);
            // A signal interrupted the call before anything was written, so the same bytes are
            // tried again.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // A write of 0 bytes sets no errno; it is treated as a full disk, since repeating
                // it might go on for ever.
                code = n < 0 ? errno : ENOSPC;
                break;
            }
            // A write may take just part of the data; the loop carries on with the rest.
            data += n;
            left -= static_cast<std::size_t>(n);
        }
        // Closing can report a write error that came late. An earlier error is kept, as it is the
        // cause.
        if (::close(fd) != 0 && code == 0)
            code = errno;
    }
    if (code != 0) {
        LogError(path);
        LogError("cannot append to \"" + path + "\": " + std::strerror(code));
        Call(error);
    }
}

std::string FileTool::ReadStr(const std::string& path, const ErrorCallback& error) {
    std::string text;
    std::string why;
    const Engine::ReadStatus status = Engine::ReadWholeFile(path, text, &why);
    // A missing file is normal and gives an empty text without a log entry. Since a failed read
    // returns the same text, the error callback is what tells them apart.
    if (status == Engine::ReadStatus::Missing)
        return "";
    if (status == Engine::ReadStatus::Failed) {
        LogError(path);
        LogError(why);
        Call(error);
        return "";
    }
    // A leading byte-order mark is not part of the text.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    return text;
}

// Unlike ReadStr, this throws on any failure, so an empty result means an empty file.
std::vector<uint8_t> FileTool::ReadBytes(const std::string& path) {
    const auto size = fs::file_size(path);  // throws for a missing file
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open \"" + path + "\"");
    std::vector<uint8_t> bytes(size);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    // The file became shorter after its size was taken; a partly filled buffer must not be
    // returned.
    if (static_cast<uintmax_t>(in.gcount()) != size)
        throw std::runtime_error("cannot read \"" + path + "\"");
    return bytes;
}

bool FileTool::WriteFile(std::string_view bytes, const std::string& path) {
    // Empty contents count as a failure, and an existing file keeps what it has.
    if (bytes.empty())
        return false;
    std::string why;
    if (!AtomicFile::Write(path, bytes, true, &why)) {
        LogError(why);
        return false;
    }
    return true;
}

int64_t FileTool::GetFileSize(const std::string& path) {
    std::error_code ec;
    if (!fs::exists(path, ec))
        return 0;
    // Opened at the end, so the read position is the size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // Opening a folder as a stream can succeed, hence the separate test.
    if (!in || fs::is_directory(path, ec)) {
        LogError("cannot open \"" + path + "\"");
        return 0;
    }
    return static_cast<int64_t>(in.tellg());
}

// Asks the file system without opening the file. These calls throw on an error, where GetFileSize
// logs it and returns 0.
int64_t FileTool::OnlyReadFileSize(const std::string& path) {
    if (!fs::exists(path))
        return 0;
    return static_cast<int64_t>(fs::file_size(path));
}

void FileTool::CheckDir(const std::string& dirPath) {
    std::error_code ec;
    // An existing folder is no error. Any failure is dropped here and shows up when something is
    // written into the folder.
    fs::create_directories(dirPath, ec);
}

bool FileTool::IsPathRooted(std::string_view path) {
    if (path.empty())
        return false;
    // The platform's separator "/" and alternative separator "/"; its volume
    // separator is "/" too.
    return path[0] == '/' || (path.size() > 1 && path[1] == '/');
}

std::string FileTool::GetTxtPath(const std::string& folderName, const std::string& txtName) {
    const std::string folder = UnderDataRoot(folderName);
    if (folder.empty())
        return "";
    CheckDir(folder);
    // The whole name is resolved again, because txtName may contain folder parts that the check of
    // the folder did not see. A refused name gives the empty text, though the folder has been made
    // by then.
    const std::string file = UnderDataRoot(folderName + "/" + UtilTool::CheckSuffix(txtName, ".txt"));
    return file;
}

std::string FileTool::GetFolderPath(const std::string& folderName) {
    return UnderDataRoot(folderName);
}

// Merges into the target: entries that the source lacks stay there, unlike in DepthCopyDirectory.
void FileTool::CopyDirectory(const std::string& sourcePath, const std::string& destinationPath) {
    try {
        fs::create_directories(destinationPath);
        for (const auto& entry : fs::directory_iterator(sourcePath)) {
            const fs::path dest = fs::path(destinationPath) / entry.path().filename();
            if (SkippedByCopies(entry))
                continue;
            if (entry.is_directory()) {
                // The inner call catches its own errors, so trouble in a sub-folder does not end
                // the copy of the rest. A file that fails does end the copy of its own folder.
                CopyDirectory(entry.path().string(), dest.string());
            } else {
                fs::copy_file(entry.path(), dest, fs::copy_options::overwrite_existing);
            }
        }
    } catch (const std::exception& e) {
        LogInfo(e.what());
    }
}

// Keeps the file name and overwrites a file already there; a failure is logged and not returned.
void FileTool::CopyFileToDirectory(const std::string& sourcePath, const std::string& destinationPath) {
    try {
        fs::create_directories(destinationPath);
        fs::copy_file(sourcePath, fs::path(destinationPath) / fs::path(sourcePath).filename(),
                      fs::copy_options::overwrite_existing);
    } catch (const std::exception& e) {
        LogInfo(e.what());
    }
}

// Target entries without a counterpart in the source are deleted. Errors of the copy are thrown to
// the caller, unlike in CopyDirectory.
void FileTool::DepthCopyDirectory(const std::string& sourcePath, const std::string& targetPath) {
    DepthCopy(Normal(sourcePath), Normal(targetPath));
}

bool FileTool::DeleteFile(const std::string& path) {
    std::error_code ec;
    // Examines the path itself without following a link, so a link whose target is gone can be
    // deleted too. Folders are refused.
    if (!fs::is_regular_file(fs::symlink_status(path, ec)) && !fs::is_symlink(fs::symlink_status(path, ec)))
        return false;
    return fs::remove(path, ec) && !ec;
}

void FileTool::DeleteFolder(const std::string& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec))
        return;
    // If the path is a link to a folder, the link is removed and the folder behind it keeps its
    // contents.
    fs::remove_all(dir, ec);
    if (ec)
        LogError(dir + ": " + ec.message());
}

void FileTool::DeleteFolders(const std::string& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec))
        return;
    try {
        // Collected before anything is deleted, so the iterator does not walk a folder that is
        // changing.
        std::vector<fs::path> subs;
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.is_directory())
                subs.push_back(entry.path());
        }
        for (const fs::path& sub : subs) {
            if (fs::exists(sub))
                fs::remove_all(sub);
        }
        fs::remove_all(dir);
    } catch (const std::exception& e) {
        LogError(e.what());
    }
}

// Follows links and is false for a folder; a path that cannot be examined also counts as absent.
bool FileTool::IsExsitFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool FileTool::IsExsitDirectory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// Just the file name enters the record's name, so a/x.ab and b/x.ab share the record x.ab.info.
std::string FileTool::FileInfoPath(const std::string& path) {
    return UtilTool::AppAssetPath() + "/" + FILE_INFO_FOLDER + "/" + fs::path(path).filename().string() +
           ".info";
}

void FileTool::CreateFileInfo(const std::string& path) {
    if (!IsExsitFile(path))
        return;
    try {
        HashResult md5 = MD5Tool::md5file(path);
        // Turned into an exception so that a failed hash takes the same way out as a failed size
        // query, and no record is written.
        if (!md5.ok())
            throw std::runtime_error(md5.error);
        const int64_t length = static_cast<int64_t>(fs::file_size(path));
        const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
        // Four lines: path, MD5, length in bytes and Unix time in seconds. ReadFileInfo goes by
        // position, so the order has to match there.
        const std::string record =
            path + "\n" + md5.value + "\n" + std::to_string(length) + "\n" + std::to_string(now) + "\n";
        const std::string infoPath = FileInfoPath(path);
        // The folder is made first, so the record is always written.
        CheckDir(fs::path(infoPath).parent_path().string());
        // The rename inside WriteStr replaces an old record; a failed write
        // keeps it.
        WriteStr(record, infoPath);
    } catch (const std::exception& e) {
        LogError(path);
        LogError(e.what());
    }
}

bool FileTool::ReadFileInfo(const std::string& infoPath, std::string& md5, int64_t& size,
                            int64_t& updateTime) {
    // Cleared first, so no old value survives a failure. After false some outputs may still be
    // filled: a record with a bad length leaves md5 set and size 0.
    md5.clear();
    size = 0;
    updateTime = 0;
    if (!IsExsitFile(infoPath))
        return false;
    const std::string text = ReadStr(infoPath);
    std::vector<std::string_view> lines;
    // The lines are views into text, which has to outlive them.
    std::string_view rest(text);
    while (true) {
        auto end = rest.find('\n');
        // Without a further line end, substr takes the remainder. A record that ends in a line end
        // yields one last empty entry, which does no harm to the counts below.
        lines.push_back(rest.substr(0, end));
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    auto fail = [&infoPath](const char* why) {
        LogError(infoPath + ": " + why);
        return false;
    };
    if (lines.size() < 2)
        return fail("record too short");
    md5.assign(lines[1]);
    // Each number is stored only once it has been read whole.
    int64_t number = 0;
    if (lines.size() < 3 || !ParseInt64(lines[2], number))
        return fail("no length");
    size = number;
    if (lines.size() < 4 || !ParseInt64(lines[3], number))
        return fail("no time");
    updateTime = number;
    return true;
}

void FileTool::GetDirectorSize(const std::string& dir, SizeCallback sizeFunc) {
    // Holds its own copy of the callback, because the answer may come long after this call has
    // returned.
    auto answer = [sizeFunc](float size, const std::string& time) {
        if (sizeFunc)
            sizeFunc(size, time);
    };
    // A missing folder and a cached one are answered at once, so the callback can run before this
    // function returns.
    if (!IsExsitDirectory(dir))
        return answer(0, "");
    auto& cache = dirSizeInfos();
    if (auto it = cache.find(dir); it != cache.end())
        return answer(it->second.size, it->second.dateTime);

    LoomSingleton::RunAsync([dir, answer] {
        try {
            // The times are read before the walk, since reading a folder may itself update its
            // access time.
            struct stat info {};
            if (::stat(dir.c_str(), &info) != 0)
                throw std::runtime_error(dir + ": cannot read its times");
            const uintmax_t total = SumFileSizes(dir);
            // Whole megabytes, rounded down by the integer division: 1048575 bytes give 0, and 5.9
            // MB give 5.
            const float size = static_cast<float>(total / 1048576u);
            // The access time in seconds is given for folders of at least 1 MB; smaller ones get
            // an empty text.
            const std::string time = size >= 1 ? std::to_string(static_cast<int64_t>(info.st_atime)) : "";
            // The cache is filled on the main thread, where it is read; two
            // requests for one folder both answer with the real size.
            LoomSingleton::_QueueOnMainThread([dir, size, time, answer] {
                dirSizeInfos()[dir] = DirData{time, size};
                answer(size, time);
            });
        } catch (const std::exception& e) {
            LogError(e.what());
            // A failure is answered with 0 but not cached, so the next request measures again.
            LoomSingleton::_QueueOnMainThread([answer] { answer(0, ""); });
        }
    });
}

// To be set while no size is being measured, since the worker reads the probe without a lock.
void FileTool::SetSizeWalkProbe(std::function<void(const fs::path&)> probe) {
    SizeWalkProbe() = std::move(probe);
}

void FileTool::GetBookSize(int32_t bookId, SizeCallback sizeFunc) {
    const std::string root = UtilTool::AppAssetPath();
    const std::string id = std::to_string(bookId);
    const std::string web = root + "/WebRes/" + UtilTool::AppPlatform() + "/map/" + id;
    const std::string archives = root + "/WebAb/" + UtilTool::AppPlatform() + "/map/" + id;
    // The second measurement starts in the answer to the first. Both are rounded down before they
    // are added, so 1.9 MB and 1.9 MB give 2.
    GetDirectorSize(web, [archives, sizeFunc](float a, const std::string& ta) {
        GetDirectorSize(archives, [a, ta, sizeFunc](float b, const std::string& tb) {
            if (sizeFunc)
                sizeFunc(a + b, ta.empty() ? tb : ta);
        });
    });
}

void FileTool::AsynMoveFolder(const std::string& src, const std::string& dst, MoveProgress progress,
                              MoveError error, std::vector<std::string> ignoreFiles) {
    // Shared with the thread's body, which keeps the paths and callbacks alive after this call has
    // returned.
    auto job = std::make_shared<MoveFolderEntry>(
        MoveFolderEntry{src, dst, std::move(progress), std::move(error), std::move(ignoreFiles)});
    Movers::Instance().Start([job] { MoveFolder(*job); });
}

// Blocks until the movers have ended. A move with a progress callback stops after its current
// folder; one without asks no questions and runs to its end first.
void FileTool::StopMoves() {
    Movers::Instance().StopAll();
}

}  // namespace TesselFrameWork
