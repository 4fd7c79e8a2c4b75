// Template links: fields naming an object of the template (optionally one of
// its components), a list of those, or an asset of the same archive; all set
// before anything of the new tree wakes, left unset with one warning when they
// name nothing, kept after the archive is closed, and re-pointed by copies.
#include <gtest/gtest.h>

#include "platform/archive/AssetBundle.h"
#include "platform/archive/ComponentRegistry.h"
#include "platform/log/Logger.h"
#include "platform/render/Material.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/scene/Transform.h"
#include "support/PlayerFixture.h"

namespace {

using Engine::ArchiveAsset;
using Engine::AssetBundle;
using Engine::GameObject;
using Engine::GameObjectTemplate;
using Engine::Ref;
using Engine::Transform;

// The default id of 0 differs from the 7 in kPanel, so a link to the right Mark can be told from a
// link to a fresh one.
struct Mark : Engine::Component {
    int id = 0;
};

// One field for each form a link can take: Ref for objects and components of the scene, shared_ptr
// for assets of the archive, vectors for lists of either, and a raw pointer that is only reached
// through its setter.
struct Wired : Engine::Component {
    Ref<GameObject> target;
    Ref<Transform> place;
    Ref<Mark> mark;
    std::vector<Ref<Transform>> rows;
    std::shared_ptr<Engine::TextAsset> note;
    std::shared_ptr<Engine::Material> material;
    std::shared_ptr<GameObjectTemplate> self;
    std::vector<std::shared_ptr<Engine::Asset>> papers;
    Mark* viaSetter = nullptr;
    // What was linked when the component woke.
    bool linkedAtAwake = false;
    void SetMarkSetter(Mark* value) { viaSetter = value; }
    // Recorded here because a check made after Instantiate cannot tell when the links were set.
    // The size of 2 matches the rows of kPanel, so with other templates this flag may stay false.
    void Awake() override { linkedAtAwake = target && place && mark && rows.size() == 2; }
};

class TemplateLinksTest : public TesselTest::PlayerFixture {
  protected:
    // The types are registered again for each test. The listener is added last, so `warnings`
    // holds only what the test body causes.
    void SetUp() override {
        TesselTest::PlayerFixture::SetUp();
        Engine::ComponentType<Mark>("Mark").Field("id", &Mark::id);
        Engine::ComponentType<Wired>("Wired")
            .Link("target", &Wired::target)
            .Link("place", &Wired::place)
            .Link("mark", &Wired::mark)
            .Link("rows", &Wired::rows)
            .Link("note", &Wired::note)
            .Link("material", &Wired::material)
            .Link("self", &Wired::self)
            .Link("papers", &Wired::papers)
            .LinkProperty("viaSetter", &Wired::SetMarkSetter);
        warnings_ = Engine::Logger::Instance().Subscribe(
            [this](const std::string& message, const std::string&, Engine::LogType type) {
                if (type == Engine::LogType::Warning)
                    warnings.push_back(message);
            });
    }
    // The listener captures this fixture, so it has to go before the fixture does. Removing it
    // first also keeps warnings raised by the base TearDown out of `warnings`.
    void TearDown() override {
        Engine::Logger::Instance().Unsubscribe(warnings_);
        TesselTest::PlayerFixture::TearDown();
    }
    // Only the panel varies; Readme and Tint are the fixed assets that links can name. Every call
    // writes to the same path, so a test that packs repeatedly should unload the earlier archive
    // first. The result is null when the archive does not open.
    std::shared_ptr<AssetBundle> Pack(const std::string& panel) {
        const auto path = dataDir().Path() / "links";
        EXPECT_EQ(Engine::WriteArchive(path, {{"Panel", "template", panel},
                                              {"Readme", "text", "hello"},
                                              {"Tint", "material", R"({"shader":"UI/Default"})"}}),
                  "");
        return AssetBundle::LoadFromFile(path);
    }

    std::vector<std::string> warnings;

  private:
    int warnings_ = 0;
};

// The tree is Panel > View > Content > A and B, with the Mark of id 7 on View and B inactive. Link
// paths start below the root, so "View/Content" does not mention Panel, and the empty path is the
// root itself. viaSetter names no component, although its setter takes a Mark.
const char* kPanel = R"({"name":"Panel","components":[{"type":"Wired","fields":{
    "target":{"link":"View/Content"},
    "place":{"link":""},
    "mark":{"link":"View","component":"Mark"},
    "rows":[{"link":"View/Content/A"},{"link":"View/Content/B","component":"Transform"}],
    "note":{"asset":"Readme"}, "material":{"asset":"Tint"}, "self":{"asset":"Panel"},
    "papers":[{"asset":"Tint"},{"asset":"Readme"},{"asset":"Tint"}],
    "viaSetter":{"link":"View"}}}],
  "children":[{"name":"View","components":[{"type":"Mark","fields":{"id":7}}],
    "children":[{"name":"Content","children":[{"name":"A"},{"name":"B","active":false}]}]}]})";

}  // namespace

TEST_F(TemplateLinksTest, LinksAreSetBeforeTheTreeWakes) {
    auto bundle = Pack(kPanel);
    ASSERT_TRUE(bundle);
    auto panel = bundle->LoadAsset<GameObjectTemplate>("Panel");
    ASSERT_TRUE(panel);
    // Each name is listed once, in order of first appearance: the fields name Readme, Tint, Panel,
    // Tint, Readme, Tint, which gives Readme, Tint, Panel.
    EXPECT_EQ(panel->LinkedAssetNames(), (std::vector<std::string>{"Readme", "Tint", "Panel"}));
    GameObject* made = panel->Instantiate();
    ASSERT_TRUE(made);
    Wired* wired = made->GetComponent<Wired>();
    ASSERT_TRUE(wired);
    // target, mark and rows point at objects deeper in the tree than the one that wakes, so the
    // whole tree must have been created and linked before the first Awake.
    EXPECT_TRUE(wired->linkedAtAwake);
    Transform* content = made->transform()->Find("View/Content");
    EXPECT_EQ(wired->target.Get(), content->gameObject());
    EXPECT_EQ(wired->place.Get(), made->transform());
    ASSERT_TRUE(wired->mark);
    EXPECT_EQ(wired->mark->id, 7);
    EXPECT_EQ(wired->viaSetter, wired->mark.Get()) << "a game object link gives the setter its first Mark";
    ASSERT_EQ(wired->rows.size(), 2u);
    EXPECT_EQ(wired->rows[0].Get(), content->GetChild(0));
    EXPECT_EQ(wired->rows[1].Get(), content->GetChild(1)) << "inactive objects are linked too";
    ASSERT_TRUE(wired->note);
    EXPECT_EQ(wired->note->text(), "hello");
    ASSERT_TRUE(wired->material) << "a material field takes the material the asset holds";
    EXPECT_EQ(wired->self, panel) << "a template may name itself";
    ASSERT_EQ(wired->papers.size(), 3u) << "a list of asset links, in order, repeats kept";
    EXPECT_EQ(wired->papers[1]->Name(), "Readme");
    EXPECT_EQ(wired->papers[0], wired->papers[2]);
    // warnings.front() is evaluated only when the check fails, that is when there is an element to
    // read.
    EXPECT_TRUE(warnings.empty()) << warnings.front();

    // Closing the archive keeps what the template links to; a new copy still gets it.
    bundle->Unload(false);
    // The new copy is made with the archive closed, so its assets can only come from what the
    // template kept.
    Wired* again = panel->Instantiate()->GetComponent<Wired>();
    EXPECT_TRUE(again->note && again->material);
    EXPECT_EQ(again->papers.size(), 3u);
    EXPECT_EQ(again->self, panel);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(TemplateLinksTest, LinksThatNameNothingLeaveTheFieldUnsetWithOneWarning) {
    // `fields` is pasted into the fields of a Wired component, and `says` is a piece of text the
    // single warning must contain. The cases cover paths and components that are not there,
    // missing assets, and values that do not fit the field, such as a list for a single link or
    // the reverse. A list fails as a whole: with "View" found and "Gone" not, rows stays empty and
    // does not hold one entry.
    struct Case {
        const char* fields;
        const char* says;
    } cases[] = {
        {R"("target":{"link":"View/Nowhere"})", "\"View/Nowhere\""},
        {R"("target":{"link":"View/Content/A/.."})", "\"View/Content/A/..\""},
        {R"("mark":{"link":"View/Content","component":"Mark"})", "(Mark)"},
        {R"("mark":{"link":"View","component":"NoSuchType"})", "(NoSuchType)"},
        {R"("rows":[{"link":"View"},{"link":"Gone"}])", "\"Gone\""},
        {R"("note":{"asset":"Missing"})", "asset \"Missing\""},
        {R"("note":{"asset":"Tint"})", "another type"},
        {R"("mark":{"link":"View","component":"Transform"})", "another type"},
        {R"("target":[{"link":"View"}])", "another type"},
        {R"("papers":[{"asset":"Readme"},{"asset":"Missing"}])", "asset \"Missing\""},
        {R"("papers":{"asset":"Readme"})", "another type"},
        {R"("papers":[{"link":"View"}])", "another type"},
        {R"("rows":[{"asset":"Readme"}])", "another type"},
    };
    for (const Case& c : cases) {
        warnings.clear();
        auto bundle = Pack(
            std::string(R"({"components":[{"type":"Wired","fields":{)") + c.fields +
            R"(}}],"children":[{"name":"View","components":[{"type":"Mark"}],"children":[{"name":"Content"}]}]})");
        auto panel = bundle->LoadAsset<GameObjectTemplate>("Panel");
        ASSERT_TRUE(panel) << c.fields;
        Wired* wired = panel->Instantiate()->GetComponent<Wired>();
        // These are all the fields that the cases try to set, so a partly filled list or a link
        // put into the wrong field is caught as well.
        EXPECT_FALSE(wired->target || wired->mark || !wired->rows.empty() || wired->note ||
                     !wired->papers.empty())
            << c.fields;
        // ASSERT, because the next line reads warnings[0]. A count above one would mean that the
        // same bad link was reported twice.
        ASSERT_EQ(warnings.size(), 1u) << c.fields;
        EXPECT_NE(warnings[0].find(c.says), std::string::npos) << warnings[0];
        // Closed before the next case writes its archive to the same path.
        bundle->Unload(true);
    }

    // A template made in code has no archive to name assets of.
    warnings.clear();
    // The same link to Readme resolves in a packed template. Here the template is built straight
    // from a parsed node, so the name has nowhere to be looked up: the field stays null and one
    // warning is given.
    GameObjectTemplate loose(
        "Loose", std::get<Engine::TemplateNode>(GameObjectTemplate::Parse(
                     R"({"components":[{"type":"Wired","fields":{"note":{"asset":"Readme"}}}]})")));
    EXPECT_FALSE(loose.Instantiate()->GetComponent<Wired>()->note);
    EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(TemplateLinksTest, CopiesFollowTheirOwnTree) {
    // The archive pointer is a temporary that ends with this statement; the test holds on to the
    // template alone.
    auto panel = Pack(kPanel)->LoadAsset<GameObjectTemplate>("Panel");
    GameObject* made = panel->Instantiate();
    GameObject* outside = GameObject::Create("Outside");
    // Replaces a link into the tree by one that leaves it, so a single copy shows both rules: this
    // link must stay as it is while the others move to the new tree.
    made->GetComponent<Wired>()->target = outside;

    GameObject* copy = Engine::Object::Instantiate(made);
    ASSERT_TRUE(copy);
    Wired* wired = copy->GetComponent<Wired>();
    EXPECT_EQ(wired->target.Get(), outside) << "a link outside the copied tree stays";
    EXPECT_EQ(wired->place.Get(), copy->transform());
    // Looked up by path from the copy's own root. A link still pointing into the original would
    // name another Mark and fail here.
    EXPECT_EQ(wired->mark.Get(), copy->transform()->Find("View")->gameObject()->GetComponent<Mark>());
    ASSERT_EQ(wired->rows.size(), 2u);
    EXPECT_EQ(wired->rows[1].Get(), copy->transform()->Find("View/Content/B"));
    EXPECT_EQ(wired->note, made->GetComponent<Wired>()->note) << "assets are shared";
}

TEST_F(TemplateLinksTest, MalformedLinksAreRefusedWithAReason) {
    // These fail on the shape of the value, in Parse, whereas a well-formed link that names
    // nothing parses and only warns when built. Names must be text, a component or asset name may
    // not be empty, extra keys are refused, and a list holds one kind of entry. Mixed lists are
    // tried in both orders, so the refusal cannot depend on which kind comes first.
    const char* cases[] = {
        R"({"components":[{"type":"Wired","fields":{"a":{"link":3}}}]})",
        R"({"components":[{"type":"Wired","fields":{"a":{"link":"x","component":""}}}]})",
        R"({"components":[{"type":"Wired","fields":{"a":{"link":"x","extra":1}}}]})",
        R"({"components":[{"type":"Wired","fields":{"a":{"asset":""}}}]})",
        R"({"components":[{"type":"Wired","fields":{"a":{"asset":"x","link":"y"}}}]})",
        R"({"components":[{"type":"Wired","fields":{"a":[{"link":"x"},1]}}]})",
        R"({"components":[{"type":"Wired","fields":{"a":[{"asset":"x"},{"link":"y"}]}}]})",
        R"({"components":[{"type":"Wired","fields":{"a":[{"link":"y"},{"asset":"x"}]}}]})",
        R"({"components":[{"type":"Wired","fields":{"a":[{"asset":"x"},{"slot":"y"}]}}]})",
        R"({"components":[{"type":"Wired","fields":{"a":[{"slot":"y"},{"asset":"x"}]}}]})",
        R"({"components":[{"type":"Wired","fields":{"a":[{"slot":3}]}}]})",
        R"({"components":[{"type":"Wired","fields":{"a":[{"slot":"y"},"z"]}}]})",
    };
    for (const char* text : cases)
        EXPECT_TRUE(std::holds_alternative<std::string>(GameObjectTemplate::Parse(text))) << text;
    // An empty list has no entry to tell links from assets, so it must be accepted for any list
    // field.
    auto parsed = GameObjectTemplate::Parse(R"({"components":[{"type":"Wired","fields":{"rows":[]}}]})");
    ASSERT_TRUE(std::holds_alternative<Engine::TemplateNode>(parsed));
    GameObjectTemplate empty("Empty", std::get<Engine::TemplateNode>(std::move(parsed)));
    EXPECT_TRUE(empty.Instantiate()->GetComponent<Wired>()->rows.empty()) << "an empty list links nothing";
    EXPECT_TRUE(warnings.empty());
}
