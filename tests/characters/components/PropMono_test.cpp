// Props: the outline record and its binary form, the pick shape chosen by
// RefreshCollider, picking by instance id, a malformed record in Init, and
// brightness through the renderer's property block.
#include "characters/components/PropMono.h"

#include <gtest/gtest.h>

#include <fstream>

#include "characters/components/CharactersRoot.h"
#include "core/util/UtilTool.h"
#include "platform/physics2d/Collider2D.h"
#include "platform/render/PictureCodec.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "support/PlayerFixture.h"

namespace {

using namespace TesselFrameWork;
using Engine::Vector2;

// The writer's buffer has a fixed capacity, so just the used part is copied out. The size of the
// result is then exactly that of the record, which the tests with cut records rely on.
ByteArray RecordBytes(Vector2 size, const std::vector<Vector2>& points) {
    DataWriter writer(PropProperty::BUFFER_SIZE);
    PropProperty::Make(size, points).Serialize(writer);
    return DataUtil::ReadUsedBytes(writer.Data(), 0, writer.Length());
}

class PropMonoTest : public TesselTest::PlayerFixture {
  protected:
    // The three pick shapes sit together on one child in the "Collider" layer, and ColliderObj
    // must point to it before Init chooses among them. The resource object is also a child of the
    // prop, so it moves along with it.
    void SetUp() override {
        PlayerFixture::SetUp();
        InstallCharacterPicking();
        prop = Engine::GameObject::Create("prop");
        auto* colliders = Engine::GameObject::Create("colliders");
        colliders->transform()->SetParent(prop->transform(), false);
        colliders->SetLayer(Engine::LayerMask::NameToLayer("Collider"));
        colliders->AddComponent<Engine::BoxCollider2D>();
        colliders->AddComponent<Engine::CircleCollider2D>();
        colliders->AddComponent<Engine::PolygonCollider2D>();
        mono = prop->AddComponent<PropMono>();
        mono->ColliderObj = colliders;
        res = Engine::GameObject::Create("picture");
        res->transform()->SetParent(prop->transform(), false);
    }

    // Enabled states of box, circle, polygon.
    std::string Enabled() {
        // Puts the three states into one string, so that a single comparison also proves the other
        // shapes are off: "--P" means the polygon alone is enabled.
        return std::string(mono->Box()->Enabled() ? "B" : "-") + (mono->Circle()->Enabled() ? "C" : "-") +
               (mono->Polygon()->Enabled() ? "P" : "-");
    }

    Engine::GameObject* prop = nullptr;
    Engine::GameObject* res = nullptr;
    PropMono* mono = nullptr;
};

}  // namespace

TEST(PropPropertyTest, BinaryFormRoundTripsAndRefusesCountsPastTheBytes) {
    const ByteArray bytes = RecordBytes({200, 100}, {{200, 100}, {0, 0}, {50, 75}});
    // The head takes 20 bytes, with the mark at offset 0 and the point count at offset 16. A point
    // adds two 4-byte values, so three points make 44 bytes.
    ASSERT_EQ(bytes.size(), 20u + 8 * 3);
    EXPECT_EQ(DataUtil::ReadInt32(bytes, 0), PropProperty::PROP_PROPERTY_MARK);
    const auto property = PropProperty::Create(&bytes);
    ASSERT_TRUE(property);
    EXPECT_EQ(property->Ver(), 1);
    EXPECT_EQ(property->Size().x, 200);
    EXPECT_EQ(property->Size().y, 100);
    ASSERT_EQ(property->PointCount(), 3);
    EXPECT_EQ((*property->Points())[2].y, 75);
    // No bytes at all give an empty result, while bytes that are too short throw.
    EXPECT_FALSE(PropProperty::Create(nullptr));

    ByteArray other = bytes;
    DataUtil::WriteInt32(other, 0, 9);  // another mark is read all the same
    EXPECT_TRUE(PropProperty::Create(&other));
    // The three counts are a negative one, one point more than is stored (52 bytes wanted, 44
    // there), and one whose product with 8 does not fit in 32 bits.
    for (int32_t count : {-1, 4, 0x7fffffff}) {
        ByteArray bad = bytes;
        DataUtil::WriteInt32(bad, 16, count);
        EXPECT_THROW(PropProperty::Create(&bad), std::out_of_range) << count;
    }
    // The count still says 3, but after the head there are 10 bytes left: one whole point and a
    // quarter of the next.
    const ByteArray cut(bytes.begin(), bytes.begin() + 30);
    EXPECT_THROW(PropProperty::Create(&cut), std::out_of_range);
    // Ends before the point count at offset 16, so reading the head itself has to fail.
    const ByteArray head(bytes.begin(), bytes.begin() + 12);
    EXPECT_THROW(PropProperty::Create(&head), std::out_of_range);

    // A record that does not fit its writer writes nothing.
    DataWriter small(30);
    // Two points need 20 + 16 = 36 bytes and the writer has room for 30. The length of 0 checked
    // next shows that no partial record stays in the buffer.
    EXPECT_THROW(PropProperty::Make({1, 1}, {{0, 0}, {1, 1}}).Serialize(small), std::out_of_range);
    EXPECT_EQ(small.Length(), 0);
}

TEST_F(PropMonoTest, BuildPropPropertyTracesThePictureAndRoundTrips) {
    // An opaque 40 × 20 block in a transparent 64 × 32 picture.
    std::vector<Engine::Color32> pixels(64 * 32, Engine::Color32{0, 0, 0, 0});
    // The block covers x from 12 up to 52 and y from 6 up to 26, the upper ends excluded.
    for (int y = 6; y < 26; ++y)
        for (int x = 12; x < 52; ++x)
            pixels[y * 64 + x] = {255, 255, 255, 255};
    const auto png = Engine::EncodePng(pixels, 64, 32);
    const std::string file = (dataDir() / "prop.png").string();
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before it is read below.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());

    const ByteArray bytes = PropProperty::BuildPropProperty(file);
    const auto property = PropProperty::Create(&bytes);
    ASSERT_TRUE(property);
    EXPECT_EQ(property->Ver(), 1);
    // The record holds the size of the whole picture, not of its opaque part. The points are later
    // centred by this size.
    EXPECT_EQ(property->Size().x, 64);
    EXPECT_EQ(property->Size().y, 32);
    ASSERT_GE(property->PointCount(), 4);
    // The tracer may be off by up to 5 pixels on either side, and the exact number of points is
    // left open. The block lies in the vertical middle of the picture (6 rows above and 6 below),
    // so these limits hold whichever way y runs.
    for (const Vector2& p : *property->Points()) {
        EXPECT_GE(p.x, 12 - 5);
        EXPECT_LE(p.x, 52 + 5);
        EXPECT_GE(p.y, 6 - 5);
        EXPECT_LE(p.y, 26 + 5);
    }
    const std::string saved = (dataDir() / "prop.bytes").string();
    ASSERT_TRUE(PropProperty::BuildPropProperty(file, saved));
    std::ifstream in(saved, std::ios::binary);
    // The extra parentheses around the first iterator keep the compiler from reading this line as
    // a function declaration.
    const ByteArray fromFile((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(fromFile, bytes);
    // A picture that cannot be found gives an empty record and does not throw.
    EXPECT_TRUE(PropProperty::BuildPropProperty((dataDir() / "missing.png").string()).empty());
}

TEST_F(PropMonoTest, RecordPointsAreCentredAndScaledAndPivotMovesTheOffset) {
    EXPECT_EQ(Enabled(), "---") << "no pick shape before Init";
    const ByteArray bytes = RecordBytes({200, 100}, {{200, 100}, {0, 0}, {200, 0}});
    // Half the size is subtracted from a point and the rest divided by 100. With a size of 200 ×
    // 100, the point (200, 100) becomes (100, 50) and then (1, 0.5), and (0, 0) becomes (-1,
    // -0.5).
    mono->Init(7, &bytes, res);
    EXPECT_EQ(Enabled(), "--P");
    const auto& points = mono->Polygon()->points;
    ASSERT_EQ(points.size(), 3u);
    EXPECT_FLOAT_EQ(points[0].x, 1.0f);
    EXPECT_FLOAT_EQ(points[0].y, 0.5f);
    EXPECT_FLOAT_EQ(points[1].x, -1.0f);
    EXPECT_FLOAT_EQ(points[1].y, -0.5f);

    // The pivot goes into the polygon's offset as it is, without the division by 100 that the
    // points get.
    mono->SetPivot({0.25f, -0.5f});
    EXPECT_FLOAT_EQ(mono->Polygon()->offset.x, 0.25f);
    EXPECT_FLOAT_EQ(mono->Polygon()->offset.y, -0.5f);
    EXPECT_EQ(mono->Polygon()->points, points);

    // A record without points still counts as a record: the polygon stays the chosen shape and the
    // earlier points are dropped.
    const ByteArray empty = RecordBytes({10, 10}, {});
    mono->Init(8, &empty, res);
    EXPECT_EQ(Enabled(), "--P");
    EXPECT_TRUE(mono->Polygon()->points.empty());
}

TEST_F(PropMonoTest, TheResourcesOwnColliderWinsThenTheRecordThenTheSprite) {
    // Both a collider and a record are given, so the result shows which has precedence. Radius and
    // offset are carried over to the prop's own circle, the one that picking uses.
    auto* circle = res->AddComponent<Engine::CircleCollider2D>();
    circle->radius = 0.4f;
    circle->offset = {0.1f, 0.2f};
    const ByteArray bytes = RecordBytes({200, 100}, {{0, 0}, {1, 1}, {2, 0}});
    mono->Init(3, &bytes, res);
    EXPECT_EQ(Enabled(), "-C-");
    EXPECT_FLOAT_EQ(mono->Circle()->radius, 0.4f);
    EXPECT_FLOAT_EQ(mono->Circle()->offset.y, 0.2f);
    // It must be gone at once, or the next Init would still find it and choose the circle again.
    Engine::Object::DestroyImmediate(circle);

    // Without a collider or record: the sprite's size / 100.
    auto* child = Engine::GameObject::Create("sprite");
    child->transform()->SetParent(res->transform(), false);
    auto texture = Engine::Texture2D::Create(300, 150);
    child->AddComponent<Engine::SpriteRenderer>()->SetSprite(
        Engine::Sprite::Create(texture, {0, 0, 300, 150}, {0.5f, 0.5f}, 100));
    // The null record replaces the one of the previous Init, otherwise the polygon would come
    // first. The sprite is found on a child of the resource, and its 300 × 150 pixels make a box
    // of 3 × 1.5.
    mono->Init(4, nullptr, res);
    EXPECT_EQ(Enabled(), "B--");
    EXPECT_FLOAT_EQ(mono->Box()->size.x, 3.0f);
    EXPECT_FLOAT_EQ(mono->Box()->size.y, 1.5f);

    // A source of another kind than the three leaves all disabled; none keeps the shape.
    mono->CopyCollider(nullptr);
    EXPECT_EQ(Enabled(), "---");
    // Switches the box on again, so that the Init below has a shape to keep.
    mono->SetSpriteCollider({0, 0}, {1, 1});
    auto* bare = Engine::GameObject::Create("bare");
    mono->Init(5, nullptr, bare);
    EXPECT_EQ(Enabled(), "B--") << "nothing to shape after: the shape stays";
}

TEST_F(PropMonoTest, PickingFindsThePropByItsIdInsideTheOutlineOnly) {
    // The outline is 2 × 1 units around the prop, so from here it covers x from 4 to 6 and y from
    // -0.5 to 0.5. The point at x 5.5 is inside, the one at 6.5 outside.
    prop->transform()->SetPosition({5, 0, 0});
    const ByteArray bytes = RecordBytes({200, 100}, {{0, 0}, {200, 0}, {200, 100}, {0, 100}});
    mono->Init(7, &bytes, res);
    int32_t type = 0, id = 0;
    UtilTool::PickObject(5.5f, 0.25f, 0, type, id);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(id, 7);
    UtilTool::PickObject(6.5f, 0.25f, 0, type, id);
    EXPECT_EQ(type, 0);

    // A record cut inside its points: the id is kept, record and shape unchanged, an error raised.
    const ByteArray cut(bytes.begin(), bytes.begin() + 30);
    const auto before = mono->Property();
    // The id is taken before the record is read, and the resource object after it. The null passed
    // here therefore does not replace the earlier resource, because the exception comes first.
    EXPECT_THROW(mono->Init(9, &cut, nullptr), std::out_of_range);
    EXPECT_EQ(mono->InsID(), 9);
    EXPECT_EQ(mono->Property(), before);
    EXPECT_EQ(mono->Polygon()->points.size(), 4u);
    // Picking now reports the new id 9 through the outline that was built for id 7.
    UtilTool::PickObject(5.5f, 0.25f, 0, type, id);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(id, 9);
    mono->RefreshCollider();  // the resource object was kept too
    EXPECT_EQ(Enabled(), "--P");
}

TEST_F(PropMonoTest, BrightnessIsWrittenIntoTheBlockWithoutErasingItsColours) {
    // Init is not called in this test. The resource object is a child of the prop, and that is
    // enough for its renderer to be reached.
    auto* renderer = res->AddComponent<Engine::SpriteRenderer>();
    mono->SetBrightnessColor({0.1f, 0.2f, 0.3f, 1}, {0.9f, 0.8f, 0.7f, 1});
    // Start and end are equal, which makes the curve static although it has a duration of 2 s.
    mono->SetBrightness(1, 1, 2, 0);
    Engine::MaterialPropertyBlock block;
    renderer->GetPropertyBlock(block);
    EXPECT_FLOAT_EQ(block.GetFloat("_Brightness"), 1);
    EXPECT_FLOAT_EQ(block.GetColor("_DarkColor").g, 0.2f);
    EXPECT_FLOAT_EQ(block.GetColor("_LightColor").r, 0.9f);

    // A static curve is applied once: later frames leave the block alone.
    renderer->SetPropertyBlock(nullptr);
    Step(3);
    EXPECT_FALSE(renderer->HasPropertyBlock());

    // A moving curve is advanced each frame, and its end value keeps being applied.
    mono->SetBrightness(0, 1, 0.2f, 0);
    EXPECT_FLOAT_EQ(mono->Brightness(), 0);
    Step(1);
    EXPECT_NEAR(mono->Brightness(), 0.5f, 1e-4);
    Step(2);
    renderer->SetPropertyBlock(nullptr);
    Step(1);
    renderer->GetPropertyBlock(block);
    EXPECT_FLOAT_EQ(block.GetFloat("_Brightness"), 1);

    // No renderer: nothing to do.
    auto* lone = Engine::GameObject::Create("lone")->AddComponent<PropMono>();
    // The curve can be set on a prop without a renderer, and the call has to return normally.
    lone->SetBrightness(0.5f, 0.5f, 0, 0);
    EXPECT_EQ(lone->Render(), nullptr);

    auto* other = Engine::GameObject::Create("other")->AddComponent<Engine::SpriteRenderer>();
    PropMono::SetMaterial(other);  // no root: the material stays
}
