// Settings through the clipboard on the fake device and the real clipboard:
// Copy's text line beside the bitmap, Paste settings (Ctrl+V and the menu)
// applying a line with one regeneration, a clipboard held for a moment
// waited out as Copy does, every refused paste changing nothing but a beep
// and the message line, and Reset settings.
#include <windows.h>

#include <algorithm>
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>

#include "export/export_files.h"
#include "export/settings_clipboard.h"
#include "export/texture_clipboard.h"
#include "files/png_file.h"
#include "render/scene_grid.h"
#include "resources/resource.h"
#include "tests/support/clipboard_contents.h"
#include "tests/support/not_files.h"
#include "tests/support/temporary_folder.h"
#include "tests/unit/fake_scene_fixture.h"
#include "ui/look_commands.h"

namespace
{

// The tests send menu commands and keys to the window and read the result from the settings, the
// menu's check marks, the message line and the fake device's log. Settings text comes in by two
// ways, the real clipboard and the text inside a PNG file, and both are held to the same reading
// rules. Beeps, opens of the clipboard and the waits between them go through replaceable calls,
// which SetUp points at the counting functions here and TearDown points back. The counters are
// globals, so a test that counts from zero in a loop clears them itself.
std::vector<UINT> g_beeps;

// Keeps the kind of each beep in place of the sound, so a test can check both how many there were
// and which.
BOOL WINAPI CountingBeep(UINT uType)
{
    g_beeps.push_back(uType);
    return TRUE;
}

// Opens of the clipboard that another program's hold makes fail, and the
// waits between them, which pass at once.
int g_nRefusals = 0;
int g_nOpens = 0;
DWORD g_dwWaitedMs = 0;

// Fails while refusals are left and then opens the real clipboard. With g_nRefusals at 2 the first
// two calls fail, the third opens, and g_nOpens ends at 3. The error set is the one Windows gives
// when another window holds the clipboard.
BOOL WINAPI RefusingOpen(HWND hOwner)
{
    ++g_nOpens;
    if (g_nRefusals > 0)
    {
        --g_nRefusals;
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return OpenClipboard(hOwner);
}

void WINAPI CountingSleep(DWORD milliseconds)
{
    g_dwWaitedMs += milliseconds;
}

// Leaves only this text on the clipboard, as an editor puts it there.
void PutText(HWND hHolder, const std::wstring& text)
{
    // A failed ASSERT leaves only this helper; the test that called it runs on with the failure
    // noted. The open is the real one, so it is neither refused nor counted by RefusingOpen.
    ASSERT_TRUE(OpenClipboard(hHolder));
    ASSERT_TRUE(EmptyClipboard());
    // The closing zero is counted, since CF_UNICODETEXT has no length of its own: a text of 15
    // characters takes 32 bytes.
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    // SetClipboardData asks for memory that was allocated as moveable.
    HGLOBAL hText = GlobalAlloc(GMEM_MOVEABLE, bytes);
    ASSERT_NE(nullptr, hText);
    memcpy(GlobalLock(hText), text.c_str(), bytes);
    GlobalUnlock(hText);
    // Once this succeeds the system owns the memory and it must not be freed here; only after a
    // failure is it still the test's.
    if (!SetClipboardData(CF_UNICODETEXT, hText))
    {
        GlobalFree(hText);
        ADD_FAILURE() << "the test cannot set the clipboard";
    }
    CloseClipboard();
}

// Leaves the clipboard with no format at all, which a paste reports in other words than a text of
// no characters.
void EmptyTheClipboard(HWND hHolder)
{
    ASSERT_TRUE(OpenClipboard(hHolder));
    EmptyClipboard();
    CloseClipboard();
}

std::string LineOf(const SceneSettings& settings)
{
    char strLine[SETTINGS_LINE_SIZE];
    FormatSettingsLine(settings, strLine, sizeof(strLine));
    return strLine;
}

// An opaque colour that varies with the place: green from the row, blue from the column. Column
// 200 and row 100 give blue 400 % 256 = 144 and green 300 % 256 = 44, so 0xFF002C90.
DWORD Texel(UINT column, UINT row)
{
    return 0xFF000000u | ((row * 3 % 256) << 8) | (column * 2 % 256);
}

// Everything a paste or a reset may change.
struct SceneSnapshot
{
    SceneSettings settings;
    bool reliefMode, blendScene, wireframeFill, regenerateTexture;
    INT useVertexProgram;
};

// Brings up the scene with its first image already made and the log empty, so whatever a test
// finds in the log comes from its own steps.
class SettingsPasteTest : public SceneWindowOnFakeDeviceTest
{
protected:
    void SetUp() override
    {
        SceneWindowOnFakeDeviceTest::SetUp();
        g_beeps.clear();
        g_nRefusals = 0;
        g_nOpens = 0;
        g_dwWaitedMs = 0;
        // The replacements are in place before BringUp, so nothing in the scene's start can reach
        // the real beep or wait.
        settingsPasteSeams.messageBeep = CountingBeep;
        clipboardSeams.openClipboard = RefusingOpen;
        clipboardSeams.sleep = CountingSleep;
        app.animating = TRUE;

        BringUp();
        PaintTargetAtEndScene(Texel);
        Regenerate();
        FakeLog().Clear();
    }

    // The replaced calls are globals, which tests after this one in the same process would
    // otherwise still find pointing at the counters.
    void TearDown() override
    {
        settingsPasteSeams.messageBeep = MessageBeep;
        clipboardSeams.openClipboard = OpenClipboard;
        clipboardSeams.sleep = Sleep;
        SceneWindowOnFakeDeviceTest::TearDown();
    }

    // One step of the scene must both succeed and use up the request for a new image. Called after
    // a change, it brings the picture level with the settings.
    void Regenerate()
    {
        ASSERT_EQ(S_OK, app.AdvanceScene());
        ASSERT_FALSE(app.regenerateTexture);
    }

    // Noise passes begun since the log was cleared.
    static int NoisePasses()
    {
        const std::vector<std::string> names = FakeLog().Names("RenderToSurface");
        return static_cast<int>(std::count(names.begin(), names.end(), "BeginScene"));
    }

    // SendMessage returns only after the window has handled the command, so the result can be
    // checked on the next line. The zero in the high word marks the command as coming from a menu.
    void Command(UINT uCommand) { SendMessageA(hWnd, WM_COMMAND, MAKEWPARAM(uCommand, 0), 0); }

    bool Checked(UINT uCommand) const
    {
        return (GetMenuState(GetMenu(hWnd), uCommand, MF_BYCOMMAND) & MF_CHECKED) != 0;
    }

    SceneSnapshot Snapshot() const
    {
        SceneSnapshot snapshot;
        // Snapshots are compared with memcmp, so the gaps between the fields must not hold chance
        // bytes. This also asks that SceneSnapshot keeps to plain members: zeroing would break a
        // string or a vector.
        ZeroMemory(&snapshot, sizeof(snapshot));
        snapshot.settings = app.settings;
        snapshot.reliefMode = app.reliefMode;
        snapshot.blendScene = app.blendScene;
        snapshot.wireframeFill = app.wireframeFill;
        snapshot.regenerateTexture = app.regenerateTexture;
        snapshot.useVertexProgram = app.useVertexProgram;
        return snapshot;
    }
};

TEST_F(SettingsPasteTest, CopyPutsThePicturesSettingsAsTextBesideTheBitmap)
{
    Command(IDM_TEXTURE_MARBLE);
    PressKey('D');
    PressKey(VK_LEFT);
    // Octaves 1 to 8 are on at the start, so this key takes 4 out and the line reads
    // octaves=1235678.
    PressKey('4');
    Regenerate();
    Command(IDM_COPY_TEXTURE);
    ClipboardContents contents = ReadClipboard(hOther);
    EXPECT_TRUE(contents.bHasBitmap);
    EXPECT_EQ(
        "tessaly look=marble scale=0.53125 lacunarity=1.5 x=0.03125 y=0 z=0 octaves=1235678 seamless=off",
        contents.text);

    // Stopped, a change waits for its image; the copy is still of the last one.
    app.animating = FALSE;
    PressKey('D');
    Command(IDM_COPY_TEXTURE);
    contents = ReadClipboard(hOther);
    EXPECT_EQ(
        "tessaly look=marble scale=0.53125 lacunarity=1.5 x=0.03125 y=0 z=0 octaves=1235678 seamless=off",
        contents.text);
}

TEST_F(SettingsPasteTest, CtrlVAndTheMenuItemApplyEveryFieldNamedWithOneRegeneration)
{
    // Moves the lacunarity from 1.5 to 1.55, so that the check below can tell a kept value from
    // one set back to the start.
    PressKey('Y');
    PutText(hOther, L"tessaly look=wood scale=2 octaves=135 x=-0.5\r\n");
    EXPECT_TRUE(PressKey('V', true)) << "Ctrl+V is the paste's accelerator";
    EXPECT_EQ(1, app.useVertexProgram) << "V alone did not run";
    EXPECT_EQ(LookOfCommand(IDM_TEXTURE_WOOD), app.settings.textureLook);
    EXPECT_EQ(2.0f, app.settings.noiseScale) << "the line's scale, not the look's";
    EXPECT_EQ(1.55f, app.settings.lacunarity) << "not named: kept";
    EXPECT_EQ(-0.5f, app.settings.noiseOffset[0]);
    EXPECT_EQ(0.0f, app.settings.noiseOffset[1]);
    // Index 0 is octave 1, so octaves=135 sets the entries 0, 2 and 4. The field replaces the
    // whole set: octaves 2, 4, 6, 7 and 8 were on and are now off.
    const bool expected[9] = {true, false, true, false, true, false, false, false, false};
    EXPECT_EQ(0, memcmp(expected, app.settings.octaveEnabled, sizeof(expected)));
    EXPECT_TRUE(Checked(IDM_TEXTURE_WOOD));
    EXPECT_FALSE(Checked(IDM_TEXTURE_STONE));
    EXPECT_TRUE(g_beeps.empty());
    EXPECT_STREQ("Settings pasted", app.sceneReadout.Message());

    EXPECT_TRUE(app.regenerateTexture);
    Regenerate();
    EXPECT_EQ(1, NoisePasses()) << FakeLog().Dump();
    // S_FALSE tells that the scene had nothing left to make, so the paste did not ask for a second
    // image.
    EXPECT_EQ(S_FALSE, app.AdvanceScene());

    // The menu item does the same; a key then clears the message.
    PutText(hOther, L"TESSALY LOOK=CLOUDS SEAMLESS=On");
    Command(IDM_PASTE_SETTINGS);
    EXPECT_EQ(LookOfCommand(IDM_TEXTURE_CLOUDS), app.settings.textureLook);
    EXPECT_TRUE(app.settings.seamless);
    EXPECT_TRUE(Checked(IDM_SEAMLESS));
    // The second line names no scale, so the 2 of the first paste stays although the look has
    // changed.
    EXPECT_EQ(2.0f, app.settings.noiseScale);
    EXPECT_TRUE(Checked(IDM_TEXTURE_CLOUDS));
    EXPECT_FALSE(Checked(IDM_TEXTURE_WOOD));
    PressKey('V');
    EXPECT_EQ(0, app.useVertexProgram) << "V alone is the vertex-program key";
    EXPECT_STREQ("", app.sceneReadout.Message());
    EXPECT_TRUE(g_beeps.empty());
}

TEST_F(SettingsPasteTest, TheLineOfAnExportedFilePastesItsPicturesSettings)
{
    // The words from size to detail describe the export and not the scene. The paste has to accept
    // them without a refusal and take only the look, the scale and seamless.
    PutText(hOther, L"tessaly look=marble scale=3 seamless=on size=2048 maps=colour,height normal=down "
                    L"strength=2 detail=texel");
    Command(IDM_PASTE_SETTINGS);
    EXPECT_STREQ("Settings pasted", app.sceneReadout.Message());
    EXPECT_TRUE(g_beeps.empty());
    EXPECT_EQ(LookOfCommand(IDM_TEXTURE_MARBLE), app.settings.textureLook);
    EXPECT_EQ(3.0f, app.settings.noiseScale);
    EXPECT_TRUE(app.settings.seamless);
}

// A PNG of the export's kind in the test's temporary folder: with the text
// when strText is given.
std::string WritePicture(const char* strName, const char* strText)
{
    char strTemp[MAX_PATH] = "";
    GetTempPathA(sizeof(strTemp), strTemp);
    const std::string strPath = std::string(strTemp) + strName;
    // Two rows of two RGB pixels, 6 bytes a row and 12 in all, all zero: the picture itself does
    // not matter, only the text it carries.
    const BYTE pixels[3 * 4] = {};
    const PngPicture picture = {2, 2, PNG_RGB8, pixels, 6};
    char strError[PNG_ERROR_SIZE] = "";
    // The keyword goes with the text, so a NULL strText writes a picture with neither. This is an
    // EXPECT because gtest's ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(S_OK, WritePngFile(strPath.c_str(), picture, strText ? EXPORT_TEXT_KEYWORD : NULL, strText,
                                 strError, sizeof(strError)))
        << strError;
    // The file stays on the disk; the caller deletes it.
    return strPath;
}

TEST_F(SettingsPasteTest, OpenSettingsAppliesThePicturesLineByThePasteRules)
{
    // Settings other than the start values, so that a field the line leaves
    // out shows whether it kept the current value.
    Command(IDM_TEXTURE_MARBLE);
    for (UINT vk : std::vector<UINT>{'Y', VK_UP, '4', 'T'})
    {
        PressKey(vk);
    }
    Regenerate();
    // Starts from the current settings and changes just the three fields the line names. Comparing
    // whole lines below then shows both that those were set and that the others were left alone.
    SceneSettings expected = app.settings;
    ASSERT_NE(LineOf(StartSceneSettings()), LineOf(expected));
    expected.textureLook = LookOfCommand(IDM_TEXTURE_WOOD);
    expected.noiseScale = 0.25f;
    expected.noiseOffset[0] = 1.0f;

    const std::string strGood = WritePicture(
        "tessaly-open-good.png", "tessaly look=wood scale=0.25 x=1 size=512 maps=colour detail=screen");
    app.settingsCommands.ApplySettingsFromPicture(strGood.c_str());
    EXPECT_STREQ("Settings opened from tessaly-open-good.png", app.sceneReadout.Message());
    EXPECT_EQ(LineOf(expected), LineOf(app.settings)) << "every field named, the others as they were";
    EXPECT_TRUE(Checked(IDM_TEXTURE_WOOD));
    EXPECT_FALSE(Checked(IDM_TEXTURE_MARBLE));
    EXPECT_TRUE(Checked(IDM_SEAMLESS));
    EXPECT_TRUE(g_beeps.empty());

    // Each refusal changes nothing, beeps and says why.
    const SceneSettings before = app.settings;
    const std::string strPlain = WritePicture("tessaly-open-plain.png", NULL);
    const std::string strBad = WritePicture("tessaly-open-bad.png", "tessaly look=granite size=512");
    char strTemp[MAX_PATH] = "";
    GetTempPathA(sizeof(strTemp), strTemp);
    const std::string strText = std::string(strTemp) + "tessaly-open-text.png";
    HANDLE hFile = CreateFileA(strText.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    DWORD dwWritten = 0;
    // The 13 bytes are the letters without a closing zero. The name ends in .png, so the refusal
    // has to come from what the file holds.
    WriteFile(hFile, "not a picture", 13, &dwWritten, NULL);
    CloseHandle(hFile);
    const struct
    {
        std::string path;
        const char* message;
    } refusals[] = {
        {strPlain, "Open settings: tessaly-open-plain.png carries no settings"},
        {strBad, "Open settings: tessaly-open-bad.png: unknown look 'granite'"},
        {strText, "Open settings: tessaly-open-text.png is not a PNG picture, or it is damaged"},
        {std::string(strTemp) + "tessaly-no-such-file.png",
         "Open settings: tessaly-no-such-file.png could not be read"},
    };
    // Beeps are cleared for each file, so exactly one belongs to each refusal. The last path names
    // a file that is never made, which is why the deleting loop below leaves it out.
    for (const auto& refusal : refusals)
    {
        SCOPED_TRACE(refusal.path);
        g_beeps.clear();
        app.settingsCommands.ApplySettingsFromPicture(refusal.path.c_str());
        EXPECT_STREQ(refusal.message, app.sceneReadout.Message());
        EXPECT_EQ(1u, g_beeps.size());
        EXPECT_EQ(0, memcmp(&before, &app.settings, sizeof(before)));
    }
    for (const std::string& strPath : {strGood, strPlain, strBad, strText})
    {
        DeleteFileA(strPath.c_str());
    }
}

TEST_F(SettingsPasteTest, OpenSettingsRefusesWhatIsNoFileOnADiskAtOnceAndAHugeFileUnread)
{
    CTemporaryFolder folder;
    CNotFiles notFiles(folder.Path());
    std::vector<NotAFile> cases = notFiles.Cases();
    // Larger than any picture the program writes, and never read.
    ASSERT_TRUE(MakeSparseFile(folder.Path("huge.png"), 1LL << 32));
    // The file is 1 << 32 bytes, 4 GB, against the limit of 64 MB named in the refusal. It is
    // sparse, so it need not take that space on the disk.
    cases.push_back(
        {"a huge file", folder.Path("huge.png"), "huge.png is larger than 64 MB and is not read"});
    PressKey('T');
    // Moves the settings off their start values first, so a refusal that put the start values back
    // would show in the comparison.
    const SceneSnapshot before = Snapshot();
    for (const NotAFile& notFile : cases)
    {
        SCOPED_TRACE(notFile.kind);
        g_beeps.clear();
        CallOrEndTheTest(notFile.kind,
                         [&] { app.settingsCommands.ApplySettingsFromPicture(notFile.path.c_str()); });
        EXPECT_EQ("Open settings: " + notFile.reason, app.sceneReadout.Message());
        EXPECT_EQ(1u, g_beeps.size());
        const SceneSnapshot after = Snapshot();
        EXPECT_EQ(0, memcmp(&before, &after, sizeof(before)));
    }
}

TEST_F(SettingsPasteTest, OpenSettingsTakesAsLongATextAsPasteAndRefusesALongerOneAsTooLong)
{
    CTemporaryFolder folder;
    const std::string strTooLong = "the text is longer than 4096 characters";
    // "tessaly scale=2" has 15 characters, so the spaces fill the text up to exactly
    // SETTINGS_TEXT_LIMIT, the longest that is still read. One more space gives the first refused
    // length.
    const std::string strPadded = "tessaly scale=2" + std::string(SETTINGS_TEXT_LIMIT - 15, ' ');
    // The word of 700 letters lies within the limit, so it is refused for its form and not its
    // length, and the message quotes only its first 20 letters. In the long text the x=1 stands
    // beyond the limit: it must bring the refusal and not be dropped in silence.
    const struct
    {
        const char* name;
        std::string text;
        std::string reason; // "" when the settings open
    } cases[] = {
        {"as long as a line may be", strPadded, ""},
        {"a long word within the limit", "tessaly scale=3 " + std::string(700, 'a'),
         "'" + std::string(20, 'a') + "' is not name=value"},
        {"one character too many", strPadded + " ", strTooLong},
        {"two characters too many", strPadded + "  ", strTooLong},
        {"a long text", strPadded + std::string(5000, ' ') + "x=1", strTooLong},
        {"one long word", std::string(5000, 'x'), strTooLong},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        const std::string strPath = folder.Path("long.png");
        const BYTE pixels[3 * 4] = {};
        const PngPicture picture = {2, 2, PNG_RGB8, pixels, 6};
        char strError[PNG_ERROR_SIZE] = "";
        ASSERT_EQ(S_OK, WritePngFile(strPath.c_str(), picture, EXPORT_TEXT_KEYWORD, testCase.text.c_str(),
                                     strError, sizeof(strError)))
            << strError;
        // Set directly and not by a command, so each case starts with scale 1 and the 2 of an
        // earlier case cannot pass for its own.
        app.settings = StartSceneSettings();
        g_beeps.clear();
        app.settingsCommands.ApplySettingsFromPicture(strPath.c_str());
        if (testCase.reason.empty())
        {
            EXPECT_STREQ("Settings opened from long.png", app.sceneReadout.Message());
            EXPECT_EQ(2.0f, app.settings.noiseScale);
        }
        else
        {
            EXPECT_EQ("Open settings: long.png: " + testCase.reason, app.sceneReadout.Message());
            EXPECT_EQ(1u, g_beeps.size());
            EXPECT_EQ(LineOf(StartSceneSettings()), LineOf(app.settings));
        }

        // The same text pasted: the same rule, in the same words.
        std::wstring wideText(testCase.text.begin(), testCase.text.end());
        // The texts are plain ASCII, so widening them character by character above gives the same
        // text.
        PutText(hOther, wideText);
        // Undoes what opening the picture set, so that the paste starts from the same settings as
        // the file did.
        app.settings = StartSceneSettings();
        Command(IDM_PASTE_SETTINGS);
        EXPECT_EQ(testCase.reason.empty() ? "Settings pasted" : "Paste settings: " + testCase.reason,
                  app.sceneReadout.Message());
    }
}

TEST_F(SettingsPasteTest, AClipboardHeldForAMomentIsWaitedOutAsCopyDoes)
{
    struct HoldCase
    {
        const char* name;
        int refusals;
        int opens;
        DWORD waitedMs;
        const char* message;
    };
    // There are at most six tries with a wait between one and the next, so five waits that add up
    // to 50 ms. Five refusals use all the waits and the sixth try opens; six refusals wait no
    // longer, since no wait follows the last try.
    const HoldCase cases[] = {
        {"free", 0, 1, 0, "Settings pasted"},
        {"held for five tries", 5, 6, 50, "Settings pasted"},
        {"held for all six tries", 6, 6, 50, "Paste settings: the clipboard is held by another program"},
    };
    for (const HoldCase& hold : cases)
    {
        SCOPED_TRACE(hold.name);
        app.settings = StartSceneSettings();
        // The text is put there before the refusals and the counters are set, so the counts below
        // belong to the paste alone.
        PutText(hOther, L"tessaly scale=2");
        g_nRefusals = hold.refusals;
        g_nOpens = 0;
        g_dwWaitedMs = 0;
        g_beeps.clear();
        Command(IDM_PASTE_SETTINGS);
        EXPECT_EQ(hold.opens, g_nOpens);
        EXPECT_EQ(hold.waitedMs, g_dwWaitedMs) << "about 50 ms in all, as Copy waits";
        EXPECT_STREQ(hold.message, app.sceneReadout.Message());
        // A refused paste leaves the scale at its start value of 1 and beeps once; one that got
        // through sets 2 without a beep.
        const bool bPasted = hold.refusals < 6;
        EXPECT_EQ(bPasted ? 2.0f : 1.0f, app.settings.noiseScale);
        EXPECT_EQ(bPasted ? 0u : 1u, g_beeps.size());
        // Also asked after the refused paste: in no case may the clipboard stay open, since that
        // would lock out other programs.
        EXPECT_EQ(nullptr, GetOpenClipboardWindow()) << "closed again";
    }
}

TEST_F(SettingsPasteTest, ARefusedPasteChangesNothingBeepsAndSaysWhy)
{
    // The look and the key give the scene a state other than the start, so a refusal that reset
    // anything would be seen.
    Command(IDM_TEXTURE_MARBLE);
    PressKey('W');
    Regenerate();
    struct Refusal
    {
        const char* name;
        std::wstring text; // empty: no text on the clipboard at all
        bool bHeldOpen;
        const char* message;
    };
    // L"" stands for an emptied clipboard, while the wstring of one zero character is not empty()
    // and so goes through PutText as a text that ends at once. The letter beyond ASCII comes back
    // as '?' in the message. The last text has 15 + 4985 = 5000 characters. The line with scale=2
    // before a bad look shows that a fault later in the line also keeps the fields before it from
    // being applied.
    const Refusal refusals[] = {
        {"no text", L"", false, "Paste settings: there is no text on the clipboard"},
        {"held open by another program", L"tessaly scale=2", true,
         "Paste settings: the clipboard is held by another program"},
        {"an empty text", std::wstring(L"\0", 1), false, "Paste settings: the text is empty"},
        {"other words", L"hello tessaly", false, "Paste settings: the text does not start with tessaly"},
        {"an unknown look", L"tessaly scale=2 look=granite", false, "Paste settings: unknown look 'granite'"},
        {"a letter beyond ASCII", L"tessaly look=st\u00f6ne", false, "Paste settings: unknown look 'st?ne'"},
        {"the lacunarity at 1", L"tessaly lacunarity=1.0", false,
         "Paste settings: lacunarity: '1.0' is not above 1"},
        {"a repeated octave", L"tessaly octaves=1223", false, "Paste settings: octaves: 2 appears twice"},
        {"a field twice", L"tessaly x=1 x=1", false, "Paste settings: x is given twice"},
        {"5000 characters", L"tessaly scale=2" + std::wstring(4985, L' '), false,
         "Paste settings: the text is longer than 4096 characters"},
    };
    const SceneSnapshot before = Snapshot();
    size_t nBeeps = 0;
    for (const Refusal& refusal : refusals)
    {
        SCOPED_TRACE(refusal.name);
        if (refusal.text.empty())
        {
            EmptyTheClipboard(hOther);
        }
        else
        {
            PutText(hOther, refusal.text);
        }
        if (refusal.bHeldOpen)
        {
            // Here the hold is a real one by another window, not a counted refusal, so it lasts
            // through every try of the paste.
            ASSERT_TRUE(OpenClipboard(hOther));
        }
        FakeLog().Clear();
        Command(IDM_PASTE_SETTINGS);
        if (refusal.bHeldOpen)
        {
            // Let go before the checks and the next case, whose PutText has to open the clipboard
            // itself.
            CloseClipboard();
        }
        const SceneSnapshot after = Snapshot();
        EXPECT_EQ(0, memcmp(&before, &after, sizeof(before)));
        EXPECT_TRUE(Checked(IDM_TEXTURE_MARBLE));
        // A refused paste makes no call to the device at all, so no image is drawn again.
        EXPECT_TRUE(FakeLog().calls.empty()) << FakeLog().Dump();
        // Beeps are not cleared between the cases, so the total grows by one with each. A wrong
        // count ends the test, as it would put every later count out too.
        ASSERT_EQ(++nBeeps, g_beeps.size());
        EXPECT_EQ(static_cast<UINT>(MB_ICONWARNING), g_beeps.back());
        EXPECT_STREQ(refusal.message, app.sceneReadout.Message());
        EXPECT_EQ(nullptr, GetOpenClipboardWindow()) << "closed again";
    }
}

TEST_F(SettingsPasteTest, ResetPutsEverySettingTheKeysChangeBackWithOneRegeneration)
{
    Command(IDM_TEXTURE_MARBLE);
    for (UINT vk :
         std::vector<UINT>{'D', 'Y', 'H', 'H', VK_RIGHT, VK_UP, 'A', '9', '1', 'F', 'W', 'N', 'V', 'T'})
    {
        PressKey(vk);
    }
    Regenerate();
    // These make sure that the keys did move the values; otherwise the checks after the reset
    // could hold without a reset.
    ASSERT_EQ(0, app.useVertexProgram);
    ASSERT_TRUE(app.wireframeFill);
    ASSERT_TRUE(app.settings.seamless);
    FakeLog().Clear();

    Command(IDM_RESET_SETTINGS);

    EXPECT_EQ(LookOfCommand(IDM_TEXTURE_STONE), app.settings.textureLook);
    EXPECT_TRUE(Checked(IDM_TEXTURE_STONE));
    EXPECT_FALSE(Checked(IDM_TEXTURE_MARBLE));
    EXPECT_EQ(1.0f, app.settings.noiseScale);
    EXPECT_EQ(1.5f, app.settings.lacunarity);
    for (float offset : app.settings.noiseOffset)
    {
        EXPECT_EQ(0.0f, offset);
    }
    // The start has octaves 1 to 8 on and 9, the last entry, off.
    const bool expected[9] = {true, true, true, true, true, true, true, true, false};
    EXPECT_EQ(0, memcmp(expected, app.settings.octaveEnabled, sizeof(expected)));
    EXPECT_TRUE(app.reliefMode);
    EXPECT_FALSE(app.settings.seamless);
    EXPECT_FALSE(Checked(IDM_SEAMLESS));
    EXPECT_FALSE(app.blendScene);
    EXPECT_FALSE(app.wireframeFill);
    // The flag alone would leave the device drawing lines; the log shows that the fill mode was
    // set back there as well.
    EXPECT_TRUE(FakeLog().Contains("SetRenderState", {D3DRS_FILLMODE, D3DFILL_SOLID}));
    EXPECT_EQ(1, app.useVertexProgram);
    EXPECT_STREQ("using vertex shader 0", app.overlay.StatusText());
    EXPECT_STREQ("Settings reset to the start values", app.sceneReadout.Message());
    EXPECT_TRUE(g_beeps.empty());

    EXPECT_TRUE(app.regenerateTexture);
    // The reset's own device calls are dropped, so the count below is of the new image only: many
    // settings went back, yet one noise pass serves them all.
    FakeLog().Clear();
    Regenerate();
    EXPECT_EQ(1, NoisePasses());
    EXPECT_EQ(S_FALSE, app.AdvanceScene());
}

} // namespace
