// Layout components on real rectangles: a vertical group under a fitter,
// ignored children, texts as layout elements, and marked rebuilds in the
// canvas update.
#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/CanvasText.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UiFixture.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

class LayoutTest : public TesselTest::UiFixture {
  protected:
    // The row's height is only a wish stored in its LayoutElement; the rectangle takes it on when
    // the parent's group lays out. Tests therefore rebuild or step before they read a row's rect.
    RectTransform* Child(Transform* parent, float height) {
        RectTransform* rt = RectTransform::CreateObject("Row", parent);
        auto* e = rt->gameObject()->AddComponent<LayoutElement>();
        e->SetPreferredHeight(height);
        e->SetPreferredWidth(100);
        return rt;
    }
};

}  // namespace

TEST_F(LayoutTest, VerticalGroupUnderAFitter) {
    Canvas* canvas = MakeCanvas();
    RectTransform* list = RectTransform::CreateObject("List", canvas->transform());
    auto* group = list->gameObject()->AddComponent<VerticalLayoutGroup>();
    group->SetSpacing(10);
    group->SetPadding({0, 0, 5, 5});
    group->SetChildForceExpandHeight(false);
    auto* fitter = list->gameObject()->AddComponent<ContentSizeFitter>();
    fitter->SetVerticalFit(FitMode::PreferredSize);
    RectTransform* a = Child(list, 40);
    Child(list, 50);
    RectTransform* ignored = Child(list, 500);
    ignored->gameObject()->GetComponent<LayoutElement>()->SetIgnoreLayout(true);
    RectTransform* c = Child(list, 60);
    // Rebuilding at once lets the rectangles be read without a canvas update. The list gets 5 + 40
    // + 10 + 50 + 10 + 60 + 5 = 180, with neither the ignored row's 500 nor a gap for it.
    LayoutRebuilder::ForceRebuildLayoutImmediate(list);
    EXPECT_FLOAT_EQ(list->rect().height, 180);
    EXPECT_FLOAT_EQ(a->rect().height, 40);
    EXPECT_FLOAT_EQ(c->rect().height, 60);
    // Rows from the top: the last row's top edge lies 115 below the list's top.
    EXPECT_NEAR(list->rect().yMax() - (c->LocalPosition().y + c->rect().yMax()), 115, 1e-3);

    // A marked rebuild happens in the next canvas update.
    Child(list, 20);
    // The mark is set on a row, while the height checked is that of the list above it: the new row
    // adds its 20 and one more gap of 10 to 180.
    LayoutRebuilder::MarkLayoutForRebuild(a);
    Canvas::ForceUpdateCanvases();
    EXPECT_FLOAT_EQ(list->rect().height, 210);
}

TEST_F(LayoutTest, TextsAreLayoutElements) {
    Canvas* canvas = MakeCanvas();
    RectTransform* box = RectTransform::CreateObject("Box", canvas->transform());
    // The width of 600 stays as the wrapping limit, while the height of 10 is a wrong starting
    // value that the fitter has to replace.
    box->SetSizeDelta({600, 10});
    auto* group = box->gameObject()->AddComponent<VerticalLayoutGroup>();
    group->SetChildForceExpandHeight(false);
    box->gameObject()->AddComponent<ContentSizeFitter>()->SetVerticalFit(FitMode::PreferredSize);
    RectTransform* label = RectTransform::CreateObject("Label", box);
    auto* text = label->gameObject()->AddComponent<CanvasText>();
    text->SetFontSize(30);
    text->SetText("A tip long enough to wrap over more than one line in a box six hundred wide");
    // A text's preferred height depends on its width, so the label must be given its 600 before
    // its height is asked. Asked in the other order, the box would get the height of some other
    // line breaking.
    LayoutRebuilder::ForceRebuildLayoutImmediate(box);
    EXPECT_FLOAT_EQ(label->rect().width, 600);
    EXPECT_NEAR(box->rect().height, text->preferredHeight(), 1e-3);
    // With a single line the height would be the same at many widths, and the check above would
    // prove little about the order of the two axes.
    EXPECT_GT(text->textInfo().lineCount, 1);
}

// Groups and fitters lay out again by themselves when they appear, when
// children are added or hidden and when a setting changes; images ask for
// their sprite's size.
TEST_F(LayoutTest, GroupsAskForALayoutWhenTheirChildrenOrSettingsChange) {
    Canvas* canvas = MakeCanvas();
    RectTransform* box = RectTransform::CreateObject("Box", canvas->transform());
    box->SetSizeDelta({200, 100});
    auto* group = box->gameObject()->AddComponent<VerticalLayoutGroup>();
    group->SetChildForceExpandHeight(false);
    box->gameObject()->AddComponent<ContentSizeFitter>()->SetVerticalFit(FitMode::PreferredSize);
    // The Image has no sprite here and must not disturb the height that the row's LayoutElement
    // asks for: the first step expects exactly 40 + 60 + 20.
    auto row = [&](float height) {
        RectTransform* rt = Child(box, height);
        rt->gameObject()->AddComponent<Image>();
        return rt;
    };
    row(40);
    row(60);
    // The third and fourth rows are kept because later steps hide one and resize the other. The
    // steps capture these variables by reference, so the fourth is null until the second step has
    // run.
    RectTransform* third = row(20);
    RectTransform* fourth = nullptr;
    auto texture = Texture2D::Create(30, 70);
    std::shared_ptr<Sprite> sprite = Sprite::Create(texture, {0, 0, 30, 70}, {0.5f, 0.5f}, 100);
    struct Case {
        const char* what;
        std::function<void()> change;
        float height;
    };
    // The steps build on each other and can't be reordered. From 120 the height goes +100, then
    // -20 for the hidden row, +50 padding, +70 for the picture, -90 as the fourth row shrinks from
    // 100 to 10, and +15 for three gaps between four visible children. The hidden row counts for
    // neither height nor gap.
    const Case steps[] = {
        {"after creation", [] {}, 120},
        {"a fourth child of 100", [&] { fourth = row(100); }, 220},
        {"the third child hidden", [&] { third->gameObject()->SetActive(false); }, 200},
        {"padding on top",
         [&] {
             group->SetPadding({0, 0, 50, 0});
         },
         250},
        {"an image alone asks for its sprite's height",
         [&] {
             RectTransform* picture = RectTransform::CreateObject("Picture", box);
             picture->gameObject()->AddComponent<Image>()->SetSprite(sprite);
         },
         320},
        {"a child's own height changed",
         [&] { fourth->GetComponent<LayoutElement>()->SetPreferredHeight(10); }, 230},
        {"spacing of 5 between the four", [&] { group->SetSpacing(5); }, 245},
        {"the group disabled and enabled",
         [&] {
             // Both switches happen before a frame passes, so the group has to come back to the
             // same 245 after losing and regaining its place in the layout.
             group->SetEnabled(false);
             group->SetEnabled(true);
         },
         245},
    };
    for (const Case& step : steps) {
        step.change();
        // No rebuild is forced or marked here; the change itself has to ask for one, and the
        // frames then carry it out.
        Step(2);
        EXPECT_FLOAT_EQ(box->rect().height, step.height) << step.what;
    }
}

// A chain of nested groups and fitters lays out with a number of rectangle
// computations linear in its depth (each rectangle is kept until it changes).
TEST_F(LayoutTest, ADeepChainLaysOutInLinearWork) {
    // Builds a chain of the given depth on its own canvas and returns how many rectangle
    // computations one forced rebuild took.
    auto evaluations = [&](int depth) {
        Canvas* canvas = MakeCanvas();
        RectTransform* top = RectTransform::CreateObject("Top", canvas->transform());
        RectTransform* level = top;
        for (int i = 0; i < depth; ++i) {
            auto* group = level->gameObject()->AddComponent<VerticalLayoutGroup>();
            // A padding of 1 on all sides adds 2 to the height per level, so a chain of 100 around
            // a leaf of 10 must end at 210. A level that was skipped would show in that sum.
            group->SetPadding({1, 1, 1, 1});
            group->SetChildForceExpandHeight(false);
            level->gameObject()->AddComponent<ContentSizeFitter>()->SetVerticalFit(FitMode::PreferredSize);
            level = RectTransform::CreateObject("Level", level);
        }
        level->gameObject()->AddComponent<LayoutElement>()->SetPreferredHeight(10);
        // The counter is a running total shared by all rectangles, so only a difference means
        // anything. It is taken before the height is read below, which keeps that read out of the
        // measurement.
        const uint64_t before = RectTransform::RectEvaluations();
        LayoutRebuilder::ForceRebuildLayoutImmediate(top);
        const uint64_t used = RectTransform::RectEvaluations() - before;
        EXPECT_FLOAT_EQ(top->rect().height, 10.0f + 2.0f * static_cast<float>(depth));
        // The chain is removed before the next measurement, so the longer chain is not measured
        // with the shorter one still standing.
        Object::DestroyImmediate(canvas->gameObject());
        return static_cast<double>(used);
    };
    const double at100 = evaluations(100);
    const double at200 = evaluations(200);
    // Doubling the depth doubles linear work and quadruples quadratic work; 2.5 lies between the
    // two with some slack. The second bound, 40 per level or 8,000 in all, catches work that is
    // linear but far too large per level.
    EXPECT_LT(at200, 2.5 * at100) << at100 << " then " << at200;
    EXPECT_LT(at200, 40.0 * 200);
}

// A rectangle marked for a rebuild and destroyed before the canvas update:
// the next mark drops its record, the registry forgets it first, and the
// update lays out the rectangle that lives.
TEST_F(LayoutTest, AMarkedRectangleDestroyedBeforeTheUpdateIsForgotten) {
    Canvas* canvas = MakeCanvas();
    RectTransform* gone = RectTransform::CreateObject("Gone", canvas->transform());
    gone->gameObject()->AddComponent<VerticalLayoutGroup>();
    LayoutRebuilder::MarkLayoutForRebuild(gone);
    // The mark is still pending at this point, so the coming update must not follow its pointer to
    // the destroyed rectangle.
    Object::DestroyImmediate(gone->gameObject());
    RectTransform* list = RectTransform::CreateObject("List", canvas->transform());
    list->gameObject()->AddComponent<VerticalLayoutGroup>()->SetChildForceExpandHeight(false);
    list->gameObject()->AddComponent<ContentSizeFitter>()->SetVerticalFit(FitMode::PreferredSize);
    Child(list, 30);
    LayoutRebuilder::MarkLayoutForRebuild(list);
    Canvas::ForceUpdateCanvases();
    // The height of 30 is that of the single row, which proves that the update went on to the
    // living list after the dead record.
    EXPECT_FLOAT_EQ(list->rect().height, 30);
}
