/*
 * Keeps typed key/value settings in memory and persists them as one text file. Loading parses the
 * file into values_, setters edit values_ and raise changed_, and a save turns values_ into text
 * stamped with the next generation_, which Writer puts on disk on the calling thread or on its
 * worker. A failed background write is picked up by the next IsChanged, Save or SaveInBackground
 * call. Only Writer's state is locked, so one Settings object must be used from one thread at a
 * time.
 */
#include "platform/settings/Settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/app/Application.h"
#include "platform/file/AtomicFile.h"
#include "platform/file/ReadFile.h"
#include "platform/log/Logger.h"
#include "platform/text/HexDigit.h"
#include "platform/time/Time.h"

namespace Engine {

namespace {

// File layout, one record a line:
//   tessel-settings 1
//   <type>\t<key>\t<value>      type i (int), f (float, hex form) or s (string)
//   end <record count>
// Keys and values escape backslash, tab, line breaks and control bytes.
constexpr std::string_view kHeader = "tessel-settings 1";

// Makes text fit in one tab-separated line, so Parse can split on raw tabs and newlines before
// unescaping.
std::string Escape(std::string_view text) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    // The unsigned type matters: bytes from 0x80 up must not look negative, or they would pass the
    // c < 0x20 test and index hex below zero. As it is, UTF-8 text goes through unchanged.
    for (unsigned char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    out += "\\x";
                    // High digit first: byte 0x1f gives 1 and 15, written as \x1f.
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

// Reverses Escape. Returns false on an unknown or cut-off escape, and out then holds only the part
// decoded so far.
bool Unescape(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= text.size())
            return false;
        switch (text[i]) {
            case '\\':
                out += '\\';
                break;
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 'x': {
                // i stands on the x, so both digits at i + 1 and i + 2 must exist. For \x41 the
                // result is 4 * 16 + 1 = 65, the letter A.
                if (i + 2 >= text.size())
                    return false;
                const int hi = HexDigitValue(text[i + 1]);
                const int lo = HexDigitValue(text[i + 2]);
                if (hi < 0 || lo < 0)
                    return false;
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                break;
            }
            default:
                return false;
        }
    }
    return true;
}

// Earlier builds saved through this fixed name; a leftover is never trusted.
std::filesystem::path LegacyTempOf(const std::filesystem::path& file) {
    auto tmp = file;
    tmp += ".tmp";
    return tmp;
}

// Stays empty until Shared() fills it. The other shared functions test for that, so saving or
// closing never creates a store.
std::unique_ptr<Settings>& SharedSlot() {
    static std::unique_ptr<Settings> shared;
    return shared;
}

}  // namespace

// Writes snapshots off the main thread, one at a time, never an older one over
// a newer. Synchronous saves go through the same write.
struct Settings::Writer {
    explicit Writer(std::filesystem::path target) : file(std::move(target)) {}
    ~Writer() {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        wake.notify_all();
        if (thread.joinable())
            thread.join();  // a posted snapshot is written first
    }

    // Runs on the caller's thread for Save and on the worker for posted jobs; fileMutex puts them
    // in sequence. If Save has written generation 6 while the worker still holds 5, the later
    // Write(5) returns true without touching the file. On failure written stays put.
    bool Write(uint64_t generation, const std::string& text) {
        std::lock_guard lock(fileMutex);
        if (generation <= written)
            return true;  // newer content is on disk already
        std::string why;
        if (!AtomicFile::Write(file, text, true, &why, true)) {
            ReportFailure("Settings cannot be saved to " + file.string() + ": " + why);
            return false;
        }
        written = generation;
        failureLogged.store(false);
        return true;
    }

    // One line per run of failures: logged again only after a save succeeded.
    void ReportFailure(const std::string& text) {
        if (!failureLogged.exchange(true))
            Logger::Instance().Error(text);
    }

    // Replaces a snapshot the worker has not taken yet: posting 4 while 3 still waits means 3 is
    // never written, which loses nothing because each snapshot holds the full set of values. The
    // thread starts with the first post, and its Run blocks on mutex until this scope ends.
    void Post(uint64_t generation, std::string text) {
        {
            std::lock_guard lock(mutex);
            job = Job{generation, std::move(text)};
            if (!thread.joinable())
                thread = std::thread([this] { Run(); });
        }
        wake.notify_one();
    }

    // Needs both tests: the worker empties job before it starts writing, so during the write only
    // busy shows that work is left. Returns at once if nothing was ever posted.
    void WaitIdle() {
        std::unique_lock lock(mutex);
        idle.wait(lock, [&] { return !job && !busy; });
    }

    // The generation of the last failed background write, once (0: none).
    uint64_t TakeFailure() {
        std::lock_guard lock(mutex);
        return std::exchange(failed, 0);
    }

    void Run() {
        std::unique_lock lock(mutex);
        while (true) {
            wake.wait(lock, [&] { return stop || job; });
            // The wait ended without a job, so stop must be set. Testing job rather than stop is
            // what gets a last posted snapshot written before the thread ends.
            if (!job)
                return;  // stopping with nothing left
            Job current = std::move(*job);
            job.reset();
            busy = true;
            // The disk write happens without mutex held, so Post and TakeFailure do not wait for
            // it.
            lock.unlock();
            const bool ok = Write(current.generation, current.text);
            lock.lock();
            // Set before busy is cleared and under the same lock, so whoever returns from WaitIdle
            // already sees the failure.
            if (!ok)
                failed = current.generation;
            busy = false;
            idle.notify_all();
        }
    }

    struct Job {
        uint64_t generation;
        std::string text;
    };
    const std::filesystem::path file;
    std::mutex fileMutex;  // one write at a time
    uint64_t written = 0;  // newest generation on disk; guarded by fileMutex
    std::atomic<bool> failureLogged{false};
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::optional<Job> job;  // the latest snapshot not yet taken; guarded by mutex
    bool busy = false;       // guarded by mutex
    bool stop = false;       // guarded by mutex
    uint64_t failed = 0;     // guarded by mutex
    std::thread thread;
};

// writer_ is built from file_, because the parameter has been moved from by then. Members
// initialise in declaration order, so file_ must stay declared before writer_.
Settings::Settings(std::filesystem::path file)
    : file_(std::move(file)), writer_(std::make_unique<Writer>(file_)) {
    Load();
}

// Defined here because Writer is complete only in this file. Destroying writer_ joins the worker,
// so this can block until a posted snapshot is written.
Settings::~Settings() = default;

Settings& Settings::Shared() {
    auto& slot = SharedSlot();
    if (!slot)
        slot = std::make_unique<Settings>(Application::DataPath() / kFileName);
    return *slot;
}

void Settings::CloseShared() {
    SaveSharedNow();
    SharedSlot().reset();
}

// Drops changes that were not handed to a save. A snapshot already posted is still written, by
// Writer's destructor.
void Settings::DiscardShared() {
    SharedSlot().reset();
}

// Can be called often: it does nothing without changes or within kSaveInterval of the last
// background start.
void Settings::SaveSharedSoon() {
    auto& slot = SharedSlot();
    if (!slot || !slot->IsChanged())
        return;
    const double now = Time::RealtimeSinceStartup();
    // A negative lastBackgroundStart_ means none has started yet. The 1e-9 absorbs rounding, so a
    // call exactly one interval later is not put off.
    if (slot->lastBackgroundStart_ >= 0 && now - slot->lastBackgroundStart_ < kSaveInterval - 1e-9)
        return;
    // The time is noted only if a snapshot was posted; otherwise the next call may try again at
    // once.
    if (slot->SaveInBackground())
        slot->lastBackgroundStart_ = now;
}

void Settings::SaveSharedNow() {
    auto& slot = SharedSlot();
    if (!slot)
        return;
    // Waiting comes first so that a background failure is known by the time IsChanged decides
    // whether to write again.
    slot->WaitForBackgroundSave();
    if (slot->IsChanged())
        slot->Save();
}

// Succeeds only if the closing end line is reached and checks out. Every early break leaves valid
// false, as does empty content, and out is then untouched, so a half-read file never gets in.
Settings::Parsed Settings::Parse(const std::string& content, Values& out) {
    Values loaded;
    bool valid = false;
    std::size_t records = 0;
    std::size_t pos = 0;
    bool first = true;
    while (pos < content.size()) {
        const std::size_t end = content.find('\n', pos);
        if (end == std::string::npos)
            break;  // a line without its end: torn
        const std::string_view line(content.data() + pos, end - pos);
        pos = end + 1;
        if (first) {
            first = false;
            if (line != kHeader)
                break;
            continue;
        }
        // Cannot be mistaken for a record, whose second character must be a tab.
        if (line.starts_with("end ")) {
            char* stop = nullptr;
            const std::string count(line.substr(4));
            const unsigned long long n = std::strtoull(count.c_str(), &stop, 10);
            // The count is compared with the lines read, not with distinct keys. The empty test is
            // needed since strtoull turns "" into 0, which would match a file without records, and
            // the pos test rejects anything after this line.
            valid = stop && *stop == '\0' && !count.empty() && n == records && pos == content.size();
            break;
        }
        const std::size_t tab1 = line.find('\t');
        const std::size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
        // The type is one character, so the first tab must be at index 1. In i, tab, volume, tab,
        // 7 the second tab is at 8: the key is the 8 - 2 = 6 characters from index 2, and the
        // value starts at 9.
        if (tab1 != 1 || tab2 == std::string_view::npos)
            break;
        std::string key, value;
        if (!Unescape(line.substr(2, tab2 - 2), key) || !Unescape(line.substr(tab2 + 1), value))
            break;
        const char type = line[0];
        char* stop = nullptr;
        errno = 0;
        if (type == 'i') {
            const long v = std::strtol(value.c_str(), &stop, 10);
            // On an empty value strtol stops at the terminator and looks successful, hence the
            // separate test. Where long has 64 bits, 2147483648 converts without ERANGE, and the
            // INT32 limits reject it.
            if (value.empty() || *stop != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
                break;
            loaded[key] = static_cast<int>(v);
        } else if (type == 'f') {
            const float v = std::strtof(value.c_str(), &stop);
            if (value.empty() || *stop != '\0')
                break;
            loaded[key] = v;
        } else if (type == 's') {
            loaded[key] = std::move(value);
        } else {
            break;
        }
        ++records;
    }
    if (!valid)
        return Parsed::Damaged;
    out = std::move(loaded);
    return Parsed::Ok;
}

// Tries .bad, then .bad.1 up to .bad.999, and returns after the first name that is free, whether
// or not the move worked.
void Settings::SetAside() {
    // A name not taken yet: an earlier copy set aside is never replaced.
    for (int n = 0; n < 1000; ++n) {
        auto bad = file_;
        bad += n == 0 ? std::string(".bad") : ".bad." + std::to_string(n);
        bool moved = false;
        // link fails with EEXIST if the name is taken, so test and claim are one step. The old
        // name is removed only once the second one exists.
        if (::link(file_.c_str(), bad.c_str()) == 0) {
            ::unlink(file_.c_str());
            moved = true;
        } else if (errno == EEXIST) {
            continue;
        } else {
            // A file system without hard links: check, then rename.
            std::error_code ec;
            if (std::filesystem::exists(std::filesystem::symlink_status(bad, ec)))
                continue;
            std::filesystem::rename(file_, bad, ec);
            moved = !ec;
        }
        if (moved) {
            Logger::Instance().Error("Settings file " + file_.string() + " is damaged; set aside as " +
                                     bad.string() + ", starting empty");
        } else {
            Logger::Instance().Error("Settings file " + file_.string() +
                                     " is damaged and cannot be set aside");
        }
        return;
    }
    Logger::Instance().Error("Settings file " + file_.string() + " is damaged; too many set aside already");
}

// Leaves values_ empty unless the file parses. A missing file is a normal start, a damaged one is
// moved away, and an unreadable one sets unread_, so that Snapshot merges it before a save can
// replace it.
void Settings::Load() {
    values_.clear();
    std::error_code ec;
    std::filesystem::remove(LegacyTempOf(file_), ec);
    std::string content;
    std::string why;
    switch (ReadWholeFile(file_, content, &why)) {
        case ReadStatus::Missing:
            return;
        case ReadStatus::Failed:
            unread_ = true;
            Logger::Instance().Error("Settings file " + file_.string() + " cannot be read (" + why +
                                     "); left in place, read again before the next save");
            return;
        case ReadStatus::Ok:
            break;
    }
    if (Parse(content, values_) == Parsed::Ok)
        return;
    SetAside();
}

// Retries the file that Load could not read and adds its values under the changes made since.
// False means still unreadable; the save is then abandoned and unread_ stays set.
bool Settings::MergeUnread() {
    std::string content;
    std::string why;
    const ReadStatus status = ReadWholeFile(file_, content, &why);
    if (status == ReadStatus::Failed) {
        writer_->ReportFailure("Settings file " + file_.string() + " still cannot be read (" + why +
                               "); nothing saved");
        return false;
    }
    unread_ = false;
    if (status == ReadStatus::Missing)
        return true;
    Values stored;
    if (Parse(content, stored) == Parsed::Damaged) {
        SetAside();
        return true;
    }
    // DeleteAll came after the failed load, so nothing stored may return.
    if (clearedAll_)
        return true;
    for (auto& [key, value] : stored) {
        // Touched keys were set or deleted in memory, and that wins. With a=1, b=2 and c=3 stored,
        // SetInt on a and DeleteKey on b before the merge let only c in.
        if (!touched_.count(key))
            values_.emplace(key, std::move(value));
    }
    return true;
}

// Builds the complete file text from values_. It fails only if an unread file still cannot be
// merged, and callers must then not write.
bool Settings::Snapshot(std::string& out) {
    if (unread_ && !MergeUnread())
        return false;
    out = std::string(kHeader);
    out += '\n';
    for (const auto& [key, value] : values_) {
        char type = 's';
        std::string text;
        if (const int* i = std::get_if<int>(&value)) {
            type = 'i';
            text = std::to_string(*i);
        } else if (const float* f = std::get_if<float>(&value)) {
            type = 'f';
            char buf[64];
            // Hex form keeps every bit of the float, where a short decimal could round: 0.5 is
            // typically printed as 0x1p-1, and strtof reads it back exactly.
            std::snprintf(buf, sizeof buf, "%a", static_cast<double>(*f));
            text = buf;
        } else {
            text = std::get<std::string>(value);
        }
        out += type;
        out += '\t';
        out += Escape(key);
        out += '\t';
        out += Escape(text);
        out += '\n';
    }
    out += "end " + std::to_string(values_.size()) + "\n";
    return true;
}

// If background generation 4 failed and generation_ is still 4, the values are marked unsaved
// again. If generation_ has moved on to 5, the old failure is dropped.
void Settings::TakeBackgroundResult() {
    const uint64_t failed = writer_->TakeFailure();
    // Only when nothing newer was handed out since: that one covers the values.
    if (failed != 0 && failed == backgroundGeneration_ && failed == generation_)
        changed_ = true;
}

bool Settings::IsChanged() {
    TakeBackgroundResult();
    return changed_;
}

// Writes on the calling thread even if nothing changed. On failure changed_ is not cleared, so a
// pending change stays pending.
bool Settings::Save() {
    TakeBackgroundResult();
    std::string text;
    if (!Snapshot(text))
        return false;
    if (!writer_->Write(++generation_, text))
        return false;
    changed_ = false;
    return true;
}

// True means posted, not written. changed_ is cleared right away so that edits made during the
// write count as new; a failed write raises it again through TakeBackgroundResult.
bool Settings::SaveInBackground() {
    TakeBackgroundResult();
    if (!changed_)
        return false;
    std::string text;
    if (!Snapshot(text))
        return false;
    backgroundGeneration_ = ++generation_;
    writer_->Post(backgroundGeneration_, std::move(text));
    changed_ = false;
    return true;
}

void Settings::WaitForBackgroundSave() {
    writer_->WaitIdle();
}

// Records that memory now decides this key, for MergeUnread. Looking first avoids building a
// string for a key already present.
void Settings::Touch(std::string_view key) {
    if (touched_.find(key) == touched_.end())
        touched_.emplace(key);
}

bool Settings::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void Settings::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        if (unread_) {  // it may be in the file not read yet: it must not come back with the merge
            Touch(key);
            changed_ = true;
        }
        return;
    }
    values_.erase(it);
    Touch(key);
    changed_ = true;
}

// clearedAll_ makes a later merge skip the whole file, so the touched keys are no longer needed.
// With an unread file the change is flagged even if values_ is empty, since the file may still
// hold values.
void Settings::DeleteAll() {
    clearedAll_ = true;
    touched_.clear();
    if (values_.empty() && !unread_)
        return;
    values_.clear();
    changed_ = true;
}

// Like the other getters, does not convert: a key stored as a float or string gives defaultValue,
// just as a missing key does.
int Settings::GetInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end())
        return defaultValue;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

float Settings::GetFloat(std::string_view key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end())
        return defaultValue;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string Settings::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end())
        return std::string(defaultValue);
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(defaultValue);
}

// Setting an int or string to the value it already has leaves changed_ alone and so causes no
// save. A different type under the same key makes get_if return null, and the old value is
// replaced.
template <typename T>
void Settings::Put(std::string_view key, T value) {
    Touch(key);
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), Value(std::move(value)));
    } else {
        // -0 equals 0, so a sign change would be lost, and NaN never equals itself. Floats are
        // therefore always stored and flagged.
        if constexpr (!std::is_same_v<T, float>) {  // floats: -0 and NaN compare oddly
            if (const T* old = std::get_if<T>(&it->second); old && *old == value)
                return;
        }
        it->second = Value(std::move(value));
    }
    changed_ = true;
}

void Settings::SetInt(std::string_view key, int value) {
    Put(key, value);
}
void Settings::SetFloat(std::string_view key, float value) {
    Put(key, value);
}
void Settings::SetString(std::string_view key, std::string_view value) {
    // The view is copied into a string first, so T is a type that owns its text.
    Put(key, std::string(value));
}

}  // namespace Engine
