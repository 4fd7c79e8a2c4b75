// The resource manager's web loads over the web content cache on the root
// object, against the local content host.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/PictureCodec.h"
#include "platform/render/Texture.h"
#include "resources/bundles/AssetBundleMgr.h"
#include "resources/bundles/ResManager.h"
#include "resources/download/DownloadFixture.h"
#include "webcache/WebTextrueMgr.h"

namespace {

using namespace TesselFrameWork;

// A resource manager and a web cache are wired to the same root object, with content served by the
// fixture's local host.
class ResManagerWebTest : public TesselTest::DownloadFixture {
  protected:
    void SetUp() override {
        DownloadFixture::SetUp();
        // The cache must be on the root before Init runs, because the tests expect Init to pick it
        // up from there.
        root->gameObject()->AddComponent<WebTextrueMgr>();
        resources = std::make_shared<ResManager>();
        resources->bundleMgr = root->gameObject()->AddComponent<AssetBundleMgr>();
        bool ready = false;
        resources->Init([&] { ready = true; });
        // Init answers through a callback, so no test may use the manager until this wait has
        // ended.
        RunUntil([&] { return ready; }, "the manifest");
        cache = WebTextrueMgr::Current();
    }
    // Turns with the resource manager's tick (the cache's update).
    void Web(const std::function<bool()>& done, const char* what) {
        RunUntil(
            [&] {
                // The tick comes before the check, so an answer delivered by this very tick ends
                // the wait without another turn.
                resources->update();
                return done();
            },
            what);
    }

    std::shared_ptr<ResManager> resources;
    // The root's object owns the cache; this pointer is borrowed and does not keep it alive.
    WebTextrueMgr* cache = nullptr;
};

TEST_F(ResManagerWebTest, InitFindsTheCacheOnTheRootAndLoadsGoThroughIt) {
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->gameObject(), root->gameObject());
    EXPECT_EQ(resources->textrueMgr, cache);

    const std::string md5 = Serve("notes/page.json", "{\"page\": 3}");
    std::optional<std::string> text;
    // The wait goes by this count and not by the text, since a failed load may answer with no text
    // and would otherwise never end the wait.
    int texts = 0;
    resources->LoadWebText(Url("notes/page.json"), cache->GetLocalPath("page.json"), md5, "1",
                           [&](std::optional<std::string> t) {
                               text = std::move(t);
                               ++texts;
                           });
    Web([&] { return texts > 0; }, "the text");
    EXPECT_EQ(text.value_or(""), "{\"page\": 3}") << "a text load is not refused for \".json\"";

    // Pictures named ".txt" or ".json" start nothing and never call back.
    bool called = false;
    // The text load above has already asked for this page, so the check compares with the count so
    // far and not with 0.
    const auto before = server->CountRequests("/notes/page.json");
    // The page is served and its checksum is right, so nothing but the refusal itself can keep
    // this load from answering.
    resources->LoadWebTexture(Url("notes/page.json"), cache->GetLocalPath("other.json"), md5, "1",
                              [&](std::shared_ptr<Engine::Texture2D>) { called = true; });
    resources->LoadWebSprite(Url("notes/page.json"), cache->GetLocalPath("other.txt"), md5, "1",
                             [&](std::shared_ptr<Engine::Sprite>) { called = true; });
    // Something that must not happen cannot be waited for, so a few turns with ticks give a
    // wrongly started load the chance to show itself.
    for (int i = 0; i < 3; ++i) {
        Turn();
        resources->update();
    }
    EXPECT_FALSE(called);
    EXPECT_EQ(server->CountRequests("/notes/page.json"), before);
}

TEST_F(ResManagerWebTest, APictureArrivesOnceThroughTheTextureLoad) {
    // Eight pixels make the 4 x 2 picture.
    const auto png = Engine::EncodePng(std::vector<Engine::Color32>(8, Engine::Color32{1, 2, 3, 255}), 4, 2);
    const std::string md5 = Serve("art/cover.png", std::string(png.begin(), png.end()));
    int calls = 0;
    std::shared_ptr<Engine::Texture2D> got;
    resources->LoadWebTexture(Url("art/cover.png"), cache->GetLocalPath("cover.png"), md5, "1",
                              [&](std::shared_ptr<Engine::Texture2D> t) {
                                  got = std::move(t);
                                  ++calls;
                              });
    Web([&] { return calls > 0; }, "the picture");
    // The assertion stops the test here on a failed load, before the width is read through a null
    // pointer.
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->width(), 4);
    EXPECT_EQ(calls, 1);
}

// A cache that answers every request twice: the manager's wrapper passes one.
struct TwiceCache : WebTextrueMgrFields {
    // Both answers come inside the call, before it returns, so the test needs no frames and no
    // server.
    WebProgress LoadText(const std::string&, const std::string&, const std::string&, const std::string&,
                         std::function<void(std::optional<std::string>)> done, bool, const std::string&, bool,
                         int32_t) override {
        done(std::string("a"));
        done(std::string("b"));
        return nullptr;
    }
};

// This test runs without the fixture: the stub replaces the cache, and its address is never
// contacted.
TEST(ResManagerWebOnce, ACallbackRunsAtMostOnce) {
    // The stub is declared before the manager that points to it, so it is destroyed after the
    // manager.
    TwiceCache twice;
    ResManager resources;
    resources.textrueMgr = &twice;
    std::string seen;
    resources.LoadWebText("http://127.0.0.1/x", "x", "", "",
                          [&](std::optional<std::string> t) { seen += t.value_or("(none)"); });
    // Without the guard the second answer would be appended too, giving "ab".
    EXPECT_EQ(seen, "a");
}

}  // namespace
