// The start-up road on the local server, on the client's views: NetFixture's
// local server as the race's only base, a test content packed with the
// bundled pop-up templates (its start script counts its entries and names its
// resources), the real resources installed, every waking root's script host
// reading the packed archives as the client's does, and roots made as the
// client's start scene makes them, with the view scene beside them. The
// prompts are the real boxes; a test presses their buttons by injected clicks.
#pragma once

#include <filesystem>
#include <string>

#include "NetFixture.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasText.h"
#include "support/TempDir.h"
#include "views/PromptBoxView.h"
#include "views/ViewManager.h"

namespace TesselTest {

// The global's text in the live script state ("" without one).
std::string Global(const char* name);
// How often the start script's entry ran (0 before the state exists).
int Entered();
// A start script whose entry counts its runs ("entered") and sets "resources".
std::string StartScript(const std::string& resources);
void WriteFile(const std::filesystem::path& path, const std::string& text);

class RoadFixture : public NetFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Fills the content folder before it is packed with the pop-up templates:
    // by default the start script of the packaged resources.
    virtual void WriteContent(const std::filesystem::path& content);

    // A root as the client's start scene makes it: the view scene beside it.
    static TesselFrameWork::GameCenter* MakeRoot();
    static TesselFrameWork::ViewManager* Views();
    // The big or the small prompt box while it shows with this title, else null.
    static TesselFrameWork::View::PromptBoxView* ShownBox(const std::string& title);
    // The box's text, plain or rich.
    static std::string Content(TesselFrameWork::View::PromptBoxView* box);
    // A press and release at the button's centre on the screen once the box's
    // opening effect is over, then the frames of its closing effect.
    void Press(Engine::GameObject* button);

    std::filesystem::path content() const { return work.Path() / "content"; }
    std::filesystem::path package() const { return work.Path() / "package"; }
    std::filesystem::path Data(const std::string& rel) const { return dataDir().Path() / rel; }

    TempDir work;
};

}  // namespace TesselTest
