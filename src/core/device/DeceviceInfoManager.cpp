/*
 * Collects device facts at start-up, derives a quality tier from them and settles the download
 * tier against the number stored on disk. InitSystemInfo drives the sequence: facts, device tier,
 * stored tier, then the mesh pixel offset that follows the download tier. Later changes take two
 * calls: SetDownloadTpye changes the value in memory, and WriteDownloadTpye saves it and updates
 * the offset. currentDownloadType remembers the last tier applied, so an unchanged tier causes no
 * write.
 */
#include "core/device/DeceviceInfoManager.h"

#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/device/DeviceBridge.h"
#include "core/device/PixelOffset.h"
#include "core/device/RuntimePlatform.h"
#include "core/strings/StringExtension.h"
#include "core/util/AtomicFile.h"
#include "core/util/UtilTool.h"
#include "platform/device/DeviceFacts.h"
#include "platform/file/ReadFile.h"
#include "platform/log/Logger.h"

namespace TesselFrameWork {

namespace {

using Type = DeceviceInfoManager::DecviceType;

// A native call that throws answers -1, as a switched-off bridge does; the
// start-up routine goes on.
template <typename Call>
int32_t NativeFigure(const char* what, Call call) {
    // Each call is guarded by itself, so a fault in one figure does not lose the other.
    try {
        return call();
    } catch (const std::exception& e) {
        Engine::Logger::Instance().Error(std::string(what) + ": " + e.what());
    } catch (...) {
        Engine::Logger::Instance().Error(std::string(what) + ": unknown exception");
    }
    return -1;
}

// One tier down, but not below LOW: HIGH gives MIDDLE, while MIDDLE, LOW and LOWEST give LOW.
Type Lowered(Type device) {
    return device <= Type::LOW ? Type::LOW : static_cast<Type>(static_cast<int32_t>(device) - 1);
}

}  // namespace

float MeshAttachmentPixelOffset::Get() {
    return Storage();
}
void MeshAttachmentPixelOffset::Set(float offset) {
    Storage() = offset;
}
float& MeshAttachmentPixelOffset::Storage() {
    // Starts at the value PixelOffsetOf gives for LOW, for readers that come before
    // InitSystemInfo.
    static float offset = 2.0f;
    return offset;
}

DeceviceInfoManager::DeceviceInfoManager() : deviceModel(Engine::SystemInfo::DeviceModel()) {}

// The order matters: downloadPath must be set before the stored tier is read, systemMemory before
// the device tier is computed, and the device tier before the stored one is compared with it.
void DeceviceInfoManager::InitSystemInfo() {
    const std::string root = UtilTool::AppAssetPath();
    downloadPath = StringExtension::Combine(root, {FOLDER, FILE_NAME});
    std::error_code ec;
    std::filesystem::create_directories(StringExtension::Combine(root, {FOLDER}),
                                        ec);  // as FileTool.CheckDir: silent

    InitPlatform();
    systemMemory = DeviceBridge::Current().GetDeviceMemory();
    graphicsDeviceVersion = Engine::SystemInfo::GraphicsDeviceVersion();
    cpuName = Engine::SystemInfo::ProcessorType();
    deviceModel = Engine::SystemInfo::DeviceModel();
    decevieType = CalDecevieTpye();

    const int32_t stored = ReadDownloadTpye();
    // With nothing stored, the download tier starts one below the device tier, so a HIGH device
    // begins at MIDDLE.
    if (stored == NOTHING_STORED) {
        downloadType = Lowered(decevieType);
    } else if (stored <= static_cast<int32_t>(decevieType)) {
        // A stored tier up to the device's own is kept: 1 on a HIGH device gives MIDDLE.
        downloadType = static_cast<Type>(stored);
    } else {
        // A stored tier above the device's is replaced: 3 on a HIGH device becomes MIDDLE, and the
        // file then holds 1.
        downloadType = Lowered(decevieType);
        // currentDownloadType still holds its first LOW here, so a corrected
        // tier of LOW is not written and the file keeps its number.
        WriteDownloadTpye();
    }
    currentDownloadType = downloadType;
    // Set here as well, because WriteDownloadTpye is not called on the other branches and does
    // nothing when the tier equals the current one.
    MeshAttachmentPixelOffset::Set(PixelOffsetOf(downloadType));
}

void DeceviceInfoManager::InitPlatform() {
    const RuntimePlatformFacts facts = RuntimePlatformFacts::Of(CurrentRuntimePlatform());
    platform = facts.name;
    plattform_int = facts.number;
}

// Width and memory can settle on LOW at once; otherwise memory picks a base tier, which the
// processor figures can only keep or lower. For example, width 1080, memory 3000, frequency
// 1400000 and 8 cores start at HIGH and end at MIDDLE. The result is LOW, MIDDLE or HIGH, not
// LOWEST or ORI.
DeceviceInfoManager::DecviceType DeceviceInfoManager::TierOf(int32_t w, int32_t m, int32_t f, int32_t c) {
    if (w < 720)
        return Type::LOW;
    if (w <= 1079 && m < 1400)
        return Type::LOW;
    if (w >= 1080 && m < 1500)
        return Type::LOW;
    const Type base = m >= 2900 ? Type::HIGH : Type::MIDDLE;
    if (f >= 1000 && f <= 1500999) {
        if (base == Type::HIGH)
            return Type::MIDDLE;
        // From a MIDDLE base, staying there takes both a frequency of at least 1330000 and 6
        // cores: 1400000 with 4 cores gives LOW.
        return (f < 1330000 || c < 6) ? Type::LOW : Type::MIDDLE;
    }
    // In this band fewer than 8 cores cap the tier at MIDDLE.
    if (f >= 1501000 && f <= 1899999)
        return c < 8 ? Type::MIDDLE : base;
    // A frequency of -1, meaning no figure, lies outside both bands, so the base tier stands.
    return base;
}

DeceviceInfoManager::ProcessorFigures DeceviceInfoManager::ReadProcessorFigures() {
    DeviceBridge& bridge = DeviceBridge::Current();
    ProcessorFigures figures;
    figures.maxFreq = NativeFigure("GetCPUMaxFreqMHz", [&] { return bridge.GetCPUMaxFreqMHz(); });
    figures.cores = NativeFigure("GetNumberOfCPUCores", [&] { return bridge.GetNumberOfCPUCores(); });
    return figures;
}

DeceviceInfoManager::DecviceType DeceviceInfoManager::CalDecevieTpye() {
    const ProcessorFigures figures = ReadProcessorFigures();
    return TierOf(getScreenWidth(), systemMemory, figures.maxFreq, figures.cores);
}

int32_t DeceviceInfoManager::ReadDownloadTpye() {
    if (downloadPath.empty())
        return NOTHING_STORED;
    std::error_code ec;
    // The error code overload keeps a file system fault from throwing; a missing file or a
    // directory counts as nothing stored.
    if (!std::filesystem::is_regular_file(downloadPath, ec))
        return NOTHING_STORED;
    std::string text;
    std::string why;
    if (Engine::ReadWholeFile(downloadPath, text, &why) != Engine::ReadStatus::Ok) {
        Engine::Logger::Instance().Error(downloadPath + ": cannot read (" + why + ")");
        return NOTHING_STORED;
    }
    // Surrounding white space is allowed, as the integer reader of the
    // platform allows it; anything else makes the file count as empty.
    std::size_t b = 0, e = text.size();
    // The cast is needed because isspace is undefined for negative char values.
    while (b < e && std::isspace(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1])))
        --e;
    // from_chars does not accept a leading plus sign, so it is skipped first.
    if (b < e && text[b] == '+')
        ++b;
    int32_t value = 0;
    auto result = std::from_chars(text.data() + b, text.data() + e, value);
    // The digits must run to the trimmed end: " 1\n" reads as 1, while "1a", blank text or an
    // overflowing number counts as nothing stored.
    if (b == e || result.ec != std::errc() || result.ptr != text.data() + e)
        return NOTHING_STORED;
    return value;
}

// Returns whether the tier differed from the current one. A failed write is logged, yet the new
// tier still takes effect for this run, so true does not prove that the file was stored.
bool DeceviceInfoManager::WriteDownloadTpye() {
    if (downloadType == currentDownloadType)
        return false;
    std::string error;
    if (!AtomicFile::Write(downloadPath, std::to_string(static_cast<int32_t>(downloadType)), false, &error)) {
        Engine::Logger::Instance().Error(downloadPath);
        Engine::Logger::Instance().Error(error);
    }
    MeshAttachmentPixelOffset::Set(PixelOffsetOf(downloadType));
    currentDownloadType = downloadType;
    return true;
}

void DeceviceInfoManager::SetDownloadTpye(int32_t val) {
    // Changes memory only; the file and the pixel offset follow with WriteDownloadTpye. The number
    // is not checked, and one outside the named tiers takes the default branches below, such as
    // "_ori".
    downloadType = static_cast<Type>(val);
}

float DeceviceInfoManager::GetImageScale(DecviceType type) {
    switch (type) {
        case Type::LOWEST:
            return 0.35f;
        case Type::LOW:
            return 0.5f;
        case Type::MIDDLE:
            return 0.7f;
        // HIGH and ORI both use full scale.
        default:
            return 1.0f;
    }
}

std::string DeceviceInfoManager::GetHttpHeaderStr() const {
    switch (downloadType) {
        case Type::LOWEST:
            return "_lowest";
        case Type::LOW:
            return "_low";
        case Type::MIDDLE:
            return "_medium";
        case Type::HIGH:
            return "_height";
        default:
            return "_ori";
    }
}

int32_t DeceviceInfoManager::CalDownloadPool() const {
    // Goes by the device tier, not the download tier, so lowering the download quality leaves the
    // pool size alone.
    switch (decevieType) {
        case Type::MIDDLE:
            return 32;
        case Type::HIGH:
            return 40;
        default:
            return 6;
    }
}

void DeceviceInfoManager::SetPixOffest(float offest) {
    // Holds until the next tier change or InitSystemInfo sets the offset from the tier again.
    MeshAttachmentPixelOffset::Set(offest);
}

float DeceviceInfoManager::PixelOffsetOf(DecviceType type) {
    switch (type) {
        case Type::HIGH:
            return 4.0f;
        case Type::MIDDLE:
            return 3.0f;
        default:
            return 2.0f;
    }
}

int32_t DeceviceInfoManager::getScreenWidth() const {
    return Engine::Screen::Width();
}
int32_t DeceviceInfoManager::getScreenHeight() const {
    return Engine::Screen::Height();
}

}  // namespace TesselFrameWork
