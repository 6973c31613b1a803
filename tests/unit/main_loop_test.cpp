// Frames and the loop on the fakes: device loss and reset, skipped frames,
// the once-a-second statistics line, the window's close after a failing
// frame, the nesting of suspensions, and the keys of a modeless dialog.
#include <windows.h>
// The common controls need the types of windows.h first.
#include <commctrl.h>

#include <string.h>
#include <vector>

#include "framework/application_clock.h"
#include "resources/resource.h"
#include "tests/unit/framework_fixture.h"

using ::testing::MatchesRegex;

// Time moves only when a test moves the fake counter, so each frame's delta is known in advance.
// Most tests then compare the recorded sequence of calls, which shows how far a frame went before
// it stopped.
class MainLoopTest : public FrameworkFixture
{
protected:
    // Start-up, with the clock standing ten seconds after the counter's
    // origin, so the first frame refreshes the statistics.
    void StartUpAtTenSeconds()
    {
        // The counter runs in ticks, so seconds are multiplied by its frequency. It is set before
        // start-up, so that start-up already sees the later time.
        seams->counter = 10 * seams->frequency;
        StartUpOrFail();
    }

    // One frame a given time after the previous one.
    HRESULT FrameAfter(double seconds)
    {
        seams->AdvanceSeconds(seconds);
        return app->RunFrame();
    }
};

TEST_F(MainLoopTest, AFrameAdvancesDrawsAndPresentsWithOneCooperativeLevelTest)
{
    StartUpOrFail();
    // Without time passing, an animating scene would skip the frame after the cooperative-level
    // test.
    seams->AdvanceSeconds(0.25);

    EXPECT_EQ(app->RunFrame(), S_OK);

    EXPECT_EQ(sequence, Names({"TestCooperativeLevel", "AdvanceScene", "DrawScene", "Present"}));
    EXPECT_FLOAT_EQ(app->appTime, 0.25f);
    EXPECT_FLOAT_EQ(app->frameDelta, 0.25f);
    const FakeCall* pPresent = FakeLog().Last("Present");
    ASSERT_NE(pPresent, nullptr);
    EXPECT_EQ(pPresent->objects, std::vector<const void*>{nullptr});
}

TEST_F(MainLoopTest, ALostDeviceSkipsFramesUntilItCanBeReset)
{
    StartUpOrFail();
    // This is the standing answer, given for as long as nothing is queued in cooperativeSequence.
    Device()->cooperativeLevel = D3DERR_DEVICELOST;

    for (int iFrame = 0; iFrame < 3; iFrame++)
    {
        EXPECT_EQ(FrameAfter(0.1), S_OK);
    }
    // Each lost frame waits for a message, or a short while, before the loop
    // polls again, instead of spinning on the cooperative-level test.
    EXPECT_EQ(sequence,
              Names({"TestCooperativeLevel", "MsgWaitForMultipleObjectsEx", "TestCooperativeLevel",
                     "MsgWaitForMultipleObjectsEx", "TestCooperativeLevel", "MsgWaitForMultipleObjectsEx"}));
    ASSERT_EQ(seams->messageWaits.size(), 3u);
    // No handles are waited on, so a wait ends by a message or after 50 ms. MWMO_INPUTAVAILABLE
    // makes it return also for input that was already seen but is still in the queue, which would
    // otherwise be waited past.
    for (const ScopedPlatformSeams::MessageWait& wait : seams->messageWaits)
    {
        EXPECT_EQ(wait.count, 0u);
        EXPECT_EQ(wait.milliseconds, 50u);
        EXPECT_EQ(wait.wakeMask, static_cast<DWORD>(QS_ALLINPUT));
        EXPECT_EQ(wait.flags, static_cast<DWORD>(MWMO_INPUTAVAILABLE));
    }

    // The next test reports that the device can be reset: the frame resets
    // and draws nothing; the one after draws again.
    ClearSequence();
    Device()->cooperativeLevel = D3D_OK;
    // A queued answer is used once and before the standing one. This frame is told to reset, and
    // the next finds D3D_OK.
    Device()->cooperativeSequence.push_back(D3DERR_DEVICENOTRESET);
    EXPECT_EQ(FrameAfter(0.1), S_OK);
    EXPECT_EQ(sequence,
              Names({"TestCooperativeLevel", "FreeVolatileResources", "Reset", "BuildVolatileResources"}));
    EXPECT_EQ(FrameAfter(0.1), S_OK);
    // Of the five frames so far only the last presents: three were lost and one was spent on the
    // reset.
    EXPECT_EQ(Device()->presentCount, 1);
    // Neither the reset nor a usable device waits.
    EXPECT_EQ(seams->messageWaits.size(), 3u);
}

class ResetAfterLossTest : public MainLoopTest, public ::testing::WithParamInterface<BOOL>
{
};

// In a window the back buffer follows the desktop's format, so a desktop that changed during the
// loss must be read again before Reset. In full screen the app's own mode decides, and the
// desktop's new format must leave the parameters alone.
TEST_P(ResetAfterLossTest, RereadsTheDesktopFormatOnlyWhenWindowed)
{
    const BOOL bWindowed = GetParam();
    StartUpOrFail();
    if (!bWindowed)
    {
        // Start-up gives a window, so the full-screen case has to switch first.
        ASSERT_EQ(app->ToggleWindowMode(), S_OK);
    }
    const D3DFORMAT formatBefore = app->presentParams.BackBufferFormat;
    // The desktop went to 16 bits while the device was lost.
    pDirect3D->adapters[0].desktopMode.Format = D3DFMT_R5G6B5;
    ClearSequence();
    // Taken after start-up and the switch, so that only queries made by the frame under test are
    // counted. They do not appear in the sequence.
    const int nQueriesBefore = FakeLog().Count("GetAdapterDisplayMode");

    Device()->cooperativeSequence.push_back(D3DERR_DEVICENOTRESET);
    EXPECT_EQ(app->RunFrame(), S_OK);

    const int nQueries = FakeLog().Count("GetAdapterDisplayMode") - nQueriesBefore;
    EXPECT_EQ(sequence,
              Names({"TestCooperativeLevel", "FreeVolatileResources", "Reset", "BuildVolatileResources"}));
    if (bWindowed)
    {
        EXPECT_EQ(nQueries, 1);
        EXPECT_EQ(app->adapters[0].desktopMode.Format, D3DFMT_R5G6B5);
        EXPECT_EQ(app->presentParams.BackBufferFormat, D3DFMT_R5G6B5);
    }
    else
    {
        EXPECT_EQ(nQueries, 0);
        EXPECT_EQ(app->adapters[0].desktopMode.Format, D3DFMT_X8R8G8B8);
        EXPECT_EQ(app->presentParams.BackBufferFormat, formatBefore);
    }
    // The device must have been reset with the same format the app now holds.
    EXPECT_EQ(Device()->presentParams.BackBufferFormat, app->presentParams.BackBufferFormat);
}

INSTANTIATE_TEST_SUITE_P(Modes, ResetAfterLossTest, ::testing::Values(TRUE, FALSE),
                         [](const ::testing::TestParamInfo<BOOL>& info) {
                             return std::string(info.param ? "Windowed" : "FullScreen");
                         });

TEST_F(MainLoopTest, AfterALossWhileStoppedTheNextFrameStepsOnceWithAZeroDelta)
{
    StartUpOrFail();
    // A stopped scene has both its flag cleared and its clock frozen. With the clock running, the
    // half seconds below would give a delta other than zero.
    app->animating = FALSE;
    ApplicationClock(ClockFreeze);
    Device()->cooperativeSequence.push_back(D3DERR_DEVICENOTRESET);
    // This frame does the reset and leaves one step pending, so that the scene is advanced once on
    // the rebuilt device although it is stopped.
    EXPECT_EQ(FrameAfter(0.5), S_OK);
    ClearSequence();

    EXPECT_EQ(FrameAfter(0.5), S_OK);
    EXPECT_EQ(FrameAfter(0.5), S_OK);

    // The first frame uses up the pending step, and the second only redraws.
    EXPECT_EQ(sequence, Names({"TestCooperativeLevel", "AdvanceScene", "DrawScene", "Present",
                               "TestCooperativeLevel", "DrawScene", "Present"}));
    EXPECT_EQ(app->frameDelta, 0.0f);
    EXPECT_FALSE(app->stepPending);
}

TEST_F(MainLoopTest, AZeroDeltaWhileAnimatingSkipsTheWholeFrame)
{
    StartUpOrFail();

    // The clock has not moved since start-up, so the delta is zero and there is nothing new to
    // show.
    EXPECT_EQ(app->RunFrame(), S_OK);
    EXPECT_EQ(sequence, Names({"TestCooperativeLevel"}));

    // A stopped scene still draws with no time passing, but does not advance.
    ClearSequence();
    app->animating = FALSE;
    EXPECT_EQ(app->RunFrame(), S_OK);
    EXPECT_EQ(sequence, Names({"TestCooperativeLevel", "DrawScene", "Present"}));

    // A single step advances once.
    ClearSequence();
    // A pending step gets past both the stopped state and the zero delta. It is used up by the
    // first of the two frames.
    app->stepPending = TRUE;
    EXPECT_EQ(app->RunFrame(), S_OK);
    EXPECT_EQ(app->RunFrame(), S_OK);
    EXPECT_EQ(sequence, Names({"TestCooperativeLevel", "AdvanceScene", "DrawScene", "Present",
                               "TestCooperativeLevel", "DrawScene", "Present"}));
}

TEST_F(MainLoopTest, FailingFrameStepsReturnTheirCode)
{
    struct Case
    {
        const char* failingCall;
        HRESULT hr;
        std::vector<std::string> expected;
        // The step is cleared after AdvanceScene has succeeded and before DrawScene runs. A
        // failure up to the advance therefore keeps it for a later frame, while a failed draw does
        // not repeat it.
        BOOL stepStillPending;
    };
    const Case cases[] = {
        {"TestCooperativeLevel", D3DERR_DRIVERINTERNALERROR, Names({"TestCooperativeLevel"}), TRUE},
        {"AdvanceScene", E_OUTOFMEMORY, Names({"TestCooperativeLevel", "AdvanceScene"}), TRUE},
        {"DrawScene", E_FAIL, Names({"TestCooperativeLevel", "AdvanceScene", "DrawScene"}), FALSE},
    };
    StartUpOrFail();
    // With the scene stopped, only the pending step can cause an advance, so the flag's value
    // after each failure is what matters.
    app->animating = FALSE;
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.failingCall);
        ClearFailures();
        ClearSequence();
        app->stepPending = TRUE;
        FailCall(testCase.failingCall, testCase.hr, 1);
        EXPECT_EQ(FrameAfter(0.1), testCase.hr);
        EXPECT_EQ(sequence, testCase.expected);
        EXPECT_EQ(app->stepPending, testCase.stepStillPending);
        // The count is never reset between the cases, so it shows that none of the failing frames
        // reached Present.
        EXPECT_EQ(Device()->presentCount, 0);
    }
}

TEST_F(MainLoopTest, PresentFailuresAreIgnored)
{
    StartUpOrFail();
    // The result of Present is dropped. A device that is really lost is noticed by the
    // cooperative-level test at the start of the next frame.
    FailCall("Present", D3DERR_DEVICELOST);

    EXPECT_EQ(FrameAfter(0.1), S_OK);
    EXPECT_EQ(FrameAfter(0.1), S_OK);
}

TEST_F(MainLoopTest, StatisticsAreRefreshedAtTheFirstFrameMoreThanASecondLater)
{
    StartUpAtTenSeconds();
    // Each refresh of the line reads the display mode once, so the number of these queries tells
    // how many refreshes there were.
    const int nQueriesBefore = FakeLog().Count("GetAdapterDisplayMode");

    // The first frame of the process refreshes at once: one frame in ten
    // seconds.
    ASSERT_EQ(FrameAfter(0.0001), S_OK);
    EXPECT_STREQ(app->frameText, "0.10 fps (800x600x32) (D16)");

    // Ten frames a tenth of a second apart reach exactly one second: no
    // refresh yet. Skipped frames do not count.
    for (int iFrame = 0; iFrame < 10; iFrame++)
    {
        ASSERT_EQ(FrameAfter(0.1), S_OK);
        // Were the skipped frames counted, the refresh below would find 21 frames in 1.1 s and
        // show 19.09 instead of 10.00.
        ASSERT_EQ(app->RunFrame(), S_OK); // zero delta: skipped
    }
    EXPECT_STREQ(app->frameText, "0.10 fps (800x600x32) (D16)");
    EXPECT_EQ(FakeLog().Count("GetAdapterDisplayMode") - nQueriesBefore, 1);

    // The eleventh, 1.1 s after the refresh, refreshes: 11 frames in 1.1 s.
    ASSERT_EQ(FrameAfter(0.1), S_OK);
    EXPECT_STREQ(app->frameText, "10.00 fps (800x600x32) (D16)");
    EXPECT_NEAR(app->framesPerSecond, 10.0f, 1e-4f);
    EXPECT_EQ(FakeLog().Count("GetAdapterDisplayMode") - nQueriesBefore, 2);
}

// The statistics line by desktop format, depth request and depth format.
struct StatisticsCase
{
    D3DFORMAT desktopFormat;
    BOOL wantDepthBuffer;
    D3DFORMAT depthStencilFormat;
    const char* expected;
};

class StatisticsLineTest : public MainLoopTest, public ::testing::WithParamInterface<StatisticsCase>
{
};

TEST_P(StatisticsLineTest, ShowsRateSizeColourDepthAndDepthFormat)
{
    const StatisticsCase& testCase = GetParam();
    // Set before start-up, which acts on it when it makes the device. The two formats below are
    // changed afterwards, so they affect the statistics line and not the choice of a mode.
    app->wantDepthBuffer = testCase.wantDepthBuffer;
    StartUpAtTenSeconds();
    pDirect3D->adapters[0].desktopMode.Format = testCase.desktopFormat;
    app->CurrentModeEntry().depthStencilFormat = testCase.depthStencilFormat;

    ASSERT_EQ(FrameAfter(0.0001), S_OK);

    EXPECT_STREQ(app->frameText, testCase.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, StatisticsLineTest,
    ::testing::Values(StatisticsCase{D3DFMT_X8R8G8B8, TRUE, D3DFMT_D16, "0.10 fps (800x600x32) (D16)"},
                      StatisticsCase{D3DFMT_R5G6B5, TRUE, D3DFMT_D16, "0.10 fps (800x600x16) (D16)"},
                      StatisticsCase{D3DFMT_X1R5G5B5, TRUE, D3DFMT_D16, "0.10 fps (800x600x16) (D16)"},
                      StatisticsCase{D3DFMT_A8R8G8B8, TRUE, D3DFMT_D16, "0.10 fps (800x600x16) (D16)"},
                      StatisticsCase{D3DFMT_X8R8G8B8, FALSE, D3DFMT_D16, "0.10 fps (800x600x32)"},
                      StatisticsCase{D3DFMT_X8R8G8B8, TRUE, D3DFMT_D32, "0.10 fps (800x600x32) (D32)"},
                      StatisticsCase{D3DFMT_X8R8G8B8, TRUE, D3DFMT_D15S1, "0.10 fps (800x600x32) (D15S1)"},
                      StatisticsCase{D3DFMT_X8R8G8B8, TRUE, D3DFMT_D24S8, "0.10 fps (800x600x32) (D24S8)"},
                      StatisticsCase{D3DFMT_X8R8G8B8, TRUE, D3DFMT_D24X8, "0.10 fps (800x600x32) (D24X8)"},
                      StatisticsCase{D3DFMT_X8R8G8B8, TRUE, D3DFMT_D24X4S4,
                                     "0.10 fps (800x600x32) (D24X4S4)"},
                      StatisticsCase{D3DFMT_X8R8G8B8, TRUE, D3DFMT_D16_LOCKABLE, "0.10 fps (800x600x32)"}));

TEST_F(MainLoopTest, AStatisticsLineTooLongForItsBufferIsCutAtTheEnd)
{
    StartUpAtTenSeconds();
    app->CurrentModeEntry().depthStencilFormat = D3DFMT_D24X4S4;
    // Two sizes of ten digits bring the whole line to 45 characters.
    app->backBufferDesc.Width = 2000000000;
    app->backBufferDesc.Height = 2000000000;
    // With no zero byte left in the buffer, the refresh has to write the terminator itself.
    memset(app->frameText, 'x', sizeof(app->frameText));

    ASSERT_EQ(FrameAfter(0.0001), S_OK);

    // strnlen stops at the end of the buffer even if no terminator was written. The expected text
    // keeps one character less than the buffer holds, which leaves room for it.
    EXPECT_EQ(
        std::string(app->frameText, strnlen(app->frameText, sizeof(app->frameText))),
        std::string("0.10 fps (2000000000x2000000000x32) (D24X4S4)").substr(0, sizeof(app->frameText) - 1));
}

TEST_F(MainLoopTest, NestedSuspensionFreezesAndResumesTheClockOnce)
{
    StartUpOrFail();
    seams->AdvanceSeconds(1.0);
    const float fStart = ApplicationClock(ClockAppTime);

    // The first suspension freezes the clock. The second only raises the depth to 2, so one end
    // brings it to 1 and rendering stays paused.
    app->SuspendRendering(TRUE);
    EXPECT_FALSE(app->unpaused);
    seams->AdvanceSeconds(1.0);
    app->SuspendRendering(TRUE);
    seams->AdvanceSeconds(1.0);
    app->SuspendRendering(FALSE);
    EXPECT_FALSE(app->unpaused);
    EXPECT_EQ(RenderingSuspensionDepth(), 1u);
    EXPECT_FLOAT_EQ(ApplicationClock(ClockAppTime), fStart);
    seams->AdvanceSeconds(1.0);
    // The depth reaches zero here, and only now may the clock run on from where it was frozen.
    app->SuspendRendering(FALSE);

    EXPECT_TRUE(app->unpaused);
    EXPECT_EQ(RenderingSuspensionDepth(), 0u);
    // Three frozen seconds are left out, once.
    seams->AdvanceSeconds(0.5);
    EXPECT_FLOAT_EQ(ApplicationClock(ClockAppTime), fStart + 0.5f);
}

TEST_F(MainLoopTest, SuspensionLeavesAStoppedScenesClockAlone)
{
    StartUpOrFail();
    app->animating = FALSE;
    ApplicationClock(ClockFreeze);
    const float fFrozen = ApplicationClock(ClockAppTime);

    // The clock was frozen before the suspension began, so ending it must not start the clock: the
    // scene is still stopped, although rendering is no longer paused.
    app->SuspendRendering(TRUE);
    seams->AdvanceSeconds(1.0);
    app->SuspendRendering(FALSE);

    EXPECT_TRUE(app->unpaused);
    seams->AdvanceSeconds(1.0);
    EXPECT_FLOAT_EQ(ApplicationClock(ClockAppTime), fFrozen);
}

TEST_F(MainLoopTest, AnUnbalancedEndOfSuspensionDoesNotWrapTheCount)
{
    StartUpOrFail();

    // The depth is unsigned. Taking one from zero would give a huge count, and no matching end
    // could bring rendering back.
    app->SuspendRendering(FALSE);
    EXPECT_EQ(RenderingSuspensionDepth(), 0u);
    EXPECT_TRUE(app->unpaused);

    // An ordinary pair must still work afterwards, which shows that the extra end left nothing
    // behind.
    app->SuspendRendering(TRUE);
    EXPECT_FALSE(app->unpaused);
    app->SuspendRendering(FALSE);
    EXPECT_TRUE(app->unpaused);
}

// The loop closes the window after a failing frame, without a message box.
struct FailingFrameCase
{
    const char* name;
    const char* failingCall;
    bool lostFirst; // the device asks for a reset first
};

class FailingFrameTest : public MainLoopTest, public ::testing::WithParamInterface<FailingFrameCase>
{
};

TEST_P(FailingFrameTest, ClosesTheWindowAndEndsTheLoopWithoutAMessageBox)
{
    const FailingFrameCase& testCase = GetParam();
    StartUpOrFail();
    if (testCase.lostFirst)
    {
        // Reset and the rebuild are reached only when the device asks for a reset, so those two
        // cases need this answer first.
        Device()->cooperativeSequence.push_back(D3DERR_DEVICENOTRESET);
    }
    FailCall(testCase.failingCall, E_FAIL, 1);
    // Time moves on with every frame; a loop that never ends is stopped.
    int nFrames = 0;
    // Each frame makes one cooperative-level test, so this counts frames. Moving the clock there
    // keeps the delta above zero; otherwise the frame would be skipped before it reached
    // AdvanceScene or DrawScene.
    observeCall = [&](const FakeCall& call) {
        if (call.name == "TestCooperativeLevel")
        {
            seams->AdvanceSeconds(0.01);
            if (++nFrames == 1000)
            {
                // After 1000 frames the loop is ended with code 99, so a window that stays open
                // fails the checks below instead of hanging the run.
                PostQuitMessage(99);
            }
        }
    };

    // Zero is the code of a normal close, so the frame's error does not become the loop's result.
    EXPECT_EQ(app->RunMessageLoop(), 0);

    EXPECT_LT(nFrames, 1000);
    EXPECT_TRUE(seams->messageBoxes.empty());
    EXPECT_EQ(app->mainWindow, nullptr);
    EXPECT_EQ(app->device, nullptr);
    ASSERT_FALSE(sequence.empty());
    // Clean-up comes last and once, even though the failing frame and the closing window both lead
    // to the end.
    EXPECT_EQ(sequence.back(), "FinishApp");
    EXPECT_EQ(std::count(sequence.begin(), sequence.end(), "FinishApp"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FailingFrameTest,
    ::testing::Values(FailingFrameCase{"ResetFails", "Reset", true},
                      FailingFrameCase{"RebuildAfterResetFails", "BuildVolatileResources", true},
                      FailingFrameCase{"CooperativeLevelFails", "TestCooperativeLevel", false},
                      FailingFrameCase{"AdvanceSceneFails", "AdvanceScene", false},
                      FailingFrameCase{"DrawSceneFails", "DrawScene", false}),
    [](const ::testing::TestParamInfo<FailingFrameCase>& info) { return std::string(info.param.name); });

TEST_F(MainLoopTest, TheLoopRendersWhileTheQueueIsEmptyAndReturnsTheQuitCode)
{
    StartUpOrFail();
    int nDrawn = 0;
    observeCall = [&](const FakeCall& call) {
        if (call.name == "TestCooperativeLevel")
        {
            seams->AdvanceSeconds(0.01);
        }
        // The quit is posted in the middle of the fifth frame. The loop sees it when it next looks
        // at the queue, so that frame is still presented and the counts below are both 5.
        if (call.name == "DrawScene" && ++nDrawn == 5)
        {
            PostQuitMessage(7);
        }
    };

    EXPECT_EQ(app->RunMessageLoop(), 7);

    EXPECT_EQ(nDrawn, 5);
    EXPECT_EQ(Device()->presentCount, 5);
}

TEST_F(MainLoopTest, NoFramesRunWhilePaused)
{
    StartUpOrFail();
    app->SuspendRendering(TRUE);
    int nFrames = 0;
    // Posting from a timer proves the loop kept polling without frames.
    SetTimer(NULL, 0, 50, [](HWND, UINT, UINT_PTR idEvent, DWORD) {
        KillTimer(NULL, idEvent);
        PostQuitMessage(3);
    });
    // Repainting presents the last frame; only frames test the device.
    observeCall = [&](const FakeCall& call) {
        if (call.name == "TestCooperativeLevel")
        {
            nFrames++;
        }
    };

    EXPECT_EQ(app->RunMessageLoop(), 3);

    EXPECT_EQ(nFrames, 0);
    // Ends the suspension begun above, so the depth is back at zero when the test is over.
    app->SuspendRendering(FALSE);
}

namespace
{

std::vector<WORD> g_dialogCommands;
std::vector<WORD> g_windowCommands;
WNDPROC g_windowProc = NULL;

INT_PTR CALLBACK RecordingDialogProc(HWND, UINT uMsg, WPARAM wParam, LPARAM)
{
    if (uMsg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
    {
        g_dialogCommands.push_back(LOWORD(wParam));
        return TRUE;
    }
    return uMsg == WM_INITDIALOG;
}

// The main window's commands, and two messages of the test's own that hold
// Ctrl down and let it go again between the keys.
const UINT HOLD_CONTROL = WM_APP;
const UINT RELEASE_CONTROL_AND_QUIT = WM_APP + 1;
LRESULT CALLBACK RecordingWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_COMMAND)
    {
        g_windowCommands.push_back(LOWORD(wParam));
    }
    if (uMsg == HOLD_CONTROL || uMsg == RELEASE_CONTROL_AND_QUIT)
    {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_CONTROL] = uMsg == HOLD_CONTROL ? 0x80 : 0x00;
        SetKeyboardState(keys);
        if (uMsg == RELEASE_CONTROL_AND_QUIT)
        {
            PostQuitMessage(5);
        }
        return 0;
    }
    return CallWindowProcA(g_windowProc, hWnd, uMsg, wParam, lParam);
}

} // namespace

TEST_F(MainLoopTest, AModelessDialogGetsItsOwnKeysAndTheWindowsCtrlChordsOutsideItsFields)
{
    StartUpOrFail();
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    HWND hDialog = CreateDialogParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDD_SETTINGS), app->mainWindow,
                                      RecordingDialogProc, 0);
    ASSERT_NE(nullptr, hDialog);
    app->modelessDialog = hDialog;
    g_dialogCommands.clear();
    g_windowCommands.clear();
    g_windowProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(app->mainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordingWindowProc)));
    const BOOL bAnimating = app->animating;

    HWND hField = GetDlgItem(hDialog, IDC_PANEL_SCALE);
    HWND hCheckBox = GetDlgItem(hDialog, IDC_PANEL_SEAMLESS);
    // Esc and Enter are the dialog's Cancel and OK, not the window's Exit
    // and Go/stop; Ctrl+C is the window's Copy on a check box and the
    // field's own in the field. (Undo would do, but its item is greyed at
    // the start, and a greyed item's accelerator sends nothing.)
    PostMessageA(hField, WM_KEYDOWN, VK_ESCAPE, 1);
    PostMessageA(hField, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageA(app->mainWindow, HOLD_CONTROL, 0, 0);
    PostMessageA(hCheckBox, WM_KEYDOWN, 'C', 1);
    PostMessageA(hField, WM_KEYDOWN, 'C', 1);
    PostMessageA(app->mainWindow, RELEASE_CONTROL_AND_QUIT, 0, 0);
    EXPECT_EQ(app->RunMessageLoop(), 5);

    EXPECT_EQ((std::vector<WORD>{IDCANCEL, IDOK}), g_dialogCommands);
    EXPECT_EQ((std::vector<WORD>{IDM_COPY_TEXTURE}), g_windowCommands);
    EXPECT_EQ(bAnimating, app->animating);
    EXPECT_TRUE(IsWindow(app->mainWindow));
    SetWindowLongPtrA(app->mainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_windowProc));
    app->modelessDialog = NULL;
    DestroyWindow(hDialog);
}
