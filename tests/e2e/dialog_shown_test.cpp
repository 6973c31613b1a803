// "Select Device" must be there to see and to answer whenever it opens: the
// modal dialog disables the main window, so a dialog left hidden would leave
// a window that takes no input at all. Under Wine it was seen to stay hidden
// when it opened right after another program minimised and restored the
// window, and right after a device change: each time the dialog's first
// ShowWindow and the device's worker thread, still putting the last frame
// on the screen, waited for each other inside the X library. Both ways
// are driven in a loop, the second as a run of device changes.
#include <windows.h>

#include <gtest/gtest.h>
#include <string>

#include "tests/e2e/device_dialog_driver.h"
#include "tests/e2e/scene_fixture.h"

namespace
{

using namespace e2e;

// A dialog that stayed hidden was met within 4 and 14 tries on a busy machine.
const int RESTORE_TRIES = 30;
// A round trip waits for the window's thread, busy with the restore's work
// on a loaded machine; a hung one is what must fail.
const DWORD ROUND_TRIP_TIMEOUT_MS = 15000;
// Device changes, each to another multisample type and back; one dialog that
// stayed hidden was met after 47 changes under heavy load.
const int DEVICE_CHANGE_ROUNDS = 30;

bool RoundTrip(HWND hWnd)
{
    DWORD_PTR dwResult = 0;
    return SendMessageTimeoutA(hWnd, WM_NULL, 0, 0, SMTO_NORMAL, ROUND_TRIP_TIMEOUT_MS, &dwResult) != 0;
}

class DialogShown : public SceneTest
{
protected:
    std::string DescribeWindows() const { return program.DescribeWindows(); }

    // F2, the visible dialog, then OK on multisample entry nEntry (or Cancel
    // with nEntry < 0); the main window takes input again after it.
    testing::AssertionResult ChangeDevice(int nEntry)
    {
        HWND hDialog = OpenDeviceDialog(program);
        if (!hDialog)
        {
            return testing::AssertionFailure() << "no \"Select Device\" to be seen;" << DescribeWindows();
        }
        int nButton = IDCANCEL;
        if (nEntry >= 0)
        {
            const int nTypes =
                static_cast<int>(ComboEntries(GetDlgItem(hDialog, DEVICE_DIALOG_MULTI_SAMPLE_LIST)).size());
            if (nTypes < 2)
            {
                return testing::AssertionFailure() << "no multisample type besides \"none\"";
            }
            ChooseDialogEntry(hDialog, DEVICE_DIALOG_MULTI_SAMPLE_LIST,
                              nEntry < nTypes ? nEntry : nTypes - 1);
            nButton = IDOK;
        }
        if (!PressButtonAndWaitUntilGone(hDialog, nButton, DEVICE_DIALOG_TIMEOUT_MS))
        {
            return testing::AssertionFailure() << "the dialog did not close;" << DescribeWindows();
        }
        if (!program.Sync() || !IsWindowEnabled(program.Window()))
        {
            return testing::AssertionFailure()
                   << "the main window takes no input after the dialog;" << DescribeWindows();
        }
        return testing::AssertionSuccess();
    }
};

TEST_F(DialogShown, ChangeDeviceRightAfterAMinimiseAndRestoreShowsItsDialogEveryTime)
{
    HWND hWnd = program.Window();
    for (int iTry = 0; iTry < RESTORE_TRIES; ++iTry)
    {
        SCOPED_TRACE(testing::Message() << "try " << iTry + 1);
        // What another program that minimises and restores the window does,
        // each followed by one round trip to the window.
        ShowWindow(hWnd, SW_MINIMIZE);
        ASSERT_TRUE(RoundTrip(hWnd));
        ShowWindow(hWnd, SW_RESTORE);
        ASSERT_TRUE(RoundTrip(hWnd));
        ASSERT_TRUE(ChangeDevice(-1));
    }
}

TEST_F(DialogShown, ChangeDeviceRightAfterADeviceChangeShowsItsDialogEveryTime)
{
    const int LAST_ENTRY = 1000;
    for (int iRound = 0; iRound < DEVICE_CHANGE_ROUNDS; ++iRound)
    {
        SCOPED_TRACE(testing::Message() << "round " << iRound + 1);
        ASSERT_TRUE(ChangeDevice(LAST_ENTRY));
        ASSERT_TRUE(ChangeDevice(0));
    }
}

} // namespace
