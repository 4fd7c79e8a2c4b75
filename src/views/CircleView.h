// The busy circle: a full-screen window on the highest layer whose panel
// catches every pointer at once, with its spinner graphic ("JuHua") shown
// only 0.4 s after each showing (the delayed call "OpenJuhua"), so short
// waits block input without flashing the spinner. Its start, refresh and
// reset call no script hooks. Main thread.
#pragma once

#include <string>

#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "views/ViewMono.h"

namespace TesselFrameWork::View {

class CircleView : public ViewMono {
  public:
    static constexpr const char* kOpenJuhua = "OpenJuhua";
    static constexpr float kSpinnerDelay = 0.4f;

    // The spinner graphic (the child "JuHua" unless a template links another).
    Engine::Ref<Engine::GameObject> juhuaGo;

    void OnStart(const std::string& luaScriptName) override;
    void OnRefresh(const std::string& luaScriptName) override;
    void OnReset(const std::string& luaScriptName) override;
};

}  // namespace TesselFrameWork::View
