// The blur pass (sizes, shader passes, the fast path), the camera shake and
// the camera utility's filters, masks and captures.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/math/Random.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"
#include "platform/render/Sprite.h"
#include "support/Golden.h"
#include "support/PlayerFixture.h"
#include "widgets/camera/CameraPostPipeline.h"
#include "widgets/camera/CameraShaders.h"
#include "widgets/camera/CameraShakeEffect.h"
#include "widgets/camera/CameraSupport.h"
#include "widgets/camera/CameraUtility.h"
#include "widgets/camera/Nebrix.h"

namespace {

using namespace TesselFrameWork;

// Every fragment of the recording shader notes its pass and radius; a
// change of pass starts a new draw.
struct Draw {
    int pass;
    long pixels;
    // Taken from the draw's first fragment; later fragments of the same draw add to the pixel
    // count alone.
    float radius;
};
// The pass functions are plain function pointers and cannot carry state, so the log is a
// function-local static. It outlives a test, which is why the set-up clears it and tests clear it
// between phases.
std::vector<Draw>& Draws() {
    static std::vector<Draw> draws;
    return draws;
}
// A pass function is not told which pass it serves, so the number is compiled in and each pass
// gets its own instance.
template <int N>
Engine::Color Record(const Engine::Fragment& f, const Engine::PassInputs& in) {
    auto& draws = Draws();
    // Draws are told apart by a change of pass alone: two draws in a row with the same pass would
    // merge into one entry with their pixels added. The blurs tested here alternate two passes, so
    // their draws stay apart.
    if (draws.empty() || draws.back().pass != N)
        draws.push_back({N, 0, in.floats[0]});
    ++draws.back().pixels;
    // Passing the source through keeps a picture flowing along the chain of draws; white stands in
    // when no texture is bound.
    return in.textures[0] ? in.textures[0]->Sample(f.uv[0].x, f.uv[0].y) : Engine::Color::White();
}
Engine::Shader* RecordingShader() {
    using Engine::BlendMode;
    // Record reads its inputs by position, so _MainTex has to stay the first texture and _Radius
    // the first float. The order of the passes matters too, since a pass is chosen by its index.
    return Engine::Shader::Register({"Test/RecordingBlur",
                                     {{"_MainTex", Engine::ShaderPropertyKind::Texture, {1, 1, 1, 1}},
                                      {"_Radius", Engine::ShaderPropertyKind::Float, {1, 0, 0, 0}}},
                                     {{"0", BlendMode::Replace, Record<0>},
                                      {"1", BlendMode::Replace, Record<1>},
                                      {"2", BlendMode::Replace, Record<2>},
                                      {"3", BlendMode::Replace, Record<3>},
                                      {"4", BlendMode::Replace, Record<4>},
                                      {"5", BlendMode::Replace, Record<5>},
                                      {"6", BlendMode::Replace, Record<6>}}});
}

class CameraEffectsTest : public TesselTest::PlayerFixture {
  protected:
    // The shaders are registered before a test looks one up by name, and the pipeline is on the
    // camera before an effect is added, because the effects install their passes into it. The
    // target is 48 × 24, and the sprites below are placed at one unit a pixel around its centre.
    void SetUp() override {
        PlayerFixture::SetUp();
        RegisterCameraShaders();
        Draws().clear();
        target = Engine::RenderTexture::Create(48, 24);
        camera = TesselTest::OrthoCamera("Main", target, 1);
        pipeline = camera->gameObject()->AddComponent<CameraPostPipeline>();
    }
    // Runs the installed blur pass from `source` into `destination`.
    void RunBlur(Engine::RenderTexture* source, Engine::RenderTexture* destination) {
        // Looks the pass up on each call, since effects add and remove themselves during a test. A
        // failed assertion leaves just this helper, and the calling test goes on.
        const auto* entry = pipeline->FindPost(CameraPostOrder::Blur);
        ASSERT_NE(entry, nullptr);
        entry->Post(source, destination);
    }

    std::shared_ptr<Engine::RenderTexture> target;
    Engine::Camera* camera = nullptr;
    CameraPostPipeline* pipeline = nullptr;
};

TEST_F(CameraEffectsTest, TheDefaultBlurRunsTwoSmallIterationsAtHalfSize) {
    auto* blur = camera->gameObject()->AddComponent<NebrixFast>();
    blur->blurMaterial = Engine::Material::Create(RecordingShader());
    auto source = Engine::RenderTexture::Create(1080, 1920);
    auto destination = Engine::RenderTexture::Create(1080, 1920);
    // Temporary textures come from a pool. Comparing the count of those handed out before and
    // after shows that the blur returned all it took.
    const int out = Engine::RenderTexture::TemporaryOutCount();
    RunBlur(source.get(), destination.get());
    ASSERT_EQ(Draws().size(), 4u);
    // Two iterations of two passes each. The first three draws go to half-size textures, 1080 ×
    // 1920 shifted by 1 being 540 × 960; the fourth fills the full-size destination, so it is
    // checked apart from the loop.
    const int passes[] = {1, 2, 1, 2};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Draws()[i].pass, passes[i]);
        EXPECT_EQ(Draws()[i].pixels, 540L * 960) << i;
        EXPECT_EQ(Draws()[i].radius, 1.0f);
    }
    EXPECT_EQ(Draws()[3].pixels, 1080L * 1920) << "the last draws into the destination";
    EXPECT_EQ(Engine::RenderTexture::TemporaryOutCount(), out);

    Draws().clear();
    // A shift of 31 takes a size of 1 down to 0, which has to be raised to 1 again or there would
    // be no texture to draw into.
    blur->SetDownSample(31);
    auto tiny = Engine::RenderTexture::Create(1, 1);
    RunBlur(tiny.get(), tiny.get());
    EXPECT_EQ(Draws().size(), 4u) << "a 1 × 1 picture still blurs";

    Draws().clear();
    blur->fastBlur = true;
    RunBlur(source.get(), destination.get());
    EXPECT_TRUE(Draws().empty()) << "the fast path only down-samples and copies";
}

TEST_F(CameraEffectsTest, BlurSizesBlendTheShiftByStrength) {
    // Strength 0 does not mean full size: 600 lies four fifths of the way from 1000 down to the
    // shifted 500, while strength 1 in the next case goes all the way, 1080 to 540.
    EXPECT_EQ(NebrixFast::ScaledSize(1000, 1, 0), 600);
    EXPECT_EQ(NebrixFast::ScaledSize(1080, 1, 1), 540);
    EXPECT_EQ(NebrixFast::ScaledSize(1, 31, 1), 1);
    // 33 has the low five bits of 1, so 1000 becomes 500. A C++ shift of a 32-bit value by 33
    // would be undefined, so the count has to be masked first.
    EXPECT_EQ(NebrixFast::ScaledSize(1000, 33, 1), 500) << "the shift's low 5 bits";
    // NaN counts as the full shift and minus infinity as none. Either must be settled before the
    // result is turned into an integer, since converting such a value is undefined.
    EXPECT_EQ(NebrixFast::ScaledSize(1000, 1, std::numeric_limits<float>::quiet_NaN()), 500);
    EXPECT_EQ(NebrixFast::ScaledSize(1000, 1, -std::numeric_limits<float>::infinity()), 1000);
}

// The blurred picture keeps its own border: the far side never wraps into
// the edge columns of a picture dark on the left and light on the right.
TEST_F(CameraEffectsTest, BlurredEdgesKeepTheirOwnBorder) {
    // 24 pixels wide and centred on -12, this covers columns 0 to 23; the light one covers 24 to
    // 47, so the colour changes in the middle and both borders are flat.
    TesselTest::SolidSprite("dark", 24, 24, {20, 30, 120, 255}, -12, 0, 0);
    TesselTest::SolidSprite("light", 24, 24, {250, 250, 250, 255}, 12, 0, 0);
    auto* blur = camera->gameObject()->AddComponent<NebrixFast>();
    blur->blurMaterial = Engine::Material::Create(Engine::Shader::Find(kNebrixShader));
    struct Case {
        const char* name;
        bool fast;
        float strength;
    };
    const Case cases[] = {{"default pass", false, 1}, {"fast path", true, 1}, {"strength 0", false, 0}};
    for (const Case& c : cases) {
        blur->fastBlur = c.fast;
        blur->interpolation = c.strength;
        camera->Render();
        // Columns 0 and 2 lie in the same flat area, as do 47 and 45, so after a blur they may
        // differ by a few levels at most. A sampler that wrapped round would mix the far side's
        // 250 into the dark column 0, whose red is 20.
        for (const auto& [edge, inner] : {std::pair{0, 2}, std::pair{47, 45}}) {
            const Engine::Color32 e = TesselTest::PixelAt(*target, edge, 12);
            const Engine::Color32 i = TesselTest::PixelAt(*target, inner, 12);
            EXPECT_LE(std::abs(e.r - i.r), 3) << c.name << " column " << edge;
            EXPECT_LE(std::abs(e.g - i.g), 3) << c.name << " column " << edge;
            EXPECT_LE(std::abs(e.b - i.b), 3) << c.name << " column " << edge;
        }
    }
}

// The blur passes of the blur shader run as separable sums: the same picture,
// within a level, as the shader's program drawn per pixel, for every kernel
// and direction, whole and fractional radii, a radius past the picture, and
// down- and up-sampling draws.
TEST_F(CameraEffectsTest, SeparableBlurPassesMatchTheShadersProgram) {
    auto material = Engine::Material::Create(Engine::Shader::Find(kNebrixShader));
    auto source = Engine::RenderTexture::GetTemporary(23, 17);
    // A fixed seed gives the same noise on each run. The unsigned product wraps by definition, and
    // the channels leave out the lowest four bits, which repeat quickly in a generator of this
    // kind. Alpha varies as well, so it is compared with real differences.
    uint32_t seed = 5;
    for (Engine::Color32& c : source->MutablePixels()) {
        seed = seed * 1664525u + 1013904223u;
        c = {static_cast<uint8_t>(seed >> 24), static_cast<uint8_t>(seed >> 16),
             static_cast<uint8_t>(seed >> 8), static_cast<uint8_t>(seed >> 4)};
    }
    struct Size {
        int w, h;
    };
    // The source's own size, twice that, and about half: plain, up-sampling and down-sampling
    // draws. With five radii and six passes that makes 90 comparisons.
    for (const Size size : {Size{23, 17}, Size{46, 34}, Size{11, 9}})
        for (const float radius : {0.0f, 1.0f, 1.5f, 2.7f, 40.0f})
            for (int pass = 1; pass <= 6; ++pass) {
                material->SetFloat("_Radius", radius);
                auto separable = Engine::RenderTexture::Create(size.w, size.h);
                auto program = Engine::RenderTexture::Create(size.w, size.h);
                BlitBlur(source.get(), separable.get(), *material, pass);
                Engine::Graphics::Blit(source.get(), program.get(), material.get(), pass);
                int worst = 0;
                for (size_t i = 0; i < program->Pixels().size(); ++i) {
                    const Engine::Color32 a = separable->Pixels()[i], b = program->Pixels()[i];
                    // Bytes are promoted to int before the subtraction, so a difference such as 3
                    // - 5 is -2 and does not wrap. The largest difference over all pixels and
                    // channels is kept, so one bad pixel is not averaged away.
                    worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b),
                                      std::abs(a.a - b.a)});
                }
                EXPECT_LE(worst, 1) << size.w << "x" << size.h << " radius " << radius << " pass " << pass;
            }
    Engine::RenderTexture::ReleaseTemporary(source);
}

TEST_F(CameraEffectsTest, WithoutAMaterialTheFastBlurPassesThroughAndThePlainOneCopies) {
    auto* blur = camera->gameObject()->AddComponent<NebrixFast>();
    auto source = Engine::RenderTexture::Create(8, 8);
    source->Clear(false, true, {1, 0, 0, 1});
    auto destination = Engine::RenderTexture::Create(8, 8);
    RunBlur(source.get(), destination.get());
    EXPECT_EQ(TesselTest::PixelAt(*destination, 3, 3), (Engine::Color32{255, 0, 0, 255}));
    // Disabling takes the pass out of its slot, not merely out of use, and enabling puts it back.
    blur->SetEnabled(false);
    EXPECT_EQ(pipeline->FindPost(CameraPostOrder::Blur), nullptr);
    blur->SetEnabled(true);
    EXPECT_FALSE(pipeline->FindPost(CameraPostOrder::Blur)->NeedClear);

    // Both blurs install themselves in the same pipeline slot, so the fast one goes before the
    // plain one is added.
    Engine::Object::DestroyImmediate(blur);
    auto* plain = camera->gameObject()->AddComponent<Nebrix>();
    ASSERT_TRUE(plain->blurMaterial) << "made from the blur shader";
    EXPECT_EQ(plain->blurMaterial->shader()->name(), kNebrixShader);
    // A pass that blurs nothing into the destination must not blank the camera.
    for (const bool withMaterial : {true, false}) {
        // The case with a material has to run first, because the reset drops it for good.
        if (!withMaterial)
            plain->blurMaterial.reset();
        // A fresh destination for each case, so red found there cannot be left over from the one
        // before.
        auto copied = Engine::RenderTexture::Create(8, 8);
        RunBlur(source.get(), copied.get());
        EXPECT_EQ(TesselTest::PixelAt(*copied, 3, 3), (Engine::Color32{255, 0, 0, 255})) << withMaterial;
    }
}

TEST_F(CameraEffectsTest, TheMultiIterationBlurStepsItsRadiusAndKernel) {
    auto* blur = camera->gameObject()->AddComponent<Nebrix>();
    blur->blurMaterial = Engine::Material::Create(RecordingShader());
    blur->kernelSize = BlurKernelSize::Big;
    blur->iterations = 2;
    blur->interpolation = 1.5f;
    blur->gammaCorrection = false;
    auto source = Engine::RenderTexture::Create(4, 4);
    auto destination = Engine::RenderTexture::Create(4, 4);
    // Calls the blur directly instead of through the pipeline slot.
    blur->Blur(source.get(), destination.get());
    ASSERT_EQ(Draws().size(), 4u);
    // The Big kernel uses the pass pair 5 and 6, where the default blur above used 1 and 2. Two
    // iterations of the pair make the four draws.
    EXPECT_EQ(Draws()[0].pass, 5);
    EXPECT_EQ(Draws()[1].pass, 6);
    // Index 2 is the first draw of the second iteration: its radius 3.0 is 2 × 1.5, so the radius
    // grows with the iteration.
    EXPECT_EQ(Draws()[2].radius, 3.0f);
    // Shader keywords are global, so one left on would also change later draws that have nothing
    // to do with this blur.
    EXPECT_FALSE(Engine::Shader::IsKeywordEnabled("GAMMA_CORRECTION"));
}

TEST_F(CameraEffectsTest, TheBlurredSceneLooksSoft) {
    TesselTest::SolidSprite("white", 12, 12, {255, 255, 255, 255}, -8, 0, 0);
    TesselTest::SolidSprite("green", 6, 18, {30, 200, 60, 255}, 12, 0, 0);
    camera->SetBackgroundColor({0.1f, 0.1f, 0.3f, 1});
    auto* blur = camera->gameObject()->AddComponent<NebrixFast>();
    blur->blurMaterial = Engine::Material::Create(Engine::Shader::Find(kNebrixShader));
    // A shift of 0 keeps the blur at the full 48 × 24, so the golden picture shows the blur itself
    // and not the loss from shrinking.
    blur->downsample = 0;
    camera->Render();
    ASSERT_TRUE(TesselTest::MatchesGolden(target->Pixels(), target->width(), target->height(),
                                          "tests/widgets/camera/golden/camera_blur.png", 2));
}

TEST_F(CameraEffectsTest, TheShakeJittersAroundRestAndComesBackAfterItsDuration) {
    // The seed makes the offsets repeatable, so the check that neighbouring ones differ cannot
    // fail by chance.
    Engine::Random::InitState(3);
    auto* utility = camera->gameObject()->AddComponent<CameraUtility>();
    auto* shake = camera->gameObject()->AddComponent<CameraShakeEffect>();
    auto* extra = Engine::GameObject::Create("extra");
    shake->m_ExtraObject = extra->transform();
    const Engine::Vector3 rest = camera->transform()->LocalPosition();
    int calls = 0;
    utility->PlayShakeEffect(0.5f, [&] { ++calls; });
    std::vector<Engine::Vector3> seen;
    for (int i = 0; i < 9; ++i) {
        Step();
        seen.push_back(camera->transform()->LocalPosition());
        EXPECT_LE(std::fabs(seen.back().x - rest.x), 0.5f);
        // The extra object receives the camera's local position itself, not an offset added to its
        // own.
        EXPECT_EQ(extra->transform()->LocalPosition(), seen.back());
    }
    for (int i = 1; i < 9; ++i)
        EXPECT_NE(seen[i], seen[i - 1]) << "a new offset about every 0.1 s";
    // The shake still runs after nine steps and has ended after eleven. The rest position must
    // then match exactly, which calls for putting the stored position back rather than subtracting
    // offsets.
    Step(2);
    EXPECT_EQ(camera->transform()->LocalPosition(), rest);
    EXPECT_EQ(extra->transform()->LocalPosition(), rest);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(shake->Enabled());

    utility->PlayShakeEffect(1, [&] { ++calls; });
    Step(3);
    // Moving the camera during a shake must move the stored rest position too; otherwise the end
    // of the shake would put the camera back where it was before the move.
    CameraUtility::SetCameraPosition(camera->transform(), 5, 0, -10);
    EXPECT_EQ(shake->m_InitPositon, (Engine::Vector3{5, 0, -10}));
    utility->StopShakeEffect(false);
    EXPECT_EQ(camera->transform()->LocalPosition(), (Engine::Vector3{5, 0, -10}));
    EXPECT_EQ(calls, 1) << "stopped without its callback";
    Engine::Object::DestroyImmediate(shake);
    utility->PlayShakeEffect(1, [&] { ++calls; });
    // A caller waiting for the callback gets it even with nothing to play, so its sequence does
    // not hang.
    EXPECT_EQ(calls, 2) << "no shake: called back at once";
}

TEST_F(CameraEffectsTest, FiltersAndMasksAreCopiesInTheirSlots) {
    auto* utility = camera->gameObject()->AddComponent<CameraUtility>();
    auto filter = Engine::Material::Create(Engine::Shader::Find(Engine::Shaders::kColorFilter));
    utility->SetFilter(filter.get());
    ASSERT_TRUE(utility->m_colorFilterMat);
    // The utility works on its own copy, so later changes to the caller's material do not reach
    // the camera.
    EXPECT_NE(utility->m_colorFilterMat, filter);
    EXPECT_FALSE(pipeline->FindPost(CameraPostOrder::ColorFilterPostRender)->NeedClear);
    auto mask = Engine::Material::Create(Engine::Shader::Find(kCameraMaskShader));
    utility->SetMask(mask.get(), 0.25f, 0.5f);
    EXPECT_TRUE(pipeline->FindPost(CameraPostOrder::Mask)->NeedClear);
    utility->DisableMask();
    // Disabling keeps the entry in its slot but inactive, so EnableMask can bring it back;
    // CloseMask removes the entry, and the lookup then gives null.
    EXPECT_FALSE(pipeline->IsPostActive(CameraPostOrder::Mask));
    utility->EnableMask();
    utility->CloseMask();
    EXPECT_EQ(pipeline->FindPost(CameraPostOrder::Mask), nullptr);

    // Another camera without a filter gets a copy; one with a filter loses it when this has none.
    auto otherTarget = Engine::RenderTexture::Create(8, 8);
    auto* other = TesselTest::OrthoCamera("Other", otherTarget, 1);
    auto* otherPipeline = other->gameObject()->AddComponent<CameraPostPipeline>();
    auto* otherUtility = other->gameObject()->AddComponent<CameraUtility>();
    utility->CopyTo(other);
    EXPECT_TRUE(otherPipeline->IsPostActive(CameraPostOrder::ColorFilterPostRender));
    // The other camera gets a copy of its own, so the two filters can be changed or closed
    // separately.
    EXPECT_NE(otherUtility->m_colorFilterMat, utility->m_colorFilterMat);
    utility->CloseColorFilter();
    EXPECT_EQ(utility->m_colorFilterMat, nullptr);
    // Copying carries over the absence of a filter as well: the source has just closed its own, so
    // the target's pass is removed.
    utility->CopyTo(otherUtility);
    EXPECT_EQ(otherPipeline->FindPost(CameraPostOrder::ColorFilterPostRender), nullptr);

    Engine::Object::DestroyImmediate(pipeline);
    auto* bare = Engine::GameObject::Create("bare")->AddComponent<CameraUtility>();
    // Installing a pass needs a pipeline, so both setters throw on an object without one. Closing
    // at the end has nothing to remove and must pass quietly.
    EXPECT_THROW(bare->SetFilter(filter.get()), std::runtime_error);
    EXPECT_THROW(bare->SetMask(mask.get(), 0, 0), std::runtime_error);
    bare->CloseColorFilter();
}

TEST_F(CameraEffectsTest, CapturesAreHeldUntilReleasedAndSpritesClipToThePicture) {
    // Centred on (-20, -8), the 8 × 8 square fills columns 0 to 7 and rows 0 to 7, the corner
    // where the pixel check below looks.
    TesselTest::SolidSprite("red", 8, 8, {255, 0, 0, 255}, -20, -8, 0);
    auto* utility = camera->gameObject()->AddComponent<CameraUtility>();
    const int out = Engine::RenderTexture::TemporaryOutCount();
    auto sprite = utility->GetCurSprite();
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->rect().width, 48);
    EXPECT_EQ(sprite->normalizedPivot().x, 0.5f);
    EXPECT_EQ(Engine::RenderTexture::TemporaryOutCount(), out) << "the read-back releases its capture";
    EXPECT_EQ(utility->HeldCaptures(), 0u);

    auto capture = utility->GetCurRenderTexture();
    EXPECT_EQ(utility->HeldCaptures(), 1u);
    EXPECT_EQ(camera->targetTexture(), target);
    // A texture the utility did not hand out is ignored, so the camera's own target cannot slip
    // into the pool this way.
    utility->ReleaseTemporaryRenderTexture(target.get());  // not one of its captures
    EXPECT_EQ(utility->HeldCaptures(), 1u);
    utility->ReleaseTemporaryRenderTexture(capture.get());
    EXPECT_EQ(Engine::RenderTexture::TemporaryOutCount(), out);

    std::vector<std::shared_ptr<Engine::Sprite>> sprites;
    int calls = 0;
    // The three requests are queued and served in order, so three steps are needed and the sprites
    // can be checked by index.
    utility->GetTemporarySprite(Engine::Rect(0, 0, 10, 5), [&](const std::shared_ptr<Engine::Sprite>& s) {
        ++calls;
        sprites.push_back(s);
    });
    utility->GetTemporarySprite(Engine::Rect(40, 20, 100, 50), [&](const std::shared_ptr<Engine::Sprite>& s) {
        ++calls;
        sprites.push_back(s);
    });
    utility->GetTemporarySprite(Engine::Rect(60, 0, 10, 10), [&](const std::shared_ptr<Engine::Sprite>& s) {
        ++calls;
        sprites.push_back(s);
    });
    Step();
    EXPECT_EQ(calls, 1) << "one capture a frame";
    Step(2);
    ASSERT_EQ(calls, 3);
    ASSERT_TRUE(sprites[0]);
    EXPECT_EQ(sprites[0]->rect().width, 10);
    EXPECT_EQ(sprites[0]->normalizedPivot().x, 0);
    const auto* picture = sprites[0]->texture().get();
    // Row 2, column 2 of a 48-wide picture is index 98, inside the red square.
    EXPECT_EQ(picture->Pixels()[2 * 48 + 2], (Engine::Color32{255, 0, 0, 255})) << "the capture's pixels";
    // The request reaches from 40 to 140 and from 20 to 70; the 48 × 24 picture cuts that to 8 ×
    // 4.
    EXPECT_EQ(sprites[1]->rect().width, 8) << "clipped to the picture";
    EXPECT_EQ(sprites[1]->rect().height, 4);
    // This rectangle starts at column 60, past the width of 48, so no sprite can be made. The
    // callback still comes, with null, and callers have to expect that.
    EXPECT_EQ(sprites[2], nullptr) << "nothing left after clipping";
    EXPECT_EQ(utility->HeldCaptures(), 0u) << "the sprites hold their own pictures";
    EXPECT_EQ(Engine::RenderTexture::TemporaryOutCount(), out) << "every capture went back to the pool";
    EXPECT_EQ(camera->targetTexture(), target);
    Engine::Object::DestroyImmediate(utility);
    EXPECT_EQ(Engine::RenderTexture::TemporaryOutCount(), out);
}

// A next-frame capture cut short gives the camera back: switched off with its
// object, or with the utility destroyed, the camera renders into its own
// target again, the capture's texture goes back to the pool (and is not the
// camera's target when the pool hands it out again), and later captures run.
TEST_F(CameraEffectsTest, ACaptureCutShortGivesTheCameraBack) {
    // A rect other than the full one makes its loss visible: a camera left with the capture's
    // settings would fail the width check below.
    camera->SetRect(Engine::Rect(0, 0, 0.5f, 1));
    const int out = Engine::RenderTexture::TemporaryOutCount();
    struct Case {
        const char* name;
        bool destroyUtility;
    };
    for (const Case c : {Case{"object switched off and on", false}, Case{"utility destroyed", true}}) {
        auto* utility = camera->gameObject()->AddComponent<CameraUtility>();
        int calls = 0;
        utility->GetTemporaryRenderTexture([&](const auto&) { ++calls; });
        // The camera is redirected as soon as the capture is requested, not when the frame is
        // drawn, so the interruption below falls while the capture holds the camera.
        ASSERT_NE(camera->targetTexture(), target) << c.name;
        if (c.destroyUtility) {
            Engine::Object::DestroyImmediate(utility);
            // The utility is replaced so that the later capture can be tested in this case too.
            utility = camera->gameObject()->AddComponent<CameraUtility>();
        } else {
            camera->gameObject()->SetActive(false);
            Step();
            camera->gameObject()->SetActive(true);
        }
        EXPECT_EQ(camera->targetTexture(), target) << c.name;
        EXPECT_EQ(camera->rect().width, 0.5f) << c.name;
        EXPECT_EQ(Engine::RenderTexture::TemporaryOutCount(), out) << c.name;
        // Asks for the capture's own size, so the pool can hand out the very texture just
        // returned. If the camera still pointed at it, its next frame would draw over the new
        // owner's picture.
        auto reused = Engine::RenderTexture::GetTemporary(48, 24);
        EXPECT_NE(camera->targetTexture(), reused) << c.name;
        Engine::RenderTexture::ReleaseTemporary(reused);
        // The later capture below needs no more than two steps, so three are enough for a lost
        // callback to show itself.
        Step(3);
        EXPECT_EQ(calls, 0) << c.name << ": a capture cut short never calls back";

        std::shared_ptr<Engine::RenderTexture> second;
        utility->GetTemporaryRenderTexture([&](const auto& capture) { second = capture; });
        Step(2);
        ASSERT_TRUE(second) << c.name << ": a later capture calls back";
        EXPECT_EQ(camera->targetTexture(), target) << c.name;
        utility->ReleaseTemporaryRenderTexture(second.get());
        // Leaves the camera without a utility, so the next case starts with exactly one.
        Engine::Object::DestroyImmediate(utility);
    }
}

}  // namespace
