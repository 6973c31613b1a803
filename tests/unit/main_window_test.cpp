// The framework's window and its messages, on a real window over the fake
// Direct3D object: the window class and style, the menus and accelerator
// keys of the resources, every message and command of the handler, the reset
// at the end of a resize and the shutdown order on WM_CLOSE.
#include <windows.h>

#include <algorithm>
#include <string.h>

#include "framework/application_clock.h"
#include "tests/unit/dialog_driver.h"
#include "tests/unit/framework_fixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{

// The bits add up to 0x90CE0000: 0x80000000 and 0x10000000 for a visible popup, 0x00C00000 for the
// caption, then 0x00080000, 0x00040000 and 0x00020000 for the system menu, the sizing frame and
// the minimise box. WS_MAXIMIZEBOX is left out.
const DWORD WINDOWED_STYLE = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;

// A copy of one menu entry that stays readable after the menu is destroyed. ReadMenu fills it by
// position, so the order of the fields here and of the values there must change together.
struct MenuItem
{
    UINT id;
    std::string text;
    bool separator;
    bool checked;
    bool greyed;
    // A popup's own items.
    bool popup;
    std::vector<MenuItem> items;
};

// Copies a menu level by level, calling itself for each submenu. For a handle that is no menu
// GetMenuItemCount returns -1, so the loop does not run and the result is empty.
std::vector<MenuItem> ReadMenu(HMENU hMenu)
{
    std::vector<MenuItem> items;
    int count = GetMenuItemCount(hMenu);
    for (int i = 0; i < count; i++)
    {
        char strText[128] = "";
        // The structure is set up afresh for each item because GetMenuItemInfoA overwrites cch
        // with the length of the text it found. Reused as it stood, it would cut the next item's
        // text to that length.
        MENUITEMINFOA info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STATE | MIIM_STRING | MIIM_SUBMENU;
        info.dwTypeData = strText;
        info.cch = sizeof(strText);
        // TRUE asks by position. Asking by id would not do, as separators and popups have no id
        // that tells them apart.
        GetMenuItemInfoA(hMenu, i, TRUE, &info);
        items.push_back({info.wID, strText, (info.fType & MFT_SEPARATOR) != 0,
                         (info.fState & MFS_CHECKED) != 0, (info.fState & MFS_GRAYED) != 0,
                         info.hSubMenu != NULL,
                         info.hSubMenu ? ReadMenu(info.hSubMenu) : std::vector<MenuItem>()});
    }
    return items;
}

// A popup's items follow it, indented; a popup has no command of its own.
std::string Describe(const std::vector<MenuItem>& items, const std::string& strIndent = "")
{
    // The result has one line per item, such as "40011 Stone [checked]". Ids are printed as plain
    // numbers, so a test that compares this text also notices a command whose number has changed.
    std::string strText;
    for (const MenuItem& item : items)
    {
        strText += strIndent;
        // The separator is tested first, so it prints as four dashes whatever id or text the
        // platform reports for it. A popup comes next, because its id means nothing and only its
        // text is shown.
        strText += item.separator ? std::string("----")
                   : item.popup   ? item.text + " >"
                                  : std::to_string(item.id) + " " + item.text;
        strText += item.checked ? " [checked]" : "";
        // A separator can carry the greyed state too; it is left out so that the dashes stand
        // alone on their line.
        strText += item.greyed && !item.separator ? " [greyed]\n" : "\n";
        // The recursion adds two spaces per level and yields nothing for an item without a
        // submenu, so an empty popup shows only its own line.
        strText += Describe(item.items, strIndent + "  ");
    }
    return strText;
}

} // namespace

// --- Resources -----------------------------------------------------------------

TEST(MainWindowResources, MenuBarHoldsTheFileAndTexturePopups)
{
    HMENU hMenu = LoadMenuA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDR_MAIN_MENU));
    ASSERT_NE(hMenu, nullptr);
    std::vector<MenuItem> bar = ReadMenu(hMenu);
    // The count is asserted rather than expected, since the next two lines index the vector and
    // would read past its end with fewer items.
    ASSERT_EQ(bar.size(), 2u);
    EXPECT_EQ(bar[0].text, "&File");
    EXPECT_EQ(bar[1].text, "Texture");

    // The ids are written as numbers, not as the IDM_ names, so renumbering a command in the
    // resource header fails here even though the program would still build.
    EXPECT_EQ(Describe(ReadMenu(GetSubMenu(hMenu, 0))), "40004 &Go/stop\tEnter\n"
                                                        "40005 &Single step\tSpace\n"
                                                        "----\n"
                                                        "40002 &Change device...\tF2\n"
                                                        "----\n"
                                                        "40040 &Open settings...\n"
                                                        "40038 &Export...\tCtrl+E\n"
                                                        "40045 &Export preview\tX\n"
                                                        "40046 Export preview &map\tShift+X\n"
                                                        "40039 Cancel export [greyed]\n"
                                                        "----\n"
                                                        "40006 E&xit\tESC\n");
    EXPECT_EQ(Describe(ReadMenu(GetSubMenu(hMenu, 1))), "40011 Stone [checked]\n"
                                                        "40012 Clouds\n"
                                                        "40013 Marble\n"
                                                        "40014 Wood\n"
                                                        "----\n"
                                                        "40015 &Copy\tCtrl+C\n"
                                                        // The multiplication sign, in the ANSI code page.
                                                        "40031 Copy &512 \xD7 512\n"
                                                        "40032 Copy 1&024 \xD7 1024\n"
                                                        "40033 Copy &2048 \xD7 2048\n"
                                                        "40036 &Paste settings\tCtrl+V\n"
                                                        "40037 &Reset settings\n"
                                                        // Filled with the presets as the program
                                                        // starts, Delete preset with their names.
                                                        "Presets >\n"
                                                        "  40050 &Save preset...\n"
                                                        "  0 &Delete preset [greyed]\n"
                                                        "----\n"
                                                        "40044 &Settings...\tF3\n"
                                                        "40034 &Seamless\tT\n"
                                                        "40035 &Information\tI\n"
                                                        "40043 Tile preview\tP\n"
                                                        "----\n"
                                                        // Nothing to undo or redo at the start.
                                                        "40041 &Undo\tCtrl+Z [greyed]\n"
                                                        "40042 &Redo\tCtrl+Y [greyed]\n");
    // A loaded menu that was never attached to a window is not freed with one, so the test
    // destroys it itself.
    DestroyMenu(hMenu);
}

// LoadMenuA yields a menu bar, and a context menu has to be one of its popups. The resource
// therefore wraps its items in a single popup at index 0, whose title is not one of the commands.
TEST(MainWindowResources, ContextMenuHoldsOnePopup)
{
    HMENU hMenu = LoadMenuA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDR_POPUP_MENU));
    ASSERT_NE(hMenu, nullptr);
    std::vector<MenuItem> bar = ReadMenu(hMenu);
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_EQ(bar[0].text, "Popup");
    EXPECT_EQ(Describe(ReadMenu(GetSubMenu(hMenu, 0))), "40004 &Go/stop\n"
                                                        "40005 &Single step\n"
                                                        "----\n"
                                                        "40002 &Change device...\n"
                                                        "----\n"
                                                        "40006 E&xit\n");
    DestroyMenu(hMenu);
}

TEST(MainWindowResources, AcceleratorsAreVirtualKeysWithoutMenuHighlighting)
{
    HACCEL hAccel = LoadAcceleratorsA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDR_ACCELERATORS));
    ASSERT_NE(hAccel, nullptr);
    ACCEL entries[16];
    // At most 16 entries are copied, which leaves room beyond the 12 expected. A table with an
    // extra entry gives a different count instead of being cut to fit.
    int count = CopyAcceleratorTableA(hAccel, entries, 16);
    // Entries are compared index by index, so the order in the resource counts as well. T, I, P, X
    // and Shift+X, which the menu texts show, have no entry here and so do not arrive through this
    // table.
    const ACCEL expected[] = {
        {FVIRTKEY | FNOINVERT, VK_ESCAPE, IDM_EXIT},
        {FVIRTKEY | FNOINVERT, VK_F2, IDM_CHANGE_DEVICE},
        {FVIRTKEY | FNOINVERT, VK_F3, IDM_SETTINGS_PANEL},
        {FVIRTKEY | FNOINVERT, VK_RETURN, IDM_GO_STOP},
        {FVIRTKEY | FNOINVERT | FALT, VK_RETURN, IDM_TOGGLE_FULLSCREEN},
        {FVIRTKEY | FNOINVERT, VK_SPACE, IDM_SINGLE_STEP},
        {FVIRTKEY | FNOINVERT | FALT, 'X', IDM_EXIT},
        {FVIRTKEY | FNOINVERT | FCONTROL, 'C', IDM_COPY_TEXTURE},
        {FVIRTKEY | FNOINVERT | FCONTROL, 'V', IDM_PASTE_SETTINGS},
        {FVIRTKEY | FNOINVERT | FCONTROL, 'E', IDM_EXPORT},
        {FVIRTKEY | FNOINVERT | FCONTROL, 'Z', IDM_UNDO},
        {FVIRTKEY | FNOINVERT | FCONTROL, 'Y', IDM_REDO},
    };
    // The loop below runs to count, so this equality is also what keeps expected[i] inside its
    // array.
    ASSERT_EQ(count, static_cast<int>(sizeof(expected) / sizeof(expected[0])));
    for (int i = 0; i < count; i++)
    {
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_EQ(entries[i].fVirt, expected[i].fVirt);
        EXPECT_EQ(entries[i].key, expected[i].key);
        EXPECT_EQ(entries[i].cmd, expected[i].cmd);
    }
    DestroyAcceleratorTable(hAccel);
}

// Reads the group's directory directly, because loading an icon by size would scale another image
// if the wanted one were missing and hide the difference.
TEST(MainWindowResources, IconGroupHoldsA32AndA16PixelImageOf16Colours)
{
    HRSRC hGroup =
        FindResourceA(NULL, MAKEINTRESOURCEA(IDI_MAIN_ICON), MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */);
    ASSERT_NE(hGroup, nullptr);
    // The pointer leads into the loaded module's own data, so nothing is released afterwards.
    const BYTE* pGroup = static_cast<const BYTE*>(LockResource(LoadResource(NULL, hGroup)));
    WORD count = 0;
    // The directory starts with a reserved word and a type word, so the count is at offset 4 and
    // the first entry at 6. With 14 bytes per entry the second starts at 20.
    memcpy(&count, pGroup + 4, sizeof(count));
    ASSERT_EQ(count, 2);
    std::vector<std::string> images;
    for (WORD i = 0; i < count; i++)
    {
        // Each entry: width, height, colours, reserved, planes, bit count,
        // size, resource id (14 bytes).
        const BYTE* pEntry = pGroup + 6 + 14 * i;
        // The bit count is the word at offset 6 of the entry, after four single bytes and the two
        // bytes of planes.
        WORD bitCount = 0;
        memcpy(&bitCount, pEntry + 6, sizeof(bitCount));
        images.push_back(std::to_string(pEntry[0]) + "x" + std::to_string(pEntry[1]) + " " +
                         std::to_string(pEntry[2]) + " colours " + std::to_string(bitCount) + " bits");
    }
    EXPECT_THAT(images, ElementsAre("32x32 16 colours 4 bits", "16x16 16 colours 4 bits"));

    // The directory alone does not show that the pictures can be decoded, so both sizes are also
    // loaded as real icons.
    for (int size : {32, 16})
    {
        HICON hIcon = static_cast<HICON>(
            LoadImageA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDI_MAIN_ICON), IMAGE_ICON, size, size, 0));
        EXPECT_NE(hIcon, nullptr) << size;
        // The icons are loaded without LR_SHARED and so belong to the test, which must destroy
        // them. A failed load is reported above and has nothing to destroy.
        if (hIcon)
        {
            DestroyIcon(hIcon);
        }
    }
}

TEST(MainWindowResources, ManifestAsksForCommonControls6AndDeclaresNoDpiAwareness)
{
    HRSRC hManifest = FindResourceA(NULL, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24) /* RT_MANIFEST */);
    ASSERT_NE(hManifest, nullptr);
    const char* pText = static_cast<const char*>(LockResource(LoadResource(NULL, hManifest)));
    // Resource data has no terminating zero, so the string takes its length from SizeofResource
    // instead of searching for an end.
    std::string strManifest(pText, SizeofResource(NULL, hManifest));
    EXPECT_NE(strManifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_NE(strManifest.find("version=\"6.0.0.0\""), std::string::npos);
    // npos is the wanted result in these two searches, the opposite of the two above: the element
    // must be absent.
    EXPECT_EQ(strManifest.find("dpiAware"), std::string::npos);
    EXPECT_EQ(strManifest.find("dpiAwareness"), std::string::npos);

    EXPECT_NE(FindResourceA(NULL, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(16) /* RT_VERSION */), nullptr);
}

// --- The window and its messages ------------------------------------------------

class MainWindowTest : public FrameworkFixture
{
protected:
    // SendMessageA calls the window procedure directly and returns when the message has been
    // handled, so a test can check the effects on the next line without running a loop. The handle
    // is read at each call and is null once the window has closed; tests that end the window keep
    // their own copy.
    LRESULT Send(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return SendMessageA(app->mainWindow, uMsg, wParam, lParam);
    }

    // The high word is 0, as when a command is chosen from a menu; a translated accelerator key
    // puts 1 there instead.
    LRESULT Command(WORD command) { return Send(WM_COMMAND, MAKEWPARAM(command, 0)); }

    // Full screen as far as the message handler can tell, without a reset.
    void PretendFullScreen() { app->windowed = FALSE; }

    // Counts exact names in the recorded sequence since it was last cleared, for tests where the
    // number of calls matters but not what happens around them.
    int Count(const char* name) const
    {
        int count = 0;
        for (const std::string& strName : sequence)
        {
            count += strName == name ? 1 : 0;
        }
        return count;
    }

    // The right and bottom edges of a RECT lie just outside it, so the plain difference is the
    // size: 0 to 800 is 800 pixels.
    static LONG Width(const RECT& rc) { return rc.right - rc.left; }
    static LONG Height(const RECT& rc) { return rc.bottom - rc.top; }
};

TEST_F(MainWindowTest, CreationMakesACaptionedSizableWindowWithTheMenuAndAnExactClientArea)
{
    // The title has to be set before start-up, which creates the window with it. The trailing
    // space is part of the text and is checked again in the caption.
    app->windowTitle = "Tessaly: Texture Generator ";
    StartUpOrFail();
    HWND hWnd = app->mainWindow;
    ASSERT_TRUE(IsWindow(hWnd));

    char strClass[64] = "";
    GetClassNameA(hWnd, strClass, sizeof(strClass));
    EXPECT_STREQ(strClass, "D3D Window");
    WNDCLASSA wndClass = {};
    ASSERT_TRUE(GetClassInfoA(GetModuleHandleA(NULL), "D3D Window", &wndClass));
    EXPECT_EQ(wndClass.style, 0u);
    EXPECT_EQ(wndClass.lpfnWndProc, &CD3DApplication::StaticWindowProc);
    EXPECT_EQ(wndClass.cbClsExtra, 0);
    EXPECT_EQ(wndClass.cbWndExtra, 0);
    EXPECT_NE(wndClass.hIcon, nullptr);
    EXPECT_EQ(wndClass.hCursor, LoadCursorA(NULL, IDC_ARROW));
    EXPECT_EQ(wndClass.hbrBackground, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The class names no menu, so the one found below must have been given to the window itself.
    EXPECT_EQ(wndClass.lpszMenuName, nullptr);

    char strCaption[64] = "";
    GetWindowTextA(hWnd, strCaption, sizeof(strCaption));
    EXPECT_STREQ(strCaption, "Tessaly: Texture Generator ");
    // Start-up keeps the style the window really got.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(hWnd, GWL_STYLE)), app->windowStyle);
    // This asks that the wanted bits are present, not that the style is equal, because the system
    // may add bits of its own, such as WS_CLIPSIBLINGS.
    EXPECT_EQ(app->windowStyle & WINDOWED_STYLE, WINDOWED_STYLE);
    EXPECT_EQ(GetWindowLongA(hWnd, GWL_STYLE) & WS_MAXIMIZEBOX, 0);
    // The system adds WS_EX_WINDOWEDGE to framed windows by itself, so that bit is masked out and
    // no other may remain.
    EXPECT_EQ(GetWindowLongA(hWnd, GWL_EXSTYLE) & ~WS_EX_WINDOWEDGE, 0);

    HMENU hMenu = GetMenu(hWnd);
    ASSERT_NE(hMenu, nullptr);
    EXPECT_EQ(GetMenuItemCount(hMenu), 2);

    RECT rcClient;
    GetClientRect(hWnd, &rcClient);
    // The 800 by 600 pixels are the client area, so the outer window must have been made larger by
    // its frame, caption and menu bar.
    EXPECT_EQ(Width(rcClient), 800);
    EXPECT_EQ(Height(rcClient), 600);
    EXPECT_TRUE(EqualRect(&rcClient, &app->clientBounds));

    // A popup window placed by default sits in the screen's top-left corner.
    RECT rcWindow;
    GetWindowRect(hWnd, &rcWindow);
    EXPECT_EQ(rcWindow.left, 0);
    EXPECT_EQ(rcWindow.top, 0);
    EXPECT_TRUE(EqualRect(&rcWindow, &app->windowBounds));
}

TEST_F(MainWindowTest, CreationBeforeAnyDeviceChangesNothingButRenderable)
{
    // The window is created directly, without start-up, so the handler meets the creation messages
    // while there is no device.
    ASSERT_EQ(app->CreateMainWindow(GetModuleHandleA(NULL)), S_OK);
    ASSERT_TRUE(IsWindow(app->mainWindow));
    // This is the value of WINDOWED_STYLE written out. The field still holds the requested style
    // here, whereas a full start-up replaces it with the one the window received.
    EXPECT_EQ(app->windowStyle, 0x90CE0000u);
    // The creation's WM_SIZE arrived with no device and no start-up finished.
    EXPECT_TRUE(app->renderable);
    // Still paused: creating the window does not let frames run, the rest of start-up does.
    EXPECT_FALSE(app->unpaused);
    EXPECT_TRUE(app->animating);
    EXPECT_FALSE(app->stepPending);
    EXPECT_EQ(app->device, nullptr);
    EXPECT_THAT(sequence, IsEmpty());
}

TEST_F(MainWindowTest, SizeMessagesDecideWhetherTheApplicationRenders)
{
    StartUpOrFail();
    // The first four kinds each turn the flag over from its last value, so a handler that ignored
    // one of them would leave the wrong state behind.
    const struct
    {
        WPARAM kind;
        BOOL renderable;
    } cases[] = {
        {SIZE_MINIMIZED, FALSE}, {SIZE_RESTORED, TRUE}, {SIZE_MAXHIDE, FALSE},
        {SIZE_MAXIMIZED, TRUE},  {SIZE_MAXSHOW, TRUE},
    };
    for (const auto& sizeCase : cases)
    {
        Send(WM_SIZE, sizeCase.kind, MAKELPARAM(800, 600));
        EXPECT_EQ(app->renderable, sizeCase.renderable) << "kind " << sizeCase.kind;
    }

    // Minimising and restoring for real: no reset either way.
    ShowWindow(app->mainWindow, SW_MINIMIZE);
    EXPECT_FALSE(app->renderable);
    ShowWindow(app->mainWindow, SW_RESTORE);
    EXPECT_TRUE(app->renderable);
    EXPECT_EQ(Count("Reset"), 0);
}

TEST_F(MainWindowTest, MinimumTrackingSizeIs100By100)
{
    StartUpOrFail();
    // The minimum starts at 1 by 1, so the 100 checked below has to come from the handler. The
    // maximum starts at unusual values to show that the handler leaves it alone.
    MINMAXINFO minMax = {};
    minMax.ptMinTrackSize = {1, 1};
    minMax.ptMaxTrackSize = {5000, 4000};
    Send(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&minMax));
    EXPECT_EQ(minMax.ptMinTrackSize.x, 100);
    EXPECT_EQ(minMax.ptMinTrackSize.y, 100);
    EXPECT_EQ(minMax.ptMaxTrackSize.x, 5000);
    EXPECT_EQ(minMax.ptMaxTrackSize.y, 4000);
}

TEST_F(MainWindowTest, FullScreenSwallowsTheSystemCommandsThatWouldMoveOrSizeTheWindow)
{
    StartUpOrFail();
    // Only the flag changes. The real window keeps its caption and frame, so default processing
    // would still act on these commands, and an unchanged rectangle shows that they never got
    // there.
    PretendFullScreen();
    RECT rcBefore;
    GetWindowRect(app->mainWindow, &rcBefore);
    // The system uses the low four bits of the command for details, so the handler has to drop
    // them before comparing: a caption drag arrives as 0xF012, and 0xF012 & 0xFFF0 gives SC_MOVE,
    // 0xF010.
    const WPARAM swallowed[] = {
        SC_MOVE,        SC_MOVE | 2 /* drag by the caption */, SC_SIZE, SC_SIZE | 8, SC_MAXIMIZE, SC_KEYMENU,
        SC_MONITORPOWER};
    for (WPARAM command : swallowed)
    {
        // TRUE tells a swallowed command from one passed on, for which default processing returns
        // 0, as SC_RESTORE shows further down.
        EXPECT_EQ(Send(WM_SYSCOMMAND, command, 0), TRUE) << std::hex << command;
    }
    RECT rcAfter;
    GetWindowRect(app->mainWindow, &rcAfter);
    EXPECT_TRUE(EqualRect(&rcBefore, &rcAfter));
    EXPECT_FALSE(IsZoomed(app->mainWindow));

    // Others go on to the default processing, in both modes.
    EXPECT_EQ(Send(WM_SYSCOMMAND, SC_RESTORE, 0), 0);
    app->windowed = TRUE;
    EXPECT_EQ(Send(WM_SYSCOMMAND, SC_RESTORE, 0), 0);
    // In a window, maximising is the platform's business.
    Send(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(IsZoomed(app->mainWindow));
    ShowWindow(app->mainWindow, SW_RESTORE);
}

TEST_F(MainWindowTest, HitTestingInFullScreenFindsOnlyClientArea)
{
    StartUpOrFail();
    RECT rcWindow;
    GetWindowRect(app->mainWindow, &rcWindow);
    // A point on the caption, one on the frame's bottom-right corner.
    LPARAM onCaption = MAKELPARAM(rcWindow.left + 200, rcWindow.top + GetSystemMetrics(SM_CYFRAME) + 4);
    // The right and bottom edges are exclusive, so the last pixel that belongs to the window is
    // one less on both axes.
    LPARAM onCorner = MAKELPARAM(rcWindow.right - 1, rcWindow.bottom - 1);

    // The same points are tested in a window first. That proves they lie on the caption and the
    // corner, so HTCLIENT afterwards can come only from the full-screen case.
    EXPECT_EQ(Send(WM_NCHITTEST, 0, onCaption), HTCAPTION);
    EXPECT_EQ(Send(WM_NCHITTEST, 0, onCorner), HTBOTTOMRIGHT);

    PretendFullScreen();
    EXPECT_EQ(Send(WM_NCHITTEST, 0, onCaption), HTCLIENT);
    EXPECT_EQ(Send(WM_NCHITTEST, 0, onCorner), HTCLIENT);
}

TEST_F(MainWindowTest, PowerBroadcastsAllowSuspendAndResume)
{
    StartUpOrFail();
    EXPECT_EQ(Send(WM_POWERBROADCAST, 0 /* PBT_APMQUERYSUSPEND */, 0), TRUE);
    EXPECT_EQ(Send(WM_POWERBROADCAST, 7 /* PBT_APMRESUMESUSPEND */, 0), TRUE);
    for (WPARAM event : {WPARAM(4) /* PBT_APMSUSPEND */, WPARAM(10) /* PBT_APMPOWERSTATUSCHANGE */})
    {
        // The expected value is asked of the default procedure at run time, so the test states
        // that the event is passed on and not what the platform answers.
        EXPECT_EQ(Send(WM_POWERBROADCAST, event, 0),
                  DefWindowProcA(app->mainWindow, WM_POWERBROADCAST, event, 0))
            << event;
    }
}

TEST_F(MainWindowTest, GoStopFreezesAndResumesSceneTime)
{
    StartUpOrFail();
    seams->AdvanceSeconds(1.0);
    EXPECT_FLOAT_EQ(ApplicationClock(ClockAppTime), 1.0f);

    Command(IDM_GO_STOP);
    EXPECT_FALSE(app->animating);
    EXPECT_FALSE(app->stepPending);
    // Two seconds pass while the scene is stopped. They must be missing at the end: 1.0 before the
    // stop plus 0.5 after the restart makes 1.5, not 3.5.
    seams->AdvanceSeconds(2.0);
    EXPECT_FLOAT_EQ(ApplicationClock(ClockAppTime), 1.0f);
    EXPECT_EQ(ApplicationClock(ClockDelta), 0.0f);

    Command(IDM_GO_STOP);
    EXPECT_TRUE(app->animating);
    seams->AdvanceSeconds(0.5);
    EXPECT_FLOAT_EQ(ApplicationClock(ClockAppTime), 1.5f);
}

// The same command does two things. On a running scene it freezes the clock without adding time;
// on a stopped one it moves the frozen clock on by 0.1 s. Both leave a step pending for the next
// frame.
TEST_F(MainWindowTest, SingleStepStopsARunningSceneAndStepsAStoppedOneByATenth)
{
    StartUpOrFail();
    seams->AdvanceSeconds(1.0);

    // Running: stops where it stands.
    Command(IDM_SINGLE_STEP);
    EXPECT_FALSE(app->animating);
    EXPECT_TRUE(app->stepPending);
    seams->AdvanceSeconds(3.0);
    EXPECT_FLOAT_EQ(ApplicationClock(ClockAppTime), 1.0f);

    // Stopped: a tenth of a second further each time.
    app->stepPending = FALSE;
    // The delta is read and dropped before the step, so the 0.1 s expected below is that of the
    // step alone.
    ApplicationClock(ClockDelta);
    Command(IDM_SINGLE_STEP);
    EXPECT_FALSE(app->animating);
    // No frame runs in this test to use up the pending step, so the flag was cleared by hand
    // above. TRUE here must therefore come from the second command.
    EXPECT_TRUE(app->stepPending);
    EXPECT_FLOAT_EQ(ApplicationClock(ClockAppTime), 1.1f);
    EXPECT_FLOAT_EQ(ApplicationClock(ClockDelta), 0.1f);
    Command(IDM_SINGLE_STEP);
    EXPECT_FLOAT_EQ(ApplicationClock(ClockAppTime), 1.2f);
}

TEST_F(MainWindowTest, MenuLoopsSuspendRenderingAndFreezeTheClock)
{
    StartUpOrFail();
    seams->AdvanceSeconds(1.0);
    Send(WM_ENTERMENULOOP);
    EXPECT_FALSE(app->unpaused);
    EXPECT_EQ(RenderingSuspensionDepth(), 1u);
    // The five seconds in the menu must not reach scene time: it stands at 1.0 now and reads 2.0
    // one second after the menu closes.
    seams->AdvanceSeconds(5.0);
    EXPECT_FLOAT_EQ(ApplicationClock(ClockAppTime), 1.0f);

    Send(WM_EXITMENULOOP);
    EXPECT_TRUE(app->unpaused);
    EXPECT_EQ(RenderingSuspensionDepth(), 0u);
    seams->AdvanceSeconds(1.0);
    EXPECT_FLOAT_EQ(ApplicationClock(ClockAppTime), 2.0f);
}

TEST_F(MainWindowTest, PaintPresentsTheLastFrameOnlyWhileFramesAreSuspendedInAWindow)
{
    StartUpOrFail();
    const struct
    {
        const char* name;
        BOOL unpaused;
        BOOL windowed;
        int presents;
    } cases[] = {
        {"frames running", TRUE, TRUE, 0},
        {"suspended in a window", FALSE, TRUE, 1},
        {"suspended in full screen", FALSE, FALSE, 0},
    };
    for (const auto& paintCase : cases)
    {
        SCOPED_TRACE(paintCase.name);
        // The flags are set directly instead of through SuspendRendering, so each combination is
        // reached without touching the suspension count or the clock.
        app->unpaused = paintCase.unpaused;
        app->windowed = paintCase.windowed;
        ClearSequence();
        InvalidateRect(app->mainWindow, NULL, FALSE);
        // UpdateWindow sends WM_PAINT at once if an area is invalid, so the painting is over
        // before the next line looks at the calls.
        UpdateWindow(app->mainWindow);
        EXPECT_EQ(Count("Present"), paintCase.presents);
        // The default processing validated the window.
        EXPECT_FALSE(GetUpdateRect(app->mainWindow, NULL, FALSE));
    }
    app->unpaused = TRUE;
    app->windowed = TRUE;
}

TEST_F(MainWindowTest, TheCursorIsHiddenInFullScreenAndTheDeviceCursorFollowsTheMouse)
{
    StartUpOrFail();
    HWND hWnd = app->mainWindow;
    // The low word of WM_SETCURSOR's lParam is the hit-test result and the high word the mouse
    // message that caused it.
    LPARAM inClient = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);

    // In a window the platform sets the class cursor.
    Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(hWnd), inClient);
    EXPECT_FALSE(FakeLog().Contains("ShowCursor"));

    PretendFullScreen();
    EXPECT_EQ(Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(hWnd), inClient), TRUE);
    // A null handle means that the platform shows no cursor at all. The device's own cursor is
    // asked for only once showCursorFullscreen is set as well.
    EXPECT_EQ(GetCursor(), nullptr);
    EXPECT_FALSE(FakeLog().Contains("ShowCursor"));
    app->showCursorFullscreen = TRUE;
    EXPECT_EQ(Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(hWnd), inClient), TRUE);
    EXPECT_TRUE(FakeLog().Contains("ShowCursor", {TRUE}));

    // While suspended the platform is left alone.
    app->unpaused = FALSE;
    // Without this the ShowCursor call logged a few lines earlier would still be found, and the
    // check for its absence would fail.
    FakeLog().Clear();
    Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(hWnd), inClient);
    EXPECT_FALSE(FakeLog().Contains("ShowCursor"));
    app->unpaused = TRUE;
    app->showCursorFullscreen = FALSE;
    app->windowed = TRUE;

    // The device cursor is placed at the cursor's client position.
    POINT ptClient = {120, 80};
    POINT ptScreen = ptClient;
    ClientToScreen(hWnd, &ptScreen);
    SetCursorPos(ptScreen.x, ptScreen.y);
    // The position is read back because the system may keep the cursor inside the screen. The
    // expected numbers are then those it really reached.
    POINT ptActual;
    GetCursorPos(&ptActual);
    ScreenToClient(hWnd, &ptActual);
    FakeLog().Clear();
    // The message carries the same point as the real cursor, so the result is the same whether the
    // handler takes the position from lParam or asks the platform.
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(ptActual.x, ptActual.y));
    EXPECT_TRUE(FakeLog().Contains("SetCursorPosition", {double(ptActual.x), double(ptActual.y), 0}))
        << FakeLog().Dump();

    app->unpaused = FALSE;
    FakeLog().Clear();
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(ptActual.x, ptActual.y));
    EXPECT_FALSE(FakeLog().Contains("SetCursorPosition"));
    app->unpaused = TRUE;
}

// The dialog's modal loop tells its owner whenever it waits for input; an
// owned dialog hidden by then shows again, unless the window is minimised.
TEST_F(MainWindowTest, AnIdleDialogLoopShowsItsHiddenDialogWithTheWindow)
{
    StartUpOrFail();
    HWND hWnd = app->mainWindow;
    const struct
    {
        const char* name;
        WPARAM source;
        bool minimised;
        bool shown;
    } cases[] = {
        {"the dialog's loop", MSGF_DIALOGBOX, false, true},
        {"a menu's loop", MSGF_MENU, false, false},
        {"the window minimised", MSGF_DIALOGBOX, true, false},
    };
    // This runs inside the dialog's modal loop, while the Command call below is still waiting. The
    // table and the handle captured by reference stay alive because that call returns before the
    // test ends.
    ScopedDialogDriver driver([&](HWND hDialog) {
        for (const auto& idleCase : cases)
        {
            if (idleCase.minimised)
            {
                // The window is minimised before the dialog is hidden, as minimising an owner also
                // affects the windows it owns.
                ShowWindow(hWnd, SW_MINIMIZE);
            }
            // Every case starts with a hidden dialog, so being visible afterwards can only be the
            // handler's work.
            ShowWindow(hDialog, SW_HIDE);
            EXPECT_EQ(Send(WM_ENTERIDLE, idleCase.source, reinterpret_cast<LPARAM>(hDialog)), 0)
                << idleCase.name;
            EXPECT_EQ(IsWindowVisible(hDialog) != FALSE, idleCase.shown) << idleCase.name;
            if (idleCase.minimised)
            {
                ShowWindow(hWnd, SW_RESTORE);
            }
        }
        // Cancelling ends the modal loop. Without it the command below would not return.
        ClickButton(hDialog, IDCANCEL);
    });

    Command(IDM_CHANGE_DEVICE);

    // The expectations above live in the callback, so this count is what proves that they ran.
    EXPECT_EQ(driver.dialogsSeen, 1);
}

// --- The end of sizing and moving ------------------------------------------------

TEST_F(MainWindowTest, ResizingResetsOnceAtTheEndAndOnlyWhenTheSizeChanged)
{
    StartUpOrFail();
    HWND hWnd = app->mainWindow;
    RECT rcWindow;
    // The outer size is noted because SetWindowPos takes outer sizes. Frame, caption and menu keep
    // their extent, so taking 100 and 40 pixels off the window takes the same off the client area:
    // 800 by 600 becomes 700 by 560.
    GetWindowRect(hWnd, &rcWindow);

    // A move only records where the window is.
    Send(WM_ENTERSIZEMOVE);
    SetWindowPos(hWnd, NULL, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Send(WM_EXITSIZEMOVE);
    EXPECT_EQ(Count("Reset"), 0);
    EXPECT_EQ(app->windowBounds.left, 40);
    EXPECT_EQ(app->windowBounds.top, 30);
    EXPECT_EQ(Width(app->clientBounds), 800);

    // Dragging the frame: the sizes in between do nothing, the end resets.
    Send(WM_ENTERSIZEMOVE);
    SetWindowPos(hWnd, NULL, 0, 0, Width(rcWindow) - 50, Height(rcWindow) - 20, SWP_NOMOVE | SWP_NOZORDER);
    SetWindowPos(hWnd, NULL, 0, 0, Width(rcWindow) - 100, Height(rcWindow) - 40, SWP_NOMOVE | SWP_NOZORDER);
    // Two sizes have been set by now with no reset. One reset per size would rebuild the volatile
    // resources again and again during a drag.
    EXPECT_EQ(Count("Reset"), 0);
    Send(WM_EXITSIZEMOVE);

    // The volatile resources must be gone before Reset, since Direct3D refuses to reset a device
    // while such resources exist, and can be built again only after it.
    EXPECT_EQ(sequence, Names({"FreeVolatileResources", "Reset", "BuildVolatileResources"}));
    EXPECT_EQ(Width(app->clientBounds), 700);
    EXPECT_EQ(Height(app->clientBounds), 560);
    EXPECT_EQ(app->presentParams.BackBufferWidth, 700u);
    EXPECT_EQ(app->presentParams.BackBufferHeight, 560u);
    ASSERT_FALSE(Device()->resetCalls.empty());
    // The device is asked as well, because the application's own parameters could be right without
    // having been passed on.
    EXPECT_EQ(Device()->resetCalls.back().BackBufferWidth, 700u);
    EXPECT_EQ(Device()->resetCalls.back().BackBufferHeight, 560u);
    EXPECT_TRUE(app->unpaused);

    // Another end without a new size resets nothing.
    Send(WM_ENTERSIZEMOVE);
    Send(WM_EXITSIZEMOVE);
    // The count is still the one reset of the drag before. The new size was recorded then, so this
    // end finds nothing changed.
    EXPECT_EQ(Count("Reset"), 1);
}

TEST_F(MainWindowTest, SizingWhileMinimisedOrFullScreenResetsNothing)
{
    StartUpOrFail();
    HWND hWnd = app->mainWindow;
    RECT rcSaved = app->clientBounds;

    const struct
    {
        const char* name;
        BOOL renderable;
        BOOL windowed;
    } cases[] = {{"not renderable", FALSE, TRUE}, {"full screen", TRUE, FALSE}};
    for (const auto& sizeCase : cases)
    {
        SCOPED_TRACE(sizeCase.name);
        SetWindowPos(hWnd, NULL, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
        // The flags are set after the resize, not before it, because the WM_SIZE that the resize
        // sends sets renderable itself and would undo the case.
        app->renderable = sizeCase.renderable;
        app->windowed = sizeCase.windowed;
        ClearSequence();
        // This end has no matching beginning. That does no harm to the suspension count, which
        // stays at 0 instead of wrapping.
        Send(WM_EXITSIZEMOVE);
        EXPECT_THAT(sequence, IsEmpty());
        // The recorded client area keeps its 800 by 600 although the window is now 500 by 400
        // outside.
        EXPECT_TRUE(EqualRect(&rcSaved, &app->clientBounds));
    }
    app->renderable = TRUE;
    app->windowed = TRUE;
}

TEST_F(MainWindowTest, SizingAndMovingFreezeTheClockWhileTheFrameIsDragged)
{
    StartUpOrFail();
    seams->AdvanceSeconds(1.0);
    Send(WM_ENTERSIZEMOVE);
    // The four seconds of dragging are left out: the clock holds at 1.0 and reads 2.0 one second
    // after the end.
    seams->AdvanceSeconds(4.0);
    EXPECT_FLOAT_EQ(ApplicationClock(ClockAppTime), 1.0f);
    Send(WM_EXITSIZEMOVE);
    seams->AdvanceSeconds(1.0);
    EXPECT_FLOAT_EQ(ApplicationClock(ClockAppTime), 2.0f);

    // A stopped scene stays stopped.
    Command(IDM_GO_STOP);
    // Suspending and resuming must not start a clock that the user stopped. If the end of the move
    // did so, the last check would read 3.0 instead of 2.0.
    Send(WM_ENTERSIZEMOVE);
    Send(WM_EXITSIZEMOVE);
    seams->AdvanceSeconds(1.0);
    EXPECT_FLOAT_EQ(ApplicationClock(ClockAppTime), 2.0f);
}

TEST_F(MainWindowTest, AFailedResetAfterResizingEndsTheProgram)
{
    StartUpOrFail();
    // The handle is kept here because app->mainWindow becomes null when the program ends, and
    // IsWindow needs the old value afterwards.
    HWND hWnd = app->mainWindow;
    // A size set from code comes without the end-of-sizing message, so no reset has been tried yet
    // and the failure arranged next meets the one below.
    SetWindowPos(hWnd, NULL, 0, 0, 600, 500, SWP_NOMOVE | SWP_NOZORDER);
    FailCall("Reset", D3DERR_INVALIDCALL);

    EXPECT_EQ(SendMessageA(hWnd, WM_EXITSIZEMOVE, 0, 0), 0);

    ASSERT_EQ(NewMessageBoxes().size(), 1u);
    EXPECT_EQ(NewMessageBoxes()[0].text, std::string("Could not reset the Direct3D device.") + QUIT_SUFFIX);
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_EQ(app->mainWindow, nullptr);
    ClearFailures();
}

// --- Commands ------------------------------------------------------------------

TEST_F(MainWindowTest, DeviceAndModeCommandsAreIgnoredUnlessRenderableAndUnpaused)
{
    StartUpOrFail();
    // No dialog should open. If one did, the driver would cancel it, so the test would fail on the
    // count instead of hanging in a modal loop.
    ScopedDialogDriver driver([](HWND hDialog) { ClickButton(hDialog, IDCANCEL); });
    const struct
    {
        const char* name;
        BOOL renderable;
        BOOL unpaused;
    } cases[] = {{"minimised", FALSE, TRUE}, {"suspended", TRUE, FALSE}, {"neither", FALSE, FALSE}};
    // The three cases are all the combinations with at least one flag off. The commands must then
    // do nothing at all: no dialog, no change of mode and no suspension left behind.
    for (const auto& stateCase : cases)
    {
        SCOPED_TRACE(stateCase.name);
        app->renderable = stateCase.renderable;
        app->unpaused = stateCase.unpaused;
        ClearSequence();
        EXPECT_EQ(Command(IDM_CHANGE_DEVICE), 0);
        EXPECT_EQ(Command(IDM_TOGGLE_FULLSCREEN), 0);
        EXPECT_EQ(driver.dialogsSeen, 0);
        EXPECT_THAT(sequence, IsEmpty());
        EXPECT_TRUE(app->windowed);
        EXPECT_EQ(RenderingSuspensionDepth(), 0u);
    }
    app->renderable = TRUE;
    app->unpaused = TRUE;
}

TEST_F(MainWindowTest, ChangeDeviceSuspendsRenderingWhileTheDialogIsOpen)
{
    StartUpOrFail();
    // Both variables start with the values that would fail, so the checks below also fail if the
    // dialog never opens.
    BOOL bUnpausedWhileOpen = TRUE;
    DWORD dwDepthWhileOpen = 0;
    ScopedDialogDriver driver([&](HWND hDialog) {
        bUnpausedWhileOpen = app->unpaused;
        dwDepthWhileOpen = RenderingSuspensionDepth();
        ClickButton(hDialog, IDCANCEL);
    });

    EXPECT_EQ(Command(IDM_CHANGE_DEVICE), 0);

    EXPECT_EQ(driver.dialogsSeen, 1);
    EXPECT_FALSE(bUnpausedWhileOpen);
    EXPECT_EQ(dwDepthWhileOpen, 1u);
    // Cancelling has to take the suspension back just like a confirmed change, or no frame would
    // run after the dialog closes.
    EXPECT_TRUE(app->unpaused);
    EXPECT_EQ(RenderingSuspensionDepth(), 0u);
}

TEST_F(MainWindowTest, AFailedDeviceChangeLeavesRenderingSuspendedAsTheProgramEnds)
{
    StartUpOrFail();
    FailCall("CreateDevice", E_FAIL);
    ScopedDialogDriver driver(ChooseSecondMultisampleTypeAndConfirm);

    EXPECT_EQ(Command(IDM_CHANGE_DEVICE), 0);

    EXPECT_EQ(app->mainWindow, nullptr);
    // A device change that ends the program does not resume rendering, so no frame can start with
    // the device gone. This is the one outcome of the command that leaves the count at 1.
    EXPECT_EQ(RenderingSuspensionDepth(), 1u);
    ClearFailures();
}

TEST_F(MainWindowTest, AltEnterSwitchesToFullScreenAndBack)
{
    StartUpOrFail();
    // The bounds are remembered from the window before the switch, as the way back must restore
    // the same place and size.
    RECT rcWindow = app->windowBounds;

    EXPECT_EQ(Command(IDM_TOGGLE_FULLSCREEN), 0);
    EXPECT_FALSE(app->windowed);
    // The style is applied before the reset, so the window already has its full-screen form when
    // the device changes mode. The sequence is compared now, before the second switch adds its own
    // calls.
    EXPECT_EQ(sequence,
              Names({"ApplyWindowStyle", "FreeVolatileResources", "Reset", "BuildVolatileResources"}));

    EXPECT_EQ(Command(IDM_TOGGLE_FULLSCREEN), 0);
    EXPECT_TRUE(app->windowed);
    RECT rcAfter;
    GetWindowRect(app->mainWindow, &rcAfter);
    EXPECT_TRUE(EqualRect(&rcWindow, &rcAfter));
    EXPECT_TRUE(NewMessageBoxes().empty());
}

TEST_F(MainWindowTest, AFailedSwitchToFullScreenReportsTheResetAndEndsTheProgram)
{
    StartUpOrFail();
    FailCall("Reset", D3DERR_INVALIDCALL);

    EXPECT_EQ(Command(IDM_TOGGLE_FULLSCREEN), 0);

    // One box means that the failure is reported by a single place, although the reset lies
    // several calls below the command.
    ASSERT_EQ(NewMessageBoxes().size(), 1u);
    EXPECT_EQ(NewMessageBoxes()[0].text, std::string("Could not reset the Direct3D device.") + QUIT_SUFFIX);
    EXPECT_EQ(app->mainWindow, nullptr);
    ClearFailures();
}

TEST_F(MainWindowTest, AFailedWayBackThatAlreadyEndedTheProgramIsNotReportedTwice)
{
    StartUpOrFail();
    // This first switch must succeed, so the failures are arranged after it and strike only on the
    // way back.
    ASSERT_EQ(Command(IDM_TOGGLE_FULLSCREEN), 0);
    ASSERT_FALSE(app->windowed);
    FailCall("Reset", D3DERR_INVALIDCALL);
    // With Reset failing as well, the program falls back to making another device, and this makes
    // that fail too. The fall-back then ends the program itself, and the command must not add a
    // report of its own.
    FailCall("CreateDevice", E_FAIL);
    ClearSequence();

    EXPECT_EQ(Command(IDM_TOGGLE_FULLSCREEN), 0);

    // The hardware warning and the fall-back's own report of its failure.
    EXPECT_TRUE(ShowedReferenceWarningThenGenericQuit());
    EXPECT_EQ(app->mainWindow, nullptr);
    ClearFailures();
}

// --- Watching the platform's side ----------------------------------------------

namespace
{

// The framework's own handler, watching the menus the platform tracks and
// the erasing of the background.
class WatchingApplication : public RecordingApplication
{
public:
    // Notes what it sees and then hands every message on to the framework, so the behaviour under
    // test stays that of the framework's own handler.
    LRESULT HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        if (uMsg == WM_INITMENUPOPUP)
        {
            // WM_INITMENUPOPUP comes before the popup is shown, with its handle in wParam. The
            // text is copied now, as the handle need not stay valid once the tracking is over.
            popups.push_back(Describe(ReadMenu(reinterpret_cast<HMENU>(wParam))));
            suspendedWhileOpen = !unpaused;
            // Let go of the menu at once.
            EndMenu();
        }
        if (uMsg == WM_ERASEBKGND)
        {
            // Erasing is a window message and not a device call. Putting it in the same log as the
            // device's calls is what makes its order relative to Present visible.
            FakeCall call;
            call.kind = "Window";
            call.name = "EraseBackground";
            FakeLog().Add(call);
        }
        return CD3DApplication::HandleMessage(hWnd, uMsg, wParam, lParam);
    }

    std::vector<std::string> popups;
    bool suspendedWhileOpen = false;
};

} // namespace

class WatchedWindowTest : public FrameworkFixture
{
protected:
    void SetUp() override
    {
        // The base comes first, since it prepares the fixture and its application; replacing the
        // application before that would be undone or would lack what the base sets up.
        FrameworkFixture::SetUp();
        watchingApp = new WatchingApplication();
        watchingApp->logApproveDevice = false;
        watchingApp->startWidth = 800;
        watchingApp->startHeight = 600;
        // The smart pointer takes ownership here. watchingApp points at the same object under its
        // derived type, to reach the recorded popups, and must not be deleted or used once app
        // lets go of it.
        app.reset(watchingApp);
    }

    WatchingApplication* watchingApp = nullptr;
};

TEST_F(WatchedWindowTest, ABaseApplicationShowsTheContextMenuInAWindowOnly)
{
    StartUpOrFail();
    HWND hWnd = app->mainWindow;
    // A popup menu is meant to be tracked for the foreground window, so the test brings its window
    // there first.
    SetForegroundWindow(hWnd);

    SendMessageA(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), MAKELPARAM(200, 150));
    ASSERT_EQ(watchingApp->popups.size(), 1u);
    EXPECT_EQ(watchingApp->popups[0], "40004 &Go/stop\n"
                                      "40005 &Single step\n"
                                      "----\n"
                                      "40002 &Change device...\n"
                                      "----\n"
                                      "40006 E&xit\n");
    // The flag was taken while the popup was open. Together with the two checks that follow, it
    // shows that the suspension begins before the menu and ends with it.
    EXPECT_TRUE(watchingApp->suspendedWhileOpen);
    EXPECT_TRUE(app->unpaused);
    EXPECT_EQ(RenderingSuspensionDepth(), 0u);

    app->windowed = FALSE;
    SendMessageA(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), MAKELPARAM(200, 150));
    // The count is still the 1 from before, so in full screen the message opened no menu.
    EXPECT_EQ(watchingApp->popups.size(), 1u);
    app->windowed = TRUE;
}

TEST_F(WatchedWindowTest, TheLastFrameShownWhileSuspendedIsNotErasedAfterwards)
{
    StartUpOrFail();
    app->unpaused = FALSE;
    FakeLog().Clear();
    // TRUE also marks the background for erasing. Default paint processing then fills it with the
    // class's white brush, which would cover a frame presented before that point.
    InvalidateRect(app->mainWindow, NULL, TRUE);
    UpdateWindow(app->mainWindow);
    app->unpaused = TRUE;

    std::vector<std::string> order = FakeLog().NamesAmong({"Present", "EraseBackground"});
    ASSERT_FALSE(order.empty());
    // Only the last entry matters: erasing may happen earlier, but nothing may paint over the
    // presented frame.
    EXPECT_EQ(order.back(), "Present") << FakeLog().Dump();
}

// --- Closing ---------------------------------------------------------------------

TEST_F(MainWindowTest, CloseTearsDownThenDestroysMenuAndWindowAndPostsQuit)
{
    StartUpOrFail();
    // Both handles are read while the window exists, as neither can be asked of the application
    // after the close.
    HWND hWnd = app->mainWindow;
    HMENU hMenu = GetMenu(hWnd);
    ASSERT_TRUE(IsMenu(hMenu));

    EXPECT_EQ(SendMessageA(hWnd, WM_CLOSE, 0, 0), 0);

    // The resources are freed while the device that made them still exists, then the device and
    // Direct3D are released in that order, and FinishApp comes last.
    EXPECT_EQ(sequence, Names({"FreeVolatileResources", "FreeDeviceResources", "DeviceReleased",
                               "Direct3DReleased", "FinishApp"}));
    EXPECT_FALSE(IsMenu(hMenu));
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_EQ(app->mainWindow, nullptr);
    EXPECT_EQ(app->device, nullptr);
    EXPECT_EQ(app->direct3D, nullptr);
    EXPECT_FALSE(app->renderable);
    MSG msg;
    // The quit message is taken out of the queue, not just looked at. Left there, it would end the
    // next message loop that runs on this thread.
    ASSERT_TRUE(PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0u);
}

// The device is made for its window; Windows does not promise that a device
// survives the window it renders into.
class CloseOrderTest : public MainWindowTest
{
protected:
    // Notes the window's destruction in the sequence, after the releases
    // made before it.
    static LRESULT CALLBACK NotingWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        // A window procedure is called without an object, so it finds its test through the static
        // pointer. A null pointer means that no test is watching, and the message just passes
        // through.
        if (uMsg == WM_DESTROY && current)
        {
            // Releases made so far are written to the sequence first. Otherwise they would be
            // added after the window's entry and the order would look reversed.
            current->NoteReleases();
            current->sequence.push_back("WindowDestroyed");
            current->deviceAtDestroy = current->app->device != nullptr;
        }
        // The old procedure is called through CallWindowProcA because the value that
        // SetWindowLongPtrA returned may be a special handle and not a plain function address.
        return CallWindowProcA(previousProc, hWnd, uMsg, wParam, lParam);
    }

    void NoteTheWindowsDestruction()
    {
        // Called after start-up, since there must be a window to attach to. The pointer is set
        // before the procedure is exchanged, so the new procedure never runs with a stale one.
        current = this;
        previousProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
            app->mainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CloseOrderTest::NotingWindowProc)));
    }

    void TearDown() override
    {
        // Cleared before the base tears down: if a test stops early with its window still open,
        // destroying that window later must not reach into this object.
        current = nullptr;
        MainWindowTest::TearDown();
    }

    // Starts as true, so a test in which the procedure never sees WM_DESTROY fails instead of
    // passing unnoticed.
    bool deviceAtDestroy = true;
    static CloseOrderTest* current;
    static WNDPROC previousProc;
};

CloseOrderTest* CloseOrderTest::current = nullptr;
WNDPROC CloseOrderTest::previousProc = nullptr;

TEST_F(CloseOrderTest, TheDeviceIsReleasedBeforeItsWindowIsDestroyed)
{
    StartUpOrFail();
    NoteTheWindowsDestruction();

    SendMessageA(app->mainWindow, WM_CLOSE, 0, 0);

    auto itDevice = std::find(sequence.begin(), sequence.end(), "DeviceReleased");
    auto itDirect3D = std::find(sequence.begin(), sequence.end(), "Direct3DReleased");
    auto itWindow = std::find(sequence.begin(), sequence.end(), "WindowDestroyed");
    // This must hold before the order is compared, as a missing window entry would be end() and
    // every entry found would count as earlier. A missing release needs no such check: end() is
    // not before the window's position.
    ASSERT_NE(itWindow, sequence.end());
    EXPECT_TRUE(itDevice < itWindow) << ::testing::PrintToString(sequence);
    EXPECT_TRUE(itDirect3D < itWindow) << ::testing::PrintToString(sequence);
    EXPECT_FALSE(deviceAtDestroy);
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(MainWindowTest, ExitClosesThroughTheFullShutdownWhileAStrayEscapeOnlyQuits)
{
    StartUpOrFail();
    HWND hWnd = app->mainWindow;

    // A WM_KEYDOWN for Escape that reaches the handler posts the quit
    // message and nothing else.
    Send(WM_KEYDOWN, VK_ESCAPE, 0);
    MSG msg;
    // Removing this quit message matters for the second half, where the one found must have been
    // posted by the Exit command.
    ASSERT_TRUE(PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_TRUE(IsWindow(hWnd));
    EXPECT_NE(app->device, nullptr);
    // An empty sequence shows that no part of the shutdown ran. After the loop has ended, the
    // window and the device would both still be there.
    EXPECT_THAT(sequence, IsEmpty());

    EXPECT_EQ(Command(IDM_EXIT), 0);
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_EQ(Count("FinishApp"), 1);
    ASSERT_TRUE(PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0u);
}

TEST_F(MainWindowTest, TheAcceleratorsReachTheirCommandsThroughTheLoopsTranslation)
{
    StartUpOrFail();
    HACCEL hAccel = LoadAcceleratorsA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDR_ACCELERATORS));
    ASSERT_NE(hAccel, nullptr);
    // The message is built by hand, so no real key press or focus is needed. TranslateAcceleratorA
    // looks up the key and sends the command to the window before it returns, which is why the
    // flags can be checked at once.
    MSG msg = {};
    msg.hwnd = app->mainWindow;
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_RETURN;
    msg.lParam = 1;
    EXPECT_TRUE(TranslateAcceleratorA(app->mainWindow, hAccel, &msg));
    EXPECT_FALSE(app->animating);
    // Enter has just stopped the scene, so Space now takes the path for a stopped one and leaves a
    // step pending.
    msg.wParam = VK_SPACE;
    EXPECT_TRUE(TranslateAcceleratorA(app->mainWindow, hAccel, &msg));
    EXPECT_TRUE(app->stepPending);
    DestroyAcceleratorTable(hAccel);
}
