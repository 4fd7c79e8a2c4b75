// The post-render chain of a camera: slot order, switched-off slots, the clear
// mode, and temporaries borrowed and given back within the render.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"
#include "support/PlayerFixture.h"
#include "widgets/camera/CameraPostPipeline.h"
#include "widgets/camera/CameraSupport.h"

namespace {

using TesselFrameWork::CameraPostOrder;
using TesselFrameWork::CameraPostPipeline;

// Renders a small scene through a camera's post chain and checks what reached the passes and the
// target. The fixture puts one red sprite in front of a camera that draws into a 32 × 16 target.
// Tests install passes made by Recording, render either directly or by stepping a frame, and then
// compare the recorded calls, the number of temporaries still out and the target's pixels. Because
// calls grows across renders, a test that renders in stages clears it or counts on from the
// earlier total.
class CameraPostPipelineTest : public TesselTest::PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        target = Engine::RenderTexture::Create(32, 16);
        camera = TesselTest::OrthoCamera("Main", target, 1);
        pipeline = camera->gameObject()->AddComponent<CameraPostPipeline>();
        // The camera's half height is 16 / 200 = 0.08 units, so at 100 pixels per unit the sprite
        // covers 8 target pixels each way: columns 12 to 19 and rows 4 to 11. Pixel (16, 8) is
        // therefore red and (1, 1) is background.
        TesselTest::SolidSprite("red", 8, 8, {255, 0, 0, 255}, 0, 0, 0);
    }

    // The texture pointers are borrowed, not owned. outCount has to be stored while the pass runs,
    // because the temporaries are back by the time the render returns.
    struct Call {
        std::string name;
        Engine::RenderTexture* source;
        Engine::RenderTexture* destination;
        int outCount;
    };
    // A pass that records itself and copies (or draws through `material`).
    CameraPostPipeline::PostFunc Recording(std::string name,
                                           std::shared_ptr<Engine::Material> material = nullptr) {
        // The lambda keeps its own name and a share of the material, so the caller's material may
        // go out of scope while the pass stays installed. It writes to the fixture through this.
        // With no material, Blit gets a null pointer and makes a plain copy.
        return [this, name, material](Engine::RenderTexture* s, Engine::RenderTexture* d) {
            calls.push_back({name, s, d, Engine::RenderTexture::TemporaryOutCount()});
            Engine::Graphics::Blit(s, d, material.get());
        };
    }

    std::shared_ptr<Engine::RenderTexture> target;
    Engine::Camera* camera = nullptr;
    CameraPostPipeline* pipeline = nullptr;
    std::vector<Call> calls;
};

TEST_F(CameraPostPipelineTest, PassesRunInSlotOrderAndTheLastLandsInTheTarget) {
    EXPECT_FALSE(pipeline->Enabled()) << "off when created";
    EXPECT_EQ(camera->backgroundColor(), Engine::Color::Clear());
    auto filter = Engine::Material::Create(Engine::Shader::Find(Engine::Shaders::kColorFilter));
    filter->SetColor("_Color", {0, 1, 1, 1});  // keeps green and blue only: red turns black
    // Mask is installed first but must run second, so the order of the calls can come from the
    // slots and not from the order of installation.
    pipeline->AddPost(CameraPostOrder::Mask, Recording("mask"), true);
    pipeline->AddPost(CameraPostOrder::ColorFilterPostRender, Recording("filter", filter), false);
    EXPECT_TRUE(pipeline->Enabled());
    EXPECT_EQ(camera->clearFlags(), Engine::CameraClearFlags::SolidColor);
    // This viewport spans columns 8 to 23, half of the target. The image handed to the first pass
    // must still be 32 wide, and the 0.25 must be back after the render.
    camera->SetRect(Engine::Rect(0.25f, 0, 0.5f, 1));
    // The count is static, not per pipeline, so the test compares against a starting value and
    // does not assume zero.
    const int out = Engine::RenderTexture::TemporaryOutCount();
    camera->Render();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, "filter");
    EXPECT_EQ(calls[1].name, "mask");
    EXPECT_EQ(calls[0].destination, calls[1].source) << "through one intermediate";
    EXPECT_EQ(calls[1].destination, target.get());
    EXPECT_EQ(calls[0].source->width(), 32) << "the camera's image has its target's size";
    EXPECT_EQ(Engine::RenderTexture::TemporaryOutCount(), out) << "all given back";
    EXPECT_EQ(camera->targetTexture(), target);
    EXPECT_EQ(camera->rect().x, 0.25f) << "the viewport is restored";
    // Red (1, 0, 0, 1) times the filter (0, 1, 1, 1) gives opaque black, which tells a filtered
    // sprite from the transparent background checked next.
    EXPECT_EQ(TesselTest::PixelAt(*target, 16, 8), (Engine::Color32{0, 0, 0, 255})) << "filtered red";
    EXPECT_EQ(TesselTest::PixelAt(*target, 1, 1), (Engine::Color32{0, 0, 0, 0}));
}

TEST_F(CameraPostPipelineTest, OnePassTakesNoIntermediateAndFramesGiveEverythingBack) {
    pipeline->AddPost(CameraPostOrder::Blur, Recording("blur"), false);
    const int out = Engine::RenderTexture::TemporaryOutCount();
    Step();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].outCount, out + 1) << "the camera's image only";
    EXPECT_EQ(calls[0].destination, target.get());
    EXPECT_EQ(TesselTest::PixelAt(*target, 16, 8), (Engine::Color32{255, 0, 0, 255}));
    // Two more frames add one call each to the one already recorded, giving three.
    Step(2);
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(Engine::RenderTexture::TemporaryOutCount(), out);
    pipeline->AddPost(CameraPostOrder::Mask, Recording("mask"), true);
    pipeline->AddPost(CameraPostOrder::FadePostRender, Recording("fade"), true);
    calls.clear();
    Step();
    ASSERT_EQ(calls.size(), 3u);
    // During the last of three passes two temporaries are out: the camera's image and the second
    // intermediate. Had the middle pass kept its input, the count would be out + 3.
    EXPECT_EQ(calls[2].outCount, out + 2) << "a middle pass gives its input back before the last";
    EXPECT_EQ(Engine::RenderTexture::TemporaryOutCount(), out);
}

TEST_F(CameraPostPipelineTest, SwitchedOffSlotsKeepTheirPlaceAndTheLastRemovalSwitchesOff) {
    pipeline->AddPost(CameraPostOrder::Mask, Recording("old"), true);
    // Mask is the one installed slot, so switching it off leaves nothing to run and the pipeline
    // goes off with it.
    pipeline->DisablePost(CameraPostOrder::Mask);
    EXPECT_FALSE(pipeline->Enabled());
    EXPECT_EQ(camera->clearFlags(), Engine::CameraClearFlags::Depth);
    // Installing into a switched-off slot replaces the function but not the slot's state. The
    // pipeline comes on while the slot stays off, so the next render records nothing until
    // EnablePost.
    const uint64_t id = pipeline->AddPost(CameraPostOrder::Mask, Recording("new"), false);
    EXPECT_FALSE(pipeline->IsPostActive(CameraPostOrder::Mask)) << "replaced, still off";
    EXPECT_TRUE(pipeline->Enabled()) << "AddPost switches the pipeline on";
    camera->Render();
    EXPECT_TRUE(calls.empty());
    pipeline->EnablePost(CameraPostOrder::Mask);
    camera->Render();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "new");
    // The id names one installation, so a holder of an outdated id cannot remove a pass that
    // someone else has since put in the same slot.
    EXPECT_FALSE(pipeline->RemovePost(CameraPostOrder::Mask, id + 1)) << "not that installation";
    EXPECT_TRUE(pipeline->RemovePost(CameraPostOrder::Mask, id));
    EXPECT_EQ(pipeline->FindPost(CameraPostOrder::Mask), nullptr);
    EXPECT_FALSE(pipeline->Enabled());
    EXPECT_EQ(camera->clearFlags(), Engine::CameraClearFlags::Depth) << "depth only once empty";
    calls.clear();
    camera->Render();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(TesselTest::PixelAt(*target, 16, 8), (Engine::Color32{255, 0, 0, 255})) << "drawn straight";
}

TEST_F(CameraPostPipelineTest, ClearColorDrawsThroughTheClearMaterialOnly) {
    pipeline->ClearColor(target.get(), {0, 1, 0, 1});
    EXPECT_EQ(TesselTest::PixelAt(*target, 0, 0), (Engine::Color32{0, 0, 0, 0})) << "no ClearMat: nothing";
    pipeline->ClearMat = Engine::Material::Create(Engine::Shader::Find(Engine::Shaders::kClear));
    pipeline->ClearColor(target.get(), {0, 1, 0, 1});
    EXPECT_EQ(TesselTest::PixelAt(*target, 5, 5), (Engine::Color32{0, 255, 0, 255}));
}

}  // namespace
