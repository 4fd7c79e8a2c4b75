// Enumerations of the build's configuration.
#pragma once

#include <cstdint>

namespace TesselFrameWork::TesselAssetBundle {

struct ConfigSetting {
    // Manifest and folder names of the archive content.
    static constexpr const char* OUTPUT_TXT = "output.txt";
    static constexpr const char* SERVER_OUTPUT_TXT = "server_output.txt";
    static constexpr const char* HISTORY_DOWNLOAD_TXT = "download.txt";
    static constexpr const char* CHAPTER_TXT = "web.txt";
    static constexpr const char* SERVER_CHAPTER_TXT = "server_web.txt";
    static constexpr const char* CHAPTER_HISTORY_DOWNLOAD_TXT = "web_download.txt";
    static constexpr const char* CONSTDATA_RELATE_NAME = "CONSTDATA.spk";
    static constexpr const char* CLIENT_ASSET_FOLDER = "GameAsset";
    static constexpr const char* CLIENT_TEMP_FOLDER = "Bundle_Temp";
    static constexpr const char* OUTPUT = "output";
    static constexpr const char* WEB_AB_ASSET_FOLDER = "WebAb";
    // Keys of server-sent system values.
    static constexpr const char* STORAGE_HOST = "STORAGE_HOST";
    static constexpr const char* CDN_HOST = "CDN_HOSTS";
    static constexpr const char* PART_TYPES = "PART_TYPES";
    static constexpr const char* TRANSLATE_URL = "TRANSLATE_URL";

    enum class ResUpdateType : int32_t { SimpleRes = 0, VoiceRes = 1, WebRes = 2 };

    // Region of the chosen game-server base.
    enum class AreaType : int32_t {
        Default = 0,
        Asian = 1,
        America = 2,
        HongKong = 3,
        Pre_Online = 4,
        Art = 5,
        Art_Test = 6,
        America_Vadi = 7,
    };

    // The build's operator; not read by the framework.
    enum class Operator : int32_t {
        GOOGLE = 1,
        PRE_ONLINE = 2,
        TEST = 4,
    };
};

}  // namespace TesselFrameWork::TesselAssetBundle
