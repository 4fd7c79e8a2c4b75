// Layout components on real rectangles: a vertical group under a fitter,
// ignored children, texts as layout elements, and marked rebuilds in the
// canvas update.
#include <gtest/gtest.h>

#include "platform/ui/CanvasText.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UiFixture.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

class LayoutTest : public TesselTest::UiFixture {
  protected:
    RectTransform* Child(Transform* parent, float height) {
        RectTransform* rt = RectTransform::CreateObject("Row", parent);
        auto* e = rt->gameObject()->AddComponent<LayoutElement>();
        e->overrides.preferredHeight = height;
        e->overrides.preferredWidth = 100;
        return rt;
    }
};

}  // namespace

TEST_F(LayoutTest, VerticalGroupUnderAFitter) {
    Canvas* canvas = MakeCanvas();
    RectTransform* list = RectTransform::CreateObject("List", canvas->transform());
    auto* group = list->gameObject()->AddComponent<VerticalLayoutGroup>();
    group->spacing = 10;
    group->padding = {0, 0, 5, 5};
    group->childForceExpandHeight = false;
    auto* fitter = list->gameObject()->AddComponent<ContentSizeFitter>();
    fitter->verticalFit = FitMode::PreferredSize;
    RectTransform* a = Child(list, 40);
    Child(list, 50);
    RectTransform* ignored = Child(list, 500);
    ignored->gameObject()->GetComponent<LayoutElement>()->SetIgnoreLayout(true);
    RectTransform* c = Child(list, 60);
    LayoutRebuilder::ForceRebuildLayoutImmediate(list);
    EXPECT_FLOAT_EQ(list->rect().height, 180);
    EXPECT_FLOAT_EQ(a->rect().height, 40);
    EXPECT_FLOAT_EQ(c->rect().height, 60);
    // Rows from the top: the last row's top edge lies 115 below the list's top.
    EXPECT_NEAR(list->rect().yMax() - (c->LocalPosition().y + c->rect().yMax()), 115, 1e-3);

    // A marked rebuild happens in the next canvas update.
    Child(list, 20);
    LayoutRebuilder::MarkLayoutForRebuild(a);
    Canvas::ForceUpdateCanvases();
    EXPECT_FLOAT_EQ(list->rect().height, 210);
}

TEST_F(LayoutTest, TextsAreLayoutElements) {
    Canvas* canvas = MakeCanvas();
    RectTransform* box = RectTransform::CreateObject("Box", canvas->transform());
    box->SetSizeDelta({600, 10});
    auto* group = box->gameObject()->AddComponent<VerticalLayoutGroup>();
    group->childForceExpandHeight = false;
    box->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
    RectTransform* label = RectTransform::CreateObject("Label", box);
    auto* text = label->gameObject()->AddComponent<CanvasText>();
    text->SetFontSize(30);
    text->SetText("A tip long enough to wrap over more than one line in a box six hundred wide");
    LayoutRebuilder::ForceRebuildLayoutImmediate(box);
    EXPECT_FLOAT_EQ(label->rect().width, 600);
    EXPECT_NEAR(box->rect().height, text->preferredHeight(), 1e-3);
    EXPECT_GT(text->textInfo().lineCount, 1);
}
