// Open settings of a picture whose name is outside the code page, by the
// Open dialog and by a drop on the window: the name reaches the reading and
// the message line whole, and the overlay shows each character it has no
// glyph for as one '?'.
#include <windows.h>

#include <commdlg.h>
#include <gtest/gtest.h>
#include <shellapi.h>
#include <shlobj.h>
#include <string.h>
#include <string>
#include <vector>

#include "export/export_files.h"
#include "export/settings_clipboard.h"
#include "files/file_names.h"
#include "files/png_file.h"
#include "framework/platform_seams.h"
#include "resources/resource.h"
#include "tests/support/temporary_folder.h"
#include "tests/unit/fake_scene_fixture.h"
#include "ui/export_dialog.h"
#include "ui/look_commands.h"

namespace
{

// "漢字" and "café" as UTF-8.
#define CJK "\xE6\xBC\xA2\xE5\xAD\x97"
#define CAFE "caf\xC3\xA9"

BOOL WINAPI QuietBeep(UINT)
{
    return TRUE;
}

// A drop of one file as the shell makes it, the name in wide text.
HDROP MakeDrop(const std::string& strPath)
{
    wchar_t strWide[MAX_PATH];
    EXPECT_TRUE(Utf8ToWide(strPath.c_str(), strWide, MAX_PATH));
    const size_t nameBytes = (wcslen(strWide) + 2) * sizeof(wchar_t);
    HGLOBAL hDrop = GlobalAlloc(GHND, sizeof(DROPFILES) + nameBytes);
    DROPFILES* pDrop = static_cast<DROPFILES*>(GlobalLock(hDrop));
    pDrop->pFiles = sizeof(DROPFILES);
    pDrop->fWide = TRUE;
    memcpy(reinterpret_cast<BYTE*>(pDrop) + sizeof(DROPFILES), strWide, wcslen(strWide) * sizeof(wchar_t));
    GlobalUnlock(hDrop);
    return static_cast<HDROP>(hDrop);
}

class OpenSettingsTest : public SceneWindowOnFakeDeviceTest
{
protected:
    void SetUp() override
    {
        SceneWindowOnFakeDeviceTest::SetUp();
        settingsPasteSeams.messageBeep = QuietBeep;
        current = this;
        platformSeams.getOpenFileName = AnswerOpen;
        BringUp();
        ASSERT_FALSE(temporary.Path().empty());
        folder = temporary.Path(CJK);
        ASSERT_TRUE(CreateDirectoryUtf8(folder.c_str()));
    }

    void TearDown() override
    {
        platformSeams.getOpenFileName = GetOpenFileNameW;
        current = nullptr;
        settingsPasteSeams.messageBeep = MessageBeep;
        SceneWindowOnFakeDeviceTest::TearDown();
    }

    static BOOL WINAPI AnswerOpen(OPENFILENAMEW* pOpenFileName)
    {
        return Utf8ToWide(current->strAnswer.c_str(), pOpenFileName->lpstrFile, pOpenFileName->nMaxFile);
    }

    void Drop(const std::string& strPath)
    {
        SendMessageA(hWnd, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(strPath)), 0);
    }

    void Open(const std::string& strPath)
    {
        strAnswer = strPath;
        SendMessageA(hWnd, WM_COMMAND, MAKEWPARAM(IDM_OPEN_SETTINGS, 0), 0);
    }

    CTemporaryFolder temporary;
    std::string folder;
    std::string strAnswer;
    static inline OpenSettingsTest* current = nullptr;
};

TEST_F(OpenSettingsTest, ANameOutsideTheCodePageArrivesWholeAndShowsAQuestionMarkForEachCharacter)
{
    const std::string strMissing = folder + "\\" CJK CAFE ".png";
    Drop(strMissing);
    EXPECT_STREQ("Open settings: " CJK CAFE ".png could not be read", app.sceneReadout.Message());
    EXPECT_STREQ("Open settings: ??caf?.png could not be read", app.sceneReadout.ShownMessage());
    Open(folder + "\\" CAFE ".png");
    EXPECT_STREQ("Open settings: " CAFE ".png could not be read", app.sceneReadout.Message());
}

// Reads the picture through ReadPngFileText (files/png_file.cpp): passes
// once that reads a UTF-8 path through the wide calls.
TEST_F(OpenSettingsTest, APictureNamedOutsideTheCodePageOpensByTheDialogAndByADrop)
{
    // Written under a plain name and then given its own.
    const std::string strWritten = temporary.Path("written.png");
    const BYTE pixels[3 * 4] = {};
    const PngPicture picture = {2, 2, PNG_RGB8, pixels, 6};
    char strError[PNG_ERROR_SIZE] = "";
    ASSERT_EQ(S_OK, WritePngFile(strWritten.c_str(), picture, EXPORT_TEXT_KEYWORD,
                                 "tessaly look=wood scale=0.25 size=512", strError, sizeof(strError)))
        << strError;
    const std::string strPicture = folder + "\\" CAFE " " CJK ".png";
    ASSERT_TRUE(MoveFileUtf8(strWritten.c_str(), strPicture.c_str(), 0));

    Open(strPicture);
    EXPECT_STREQ("Settings opened from " CAFE " " CJK ".png", app.sceneReadout.Message());
    EXPECT_EQ(LookOfCommand(IDM_TEXTURE_WOOD), app.settings.textureLook);

    SendMessageA(hWnd, WM_COMMAND, MAKEWPARAM(IDM_TEXTURE_STONE, 0), 0);
    app.sceneReadout.SetMessage("");
    Drop(strPicture);
    EXPECT_STREQ("Settings opened from " CAFE " " CJK ".png", app.sceneReadout.Message());
    EXPECT_EQ(LookOfCommand(IDM_TEXTURE_WOOD), app.settings.textureLook);
}

// The next File > Export... opens on how the picture was exported; a
// picture whose line has no export fields leaves the choices alone.
TEST_F(OpenSettingsTest, AnExportedPictureSetsTheExportDialogsChoices)
{
    ForgetExportChoices();
    const struct
    {
        const char* name;
        const char* line;
        const char* choices; // the export fields' part of FormatExportLine afterwards
    } cases[] = {
        {"every field",
         "tessaly look=wood size=512 maps=colour,normal normal=down strength=0.5 detail=screen height=noise",
         "size=512 maps=colour,normal normal=down strength=0.5 detail=screen height=noise"},
        {"no export fields", "tessaly look=marble scale=2",
         "size=512 maps=colour,normal normal=down strength=0.5 detail=screen height=noise"},
        {"some of them, the rest kept", "tessaly look=stone maps=height size=2048",
         "size=2048 maps=height normal=down strength=0.5 detail=screen height=noise"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        const std::string strPicture = temporary.Path("exported.png");
        const BYTE pixels[3 * 4] = {};
        const PngPicture picture = {2, 2, PNG_RGB8, pixels, 6};
        char strError[PNG_ERROR_SIZE] = "";
        ASSERT_EQ(S_OK, WritePngFile(strPicture.c_str(), picture, EXPORT_TEXT_KEYWORD, test.line, strError,
                                     sizeof(strError)))
            << strError;
        Open(strPicture);
        EXPECT_STREQ("Settings opened from exported.png", app.sceneReadout.Message());
        char strLine[EXPORT_LINE_SIZE];
        FormatExportLine(ExportChoices(), strLine, sizeof(strLine));
        const char* pFields = strstr(strLine, " size=");
        ASSERT_NE(nullptr, pFields) << strLine;
        EXPECT_STREQ(test.choices, pFields + 1);
    }
    ForgetExportChoices();
}

} // namespace
