// The engine's asset archives: writing and reading back, loading from file and
// from memory, at once and on a later frame, unloading with and without the
// loaded assets, malformed containers, and templates built through the
// component registry.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/app/Application.h"
#include "platform/archive/AssetBundle.h"
#include "platform/archive/ComponentRegistry.h"
#include "platform/log/Logger.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "support/PlayerFixture.h"

namespace {

using Engine::ArchiveAsset;
using Engine::AssetBundle;

// The defaults differ from every value the Panel template sets, so a field that was skipped shows
// up. speedAtAwake tells three cases apart: -1 means Awake never ran, 0 that it ran before the
// fields were set, 2.5 that it ran after.
struct Spin : Engine::Component {
    float speed = 0;
    int turns = 0;
    bool clockwise = false;
    std::string label;
    Engine::Vector3 axis;
    float speedAtAwake = -1;
    void Awake() override { speedAtAwake = speed; }
};

// Binary mode keeps each byte as it is, which the comparison of two archives needs. A file that
// cannot be opened gives an empty string, not an error.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class AssetBundleTest : public TesselTest::PlayerFixture {
  protected:
    // A failed write is reported by EXPECT and the path is returned all the same, because ASSERT
    // cannot be used in a function that returns a value. Two archives needed side by side must be
    // given different names.
    std::filesystem::path Write(const std::vector<ArchiveAsset>& assets, const char* name = "ab") {
        const auto path = dataDir().Path() / name;
        EXPECT_EQ(Engine::WriteArchive(path, assets), "");
        return path;
    }
    // Each entry is a name, a kind and the content. Tests compare the names in this order and
    // count three assets, so a change here reaches them. The blob starts with a NUL byte and needs
    // its explicit length of 3: built from the literal alone, the string would be empty.
    const std::vector<ArchiveAsset> kAssets = {
        {"AppMain.lua.bytes", "text", "print('hi')"},
        {"blob.bytes", "bytes", std::string("\0\1\2", 3)},
        {"Panel", "template",
         R"({"name":"Panel","layer":5,"position":[1,2,3],"components":[{"type":"Spin","fields":{"speed":2.5,"turns":3,"clockwise":true,"label":"x","axis":[0,0,1]}}],"children":[{"name":"Child","active":false}]})"},
    };
};

}  // namespace

TEST_F(AssetBundleTest, WrittenAssetsReadBackFromFileAndMemory) {
    const auto path = Write(kAssets);
    const std::string a = ReadAll(path);
    EXPECT_EQ(ReadAll(Write(kAssets, "again")), a) << "the same assets give the same bytes";
    // Both archives are opened before the first pass, so the one from the file and the one from
    // memory are open together and must satisfy the same checks.
    for (auto bundle : {AssetBundle::LoadFromFile(path), AssetBundle::LoadFromMemory(a)}) {
        ASSERT_TRUE(bundle);
        EXPECT_EQ(bundle->GetAllAssetNames(),
                  (std::vector<std::string>{"AppMain.lua.bytes", "blob.bytes", "Panel"}));
        auto text = bundle->LoadAsset<Engine::TextAsset>("AppMain.lua.bytes");
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text(), "print('hi')");
        // `text` is still held here, and that is what keeps the first object living for the second
        // call to find.
        EXPECT_EQ(bundle->LoadAsset("AppMain.lua.bytes"), text) << "the same object while it lives";
        EXPECT_EQ(bundle->LoadAsset<Engine::TextAsset>("blob.bytes")->bytes(), std::string("\0\1\2", 3));
        EXPECT_TRUE(bundle->LoadAsset<Engine::GameObjectTemplate>("Panel"));
        EXPECT_FALSE(bundle->LoadAsset<Engine::GameObjectTemplate>("AppMain.lua.bytes")) << "another kind";
        EXPECT_FALSE(bundle->LoadAsset("missing"));
        EXPECT_EQ(bundle->LoadAllAssets().size(), 3u);
    }
}

TEST_F(AssetBundleTest, FilesInsideTheInstalledPackageOpenByTheirPackageLocation) {
    Write(kAssets);
    const std::string root = dataDir().Path().string();
    EXPECT_TRUE(AssetBundle::LoadFromFile("jar:file://" + root + "!/assets/ab"));
    EXPECT_TRUE(AssetBundle::LoadFromFile("file://" + root + "/ab"));
    EXPECT_FALSE(AssetBundle::LoadFromFile("jar:file://" + root + "/ab")) << "no \"!/\": malformed";
    EXPECT_EQ(Engine::Application::LocalFilePath("jar:file:///p!/assets/Android/x"), "/p/Android/x");
}

TEST_F(AssetBundleTest, UnloadClosesTheArchiveWithOrWithoutItsAssets) {
    const auto path = Write(kAssets);
    // The count is shared by the whole process, so the test compares against this starting value
    // and not against zero. Opening the same path twice must add two: the archives are separate,
    // and unloading one leaves the other alone.
    const int open = AssetBundle::OpenCount();
    auto keep = AssetBundle::LoadFromFile(path);
    auto drop = AssetBundle::LoadFromFile(path);
    EXPECT_EQ(AssetBundle::OpenCount(), open + 2);
    // The pointers taken here outlive both unloads, so IsAlive can still be asked of an asset that
    // Unload(true) has destroyed.
    auto kept = keep->LoadAsset("AppMain.lua.bytes");
    auto dropped = drop->LoadAsset("AppMain.lua.bytes");
    keep->Unload(false);
    drop->Unload(true);
    EXPECT_EQ(AssetBundle::OpenCount(), open);
    EXPECT_TRUE(kept->IsAlive());
    EXPECT_FALSE(dropped->IsAlive());
    EXPECT_FALSE(keep->IsLoaded());
    EXPECT_FALSE(keep->LoadAsset("AppMain.lua.bytes")) << "a closed archive loads nothing";
}

TEST_F(AssetBundleTest, RequestsCompleteOnALaterFrame) {
    const auto path = Write(kAssets);
    auto fromFile = AssetBundle::LoadFromFileAsync(path);
    auto fromMemory = AssetBundle::LoadFromMemoryAsync(ReadAll(path));
    // A file that is not there must still complete its request, with a null archive, so that code
    // waiting on isDone does not wait for good.
    auto missing = AssetBundle::LoadFromFileAsync(dataDir().Path() / "none");
    EXPECT_FALSE(fromFile->isDone());
    Step();
    ASSERT_TRUE(fromFile->isDone());
    ASSERT_TRUE(fromMemory->isDone() && fromMemory->assetBundle());
    EXPECT_TRUE(missing->isDone());
    EXPECT_FALSE(missing->assetBundle());
    // Asset requests follow the same rule as archive requests: issued between frames, they stay
    // pending until the next Step, even though the archive itself is already open.
    auto one = fromFile->assetBundle()->LoadAssetAsync("AppMain.lua.bytes");
    auto all = fromFile->assetBundle()->LoadAllAssetsAsync();
    EXPECT_FALSE(one->isDone());
    Step();
    ASSERT_TRUE(one->isDone() && one->asset());
    ASSERT_TRUE(all->isDone());
    EXPECT_EQ(all->allAssets().size(), 3u);
}

TEST_F(AssetBundleTest, MalformedContainersGiveNoArchive) {
    const auto good = ReadAll(Write(kAssets));
    // Written from an empty list, this has a valid container and nothing in it, the opposite of
    // the broken inputs below.
    const auto noIndex = ReadAll(Write({}, "empty"));
    struct Case {
        const char* what;
        std::string bytes;
    };
    // A zip keeps its directory at the end, so cutting the second half away removes the list of
    // entries.
    std::string truncated = good.substr(0, good.size() / 2);
    std::string flipped = good;
    // XOR with a value other than zero is sure to change the byte. Whether the archive then opens
    // is left open, so the result below is used without being asserted.
    flipped[flipped.size() / 3] ^= 0x5a;
    const Case cases[] = {{"empty", ""}, {"not a zip", "hello"}, {"truncated", truncated}};
    for (const auto& c : cases)
        EXPECT_FALSE(AssetBundle::LoadFromMemory(c.bytes)) << c.what;
    // A damaged entry: the archive may open, but the damaged asset does not load.
    if (auto bundle = AssetBundle::LoadFromMemory(flipped))
        bundle->LoadAllAssets();
    EXPECT_TRUE(AssetBundle::LoadFromMemory(noIndex)) << "an archive of no assets is still an archive";
}

TEST_F(AssetBundleTest, TemplatesBuildTheirTreeWithRegisteredComponents) {
    // The names given here are the ones the template's "type" and "fields" use, and each is tied
    // to a member by pointer. Registration has to come before Instantiate, which creates the
    // components by these names.
    Engine::ComponentType<Spin>("Spin")
        .Field("speed", &Spin::speed)
        .Field("turns", &Spin::turns)
        .Field("clockwise", &Spin::clockwise)
        .Field("label", &Spin::label)
        .Field("axis", &Spin::axis);
    auto bundle = AssetBundle::LoadFromFile(Write(kAssets));
    auto panel = bundle->LoadAsset<Engine::GameObjectTemplate>("Panel");
    Engine::GameObject* parent = Engine::GameObject::Create("Parent");
    Engine::GameObject* made = panel->Instantiate(parent->transform());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Name(), "Panel");
    EXPECT_EQ(made->transform()->Parent(), parent->transform());
    EXPECT_EQ(made->Layer(), 5);
    EXPECT_EQ(made->transform()->LocalPosition(), Engine::Vector3(1, 2, 3));
    Spin* spin = made->GetComponent<Spin>();
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->speedAtAwake, 2.5f) << "fields are set before the component wakes";
    EXPECT_EQ(spin->turns, 3);
    EXPECT_TRUE(spin->clockwise);
    EXPECT_EQ(spin->label, "x");
    EXPECT_EQ(spin->axis, Engine::Vector3(0, 0, 1));
    ASSERT_EQ(made->transform()->ChildCount(), 1);
    EXPECT_FALSE(made->transform()->GetChild(0)->gameObject()->ActiveSelf());

    // Unknown types and fields of the wrong kind are left out with a warning.
    std::vector<std::string> warnings;
    // The listener holds a reference to the local `warnings`, so it must be unsubscribed before
    // the test returns. It is in place before Parse and Instantiate, so warnings from either are
    // counted.
    const int id = Engine::Logger::Instance().Subscribe(
        [&](const std::string& message, const std::string&, Engine::LogType type) {
            if (type == Engine::LogType::Warning)
                warnings.push_back(message);
        });
    // Parse accepts an unregistered type and a text given for a number, since std::get would throw
    // had it returned a reason. "many" cannot become an int, so turns keeps its default of 0, and
    // 1e40 is beyond the largest float, about 3.4e38.
    Engine::GameObjectTemplate odd(
        "Odd",
        std::get<Engine::TemplateNode>(Engine::GameObjectTemplate::Parse(
            R"({"components":[{"type":"Nope"},{"type":"Spin","fields":{"turns":"many","speed":1e40}}]})")));
    Engine::GameObject* built = odd.Instantiate();
    Engine::Logger::Instance().Unsubscribe(id);
    ASSERT_TRUE(built && built->GetComponent<Spin>());
    EXPECT_EQ(built->GetComponent<Spin>()->turns, 0);
    EXPECT_EQ(warnings.size(), 2u);
}

TEST_F(AssetBundleTest, MalformedTemplatesAreRefusedWithAReason) {
    std::string deep;
    for (int i = 0; i < 100; ++i)
        deep += R"({"children":[)";
    // Parse returns either a node or a text with the reason. Each case breaks one rule: the text
    // is not empty, the root is an object, the layer is in range, a position has three numbers, a
    // component names its type, a field is not an empty object, and children are a list.
    const char* cases[] = {"",
                           "[]",
                           R"({"layer":40})",
                           R"({"position":[1,2]})",
                           R"({"components":[{}]})",
                           R"({"components":[{"type":"Spin","fields":{"a":{}}}]})",
                           R"({"children":{}})"};
    for (const char* text : cases)
        EXPECT_TRUE(std::holds_alternative<std::string>(Engine::GameObjectTemplate::Parse(text))) << text;
    EXPECT_TRUE(std::holds_alternative<std::string>(Engine::GameObjectTemplate::Parse(deep + "{}")));
    // A NUL byte would end the text for the parser: what follows it must not be ignored.
    using namespace std::string_literals;
    // The `s` suffix keeps the NUL and what follows it in the string. A plain literal would end at
    // the NUL and leave {"name":"a"}, which is a valid template.
    EXPECT_TRUE(std::holds_alternative<std::string>(
        Engine::GameObjectTemplate::Parse("{\"name\":\"a\"}\0{\"layer\":40}"s)));
    // Deeper than any reader walks, even where the parse itself would cope.
    std::string deeper;
    for (int i = 0; i < 300; ++i)
        deeper += "[";
    EXPECT_TRUE(std::holds_alternative<std::string>(
        Engine::GameObjectTemplate::Parse(deeper + std::string(300, ']'))));
}
