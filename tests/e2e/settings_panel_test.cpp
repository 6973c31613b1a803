// The settings panel in the running program: F3 opens it beside the window;
// a number typed into a field and Enter changes the picture; a key in the
// window shows in the panel; Esc in the panel closes the panel and leaves
// the program running, though Esc in the window ends it. And what the panel
// changed comes back at the next start, bit for bit.
#include <windows.h>

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

#include "resources/resource.h"
#include "tests/e2e/scene_fixture.h"
#include "tests/support/clipboard_contents.h"
#include "tests/support/temporary_folder.h"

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

HWND OpenPanel(const CProgramUnderTest& program)
{
    program.PostKey(VK_F3);
    return program.WaitForOwnWindow("#32770", "Settings", PANEL_TIMEOUT_MS);
}

ClipboardContents Copy(const CProgramUnderTest& program)
{
    const DWORD dwSequence = GetClipboardSequenceNumber();
    program.PostCommand(COMMAND_COPY);
    program.Sync();
    return WaitForClipboardBitmap(dwSequence, PICTURE_TIMEOUT_MS);
}

// A control's notification as the panel gets it when a user works it.
void Notify(HWND hPanel, int control, WORD wCode)
{
    SendWithTimeout(hPanel, WM_COMMAND, MAKEWPARAM(control, wCode),
                    reinterpret_cast<LPARAM>(GetDlgItem(hPanel, control)));
}

class SettingsPanel : public SceneTest
{
protected:
    HWND OpenPanel() { return ::OpenPanel(program); }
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

    const ClipboardContents copied = Copy(program);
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

TEST(SettingsPanelSession, WhatThePanelChangedComesBackAtTheNextStartBitForBit)
{
    CTemporaryFolder applicationData("tessaly_e2e_panel");
    ASSERT_FALSE(applicationData.Path().empty());
    const std::string sessionFile = applicationData.Path("Tessaly\\session.txt");
    const std::string changedLine =
        "tessaly look=marble scale=0.75 lacunarity=2.25 x=0 y=0 z=0 octaves=1345678 seamless=on";

    ClipboardContents before;
    {
        CProgramUnderTest program;
        program.SetEnvironment({"APPDATA=" + applicationData.Path()});
        ASSERT_TRUE(program.StartAndWaitForFirstFrame());
        HWND hPanel = OpenPanel(program);
        ASSERT_NE(nullptr, hPanel) << program.DescribeWindows();

        // The look from the list, two numbers typed, a switch and seamless
        // ticked: every kind of control of the panel's settings.
        SendWithTimeout(GetDlgItem(hPanel, IDC_PANEL_LOOK), CB_SETCURSEL, 2, 0);
        Notify(hPanel, IDC_PANEL_LOOK, CBN_SELCHANGE);
        SendWithTimeout(GetDlgItem(hPanel, IDC_PANEL_SCALE), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("0.75"));
        SendWithTimeout(GetDlgItem(hPanel, IDC_PANEL_LACUNARITY), WM_SETTEXT, 0,
                        reinterpret_cast<LPARAM>("2.25"));
        PostKeyTo(GetDlgItem(hPanel, IDC_PANEL_LACUNARITY), VK_RETURN);
        program.Sync();
        SendWithTimeout(GetDlgItem(hPanel, IDC_PANEL_OCTAVE_2), BM_CLICK, 0, 0);
        SendWithTimeout(GetDlgItem(hPanel, IDC_PANEL_SEAMLESS), BM_CLICK, 0, 0);

        // Kept a moment after the last change.
        const DWORD dwStart = GetTickCount();
        while (ReadWholeFile(sessionFile) != changedLine + "\r\n" &&
               GetTickCount() - dwStart < PANEL_TIMEOUT_MS)
        {
            Sleep(20);
        }
        ASSERT_EQ(changedLine + "\r\n", ReadWholeFile(sessionFile));
        WaitForALaterFrame(program);
        before = Copy(program);
        ASSERT_TRUE(before.bHasBitmap);
        ASSERT_EQ(changedLine, before.text);

        // Esc closes the panel, then the program.
        PostKeyTo(GetDlgItem(hPanel, IDC_PANEL_SCALE), VK_ESCAPE);
        program.Sync();
        program.PostKey(VK_ESCAPE);
        DWORD dwExitCode = 0xDEAD;
        ASSERT_TRUE(program.WaitForExit(PANEL_TIMEOUT_MS, &dwExitCode)) << program.DescribeWindows();
        EXPECT_EQ(0u, dwExitCode);
    }

    CProgramUnderTest program;
    program.SetEnvironment({"APPDATA=" + applicationData.Path()});
    ASSERT_TRUE(program.StartAndWaitForFirstFrame());
    const ClipboardContents after = Copy(program);
    ASSERT_TRUE(after.bHasBitmap);
    EXPECT_EQ(changedLine, after.text);
    EXPECT_TRUE(before.bitmap == after.bitmap) << "the same picture, byte for byte";
    HWND hPanel = OpenPanel(program);
    ASSERT_NE(nullptr, hPanel);
    EXPECT_TRUE(WaitForText(GetDlgItem(hPanel, IDC_PANEL_SCALE), "0.75", PANEL_TIMEOUT_MS));
    EXPECT_EQ("Marble", WindowText(GetDlgItem(hPanel, IDC_PANEL_LOOK)));
    DWORD dwExitCode = 0xDEAD;
    EXPECT_TRUE(program.Close(&dwExitCode));
    EXPECT_EQ(0u, dwExitCode);
}

} // namespace
