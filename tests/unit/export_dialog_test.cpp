// The Export dialog, opened for real from the program's resources over a
// visible owner and driven from the test's own thread as a user would: what
// it shows the first time and after an export, what Export, Save As and
// Cancel make of the choices, its keys, and whether every text fits.
#include <windows.h>

#include <commdlg.h>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

#include "files/file_names.h"
#include "framework/platform_seams.h"
#include "picture/settings_text.h"
#include "resources/resource.h"
#include "tests/support/fakes/scoped_platform_seams.h"
#include "tests/support/temporary_folder.h"
#include "tests/unit/dialog_driver.h"
#include "ui/export_dialog.h"
#include "ui/look_commands.h"

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace
{

const char OWNER_CLASS[] = "ExportDialogTestOwner";
const char OWNER_TITLE[] = "Tessaly: Texture Generator ";
const char STRENGTH_REFUSAL[] = "The strength must be a number above 0 and at most 100.";

// What the Save As stand-in was asked, and what it answers: a name, or the
// user's Cancel.
struct SaveAsCall
{
    HWND hOwner;
    std::string initialFile;
    std::string filter; // NULs and all, up to the closing pair
    DWORD filterIndex;
    std::string defaultExtension;
    DWORD flags;
    // The room for the name in wide characters, its terminating null included.
    DWORD maxFile;
};
struct SaveAsAnswer
{
    bool bChosen;
    std::string file;
};

// The choices a user makes in the dialog.
struct Choice
{
    int size;
    DWORD maps;
    // MakeChoice applies the green direction and the strength only when maps includes the normal
    // map, as their controls are greyed without it.
    NormalMapGreen green;
    // Text and not a number, so that a case can type what no number prints as, such as " 100 "
    // with its blanks.
    const char* strength;
    ExportDetail detail;
};

// WM_NEXTDLGCTL with TRUE takes a window handle. Unlike a bare SetFocus, it lets the dialog
// manager keep the default button in step with the focus.
void FocusControl(HWND hDlg, int controlId)
{
    SendMessageA(hDlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(hDlg, controlId)), TRUE);
}

// GetFocus sees the focus of the calling thread only, which works because the dialog runs on the
// test's thread. Without a focused window the result is 0.
int FocusedControl()
{
    return GetDlgCtrlID(GetFocus());
}

std::string ControlText(HWND hDlg, int controlId)
{
    char strText[256] = "";
    GetDlgItemTextA(hDlg, controlId, strText, sizeof(strText));
    return strText;
}

void SetText(HWND hDlg, int controlId, const char* strText)
{
    SetDlgItemTextA(hDlg, controlId, strText);
}

// Joins the names in the fixed order colour, height, normal: the bits for normal and colour give
// "colour,normal", and 0 gives "none". The maps field of the export's line spells them the same
// way.
std::string MapNames(DWORD dwMaps)
{
    std::string strNames;
    const struct
    {
        DWORD map;
        const char* name;
    } maps[] = {{EXPORT_MAP_COLOUR, "colour"}, {EXPORT_MAP_HEIGHT, "height"}, {EXPORT_MAP_NORMAL, "normal"}};
    for (const auto& map : maps)
    {
        if (dwMaps & map.map)
        {
            // The comma goes in front of the second and later names, so none is left at the end.
            strNames += (strNames.empty() ? "" : ",") + std::string(map.name);
        }
    }
    return strNames.empty() ? "none" : strNames;
}

// MAP_CONTROLS and MAP_BITS run in parallel: entry i of both is the same map. The loops over them
// count to 3, so a new map needs an entry in each and a larger bound.
const int MAP_CONTROLS[] = {IDC_EXPORT_COLOUR, IDC_EXPORT_HEIGHT, IDC_EXPORT_NORMAL};
const DWORD MAP_BITS[] = {EXPORT_MAP_COLOUR, EXPORT_MAP_HEIGHT, EXPORT_MAP_NORMAL};
// These four are enabled and greyed together with the normal map's check box; DescribeDialog
// counts how many are enabled.
const int NORMAL_MAP_CONTROLS[] = {IDC_EXPORT_GREEN_UP, IDC_EXPORT_GREEN_DOWN, IDC_EXPORT_STRENGTH_LABEL,
                                   IDC_EXPORT_STRENGTH};

// Turns the check boxes back into map bits, so that MapNames words the dialog's state and an
// expected choice alike.
std::string CheckedMaps(HWND hDlg)
{
    DWORD dwMaps = 0;
    for (size_t i = 0; i < 3; i++)
    {
        dwMaps |= IsChecked(hDlg, MAP_CONTROLS[i]) ? MAP_BITS[i] : 0;
    }
    return MapNames(dwMaps);
}

// The dialog's state in one line, so that a comparison shows what differs.
std::string DescribeDialog(HWND hDlg)
{
    // The size comes from the entry's item data and not from its text or position. With nothing
    // selected it reads -1, a size no choice has.
    const LRESULT lSelected = SelectedEntry(hDlg, IDC_EXPORT_SIZE);
    const LRESULT lSize =
        lSelected == CB_ERR ? -1 : SendDlgItemMessageA(hDlg, IDC_EXPORT_SIZE, CB_GETITEMDATA, lSelected, 0);
    // All four enabled reads "on" and none reads "off". Anything between reads "mixed", a word
    // DescribeChoice never produces, so a half-greyed group fails the comparison.
    int nEnabled = 0;
    for (int controlId : NORMAL_MAP_CONTROLS)
    {
        nEnabled += IsControlEnabled(hDlg, controlId) ? 1 : 0;
    }
    // With neither radio button checked this reads "none", which again matches no choice.
    const char* strGreen = IsChecked(hDlg, IDC_EXPORT_GREEN_UP)     ? "up"
                           : IsChecked(hDlg, IDC_EXPORT_GREEN_DOWN) ? "down"
                                                                    : "none";
    const char* strDetail = IsChecked(hDlg, IDC_EXPORT_DETAIL_TEXEL)    ? "texel"
                            : IsChecked(hDlg, IDC_EXPORT_DETAIL_SCREEN) ? "screen"
                                                                        : "none";
    char strText[256];
    // DescribeChoice must use this same format, field for field, because the two lines are
    // compared as plain strings.
    snprintf(strText, sizeof(strText),
             "size=%ld maps=%s green=%s strength=%s detail=%s normal-controls=%s export=%s note=%s",
             static_cast<long>(lSize), CheckedMaps(hDlg).c_str(), strGreen,
             ControlText(hDlg, IDC_EXPORT_STRENGTH).c_str(), strDetail,
             nEnabled == 4   ? "on"
             : nEnabled == 0 ? "off"
                             : "mixed",
             IsControlEnabled(hDlg, IDOK) ? "on" : "off",
             IsWindowVisible(GetDlgItem(hDlg, IDC_EXPORT_HEIGHT_NOTE)) ? "shown" : "hidden");
    return strText;
}

// What the dialog reads as while it shows the choice: the normal map's
// controls greyed without the normal map, Export without any map.
std::string DescribeChoice(const Choice& choice, bool bNoteShown)
{
    // DEFAULT_CHOICE without the note gives "size=1024 maps=colour green=up strength=0.25
    // detail=texel normal-controls=off export=on note=hidden": the colour map alone enables Export
    // but not the normal map's controls.
    char strText[256];
    snprintf(strText, sizeof(strText),
             "size=%d maps=%s green=%s strength=%s detail=%s normal-controls=%s export=%s note=%s",
             choice.size, MapNames(choice.maps).c_str(), choice.green == NORMAL_MAP_GREEN_UP ? "up" : "down",
             choice.strength, choice.detail == EXPORT_DETAIL_TEXEL ? "texel" : "screen",
             (choice.maps & EXPORT_MAP_NORMAL) ? "on" : "off", choice.maps ? "on" : "off",
             bNoteShown ? "shown" : "hidden");
    return strText;
}

// Makes the dialog show the choice with the clicks and typing a user would.
void MakeChoice(HWND hDlg, const Choice& choice)
{
    // The entry is found by its item data. A size the list does not offer leaves the selection as
    // it was, and the comparison afterwards shows it.
    const std::vector<LRESULT> sizes = ListItemData(hDlg, IDC_EXPORT_SIZE);
    for (size_t i = 0; i < sizes.size(); i++)
    {
        if (sizes[i] == choice.size)
        {
            ChooseListEntry(hDlg, IDC_EXPORT_SIZE, static_cast<int>(i));
        }
    }
    // The new maps are checked before the old are cleared, so Export is
    // never greyed on the way.
    for (int pass = 0; pass < 2; pass++)
    {
        for (size_t i = 0; i < 3; i++)
        {
            const bool bWanted = (choice.maps & MAP_BITS[i]) != 0;
            // Pass 0 clicks only the boxes to be checked, pass 1 only those to be cleared. From
            // the defaults to HEIGHTS_ONLY, pass 0 checks the height box and pass 1 clears the
            // colour box. A box already as wanted is not clicked, since a click would toggle it.
            if (bWanted != IsChecked(hDlg, MAP_CONTROLS[i]) && bWanted == (pass == 0))
            {
                Click(hDlg, MAP_CONTROLS[i]);
            }
        }
    }
    // This has to come after the maps, because the green buttons and the strength's box stay
    // greyed until the normal map is checked.
    if (choice.maps & EXPORT_MAP_NORMAL)
    {
        Click(hDlg, choice.green == NORMAL_MAP_GREEN_UP ? IDC_EXPORT_GREEN_UP : IDC_EXPORT_GREEN_DOWN);
        SetText(hDlg, IDC_EXPORT_STRENGTH, choice.strength);
    }
    Click(hDlg, choice.detail == EXPORT_DETAIL_TEXEL ? IDC_EXPORT_DETAIL_TEXEL : IDC_EXPORT_DETAIL_SCREEN);
}

// A request in a few lines: the export's line (the picture's settings and
// the export's fields) and the three names.
std::string DescribeRequest(const ExportRequest& request)
{
    // The program's own formatter words the settings and the export's fields, so one string
    // comparison covers them all. The paths are added by hand, and an empty slot shows as nothing
    // after its equals sign.
    char strLine[EXPORT_LINE_SIZE];
    FormatExportLine(request, strLine, sizeof(strLine));
    return std::string(strLine) + "\ncolour=" + request.paths[EXPORT_MAP_SLOT_COLOUR] +
           "\nheight=" + request.paths[EXPORT_MAP_SLOT_HEIGHT] +
           "\nnormal=" + request.paths[EXPORT_MAP_SLOT_NORMAL];
}

// Builds the text DescribeRequest gives for Picture() with these export fields and names. The
// look, the scale and seamless are set in Picture(), and the other picture fields are the
// defaults, so a change there must be repeated in this prefix.
std::string ExpectedRequest(const char* strExportFields, const char* strColour, const char* strHeight,
                            const char* strNormal)
{
    // The picture the tests hand over, which the dialog keeps.
    return std::string("tessaly look=marble scale=3.5 lacunarity=1.5 x=0 y=0 z=0 octaves=12345678 "
                       "seamless=on ") +
           strExportFields + "\ncolour=" + strColour + "\nheight=" + strHeight + "\nnormal=" + strNormal;
}

class ExportDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        current = this;
        // The remembered choices live in the dialog's code and outlast a test. Without this, an
        // earlier export would decide what the first dialog here shows.
        ForgetExportChoices();
        platformSeams.getSaveFileName = AnswerSaveAs;
        hOwner = MakeDialogOwner(OWNER_CLASS, OWNER_TITLE);
        ASSERT_NE(hOwner, nullptr);
    }

    void TearDown() override
    {
        DestroyWindow(hOwner);
        // Cleared again at the end, so that whatever runs next in this process does not open on
        // this test's choices.
        ForgetExportChoices();
        current = nullptr;
    }

    // A marble picture, which the dialog must hand back as it came.
    static ExportRequest Picture()
    {
        ExportRequest request = DefaultExportRequest();
        request.settings.textureLook = LookOfCommand(IDM_TEXTURE_MARBLE);
        request.settings.noiseScale = 3.5f;
        request.settings.seamless = true;
        // Stale text in a slot: an export without the height map must hand this slot back empty,
        // which the expected requests check.
        snprintf(request.paths[EXPORT_MAP_SLOT_HEIGHT], sizeof(request.paths[EXPORT_MAP_SLOT_HEIGHT]),
                 "left over");
        return request;
    }

    // Opens the dialog over the owner and runs the user's actions on it
    // once it is filled; the dialog and what it showed are kept.
    bool Show(const std::function<void(HWND)>& actions, ExportRequest* pRequest, bool bFloatHeights = true)
    {
        // Reset first, so that a dialog that fails to open cannot pass for the previous one when
        // the handles are compared.
        hDialog = NULL;
        // The driver must exist before the dialog opens and live until it closes. Its callback
        // runs after the dialog has handled WM_INITDIALOG, so the controls are filled when the
        // actions start.
        ScopedDialogDriver driver([&](HWND hDlg) {
            hDialog = hDlg;
            // Read before the actions run, so it tells whether the dialog had shown itself by the
            // end of its own initialisation.
            bVisibleAtOnce = IsWindowVisible(hDlg) != FALSE;
            bOwnerEnabledWhileOpen = IsWindowEnabled(hOwner) != FALSE;
            actions(hDlg);
        });
        // Returns only when the dialog has closed. Whatever the actions stored through their
        // references is therefore complete when Show returns.
        const bool bResult = ShowExportDialog(hOwner, bFloatHeights, pRequest);
        dialogsSeen = driver.dialogsSeen;
        caption = driver.caption;
        return bResult;
    }

    // Exports the choice under strFile and checks that the dialog closed
    // with it.
    void ExportOnce(const Choice& choice, const char* strFile)
    {
        // Added to the list and not put in its place, so a test can queue further answers behind
        // this one. It must be there before the click that opens Save As.
        answers.push_back({true, strFile});
        ExportRequest request = Picture();
        EXPECT_TRUE(Show(
            [&](HWND hDlg) {
                MakeChoice(hDlg, choice);
                Click(hDlg, IDOK);
            },
            &request));
    }

    // Save As as the user answers it, in the wide text the platform's
    // dialog works in; the test's names are UTF-8 on both sides.
    static BOOL WINAPI AnswerSaveAs(OPENFILENAMEW* pOpenFileName)
    {
        // The signature is the platform's and has no room for a test object, hence the static
        // pointer.
        ExportDialogTest* pTest = current;
        SaveAsCall call = {};
        call.hOwner = pOpenFileName->hwndOwner;
        // Taken now, because lpstrFile serves both ways: the answer written further down replaces
        // the name the dialog proposed.
        call.initialFile = Utf8Of(pOpenFileName->lpstrFile);
        if (pOpenFileName->lpstrFilter)
        {
            const wchar_t* p = pOpenFileName->lpstrFilter;
            // The filter is a run of strings closed by two NULs in a row. The loop stops on the
            // first of that pair, passing over the single NUL between a description and its
            // pattern.
            while (p[0] || p[1])
            {
                ++p;
            }
            // Running to p + 2 copies both closing NULs as well, so the recorded text can be
            // compared with a literal including its end.
            for (const wchar_t* pUnit = pOpenFileName->lpstrFilter; pUnit != p + 2; ++pUnit)
            {
                // A character outside ASCII is recorded as a question mark and so shows up as a
                // difference.
                call.filter += *pUnit < 0x80 ? static_cast<char>(*pUnit) : '?';
            }
        }
        call.filterIndex = pOpenFileName->nFilterIndex;
        call.defaultExtension = Utf8Of(pOpenFileName->lpstrDefExt);
        call.flags = pOpenFileName->Flags;
        call.maxFile = pOpenFileName->nMaxFile;
        pTest->saveAsCalls.push_back(call);
        // The call was recorded just above, so the size is this call's number counted from 1. A
        // call beyond the queued answers fails the test and acts as a Cancel instead of reading
        // past the end of the list.
        if (pTest->saveAsCalls.size() > pTest->answers.size())
        {
            ADD_FAILURE() << "Save As opened more often than the test answers it";
            return FALSE;
        }
        // Call 1 takes answers[0], call 2 takes answers[1]. Answers are picked by number and never
        // removed, so a test that empties one list must reset the other to match.
        const SaveAsAnswer& answer = pTest->answers[pTest->saveAsCalls.size() - 1];
        if (!answer.bChosen)
        {
            return FALSE;
        }
        // The chosen name goes where the platform's dialog would put it, within the room the
        // caller gave. A name that does not convert or fit is reported as a failure.
        EXPECT_TRUE(Utf8ToWide(answer.file.c_str(), pOpenFileName->lpstrFile, pOpenFileName->nMaxFile));
        return TRUE;
    }

    // A null pointer, which OPENFILENAMEW allows for fields such as the default extension, gives
    // an empty string.
    static std::string Utf8Of(const wchar_t* strWide)
    {
        char strText[FILE_PATH_SIZE] = "";
        if (strWide)
        {
            WideToUtf8(strWide, strText, sizeof(strText));
        }
        return strText;
    }

    ScopedPlatformSeams seams;
    HWND hOwner = NULL;
    HWND hDialog = NULL;
    // This flag and the next start as the opposite of what the tests expect, so a first dialog
    // that never ran its actions cannot pass the checks on them.
    bool bVisibleAtOnce = false;
    bool bOwnerEnabledWhileOpen = true;
    int dialogsSeen = 0;
    std::string caption;
    std::vector<SaveAsAnswer> answers;
    std::vector<SaveAsCall> saveAsCalls;

    static inline ExportDialogTest* current = nullptr;
};

// Must agree with what the dialog shows when nothing is remembered; the first test below compares
// the two.
const Choice DEFAULT_CHOICE = {1024, EXPORT_MAP_COLOUR, NORMAL_MAP_GREEN_UP, "0.25", EXPORT_DETAIL_TEXEL};
// Differs from the defaults in each field, so a choice that was not taken over or not remembered
// shows in the comparison.
const Choice EVERY_MAP = {4096, EXPORT_MAP_COLOUR | EXPORT_MAP_HEIGHT | EXPORT_MAP_NORMAL,
                          NORMAL_MAP_GREEN_DOWN, "2.5", EXPORT_DETAIL_SCREEN};
// Keeps the default green direction and strength, which MakeChoice does not touch when the normal
// map is off.
const Choice HEIGHTS_ONLY = {128, EXPORT_MAP_HEIGHT, NORMAL_MAP_GREEN_UP, "0.25", EXPORT_DETAIL_TEXEL};

} // namespace

// Reads the template straight from the program's resources and opens no dialog, so it needs
// neither an owner nor the fixture.
TEST(ExportDialogTemplate, IsAHiddenCentredModalFrameInTheDialogFont)
{
    HRSRC hResource = FindResourceExA(NULL, MAKEINTRESOURCEA(5) /* RT_DIALOG */, MAKEINTRESOURCEA(IDD_EXPORT),
                                      MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    ASSERT_NE(hResource, nullptr) << "dialog 145 in English (United States)";
    DLGTEMPLATE header;
    memcpy(&header, LockResource(LoadResource(NULL, hResource)), sizeof(header));
    // Not WS_VISIBLE: the dialog shows itself once it is filled and its
    // owner can be seen.
    EXPECT_EQ(header.style,
              DWORD(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER));
    // This and the style above are compared whole, so an extra flag fails just as a missing one
    // does.
    EXPECT_EQ(header.dwExtendedStyle, 0u);
}

TEST_F(ExportDialogTest, TheFirstTimeItShowsTheDefaultsVisibleOverItsDisabledOwner)
{
    const struct
    {
        // False means that the picture's heights are not floating point, and it is this case in
        // which the dialog shows its note.
        bool bFloatHeights;
        const char* note;
    } cases[] = {{true, "hidden"}, {false, "shown"}};
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(std::string("note ") + testCase.note);
        std::string strShown;
        std::vector<std::wstring> sizes;
        std::string strFont;
        ExportRequest request = Picture();
        // A copy from before the call, against which the request is compared byte for byte after
        // the Cancel.
        const ExportRequest before = request;
        const bool bResult = Show(
            [&](HWND hDlg) {
                strShown = DescribeDialog(hDlg);
                HWND hList = GetDlgItem(hDlg, IDC_EXPORT_SIZE);
                // Read with the wide messages because the multiplication sign is not in every ANSI
                // code page.
                for (LRESULT i = 0; i < SendMessageW(hList, CB_GETCOUNT, 0, 0); i++)
                {
                    wchar_t strText[64] = L"";
                    // CB_GETLBTEXT takes no buffer size and writes the whole text, so the length
                    // is asked first. Up to 63 characters fit with the terminating null; a longer
                    // entry is recorded as empty and fails the comparison.
                    if (SendMessageW(hList, CB_GETLBTEXTLEN, i, 0) < 64)
                    {
                        SendMessageW(hList, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(strText));
                    }
                    sizes.push_back(strText);
                }
                // The font is looked up while the dialog is open, because the handle need not stay
                // valid once the dialog is gone.
                LOGFONTA font = {};
                GetObjectA(reinterpret_cast<HFONT>(SendMessageA(hDlg, WM_GETFONT, 0, 0)), sizeof(font),
                           &font);
                strFont = font.lfFaceName;
                Click(hDlg, IDCANCEL);
            },
            &request, testCase.bFloatHeights);

        EXPECT_FALSE(bResult);
        EXPECT_EQ(dialogsSeen, 1);
        EXPECT_EQ(caption, "Export");
        EXPECT_EQ(strFont, "MS Shell Dlg");
        EXPECT_TRUE(bVisibleAtOnce);
        EXPECT_FALSE(bOwnerEnabledWhileOpen);
        // A modal dialog disables its owner while it is open; this checks that the owner was
        // enabled again on the way out.
        EXPECT_TRUE(IsWindowEnabled(hOwner));
        EXPECT_EQ(strShown, DescribeChoice(DEFAULT_CHOICE, !testCase.bFloatHeights));
        const std::wstring expectedSizes[] = {L"128 \u00D7 128",   L"256 \u00D7 256",   L"512 \u00D7 512",
                                              L"1024 \u00D7 1024", L"2048 \u00D7 2048", L"4096 \u00D7 4096"};
        EXPECT_THAT(sizes, ElementsAreArray(expectedSizes));
        EXPECT_EQ(memcmp(&request, &before, sizeof(request)), 0) << "a cancelled dialog wrote the request";
        EXPECT_TRUE(saveAsCalls.empty());
        EXPECT_TRUE(seams.messageBoxes.empty());
    }
}

TEST_F(ExportDialogTest, ExportFillsTheRequestWithTheChoicesAndTheMapsNamesFromSaveAs)
{
    const struct
    {
        const char* name;
        Choice choice;
        const char* file;
        std::string expected;
    } cases[] = {
        {"the defaults", DEFAULT_CHOICE, "C:\\out\\x.png",
         ExpectedRequest("size=1024 maps=colour normal=up strength=0.25 detail=texel height=look",
                         "C:\\out\\x.png", "", "")},
        {"every map, without an extension", EVERY_MAP, "C:\\out\\x",
         ExpectedRequest(
             "size=4096 maps=colour,height,normal normal=down strength=2.5 detail=screen height=look",
             "C:\\out\\x.png", "C:\\out\\x_height.png", "C:\\out\\x_normal.png")},
        {"the heights only", HEIGHTS_ONLY, "D:\\maps\\rock.PNG",
         ExpectedRequest("size=128 maps=height normal=up strength=0.25 detail=texel height=look",
                         "D:\\maps\\rock.PNG", "D:\\maps\\rock_height.PNG", "")},
        {"the normals only, blanks around the strength",
         {256, EXPORT_MAP_NORMAL, NORMAL_MAP_GREEN_UP, " 100 ", EXPORT_DETAIL_TEXEL},
         "normals.png",
         ExpectedRequest("size=256 maps=normal normal=up strength=100 detail=texel height=look",
                         "normals.png", "", "normals_normal.png")},
        {"the smallest strength written",
         {512, EXPORT_MAP_NORMAL, NORMAL_MAP_GREEN_DOWN, "0.001", EXPORT_DETAIL_SCREEN},
         "C:\\a.b\\n",
         ExpectedRequest("size=512 maps=normal normal=down strength=0.001 detail=screen height=look",
                         "C:\\a.b\\n.png", "", "C:\\a.b\\n_normal.png")},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        // Without this, Save As would open on the name chosen in the previous row, while each row
        // expects "marble.png".
        ForgetExportChoices();
        saveAsCalls.clear();
        answers = {{true, testCase.file}};
        ExportRequest request = Picture();
        const bool bResult = Show(
            [&](HWND hDlg) {
                // The strength is typed exactly as the row has it: " 100 " goes in with its blanks
                // and must come back as strength=100.
                MakeChoice(hDlg, testCase.choice);
                Click(hDlg, IDOK);
            },
            &request);

        EXPECT_TRUE(bResult);
        // The colour slot holds the chosen name even when no colour map is asked for. The other
        // names are built from it and keep the spelling of its extension: "D:\\maps\\rock.PNG"
        // gives "D:\\maps\\rock_height.PNG". The slot of a height or normal map that is not
        // exported must be empty.
        EXPECT_EQ(DescribeRequest(request), testCase.expected);
        EXPECT_TRUE(seams.messageBoxes.empty());
        ASSERT_EQ(saveAsCalls.size(), 1u);
        const SaveAsCall& call = saveAsCalls[0];
        // Save As belongs to the Export dialog and not to the main window, which is disabled at
        // that moment.
        EXPECT_EQ(call.hOwner, hDialog);
        // With no name remembered, the proposal is made from the picture's look.
        EXPECT_EQ(call.initialFile, "marble.png");
        const char strFilter[] = "PNG images (*.png)\0*.png\0";
        EXPECT_EQ(call.filter, std::string(strFilter, sizeof(strFilter)));
        EXPECT_EQ(call.filterIndex, 1u);
        EXPECT_EQ(call.defaultExtension, "png");
        // OFN_OVERWRITEPROMPT is not among the flags. Save As knows only the one name, while an
        // export may write three, so the Export dialog asks its own question about them.
        EXPECT_EQ(call.flags, DWORD(OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER));
        EXPECT_GE(call.maxFile, DWORD(MAX_PATH));
    }
}

TEST_F(ExportDialogTest, TheNextDialogOpensOnTheLastExportsChoicesAndName)
{
    ExportOnce(EVERY_MAP, "C:\\out\\wood");

    // Another look now, but Save As starts on the name chosen before.
    std::string strShown;
    answers.push_back({true, "C:\\out\\wood.png"});
    ExportRequest request = Picture();
    request.settings.textureLook = LookOfCommand(IDM_TEXTURE_WOOD);
    EXPECT_TRUE(Show(
        [&](HWND hDlg) {
            strShown = DescribeDialog(hDlg);
            // Exported without touching a control, so the size and strength checked below can only
            // come from the remembered choices.
            Click(hDlg, IDOK);
        },
        &request));

    EXPECT_EQ(strShown, DescribeChoice(EVERY_MAP, false));
    ASSERT_EQ(saveAsCalls.size(), 2u);
    // The first export answered with "C:\\out\\wood"; what is remembered is the name with the
    // extension added.
    EXPECT_EQ(saveAsCalls[1].initialFile, "C:\\out\\wood.png");
    EXPECT_EQ(request.size, 4096);
    // An exact comparison is sound here, because 2.5 has an exact binary form.
    EXPECT_EQ(request.normalStrength, 2.5f);
    EXPECT_STREQ(request.paths[EXPORT_MAP_SLOT_NORMAL], "C:\\out\\wood_normal.png");
}

TEST_F(ExportDialogTest, CancelLeavesTheRememberedChoicesAsTheyWere)
{
    const struct
    {
        const char* name;
        bool bExportFirst;
        Choice remembered;
    } cases[] = {
        {"the first time", false, DEFAULT_CHOICE},
        {"after an export", true, HEIGHTS_ONLY},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        ForgetExportChoices();
        // Both lists are emptied together because answers are picked by the number of calls so
        // far. After an export the cancelled Save As is call 2 and takes answers[1]; the first
        // time it is call 1 and takes answers[0].
        answers.clear();
        saveAsCalls.clear();
        if (testCase.bExportFirst)
        {
            ExportOnce(testCase.remembered, "C:\\kept.png");
        }
        // Everything changed, Save As even answered once, then Cancel.
        answers.push_back({false, ""});
        ExportRequest request = Picture();
        const ExportRequest before = request;
        EXPECT_FALSE(Show(
            [](HWND hDlg) {
                MakeChoice(hDlg, EVERY_MAP);
                // Save As is cancelled here, which returns to the open dialog; the click after it
                // closes the dialog itself.
                Click(hDlg, IDOK);
                Click(hDlg, IDCANCEL);
            },
            &request));
        EXPECT_EQ(memcmp(&request, &before, sizeof(request)), 0);

        std::string strShown;
        // The remembered choices cannot be read directly, so a second dialog is opened just to see
        // what it starts with. Escape then closes it as Cancel does.
        EXPECT_FALSE(Show(
            [&](HWND hDlg) {
                strShown = DescribeDialog(hDlg);
                PressKey(hDlg, VK_ESCAPE);
            },
            &request));
        EXPECT_EQ(strShown, DescribeChoice(testCase.remembered, false));
    }
}

TEST_F(ExportDialogTest, ABadStrengthIsRefusedWithTheFocusOnItsSelectedText)
{
    // The accepted range is above 0 up to 100. "0" and "100.01" lie just outside it, and "1e3" is
    // a number but too large. "1e39" overflows a float, and "1e-46" is above 0 as written but
    // rounds to 0 in a float. "1.5.2" and "2,5" start like numbers and go on with something else.
    const char* const badStrengths[] = {"",     "0",   "-1",  "100.01", "1e3",   "abc",   "2,5",
                                        "1e39", "nan", "inf", "0x10",   "1.5.2", "1e-46", "+"};
    for (const char* strBad : badStrengths)
    {
        SCOPED_TRACE(std::string("strength '") + strBad + "'");
        ForgetExportChoices();
        saveAsCalls.clear();
        seams.messageBoxes.clear();
        answers = {{true, "C:\\x.png"}};
        int nFocusAfterRefusal = 0;
        // 99 is an end that none of these texts has, so a selection that was never read cannot
        // pass for the right one.
        DWORD dwSelectionStart = 99, dwSelectionEnd = 99;
        size_t boxesAfterRefusal = 0, saveAsAfterRefusal = 0;
        ExportRequest request = Picture();
        const bool bResult = Show(
            [&](HWND hDlg) {
                // The strength is checked only when a normal map is exported, so that map has to
                // be on.
                Click(hDlg, IDC_EXPORT_NORMAL);
                SetText(hDlg, IDC_EXPORT_STRENGTH, strBad);
                Click(hDlg, IDOK);
                // Counted between the two clicks, since the second try adds its own Save As call
                // before the dialog closes.
                boxesAfterRefusal = seams.messageBoxes.size();
                saveAsAfterRefusal = saveAsCalls.size();
                nFocusAfterRefusal = FocusedControl();
                SendDlgItemMessageA(hDlg, IDC_EXPORT_STRENGTH, EM_GETSEL,
                                    reinterpret_cast<WPARAM>(&dwSelectionStart),
                                    reinterpret_cast<LPARAM>(&dwSelectionEnd));
                // Still open: the mended value goes through.
                SetText(hDlg, IDC_EXPORT_STRENGTH, "4");
                Click(hDlg, IDOK);
            },
            &request);

        EXPECT_EQ(boxesAfterRefusal, 1u);
        // The strength is checked before Save As opens, so the user is not asked for a name that
        // would then be dropped.
        EXPECT_EQ(saveAsAfterRefusal, 0u);
        EXPECT_EQ(nFocusAfterRefusal, IDC_EXPORT_STRENGTH);
        EXPECT_EQ(dwSelectionStart, 0u);
        // From 0 to the length of the text means that all of it is selected, and typing replaces
        // it. For the empty text both ends are 0.
        EXPECT_EQ(dwSelectionEnd, strlen(strBad));
        ASSERT_EQ(seams.messageBoxes.size(), 1u);
        EXPECT_EQ(seams.messageBoxes[0].hWnd, hDialog);
        EXPECT_EQ(seams.messageBoxes[0].text, STRENGTH_REFUSAL);
        EXPECT_EQ(seams.messageBoxes[0].caption, OWNER_TITLE);
        EXPECT_EQ(seams.messageBoxes[0].type, UINT(MB_OK | MB_ICONWARNING));
        EXPECT_TRUE(bResult);
        EXPECT_EQ(request.normalStrength, 4.0f);
        EXPECT_EQ(saveAsCalls.size(), 1u);
    }
}

TEST_F(ExportDialogTest, AStrengthLeftInTheGreyedBoxIsNotRead)
{
    // Leaves the normal map checked and 2.5 remembered, so the next dialog opens with the
    // strength's box enabled.
    ExportOnce(EVERY_MAP, "C:\\first.png");
    answers.push_back({true, "C:\\second.png"});
    ExportRequest request = Picture();
    EXPECT_TRUE(Show(
        [](HWND hDlg) {
            // The order matters: the bad text goes in while the box is enabled, and the next click
            // clears the normal map and greys it.
            SetText(hDlg, IDC_EXPORT_STRENGTH, "abc");
            Click(hDlg, IDC_EXPORT_NORMAL);
            Click(hDlg, IDOK);
        },
        &request));
    EXPECT_TRUE(seams.messageBoxes.empty());
    EXPECT_EQ(request.maps, DWORD(EXPORT_MAP_COLOUR | EXPORT_MAP_HEIGHT));
    // The request gets the strength of the last export and not the text left in the box.
    EXPECT_EQ(request.normalStrength, 2.5f);
    EXPECT_STREQ(request.paths[EXPORT_MAP_SLOT_NORMAL], "");
}

TEST_F(ExportDialogTest, ExportIsGreyedWithoutAMapAndTheNormalMapsControlsWithoutTheNormalMap)
{
    std::vector<std::string> states;
    // Starts at 99, so that actions that never ran would not read as the expected 0.
    size_t saveAsWithoutMaps = 99;
    ExportRequest request = Picture();
    EXPECT_FALSE(Show(
        [&](HWND hDlg) {
            // Every set of maps, each reached by one click from the last.
            const int clicks[] = {IDC_EXPORT_COLOUR, IDC_EXPORT_HEIGHT, IDC_EXPORT_COLOUR, IDC_EXPORT_NORMAL,
                                  IDC_EXPORT_COLOUR, IDC_EXPORT_HEIGHT, IDC_EXPORT_COLOUR, IDC_EXPORT_NORMAL};
            // Starting from the default, colour, the clicks give none, height, colour and height,
            // all three, height and normal, normal, colour and normal, and colour again. That is
            // each of the eight sets once.
            for (int controlId : clicks)
            {
                Click(hDlg, controlId);
                const std::string strShown = DescribeDialog(hDlg);
                // Keeps only the end of the line, from the greyed state onwards. The search cannot
                // stop at the name of the normal map earlier in the line, because that has no
                // "-controls" after it.
                states.push_back(CheckedMaps(hDlg) + ": " +
                                 strShown.substr(strShown.find("normal-controls")));
            }
            // Neither Enter nor a click on the greyed button exports.
            Click(hDlg, IDC_EXPORT_COLOUR);
            // On a check box, Enter goes to the dialog's default button; on a focused push button
            // it would press that button instead.
            FocusControl(hDlg, IDC_EXPORT_COLOUR);
            PressKey(hDlg, VK_RETURN);
            Click(hDlg, IDOK);
            saveAsWithoutMaps = saveAsCalls.size();
            Click(hDlg, IDCANCEL);
        },
        &request));
    EXPECT_EQ(saveAsWithoutMaps, 0u);
    const std::string expected[] = {
        "none: normal-controls=off export=off note=hidden",
        "height: normal-controls=off export=on note=hidden",
        "colour,height: normal-controls=off export=on note=hidden",
        "colour,height,normal: normal-controls=on export=on note=hidden",
        "height,normal: normal-controls=on export=on note=hidden",
        "normal: normal-controls=on export=on note=hidden",
        "colour,normal: normal-controls=on export=on note=hidden",
        "colour: normal-controls=off export=on note=hidden",
    };
    EXPECT_THAT(states, ElementsAreArray(expected));
}

TEST_F(ExportDialogTest, ACancelledSaveAsOrANameThatIsNoPngFileKeepsTheDialogOpen)
{
    // 3 characters for the drive, 250 letters and 4 for the extension make 257, which fits in
    // MAX_PATH (260). With "_height" added the height map's name has 264 and does not, so the
    // chosen name alone would pass but the derived one is refused.
    const std::string strLongName = "C:\\" + std::string(250, 'a') + ".png";
    const struct
    {
        const char* name;
        Choice choice;
        SaveAsAnswer first;
        const char* box; // empty when nothing is said
    } cases[] = {
        {"Save As cancelled", DEFAULT_CHOICE, {false, ""}, ""},
        {"another extension",
         DEFAULT_CHOICE,
         {true, "C:\\out\\x.jpg"},
         "'C:\\out\\x.jpg' is not a .png file"},
        {"a height map's name too long",
         HEIGHTS_ONLY,
         {true, strLongName},
         "is too long: the height map's name"},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        ForgetExportChoices();
        saveAsCalls.clear();
        seams.messageBoxes.clear();
        // The first answer is the one under test; the second is a good name, so the second click
        // closes the dialog.
        answers = {testCase.first, {true, "C:\\out\\y.png"}};
        bool bOpenAfterFirst = false;
        ExportRequest request = Picture();
        const bool bResult = Show(
            [&](HWND hDlg) {
                MakeChoice(hDlg, testCase.choice);
                Click(hDlg, IDOK);
                // Being visible is not enough: Export must be enabled as well for the user to try
                // again.
                bOpenAfterFirst = IsWindowVisible(hDlg) && IsControlEnabled(hDlg, IDOK);
                Click(hDlg, IDOK);
            },
            &request);

        EXPECT_TRUE(bOpenAfterFirst);
        EXPECT_TRUE(bResult);
        EXPECT_STREQ(request.paths[EXPORT_MAP_SLOT_COLOUR], "C:\\out\\y.png");
        ASSERT_EQ(saveAsCalls.size(), 2u);
        // Nothing of the first try was kept.
        EXPECT_EQ(saveAsCalls[1].initialFile, "marble.png");
        if (*testCase.box == '\0')
        {
            EXPECT_TRUE(seams.messageBoxes.empty());
            // A cancelled Save As says nothing, so there is no box to look at.
            continue;
        }
        ASSERT_EQ(seams.messageBoxes.size(), 1u);
        EXPECT_THAT(seams.messageBoxes[0].text, HasSubstr(std::string("Cannot export to this name: ")));
        EXPECT_THAT(seams.messageBoxes[0].text, HasSubstr(testCase.box));
        EXPECT_EQ(seams.messageBoxes[0].hWnd, hDialog);
        EXPECT_EQ(seams.messageBoxes[0].caption, OWNER_TITLE);
        EXPECT_EQ(seams.messageBoxes[0].type, UINT(MB_OK | MB_ICONWARNING));
    }
}

TEST_F(ExportDialogTest, FilesTheExportWouldReplaceAreNamedInOneQuestion)
{
    char strTemp[MAX_PATH] = "";
    GetTempPathA(sizeof(strTemp), strTemp);
    // GetTempPathA returns a path that ends in a backslash, so none is added.
    const std::string strFolder = std::string(strTemp) + "tessaly-export-replace";
    // The result is ignored, because the folder may still be there from an earlier run.
    CreateDirectoryA(strFolder.c_str(), NULL);
    const std::string strFile = strFolder + "\\rock.png";
    // The colour map's file exists but is not asked for: only the height
    // map's counts.
    for (const std::string& strPath : {strFile, strFolder + "\\rock_height.png"})
    {
        HANDLE hFile = CreateFileA(strPath.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
        ASSERT_NE(INVALID_HANDLE_VALUE, hFile);
        CloseHandle(hFile);
    }
    const struct
    {
        const char* name;
        Choice choice;
        int answer;
        // The question names the files without their folder and switches from "it" to "them" when
        // there are two.
        const char* question; // empty when none is asked
        bool bExported;
    } cases[] = {
        {"the heights over an old height map, replaced", HEIGHTS_ONLY, IDYES,
         "rock_height.png already exists.\nDo you want to replace it?", true},
        {"the heights over an old height map, kept", HEIGHTS_ONLY, IDNO,
         "rock_height.png already exists.\nDo you want to replace it?", false},
        {"every map over two old ones", EVERY_MAP, IDYES,
         "rock.png, rock_height.png already exist.\nDo you want to replace them?", true},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        ForgetExportChoices();
        saveAsCalls.clear();
        seams.messageBoxes.clear();
        seams.messageBoxResult = testCase.answer;
        answers = {{true, strFile}};
        bool bOpenAfterIt = false;
        ExportRequest request = Picture();
        const bool bResult = Show(
            [&](HWND hDlg) {
                MakeChoice(hDlg, testCase.choice);
                Click(hDlg, IDOK);
                bOpenAfterIt = IsWindowVisible(hDlg) != FALSE;
                // After a Yes the click on Export has closed the dialog and there is nothing left
                // to cancel. After a No it is still open and must be closed here, or the modal
                // loop would not end.
                if (bOpenAfterIt)
                {
                    Click(hDlg, IDCANCEL);
                }
            },
            &request);
        EXPECT_EQ(testCase.bExported, bResult);
        EXPECT_EQ(!testCase.bExported, bOpenAfterIt) << "a No goes back to the dialog";
        ASSERT_EQ(seams.messageBoxes.size(), 1u);
        EXPECT_EQ(seams.messageBoxes[0].text, testCase.question);
        // The second button, No, is the default, so a hasty Enter does not replace a file.
        EXPECT_EQ(seams.messageBoxes[0].type, UINT(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2));
    }
    seams.messageBoxResult = IDOK;
    // The files go first, because RemoveDirectoryA fails on a folder that is not empty. The dialog
    // only fills the request, so these two are all the test has to delete.
    DeleteFileA(strFile.c_str());
    DeleteFileA((strFolder + "\\rock_height.png").c_str());
    RemoveDirectoryA(strFolder.c_str());
}

TEST_F(ExportDialogTest, ANameOutsideTheCodePageNamesEveryMapTheQuestionAndTheNextSaveAs)
{
    CTemporaryFolder temporary;
    ASSERT_FALSE(temporary.Path().empty());
    // The characters are written as UTF-8 bytes, so the name does not depend on the encoding in
    // which the source is read.
    const std::string strFolder = temporary.Path("\xE6\xBC\xA2\xE5\xAD\x97"); // 漢字
    ASSERT_TRUE(CreateDirectoryUtf8(strFolder.c_str()));
    const std::string strStem = strFolder + "\\caf\xC3\xA9"; // café
    // An existing file under the derived name makes the dialog ask. The question must therefore
    // both find the file and print its name correctly.
    ASSERT_TRUE(WriteWholeFile(strStem + "_height.png", "an old height map"));
    // Yes is needed for the export to go through, as the old height map stands in its way.
    seams.messageBoxResult = IDYES;
    answers = {{true, strStem}};
    ExportRequest request = Picture();
    EXPECT_TRUE(Show(
        [&](HWND hDlg) {
            MakeChoice(hDlg, EVERY_MAP);
            Click(hDlg, IDOK);
        },
        &request));
    EXPECT_EQ(strStem + ".png", request.paths[EXPORT_MAP_SLOT_COLOUR]);
    EXPECT_EQ(strStem + "_height.png", request.paths[EXPORT_MAP_SLOT_HEIGHT]);
    EXPECT_EQ(strStem + "_normal.png", request.paths[EXPORT_MAP_SLOT_NORMAL]);
    ASSERT_EQ(seams.messageBoxes.size(), 1u);
    EXPECT_EQ(seams.messageBoxes[0].text,
              "caf\xC3\xA9_height.png already exists.\nDo you want to replace it?");

    // The next Save As starts on that name, cancelled here.
    answers.push_back({false, ""});
    ExportRequest next = Picture();
    EXPECT_FALSE(Show(
        [&](HWND hDlg) {
            // The choices of the first export are remembered, so Export is enabled at once and
            // this click goes straight to Save As.
            Click(hDlg, IDOK);
            Click(hDlg, IDCANCEL);
        },
        &next));
    ASSERT_EQ(saveAsCalls.size(), 2u);
    EXPECT_EQ(saveAsCalls[1].initialFile, strStem + ".png");
    seams.messageBoxResult = IDOK;
}

// --- The keyboard ------------------------------------------------------------

TEST_F(ExportDialogTest, TabVisitsEveryEnabledControlTopToBottomAndTheCheckedRadioButtons)
{
    const struct
    {
        const char* name;
        std::vector<int> clicks;
        // Starts and ends on the size list, so the keys go once round the whole dialog. Of two
        // radio buttons only the checked one is visited.
        std::vector<int> order;
    } cases[] = {
        {"the defaults",
         {},
         {IDC_EXPORT_SIZE, IDC_EXPORT_COLOUR, IDC_EXPORT_HEIGHT, IDC_EXPORT_NORMAL, IDC_EXPORT_DETAIL_TEXEL,
          IDOK, IDCANCEL, IDC_EXPORT_SIZE}},
        {"the normal map on, the second choices",
         {IDC_EXPORT_NORMAL, IDC_EXPORT_GREEN_DOWN, IDC_EXPORT_DETAIL_SCREEN, IDC_EXPORT_HEIGHT_NOISE},
         {IDC_EXPORT_SIZE, IDC_EXPORT_COLOUR, IDC_EXPORT_HEIGHT, IDC_EXPORT_NORMAL, IDC_EXPORT_GREEN_DOWN,
          IDC_EXPORT_STRENGTH, IDC_EXPORT_DETAIL_SCREEN, IDC_EXPORT_HEIGHT_NOISE, IDOK, IDCANCEL,
          IDC_EXPORT_SIZE}},
        {"no map: Export greyed",
         {IDC_EXPORT_COLOUR},
         {IDC_EXPORT_SIZE, IDC_EXPORT_COLOUR, IDC_EXPORT_HEIGHT, IDC_EXPORT_NORMAL, IDC_EXPORT_DETAIL_TEXEL,
          IDCANCEL, IDC_EXPORT_SIZE}},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        std::vector<int> visited;
        int nFirst = 0;
        ExportRequest request = Picture();
        Show(
            [&](HWND hDlg) {
                for (int controlId : testCase.clicks)
                {
                    Click(hDlg, controlId);
                }
                // The dialog manager gives the first control its focus only after WM_INITDIALOG
                // has returned, and the actions run before that. So the first tab stop is asked
                // for instead of the current focus.
                nFirst = GetDlgCtrlID(GetNextDlgTabItem(hDlg, NULL, FALSE));
                FocusControl(hDlg, IDC_EXPORT_SIZE);
                visited.push_back(FocusedControl());
                // Starts at 1 because entry 0 is the size list, focused by hand above; each
                // further entry costs one Tab.
                for (size_t i = 1; i < testCase.order.size(); i++)
                {
                    PressKey(hDlg, VK_TAB);
                    visited.push_back(FocusedControl());
                }
                PressKey(hDlg, VK_ESCAPE);
            },
            &request);
        EXPECT_EQ(nFirst, IDC_EXPORT_SIZE) << "the focus the dialog opens with";
        EXPECT_EQ(visited, testCase.order);
    }
}

TEST_F(ExportDialogTest, ArrowKeysMoveWithinOneGroupOnly)
{
    const struct
    {
        int from;
        UINT key;
        int to;
        int checked; // the radio button checked afterwards; 0 for a check box
    } steps[] = {
        {IDC_EXPORT_COLOUR, VK_DOWN, IDC_EXPORT_HEIGHT, 0},
        {IDC_EXPORT_HEIGHT, VK_DOWN, IDC_EXPORT_NORMAL, 0},
        {IDC_EXPORT_NORMAL, VK_DOWN, IDC_EXPORT_COLOUR, 0},
        {IDC_EXPORT_COLOUR, VK_UP, IDC_EXPORT_NORMAL, 0},
        {IDC_EXPORT_GREEN_UP, VK_DOWN, IDC_EXPORT_GREEN_DOWN, IDC_EXPORT_GREEN_DOWN},
        {IDC_EXPORT_GREEN_DOWN, VK_DOWN, IDC_EXPORT_GREEN_UP, IDC_EXPORT_GREEN_UP},
        {IDC_EXPORT_GREEN_UP, VK_UP, IDC_EXPORT_GREEN_DOWN, IDC_EXPORT_GREEN_DOWN},
        {IDC_EXPORT_DETAIL_TEXEL, VK_DOWN, IDC_EXPORT_DETAIL_SCREEN, IDC_EXPORT_DETAIL_SCREEN},
        {IDC_EXPORT_DETAIL_SCREEN, VK_DOWN, IDC_EXPORT_DETAIL_TEXEL, IDC_EXPORT_DETAIL_TEXEL},
    };
    ExportRequest request = Picture();
    Show(
        [&](HWND hDlg) {
            // The green buttons are greyed without the normal map and could not take the focus.
            Click(hDlg, IDC_EXPORT_NORMAL);
            for (const auto& step : steps)
            {
                SCOPED_TRACE("from " + std::to_string(step.from) + " key " + std::to_string(step.key));
                // Between check boxes an arrow key moves the focus only, so the maps must read the
                // same afterwards. Between radio buttons it also checks the button it reaches.
                const std::string strMapsBefore = CheckedMaps(hDlg);
                FocusControl(hDlg, step.from);
                PressKey(hDlg, step.key);
                EXPECT_EQ(FocusedControl(), step.to);
                if (step.checked)
                {
                    EXPECT_TRUE(IsChecked(hDlg, step.checked));
                }
                else
                {
                    EXPECT_EQ(CheckedMaps(hDlg), strMapsBefore) << "an arrow key changed a map";
                }
            }
            PressKey(hDlg, VK_ESCAPE);
        },
        &request);
}

TEST_F(ExportDialogTest, EveryMnemonicReachesItsControlAndEnterExports)
{
    const struct
    {
        char letter;
        int focus;
        // The steps build on each other: h adds the height map, n the normal map, and c at the end
        // takes the colour map away. The n step must come before d, u and s, whose controls are
        // greyed until then.
        const char* maps; // as the check boxes read afterwards
        int checked;      // a radio button checked afterwards, or 0
    } steps[] = {
        {'z', IDC_EXPORT_SIZE, "colour", 0},
        {'h', IDC_EXPORT_HEIGHT, "colour,height", 0},
        {'n', IDC_EXPORT_NORMAL, "colour,height,normal", 0},
        {'d', IDC_EXPORT_GREEN_DOWN, "colour,height,normal", IDC_EXPORT_GREEN_DOWN},
        {'u', IDC_EXPORT_GREEN_UP, "colour,height,normal", IDC_EXPORT_GREEN_UP},
        {'s', IDC_EXPORT_STRENGTH, "colour,height,normal", 0},
        {'a', IDC_EXPORT_DETAIL_SCREEN, "colour,height,normal", IDC_EXPORT_DETAIL_SCREEN},
        {'t', IDC_EXPORT_DETAIL_TEXEL, "colour,height,normal", IDC_EXPORT_DETAIL_TEXEL},
        {'c', IDC_EXPORT_COLOUR, "height,normal", 0},
    };
    // The first answer is for Alt+E and leaves the dialog open; the second is for Enter and closes
    // it.
    answers = {{false, ""}, {true, "C:\\keys.png"}};
    size_t saveAsAfterAltE = 0;
    ExportRequest request = Picture();
    const bool bResult = Show(
        [&](HWND hDlg) {
            // Starts on a control that none of the steps ends on, so even the first one has to
            // move the focus.
            FocusControl(hDlg, IDCANCEL);
            for (const auto& step : steps)
            {
                SCOPED_TRACE(std::string("Alt+") + step.letter);
                PressAltAnd(hDlg, step.letter);
                EXPECT_EQ(FocusedControl(), step.focus);
                EXPECT_EQ(CheckedMaps(hDlg), step.maps);
                if (step.checked)
                {
                    EXPECT_TRUE(IsChecked(hDlg, step.checked));
                }
            }
            // Alt+E opens Save As, cancelled here; Enter from the strength's
            // box exports.
            PressAltAnd(hDlg, 'e');
            saveAsAfterAltE = saveAsCalls.size();
            FocusControl(hDlg, IDC_EXPORT_STRENGTH);
            // A single-line edit box does not use Enter, so the key reaches the default button,
            // Export.
            PressKey(hDlg, VK_RETURN);
        },
        &request);
    EXPECT_EQ(saveAsAfterAltE, 1u);
    EXPECT_TRUE(bResult);
    EXPECT_EQ(saveAsCalls.size(), 2u);
    // Colour is missing because the last step cleared it. Up and texel below are likewise the
    // later of their two steps.
    EXPECT_EQ(request.maps, DWORD(EXPORT_MAP_HEIGHT | EXPORT_MAP_NORMAL));
    EXPECT_EQ(request.normalGreen, NORMAL_MAP_GREEN_UP);
    EXPECT_EQ(request.detail, EXPORT_DETAIL_TEXEL);
}

// --- The layout ----------------------------------------------------------------

namespace
{

struct PlacedControl
{
    HWND hWnd;
    std::string name; // its text, or its class for a control without one
    RECT rect;        // in the dialog's client area
    // A group box encloses other controls, so the layout test applies a different rule to it than
    // to the rest.
    bool bGroupBox;
};

std::vector<PlacedControl> VisibleControls(HWND hDlg)
{
    std::vector<PlacedControl> controls;
    // The children come in the order in which the template creates them, and the string of
    // mnemonics in the layout test depends on that order.
    for (HWND hChild = GetWindow(hDlg, GW_CHILD); hChild; hChild = GetWindow(hChild, GW_HWNDNEXT))
    {
        if (!IsWindowVisible(hChild))
        {
            continue;
        }
        PlacedControl control = {};
        control.hWnd = hChild;
        char strText[128] = "";
        GetWindowTextA(hChild, strText, sizeof(strText));
        char strClass[64] = "";
        GetClassNameA(hChild, strClass, sizeof(strClass));
        control.name = *strText ? strText : strClass;
        GetWindowRect(hChild, &control.rect);
        // The rectangle is converted as two points, its top left and bottom right corners, from
        // the screen to the dialog's client area.
        MapWindowPoints(NULL, hDlg, reinterpret_cast<POINT*>(&control.rect), 2);
        // The button types are numbers within the low bits and not separate flags, so they are
        // compared under the mask and not tested bit by bit.
        control.bGroupBox = lstrcmpiA(strClass, "Button") == 0 &&
                            (GetWindowLongA(hChild, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
        controls.push_back(control);
    }
    return controls;
}

// The widest line of text the control must show, and the room it has for
// it, both in pixels in the control's own font.
void TextAndRoom(HWND hControl, int* pTextWidth, int* pTextHeight, int* pRoomWidth, int* pRoomHeight)
{
    HDC hdc = GetDC(hControl);
    // A fresh device context holds the system font; without the control's own font the widths
    // would be those of other letters.
    HGDIOBJ hOldFont = SelectObject(hdc, reinterpret_cast<HFONT>(SendMessageA(hControl, WM_GETFONT, 0, 0)));
    TEXTMETRICA metrics = {};
    GetTextMetricsA(hdc, &metrics);
    char strClass[64] = "";
    GetClassNameA(hControl, strClass, sizeof(strClass));
    std::vector<std::wstring> texts;
    // A list may show any of its entries when it is closed, so all of them are measured and the
    // widest counts.
    if (lstrcmpiA(strClass, "ComboBox") == 0)
    {
        for (LRESULT i = 0; i < SendMessageW(hControl, CB_GETCOUNT, 0, 0); i++)
        {
            wchar_t strItem[64] = L"";
            SendMessageW(hControl, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(strItem));
            texts.push_back(strItem);
        }
    }
    else
    {
        wchar_t strText[128] = L"";
        GetWindowTextW(hControl, strText, 128);
        texts.push_back(strText);
    }
    *pTextWidth = 0;
    *pTextHeight = 0;
    for (const std::wstring& strText : texts)
    {
        RECT need = {0, 0, 0, 0};
        // DT_CALCRECT draws nothing and only returns the size. As DT_NOPREFIX is not given, the
        // "&" before a mnemonic takes no width, just as on the control.
        DrawTextW(hdc, strText.c_str(), -1, &need, DT_CALCRECT | DT_SINGLELINE);
        *pTextWidth = need.right > *pTextWidth ? need.right : *pTextWidth;
        *pTextHeight = need.bottom > *pTextHeight ? need.bottom : *pTextHeight;
    }
    RECT client;
    // A client rectangle starts at 0,0, so its right and bottom are the width and height.
    GetClientRect(hControl, &client);
    *pRoomWidth = client.right;
    *pRoomHeight = client.bottom;
    const LONG style = GetWindowLongA(hControl, GWL_STYLE);
    if (lstrcmpiA(strClass, "ComboBox") == 0)
    {
        // The arrow's button and the frame.
        *pRoomWidth -= GetSystemMetrics(SM_CXVSCROLL) + 4 * GetSystemMetrics(SM_CXEDGE);
    }
    else if (lstrcmpiA(strClass, "Button") == 0)
    {
        switch (style & BS_TYPEMASK)
        {
        // The mark and the gap after it take their share of the width before the text begins.
        case BS_AUTOCHECKBOX:
        case BS_AUTORADIOBUTTON:
            *pRoomWidth -= GetSystemMetrics(SM_CXMENUCHECK) + metrics.tmAveCharWidth / 2 + 1;
            break;
        case BS_GROUPBOX:
            // The frame's corner before the title and after it.
            *pRoomWidth -= 4 * metrics.tmAveCharWidth;
            break;
        default:
            *pRoomWidth -= 4 * GetSystemMetrics(SM_CXEDGE);
            break;
        }
    }
    // The old font goes back before the context is released, since the control's font must not
    // stay selected in it.
    SelectObject(hdc, hOldFont);
    ReleaseDC(hControl, hdc);
}

// Rectangles that merely touch do not overlap: one that ends at 50 and one that begins at 50 have
// nothing in common.
bool Overlap(const RECT& first, const RECT& second)
{
    RECT common;
    return IntersectRect(&common, &first, &second) != FALSE;
}

// Shared edges still count as inside.
bool Inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

} // namespace

TEST_F(ExportDialogTest, EveryTextFitsItsControlAndEveryControlItsPlace)
{
    for (bool bFloatHeights : {false, true})
    {
        SCOPED_TRACE(bFloatHeights ? "without the note" : "with the note");
        ExportRequest request = Picture();
        Show(
            [&](HWND hDlg) {
                Click(hDlg, IDC_EXPORT_NORMAL);
                RECT client;
                GetClientRect(hDlg, &client);
                const std::vector<PlacedControl> controls = VisibleControls(hDlg);
                // The note is the one control more; when it is hidden, VisibleControls leaves it
                // out.
                EXPECT_EQ(controls.size(), bFloatHeights ? 19u : 20u);
                int nLowest = 0;
                std::string strMnemonics;
                for (const PlacedControl& control : controls)
                {
                    SCOPED_TRACE(control.name);
                    EXPECT_TRUE(Inside(control.rect, client));
                    nLowest = control.rect.bottom > nLowest ? control.rect.bottom : nLowest;
                    int nTextWidth = 0, nTextHeight = 0, nRoomWidth = 0, nRoomHeight = 0;
                    TextAndRoom(control.hWnd, &nTextWidth, &nTextHeight, &nRoomWidth, &nRoomHeight);
                    EXPECT_LE(nTextWidth, nRoomWidth) << "the text is cut";
                    EXPECT_LE(nTextHeight, nRoomHeight) << "the text is cut";
                    const size_t amp = control.name.find('&');
                    if (amp != std::string::npos)
                    {
                        // The letter after the "&" is the mnemonic, in lower case because Alt
                        // takes either. The cast is needed as tolower accepts no negative char.
                        strMnemonics +=
                            static_cast<char>(tolower(static_cast<unsigned char>(control.name[amp + 1])));
                    }
                    for (const PlacedControl& other : controls)
                    {
                        if (other.hWnd == control.hWnd)
                        {
                            continue;
                        }
                        // Two ordinary controls must never overlap. Pairs with a group box are
                        // left out here, since its rectangle covers its contents.
                        if (!control.bGroupBox && !other.bGroupBox)
                        {
                            EXPECT_FALSE(Overlap(control.rect, other.rect)) << "over " << other.name;
                        }
                        // An ordinary control lies either wholly within a frame or wholly outside
                        // it; anything else would cross the frame's line.
                        if (!control.bGroupBox && other.bGroupBox)
                        {
                            EXPECT_TRUE(Inside(control.rect, other.rect) ||
                                        !Overlap(control.rect, other.rect))
                                << "across the frame of " << other.name;
                        }
                    }
                }
                // The same margin below the last control as a dialog's edge
                // has elsewhere, with the note or without it.
                const int nMargin = client.bottom - nLowest;
                // The top of the Export button serves as the measure of the dialog's usual margin,
                // and the space below the lowest control may differ from it by 3 pixels. A dialog
                // left at its full height when the note is hidden would fail here.
                RECT firstLine;
                GetWindowRect(GetDlgItem(hDlg, IDOK), &firstLine);
                MapWindowPoints(NULL, hDlg, reinterpret_cast<POINT*>(&firstLine), 2);
                EXPECT_NEAR(nMargin, firstLine.top, 3);
                // Twelve different letters in the order of the controls, so a doubled letter, a
                // missing one or a reordered template changes the string. It is the same with and
                // without the note.
                EXPECT_EQ(strMnemonics, "zchnudstaloe") << "each letter once, the labels' included";
                PressKey(hDlg, VK_ESCAPE);
            },
            &request, bFloatHeights);
    }
}
