/*
 * Keeps one process-wide record of the screen, device and network facts that a headless run
 * reports. The record is filled from the host and from fixed defaults at first use, and one mutex
 * guards it. Getters and setters go through Read and Write, which lock for a single field, while
 * SetResolution and Reset lock once for a larger change. Option strings, given singly or as a list
 * in the environment, end in the same writes, so a later one overrides an earlier one.
 */
#include "platform/device/DeviceFacts.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <mutex>

namespace Engine {

namespace {

struct Facts {
    int width = 1080;
    int height = 1920;
    Rect safeArea{0, 0, 1080, 1920};
    bool fullScreen = true;
    float dpi = 420.0f;
    std::string model;
    std::string name;
    std::string os;
    std::string id;
    std::string gpu;
    std::string cpu;
    int memory = 0;
    NetworkReachability network = NetworkReachability::ReachableViaLocalAreaNetwork;
};

std::string HostOperatingSystem() {
    utsname info{};
    if (uname(&info) != 0)
        return "Linux";
    return std::string(info.sysname) + " " + info.release;
}

// Physical pages times page size, in whole megabytes: 4194304 pages of 4096 bytes give 16384.
// Returns 0 when the system does not tell either value. The product is widened first so that it
// does not overflow where long has 32 bits, and the result is capped at the largest int.
int HostMemoryMegabytes() {
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    long long mb = static_cast<long long>(pages) * pageSize / (1024 * 1024);
    return mb > 0x7fffffff ? 0x7fffffff : static_cast<int>(mb);
}

// Takes the first line of the file. Hosts where it is missing or empty all share the fixed
// fallback, so the id is not unique there.
std::string HostIdentifier() {
    std::ifstream in("/etc/machine-id");
    std::string id;
    if (in && std::getline(in, id) && !id.empty())
        return id;
    return "headless-device";
}

Facts Defaults() {
    Facts f;
    f.model = "Tessel Headless";
    f.name = "tessel";
    f.os = HostOperatingSystem();
    f.id = HostIdentifier();
    f.gpu = "Headless 1.0";
    f.cpu = "Headless CPU";
    f.memory = HostMemoryMegabytes();
    return f;
}

// A function-local static is built at its first use, so the facts can be used while other globals
// are still being set up. The mutex is not recursive: code that holds it must touch State()
// directly and not call Read or Write.
std::mutex& Lock() {
    static std::mutex mutex;
    return mutex;
}

// Defaults() runs once, at the first call. Use the reference only while holding Lock().
Facts& State() {
    static Facts facts = Defaults();
    return facts;
}

// Returns a copy made under the lock, so the caller's value does not change when another thread
// writes.
template <typename T>
T Read(T Facts::*field) {
    std::lock_guard<std::mutex> lock(Lock());
    return State().*field;
}

// T is deduced from both arguments, so their types must match exactly; this is why ApplyOption
// turns each string_view into a std::string first.
template <typename T>
void Write(T Facts::*field, T value) {
    std::lock_guard<std::mutex> lock(Lock());
    State().*field = std::move(value);
}

// The whole text must be one number: "12px" stops at "p" and is refused, and so is a value out of
// T's range. `out` may already hold 12 then, so callers must not use it after a false.
template <typename T>
bool ParseNumber(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, out);
    return result.ec == std::errc() && result.ptr == end && !text.empty();
}

}  // namespace

int Screen::Width() {
    return Read(&Facts::width);
}
int Screen::Height() {
    return Read(&Facts::height);
}
float Screen::Dpi() {
    return Read(&Facts::dpi);
}
void Screen::SetResolution(int width, int height) {
    // One lock covers all three fields, so no thread can read the new width while the old safe
    // area is still in place.
    std::lock_guard<std::mutex> lock(Lock());
    State().width = width;
    State().height = height;
    State().safeArea = Rect(0, 0, static_cast<float>(width), static_cast<float>(height));
}
Rect Screen::SafeArea() {
    return Read(&Facts::safeArea);
}
void Screen::SetSafeArea(Rect area) {
    Write(&Facts::safeArea, area);
}
bool Screen::FullScreen() {
    return Read(&Facts::fullScreen);
}
void Screen::SetFullScreen(bool on) {
    Write(&Facts::fullScreen, on);
}
void Screen::SetDpi(float dpi) {
    Write(&Facts::dpi, dpi);
}

std::string SystemInfo::DeviceModel() {
    return Read(&Facts::model);
}
std::string SystemInfo::DeviceName() {
    return Read(&Facts::name);
}
std::string SystemInfo::OperatingSystem() {
    return Read(&Facts::os);
}
std::string SystemInfo::DeviceUniqueIdentifier() {
    return Read(&Facts::id);
}
std::string SystemInfo::GraphicsDeviceVersion() {
    return Read(&Facts::gpu);
}
std::string SystemInfo::ProcessorType() {
    return Read(&Facts::cpu);
}
int SystemInfo::SystemMemorySize() {
    return Read(&Facts::memory);
}
void SystemInfo::SetDeviceModel(std::string value) {
    Write(&Facts::model, std::move(value));
}
void SystemInfo::SetDeviceName(std::string value) {
    Write(&Facts::name, std::move(value));
}
void SystemInfo::SetOperatingSystem(std::string value) {
    Write(&Facts::os, std::move(value));
}
void SystemInfo::SetDeviceUniqueIdentifier(std::string value) {
    Write(&Facts::id, std::move(value));
}
void SystemInfo::SetGraphicsDeviceVersion(std::string value) {
    Write(&Facts::gpu, std::move(value));
}
void SystemInfo::SetProcessorType(std::string value) {
    Write(&Facts::cpu, std::move(value));
}
void SystemInfo::SetSystemMemorySize(int megabytes) {
    Write(&Facts::memory, megabytes);
}

NetworkReachability Network::Reachability() {
    return Read(&Facts::network);
}
void Network::SetReachability(NetworkReachability reachability) {
    Write(&Facts::network, reachability);
}

bool DeviceFacts::ApplyOption(std::string_view option) {
    // Splits at the first "=", so a value may itself hold one: "device.name=a=b" sets the name to
    // "a=b".
    auto eq = option.find('=');
    if (eq == std::string_view::npos)
        return false;
    std::string_view name = option.substr(0, eq);
    std::string_view value = option.substr(eq + 1);
    int number = 0;
    if (name == "screen.width" || name == "screen.height") {
        if (!ParseNumber(value, number))
            return false;
        // Goes through SetResolution with the other side unchanged, so the safe area follows:
        // "screen.width=800" on the defaults gives a safe area of 800 by 1920.
        if (name == "screen.width")
            Screen::SetResolution(number, Screen::Height());
        else
            Screen::SetResolution(Screen::Width(), number);
    } else if (name == "screen.dpi") {
        // The variable's type picks the parser: "326.5" is accepted as a float here, but would be
        // refused for the int options, which stop at the point.
        float dpi = 0;
        if (!ParseNumber(value, dpi))
            return false;
        Write(&Facts::dpi, dpi);
    } else if (name == "device.memory") {
        if (!ParseNumber(value, number))
            return false;
        Write(&Facts::memory, number);
    } else if (name == "network") {
        if (value == "none") {
            Write(&Facts::network, NetworkReachability::NotReachable);
        } else if (value == "carrier") {
            Write(&Facts::network, NetworkReachability::ReachableViaCarrierDataNetwork);
        } else if (value == "wifi") {
            Write(&Facts::network, NetworkReachability::ReachableViaLocalAreaNetwork);
        } else {
            return false;
        }
    } else if (name == "device.model") {
        // The text options take the value as it is, also an empty one.
        Write(&Facts::model, std::string(value));
    } else if (name == "device.name") {
        Write(&Facts::name, std::string(value));
    } else if (name == "device.os") {
        Write(&Facts::os, std::string(value));
    } else if (name == "device.id") {
        Write(&Facts::id, std::string(value));
    } else if (name == "device.gpu") {
        Write(&Facts::gpu, std::string(value));
    } else if (name == "device.cpu") {
        Write(&Facts::cpu, std::string(value));
    } else {
        return false;
    }
    return true;
}

void DeviceFacts::LoadFromEnvironment() {
    const char* env = std::getenv("TESSEL_DEVICE");
    if (!env)
        return;
    std::string_view all(env);
    while (!all.empty()) {
        auto sep = all.find(';');
        // The result is ignored, so an unknown or malformed option is skipped and the ones after
        // it still apply. With no ";" left, substr takes the whole rest. A value cannot hold a ";"
        // here.
        ApplyOption(all.substr(0, sep));
        if (sep == std::string_view::npos)
            break;
        all.remove_prefix(sep + 1);
    }
}

// Asks the host again for its values; options from the environment are not applied again.
void DeviceFacts::Reset() {
    std::lock_guard<std::mutex> lock(Lock());
    State() = Defaults();
}

}  // namespace Engine
