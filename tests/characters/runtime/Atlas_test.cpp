/*
 * Checks how an Atlas is read from text or taken from an AtlasData record, how its regions are
 * found and scaled, and how attachment loaders use them. Page and Region write small atlas texts,
 * and FakeTextures stands in for the texture side, recording loads and counting unloads. Most
 * tests build an atlas, look regions up and compare sizes and texture coordinates worked out from
 * the same few numbers: a page of 200 by 100 and a region at 10, 20 that is 101 by 40. The last
 * test covers name handling and skin removal.
 */
#include <gtest/gtest.h>

#include <limits>

#include "characters/runtime/Atlas.h"
#include "characters/runtime/Attachments.h"
#include "characters/runtime/SkeletonData.h"
#include "characters/runtime/SkeletonExtensions.h"
#include "characters/runtime/SpineException.h"

using namespace Spine;

namespace {

// Textures are plain records; a size can be given for pages without one.
class FakeTextures : public TextureLoader {
  public:
    // A width of 0 stands for an unknown size: TextureSize then returns false.
    int width = 0, height = 0;
    bool give = true;
    std::vector<std::string> loaded;
    int unloaded = 0;

    // The page only needs a non-null object to count as loaded, so a shared int serves. With give
    // off the path is still recorded but the page stays without a texture.
    void Load(AtlasPage& page, const std::string& path) override {
        loaded.push_back(path);
        if (give)
            page.rendererObject = std::make_shared<int>(1);
    }
    void Unload(const std::shared_ptr<void>&) override { ++unloaded; }
    bool TextureSize(const std::shared_ptr<void>&, int& w, int& h) override {
        w = width, h = height;
        return width > 0;
    }
};

// With sized off the size line is left out, and the atlas has to get the page size from the
// texture loader.
std::string Page(const std::string& name, bool sized = true) {
    std::string text = sized ? "size: 200, 100\n" : "";
    return name + "\n" + text + "format: RGBA8888\nfilter: Linear, Linear\nrepeat: none\n";
}

// The fromPage line goes before the region's name, not among the indented properties after it.
std::string Region(const std::string& name, int width = 101, const std::string& fromPage = "") {
    std::string head = fromPage.empty() ? "" : "fromPage:" + fromPage + "\n";
    return head + name + "\n  rotate: false\n  xy: 10, 20\n  size: " + std::to_string(width) +
           ", 40\n  orig: 101, 41\n  offset: 1, 1\n  index: -1\n";
}

}  // namespace

TEST(Atlas, SkinAwareLookupFollowsFromPage) {
    auto textures = std::make_shared<FakeTextures>();
    // The lone newline ends the first page, so the next line is read as a page name and not as
    // another region. Regions are then numbered across the pages: hat, shoe, hat, shoe.
    Atlas atlas(Page("body.png") + Region("hat", 101, "hair01") + Region("shoe") + "\n" + Page("hair02.png") +
                    Region("hat") + Region("shoe"),
                "img", textures);
    EXPECT_EQ(textures->loaded, (std::vector<std::string>{"img/body.png", "img/hair02.png"}));
    // A hat stands on both pages. The skin part hair01 finds the first through its fromPage, and
    // so does the shorter hair. Asking for body gives nothing although that hat lies on body.png,
    // because its fromPage says hair01.
    auto hat = atlas.FindRegion("hat", "hair01");
    ASSERT_NE(hat, nullptr);
    EXPECT_EQ(hat->fromPage, "hair01");
    EXPECT_EQ(atlas.FindRegion("hat", "hair"), hat);  // prefix
    EXPECT_EQ(atlas.FindRegion("hat", "body"), nullptr);
    EXPECT_EQ(atlas.FindRegion("hat", "hair02")->page->name, "hair02.png");
    // Same name on two pages: the first match wins, the name index keeps the later one.
    EXPECT_EQ(atlas.FindRegion("shoe")->page->name, "body.png");
    EXPECT_EQ(atlas.dic_regions.at("shoe")->page->name, "hair02.png");
    // An empty fromPage serves every skin.
    atlas.regions[1]->fromPage.clear();
    EXPECT_EQ(atlas.FindRegion("shoe", "anything"), atlas.regions[1]);
    // Texture coordinates are pixels over page size: u is x / width, and v2 is (y + height) /
    // height of the page, (20 + 40) / 100.
    EXPECT_FLOAT_EQ(hat->u, 10 / 200.0f);
    EXPECT_FLOAT_EQ(hat->v2, 60 / 100.0f);
    EXPECT_EQ(atlas.Constraints(), nullptr);
    atlas.Dispose();
    EXPECT_EQ(textures->unloaded, 2);
}

TEST(Atlas, SetScaleNeverCompounds) {
    Atlas atlas("scale: 0.5\n" + Page("p.png") + Region("r"), "", std::make_shared<FakeTextures>());
    EXPECT_FLOAT_EQ(atlas.OriginScale(), 0.5f);
    atlas.SetScale(0.5f);
    EXPECT_EQ(atlas.FindRegion("r")->width, 51);
    EXPECT_EQ(atlas.FindRegion("r")->originalHeight, 21);
    EXPECT_EQ(atlas.pages[0]->width, 100);
    // Scaling must keep the links in step: a region points to the scaled page and the name index
    // to the scaled region, while the origin lists keep the sizes from the text.
    EXPECT_EQ(atlas.FindRegion("r")->page, atlas.pages[0]);
    atlas.SetScale(0.5f);
    EXPECT_EQ(atlas.FindRegion("r")->width, 51);
    // The reported scale is the file's own times the factor: 0.5 * 0.5.
    EXPECT_FLOAT_EQ(atlas.Scale(), 0.25f);
    EXPECT_EQ(atlas.origin_regions[0]->width, 101);
    EXPECT_EQ(atlas.origin_pages[0]->width, 200);
    EXPECT_EQ(atlas.dic_regions.at("r"), atlas.regions[0]);
    // 101 * 1e30 does not fit an int. The factor is refused as a whole, and the atlas keeps the
    // sizes of the last accepted one.
    EXPECT_THROW(atlas.SetScale(1e30f), SpineException);
    EXPECT_EQ(atlas.FindRegion("r")->width, 51);  // unchanged by the refused factor

    Atlas plain(Page("p.png") + Region("r"), "", std::make_shared<FakeTextures>());
    EXPECT_FLOAT_EQ(plain.OriginScale(), 1.0f);
    // A scale that is not a number makes the line a page header.
    Atlas odd("scale: big\nformat: RGBA8888\nfilter: Linear, Linear\nrepeat: none\n", "",
              std::make_shared<FakeTextures>());
    ASSERT_EQ(odd.pages.size(), 1u);
    EXPECT_EQ(odd.pages[0]->name, "scale: big");
    EXPECT_FLOAT_EQ(odd.OriginScale(), 1.0f);
}

TEST(Atlas, BuiltFromAtlasDataSharesItsObjects) {
    AtlasData data;
    data.scale = 0;
    data.pages.push_back(std::make_shared<AtlasPage>());
    data.pages[0]->name = "p.png";
    data.pages[0]->width = 100, data.pages[0]->height = 50;
    // The record keeps one list of regions for each page, and the position of the list ties its
    // regions to the page. The atlas fills in region->page from that.
    data.regions.emplace_back();
    auto region = std::make_shared<AtlasRegion>();
    region->name = "r";
    region->x = 10, region->width = 20, region->height = 10, region->rotate = true;
    data.regions[0].push_back(region);
    data.Constraints->push_back({"tc1", 0.5f, 0, 0, 0});
    Atlas atlas(data, "img", std::make_shared<FakeTextures>());
    EXPECT_EQ(atlas.Scale(), 0.0f);  // the record's scale, 0 included
    EXPECT_EQ(atlas.pages[0], data.pages[0]);
    EXPECT_EQ(atlas.regions[0], region);
    EXPECT_EQ(region->page, data.pages[0]);
    // The page is 100 by 50. Rotation swaps the sides, so u2 = (10 + 10) / 100 and v2 = (0 + 20) /
    // 50.
    EXPECT_FLOAT_EQ(region->u, 0.1f);
    EXPECT_FLOAT_EQ(region->u2, 0.2f);  // rotated: x + height
    EXPECT_FLOAT_EQ(region->v2, 0.4f);  // rotated: y + width
    EXPECT_EQ(atlas.Constraints(), data.Constraints);

    // Any int32 position and size from a record: no overflow on the way.
    AtlasData extreme;
    extreme.pages.push_back(std::make_shared<AtlasPage>());
    extreme.pages[0]->name = "p.png";
    extreme.pages[0]->width = extreme.pages[0]->height = 1;
    extreme.regions.emplace_back();
    extreme.regions[0].push_back(std::make_shared<AtlasRegion>());
    // x + width is about twice the largest int, so the sum has to be made in a wider type. The
    // page is 1 wide, which makes u2 equal to the sum itself.
    extreme.regions[0][0]->x = extreme.regions[0][0]->width = std::numeric_limits<int>::max();
    Atlas big(extreme, "", std::make_shared<FakeTextures>());
    EXPECT_FLOAT_EQ(big.regions[0]->u2, 2.0f * static_cast<float>(std::numeric_limits<int>::max()));
}

TEST(Atlas, PageWithoutSizeTakesItsTextureSize) {
    auto textures = std::make_shared<FakeTextures>();
    textures->width = 400, textures->height = 200;
    Atlas sized(Page("p.png", false) + Region("r"), "", textures);
    EXPECT_EQ(sized.pages[0]->width, 400);
    EXPECT_FLOAT_EQ(sized.regions[0]->u, 10 / 400.0f);
    auto none = std::make_shared<FakeTextures>();
    // Without a texture there is no size to ask for, and the page stays 0 wide and high. The
    // coordinates must then be 0 and not the result of a division by zero.
    none->give = false;
    Atlas bare(Page("p.png", false) + Region("r"), "", none);
    EXPECT_EQ(bare.regions[0]->u2, 0.0f);
    EXPECT_EQ(bare.regions[0]->v2, 0.0f);
}

TEST(Atlas, MalformedTextFails) {
    auto textures = std::make_shared<FakeTextures>();
    // An empty message means that the kind of exception is enough and its text is left open. Page
    // names that climb out of the folder or start at the root are among the refused texts.
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {"p.png\nformat RGBA8888\n", "Invalid line: format RGBA8888"},
        {Page("p.png") + "r\n  rotate: sideways\n", ""},
        {Page("p.png") + "r\n  rotate: false\n", ""},
        {Page("../../etc/p.png"), "Invalid page name: ../../etc/p.png"},
        {Page("/abs/p.png"), ""},
        {"constraint:[1]\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            Atlas atlas(c.text, "img", textures);
            // Reached only if the constructor returned without throwing. An exception of another
            // type passes the catch and fails the whole test.
            ADD_FAILURE();
        } catch (const SpineException& e) {
            if (!c.message.empty()) {
                EXPECT_EQ(e.what(), c.message);
            }
        }
    }
    try {
        Atlas atlas(Page("p.png"), "", nullptr);
        ADD_FAILURE();
    } catch (const SpineException& e) {
        EXPECT_STREQ(e.what(), "textureLoader cannot be null.");
    }
}

TEST(Atlas, AttachmentLoadersResolveRegions) {
    auto atlas = std::make_shared<Atlas>(Page("body.png") + Region("hat", 101, "hair01"), "",
                                         std::make_shared<FakeTextures>());
    auto list = std::make_shared<AtlasList>(AtlasList{atlas});
    Skin skin(std::string("costume/hair01"));
    PartAtlasAttachmentLoader parts(list);
    // The skin costume/hair01 and the path parts/hat lead to the region hat with fromPage hair01.
    // The attachment keeps its full name, and regionName gives the part after the slash.
    auto region = parts.NewRegionAttachment(skin, "slot-key", "parts/hat");
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->Name(), "parts/hat");
    EXPECT_EQ(region->regionName(), "hat");
    EXPECT_TRUE(region->Valid);
    EXPECT_EQ(region->RendererObject, atlas->regions[0]);
    EXPECT_EQ(region->regionOriginalWidth, 101.0f);
    Skin other(std::string("body"));
    // The two loaders treat a region they cannot find differently: this one returns null, while
    // AtlasAttachmentLoader throws, as checked below.
    EXPECT_EQ(parts.NewMeshAttachment(other, "k", "hat"), nullptr);
    try {
        PartAtlasAttachmentLoader broken(nullptr);
        ADD_FAILURE();
    } catch (const SpineException& e) {
        EXPECT_STREQ(e.what(), "atlas array cannot be null.");
    }
    AtlasAttachmentLoader published(list);
    EXPECT_THROW(published.NewRegionAttachment(skin, "x", "missing"), SpineException);
    // Both loaders give meshes the whole region: the picture, its place and its sizes.
    for (const auto& mesh :
         {published.NewMeshAttachment(skin, "m", "hat"), parts.NewMeshAttachment(skin, "k", "hat")}) {
        ASSERT_NE(mesh, nullptr);
        const AtlasRegion& hat = *atlas->regions[0];
        EXPECT_TRUE(mesh->Valid);
        EXPECT_EQ(mesh->RendererObject, atlas->regions[0]);
        EXPECT_EQ(mesh->regionU2, hat.u2);
        EXPECT_EQ(mesh->regionV2, hat.v2);
        EXPECT_EQ(mesh->regionWidth, static_cast<float>(hat.width));
        EXPECT_EQ(mesh->regionOriginalWidth, 101.0f);
    }
    // This loader needs no atlas. Its attachments are marked as not valid and hold one common
    // empty region, so RendererObject is still set.
    RegionlessAttachmentLoader regionless;
    auto invisible = regionless.NewMeshAttachment(skin, "m", "m");
    EXPECT_FALSE(invisible->Valid);
    EXPECT_EQ(invisible->RendererObject, RegionlessAttachmentLoader::EmptyRegion());
}

TEST(Atlas, NamesAndStringHelpers) {
    try {
        // The cast picks the constructor that takes a C string. The two messages in this test
        // differ in their final full stop, and the comparison is exact.
        PointAttachment broken(static_cast<const char*>(nullptr));
        ADD_FAILURE();
    } catch (const SpineException& e) {
        EXPECT_STREQ(e.what(), "name cannot be null");
    }
    try {
        Skin broken(static_cast<const char*>(nullptr));
        ADD_FAILURE();
    } catch (const SpineException& e) {
        EXPECT_STREQ(e.what(), "name cannot be null.");
    }
    PointAttachment point(std::string("a/b/c"));
    EXPECT_EQ(point.regionName(), "c");
    // Renaming must refresh the region name as well, so a value kept from the old name would fail
    // here.
    point.Name("d");
    EXPECT_EQ(point.regionName(), "d");
    EXPECT_TRUE(SkeletonExtensions::FastStartsWith("hair01", "hair"));
    EXPECT_FALSE(SkeletonExtensions::FastStartsWith("ha", "hair"));
    EXPECT_FALSE(SkeletonExtensions::FastStartsWith("hair", static_cast<const char*>(nullptr)));
    EXPECT_TRUE(SkeletonExtensions::FastEndsWith("hair01", "01"));
    EXPECT_TRUE(SkeletonExtensions::FastEquals("a", "a"));

    SkeletonData data;
    data.skins.Add(std::make_shared<Skin>(std::string("a")));
    data.skins.Add(std::make_shared<Skin>(std::string("b")));
    data.defaultSkin = data.skins[0];
    // Removing a skin takes it out of the list but leaves defaultSkin pointing to it, and the
    // shared pointer keeps it alive. An unknown name changes nothing.
    data.RemoveSkin("a");
    data.RemoveSkin("zz");
    EXPECT_EQ(data.skins.Count(), 1);
    EXPECT_EQ(data.defaultSkin->Name(), "a");  // unchanged
}
