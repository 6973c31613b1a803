// Texture > Presets in the scene on the fake device, behind a window with the
// program's menu: a preset chosen gives exactly its settings line and one
// step for Undo; the user's file read at the start and again as the Texture
// menu opens, a skipped line told once; Save preset through its dialog and
// Delete preset after its question, both on a folder of the test's own.
#include <windows.h>

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "picture/settings_text.h"
#include "resources/resource.h"
#include "tests/support/fakes/scoped_platform_seams.h"
#include "tests/support/temporary_folder.h"
#include "tests/unit/dialog_driver.h"
#include "tests/unit/fake_scene_fixture.h"
#include "ui/look_commands.h"
#include "ui/preset_menu.h"

namespace
{

DWORD Texel(UINT column, UINT row)
{
    return 0xFF000000u | ((row * 7 % 256) << 8) | (column * 3 % 256);
}

std::string LineOf(const SceneSettings& settings)
{
    char strLine[SETTINGS_LINE_SIZE];
    FormatSettingsLine(settings, strLine, sizeof(strLine));
    return strLine;
}

const char SOFT_CLOUDS[] =
    "tessaly look=clouds scale=2.5 lacunarity=1.5 x=0 y=0 z=0 octaves=1234 seamless=off";
// The first user preset's command, after the seven built-in ones.
const UINT FIRST_USER_PRESET = IDM_PRESET_FIRST + 7;

class PresetCommandsTest : public SceneWindowOnFakeDeviceTest
{
protected:
    void SetUp() override
    {
        SceneWindowOnFakeDeviceTest::SetUp();
        strPath = folder.Path("presets.txt");
    }

    // The program's start with this file (none when strFile is NULL).
    void StartWith(const char* strFile)
    {
        if (strFile)
        {
            ASSERT_TRUE(WriteWholeFile(strPath, strFile));
        }
        app.presetCommands.SetFilePath(strPath.c_str());
        app.animating = TRUE;
        BringUp();
        PaintTargetAtEndScene(Texel);
        Regenerate();
    }

    // The picture drawn again, when anything changed since the last one.
    void Regenerate()
    {
        if (!app.regenerateTexture)
        {
            return;
        }
        ASSERT_EQ(S_OK, app.AdvanceScene());
        ASSERT_FALSE(app.regenerateTexture);
    }

    void Command(UINT uCommand) { SendMessageA(hWnd, WM_COMMAND, MAKEWPARAM(uCommand, 0), 0); }
    void Key(UINT vk) { SendMessageA(hWnd, WM_KEYDOWN, vk, 1); }

    // The platform's word that a popup of the menu bar is about to open.
    void OpenPopup(int position)
    {
        SendMessageA(hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(GetSubMenu(GetMenu(hWnd), position)),
                     MAKELPARAM(position, FALSE));
    }
    void OpenTextureMenu() { OpenPopup(1); }

    // The names the Presets menu lists, separators as "-", and Delete
    // preset's after a "|".
    std::string MenuNames() const
    {
        HMENU hPresets = FindPresetsMenu(GetMenu(hWnd));
        std::string strNames;
        for (int k = 0; k < GetMenuItemCount(hPresets); ++k)
        {
            char strText[128] = "";
            GetMenuStringA(hPresets, static_cast<UINT>(k), strText, sizeof(strText), MF_BYPOSITION);
            HMENU hSub = GetSubMenu(hPresets, k);
            if (hSub)
            {
                strNames += "|";
                for (int j = 0; j < GetMenuItemCount(hSub); ++j)
                {
                    GetMenuStringA(hSub, static_cast<UINT>(j), strText, sizeof(strText), MF_BYPOSITION);
                    strNames += std::string(strText) + ";";
                }
                continue;
            }
            strNames += *strText ? std::string(strText) + ";" : "-";
        }
        return strNames;
    }

    std::string Message() const { return app.sceneReadout.Message() ? app.sceneReadout.Message() : ""; }
    std::string File() const { return ReadWholeFile(strPath); }

    ScopedPlatformSeams seams;
    CTemporaryFolder folder{"preset_commands_test"};
    std::string strPath;
};

const char BUILT_INS[] = "Stone;Clouds;Marble;Wood;Seamless stone;Smooth clouds;Broad grain;-";

} // namespace

TEST_F(PresetCommandsTest, APresetGivesExactlyItsSettingsLineAndOneStepForUndo)
{
    StartWith((std::string("Soft clouds: ") + SOFT_CLOUDS + "\r\n").c_str());
    // Settings far from any preset's: every field must be the preset's after.
    for (UINT vk : {UINT('D'), UINT('3'), UINT('T'), UINT('Y'), UINT(VK_LEFT), UINT('A')})
    {
        Key(vk);
    }
    Regenerate();
    const std::string strBefore = LineOf(app.settings);
    const struct
    {
        UINT command;
        const char* name;
        std::string line;
    } cases[] = {
        {FIRST_USER_PRESET, "Soft clouds", SOFT_CLOUDS},
        {IDM_PRESET_FIRST + 2, "Marble",
         "tessaly look=marble scale=0.5 lacunarity=1.5 x=0 y=0 z=0 octaves=12345678 seamless=off"},
        {IDM_PRESET_FIRST + 4, "Seamless stone",
         "tessaly look=stone scale=2 lacunarity=1.5 x=0 y=0 z=0 octaves=12345678 seamless=on"},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        // Back to the changed settings first, by Undo itself.
        while (LineOf(app.settings) != strBefore && app.settingsChanges.History().CanUndo())
        {
            Command(IDM_UNDO);
        }
        ASSERT_EQ(LineOf(app.settings), strBefore);
        Regenerate();
        const size_t steps = app.settingsChanges.History().UndoSteps();

        Command(testCase.command);
        EXPECT_EQ(LineOf(app.settings), testCase.line);
        EXPECT_EQ(Message(), std::string("Preset ") + testCase.name);
        EXPECT_TRUE(app.regenerateTexture);
        EXPECT_EQ(app.settingsChanges.History().UndoSteps(), steps + 1) << "one step";
        HMENU hMenu = GetMenu(hWnd);
        EXPECT_EQ((GetMenuState(hMenu, CommandOfLook(app.settings.textureLook), MF_BYCOMMAND) & MF_CHECKED) !=
                      0,
                  true);
        EXPECT_EQ((GetMenuState(hMenu, IDM_SEAMLESS, MF_BYCOMMAND) & MF_CHECKED) != 0, app.settings.seamless);
        EXPECT_FALSE(GetMenuState(hMenu, IDM_UNDO, MF_BYCOMMAND) & MF_GRAYED);
        Regenerate();

        Command(IDM_UNDO);
        EXPECT_EQ(LineOf(app.settings), strBefore) << "Undo takes the whole preset back";
    }
    // A command past the last preset changes nothing.
    Command(FIRST_USER_PRESET + 1);
    EXPECT_EQ(LineOf(app.settings), strBefore);
}

TEST_F(PresetCommandsTest, TheFileIsReadAtTheStartAndAgainAsTheTextureMenuOpens)
{
    StartWith("# mine\r\nSoft clouds: tessaly look=clouds\r\nBroken: tessaly scale=x\r\nnothing here\r\n");
    EXPECT_EQ(Message(), "presets.txt line 3 skipped: scale: 'x' is not a number (and 1 more)");
    EXPECT_EQ(MenuNames(), std::string(BUILT_INS) + "Soft clouds;-&Save preset...;|Soft clouds;");

    // Told once: the menu opening again over the same file says nothing.
    app.sceneReadout.SetMessage(NULL);
    OpenTextureMenu();
    EXPECT_EQ(Message(), "");

    ASSERT_TRUE(WriteWholeFile(strPath, "Soft clouds: tessaly look=clouds\r\nDunes: tessaly scale=3\r\n"));
    OpenPopup(0);
    EXPECT_EQ(MenuNames(), std::string(BUILT_INS) + "Soft clouds;-&Save preset...;|Soft clouds;")
        << "the File menu reads nothing";
    OpenTextureMenu();
    EXPECT_EQ(MenuNames(), std::string(BUILT_INS) + "Soft clouds;Dunes;-&Save preset...;|Soft clouds;Dunes;");
    EXPECT_EQ(Message(), "") << "nothing skipped";
    Command(FIRST_USER_PRESET + 1);
    EXPECT_EQ(LineOf(app.settings),
              "tessaly look=stone scale=3 lacunarity=1.5 x=0 y=0 z=0 octaves=12345678 seamless=off");

    // The file gone: no presets of the user's, and no word of it.
    ASSERT_TRUE(DeleteFileA(strPath.c_str()));
    app.sceneReadout.SetMessage(NULL);
    OpenTextureMenu();
    EXPECT_EQ(MenuNames(), std::string(BUILT_INS) + "&Save preset...;|");
    EXPECT_TRUE(GetMenuState(FindPresetsMenu(GetMenu(hWnd)), 9, MF_BYPOSITION) & MF_GRAYED)
        << "Delete preset";
    EXPECT_EQ(Message(), "");
}

TEST_F(PresetCommandsTest, SavePresetWritesTheCurrentSettingsLineUnderTheNameGiven)
{
    StartWith(NULL);
    EXPECT_EQ(Message(), "") << "a missing file is no news";
    Command(IDM_TEXTURE_WOOD);
    Key('T');
    const std::string strLine = LineOf(app.settings);

    std::vector<std::string> suggestions;
    auto saveAs = [&](const char* strName) {
        ScopedDialogDriver driver([&](HWND hDlg) {
            char strText[64] = "";
            GetDlgItemTextA(hDlg, IDC_PRESET_NAME, strText, sizeof(strText));
            suggestions.push_back(strText);
            SetDlgItemTextA(hDlg, IDC_PRESET_NAME, strName);
            SendDlgItemMessageA(hDlg, IDOK, BM_CLICK, 0, 0);
        });
        Command(IDM_SAVE_PRESET);
        EXPECT_EQ(driver.dialogsSeen, 1);
    };
    saveAs("Tiled wood");
    EXPECT_EQ(File(), "Tiled wood: " + strLine + "\r\n");
    EXPECT_EQ(Message(), "Preset Tiled wood saved");
    EXPECT_EQ(MenuNames(), std::string(BUILT_INS) + "Tiled wood;-&Save preset...;|Tiled wood;");

    // Saving again suggests the name just saved, and replaces it after the
    // question.
    Key('D');
    seams.messageBoxResult = IDYES;
    saveAs("Tiled wood");
    EXPECT_EQ(File(), "Tiled wood: " + LineOf(app.settings) + "\r\n");
    ASSERT_EQ(seams.messageBoxes.size(), 1u);
    EXPECT_EQ(seams.messageBoxes[0].text, "Replace the preset Tiled wood?");

    // After a built-in, the look's name with a number no preset has.
    const std::string strTiled = File();
    Command(IDM_PRESET_FIRST);
    saveAs("Grey");
    EXPECT_EQ(suggestions, (std::vector<std::string>{"Wood 2", "Tiled wood", "Stone 2"}));
    EXPECT_EQ(File(), strTiled + "Grey: " + LineOf(app.settings) + "\r\n");
    // Cancel writes nothing.
    const std::string strFile = File();
    {
        ScopedDialogDriver driver([](HWND hDlg) { SendDlgItemMessageA(hDlg, IDCANCEL, BM_CLICK, 0, 0); });
        Command(IDM_SAVE_PRESET);
    }
    EXPECT_EQ(File(), strFile);
}

TEST_F(PresetCommandsTest, DeletePresetAsksFirstAndTakesOutOnlyThatLine)
{
    const std::string strFile = "# kept\r\nA: tessaly scale=2\r\nodd line\r\nB: tessaly scale=3\r\n";
    StartWith(strFile.c_str());
    const UINT DELETE_A = IDM_DELETE_PRESET_FIRST;

    seams.messageBoxResult = IDNO;
    app.sceneReadout.SetMessage(NULL);
    Command(DELETE_A);
    EXPECT_EQ(File(), strFile);
    EXPECT_EQ(Message(), "");
    ASSERT_EQ(seams.messageBoxes.size(), 1u);
    EXPECT_EQ(seams.messageBoxes[0].text, "Delete the preset A?");
    EXPECT_EQ(seams.messageBoxes[0].caption, "scene");
    EXPECT_EQ(seams.messageBoxes[0].hWnd, hWnd);
    EXPECT_EQ(seams.messageBoxes[0].type, UINT(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2));

    seams.messageBoxResult = IDYES;
    Command(DELETE_A);
    EXPECT_EQ(File(), "# kept\r\nodd line\r\nB: tessaly scale=3\r\n");
    EXPECT_EQ(Message(), "Preset A deleted");
    EXPECT_EQ(MenuNames(), std::string(BUILT_INS) + "B;-&Save preset...;|B;");
    // The settings are no step of Undo's: a file is not a setting.
    EXPECT_FALSE(app.settingsChanges.History().CanUndo());
    EXPECT_EQ(seams.messageBoxes.size(), 2u);

    // The built-ins have no Delete command, and one past the list does nothing.
    Command(IDM_DELETE_PRESET_FIRST + 1);
    EXPECT_EQ(seams.messageBoxes.size(), 2u);
}
