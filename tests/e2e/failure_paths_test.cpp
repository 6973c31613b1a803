// The failure paths on the real program, behind the tests' d3d9.dll: a HAL
// device that cannot be created, a device lost for some frames or for good,
// a reset that fails, and a plain run. Every run ends with the proxy's
// report: no call that Windows rejects, every device and Direct3D object
// released to zero references.
#include <windows.h>

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/e2e/scene_fixture.h"
#include "tests/support/proxy/proxy_run.h"

namespace
{

using namespace e2e;

const char CAPTION[] = "Tessaly: Texture Generator ";
// The code the proxy fails the HAL device with; it has no text of its own.
const char HAL_FAILURE[] = "0x8876086A"; // D3DERR_NOTAVAILABLE
const char GENERIC_TEXT[] = "Generic application error. Enable\ndebug output for detailed information.";
const char REFERENCE_SUFFIX[] = "\n\nSwitching to the reference rasterizer,\n"
                                "a software device that implements the entire\n"
                                "Direct3D feature set, but runs very slowly.";
const char RESET_FAILED_TEXT[] = "Could not reset the Direct3D device.\n\nThis sample will now exit.";
// The message box's text control.
const int MESSAGE_BOX_TEXT = 0xFFFF;
const int DEVICE_LIST = 1000;
const UINT COMMAND_EXIT = 40006;
const DWORD BOX_TIMEOUT_MS = 30000;
// Frames presented before the proxy reports the device lost, for the cases
// where a loss early in the run, wherever the program stands then, is the
// point; a loss that must follow a step is asked for on demand.
const char LOSE_AFTER[] = "10";

std::string BoxText(HWND hBox)
{
    return WindowText(GetDlgItem(hBox, MESSAGE_BOX_TEXT));
}

// Presses the box's OK button and waits until the box is gone.
bool PressOk(HWND hBox)
{
    return PressButtonAndWaitUntilGone(hBox, IDOK, BOX_TIMEOUT_MS);
}

bool ShowsThePicture(const CScreenImage& image)
{
    return image.Width() == START_WIDTH && CountPixels(image, STATISTICS_LINE, IsOverlayYellow) > 20 &&
           FractionOfPixels(image, PictureCentre(START_WIDTH, START_HEIGHT), IsNotBlack) >= 0.98;
}

class FailurePaths : public testing::Test
{
protected:
    void TearDown() override
    {
        SaveOnFailure(shown);
        program.End();
    }

    testing::AssertionResult StartBehindProxy(const ProxyFaults& faults)
    {
        testing::AssertionResult prepared = run.Prepare(program, faults);
        if (!prepared)
        {
            return prepared;
        }
        return program.Start(run.ProgramPath());
    }

    // The picture of the scene, overlay included, once it is there.
    // The HAL device cannot be made: start-up shows the reference warning.
    testing::AssertionResult StartWithTheHalFailing(HWND* phBox)
    {
        ProxyFaults faults;
        faults.failHalCreate = HAL_FAILURE;
        testing::AssertionResult started = StartBehindProxy(faults);
        if (!started)
        {
            return started;
        }
        *phBox = program.WaitForOwnWindow(DIALOG_CLASS, CAPTION, BOX_TIMEOUT_MS);
        if (!*phBox)
        {
            return testing::AssertionFailure() << "no warning box;" << program.DescribeMessageBoxes();
        }
        return testing::AssertionSuccess();
    }

    bool WaitForThePicture()
    {
        shown = program.WaitForPicture(ShowsThePicture);
        return ShowsThePicture(shown);
    }

    // Starts behind a proxy whose resets fail as strFailReset says (as
    // TESSALY_PROXY_FAIL_RESET) and resizes the window: the box of the failed
    // reset at the end of the resize.
    testing::AssertionResult ResizeIntoAFailedReset(const char* strFailReset, HWND* phBox)
    {
        ProxyFaults faults;
        faults.failReset = strFailReset;
        testing::AssertionResult started = StartBehindProxy(faults);
        if (!started)
        {
            return started;
        }
        if (!WaitForThePicture())
        {
            return testing::AssertionFailure() << "no picture;" << program.DescribeMessageBoxes();
        }
        program.DragFrameTo(0, 0, START_WIDTH + 100, START_HEIGHT - 100, SWP_NOMOVE);
        *phBox = program.WaitForOwnWindow(DIALOG_CLASS, CAPTION, BOX_TIMEOUT_MS);
        if (!*phBox)
        {
            return testing::AssertionFailure()
                   << "no box after the failed reset;" << program.DescribeMessageBoxes();
        }
        return testing::AssertionSuccess();
    }

    // OK on that box ends the program with 0, nothing left referenced and
    // the one reset failed.
    void ExpectTheEndAfterOneFailedReset(HWND hBox)
    {
        ASSERT_TRUE(PressOk(hBox));
        ExpectExitCodeZero();
        EXPECT_TRUE(ReportIsClean(report));
        const ProxyObjectRecord* pDevice = OnlyDevice();
        ASSERT_NE(nullptr, pDevice);
        EXPECT_EQ(1, pDevice->failedResets) << report.text;
    }

    // Waits for the end of the program and reads the proxy's report.
    void ExpectExitCodeZero(DWORD dwTimeoutMs = EXIT_TIMEOUT_MS)
    {
        DWORD dwExitCode = 0xDEAD;
        ASSERT_TRUE(program.WaitForExit(dwTimeoutMs, &dwExitCode))
            << "the program did not end;" << program.DescribeMessageBoxes();
        EXPECT_EQ(0u, dwExitCode);
        report = run.ReadReport();
    }

    void CloseAndExpectExitCodeZero()
    {
        ASSERT_TRUE(program.IsRunning()) << "the program ended by itself;" << program.DescribeMessageBoxes();
        program.PostToWindow(WM_CLOSE);
        ExpectExitCodeZero();
    }

    // The only device the report lists.
    const ProxyObjectRecord* OnlyDevice()
    {
        EXPECT_EQ(1u, report.devices.size()) << report.text;
        return report.devices.size() == 1 ? &report.devices[0] : nullptr;
    }

    CProgramUnderTest program;
    CProxyRun run;
    CScreenImage shown;
    ProxyReport report;
};

TEST_F(FailurePaths, APlainRunWithKeysAndLooksMakesNoCallThatWindowsRejects)
{
    ASSERT_TRUE(StartBehindProxy(ProxyFaults()));
    ASSERT_TRUE(WaitForThePicture());

    // Keys that regenerate the noise, change device state or switch the
    // drawing path, each look of the Texture menu, Copy, and a stop and step.
    const UINT keys[] = {'D', 'C', VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, 'A', 'Z', 'Y', 'H', '9',
                         '1', '1', '9',     'W',      'S',   'F',     'R', 'N', 'M', 'V', 'V'};
    for (UINT vk : keys)
    {
        program.PostKey(vk);
        ASSERT_TRUE(program.Sync());
    }
    // Each look is compared with a frame drawn after everything before it was
    // handled, not with whatever the screen shows when the command is sent.
    for (UINT uCommand : {COMMAND_CLOUDS, COMMAND_MARBLE, COMMAND_WOOD, COMMAND_STONE})
    {
        CScreenImage before = WaitForALaterFrame(program);
        program.PostCommand(uCommand);
        ASSERT_TRUE(program.Sync());
        shown = program.WaitForChange(before, PictureCentre(START_WIDTH, START_HEIGHT));
        EXPECT_FALSE(SameInRect(before, shown, PictureCentre(START_WIDTH, START_HEIGHT))) << uCommand;
    }
    program.PostCommand(COMMAND_COPY);
    program.PostKey(VK_RETURN);
    program.PostKey(VK_SPACE);
    program.PostKey(VK_RETURN);
    // Posted after the others, a key whose picture shows has seen them all
    // handled before it.
    CScreenImage before = WaitForALaterFrame(program);
    program.PostKey('D');
    shown = program.WaitForChange(before, PictureCentre(START_WIDTH, START_HEIGHT));
    EXPECT_FALSE(SameInRect(before, shown, PictureCentre(START_WIDTH, START_HEIGHT))) << "running again";
    EXPECT_EQ(nullptr, program.FindOwnWindow(DIALOG_CLASS, NULL)) << program.DescribeMessageBoxes();

    CloseAndExpectExitCodeZero();
    EXPECT_TRUE(ReportIsClean(report));
    const ProxyObjectRecord* pDevice = OnlyDevice();
    ASSERT_NE(nullptr, pDevice);
    EXPECT_EQ("HAL", pDevice->type);
    EXPECT_GT(pDevice->presents, 0);
}

TEST_F(FailurePaths, AFailingHalDeviceWarnsThenTheProgramRunsOnTheReferenceDevice)
{
    HWND hBox = NULL;
    ASSERT_TRUE(StartWithTheHalFailing(&hBox));
    EXPECT_EQ(std::string(GENERIC_TEXT) + REFERENCE_SUFFIX, BoxText(hBox));
    ASSERT_TRUE(PressOk(hBox));

    EXPECT_TRUE(WaitForThePicture()) << "the reference device draws the scene;"
                                     << program.DescribeMessageBoxes();
    EXPECT_EQ(nullptr, program.FindOwnWindow(DIALOG_CLASS, NULL)) << program.DescribeMessageBoxes();

    CloseAndExpectExitCodeZero();
    EXPECT_TRUE(ReportIsClean(report));
    ASSERT_EQ(1u, report.refused.size()) << report.text;
    EXPECT_EQ("HAL 0x8876086a", report.refused[0]);
    const ProxyObjectRecord* pDevice = OnlyDevice();
    ASSERT_NE(nullptr, pDevice);
    EXPECT_EQ("REF", pDevice->type);
    EXPECT_GT(pDevice->presents, 0);
}

// Ending the program while the reference warning of a bring-up is shown:
// the close arrives while the box's own loop runs.
struct CloseDuringWarning
{
    const char* name;
    bool bDeviceChange; // the warning of a device change to HAL, not of start-up
    bool bExitCommand;  // File > Exit; otherwise WM_CLOSE
};

void PrintTo(const CloseDuringWarning& way, std::ostream* pStream)
{
    *pStream << way.name;
}

class ClosingDuringTheWarning : public FailurePaths, public testing::WithParamInterface<CloseDuringWarning>
{
protected:
    // From the running reference device, F2, HAL in the device list and OK.
    testing::AssertionResult ChangeDeviceToHal()
    {
        program.PostCommand(COMMAND_CHANGE_DEVICE);
        HWND hDialog = program.WaitForOwnWindow(DIALOG_CLASS, "Select Device", BOX_TIMEOUT_MS);
        if (!hDialog)
        {
            return testing::AssertionFailure()
                   << "no \"Select Device\" dialog;" << program.DescribeMessageBoxes();
        }
        HWND hList = GetDlgItem(hDialog, DEVICE_LIST);
        std::vector<std::string> devices = ComboEntries(hList);
        int nHal = -1;
        for (size_t i = 0; i < devices.size(); ++i)
        {
            if (devices[i] == "HAL")
            {
                nHal = static_cast<int>(i);
            }
        }
        if (nHal < 0)
        {
            return testing::AssertionFailure() << "the dialog offers no HAL device";
        }
        SendWithTimeout(hList, CB_SETCURSEL, nHal, 0);
        SendWithTimeout(hDialog, WM_COMMAND, MAKEWPARAM(DEVICE_LIST, CBN_SELENDOK),
                        reinterpret_cast<LPARAM>(hList));
        PostMessageA(hDialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(hDialog, IDOK)));
        return testing::AssertionSuccess();
    }
};

TEST_P(ClosingDuringTheWarning, EndsCleanlyWithExitCodeZeroAndNoSecondBox)
{
    HWND hBox = NULL;
    ASSERT_TRUE(StartWithTheHalFailing(&hBox));
    const std::string strWarning = BoxText(hBox);
    if (GetParam().bDeviceChange)
    {
        ASSERT_TRUE(PressOk(hBox));
        ASSERT_TRUE(WaitForThePicture()) << program.DescribeMessageBoxes();
        ASSERT_TRUE(ChangeDeviceToHal());
        hBox = program.WaitForOwnWindow(DIALOG_CLASS, CAPTION, BOX_TIMEOUT_MS);
        ASSERT_NE(nullptr, hBox) << "no warning after the change to HAL;" << program.DescribeMessageBoxes();
        EXPECT_EQ(strWarning, BoxText(hBox));
    }

    if (GetParam().bExitCommand)
    {
        program.PostCommand(COMMAND_EXIT);
    }
    else
    {
        program.PostToWindow(WM_CLOSE);
    }
    // The program may end at once or once the warning is acknowledged; any
    // other box is a second one.
    DWORD dwStart = GetTickCount();
    std::string strOtherBoxes;
    while (program.IsRunning() && GetTickCount() - dwStart < EXIT_TIMEOUT_MS)
    {
        HWND hShown = program.FindOwnWindow(DIALOG_CLASS, NULL);
        if (hShown && hShown != hBox)
        {
            strOtherBoxes += program.DescribeMessageBoxes();
            PressOk(hShown);
        }
        else if (hShown && GetTickCount() - dwStart > 2000)
        {
            PressOk(hShown);
        }
        Sleep(50);
    }
    EXPECT_EQ("", strOtherBoxes) << "a second box after the close";
    ExpectExitCodeZero();
    EXPECT_TRUE(ReportIsClean(report));
}

const CloseDuringWarning CLOSE_DURING_WARNING[] = {
    {"StartUpWmClose", false, false},
    {"StartUpFileExit", false, true},
    {"DeviceChangeWmClose", true, false},
};

INSTANTIATE_TEST_SUITE_P(Ways, ClosingDuringTheWarning, testing::ValuesIn(CLOSE_DURING_WARNING),
                         [](const testing::TestParamInfo<CloseDuringWarning>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(FailurePaths, ADeviceLostForFiveFramesComesBackAfterTheResetWithoutABox)
{
    ProxyFaults faults;
    faults.bOnDemand = true;
    faults.lostFrames = "5";
    ASSERT_TRUE(StartBehindProxy(faults));
    ASSERT_TRUE(WaitForThePicture()) << program.DescribeMessageBoxes();

    // The proxy blanks the window when it loses the device, before the
    // reset that its report then counts: the picture is back only if frames
    // were presented after the reset. Frames go on.
    ASSERT_TRUE(run.LoseDeviceNow());
    const ProxyReport afterReset = run.WaitForReport([](const ProxyReport& written) {
        return written.devices.size() == 1 && written.devices[0].resets >= 1;
    });
    ASSERT_EQ(1u, afterReset.devices.size()) << "no reset after the loss: " << afterReset.text;
    ASSERT_EQ(1, afterReset.devices[0].resets) << afterReset.text;
    shown = program.WaitForPicture(ShowsThePicture);
    EXPECT_TRUE(ShowsThePicture(shown)) << "the picture came back";
    CScreenImage later = program.WaitForChange(shown, STATISTICS_LINE);
    EXPECT_FALSE(SameInRect(shown, later, STATISTICS_LINE)) << "frames run after the reset";
    EXPECT_EQ(nullptr, program.FindOwnWindow(DIALOG_CLASS, NULL)) << program.DescribeMessageBoxes();

    CloseAndExpectExitCodeZero();
    EXPECT_TRUE(ReportIsClean(report));
    const ProxyObjectRecord* pDevice = OnlyDevice();
    ASSERT_NE(nullptr, pDevice);
    EXPECT_EQ(5, pDevice->lostAnswers) << report.text;
    EXPECT_EQ(1, pDevice->resets) << report.text;
    EXPECT_GT(pDevice->presents, afterReset.devices[0].presents)
        << "frames presented after the reset;" << report.text;
}

TEST_F(FailurePaths, AResetThatFailsAfterALostDeviceClosesTheProgramWithoutABox)
{
    ProxyFaults faults;
    faults.loseAfter = LOSE_AFTER;
    faults.lostFrames = "5";
    faults.failReset = "1";
    ASSERT_TRUE(StartBehindProxy(faults));

    DWORD dwStart = GetTickCount();
    std::string strBoxes;
    while (program.IsRunning() && GetTickCount() - dwStart < EXIT_TIMEOUT_MS)
    {
        if (program.FindOwnWindow(DIALOG_CLASS, NULL))
        {
            strBoxes = program.DescribeMessageBoxes();
            break;
        }
        Sleep(20);
    }
    EXPECT_EQ("", strBoxes) << "a failing frame closes the window without a box";
    ExpectExitCodeZero();
    EXPECT_TRUE(ReportIsClean(report));
    const ProxyObjectRecord* pDevice = OnlyDevice();
    ASSERT_NE(nullptr, pDevice);
    EXPECT_EQ(1, pDevice->failedResets) << report.text;
    EXPECT_EQ(0, pDevice->resets) << report.text;
}

TEST_F(FailurePaths, AResetThatFailsAfterAResizeShowsItsBoxThenTheProgramEnds)
{
    HWND hBox = NULL;
    ASSERT_TRUE(ResizeIntoAFailedReset("1", &hBox));
    EXPECT_EQ(RESET_FAILED_TEXT, BoxText(hBox));
    ExpectTheEndAfterOneFailedReset(hBox);
}

TEST_F(FailurePaths, WhileTheBoxOfAFailedResetIsUpNoResizeMenuOrCommandUsesTheDevice)
{
    HWND hBox = NULL;
    ASSERT_TRUE(ResizeIntoAFailedReset("all", &hBox));

    // Sent, not posted: each returns once the window handled it, and one that
    // opened a second box or the dialog would not return before its time.
    HWND hWnd = program.Window();
    SendWithTimeout(hWnd, WM_ENTERSIZEMOVE, 0, 0);
    RECT rcWindow;
    GetWindowRect(hWnd, &rcWindow);
    SetWindowPos(hWnd, NULL, 0, 0, rcWindow.right - rcWindow.left - 200, rcWindow.bottom - rcWindow.top - 100,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendWithTimeout(hWnd, WM_EXITSIZEMOVE, 0, 0);
    SendWithTimeout(hWnd, WM_ENTERMENULOOP, FALSE, 0);
    SendWithTimeout(hWnd, WM_EXITMENULOOP, FALSE, 0);
    SendWithTimeout(hWnd, WM_COMMAND, MAKEWPARAM(COMMAND_CHANGE_DEVICE, 0), 0);

    // The one box, and neither a second one nor the dialog.
    const std::vector<HWND> windows = program.FindOwnWindows(DIALOG_CLASS, NULL);
    EXPECT_EQ(1u, windows.size()) << program.DescribeMessageBoxes();
    for (HWND hShown : windows)
    {
        if (hShown != hBox)
        {
            PressButtonAndWaitUntilGone(hShown, IDCANCEL, BOX_TIMEOUT_MS);
        }
    }
    ExpectTheEndAfterOneFailedReset(hBox);
}

TEST_F(FailurePaths, ADeviceLostForGoodWaitsWithoutSpinningAndTheProgramStillCloses)
{
    ProxyFaults faults;
    faults.loseAfter = LOSE_AFTER;
    faults.lostFrames = "forever";
    ASSERT_TRUE(StartBehindProxy(faults));

    // Lost, the window shows the blank the proxy left.
    RECT rcCentre = PictureCentre(START_WIDTH, START_HEIGHT);
    shown = program.WaitForPicture([&](const CScreenImage& image) {
        return image.Width() == START_WIDTH && FractionOfPixels(image, image.Bounds(), IsBlack) == 1.0;
    });
    ASSERT_EQ(1.0, FractionOfPixels(shown, rcCentre, IsBlack)) << "the device was not lost";
    ASSERT_TRUE(program.Sync());

    // A loop that spins used about 2 s of the 3 on a busy machine; one that
    // waits between polls stays well below 0.5 s on an idle one, but used up
    // to 0.6 s with every processor taken, where each poll costs more.
    const double fStart = program.MainThreadCpuSeconds();
    Sleep(3000);
    const double fUsed = program.MainThreadCpuSeconds() - fStart;
    EXPECT_LT(fUsed, 1.0) << "the main thread used " << fUsed << " s of processor time in 3 s while lost";
    ASSERT_TRUE(program.Sync()) << "the window answers while lost";

    CloseAndExpectExitCodeZero();
    EXPECT_TRUE(ReportIsClean(report));
    const ProxyObjectRecord* pDevice = OnlyDevice();
    ASSERT_NE(nullptr, pDevice);
    EXPECT_GT(pDevice->lostAnswers, 0) << report.text;
    EXPECT_EQ(0, pDevice->resets) << report.text;
}

} // namespace
