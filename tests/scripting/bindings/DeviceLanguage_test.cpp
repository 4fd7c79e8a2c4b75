// The device facts and the language manager as the downloaded scripts see them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "BindingFixture.h"
#include "core/device/DeceviceInfoManager.h"
#include "core/language/LanguageManager.h"

namespace TesselTest {
namespace {

using ::testing::HasSubstr;

// Both managers are singletons that outlive a test, so the fixture resets them and then fetches
// them into the script globals D, L and Lang, which the tests use throughout.
class DeviceLanguageTest : public BindingFixture {
  protected:
    // The base set-up comes first because Run needs its script host. The resets come before the
    // script chunk, so that D and L start without the tier or language chosen by an earlier test.
    void SetUp() override {
        BindingFixture::SetUp();
        TesselFrameWork::LanguageManager::Forget();
        TesselFrameWork::DeceviceInfoManager::Instance()->Dispos();
        Run("D = TesselFrameWork.Singleton_TesselFrameWork_DeceviceInfoManager.Instance\n"
            "L = TesselFrameWork.Singleton_TesselFrameWork_LanguageManager.Instance\n"
            "Lang = Engine.SystemLanguage");
    }
    // The language manager is dropped while the script host still stands, the reverse of the order
    // in SetUp.
    void TearDown() override {
        TesselFrameWork::LanguageManager::Forget();
        BindingFixture::TearDown();
    }
};

TEST_F(DeviceLanguageTest, TiersScalesAndTheDeviceInfoFile) {
    // The tier is set by hand after InitSystemInfo, so the values below do not depend on what the
    // test machine would be given.
    Run("D:InitSystemInfo()\nD:SetDownloadTpye(1)");
    EXPECT_EQ(Eval("D:GetDownloadTypeInt()"), "1");
    EXPECT_EQ(Eval("D:GetHttpHeaderStr()"), "_medium");
    EXPECT_EQ(Eval("string.format('%.2f', D:GetImageScale())"), "0.70")
        << "the object alone: the download tier";
    // Scripts cannot pass a plain number as a tier, so the lowest one is obtained by setting -1
    // and reading downloadType back. Tier 1 is then restored, which leaves 0.70 as the object's
    // own scale while the argument gives 0.35.
    Run("D:SetDownloadTpye(-1)\nlowest = D.downloadType\nD:SetDownloadTpye(1)");
    EXPECT_EQ(Eval("string.format('%.2f', D:GetImageScale(lowest))"), "0.35") << "with a tier: that tier";
    EXPECT_THAT(ErrorOf("D:GetImageScale(lowest, 1)"),
                HasSubstr("invalid arguments to method: TesselFrameWork.DeceviceInfoManager.GetImageScale"));
    EXPECT_THAT(ErrorOf("D:GetImageScale(1)"), HasSubstr("DecviceType")) << "a plain number is not a tier";

    EXPECT_EQ(Eval("D:ReadDownloadTpye()"), "-100") << "no device-info file";
    // Making the two tiers equal sets up the refusal: the write returns false and the read still
    // gives -100. Tier 2 then differs from the current tier 1, so it is written, and the write
    // also brings currentDownloadType level.
    Run("D.currentDownloadType = D.downloadType");
    EXPECT_EQ(Eval("D:WriteDownloadTpye()"), "false") << "the current tier again writes nothing";
    EXPECT_EQ(Eval("D:ReadDownloadTpye()"), "-100");
    Run("D:SetDownloadTpye(2)");
    EXPECT_EQ(Eval("D:WriteDownloadTpye()"), "true");
    EXPECT_EQ(Eval("D:ReadDownloadTpye()"), "2");
    EXPECT_EQ(Eval("D.currentDownloadType == D.downloadType"), "true");
    EXPECT_EQ(Eval("D:CalDownloadPool() > 0"), "true");

    EXPECT_EQ(Eval("TesselFrameWork.DeceviceInfoManager.New():getPlatform()"), "unknown");
    EXPECT_THAT(ErrorOf("TesselFrameWork.DeceviceInfoManager.New(1)"),
                HasSubstr("invalid arguments to ctor method: TesselFrameWork.DeceviceInfoManager.New"));
}

TEST_F(DeviceLanguageTest, OpeningChoosingAndTheBuiltInTexts) {
    EXPECT_EQ(Eval("L:GetLanguageName()"), "Unknown");
    EXPECT_EQ(Eval("L:GetLag('lag_OK')"), "nil") << "no built-in texts before InitLags";
    // Both calls end at the English entry, so the map of open languages holds one item, not two.
    Run("L:OpenLanguage('ja-JP')\nL:OpenLanguage('en-US')");
    EXPECT_EQ(Eval("L:GetOpenCount()"), "1") << "an unknown key opens English";
    Run("L:InitLags()");
    EXPECT_EQ(Eval("L:GetLag('lag_OK')"), "OK");
    EXPECT_EQ(Eval("L:GetLag('nothing')"), "nil");
    EXPECT_EQ(Eval("L.language == Lang.English"), "true");

    // A language must be opened before it can be chosen. French was not, so the call returns false
    // and the key stays en-US; Portuguese is accepted once pt-PT is open.
    EXPECT_EQ(Eval("L:ChangeLanguage(Lang.French)"), "false");
    EXPECT_EQ(Eval("L.language_Key"), "en-US");
    Run("L:OpenLanguage('pt-PT')");
    EXPECT_EQ(Eval("L:ChangeLanguage(Lang.Portuguese)"), "true");
    EXPECT_EQ(Eval("L.language_Key .. ' ' .. L:GetLanguageName()"), "pt-PT Portuguese");
    EXPECT_EQ(Eval("L:GetLanguage() == Lang.Portuguese"), "true");
    // Choosing a language changes memory alone; the file appears with SaveLanguage.
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "Language/LanguageSeting.txt"));
    Run("L:SaveLanguage()");
    EXPECT_TRUE(std::filesystem::exists(dataDir() / "Language/LanguageSeting.txt"));
    EXPECT_THAT(ErrorOf("L:ChangeLanguage(28)"), HasSubstr("SystemLanguage")) << "a plain number is refused";

    // `language` is read-only; the key is not checked against it.
    EXPECT_THAT(ErrorOf("L.language = Lang.English"), HasSubstr("language"));
    Run("L.language_Key = 'xx-XX'\nL.isRequired = true");
    EXPECT_EQ(Eval("L.language_Key"), "xx-XX");
    EXPECT_EQ(Eval("L.isRequired"), "true");
    EXPECT_EQ(Eval("type(L.openLanguages)"), "userdata") << "the map itself";
    EXPECT_THAT(ErrorOf("TesselFrameWork.LanguageManager.New(1)"),
                HasSubstr("invalid arguments to ctor method: TesselFrameWork.LanguageManager.New"));
}

TEST_F(DeviceLanguageTest, AnEmptyMd5OnlyCallsBack) {
    // The count is read with no Step in between, so the callback has to run inside the call
    // itself.
    Run("called = 0\nL:BackgroundDownload('http://127.0.0.1:1/x.zip', '', function() called = called + 1 "
        "end)");
    EXPECT_EQ(Eval("called"), "1");
    Run("L:RequirLanguages(nil)");
    EXPECT_EQ(Eval("L.isRequired"), "true") << "a nil list only initialises";
}

}  // namespace
}  // namespace TesselTest
