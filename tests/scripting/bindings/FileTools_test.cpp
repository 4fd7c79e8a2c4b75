/*
 * Checks the script bindings of the download, zip, digest, file and XML helpers against real files
 * in the fixture's data directory. Each test prepares files, calls the helpers from Lua, then
 * compares script results with expected text or with what is on disk. Results are kept in Lua
 * globals because Run and Eval execute separate chunks, where locals would be lost.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "BindingFixture.h"
#include "resources/download/DownLoaderMgr.h"

namespace TesselTest {
namespace {

using ::testing::HasSubstr;

class FileToolsBindingTest : public BindingFixture {};

TEST_F(FileToolsBindingTest, DownloaderStaticsAndSideFiles) {
    const std::string file = (dataDir().Path() / "c.png").string();
    std::ofstream(file) << "png";
    // The side file holds digest and length joined by an underscore. The temporary stream closes
    // at the end of the statement, so the text is on disk before the script reads it.
    std::ofstream(TesselFrameWork::DownLoaderMgr::GetMd5Path(file)) << "abc_2048";
    Run("D = TesselFrameWork.DownLoaderMgr\n"
        "ok, path, len = D.IsDownLoad('" +
        file + "', 'abc', int64.new(5))\n");
    // The dot of the extension is dropped and the suffix appended, so c.png becomes cpng_md5.txt
    // in the same folder.
    EXPECT_EQ(Eval("D.GetMd5Path('a/b/c.png')"), "a/b/cpng_md5.txt");
    // The length comes back as an extra result: 2048 from the side file replaces the 5 passed in,
    // while the file itself has three bytes.
    EXPECT_EQ(Eval("tostring(ok) .. ' ' .. path .. ' ' .. tostring(len)"), "false " + file + " 2048");
    Run("D.MAX_COUNT = 9");
    EXPECT_EQ(TesselFrameWork::DownLoaderMgr::MAX_COUNT, 9);
    // The static outlives this test, so later tests in the same process must find 6 here, not 9.
    TesselFrameWork::DownLoaderMgr::MAX_COUNT = 6;
    EXPECT_EQ(Eval("D.IsHasDownload()"), "false");
}

TEST_F(FileToolsBindingTest, ZipToolPacksUnpacksAndTellsMarkers) {
    const auto dir = dataDir().Path();
    std::filesystem::create_directories(dir / "src");
    std::ofstream(dir / "src" / "a.txt") << "A";
    const std::string d = dir.string();
    // The order matters: UnZip consumes the archive path that ZipFile returns, while Zip takes a
    // Lua table of sources and an explicit target.
    Run("Z = TesselFrameWork.ZipTool\n"
        "zipped = Z.ZipFile('" +
        d +
        "/src/a.txt')\n"
        "unzipped = Z.UnZip(zipped, '" +
        d +
        "/out')\n"
        "listed = Z.Zip({'" +
        d + "/src'}, '" + d +
        "/all.zip')\n"
        "has, len = Z.IsDownloadZip('', '" +
        d + "/out', 'm', int64.new(7))\n");
    EXPECT_EQ(Eval("zipped"), d + "/src/a.zip");
    EXPECT_EQ(Eval("unzipped"), "true");
    EXPECT_EQ(Eval("listed"), "true");
    EXPECT_EQ(Eval("tostring(has) .. ' ' .. tostring(len)"), "false 7");
    // The entry is unpacked directly under out, without the src folder it came from.
    EXPECT_TRUE(std::filesystem::exists(dir / "out" / "a.txt"));
}

TEST_F(FileToolsBindingTest, DigestsOfTextBytesAndFiles) {
    EXPECT_EQ(Eval("TesselFrameWork.MD5Tool.md5('abc')"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_THAT(ErrorOf("TesselFrameWork.MD5Tool.md5(true)"),
                HasSubstr("invalid arguments to method: TesselFrameWork.MD5Tool.md5"));
    EXPECT_THAT(ErrorOf("TesselFrameWork.MD5Tool.md5file('/nowhere/x')"),
                HasSubstr("md5file() fail, error:"));
    EXPECT_EQ(Eval("TesselFrameWork.MD5Tool.MAX_CACHE_NUMBER"), "5000");
    EXPECT_EQ(Eval("TesselFrameWork.SHA1Tool.EncryptUTF8('abc')"),
              "a9993e364706816aba3e25717850c26c9cd0d89d");
    // The digest is the same as above; 'X2' only switches the hex digits to upper case.
    EXPECT_EQ(Eval("TesselFrameWork.SHA1Tool.EncryptUTF8('abc', 'X2')"),
              "A9993E364706816ABA3E25717850C26C9CD0D89D");
}

TEST_F(FileToolsBindingTest, FileToolReadsWritesAndRecords) {
    const std::string d = dataDir().Path().string();
    Run("F = TesselFrameWork.FileTool\n"
        "F.WriteStr('hello', '" +
        d +
        "/a.txt')\n"
        "text = F.ReadStr('" +
        d +
        "/a.txt')\n"
        "missing = F.ReadStr('" +
        d +
        "/none.txt')\n"
        "size = F.GetFileSize('" +
        d +
        "/a.txt')\n"
        "F.CreateFileInfo('" +
        d +
        "/a.txt')\n"
        "ok, md5, len, when = F.ReadFileInfo(F.GetFolderPath('FileInfo') .. '/a.txt.info', '', int64.new(0), "
        "int64.new(0))\n"
        "sizes = {}\n"
        "F.GetDirectorSize('" +
        d +
        "/nowhere', System.Action_float_string(function(mb, t) sizes[#sizes + 1] = mb "
        "end))\n");
    EXPECT_EQ(Eval("text"), "hello");
    // A missing file reads as empty text here, whereas ReadBytes below raises a script error for
    // one.
    EXPECT_EQ(Eval("missing"), "");
    EXPECT_EQ(Eval("tostring(size)"), "5");
    EXPECT_EQ(Eval("tostring(ok) .. ' ' .. md5 .. ' ' .. tostring(len)"),
              "true 5d41402abc4b2a76b9719d911017c592 5");
    EXPECT_THAT(ErrorOf("TesselFrameWork.FileTool.ReadBytes('" + d + "/none.bin')"), ::testing::Not(""));
    // Nothing has written x.xml before this call, and the append and read below depend on it
    // having succeeded.
    EXPECT_EQ(Eval("TesselFrameWork.XmlTool.LoadXML('" + d + "/x.xml', 'root')"), "true");
    EXPECT_EQ(
        Eval("TesselFrameWork.XmlTool.AppendNodeToNode('" + d + "/x.xml', 'item', 'id', '1', 'hi', 'root')"),
        "true");
    EXPECT_EQ(Eval("TesselFrameWork.XmlTool.ReadNodeFromXML('" + d + "/x.xml', 'item')"), "hi");
}

}  // namespace
}  // namespace TesselTest
