// The "Select Device" dialog opened right after the window was minimised and
// restored by another program: it must be there to see and to answer, or the
// main window, disabled by the modal dialog, would take no input at all.
#include <windows.h>

#include <gtest/gtest.h>
#include <string>

#include "tests/e2e/scene_fixture.h"

namespace
{

using namespace e2e;

const DWORD kDialogTimeoutMs = 15000;
// A dialog that stayed hidden was met within 4 and 14 tries on a busy machine.
const int kTries = 30;

bool RoundTrip(HWND hWnd)
{
    DWORD_PTR dwResult = 0;
    return SendMessageTimeoutA(hWnd, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &dwResult) != 0;
}

class DialogAfterRestore : public SceneTest
{
protected:
    std::string DescribeWindows() const { return program.DescribeWindows(); }
};

TEST_F(DialogAfterRestore, ChangeDeviceRightAfterAMinimiseAndRestoreShowsItsDialogEveryTime)
{
    HWND hWnd = program.Window();
    for (int iTry = 0; iTry < kTries; ++iTry)
    {
        SCOPED_TRACE(testing::Message() << "try " << iTry + 1);
        // What another program that minimises and restores the window does,
        // each followed by one round trip to the window.
        ShowWindow(hWnd, SW_MINIMIZE);
        ASSERT_TRUE(RoundTrip(hWnd));
        ShowWindow(hWnd, SW_RESTORE);
        ASSERT_TRUE(RoundTrip(hWnd));
        program.PostCommand(kCommandChangeDevice);

        HWND hDialog = program.WaitForOwnWindow(kDialogClass, "Select Device", kDialogTimeoutMs);
        ASSERT_NE(nullptr, hDialog) << "no \"Select Device\" to be seen;" << DescribeWindows();
        ASSERT_TRUE(PressButtonAndWaitUntilGone(hDialog, IDCANCEL, kDialogTimeoutMs)) << DescribeWindows();
        ASSERT_TRUE(program.Sync());
        EXPECT_TRUE(IsWindowEnabled(hWnd)) << "the main window takes input again";
    }
}

} // namespace
