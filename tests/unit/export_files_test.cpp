// The export's files on the real file system of a folder of the test's own:
// the names that cannot be written, found before the first tile is drawn
// (on the command line's path and the window's), and the set that keeps
// every old map when one of the new ones cannot be written.
#include <windows.h>

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "export/export_files.h"
#include "tests/support/temporary_folder.h"
#include "tests/unit/fake_scene_fixture.h"

namespace
{

// Sets up real files and folders that block an export, then checks the result code, the message
// and what the folder holds afterwards. RequestFor turns one file name into a request with a path
// for each map asked for, and the tests hand that request to CheckExportFiles, to WriteExportFiles
// or to the application's pictureExport. The fixture tests also count DrawPrimitive calls in the
// fake device's log, so its SetUp has to empty that log after bringing the scene up.
const std::string OLD_MAP = "the map of an earlier export";

// Sorted, so that a comparison with a written-out list does not depend on the order in which the
// file system returns the names.
std::vector<std::string> SortedNames(const std::string& strFolder)
{
    std::vector<std::string> names = FolderNames(strFolder);
    std::sort(names.begin(), names.end());
    return names;
}

// An export of every map of a 128 picture to strFile.
ExportRequest RequestFor(const std::string& strFile, DWORD dwMaps)
{
    ExportRequest request = DefaultExportRequest();
    request.size = 128;
    request.maps = dwMaps;
    request.detail = EXPORT_DETAIL_SCREEN;
    char strError[EXPORT_ERROR_SIZE] = "";
    // The colour path is filled whatever dwMaps holds. EXPECT is used here because gtest's ASSERT
    // macros return without a value, which a function returning a request cannot do.
    EXPECT_TRUE(ExportMapPath(strFile.c_str(), EXPORT_MAP_COLOUR, request.paths[EXPORT_MAP_SLOT_COLOUR],
                              sizeof(request.paths[EXPORT_MAP_SLOT_COLOUR]), strError, sizeof(strError)))
        << strError;
    // The slot of a map that is not asked for keeps what DefaultExportRequest put there.
    if (dwMaps & EXPORT_MAP_HEIGHT)
    {
        EXPECT_TRUE(ExportMapPath(strFile.c_str(), EXPORT_MAP_HEIGHT, request.paths[EXPORT_MAP_SLOT_HEIGHT],
                                  sizeof(request.paths[EXPORT_MAP_SLOT_HEIGHT]), strError, sizeof(strError)));
    }
    if (dwMaps & EXPORT_MAP_NORMAL)
    {
        EXPECT_TRUE(ExportMapPath(strFile.c_str(), EXPORT_MAP_NORMAL, request.paths[EXPORT_MAP_SLOT_NORMAL],
                                  sizeof(request.paths[EXPORT_MAP_SLOT_NORMAL]), strError, sizeof(strError)));
    }
    return request;
}

TEST(ExportFiles, NamesThatCannotBeWrittenAreRefusedWithTheirReason)
{
    CTemporaryFolder folder("export_files_test");
    ASSERT_FALSE(folder.Path().empty());
    // A directory with a .png name: the name itself is well formed, so just a look at the disk can
    // refuse it.
    ASSERT_TRUE(CreateDirectoryA(folder.Path("folder.png").c_str(), NULL));
    ASSERT_TRUE(WriteWholeFile(folder.Path("kept.png"), OLD_MAP));
    ASSERT_TRUE(SetFileAttributesA(folder.Path("kept.png").c_str(), FILE_ATTRIBUTE_READONLY));
    const struct
    {
        const char* name;
        const char* reason; // NULL: the file can be written
    } cases[] = {
        {"CON.png", "CON is a device name, not a file"},
        {"COM1.png", "COM1 is a device name, not a file"},
        {"NUL.png", "NUL is a device name, not a file"},
        {"no such folder\\a.png", "the folder does not exist"},
        {"folder.png", "a folder has that name"},
        {"kept.png", "the file is read-only"},
        {"new.png", NULL},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ExportRequest request = RequestFor(folder.Path(c.name), EXPORT_MAP_COLOUR);
        // The message quotes a whole path, hence the room beyond EXPORT_ERROR_SIZE. The starting
        // text shows up in the comparison if a refusal writes no message.
        char strError[EXPORT_ERROR_SIZE + 256] = "unchanged";
        const HRESULT hr = CheckExportFiles(request, strError, sizeof(strError));
        if (c.reason == NULL)
        {
            // new.png passes the check but does not exist yet; it must also be absent from the
            // folder's names below, so a trial file may not stay behind.
            EXPECT_EQ(S_OK, hr) << strError;
            continue;
        }
        // Any failure code will do here; the text on the next line tells the cases apart.
        EXPECT_TRUE(FAILED(hr));
        EXPECT_EQ("Could not write " + folder.Path(c.name) + ": " + c.reason + ".", std::string(strError));
    }
    // The check leaves nothing behind it.
    EXPECT_EQ((std::vector<std::string>{"folder.png", "kept.png"}), SortedNames(folder.Path()));
    // Windows does not delete a read-only file, so the attribute comes off before the temporary
    // folder goes out of scope.
    SetFileAttributesA(folder.Path("kept.png").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(ExportFiles, AMapThatCannotBeWrittenLeavesEveryOldMapAndNoNewFile)
{
    CTemporaryFolder folder("export_files_test");
    ASSERT_FALSE(folder.Path().empty());
    // The three paths become t.png, t_height.png and t_normal.png.
    const ExportRequest request =
        RequestFor(folder.Path("t.png"), EXPORT_MAP_COLOUR | EXPORT_MAP_HEIGHT | EXPORT_MAP_NORMAL);
    for (const char* strPath : {request.paths[EXPORT_MAP_SLOT_COLOUR], request.paths[EXPORT_MAP_SLOT_HEIGHT],
                                request.paths[EXPORT_MAP_SLOT_NORMAL]})
    {
        // Each old map holds its own path as well, so that old files swapped with one another
        // would be noticed, not just overwritten ones.
        ASSERT_TRUE(WriteWholeFile(strPath, OLD_MAP + " " + strPath));
    }
    // Made read-only after the export began: its height and normal maps
    // would be fine.
    ASSERT_TRUE(SetFileAttributesA(request.paths[EXPORT_MAP_SLOT_COLOUR], FILE_ATTRIBUTE_READONLY));
    CImage colours;
    CImage heights;
    ASSERT_EQ(S_OK, colours.Allocate(IMAGE_BGRA8, request.size, request.size));
    ASSERT_EQ(S_OK, heights.Allocate(IMAGE_GREY16, request.size, request.size));
    // Fills the picture from its first row as one run of 128 * 128 = 16384 samples, which relies
    // on the rows lying next to each other.
    std::fill(heights.Row<WORD>(0), heights.Row<WORD>(0) + heights.PixelCount(), WORD(12345));
    // The job holds pointers, so both images must outlive it. The normal map has no picture here
    // because it is made from the heights.
    const ExportPictures job = {&colours, &heights};

    // Room for three paths. The starting text proves that a failed write empties the list, as the
    // check for an empty string below expects.
    char strWritten[3 * FILE_PATH_SIZE] = "unchanged";
    char strError[EXPORT_ERROR_SIZE + 256] = "";
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED),
              WriteExportFiles(job, request, strWritten, sizeof(strWritten), strError, sizeof(strError)));
    EXPECT_EQ("Could not write " + std::string(request.paths[EXPORT_MAP_SLOT_COLOUR]) +
                  ": the file is read-only; nothing was replaced.",
              std::string(strError));
    EXPECT_STREQ("", strWritten);
    for (const char* strPath : {request.paths[EXPORT_MAP_SLOT_COLOUR], request.paths[EXPORT_MAP_SLOT_HEIGHT],
                                request.paths[EXPORT_MAP_SLOT_NORMAL]})
    {
        EXPECT_EQ(OLD_MAP + " " + strPath, ReadWholeFile(strPath)) << strPath;
    }
    // Exactly the three old names: a file written under a temporary name and left there would make
    // a fourth.
    EXPECT_EQ((std::vector<std::string>{"t.png", "t_height.png", "t_normal.png"}),
              SortedNames(folder.Path()));
    SetFileAttributesA(request.paths[EXPORT_MAP_SLOT_COLOUR], FILE_ATTRIBUTE_NORMAL);
}

// The scene on the fake device, which counts what is drawn.
class ExportBeforeDrawing : public SceneOnFakeDeviceTest
{
protected:
    void SetUp() override
    {
        SceneOnFakeDeviceTest::SetUp();
        // The device's capabilities are in place before BringUp runs, and pDevice is used after
        // the base class's SetUp.
        app.deviceCaps = pDevice->caps;
        BringUp();
        ASSERT_TRUE(app.JobsAvailable());
        // Drops what bringing the scene up has logged, so that a later count of DrawPrimitive
        // belongs to the export alone.
        FakeLog().Clear();
    }

    CTemporaryFolder folder{"export_files_test"};
};

TEST_F(ExportBeforeDrawing, TheCommandLinesExportIntoAMissingFolderEndsBeforeTheFirstTile)
{
    // RequestFor succeeds although the folder does not exist, since ExportMapPath judges the name
    // and not the disk.
    const ExportRequest request = RequestFor(folder.Path("no such folder\\a.png"), EXPORT_MAP_COLOUR);
    char strWritten[3 * FILE_PATH_SIZE] = "";
    char strError[EXPORT_ERROR_SIZE + 256] = "";
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND),
              app.pictureExport.RunNow(request, strWritten, sizeof(strWritten), strError, sizeof(strError)));
    EXPECT_EQ("Could not write " + folder.Path("no such folder\\a.png") + ": the folder does not exist.",
              std::string(strError));
    EXPECT_EQ(0, FakeLog().Count("DrawPrimitive")) << "no tile drawn";
    // A refused export must not leave a tiled job running.
    EXPECT_FALSE(app.tiledJob.Active());
}

TEST_F(ExportBeforeDrawing, TheWindowsExportToADevicesNameEndsBeforeTheFirstTile)
{
    const ExportRequest request = RequestFor(folder.Path("con.png"), EXPORT_MAP_COLOUR | EXPORT_MAP_NORMAL);
    // The call's outcome is read from the status note and the scene's message, where the window's
    // user would see it.
    app.pictureExport.StartChosen(request);
    EXPECT_FALSE(app.tiledJob.Active());
    EXPECT_STREQ("Export failed", app.statusNote.Text());
    // The file is given as con.png in small letters and the message still names the device as CON.
    EXPECT_EQ("Could not write " + folder.Path("con.png") + ": CON is a device name, not a file.",
              std::string(app.sceneReadout.Message()));
    EXPECT_EQ(0, FakeLog().Count("DrawPrimitive")) << "no tile drawn";
    EXPECT_TRUE(FolderNames(folder.Path()).empty());
}

} // namespace
