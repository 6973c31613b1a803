// The settings panel in the running program: F3 opens it beside the window;
// a number typed into a field and Enter changes the picture; a key in the
// window shows in the panel; Esc in the panel closes the panel and leaves
// the program running, though Esc in the window ends it.
#include <windows.h>

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

#include "resources/resource.h"
#include "tests/e2e/scene_fixture.h"
#include "tests/support/clipboard_contents.h"

namespace
{

using namespace e2e;

const DWORD PANEL_TIMEOUT_MS = 30000;

// A key as the program's loop takes it from the queue for a control.
void PostKeyTo(HWND hControl, UINT vk)
{
    PostMessageA(hControl, WM_KEYDOWN, vk, 1);
    PostMessageA(hControl, WM_KEYUP, vk, 1 | (1u << 30) | (1u << 31));
}

bool WaitForText(HWND hControl, const std::string& expected, DWORD dwTimeoutMs)
{
    const DWORD dwStart = GetTickCount();
    while (WindowText(hControl) != expected)
    {
        if (GetTickCount() - dwStart > dwTimeoutMs)
        {
            return false;
        }
        Sleep(20);
    }
    return true;
}

class SettingsPanel : public SceneTest
{
protected:
    HWND OpenPanel()
    {
        program.PostKey(VK_F3);
        return program.WaitForOwnWindow("#32770", "Settings", PANEL_TIMEOUT_MS);
    }
};

TEST_F(SettingsPanel, ANumberTypedInThePanelChangesThePictureAndEscClosesOnlyThePanel)
{
    HWND hPanel = OpenPanel();
    ASSERT_NE(nullptr, hPanel) << program.DescribeWindows();
    // Wholly on the screen: beside the window where the screen has room,
    // else over its right edge (as on the tests' 1024 x 768 screen).
    RECT rcPanel, rcWindow, rcWork;
    GetWindowRect(hPanel, &rcPanel);
    GetWindowRect(program.Window(), &rcWindow);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &rcWork, 0);
    EXPECT_TRUE(rcPanel.left >= rcWork.left && rcPanel.right <= rcWork.right && rcPanel.top >= rcWork.top &&
                rcPanel.bottom <= rcWork.bottom);
    if (rcWindow.right + (rcPanel.right - rcPanel.left) <= rcWork.right)
    {
        EXPECT_GE(rcPanel.left, rcWindow.right) << "beside the window, the picture in view";
    }
    // The picture left of the panel.
    POINT ptPanel = {rcPanel.left, rcPanel.top};
    ScreenToClient(program.Window(), &ptPanel);
    shown = program.WaitForStable(BelowStatistics(shown));
    const RECT rcPicture =
        MakeRect(0, STATISTICS_LINE.bottom, std::min<int>(ptPanel.x, shown.Width()), shown.Height());

    HWND hScale = GetDlgItem(hPanel, IDC_PANEL_SCALE);
    ASSERT_TRUE(WaitForText(hScale, "1", PANEL_TIMEOUT_MS)) << WindowText(hScale);
    EXPECT_EQ("1.5", WindowText(GetDlgItem(hPanel, IDC_PANEL_LACUNARITY)));

    const CScreenImage before = shown;
    SendWithTimeout(hScale, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("2.5"));
    PostKeyTo(hScale, VK_RETURN);
    program.Sync();
    shown = program.WaitForChange(before, rcPicture);
    EXPECT_FALSE(SameInRect(before, shown, rcPicture)) << "a new picture";
    EXPECT_TRUE(program.IsRunning()) << "Enter in the panel is the panel's, not Go/stop's";

    const DWORD dwSequence = GetClipboardSequenceNumber();
    program.PostCommand(COMMAND_COPY);
    program.Sync();
    const ClipboardContents copied = WaitForClipboardBitmap(dwSequence, PICTURE_TIMEOUT_MS);
    EXPECT_EQ("tessaly look=stone scale=2.5 lacunarity=1.5 x=0 y=0 z=0 octaves=12345678 seamless=off",
              copied.text);

    // A key in the window shows in the panel.
    program.PostKey('D');
    EXPECT_TRUE(WaitForText(hScale, "2.53125", PANEL_TIMEOUT_MS)) << WindowText(hScale);

    // Esc in the panel: the panel goes, the program stays.
    PostKeyTo(hScale, VK_ESCAPE);
    const DWORD dwStart = GetTickCount();
    while (IsWindow(hPanel) && GetTickCount() - dwStart < PANEL_TIMEOUT_MS)
    {
        Sleep(20);
    }
    EXPECT_FALSE(IsWindow(hPanel));
    ASSERT_TRUE(program.Sync());
    shown = SettledPicture();
    EXPECT_TRUE(program.IsRunning()) << program.DescribeMessageBoxes();

    // Opened again, it shows the settings of now.
    hPanel = OpenPanel();
    ASSERT_NE(nullptr, hPanel);
    EXPECT_TRUE(WaitForText(GetDlgItem(hPanel, IDC_PANEL_SCALE), "2.53125", PANEL_TIMEOUT_MS));
}

} // namespace
