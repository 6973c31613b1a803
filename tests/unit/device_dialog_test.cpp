// The "Select Device" dialog, created for real from the program's resources
// over the fake Direct3D object: its template, the filling of the four lists,
// what another adapter, device, mode, windowed choice or multisample type
// does to the working choice, what OK and Cancel write, and the rebuild of
// the device that follows a changed choice.
#include <windows.h>

#include <string.h>

#include "framework/application_clock.h"
#include "tests/unit/dialog_driver.h"
#include "tests/unit/framework_fixture.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace
{

// --- The dialog template as the module holds it -----------------------------

struct TemplateItem
{
    // The template's 16-bit id is read as signed, so 0xFFFF, the usual id of labels and group
    // boxes, appears as -1.
    int id;
    // Remains 0 if the template names the class by text instead of by ordinal.
    WORD classOrdinal;
    std::string text;
    // In dialog units, which scale with the dialog's font, not in pixels.
    short x, y, cx, cy;
    DWORD style;
};

struct DialogTemplate
{
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
    std::string menu;
    std::string className;
    std::string caption;
    // The point size and the font name exist in a template only if its style has DS_SETFONT. The
    // loader reads them without testing that bit, so it suits only templates that set it.
    WORD pointSize;
    std::string fontName;
    std::vector<TemplateItem> items;
};

// Leaves pWord just behind the terminating zero, so the reads can be chained; an empty text still
// consumes one word. Only the low byte of each character is kept, which is enough for ASCII texts.
std::string ReadWideText(const WORD*& pWord)
{
    std::string strText;
    while (*pWord)
    {
        strText += static_cast<char>(*pWord++);
    }
    pWord++;
    return strText;
}

// A name or an ordinal (0xFFFF followed by the number, given as "#n").
std::string ReadNameOrOrdinal(const WORD*& pWord, WORD* pOrdinal = nullptr)
{
    // A field that is absent is a single zero word. It takes the text path below and comes back as
    // an empty string, which is how a missing menu or class reads.
    if (*pWord == 0xFFFF)
    {
        WORD ordinal = pWord[1];
        pWord += 2;
        if (pOrdinal)
        {
            *pOrdinal = ordinal;
        }
        // The number is written in decimal: the words 0xFFFF 0x0080 give "#128", and pWord moves
        // on by two words.
        return "#" + std::to_string(ordinal);
    }
    return ReadWideText(pWord);
}

// Rounds up relative to the start of the template. An offset of 50 becomes 52, and 52 stays 52.
const WORD* AlignToDword(const WORD* pWord, const BYTE* pStart)
{
    size_t offset = reinterpret_cast<const BYTE*>(pWord) - pStart;
    return reinterpret_cast<const WORD*>(pStart + ((offset + 3) & ~size_t(3)));
}

// Walks the template in its stored order: fixed header, menu, class, caption, font, then one
// record for each control. The fields have variable lengths, so each read depends on the one
// before having left pWord at the right place. Returns false if the resource is not found.
bool LoadDialogTemplate(DialogTemplate* pTemplate)
{
    HRSRC hResource =
        FindResourceExA(NULL, MAKEINTRESOURCEA(5) /* RT_DIALOG */, MAKEINTRESOURCEA(IDD_SELECT_DEVICE),
                        MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    if (!hResource)
    {
        return false;
    }
    // A loaded resource stays mapped as long as its module, so nothing has to be freed.
    const BYTE* pStart = static_cast<const BYTE*>(LockResource(LoadResource(NULL, hResource)));
    DLGTEMPLATE header;
    memcpy(&header, pStart, sizeof(header));
    pTemplate->style = header.style;
    pTemplate->exStyle = header.dwExtendedStyle;
    pTemplate->x = header.x;
    pTemplate->y = header.y;
    pTemplate->cx = header.cx;
    pTemplate->cy = header.cy;
    // The fixed header takes 18 bytes: two DWORDs and five 16-bit values. The menu field follows
    // it without padding.
    const WORD* pWord = reinterpret_cast<const WORD*>(pStart + 18);
    pTemplate->menu = ReadNameOrOrdinal(pWord);
    pTemplate->className = ReadNameOrOrdinal(pWord);
    pTemplate->caption = ReadWideText(pWord);
    pTemplate->pointSize = *pWord++;
    pTemplate->fontName = ReadWideText(pWord);
    for (WORD i = 0; i < header.cdit; i++)
    {
        // Every control record starts on a DWORD boundary, while the text before it can end on any
        // word. Without this step the header would be read from the padding.
        pWord = AlignToDword(pWord, pStart);
        DLGITEMTEMPLATE itemHeader;
        memcpy(&itemHeader, pWord, sizeof(itemHeader));
        pWord = reinterpret_cast<const WORD*>(reinterpret_cast<const BYTE*>(pWord) + 18);
        TemplateItem item = {};
        item.id = static_cast<short>(itemHeader.id);
        item.x = itemHeader.x;
        item.y = itemHeader.y;
        item.cx = itemHeader.cx;
        item.cy = itemHeader.cy;
        item.style = itemHeader.style;
        // The returned text is dropped because the table compares ordinals, but the call is still
        // needed to move pWord on to the control's title.
        ReadNameOrOrdinal(pWord, &item.classOrdinal);
        item.text = ReadNameOrOrdinal(pWord);
        // The title is followed by the size of the creation data in bytes. Those bytes are skipped
        // so that the next record is found; a size of 0 skips nothing.
        WORD extraBytes = *pWord++;
        pWord = reinterpret_cast<const WORD*>(reinterpret_cast<const BYTE*>(pWord) + extraBytes);
        pTemplate->items.push_back(item);
    }
    return true;
}

// The system's predefined ordinals for the three window classes, which a template may store in
// place of a class name.
const WORD BUTTON_CLASS = 0x0080;
const WORD STATIC_CLASS = 0x0082;
const WORD COMBO_BOX_CLASS = 0x0085;
const DWORD CHILD = WS_CHILD | WS_VISIBLE;
const DWORD LIST = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;

} // namespace

TEST(DeviceDialogTemplate, MatchesTheDesignControlByControl)
{
    DialogTemplate dialog;
    ASSERT_TRUE(LoadDialogTemplate(&dialog)) << "dialog 144 in English (United States)";

    EXPECT_EQ(dialog.style, 0x80C808C0u);
    // The same value spelt as flags: the window styles make up 0x80C80000 and the dialog styles
    // 0x8C0.
    EXPECT_EQ(dialog.style,
              DWORD(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER));
    EXPECT_EQ(dialog.exStyle, 0u);
    EXPECT_EQ(dialog.cx, 267);
    EXPECT_EQ(dialog.cy, 138);
    EXPECT_EQ(dialog.menu, "");
    EXPECT_EQ(dialog.className, "");
    EXPECT_EQ(dialog.caption, "Select Device");
    EXPECT_EQ(dialog.pointSize, 8);
    EXPECT_EQ(dialog.fontName, "MS Shell Dlg");

    // The rows stand in template order, which is also the tab order. WS_GROUP on the windowed
    // button and again on the mode list encloses the two radio buttons in one group, so checking
    // one clears the other. A label's & key moves the focus to the list that follows it.
    const TemplateItem expected[] = {
        {-1, BUTTON_CLASS, "Rendering device", 5, 5, 200, 45, CHILD | BS_GROUPBOX},
        {-1, STATIC_CLASS, "&Adapter:", 22, 17, 65, 10, CHILD | SS_LEFT | WS_GROUP | SS_CENTERIMAGE},
        {1002, COMBO_BOX_CLASS, "", 90, 15, 105, 100, CHILD | LIST},
        {-1, STATIC_CLASS, "&Device:", 22, 32, 65, 10, CHILD | SS_LEFT | WS_GROUP | SS_CENTERIMAGE},
        {1000, COMBO_BOX_CLASS, "", 90, 30, 105, 100, CHILD | LIST},
        {-1, BUTTON_CLASS, "Rendering mode", 5, 52, 200, 45, CHILD | BS_GROUPBOX},
        {1016, BUTTON_CLASS, "Use desktop &window", 10, 62, 85, 15,
         CHILD | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
        {1018, BUTTON_CLASS, "&Fullscreen mode:", 10, 77, 75, 15, CHILD | BS_AUTORADIOBUTTON},
        {1003, COMBO_BOX_CLASS, "", 90, 77, 105, 204, CHILD | LIST | WS_GROUP},
        {-1, BUTTON_CLASS, "Multisample", 5, 101, 200, 28, CHILD | BS_GROUPBOX},
        {-1, STATIC_CLASS, "&Multisample Type:", 22, 113, 62, 10,
         CHILD | SS_LEFT | WS_GROUP | SS_CENTERIMAGE},
        {1005, COMBO_BOX_CLASS, "", 90, 111, 105, 100, CHILD | LIST},
        {IDOK, BUTTON_CLASS, "OK", 210, 10, 50, 14, CHILD | BS_DEFPUSHBUTTON | WS_TABSTOP},
        {IDCANCEL, BUTTON_CLASS, "Cancel", 210, 30, 50, 14, CHILD | BS_PUSHBUTTON | WS_TABSTOP},
    };
    // Must be an ASSERT: the loop below indexes both tables with the same counter.
    ASSERT_EQ(dialog.items.size(), sizeof(expected) / sizeof(expected[0]));
    for (size_t i = 0; i < dialog.items.size(); i++)
    {
        SCOPED_TRACE("control " + std::to_string(i) + " \"" + expected[i].text + "\"");
        const TemplateItem& item = dialog.items[i];
        EXPECT_EQ(item.id, expected[i].id);
        EXPECT_EQ(item.classOrdinal, expected[i].classOrdinal);
        EXPECT_EQ(item.text, expected[i].text);
        EXPECT_EQ(item.x, expected[i].x);
        EXPECT_EQ(item.y, expected[i].y);
        EXPECT_EQ(item.cx, expected[i].cx);
        EXPECT_EQ(item.cy, expected[i].cy);
        EXPECT_EQ(item.style, expected[i].style) << std::hex << item.style;
    }
}

// --- The dialog over a real table --------------------------------------------

class DeviceDialogTest : public FrameworkFixture
{
protected:
    // Start-up is left to each test, so a test can still change the fake adapters or their answers
    // before the program enumerates them.
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        // A second adapter with a larger mode, so that every list offers a
        // choice.
        pDirect3D->adapters.push_back(FakeDefaultAdapter("Second Adapter"));
        // This becomes mode 3 of the second adapter, behind the three modes that the first adapter
        // has as well.
        pDirect3D->AddMode(1, D3DFMT_X8R8G8B8, 1280, 1024);
    }

    void TearDown() override
    {
        // The dialog belongs to the main window and was given the application's pointer, so it has
        // to go before the base class takes those down.
        CloseDialog();
        FrameworkFixture::TearDown();
    }

    // The dialog as DialogBoxParamA would make it, but modeless, so the test
    // can talk to it between messages.
    HWND OpenDialog()
    {
        // Allows a test to open the dialog repeatedly. The log is cleared after the old dialog is
        // gone, so it holds only what the new one asks while it opens.
        CloseDialog();
        FakeLog().Clear();
        // The dialog procedure receives the application through the LPARAM of WM_INITDIALOG.
        hDlg =
            CreateDialogParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDD_SELECT_DEVICE), app->mainWindow,
                               CD3DApplication::DeviceDialogProc, reinterpret_cast<LPARAM>(app.get()));
        return hDlg;
    }

    void CloseDialog()
    {
        // The handle is set back to NULL after use, so calling this again, as TearDown does after
        // OpenDialog has, does nothing.
        if (hDlg)
        {
            DestroyWindow(hDlg);
            hDlg = NULL;
        }
    }

    // Gives a reference into the application's own table, so a write through it changes what the
    // dialog will find. The first index is the position in that table, which can differ from the
    // platform's ordinal. Neither index is checked.
    DeviceEntry& DeviceAt(DWORD adapter, DWORD device) { return app->adapters[adapter].deviceList[device]; }

    // The CheckDeviceMultiSampleType calls since the log was last cleared.
    std::vector<FakeCall> MultiSampleChecks() const { return FakeLog().Calls("CheckDeviceMultiSampleType"); }

    HWND hDlg = NULL;
};

TEST_F(DeviceDialogTest, OpensOnTheCurrentChoiceWithEveryListFilled)
{
    StartUpOrFail();
    // The expected lists below depend on both adapters having been accepted.
    ASSERT_EQ(app->adapterCount, 2u);
    ASSERT_NE(OpenDialog(), nullptr);

    char strCaption[64] = "";
    GetWindowTextA(hDlg, strCaption, sizeof(strCaption));
    EXPECT_STREQ(strCaption, "Select Device");

    EXPECT_THAT(ListTexts(hDlg, IDC_ADAPTER_COMBO), ElementsAre("Fake Display Adapter", "Second Adapter"));
    EXPECT_THAT(ListItemData(hDlg, IDC_ADAPTER_COMBO), ElementsAre(0, 1));
    EXPECT_EQ(SelectedEntry(hDlg, IDC_ADAPTER_COMBO), 0);

    EXPECT_THAT(ListTexts(hDlg, IDC_DEVICE_COMBO), ElementsAre("HAL", "REF"));
    EXPECT_THAT(ListItemData(hDlg, IDC_DEVICE_COMBO), ElementsAre(0, 1));
    EXPECT_EQ(SelectedEntry(hDlg, IDC_DEVICE_COMBO), 0);

    EXPECT_THAT(ListTexts(hDlg, IDC_FULLSCREENMODES_COMBO),
                ElementsAre("640 x 480 x 32", "800 x 600 x 32", "1024 x 768 x 32"));
    EXPECT_THAT(ListItemData(hDlg, IDC_FULLSCREENMODES_COMBO), ElementsAre(0, 1, 2));
    EXPECT_EQ(SelectedEntry(hDlg, IDC_FULLSCREENMODES_COMBO), 0);

    EXPECT_THAT(ListTexts(hDlg, IDC_MULTISAMPLE_COMBO), ElementsAre("none", "4 samples"));
    // The item data is the multisample type itself and not the position: "4 samples" stands at
    // position 1 and carries 4. The other lists carry their index.
    EXPECT_THAT(ListItemData(hDlg, IDC_MULTISAMPLE_COMBO), ElementsAre(0, 4));
    EXPECT_EQ(SelectedEntry(hDlg, IDC_MULTISAMPLE_COMBO), 0);
    EXPECT_TRUE(IsControlEnabled(hDlg, IDC_MULTISAMPLE_COMBO));

    // Windowed: the mode list waits for the full-screen choice.
    EXPECT_TRUE(IsChecked(hDlg, IDC_WINDOW));
    EXPECT_FALSE(IsChecked(hDlg, IDC_FULLSCREEN));
    EXPECT_TRUE(IsControlEnabled(hDlg, IDC_WINDOW));
    EXPECT_FALSE(IsControlEnabled(hDlg, IDC_FULLSCREENMODES_COMBO));

    // Every type from 0 to 16 but the non-maskable one is asked about, for
    // the desktop's format of the current adapter and device. (The focus
    // that the dialog gives its first control refills the lists once more.)
    std::vector<double> askedTypes;
    for (const FakeCall& call : MultiSampleChecks())
    {
        // The arguments are adapter, device type, format, windowed flag and multisample type, in
        // this order; the count is asserted before they are indexed.
        ASSERT_EQ(call.args.size(), 5u);
        EXPECT_EQ(call.args[0], 0);
        EXPECT_EQ(call.args[1], D3DDEVTYPE_HAL);
        EXPECT_EQ(call.args[2], D3DFMT_X8R8G8B8);
        EXPECT_EQ(call.args[3], TRUE);
        askedTypes.push_back(call.args[4]);
    }
    // Types 0 to 16 without 1 make sixteen questions for one filling. More may follow from a
    // refill, so this is a lower limit, and the resize keeps the first round alone.
    ASSERT_GE(askedTypes.size(), 16u);
    askedTypes.resize(16);
    EXPECT_THAT(askedTypes, ElementsAre(0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16));
}

TEST_F(DeviceDialogTest, ModeTextsGiveTheBitDepthOfTheFormat)
{
    StartUpOrFail();
    // The table is plain data; the dialog only reads it.
    const D3DFORMAT formats[] = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5,
                                 D3DFMT_X1R5G5B5};
    // Paired with the formats by position. Only the 5-6-5 and 1-5-5-5 formats are shown as 16; the
    // 24-bit R8G8B8 is shown as 32 like the other two.
    const char* const texts[] = {"640 x 480 x 32", "640 x 480 x 32", "640 x 480 x 32", "640 x 480 x 16",
                                 "640 x 480 x 16"};
    DeviceEntry& hal = DeviceAt(0, 0);
    for (size_t i = 0; i < sizeof(formats) / sizeof(formats[0]); i++)
    {
        // The text is made when the list is filled, so the dialog has to be opened anew for each
        // format.
        hal.modeList[0].format = formats[i];
        OpenDialog();
        std::vector<std::string> modes = ListTexts(hDlg, IDC_FULLSCREENMODES_COMBO);
        ASSERT_FALSE(modes.empty());
        EXPECT_EQ(modes[0], texts[i]) << "format " << formats[i];
    }
    hal.modeList[0].format = D3DFMT_X8R8G8B8;
}

TEST_F(DeviceDialogTest, AnotherAdapterBringsItsCurrentDeviceModeAndWindowedFlag)
{
    StartUpOrFail();
    // The second adapter's stored choice is made to differ from the first one's in device, mode
    // and windowed flag, so each value seen after the switch can be traced to it.
    app->adapters[1].currentDevice = 1;
    DeviceEntry& secondRef = DeviceAt(1, 1);
    // Mode 3 exists on the second adapter only, so an index checked against the first adapter's
    // three modes would not survive.
    secondRef.currentMode = 3;
    secondRef.windowed = FALSE;
    OpenDialog();

    // Drops the questions asked while opening, which were about the first adapter.
    FakeLog().Clear();
    ChooseListEntry(hDlg, IDC_ADAPTER_COMBO, 1);

    EXPECT_EQ(SelectedEntry(hDlg, IDC_ADAPTER_COMBO), 1);
    EXPECT_EQ(SelectedEntry(hDlg, IDC_DEVICE_COMBO), 1);
    EXPECT_THAT(ListTexts(hDlg, IDC_FULLSCREENMODES_COMBO),
                ElementsAre("640 x 480 x 32", "800 x 600 x 32", "1024 x 768 x 32", "1280 x 1024 x 32"));
    EXPECT_EQ(SelectedEntry(hDlg, IDC_FULLSCREENMODES_COMBO), 3);
    EXPECT_FALSE(IsChecked(hDlg, IDC_WINDOW));
    EXPECT_TRUE(IsChecked(hDlg, IDC_FULLSCREEN));
    EXPECT_TRUE(IsControlEnabled(hDlg, IDC_FULLSCREENMODES_COMBO));
    // The multisample list now asks for that adapter's reference device in
    // the mode's format, full screen.
    std::vector<FakeCall> checks = MultiSampleChecks();
    ASSERT_FALSE(checks.empty());
    // Types are asked in rising order, so the last question is about type 16. The other arguments
    // are adapter 1, the reference device, the mode's format and FALSE for full screen.
    EXPECT_EQ(checks.back().args, (std::vector<double>{1, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, FALSE, 16}));

    // Until here the choices live in the dialog's working copy; OK writes them to the
    // application's table.
    ClickButton(hDlg, IDOK);
    EXPECT_EQ(app->currentAdapter, 1u);
    EXPECT_EQ(app->adapters[1].currentDevice, 1u);
    EXPECT_EQ(secondRef.currentMode, 3u);
    EXPECT_FALSE(secondRef.windowed);
    EXPECT_EQ(secondRef.multiSampleType, D3DMULTISAMPLE_NONE);
    // The first adapter's own choice is left alone.
    EXPECT_EQ(app->adapters[0].currentDevice, 0u);
    EXPECT_TRUE(DeviceAt(0, 0).windowed);
}

TEST_F(DeviceDialogTest, AnotherDeviceBringsItsCurrentModeAndWindowedFlag)
{
    StartUpOrFail();
    DeviceEntry& ref = DeviceAt(0, 1);
    // Both values differ from those of the current device, so the selection can only come from
    // this entry.
    ref.currentMode = 2;
    ref.windowed = FALSE;
    OpenDialog();

    ChooseListEntry(hDlg, IDC_DEVICE_COMBO, 1);
    EXPECT_EQ(SelectedEntry(hDlg, IDC_ADAPTER_COMBO), 0);
    EXPECT_EQ(SelectedEntry(hDlg, IDC_DEVICE_COMBO), 1);
    EXPECT_EQ(SelectedEntry(hDlg, IDC_FULLSCREENMODES_COMBO), 2);
    EXPECT_TRUE(IsChecked(hDlg, IDC_FULLSCREEN));

    // A choice made after the device's own mode was brought in replaces it, so OK has to store 1
    // and not 2.
    ChooseListEntry(hDlg, IDC_FULLSCREENMODES_COMBO, 1);
    EXPECT_EQ(SelectedEntry(hDlg, IDC_FULLSCREENMODES_COMBO), 1);

    ClickButton(hDlg, IDOK);
    EXPECT_EQ(app->currentAdapter, 0u);
    EXPECT_EQ(app->adapters[0].currentDevice, 1u);
    EXPECT_EQ(ref.currentMode, 1u);
    EXPECT_FALSE(ref.windowed);
}

TEST_F(DeviceDialogTest, TheWindowedChoiceDisablesTheModeListAndSetsTheMultisampleFormat)
{
    StartUpOrFail();
    // A desktop format of its own tells the two surface formats apart.
    app->adapters[0].desktopMode.Format = D3DFMT_R5G6B5;
    OpenDialog();

    FakeLog().Clear();
    // Full screen takes the format of the selected mode, which is still X8R8G8B8, and not the
    // changed desktop format.
    ClickRadio(hDlg, IDC_FULLSCREEN);
    EXPECT_TRUE(IsChecked(hDlg, IDC_FULLSCREEN));
    EXPECT_FALSE(IsChecked(hDlg, IDC_WINDOW));
    EXPECT_TRUE(IsControlEnabled(hDlg, IDC_FULLSCREENMODES_COMBO));
    // Without this the loop would pass on an empty list, having checked nothing.
    ASSERT_FALSE(MultiSampleChecks().empty());
    for (const FakeCall& call : MultiSampleChecks())
    {
        EXPECT_EQ(call.args[2], D3DFMT_X8R8G8B8);
        EXPECT_EQ(call.args[3], FALSE);
    }

    FakeLog().Clear();
    ClickRadio(hDlg, IDC_WINDOW);
    EXPECT_TRUE(IsChecked(hDlg, IDC_WINDOW));
    EXPECT_FALSE(IsControlEnabled(hDlg, IDC_FULLSCREENMODES_COMBO));
    ASSERT_FALSE(MultiSampleChecks().empty());
    for (const FakeCall& call : MultiSampleChecks())
    {
        EXPECT_EQ(call.args[2], D3DFMT_R5G6B5);
        EXPECT_EQ(call.args[3], TRUE);
    }
    app->adapters[0].desktopMode.Format = D3DFMT_X8R8G8B8;
}

TEST_F(DeviceDialogTest, ADeviceThatCannotRenderIntoTheWindowDisablesTheWindowedChoice)
{
    StartUpOrFail();
    DeviceEntry& ref = DeviceAt(0, 1);
    // Only the reference device is limited. The dialog opens on the hardware device, so the
    // windowed button is enabled at first and is disabled by the switch.
    ref.windowCapable = FALSE;
    ref.windowed = FALSE;
    OpenDialog();
    EXPECT_TRUE(IsControlEnabled(hDlg, IDC_WINDOW));

    ChooseListEntry(hDlg, IDC_DEVICE_COMBO, 1);
    EXPECT_FALSE(IsControlEnabled(hDlg, IDC_WINDOW));
    EXPECT_TRUE(IsChecked(hDlg, IDC_FULLSCREEN));
    EXPECT_TRUE(IsControlEnabled(hDlg, IDC_FULLSCREENMODES_COMBO));
}

TEST_F(DeviceDialogTest, AnUnsupportedMultisampleTypeFallsBackToNoneAndASingleTypeDisablesTheList)
{
    // The hardware device supports none and four samples, the reference device none only. The
    // answer is installed before start-up, so start-up and the dialog see the same one.
    pDirect3D->checkMultiSampleType = [](UINT, D3DDEVTYPE type, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE msType) {
        bool bSupported =
            msType == D3DMULTISAMPLE_NONE || (msType == D3DMULTISAMPLE_4_SAMPLES && type == D3DDEVTYPE_HAL);
        return bSupported ? D3D_OK : D3DERR_NOTAVAILABLE;
    };
    StartUpOrFail();
    // Type 4 is the second supported type, so the dialog must open with position 1 selected.
    DeviceAt(0, 0).multiSampleType = D3DMULTISAMPLE_4_SAMPLES;
    OpenDialog();
    EXPECT_EQ(SelectedEntry(hDlg, IDC_MULTISAMPLE_COMBO), 1);

    // The reference device offers "none" only.
    ChooseListEntry(hDlg, IDC_DEVICE_COMBO, 1);
    EXPECT_THAT(ListTexts(hDlg, IDC_MULTISAMPLE_COMBO), ElementsAre("none"));
    EXPECT_EQ(SelectedEntry(hDlg, IDC_MULTISAMPLE_COMBO), 0);
    // A list with a single entry offers no choice and is disabled.
    EXPECT_FALSE(IsControlEnabled(hDlg, IDC_MULTISAMPLE_COMBO));

    // Back on the hardware device the working type stays "none".
    ChooseListEntry(hDlg, IDC_DEVICE_COMBO, 0);
    EXPECT_THAT(ListTexts(hDlg, IDC_MULTISAMPLE_COMBO), ElementsAre("none", "4 samples"));
    EXPECT_EQ(SelectedEntry(hDlg, IDC_MULTISAMPLE_COMBO), 0);
    EXPECT_TRUE(IsControlEnabled(hDlg, IDC_MULTISAMPLE_COMBO));

    // That differs from the choice the dialog found, so OK stores it.
    ClickButton(hDlg, IDOK);
    // The working type went from 4 to none on the reference device and was not brought back by the
    // return, so the stored 4 is overwritten.
    EXPECT_EQ(DeviceAt(0, 0).multiSampleType, D3DMULTISAMPLE_NONE);
}

TEST_F(DeviceDialogTest, WithNoSupportedMultisampleTypeTheListStaysEmptyAndOkStoresNone)
{
    StartUpOrFail();
    DeviceAt(0, 0).multiSampleType = D3DMULTISAMPLE_4_SAMPLES;
    // Replaced after start-up, so the refusal of every type, even none, affects only the dialog.
    pDirect3D->checkMultiSampleType = [](UINT, D3DDEVTYPE, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE) {
        return D3DERR_NOTAVAILABLE;
    };
    OpenDialog();
    EXPECT_TRUE(ListTexts(hDlg, IDC_MULTISAMPLE_COMBO).empty());
    EXPECT_FALSE(IsControlEnabled(hDlg, IDC_MULTISAMPLE_COMBO));

    ClickButton(hDlg, IDOK);
    // With nothing to select, the stored 4 must not survive OK.
    EXPECT_EQ(DeviceAt(0, 0).multiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(static_cast<int>(DeviceAt(0, 0).multiSampleType), 0);
}

TEST_F(DeviceDialogTest, EveryOtherCommandRefillsAllFourListsFromTheWorkingChoice)
{
    StartUpOrFail();
    // The order matters only in that the texts and selections saved below are looked up by the
    // same index.
    const int lists[] = {IDC_ADAPTER_COMBO, IDC_DEVICE_COMBO, IDC_FULLSCREENMODES_COMBO,
                         IDC_MULTISAMPLE_COMBO};
    struct Command
    {
        const char* name;
        int controlId;
        WORD code;
    };
    // Notifications that do not confirm a selection, a click that leaves the windowed choice as it
    // was, and an id that belongs to no control. None of them may alter the working choice.
    const Command commands[] = {
        {"focus on the adapter list", IDC_ADAPTER_COMBO, CBN_SETFOCUS},
        {"device list dropped down", IDC_DEVICE_COMBO, CBN_DROPDOWN},
        {"mode list changed without confirmation", IDC_FULLSCREENMODES_COMBO, CBN_SELCHANGE},
        {"multisample list lost focus", IDC_MULTISAMPLE_COMBO, CBN_KILLFOCUS},
        {"adapter selection cancelled", IDC_ADAPTER_COMBO, CBN_SELENDCANCEL},
        {"click on the windowed choice", IDC_WINDOW, BN_CLICKED},
        {"a command nobody sends", 4321, 0},
    };
    for (const Command& command : commands)
    {
        SCOPED_TRACE(command.name);
        // A fresh dialog for each command keeps one round from hiding the stale entries of
        // another.
        OpenDialog();
        std::vector<std::vector<std::string>> textsBefore;
        std::vector<LRESULT> selectedBefore;
        for (int listId : lists)
        {
            textsBefore.push_back(ListTexts(hDlg, listId));
            selectedBefore.push_back(SelectedEntry(hDlg, listId));
            // A stale entry, selected without confirmation.
            LRESULT lStale =
                SendDlgItemMessageA(hDlg, listId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("stale"));
            // CB_SETCURSEL sends no notification to the dialog, so the procedure learns nothing of
            // the stale selection before Notify.
            SendDlgItemMessageA(hDlg, listId, CB_SETCURSEL, static_cast<WPARAM>(lStale), 0);
        }

        Notify(hDlg, command.controlId, command.code);

        // The multisample list, for example, went from two entries to three with the last
        // selected, and must be back at "none" and "4 samples" with the first selected.
        for (size_t i = 0; i < sizeof(lists) / sizeof(lists[0]); i++)
        {
            EXPECT_EQ(ListTexts(hDlg, lists[i]), textsBefore[i]) << "list " << lists[i];
            EXPECT_EQ(SelectedEntry(hDlg, lists[i]), selectedBefore[i]) << "list " << lists[i];
        }
    }
}

TEST_F(DeviceDialogTest, CancelWritesNothing)
{
    StartUpOrFail();
    OpenDialog();
    // Adapter, multisample type and windowed flag are all changed, so each of the values checked
    // below would differ if the working copy had been written.
    ChooseListEntry(hDlg, IDC_ADAPTER_COMBO, 1);
    ChooseListEntry(hDlg, IDC_MULTISAMPLE_COMBO, 1);
    ClickRadio(hDlg, IDC_FULLSCREEN);
    ClickButton(hDlg, IDCANCEL);

    EXPECT_EQ(app->currentAdapter, 0u);
    EXPECT_EQ(app->adapters[1].currentDevice, 0u);
    EXPECT_TRUE(DeviceAt(0, 0).windowed);
    EXPECT_TRUE(DeviceAt(1, 0).windowed);
    EXPECT_EQ(DeviceAt(1, 0).multiSampleType, D3DMULTISAMPLE_NONE);
}

TEST_F(DeviceDialogTest, MultisampleChecksUseThePlatformOrdinalOfTheEntry)
{
    // The platform's first adapter has no mode of 640 by 400 or more, so it is
    // not listed: entry 0 is ordinal 1 and entry 1 ordinal 2.
    pDirect3D->adapters[0].modes[D3DFMT_X8R8G8B8] = {D3DDISPLAYMODE{320, 200, 60, D3DFMT_X8R8G8B8}};
    // With the first adapter left out, this one brings the table back to two entries, so there is
    // still another adapter to choose.
    pDirect3D->adapters.push_back(FakeDefaultAdapter("Third Adapter"));
    StartUpOrFail();
    ASSERT_EQ(app->adapterCount, 2u);
    ASSERT_EQ(app->adapters[0].ordinal, 1u);
    ASSERT_EQ(app->adapters[1].ordinal, 2u);

    OpenDialog();
    EXPECT_THAT(ListTexts(hDlg, IDC_ADAPTER_COMBO), ElementsAre("Second Adapter", "Third Adapter"));
    ASSERT_FALSE(MultiSampleChecks().empty());
    // Entry 0 must be asked about as ordinal 1. Passing the table index would give 0 here and 1
    // after the switch below.
    for (const FakeCall& call : MultiSampleChecks())
    {
        EXPECT_EQ(call.args[0], 1);
    }

    FakeLog().Clear();
    ChooseListEntry(hDlg, IDC_ADAPTER_COMBO, 1);
    ASSERT_FALSE(MultiSampleChecks().empty());
    for (const FakeCall& call : MultiSampleChecks())
    {
        EXPECT_EQ(call.args[0], 2);
    }
}

// --- ChangeDevice: the modal dialog and the rebuild -------------------------

TEST_F(DeviceDialogTest, OkWithoutAChangeEndsAsCancelledAndRebuildsNothing)
{
    struct Script
    {
        const char* name;
        std::function<void(HWND)> actions;
    };
    const Script scripts[] = {
        {"nothing touched", [](HWND) {}},
        {"there and back",
         [](HWND hDialog) {
             ChooseListEntry(hDialog, IDC_MULTISAMPLE_COMBO, 1);
             ClickRadio(hDialog, IDC_FULLSCREEN);
             ChooseListEntry(hDialog, IDC_ADAPTER_COMBO, 1);
             ChooseListEntry(hDialog, IDC_ADAPTER_COMBO, 0);
             ClickRadio(hDialog, IDC_WINDOW);
             ChooseListEntry(hDialog, IDC_MULTISAMPLE_COMBO, 0);
         }},
    };
    StartUpOrFail();
    for (const Script& script : scripts)
    {
        SCOPED_TRACE(script.name);
        FakeDevice9* pDeviceBefore = Device();
        // From here on the sequence holds only what ChangeDevice causes.
        ClearSequence();
        // The driver must exist before ChangeDevice, which does not return until its modal dialog
        // is closed. The actions run inside that call, while script is still in scope.
        ScopedDialogDriver driver([&script](HWND hDialog) {
            script.actions(hDialog);
            ClickButton(hDialog, IDOK);
        });

        // Confirming an unchanged choice counts as success, just as cancelling does.
        EXPECT_EQ(app->ChangeDevice(), S_OK);

        EXPECT_EQ(driver.dialogsSeen, 1);
        EXPECT_EQ(driver.caption, "Select Device");
        EXPECT_THAT(sequence, ::testing::IsEmpty());
        // Still the single device from start-up.
        EXPECT_EQ(pDirect3D->devices.size(), 1u);
        EXPECT_EQ(Device(), pDeviceBefore);
        EXPECT_EQ(app->device, static_cast<IDirect3DDevice9*>(pDeviceBefore));
        EXPECT_EQ(DeviceAt(0, 0).multiSampleType, D3DMULTISAMPLE_NONE);
    }
}

TEST_F(DeviceDialogTest, CancelKeepsTheDevice)
{
    StartUpOrFail();
    ScopedDialogDriver driver([](HWND hDialog) {
        ChooseListEntry(hDialog, IDC_ADAPTER_COMBO, 1);
        ClickButton(hDialog, IDCANCEL);
    });
    EXPECT_EQ(app->ChangeDevice(), S_OK);
    EXPECT_EQ(driver.dialogsSeen, 1);
    EXPECT_THAT(sequence, ::testing::IsEmpty());
    EXPECT_EQ(app->currentAdapter, 0u);
}

// A dialog left to its modal loop to be shown was once seen to stay hidden
// under Wine, with the main window disabled behind it; it is visible from its
// first message on. The command is ignored while the window is minimised.
TEST_F(DeviceDialogTest, TheDialogIsVisibleWhenItOpensAndNotOpenedWhileTheWindowIsMinimised)
{
    StartUpOrFail();
    HWND hWindow = app->mainWindow;
    bool bVisibleAtOnce = false;
    ScopedDialogDriver driver([&](HWND hDialog) {
        // Has to be noted while the dialog is open, as it no longer exists when the message below
        // returns.
        bVisibleAtOnce = IsWindowVisible(hDialog) != FALSE;
        ClickButton(hDialog, IDCANCEL);
    });

    ShowWindow(hWindow, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(hWindow));
    // SendMessageA returns only after the command has been handled, including a whole run of the
    // dialog, so the count can be read right after it.
    SendMessageA(hWindow, WM_COMMAND, IDM_CHANGE_DEVICE, 0);
    EXPECT_EQ(driver.dialogsSeen, 0);

    ShowWindow(hWindow, SW_RESTORE);
    SendMessageA(hWindow, WM_COMMAND, IDM_CHANGE_DEVICE, 0);
    EXPECT_EQ(driver.dialogsSeen, 1);
    EXPECT_TRUE(bVisibleAtOnce);
    // A modal dialog disables its owner while it is open; the window must be usable again
    // afterwards.
    EXPECT_TRUE(IsWindowEnabled(hWindow));
    EXPECT_THAT(sequence, ::testing::IsEmpty());
}

// Another program may hide what the window owns while it minimises it; the
// dialog shows again with the window's restore.
TEST_F(DeviceDialogTest, AHiddenDialogShowsAgainWhenTheWindowIsRestored)
{
    StartUpOrFail();
    HWND hWindow = app->mainWindow;
    // Both flags start with the value the test does not want, so a driver that never runs cannot
    // make it pass.
    bool bVisibleWhileMinimised = true;
    bool bVisibleAfterRestore = false;
    ScopedDialogDriver driver([&](HWND hDialog) {
        ShowWindow(hWindow, SW_MINIMIZE);
        // Hidden explicitly, after the window is minimised, so the restore has a dialog to bring
        // back that is hidden in its own right.
        ShowWindow(hDialog, SW_HIDE);
        bVisibleWhileMinimised = IsWindowVisible(hDialog) != FALSE;
        ShowWindow(hWindow, SW_RESTORE);
        bVisibleAfterRestore = IsWindowVisible(hDialog) != FALSE;
        ClickButton(hDialog, IDCANCEL);
    });

    SendMessageA(hWindow, WM_COMMAND, IDM_CHANGE_DEVICE, 0);

    ASSERT_EQ(driver.dialogsSeen, 1);
    EXPECT_FALSE(bVisibleWhileMinimised);
    EXPECT_TRUE(bVisibleAfterRestore);
    EXPECT_TRUE(IsWindowEnabled(hWindow));
}

TEST_F(DeviceDialogTest, AnotherMultisampleTypeRebuildsTheDeviceWithIt)
{
    StartUpOrFail();
    ScopedDialogDriver driver(ChooseSecondMultisampleTypeAndConfirm);

    EXPECT_EQ(app->ChangeDevice(), S_OK);

    // Resources are freed and the device released before the window style is applied and the new
    // device created; the resources are then built in the opposite order, volatile ones last.
    EXPECT_EQ(sequence,
              Names({"FreeVolatileResources", "FreeDeviceResources", "DeviceReleased", "ApplyWindowStyle",
                     "CreateDevice", "BuildDeviceResources", "BuildVolatileResources"}));
    // Entry 0 is the creation at start-up and entry 1 the rebuild.
    ASSERT_EQ(pDirect3D->createCalls.size(), 2u);
    EXPECT_EQ(pDirect3D->createCalls[1].presentParams.MultiSampleType, D3DMULTISAMPLE_4_SAMPLES);
    EXPECT_TRUE(pDirect3D->createCalls[1].presentParams.Windowed);
    EXPECT_EQ(DeviceAt(0, 0).multiSampleType, D3DMULTISAMPLE_4_SAMPLES);
    EXPECT_EQ(app->device, static_cast<IDirect3DDevice9*>(Device()));
    EXPECT_TRUE(app->windowed);
    EXPECT_TRUE(app->renderable);
    EXPECT_TRUE(NewMessageBoxes().empty());
}

TEST_F(DeviceDialogTest, AFullScreenModeRebuildsTheDeviceFullScreen)
{
    StartUpOrFail();
    ScopedDialogDriver driver([](HWND hDialog) {
        // The full-screen button comes first, because the mode list is disabled while the windowed
        // choice is checked.
        ClickRadio(hDialog, IDC_FULLSCREEN);
        ChooseListEntry(hDialog, IDC_FULLSCREENMODES_COMBO, 2);
        ClickButton(hDialog, IDOK);
    });

    EXPECT_EQ(app->ChangeDevice(), S_OK);

    EXPECT_FALSE(app->windowed);
    // Mode 2 is 1024 x 768, and the back buffer below has to take its size.
    EXPECT_EQ(DeviceAt(0, 0).currentMode, 2u);
    ASSERT_EQ(pDirect3D->createCalls.size(), 2u);
    const D3DPRESENT_PARAMETERS& pp = pDirect3D->createCalls[1].presentParams;
    EXPECT_FALSE(pp.Windowed);
    EXPECT_EQ(pp.BackBufferWidth, 1024u);
    EXPECT_EQ(pp.BackBufferHeight, 768u);
}

TEST_F(DeviceDialogTest, AStoppedSceneAdvancesOnceAfterTheChangeWithTimeStillFrozen)
{
    StartUpOrFail();
    // The command stops the running scene, which freezes the application time.
    SendMessageA(app->mainWindow, WM_COMMAND, IDM_GO_STOP, 0);
    ASSERT_FALSE(app->animating);
    // Cleared so that a pending step seen after the change can only come from the change itself.
    app->stepPending = FALSE;
    float fFrozenTime = ApplicationClock(ClockAppTime);

    ScopedDialogDriver driver(ChooseSecondMultisampleTypeAndConfirm);
    EXPECT_EQ(app->ChangeDevice(), S_OK);

    EXPECT_TRUE(app->stepPending);
    EXPECT_FALSE(app->animating);
    // The two seconds would show in the application time and in the delta if the rebuild had
    // restarted the clock.
    seams->AdvanceSeconds(2.0);
    EXPECT_EQ(ApplicationClock(ClockAppTime), fFrozenTime);
    EXPECT_EQ(ApplicationClock(ClockDelta), 0.0f);
}

TEST_F(DeviceDialogTest, OpeningFromFullScreenLeavesTheProgramWindowedEvenWhenCancelled)
{
    StartUpOrFail();
    ASSERT_EQ(app->ToggleWindowMode(), S_OK);
    ASSERT_FALSE(app->windowed);
    // Forgets the events of the switch to full screen, so the sequence checked at the end is the
    // way back alone.
    ClearSequence();

    bool bWindowedWhileOpen = false;
    ScopedDialogDriver driver([&](HWND hDialog) {
        // Both the program's state and the dialog's radio button must be windowed by the time the
        // dialog is up.
        bWindowedWhileOpen = app->windowed && IsChecked(hDialog, IDC_WINDOW);
        ClickButton(hDialog, IDCANCEL);
    });
    EXPECT_EQ(app->ChangeDevice(), S_OK);

    EXPECT_TRUE(bWindowedWhileOpen);
    EXPECT_TRUE(app->windowed);
    // Leaving full screen resets the existing device: only the volatile resources are freed and
    // rebuilt, and no new device is created.
    EXPECT_EQ(sequence,
              Names({"ApplyWindowStyle", "FreeVolatileResources", "Reset", "BuildVolatileResources"}));
}

TEST_F(DeviceDialogTest, FailingToLeaveFullScreenReportsTheResetAndQuits)
{
    StartUpOrFail();
    ASSERT_EQ(app->ToggleWindowMode(), S_OK);
    // No device can render into a window, so the way back fails silently.
    for (DWORD iDevice = 0; iDevice < app->adapters[0].deviceCount; iDevice++)
    {
        DeviceAt(0, iDevice).windowCapable = FALSE;
    }
    // The second adapter is limited as well, so no windowed device is left on either adapter.
    for (DWORD iDevice = 0; iDevice < app->adapters[1].deviceCount; iDevice++)
    {
        DeviceAt(1, iDevice).windowCapable = FALSE;
    }
    ClearSequence();
    // The dialog should not open at all. If it did, this would close it, so the test would fail on
    // the count instead of waiting in the modal loop.
    ScopedDialogDriver driver([](HWND hDialog) { ClickButton(hDialog, IDCANCEL); });

    EXPECT_EQ(app->ChangeDevice(), E_FAIL);

    EXPECT_EQ(driver.dialogsSeen, 0);
    // Asserted because the first box is read next; exactly one also shows that the failure is not
    // reported twice.
    ASSERT_EQ(NewMessageBoxes().size(), 1u);
    EXPECT_EQ(NewMessageBoxes()[0].text, std::string("Could not reset the Direct3D device.") + QUIT_SUFFIX);
    EXPECT_EQ(NewMessageBoxes()[0].type, UINT(MB_OK | MB_ICONERROR));
    // The program has closed its main window.
    EXPECT_EQ(app->mainWindow, nullptr);
}

TEST_F(DeviceDialogTest, AFailedFallBackOnTheWayBackIsReportedOnce)
{
    StartUpOrFail();
    ASSERT_EQ(app->ToggleWindowMode(), S_OK);
    // The reset back to windowed fails, and so does every new device.
    FailCall("Reset", D3DERR_INVALIDCALL);
    // Set after the switch to full screen, so only the way back runs into the two failures.
    FailCall("CreateDevice", E_FAIL);
    ClearSequence();
    ScopedDialogDriver driver([](HWND hDialog) { ClickButton(hDialog, IDCANCEL); });

    EXPECT_EQ(app->ChangeDevice(), E_FAIL);

    EXPECT_EQ(driver.dialogsSeen, 0);
    // The hardware device's warning and the fall-back's own report; no
    // second report of the same end.
    EXPECT_TRUE(ShowedReferenceWarningThenGenericQuit());
    EXPECT_EQ(app->mainWindow, nullptr);
    // Injected failures are lifted before TearDown starts.
    ClearFailures();
}

TEST_F(DeviceDialogTest, ADeviceStillReferencedAfterItsReleaseEndsTheProgram)
{
    StartUpOrFail();
    FakeDevice9* pOldDevice = Device();
    // The extra reference keeps the device's count above zero when the application releases it
    // during the rebuild.
    pOldDevice->AddRef(); // someone else still holds it
    ScopedDialogDriver driver(ChooseSecondMultisampleTypeAndConfirm);

    EXPECT_EQ(app->ChangeDevice(), FW_E_DEVICE_STILL_REFERENCED);

    // The application has let go of its pointer even though the device object is still alive.
    EXPECT_EQ(app->device, nullptr);
    // The program must stop before asking for a second device, so only the creation at start-up is
    // recorded.
    EXPECT_EQ(pDirect3D->createCalls.size(), 1u);
    ASSERT_EQ(NewMessageBoxes().size(), 1u);
    EXPECT_THAT(NewMessageBoxes()[0].text, HasSubstr("non-zero reference"));
    EXPECT_TRUE(EndsWith(NewMessageBoxes()[0].text, QUIT_SUFFIX));
    EXPECT_EQ(app->mainWindow, nullptr);

    // Gives back the test's own reference, which would otherwise keep the old device alive beyond
    // the test.
    pOldDevice->Release();
}

TEST_F(DeviceDialogTest, ANewDeviceThatCannotBeMadeEndsTheProgramWithItsCode)
{
    StartUpOrFail();
    // Set after start-up, so the first device exists and only the rebuild fails.
    FailCall("CreateDevice", D3DERR_NOTAVAILABLE);
    ScopedDialogDriver driver(ChooseSecondMultisampleTypeAndConfirm);

    // The code from the failed creation is returned as it is, not turned into a general E_FAIL.
    EXPECT_EQ(app->ChangeDevice(), D3DERR_NOTAVAILABLE);

    // The hardware attempt warns and hands over to the reference device,
    // which fails too; then the program ends.
    EXPECT_TRUE(ShowedReferenceWarningThenGenericQuit());
    EXPECT_EQ(app->device, nullptr);
    EXPECT_EQ(app->mainWindow, nullptr);
    ClearFailures();
}
