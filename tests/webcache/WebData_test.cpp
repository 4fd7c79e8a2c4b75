// Cache entries: weights and their keep steps, what each kind frees, the
// disposable rules and the payload members a kind does not store.
#include "webcache/WebData.h"

#include <gtest/gtest.h>

#include "core/pool/RegenerantGameObject.h"
#include "core/root/GameCenter.h"
#include "platform/archive/Asset.h"
#include "platform/audio/AudioClip.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "support/PlayerFixture.h"
#include "support/RecordingViews.h"

using TesselTest::RecordingViews;

namespace TesselFrameWork {
namespace {

class WebDataTest : public TesselTest::PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        // The views are installed on a game centre, which must exist before the first entry asks
        // for the current view.
        RecordingViews::InstallOn(Engine::GameObject::Create("GameCenter")->AddComponent<GameCenter>())
            .viewStateName = "HomeView";
    }
    void TearDown() override {
        // The recorder is shared between tests, so a view name left set would carry over.
        RecordingViews::Shared().viewStateName.reset();
        PlayerFixture::TearDown();
    }
};

// The order matters: the test below pairs each position with its expected level and treats
// position 0 as the texture.
std::vector<WebDataPtr> EveryKind() {
    return {std::make_shared<WebTexData>("a", 1),  std::make_shared<WebAudioData>("a", 1),
            std::make_shared<WebTextData>("a", 1), std::make_shared<WebTextAssetData>("a", 1),
            std::make_shared<WebJsonData>("a", 1), std::make_shared<WebByteData>("a", 1)};
}

TEST_F(WebDataTest, NewEntriesAndWeightWritesFollowTheirKind) {
    const uint8_t levels[] = {1, 9, 10, 10, 10, 10};
    auto kinds = EveryKind();
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        auto& e = *kinds[i];
        EXPECT_EQ(e.weight(), 100);
        EXPECT_EQ(e.quote(), 0);
        EXPECT_EQ(e.totalQuote(), 0);
        EXPECT_EQ(e.level(), levels[i]);
        // Weights are capped at 100, so 150 is stored as 100.
        e.weight(150);
        EXPECT_EQ(e.weight(), 100);
        // Zero is where the kinds part: a texture stores 100 instead, the others keep 0.
        e.weight(0);
        EXPECT_EQ(e.weight(), i == 0 ? 100 : 0) << "kind " << i;
    }
    // An entry that has no payload yet already counts as destroyed.
    EXPECT_TRUE(WebTextData("t").IsDestroy());
    // A texture entry notes the view at creation; a text entry notes none.
    EXPECT_EQ(WebTexData("a").GetView(), "HomeView");
    EXPECT_EQ(WebTextData("a").GetView(), std::nullopt);
}

TEST_F(WebDataTest, TextureKeepStepStoresHundredForResultsAtOrBelowZero) {
    WebTexData small("a", 0.1f);
    // Under 0.2 MB the written 30 is not kept and the weight goes to 100.
    small.weight(30);
    EXPECT_EQ(small.weight(), 100);  // below 0.2 MB

    WebTexData tex("a", 1);
    tex.texture(Engine::Texture2D::Create(2, 2));
    // With a reference held, Unload frees nothing and returns 0, so what follows shows only how
    // the weight moves.
    tex.quote(1);  // kept
    tex.weight(60);
    // Away from the entry's own view a step costs 40: 60 - 40 = 20.
    RecordingViews::Shared().viewStateName = "Other";
    EXPECT_EQ(tex.Unload(), 0);
    EXPECT_EQ(tex.weight(), 20);
    // Back in the entry's view a step costs only 20.
    tex.view = "Other";
    EXPECT_EQ(tex.Unload(), 0);  // 20 - 20 = 0 stores 100
    EXPECT_EQ(tex.weight(), 100);
    // 10 - 20 is below zero and also stores 100, so a kept texture never rests at 0.
    tex.weight(10);
    EXPECT_EQ(tex.Unload(), 0);
    EXPECT_EQ(tex.weight(), 100);
}

TEST_F(WebDataTest, AudioKeepStepGoesDownToZero) {
    for (bool inView : {false, true}) {
        RecordingViews::Shared().viewStateName = "HomeView";
        WebAudioData audio("a", 1);
        audio.audioClip(Engine::AudioClip::Create("c", 10, 1, 100));
        // Marked as not disposable, the clip survives each Unload and only its weight drops.
        audio.disposable(false);
        // The view changes after the entry was made, so the entry still belongs to "HomeView"
        // while the player is elsewhere.
        RecordingViews::Shared().viewStateName = inView ? "HomeView" : "Elsewhere";
        std::vector<int> seen;
        // In view the weight falls by 20 a step and reaches 0 on the fifth; elsewhere it falls by
        // 40, and 20 - 40 is held at 0. The extra rounds show that it stays there.
        for (int i = 0; i < (inView ? 7 : 5); ++i) {
            audio.Unload();
            seen.push_back(audio.weight());
        }
        EXPECT_EQ(seen,
                  inView ? std::vector<int>({80, 60, 40, 20, 0, 0, 0}) : std::vector<int>({60, 20, 0, 0, 0}));
    }
}

TEST_F(WebDataTest, UnloadAndDisposFreeWhatEachKindHolds) {
    WebByteData bytes("b", 2);
    bytes.bytesData(std::make_shared<const std::vector<uint8_t>>(3, uint8_t{7}));
    // One reference is enough to keep the bytes; once it is 0 the same call frees them and returns
    // their 2 MB.
    bytes.quote(1);
    EXPECT_EQ(bytes.Unload(), 0);
    EXPECT_FALSE(bytes.IsDestroy());
    bytes.quote(0);
    EXPECT_EQ(bytes.Unload(), 2);
    EXPECT_TRUE(bytes.IsDestroy());

    WebTextAssetData asset("t", 3);
    asset.textAsset(std::make_shared<Engine::TextAsset>("t", "x"));
    // A text asset is kept by Unload even with no references; only Dispos releases it.
    EXPECT_EQ(asset.Unload(), 0);
    EXPECT_FALSE(asset.IsDestroy());
    EXPECT_EQ(asset.Dispos(), 3);
    EXPECT_TRUE(asset.IsDestroy());

    // A texture entry holding only a sprite destroys the sprite and its texture.
    auto texture = Engine::Texture2D::Create(4, 4);
    WebTexData tex("p", 1.5f);
    tex.sp(Engine::Sprite::Create(texture, Engine::Rect(0, 0, 4, 4), {0.5f, 0.5f}));
    // A second pointer is held so the sprite can still be asked whether it is alive after the
    // entry lets go.
    auto sprite = tex.sp();
    EXPECT_EQ(tex.Dispos(), 1.5f);
    EXPECT_FALSE(texture->IsAlive());
    EXPECT_FALSE(sprite->IsAlive());
    EXPECT_EQ(tex.Dispos(), 0);  // holds nothing now
}

TEST_F(WebDataTest, AudioIsDisposableOnlyWhenEveryCitedInstanceIs) {
    auto* object = Engine::GameObject::Create("player");
    WebAudioData audio("a", 0.2f);
    audio.audioClip(Engine::AudioClip::Create("c", 10, 1, 100));
    audio.quote(5);
    EXPECT_TRUE(audio.disposable());  // quote plays no part
    // The record is kept under the object's instance id and takes the entry's memory of 0.2 as its
    // size.
    auto record = audio.CachInstance("a", object->GetInstanceID(), object);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->size(), 0.2f);
    EXPECT_FALSE(audio.disposable());  // a 0.2 MB record is not disposable
    // The cited record blocks the release, so this Unload only takes a step of 20 off the weight.
    EXPECT_EQ(audio.Unload(), 0);
    EXPECT_EQ(audio.weight(), 80);  // kept in its own view
    EXPECT_EQ(audio.GetInstanceById("a", object->GetInstanceID()), record);
    EXPECT_EQ(audio.Dispos(), 0.2f);  // with a clip: its memory alone
    EXPECT_TRUE(audio.citedInstanceAssets.empty());
}

TEST_F(WebDataTest, MembersAKindDoesNotStoreThrowAndChangeNothing) {
    WebTexData tex("a", 1);
    WebAudioData audio("a", 1);
    WebTextData text("a", 1);
    // Both the reading and the writing form must throw, so a mix-up of kinds shows at the call and
    // not later as an empty payload.
    EXPECT_THROW(tex.audioClip(), NotImplementedError);
    EXPECT_THROW(tex.textAsset(nullptr), NotImplementedError);
    EXPECT_THROW(audio.texture(), NotImplementedError);
    EXPECT_THROW(text.texture(nullptr), NotImplementedError);
    EXPECT_THROW(text.GetInstanceById("a", 1), NotImplementedError);
    EXPECT_THROW(tex.CachInstance("a", 1, nullptr), NotImplementedError);
    // Members common to all kinds still answer after the throws.
    EXPECT_EQ(text.memory(), 1);
}

TEST_F(WebDataTest, ReadingATextureMovesItsSceneAndView) {
    WebTexData tex("a", 1);
    RecordingViews::Shared().viewStateName = "BookDetailCtr";
    // The current view has already changed, but the entry keeps its old one until its texture is
    // read.
    EXPECT_EQ(tex.GetView(), "HomeView");
    tex.texture();
    EXPECT_EQ(tex.GetView(), "BookDetailCtr");
}

}  // namespace
}  // namespace TesselFrameWork
