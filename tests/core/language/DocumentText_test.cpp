// Document texts: the scripts' text of a key, "DocKey:" without one, and the
// parameters put into the placeholders once when the component wakes.
#include "core/language/DocumentText.h"

#include <gtest/gtest.h>

#include "core/root/GameCenter.h"
#include "core/script/LuaManager.h"
#include "core/threads/LoomSingleton.h"
#include "platform/lua/LuaState.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasText.h"
#include "support/PlayerFixture.h"

namespace TesselFrameWork {
namespace {

// The worker is reached statically and so shared between tests; it is reset on both sides so that
// no queued work crosses over.
class DocumentTextTest : public TesselTest::PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        LoomSingleton::Worker().Reset();
        root = Engine::GameObject::Create("GameCenter")->AddComponent<GameCenter>();
    }
    void TearDown() override {
        PlayerFixture::TearDown();
        LoomSingleton::Worker().Reset();
    }
    // Opening takes some frames, so up to eight are stepped until the flag is set. The script
    // knows only "greet" and returns an empty text for other keys. A failed assertion here leaves
    // just this helper, not the calling test.
    void OpenWithDocs() {
        LuaManager* host = root->mLuaManager();
        host->OpenLuaVM(true, false);
        for (int i = 0; i < 8 && !host->openLuaVM; ++i)
            Step();
        ASSERT_TRUE(host->Lua()->DoString(
            "EditorMain = {}\nfunction EditorMain.GetDocText(key, lang)\n"
            "  if key == 'greet' then return 'Hi {0}, chapter {1}' end\n  return ''\nend"));
    }
    // A text object whose document text fills it (the component wakes on adding).
    Engine::UI::CanvasText* Label(const std::string& key, const std::string& param) {
        auto* object = Engine::GameObject::Create("label");
        // The object is inactive while the key and parameters are assigned, because activation
        // wakes the component, which reads them once.
        object->SetActive(false);
        auto* label = object->AddComponent<Engine::UI::CanvasText>();
        label->SetText("before");
        auto* doc = object->AddComponent<DocumentText>();
        doc->m_Key = key;
        doc->m_Param = param;
        object->SetActive(true);
        return label;
    }
    GameCenter* root = nullptr;
};

TEST_F(DocumentTextTest, WithoutADocumentFunctionTheTextNamesTheKey) {
    EXPECT_EQ(DocumentText::GetDocText("title", ""), "DocKey:title");
    EXPECT_EQ(Label("title", "")->text(), "DocKey:title");
}

TEST_F(DocumentTextTest, ParametersFillThePlaceholdersOnceAndTheComponentGoes) {
    OpenWithDocs();
    // The parameter text is split at "&": "Ada" goes to {0} and "3" to {1}.
    Engine::UI::CanvasText* label = Label("greet", "Ada&3");
    EXPECT_EQ(label->text(), "Hi Ada, chapter 3");
    Step(2);
    EXPECT_FALSE(label->gameObject()->GetComponent<DocumentText>()) << "filled once, then removed";
    EXPECT_EQ(DocumentText::GetDoc("greet", std::vector<std::string>{"Bo", "1"}), "Hi Bo, chapter 1");
    EXPECT_EQ(DocumentText::FormatDocParam("{1}-{0}", "a&b"), "b-a");
    EXPECT_EQ(DocumentText::GetDocText("other", ""), "DocKey:other") << "an empty text names the key";
}

TEST_F(DocumentTextTest, TooFewPartsLeaveThePreviousText) {
    OpenWithDocs();
    // One part cannot fill {1}. The component keeps the label's old text, while the direct call
    // throws.
    EXPECT_EQ(Label("greet", "OnlyOne")->text(), "before");
    EXPECT_THROW(DocumentText::FormatDocParam("{0} {1}", "x"), std::runtime_error);
    // A placeholder that is not a number gives no result. Doubled braces stand for literal ones,
    // so "{{0}} {0}" becomes "{0} a".
    EXPECT_FALSE(DocumentText::FormatIndexed("{x}", {"a"}));
    EXPECT_EQ(DocumentText::FormatIndexed("{{0}} {0}", {"a"}).value_or("?"), "{0} a");
}

}  // namespace
}  // namespace TesselFrameWork
