// Picture uploads against the local server: the pending files, the form
// fields by kind, the upload key handed back, failures keeping the pending
// files, and the paths and names that are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "net/NetFixture.h"
#include "platform/app/Application.h"
#include "views/ImageUtility.h"

namespace TesselFrameWork {
namespace {

using TesselDev::Failure;

// Both the failure set on the server and the requests read back from it are looked up by this
// path, so it must match the one the uploads use.
constexpr const char* kPath = "/api/v1/upload/oss/";

// ImageUtility is reached through static calls, so its pending pictures and extra roots outlive a
// single test. The fixture resets them around each test and records what the two upload actions
// report in keys and errors.
class ImageUtilityTest : public TesselTest::NetFixture {
  protected:
    // The pending list is cleared after the base is up, so a test starts from an empty list
    // whatever ran before it in the process.
    void SetUp() override {
        NetFixture::SetUp();
        ImageUtility::ClearImageElement();
    }
    // The utility is reset before the base goes down. A folder added with AddPictureRoot would
    // otherwise stay allowed and change which paths later tests see refused.
    void TearDown() override {
        ImageUtility::ClearImageElement();
        ImageUtility::ClearPictureRoots();
        NetFixture::TearDown();
    }
    // Writes under DataPath, a place AddImageElement accepts, and returns the full path. The
    // stream is a temporary that closes at the end of its statement, so the bytes are on disk
    // before a caller reads the file.
    std::string Picture(const std::string& name, const std::string& bytes) {
        const auto folder = Engine::Application::DataPath() / "native-pictures";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return (folder / name).string();
    }
    // The action captures the fixture, so it must run before the test ends. Keys pile up over
    // several uploads, which is why tests compare the size as well as the content.
    ImageUtility::Success Keep() {
        return [this](const std::string& key) { keys.push_back(key); };
    }
    ImageUtility::Error Count() {
        return [this] { ++errors; };
    }
    // The form of the n-th request to the upload path: plain fields and files.
    std::map<std::string, std::string> Fields(std::size_t n) {
        std::map<std::string, std::string> out;
        // The requests are held in a local because a range-for over a member of a temporary would
        // not keep that temporary alive. A missing n-th request makes at() throw, which fails the
        // test.
        const auto requests = server->RequestsTo(kPath);
        for (const auto& part : requests.at(n).form)
            if (part.fileName.empty())
                out[part.name] = part.content;
        return out;
    }
    std::vector<std::pair<std::string, std::string>> Files(std::size_t n) {
        std::vector<std::pair<std::string, std::string>> out;
        const auto requests = server->RequestsTo(kPath);
        for (const auto& part : requests.at(n).form)
            if (!part.fileName.empty()) {
                // Files share one form field name, so they are told apart by file name and by
                // their order in the form.
                EXPECT_EQ(part.name, "files[]");
                out.emplace_back(part.fileName, part.content);
            }
        return out;
    }
    std::vector<std::string> keys;
    int errors = 0;
};

// Of four adds only two count: the second picture for index 0 does not replace the first, and the
// missing file for index 2 leaves no entry. The entry name comes from the index, so a.png at index
// 0 becomes feedback0.jpg.
TEST_F(ImageUtilityTest, PendingPicturesKeepTheirFirstBytesAndGoUpAsFeedbackFiles) {
    ImageUtility::AddImageElement(0, Picture("a.png", "first"));
    ImageUtility::AddImageElement(0, Picture("b.png", "second"));
    ImageUtility::AddImageElement(1, Picture("c.png", "third"));
    ImageUtility::AddImageElement(2, Engine::Application::DataPath().string() + "/missing.png");
    ASSERT_EQ(ImageUtility::feedbackFiles().size(), 2u);
    EXPECT_EQ(ImageUtility::feedbackFiles().at("feedback0.jpg"), "first");
    ImageUtility::UploadFeedback(Keep(), Count(), "");
    // Waiting for either outcome lets a failed upload end the wait too, and the comparison of keys
    // below then reports it.
    ASSERT_TRUE(StepUntil([&] { return !keys.empty() || errors; }));
    // Two files go up in one request and the success action runs once, with a single key.
    ASSERT_EQ(keys, std::vector<std::string>{"uploads/feedback0.jpg"});
    EXPECT_TRUE(ImageUtility::feedbackFiles().empty()) << "a success clears the pending files";
    EXPECT_EQ(Fields(0), (std::map<std::string, std::string>{{"type", "3001"}}));
    EXPECT_EQ(Files(0), (std::vector<std::pair<std::string, std::string>>{{"feedback0.jpg", "first"},
                                                                          {"feedback1.jpg", "third"}}));
    const auto requests = server->RequestsTo(kPath);
    EXPECT_TRUE(requests.at(0).signOk) << requests.at(0).signProblem;

    // Nothing pending: the form carries only its kind.
    ImageUtility::UploadFeedback(Keep(), Count(), "");
    // The key of the first upload is still in the list, so the second success is seen as a size of
    // 2.
    ASSERT_TRUE(StepUntil([&] { return keys.size() == 2 || errors; }));
    EXPECT_EQ(Fields(1), (std::map<std::string, std::string>{{"type", "3001"}}));
    EXPECT_TRUE(Files(1).empty());
}

// Each case sends one file and compares the whole field map, so an extra field fails as well as a
// missing one.
TEST_F(ImageUtilityTest, FormFieldsByKind) {
    struct Case {
        UploadType type;
        const char* body;
        std::map<std::string, std::string> fields;
    };
    // Resources merges the body's n, sent as the text "7", with its own type. Feedback leaves the
    // body out. A type in the body wins over the one for Head, and a body that is not JSON leaves
    // Report with its type alone.
    const Case cases[] = {
        {UploadType::Feedback, "", {{"type", "3001"}}},
        {UploadType::Resources, "{\"n\":7}", {{"n", "7"}, {"type", "2004"}}},
        {UploadType::Feedback, "{\"n\":7}", {{"type", "3001"}}},
        {UploadType::Head, "{\"type\":9}", {{"type", "9"}}},
        {UploadType::Report, "not json", {{"type", "2003"}}},
    };
    // Counts the finished uploads and is also the index of the current request. Each case waits
    // for its request and its key before n moves on, so Fields(n) reads the form of that case.
    std::size_t n = 0;
    for (const Case& c : cases) {
        ImageUtility::UploadFile("p.jpg", "bytes", c.type, ParamValue::Text(c.body), Keep(), Count(), "");
        ASSERT_TRUE(StepUntil([&] {
            return server->RequestsTo(kPath).size() == n + 1 && keys.size() == n + 1;
        })) << c.body;
        EXPECT_EQ(Fields(n), c.fields) << c.body;
        ++n;
    }
    EXPECT_EQ(errors, 0);
}

TEST_F(ImageUtilityTest, AFailedUploadKeepsThePendingFilesAndCallsTheError) {
    ImageUtility::AddImageElement(0, Picture("a.png", "first"));
    // The failure stays set until ClearFailures, so it must be lifted before the second upload
    // below.
    server->SetFailure(kPath, Failure::ServerError);
    ImageUtility::UploadReportImage(Keep(), Count(), "");
    ASSERT_TRUE(StepUntil([&] { return errors == 1; }));
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(ImageUtility::feedbackFiles().size(), 1u);
    // Without a success action the key is dropped and nothing is cleared.
    server->ClearFailures();
    // No success action exists to wait on, so the wait goes by requests: the failed one and this
    // one make 2.
    ImageUtility::UploadFeedback({}, Count(), "");
    ASSERT_TRUE(StepUntil([&] { return server->RequestsTo(kPath).size() >= 2; }));
    // The request is counted before its reply need have been handled. The extra frames give a
    // wrong clearing or a late error time to show.
    StepStill(5);
    EXPECT_EQ(ImageUtility::feedbackFiles().size(), 1u);
    EXPECT_EQ(errors, 1);
}

// The two kinds of refusal differ for the caller. A refused path ends without either action, while
// a refused name runs the error action, so a caller waiting for an answer gets one only in the
// second case.
TEST_F(ImageUtilityTest, OnlyTheAppsOwnPicturesAndSafeNamesAreSent) {
    ImageUtility::AddImageElement(0, "/etc/passwd");
    EXPECT_TRUE(ImageUtility::feedbackFiles().empty()) << "a path outside the app's folders is refused";
    ImageUtility::UploadHeadImage("head.jpg", "/etc/passwd", Keep(), Count(), "");
    // This path begins with the text of an allowed folder, but its .. steps lead out of it, so
    // comparing the start of the string would not be enough to refuse it.
    ImageUtility::UploadHeadImage("head.jpg", Engine::Application::DataPath().string() + "/../../etc/passwd",
                                  Keep(), Count(), "");
    // A quote would end the quoted file name in the form's part header, and a line break would
    // start a new header line.
    for (const char* name : {"a\"b.jpg", "a\r\nX-Evil: 1.jpg"})
        ImageUtility::UploadFile(name, "bytes", UploadType::Head, ParamValue{}, Keep(), Count(), "");
    // The C++ literal holds the JSON escape \n, so the decoded key contains a real line break.
    // Body keys become field names and are checked like file names, which makes this the third
    // error.
    ImageUtility::UploadFile("ok.jpg", "bytes", UploadType::Head, ParamValue::Text("{\"a\\nb\":1}"), Keep(),
                             Count(), "");
    // Nothing is expected to arrive, so there is no condition to wait for. The frames give an
    // unwanted request the chance to reach the server.
    StepStill(5);
    EXPECT_EQ(server->RequestsTo(kPath).size(), 0u);
    EXPECT_EQ(errors, 3) << "unsafe names call the error action; refused paths call nothing";
    EXPECT_TRUE(keys.empty());

    // A picker writing elsewhere is allowed once its folder is named.
    TesselTest::TempDir picker;
    std::ofstream(picker.Path() / "p.png", std::ios::binary) << "picked";
    ImageUtility::AddImageElement(0, (picker.Path() / "p.png").string());
    // The refused add also leaves index 0 free. The same picture is taken for that index once its
    // folder has been added.
    EXPECT_TRUE(ImageUtility::feedbackFiles().empty());
    ImageUtility::AddPictureRoot(picker.Path());
    ImageUtility::AddImageElement(0, (picker.Path() / "p.png").string());
    EXPECT_EQ(ImageUtility::feedbackFiles().size(), 1u);
}

// A key is returned only when data is an object whose upload_key is a string. A number, a missing
// member, a data of another kind, text that is not JSON and an empty reply all give nullopt
// instead of throwing.
TEST_F(ImageUtilityTest, TheUploadKeyOfAReply) {
    struct Case {
        const char* reply;
        std::optional<std::string> key;
    };
    const Case cases[] = {
        {R"({"code":0,"data":{"upload_key":"uploads/a.jpg","expires_in":60}})", "uploads/a.jpg"},
        {R"({"code":0,"data":{"expires_in":60}})", std::nullopt},
        {R"({"code":0,"data":{"upload_key":5}})", std::nullopt},
        {R"({"code":0,"data":"x"})", std::nullopt},
        {"<html>", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImageUtility::UploadKeyOf(c.reply), c.key) << c.reply;
    const std::string name = ImageUtility::ResourceFileName(1798000000);
    // The name must hold no slash, colon or space. The rest of its form is left open, apart from
    // the ending checked next.
    EXPECT_EQ(name.find_first_of("/: "), std::string::npos) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".jpg");
}

}  // namespace
}  // namespace TesselFrameWork
