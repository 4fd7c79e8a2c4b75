/*
 * Checks where KeyStore finds its key file, how it turns entries into text or bytes, and what its
 * errors say. Most tests write small JSON files to a temporary directory and point a store at them
 * through the package directory, the environment variable or the override file. The last test
 * reads the key file in the source tree and checks the length or form of each entry.
 */
#include "core/config/KeyStore.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>

#include "support/TempDir.h"

namespace fs = std::filesystem;
using TesselFrameWork::KeyStore;
namespace KeyNames = TesselFrameWork::KeyNames;

namespace {

// Creates missing parent directories and replaces an existing file. The stream is a temporary, so
// it is closed at the end of the statement and the text is on disk before a store reads it.
void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The environment belongs to the whole process, so the variable is cleared on both sides of a
// test; a value left behind would win over the packaged file.
class KeyStoreTest : public ::testing::Test {
  protected:
    void SetUp() override { unsetenv(KeyStore::kEnvVariable); }
    void TearDown() override { unsetenv(KeyStore::kEnvVariable); }

    TesselTest::TempDir dir_;
};

TEST_F(KeyStoreTest, ReadsTextAndHexKeysFromThePackagedFile) {
    WriteFile(dir_.Path() / "package" / "config" / "keys.json",
              R"({"HTTP_PUB_KEY": "a1b2c3d4", "RC5_KEY": "00ff10Ab"})");
    KeyStore store;
    store.SetPackageDir(dir_.Path() / "package");
    EXPECT_EQ(store.GetText(KeyNames::kHttpPubKey).value, "a1b2c3d4");
    // Two hex digits make one byte and either case is accepted: "00ff10Ab" gives four bytes, with
    // the leading zero byte kept.
    auto bytes = store.GetBytes(KeyNames::kRc5Key);
    ASSERT_TRUE(bytes.ok()) << bytes.error;
    EXPECT_EQ(bytes.value, (std::vector<uint8_t>{0x00, 0xff, 0x10, 0xab}));
}

TEST_F(KeyStoreTest, EnvironmentWinsOverPackagedFileAndFlagWinsOverBoth) {
    WriteFile(dir_.Path() / "package" / "config" / "keys.json", R"({"HTTP_PUB_KEY": "packaged"})");
    WriteFile(dir_.Path() / "env.json", R"({"HTTP_PUB_KEY": "from-env"})");
    WriteFile(dir_.Path() / "flag.json", R"({"HTTP_PUB_KEY": "from-flag"})");
    KeyStore store;
    store.SetPackageDir(dir_.Path() / "package");
    EXPECT_EQ(store.GetText(KeyNames::kHttpPubKey).value, "packaged");

    // The same store switches files without Reload, so the file has to be resolved again on each
    // read and not just on the first.
    setenv(KeyStore::kEnvVariable, (dir_.Path() / "env.json").c_str(), 1);
    EXPECT_EQ(store.GetText(KeyNames::kHttpPubKey).value, "from-env");

    store.SetOverrideFile(dir_.Path() / "flag.json");
    EXPECT_EQ(store.ResolveFile(), dir_.Path() / "flag.json");
    EXPECT_EQ(store.GetText(KeyNames::kHttpPubKey).value, "from-flag");
}

TEST_F(KeyStoreTest, ErrorsNameTheKeyAndNeverCarryValues) {
    // Each entry fails in its own way: NUM is not a string, ODD has an odd number of hex digits
    // and BAD has characters that are not hex.
    WriteFile(dir_.Path() / "keys.json",
              R"({"SECRET_ONE": "topsecretvalue", "NUM": 5, "ODD": "abc", "BAD": "zz"})");
    KeyStore store;
    store.SetOverrideFile(dir_.Path() / "keys.json");

    auto missing = store.GetText("NOT_THERE");
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.value.empty());
    EXPECT_NE(missing.error.find("NOT_THERE"), std::string::npos);
    EXPECT_NE(missing.error.find("missing"), std::string::npos);
    // The text searched for belongs to another key of the same file, so the error must not quote
    // the file content either.
    EXPECT_EQ(missing.error.find("topsecretvalue"), std::string::npos);

    EXPECT_FALSE(store.GetText("NUM").ok());
    EXPECT_FALSE(store.GetBytes("ODD").ok());
    auto bad = store.GetBytes("BAD");
    EXPECT_FALSE(bad.ok());
    EXPECT_TRUE(bad.value.empty());
    EXPECT_EQ(bad.error.find("zz"), std::string::npos);
}

TEST_F(KeyStoreTest, MissingOrMalformedFileIsAClearError) {
    KeyStore unconfigured;  // the engine's package path, which has no key file here
    unconfigured.SetPackageDir(dir_.Path() / "no-package");
    EXPECT_NE(unconfigured.GetText(KeyNames::kRc5Key).error.find("cannot be read"), std::string::npos);

    KeyStore absent;
    absent.SetOverrideFile(dir_.Path() / "nope.json");
    EXPECT_NE(absent.GetText(KeyNames::kRc5Key).error.find("cannot be read"), std::string::npos);

    for (const char* text : {"not json", "[1, 2]", "{\"a\": "}) {
        WriteFile(dir_.Path() / "broken.json", text);
        // A new store is needed in each round: the path stays the same, and a store that has read
        // the file keeps its first content.
        KeyStore broken;
        broken.SetOverrideFile(dir_.Path() / "broken.json");
        EXPECT_FALSE(broken.GetText(KeyNames::kRc5Key).ok()) << text;
    }
}

TEST_F(KeyStoreTest, ReloadPicksUpAChangedFile) {
    WriteFile(dir_.Path() / "keys.json", R"({"K": "one"})");
    KeyStore store;
    store.SetOverrideFile(dir_.Path() / "keys.json");
    EXPECT_EQ(store.GetText("K").value, "one");
    WriteFile(dir_.Path() / "keys.json", R"({"K": "two"})");
    EXPECT_EQ(store.GetText("K").value, "one");  // read once
    store.Reload();
    EXPECT_EQ(store.GetText("K").value, "two");
}

// True when each character passes pred or appears in extra: "ab_1" passes isalnum only if extra
// holds "_". The loop uses unsigned char because the ctype functions are undefined for negative
// values. Empty text also gives true, which is why the callers check the size as well.
bool AllOf(const std::string& text, int (*pred)(int), const char* extra = "") {
    for (unsigned char c : text) {
        if (!pred(c) && std::string(extra).find(static_cast<char>(c)) == std::string::npos) {
            return false;
        }
    }
    return true;
}

// The packaged file carries every key the framework asks for, in its expected form.
TEST_F(KeyStoreTest, PackagedKeyFileHoldsEveryFrameworkKey) {
    const char* source = std::getenv("TESSEL_SOURCE_DIR");
    // Stops the test when the variable is unset, since a path cannot be built from a null pointer.
    ASSERT_NE(source, nullptr);
    KeyStore store;
    store.SetPackageDir(fs::path(source) / "content");

    auto rc5 = store.GetBytes(KeyNames::kRc5Key);
    ASSERT_TRUE(rc5.ok()) << rc5.error;
    // The sizes count decoded bytes, so 16 here means 32 hex digits in the file. For the text keys
    // below the size counts characters.
    EXPECT_EQ(rc5.value.size(), 16u);
    auto table = store.GetBytes(KeyNames::kScrambleTable);
    ASSERT_TRUE(table.ok()) << table.error;
    EXPECT_EQ(table.value.size(), 9u);

    auto pub = store.GetText(KeyNames::kHttpPubKey);
    EXPECT_EQ(pub.value.size(), 8u);
    EXPECT_TRUE(AllOf(pub.value, isxdigit));
    auto spm = store.GetText(KeyNames::kHttpSpmPubKey);
    EXPECT_EQ(spm.value.size(), 32u);
    EXPECT_TRUE(AllOf(spm.value, isalnum));
    auto tapjoy = store.GetText(KeyNames::kTapjoyKey);
    EXPECT_EQ(tapjoy.value.size(), 60u);
    EXPECT_TRUE(AllOf(tapjoy.value, isalnum, "_"));
    EXPECT_EQ(store.GetText(KeyNames::kLocalArchiveKey).value.size(), 32u);
    EXPECT_EQ(store.GetText(KeyNames::kStatSignKey).value.size(), 21u);
}

}  // namespace
