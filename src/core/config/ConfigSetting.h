// Enumerations of the build's configuration.
#pragma once

#include <cstdint>

namespace TesselFrameWork::TesselAssetBundle {

struct ConfigSetting {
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
