// The Save preset dialog, opened for real from the program's resources over a
// visible owner and driven from the test's own thread as a user would: the
// suggestion it opens on, good and bad names, the question before a user's
// preset is replaced, a full menu, its keys and its layout.
#include <windows.h>

#include <functional>
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>

#include "framework/platform_seams.h"
#include "resources/resource.h"
#include "tests/support/fakes/scoped_platform_seams.h"
#include "tests/support/temporary_folder.h"
#include "tests/unit/dialog_driver.h"
#include "ui/preset_dialog.h"
#include "ui/preset_menu.h"

namespace
{

// Opens the Save preset dialog over a real owner window and plays the user's part from inside it.
// The fixture writes a presets file, loads it and hands the loaded presets to
// ShowSavePresetDialog. That call does not return until the dialog closes, so each test passes its
// clicks and keys to Show as a lambda, which the driver runs on the open dialog. What can be seen
// only while the dialog is open is copied into locals or fixture members and checked afterwards.
// Message boxes do not appear: seams records them and answers with messageBoxResult, which must be
// set before the click that raises the question.
const char OWNER_CLASS[] = "PresetDialogTestOwner";
const char OWNER_TITLE[] = "Tessaly: Texture Generator ";
// The name rule's box is compared word for word, so a change of the wording or of the limit of 40
// has to be made here too.
const char NAME_RULE[] =
    "A preset's name has 1 to 40 characters, without ':' or control characters, and does "
    "not start with '#', which marks a note in the presets file.";
const UINT QUESTION_TYPE = MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2;

std::string NameText(HWND hDlg)
{
    // Far larger than the 40 characters a name may have, so the overlong name of 41 is read back
    // whole and its selection can be compared by length.
    char strText[256] = "";
    GetDlgItemTextA(hDlg, IDC_PRESET_NAME, strText, sizeof(strText));
    return strText;
}

// Whether the focus is in the name field with its whole text selected, so
// that one key replaces it.
bool NameSelectedWithFocus(HWND hDlg)
{
    // 99 is a value that cannot pass: if the field did not answer, dwStart would stay 99 and the
    // check for 0 would fail. With "Stone 2" wholly selected the message gives 0 and 7, and 7 is
    // the text's length. An empty field gives 0 and 0 and counts as selected.
    DWORD dwStart = 99, dwEnd = 99;
    SendDlgItemMessageA(hDlg, IDC_PRESET_NAME, EM_GETSEL, reinterpret_cast<WPARAM>(&dwStart),
                        reinterpret_cast<LPARAM>(&dwEnd));
    // GetFocus sees only windows of the calling thread, so this works because the dialog runs on
    // the test's own thread.
    return GetDlgCtrlID(GetFocus()) == IDC_PRESET_NAME && dwStart == 0 && dwEnd == NameText(hDlg).size();
}

class PresetDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        hOwner = MakeDialogOwner(OWNER_CLASS, OWNER_TITLE);
        ASSERT_NE(hOwner, nullptr);
        // Dunes is the one user's preset a test starts with; the replacing test depends on it, and
        // UsePresets can be called again to put another file in its place.
        UsePresets("Dunes: tessaly look=stone scale=3\r\n");
    }

    // Runs even when SetUp stopped at its ASSERT; hOwner is then still NULL and DestroyWindow
    // merely fails.
    void TearDown() override { DestroyWindow(hOwner); }

    // An ASSERT here leaves only this helper, not the test that called it, so a test that depends
    // on the loaded presets should check them itself, as the full menu's does with UserCount.
    void UsePresets(const std::string& strFile)
    {
        const std::string strPath = folder.Path("presets.txt");
        ASSERT_TRUE(WriteWholeFile(strPath, strFile));
        presets.SetFilePath(strPath.c_str());
        char strError[PRESET_ERROR_SIZE];
        ASSERT_EQ(presets.Load(nullptr, strError, sizeof(strError)), S_OK);
    }

    // Opens the dialog on the suggestion and runs the user's actions on it
    // once it is filled; true when it closed with OK.
    bool Show(const char* strSuggestion, const std::function<void(HWND)>& actions)
    {
        // The marker shows whether the dialog wrote the caller's buffer: after Cancel it must
        // still read "untouched", and after OK it must be the accepted name.
        snprintf(strName, sizeof(strName), "untouched");
        ScopedDialogDriver driver([&](HWND hDlg) {
            // These four are taken before the user's actions, which change the text, the selection
            // and the focus. The handle outlives the dialog only as a value to compare with a
            // message box's owner.
            hDialog = hDlg;
            bVisibleAtOnce = IsWindowVisible(hDlg) != FALSE;
            strShownName = NameText(hDlg);
            bSelectedAtOnce = NameSelectedWithFocus(hDlg);
            actions(hDlg);
        });
        // Blocks until the dialog closes, so the actions must end with a key or click that closes
        // it.
        const bool bResult = ShowSavePresetDialog(hOwner, presets, strSuggestion, strName, sizeof(strName));
        dialogsSeen = driver.dialogsSeen;
        caption = driver.caption;
        return bResult;
    }

    ScopedPlatformSeams seams;
    CTemporaryFolder folder{"preset_dialog_test"};
    CPresets presets{PRESET_COMMAND_COUNT, DELETE_PRESET_COMMAND_COUNT};
    HWND hOwner = NULL;
    HWND hDialog = NULL;
    bool bVisibleAtOnce = false;
    bool bSelectedAtOnce = false;
    std::string strShownName;
    int dialogsSeen = 0;
    std::string caption;
    char strName[PRESET_NAME_SIZE + 16] = "";
};

} // namespace

TEST(SavePresetDialogTemplate, IsAHiddenCentredModalFrameInTheDialogFont)
{
    // The exact language is asked for, so a dialog stored under another one is not found. The type
    // is written as a number because the RT_DIALOG macro becomes a wide string pointer in a
    // Unicode build and would not fit the A function.
    HRSRC hResource =
        FindResourceExA(NULL, MAKEINTRESOURCEA(5) /* RT_DIALOG */, MAKEINTRESOURCEA(IDD_SAVE_PRESET),
                        MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    ASSERT_NE(hResource, nullptr) << "dialog 147 in English (United States)";
    DLGTEMPLATE header;
    memcpy(&header, LockResource(LoadResource(NULL, hResource)), sizeof(header));
    // Compared as a whole, so an added style fails as well as a lost one; WS_VISIBLE, for one,
    // must not be there. A template in the extended format would fail too, since it begins with a
    // version and a signature instead of the style.
    EXPECT_EQ(header.style,
              DWORD(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER));
    EXPECT_EQ(header.cdit, 4) << "the label, the field, OK and Cancel";
}

TEST_F(PresetDialogTest, ItOpensOnTheSuggestionSelectedAndEnterSavesTheNameTrimmed)
{
    std::string strFont;
    const bool bResult = Show("Stone 2", [&](HWND hDlg) {
        LOGFONTA font = {};
        // GetObjectA returns the face name the font was created with, not the one the system maps
        // it to, so the name from the template can be compared on any machine.
        GetObjectA(reinterpret_cast<HFONT>(SendMessageA(hDlg, WM_GETFONT, 0, 0)), sizeof(font), &font);
        strFont = font.lfFaceName;
        // The tab at the end is trimmed with the blanks before the name is judged; a tab between
        // letters is refused in the next test.
        SetDlgItemTextA(hDlg, IDC_PRESET_NAME, "   Ripples \t");
        PressKey(hDlg, VK_RETURN);
    });
    EXPECT_TRUE(bResult);
    EXPECT_EQ(dialogsSeen, 1);
    EXPECT_EQ(caption, "Save preset");
    EXPECT_EQ(strFont, "MS Shell Dlg");
    EXPECT_TRUE(bVisibleAtOnce);
    EXPECT_EQ(strShownName, "Stone 2");
    EXPECT_TRUE(bSelectedAtOnce);
    EXPECT_STREQ(strName, "Ripples");
    EXPECT_TRUE(seams.messageBoxes.empty());
}

TEST_F(PresetDialogTest, ABadNameIsRefusedWithTheRuleAndTheFieldsTextSelected)
{
    const std::string strLong(41, 'x');
    // The name is trimmed before it is judged: "   " counts as empty and "  #1" as starting with
    // '#'. A built-in's name is found whatever its case, and the box spells it as the built-in
    // does, Broad grain for " BROAD grain ".
    const struct
    {
        std::string typed;
        const char* box;
    } cases[] = {
        {"", NAME_RULE},
        {"   ", NAME_RULE},
        {"Soft: clouds", NAME_RULE},
        {"tab\tinside", NAME_RULE},
        {strLong, NAME_RULE},
        {"#1 favourite", NAME_RULE},
        {"  #1", NAME_RULE},
        {"wood", "Wood is a built-in preset, which cannot be replaced; choose another name."},
        {" BROAD grain ", "Broad grain is a built-in preset, which cannot be replaced; choose another name."},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE("'" + testCase.typed + "'");
        // The fixture serves all the cases in turn, so the boxes of the case before must go or the
        // counts of 1 would be wrong.
        seams.messageBoxes.clear();
        size_t boxesAfterRefusal = 0;
        bool bSelectedAfterRefusal = false;
        const bool bResult = Show("Stone 2", [&](HWND hDlg) {
            SetDlgItemTextA(hDlg, IDC_PRESET_NAME, testCase.typed.c_str());
            Click(hDlg, IDOK);
            // Counted between the two clicks: 1 here and still 1 after the dialog closes shows
            // that the refusal raised the box and the mended name raised none.
            boxesAfterRefusal = seams.messageBoxes.size();
            bSelectedAfterRefusal = NameSelectedWithFocus(hDlg);
            // Still open: a mended name goes through.
            SetDlgItemTextA(hDlg, IDC_PRESET_NAME, "Mended");
            Click(hDlg, IDOK);
        });
        EXPECT_EQ(boxesAfterRefusal, 1u);
        EXPECT_TRUE(bSelectedAfterRefusal);
        ASSERT_EQ(seams.messageBoxes.size(), 1u);
        // The box belongs to the dialog, not to the main window behind it, while its caption is
        // the main window's title, trailing space included.
        EXPECT_EQ(seams.messageBoxes[0].hWnd, hDialog);
        EXPECT_EQ(seams.messageBoxes[0].text, testCase.box);
        EXPECT_EQ(seams.messageBoxes[0].caption, OWNER_TITLE);
        EXPECT_EQ(seams.messageBoxes[0].type, UINT(MB_OK | MB_ICONWARNING));
        EXPECT_TRUE(bResult);
        EXPECT_STREQ(strName, "Mended");
    }
}

TEST_F(PresetDialogTest, AUsersPresetsNameAsksBeforeReplacingAndNoReturnsToTheField)
{
    bool bSelectedAfterNo = false;
    const bool bResult = Show("Dunes", [&](HWND hDlg) {
        SetDlgItemTextA(hDlg, IDC_PRESET_NAME, "DUNES");
        // Set inside the lambda because one dialog needs both answers: No keeps it open for
        // another try, Yes closes it.
        seams.messageBoxResult = IDNO;
        Click(hDlg, IDOK);
        bSelectedAfterNo = NameSelectedWithFocus(hDlg);
        seams.messageBoxResult = IDYES;
        Click(hDlg, IDOK);
    });
    EXPECT_TRUE(bSelectedAfterNo);
    ASSERT_EQ(seams.messageBoxes.size(), 2u);
    for (const auto& box : seams.messageBoxes)
    {
        // The question names the preset as the file spells it, though DUNES was typed.
        EXPECT_EQ(box.text, "Replace the preset Dunes?");
        EXPECT_EQ(box.type, QUESTION_TYPE);
        EXPECT_EQ(box.hWnd, hDialog);
    }
    EXPECT_TRUE(bResult);
    EXPECT_STREQ(strName, "DUNES") << "the name as typed";
}

TEST_F(PresetDialogTest, AFullMenuRefusesANewNameButStillReplaces)
{
    std::string strFull;
    // Fills the menu exactly: 100 commands less the 7 built-ins leave 93, so the names run from P0
    // to P92.
    for (size_t k = 0; k < presets.UserLimit(); ++k)
    {
        strFull += "P" + std::to_string(k) + ": tessaly scale=2\r\n";
    }
    UsePresets(strFull);
    ASSERT_EQ(presets.UserCount(), presets.UserLimit());
    seams.messageBoxResult = IDYES;
    const bool bResult = Show("Stone 2", [&](HWND hDlg) {
        // The first click takes the suggestion, a new name, and is refused for want of room. The
        // second finds P7 under "p7", which needs no room, and only asks.
        Click(hDlg, IDOK);
        SetDlgItemTextA(hDlg, IDC_PRESET_NAME, "p7");
        Click(hDlg, IDOK);
    });
    ASSERT_EQ(seams.messageBoxes.size(), 2u);
    EXPECT_EQ(seams.messageBoxes[0].text, "The menu holds no more than 93 presets; delete one first.");
    EXPECT_EQ(seams.messageBoxes[1].text, "Replace the preset P7?");
    EXPECT_TRUE(bResult);
    EXPECT_STREQ(strName, "p7");
}

TEST_F(PresetDialogTest, EscAndCancelSaveNothingAndAltNReachesTheName)
{
    for (bool bEscape : {true, false})
    {
        SCOPED_TRACE(bEscape ? "Esc" : "Cancel");
        int nFocusAfterAltN = 0;
        const bool bResult = Show("Stone 2", [&](HWND hDlg) {
            // The focus is moved to Cancel first; it starts in the name field, where Alt+N would
            // prove nothing.
            SendMessageA(hDlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(hDlg, IDCANCEL)), TRUE);
            // The letter belongs to the label, which cannot take the focus, so the dialog passes
            // it to the next control in order, the field. The label must therefore stay right
            // before the field in the template.
            PressAltAnd(hDlg, 'n');
            nFocusAfterAltN = GetDlgCtrlID(GetFocus());
            SetDlgItemTextA(hDlg, IDC_PRESET_NAME, "Never");
            if (bEscape)
            {
                PressKey(hDlg, VK_ESCAPE);
            }
            else
            {
                Click(hDlg, IDCANCEL);
            }
        });
        EXPECT_FALSE(bResult);
        EXPECT_EQ(nFocusAfterAltN, IDC_PRESET_NAME);
        EXPECT_STREQ(strName, "untouched");
        EXPECT_TRUE(seams.messageBoxes.empty());
    }
}

TEST_F(PresetDialogTest, TabGoesFromTheNameToOkToCancelAndEveryControlFitsTheDialog)
{
    std::vector<int> order;
    Show("Stone 2", [&](HWND hDlg) {
        // Three Tabs give four readings, the last one showing that the order wraps round to the
        // name.
        for (int k = 0; k < 3; ++k)
        {
            order.push_back(GetDlgCtrlID(GetFocus()));
            PressKey(hDlg, VK_TAB);
        }
        order.push_back(GetDlgCtrlID(GetFocus()));
        RECT client;
        GetClientRect(hDlg, &client);
        std::vector<RECT> placed;
        for (int controlId : {IDC_PRESET_NAME_LABEL, IDC_PRESET_NAME, IDOK, IDCANCEL})
        {
            SCOPED_TRACE(controlId);
            RECT rect;
            GetWindowRect(GetDlgItem(hDlg, controlId), &rect);
            // A RECT is passed as two points, turning screen coordinates into the dialog's own so
            // that they compare with its client area.
            MapWindowPoints(NULL, hDlg, reinterpret_cast<POINT*>(&rect), 2);
            EXPECT_TRUE(rect.left >= 0 && rect.top >= 0 && rect.right <= client.right &&
                        rect.bottom <= client.bottom);
            for (const RECT& other : placed)
            {
                RECT common;
                // Rectangles that only share an edge do not intersect, so controls may touch but
                // not overlap.
                EXPECT_FALSE(IntersectRect(&common, &rect, &other));
            }
            placed.push_back(rect);
        }
        // The label's text fits it.
        HWND hLabel = GetDlgItem(hDlg, IDC_PRESET_NAME_LABEL);
        HDC hdc = GetDC(hLabel);
        // A fresh DC holds the system font; without the label's own the measured width would be
        // wrong. The old font goes back before the DC is released.
        HGDIOBJ hOld = SelectObject(hdc, reinterpret_cast<HFONT>(SendMessageA(hLabel, WM_GETFONT, 0, 0)));
        RECT need = {0, 0, 0, 0};
        DrawTextA(hdc, "&Name:", -1, &need, DT_CALCRECT | DT_SINGLELINE);
        SelectObject(hdc, hOld);
        ReleaseDC(hLabel, hdc);
        RECT room;
        GetClientRect(hLabel, &room);
        EXPECT_LE(need.right, room.right);
        PressKey(hDlg, VK_ESCAPE);
    });
    EXPECT_EQ(order, (std::vector<int>{IDC_PRESET_NAME, IDOK, IDCANCEL, IDC_PRESET_NAME}));
}
