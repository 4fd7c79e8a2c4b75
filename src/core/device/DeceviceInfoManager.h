// Device facts read once at start-up, the device quality tier computed from
// the screen width, the memory and the processor, and the download quality
// tier, which scripts may lower and which persists in "decevieInfo/info.txt"
// under the data directory. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "core/singleton/Singleton.h"

namespace TesselFrameWork {

class DeceviceInfoManager : public Singleton<DeceviceInfoManager> {
  public:
    enum class DecviceType : int32_t { LOWEST = -1, LOW = 0, MIDDLE = 1, HIGH = 2, ORI = 3 };

    static constexpr const char* FOLDER = "decevieInfo";
    static constexpr const char* FILE_NAME = "info.txt";
    // What ReadDownloadTpye answers when nothing is stored.
    static constexpr int32_t NOTHING_STORED = -100;

    DeceviceInfoManager();

    int32_t systemMemory = 0;
    std::string graphicsDeviceVersion;
    std::string cpuName;
    std::string platform = "unknown";
    int32_t plattform_int = 0;
    std::string deviceModel;
    DecviceType decevieType = DecviceType::HIGH;
    DecviceType downloadType = DecviceType::HIGH;
    DecviceType currentDownloadType = DecviceType::LOW;
    std::string downloadPath;

    void InitSystemInfo();
    void InitPlatform();
    // From the current screen width, `systemMemory` and fresh processor
    // figures of the native bridge; a native fault counts as no figure (-1).
    DecviceType CalDecevieTpye();
    int32_t ReadDownloadTpye();
    bool WriteDownloadTpye();
    void SetDownloadTpye(int32_t val);

    DecviceType GetDecevieTpye() const { return decevieType; }
    int32_t GetDeviceTypeInt() const { return static_cast<int32_t>(decevieType); }
    int32_t GetDownloadTypeInt() const { return static_cast<int32_t>(downloadType); }
    float GetImageScale() const { return GetImageScale(downloadType); }
    static float GetImageScale(DecviceType type);
    std::string GetHttpHeaderStr() const;
    int32_t CalDownloadPool() const;
    void SetPixOffest(float offest);

    const std::string& getPlatform() const { return platform; }
    int32_t getPlatformInt() const { return plattform_int; }
    const std::string& getdeviceModel() const { return deviceModel; }
    int32_t getScreenWidth() const;
    int32_t getScreenHeight() const;
    int32_t GetSystemMemory() const { return systemMemory; }
    const std::string& GetGraphicsDeviceVersion() const { return graphicsDeviceVersion; }
    const std::string& GetCpuName() const { return cpuName; }

    // Fresh processor figures of the native bridge; a native fault reads as -1.
    struct ProcessorFigures {
        int32_t maxFreq = -1;
        int32_t cores = -1;
    };
    static ProcessorFigures ReadProcessorFigures();

    // The tier from the three figures, as CalDecevieTpye compares them.
    static DecviceType TierOf(int32_t screenWidth, int32_t memoryMb, int32_t cpuMaxFreq, int32_t cpuCores);
    static float PixelOffsetOf(DecviceType type);
};

}  // namespace TesselFrameWork
