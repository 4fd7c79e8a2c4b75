// The device facts every game-server request carries: the header "dlevel"
// (the download tier's asset-variant suffix) and "did", "model" and "os".
#pragma once

#include <string>

namespace TesselFrameWork {

struct RequestDeviceFacts {
    static constexpr const char* DLEVEL = "dlevel";
    static constexpr const char* DID = "did";
    static constexpr const char* MODEL = "model";
    static constexpr const char* OS = "os";

    std::string dlevel;
    std::string did;
    std::string model;
    std::string os;

    // Main thread; read fresh at each call.
    static RequestDeviceFacts Current();
};

}  // namespace TesselFrameWork
