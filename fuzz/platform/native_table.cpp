// The simulated native layer's answer table comes from outside (a file given
// to the client): any bytes must load or be refused with a reason, and a
// loaded table must answer calls of every result type without a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/native/AndroidJava.h"
#include "platform/native/SimulatedAndroid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& layer = Engine::SimulatedAndroid::Instance();
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!layer.LoadTable(text, &error))
        return 0;
    auto attempt = [](auto call) {
        try {
            call();
        } catch (const Engine::JavaException&) {
        }
    };
    attempt([] {
        Engine::AndroidJavaClass("com.drovanne.qalvine.NimbelUtil")
            .CallStatic<int64_t>("GetFreeStorageSpace");
    });
    attempt([] {
        Engine::AndroidJavaClass("com.drovanne.qalvine.NimbelUtil").CallStatic<std::string>("GetServer");
    });
    attempt([] {
        Engine::AndroidJavaClass("com.drovanne.qalvine.DeviceInfo").CallStatic<int32_t>("GetCPUMaxFreqMHz");
    });
    attempt([] {
        Engine::AndroidJavaClass("com.drovanne.qalvine.CommonUtils")
            .CallStatic<bool>("checkPermission", "android.permission.CAMERA");
    });
    attempt([] { Engine::AndroidJavaActivity::Call<bool>("canPlay"); });
    attempt([] { Engine::AndroidJavaActivity::Call<std::string>("GetDeepLink"); });
    (void)layer.CallbackObject();
    layer.Reset();
    return 0;
}
