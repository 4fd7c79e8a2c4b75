#include "platform/settings/Settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>
#include <type_traits>
#include <vector>

#include "platform/app/Application.h"
#include "platform/log/Logger.h"
#include "platform/text/HexDigit.h"

namespace Engine {

namespace {

// File layout, one record a line:
//   tessel-settings 1
//   <type>\t<key>\t<value>      type i (int), f (float, hex form) or s (string)
//   end <record count>
// Keys and values escape backslash, tab, line breaks and control bytes.
constexpr std::string_view kHeader = "tessel-settings 1";

std::string Escape(std::string_view text) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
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
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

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

bool WriteAll(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

std::filesystem::path TempOf(const std::filesystem::path& file) {
    auto tmp = file;
    tmp += ".tmp";
    return tmp;
}

std::unique_ptr<Settings>& SharedSlot() {
    static std::unique_ptr<Settings> shared;
    return shared;
}

}  // namespace

Settings::Settings(std::filesystem::path file) : file_(std::move(file)) {
    Load();
}

Settings::~Settings() = default;

Settings& Settings::Shared() {
    auto& slot = SharedSlot();
    if (!slot)
        slot = std::make_unique<Settings>(Application::DataPath() / kFileName);
    return *slot;
}

void Settings::CloseShared() {
    auto& slot = SharedSlot();
    if (slot && slot->IsChanged())
        slot->Save();
    slot.reset();
}

void Settings::DiscardShared() {
    SharedSlot().reset();
}

void Settings::SaveSharedIfChanged() {
    auto& slot = SharedSlot();
    if (slot && slot->IsChanged())
        slot->Save();
}

void Settings::Load() {
    values_.clear();
    std::error_code ec;
    // A temporary file left by an interrupted save is never trusted.
    std::filesystem::remove(TempOf(file_), ec);
    std::ifstream in(file_, std::ios::binary);
    if (!in)
        return;
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string content = buffer.str();

    std::map<std::string, Value, std::less<>> loaded;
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
        if (line.starts_with("end ")) {
            char* stop = nullptr;
            const std::string count(line.substr(4));
            const unsigned long long n = std::strtoull(count.c_str(), &stop, 10);
            valid = stop && *stop == '\0' && !count.empty() && n == records && pos == content.size();
            break;
        }
        const std::size_t tab1 = line.find('\t');
        const std::size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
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
    if (valid) {
        values_ = std::move(loaded);
        return;
    }
    auto bad = file_;
    bad += ".bad";
    std::filesystem::rename(file_, bad, ec);
    Logger::Instance().Error("Settings file " + file_.string() + " is damaged; set aside as " + bad.string() +
                             ", starting empty");
}

bool Settings::Save() {
    std::string out(kHeader);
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

    auto fail = [&](const std::string& what) {
        Logger::Instance().Error("Settings cannot be saved to " + file_.string() + ": " + what);
        return false;
    };
    std::error_code ec;
    if (file_.has_parent_path())
        std::filesystem::create_directories(file_.parent_path(), ec);
    const auto tmp = TempOf(file_);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return fail(std::strerror(errno));
    const bool written = WriteAll(fd, out) && ::fsync(fd) == 0;
    const int writeErrno = errno;
    if (::close(fd) != 0 || !written) {
        std::filesystem::remove(tmp, ec);
        return fail(std::strerror(writeErrno));
    }
    if (::rename(tmp.c_str(), file_.c_str()) != 0) {
        const int renameErrno = errno;
        std::filesystem::remove(tmp, ec);
        return fail(std::strerror(renameErrno));
    }
    // Make the rename itself durable.
    const auto dir = file_.has_parent_path() ? file_.parent_path() : std::filesystem::path(".");
    if (const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    changed_ = false;
    return true;
}

bool Settings::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void Settings::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end())
        return;
    values_.erase(it);
    changed_ = true;
}

void Settings::DeleteAll() {
    if (values_.empty())
        return;
    values_.clear();
    changed_ = true;
}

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

template <typename T>
void Settings::Put(std::string_view key, T value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), Value(std::move(value)));
    } else {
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
    Put(key, std::string(value));
}

}  // namespace Engine
