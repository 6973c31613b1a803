// The fixed-function view (V), lit by the light that follows the cursor,
// after each device event a user can bring about: it shows the lit height
// field, never a black picture, with the cursor over the window and away
// from it. Every run goes through the tests' d3d9.dll, whose report must be
// clean at the end.
#include <windows.h>

#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "tests/e2e/device_dialog_driver.h"
#include "tests/e2e/scene_fixture.h"
#include "tests/support/proxy/proxy_run.h"

namespace
{

using namespace e2e;

const DWORD MODE_TIMEOUT_MS = 15000;
const DWORD WINDOWED_STYLE = 0x90CE0000;
const DWORD FULLSCREEN_STYLE = 0x90080000;

DWORD StyleOf(HWND hWnd)
{
    return static_cast<DWORD>(GetWindowLongA(hWnd, GWL_STYLE)) & ~static_cast<DWORD>(WS_CLIPSIBLINGS);
}

bool WaitFor(const std::function<bool()>& condition, DWORD dwTimeoutMs = MODE_TIMEOUT_MS)
{
    const DWORD dwStart = GetTickCount();
    while (!condition() && GetTickCount() - dwStart < dwTimeoutMs)
    {
        Sleep(20);
    }
    return condition();
}

// The lit grid: the middle of the picture shows the height field nearly
// everywhere, not the black of the cleared back buffer.
bool ShowsTheLitField(const CScreenImage& image)
{
    if (image.IsEmpty())
    {
        return false;
    }
    const RECT rcCentre = PictureCentre(image.Width(), image.Height());
    return FractionOfPixels(image, rcCentre, IsNotBlack) >= 0.98;
}

class LitView;

struct DeviceEvent
{
    const char* name;
    bool bLoseDevice; // the proxy loses the device when the test says so
    void (LitView::*apply)();
};

class LitView : public testing::TestWithParam<DeviceEvent>
{
public:
    void ResizeTheWindow()
    {
        const int nWidth = 700, nHeight = 520;
        program.DragFrameTo(0, 0, nWidth, nHeight, SWP_NOMOVE);
        ASSERT_TRUE(WaitFor([&] { return ClientSize().cx == nWidth && ClientSize().cy == nHeight; }));
        // The window has its size before the reset; until the first frame
        // after it the old picture shows, stretched.
        shown = WaitForALaterFrame(program);
    }

    void GoFullScreenAndBack()
    {
        HWND hWnd = program.Window();
        ASSERT_TRUE(program.PressChord(VK_MENU, VK_RETURN));
        ASSERT_TRUE(WaitFor([&] { return StyleOf(hWnd) == FULLSCREEN_STYLE; })) << std::hex << StyleOf(hWnd);
        ASSERT_TRUE(program.PressChord(VK_MENU, VK_RETURN));
        ASSERT_TRUE(WaitFor([&] { return StyleOf(hWnd) == WINDOWED_STYLE; })) << std::hex << StyleOf(hWnd);
        ASSERT_TRUE(WaitFor([&] { return ClientSize().cx == START_WIDTH; }));
        shown = WaitForALaterFrame(program);
    }

    // To the last multisample type the dialog offers, then back to "none".
    // Each new device comes a while after the dialog has gone, and until then
    // the last picture stays: each is waited for by its own picture, so that
    // the end of a device change cannot pass for the light following the
    // cursor.
    void ChangeTheMultisampleTypeAndBack()
    {
        const RECT rcCentre = PictureCentre(START_WIDTH, START_HEIGHT);
        const CScreenImage plain = shown;
        HWND hDialog = OpenDeviceDialog(program);
        ASSERT_NE(nullptr, hDialog) << program.DescribeMessageBoxes();
        const int nTypes =
            static_cast<int>(ComboEntries(GetDlgItem(hDialog, DEVICE_DIALOG_MULTI_SAMPLE_LIST)).size());
        ASSERT_GE(nTypes, 2) << "a multisample type besides \"none\"";
        ChooseDialogEntry(hDialog, DEVICE_DIALOG_MULTI_SAMPLE_LIST, nTypes - 1);
        ASSERT_TRUE(PressButtonAndWaitUntilGone(hDialog, IDOK, DEVICE_DIALOG_TIMEOUT_MS));
        shown = WaitForALaterFrame(program);
        ASSERT_TRUE(ShowsTheLitField(shown) && !SameInRect(plain, shown, rcCentre))
            << "the lit view with multisampling";

        hDialog = OpenDeviceDialog(program);
        ASSERT_NE(nullptr, hDialog) << program.DescribeMessageBoxes();
        ChooseDialogEntry(hDialog, DEVICE_DIALOG_MULTI_SAMPLE_LIST, 0);
        ASSERT_TRUE(PressButtonAndWaitUntilGone(hDialog, IDOK, DEVICE_DIALOG_TIMEOUT_MS));
        shown = program.WaitForSame(plain, rcCentre);
        ASSERT_TRUE(SameInRect(plain, shown, rcCentre)) << "the picture without multisampling again";
    }

    // The proxy loses the device at its next frame; the program has reset
    // it once the report, rewritten after every reset, says so.
    void LoseTheDeviceAndWaitForTheReset()
    {
        ASSERT_TRUE(run.LoseDeviceNow());
        const ProxyReport report = run.WaitForReport([](const ProxyReport& written) {
            return written.devices.size() == 1 && written.devices[0].resets >= 1;
        });
        ASSERT_TRUE(report.devices.size() == 1 && report.devices[0].resets >= 1)
            << "no reset after the loss: " << report.text;
        shown = WaitForALaterFrame(program);
    }

    void MinimiseAndRestore()
    {
        HWND hWnd = program.Window();
        program.PostToWindow(WM_SYSCOMMAND, SC_MINIMIZE);
        ASSERT_TRUE(WaitFor([&] { return IsIconic(hWnd) != FALSE; }));
        program.PostToWindow(WM_SYSCOMMAND, SC_RESTORE);
        ASSERT_TRUE(WaitFor([&] { return !IsIconic(hWnd) && ClientSize().cx == START_WIDTH; }));
        shown = WaitForALaterFrame(program);
    }

    // Stopped, then one single step: the scene is drawn on while stopped.
    void StopAndStep()
    {
        program.PostKey(VK_RETURN);
        program.PostKey(VK_SPACE);
        ASSERT_TRUE(program.Sync());
        shown = WaitForALaterFrame(program);
    }

protected:
    void TearDown() override
    {
        SaveOnFailure(shown);
        if (program.IsRunning())
        {
            program.PostToWindow(WM_CLOSE);
            DWORD dwExitCode = 0xDEAD;
            EXPECT_TRUE(program.WaitForExit(EXIT_TIMEOUT_MS, &dwExitCode)) << program.DescribeMessageBoxes();
            EXPECT_EQ(0u, dwExitCode);
            EXPECT_TRUE(ReportIsClean(run.ReadReport()));
        }
        program.End();
    }

    SIZE ClientSize() const
    {
        RECT rc = {};
        GetClientRect(program.Window(), &rc);
        SIZE size = {rc.right, rc.bottom};
        return size;
    }

    // The middle of the client area, in screen coordinates.
    POINT InsideTheWindow() const
    {
        RECT rc = {};
        GetClientRect(program.Window(), &rc);
        POINT pt = {rc.right / 2, rc.bottom / 2};
        ClientToScreen(program.Window(), &pt);
        return pt;
    }

    // The corner of the screen farthest from the window's middle: outside
    // the window, and where the light falls most obliquely on the grid.
    POINT OutsideTheWindow() const
    {
        const POINT ptMiddle = InsideTheWindow();
        const int nRight = GetSystemMetrics(SM_CXSCREEN) - 1;
        const int nBottom = GetSystemMetrics(SM_CYSCREEN) - 1;
        POINT pt = {ptMiddle.x * 2 < nRight ? nRight : 0, ptMiddle.y * 2 < nBottom ? nBottom : 0};
        return pt;
    }

    // With the cursor moved to pt the light moves and the picture changes;
    // what it settles to is the lit field. Each event leaves in shown a frame
    // drawn after it, so a passing picture of the event (the dialog's
    // remains, the erased or stretched window) cannot pass for the light
    // following the cursor. A lost device can still show its blank for a
    // while, and the program can draw a few frames for the cursor where it
    // was just before, so the wait is for a lit field that stays the same
    // over several captures.
    testing::AssertionResult LitWithTheCursorAt(POINT pt, const char* strWhere)
    {
        const CScreenImage before = shown;
        if (!PlaceCursor(pt))
        {
            return testing::AssertionFailure() << "the cursor could not be put " << strWhere;
        }
        const RECT rcCentre = PictureCentre(before.Width(), before.Height());
        const int SETTLED_CAPTURES = 3;
        CScreenImage previous;
        int nSameCaptures = 0;
        const auto settledAndLit = [&](const CScreenImage& image) {
            const bool bSame = !previous.IsEmpty() && previous.Width() == image.Width() &&
                               SameInRect(previous, image, rcCentre);
            nSameCaptures = bSame ? nSameCaptures + 1 : 1;
            previous = image;
            return nSameCaptures >= SETTLED_CAPTURES && ShowsTheLitField(image) &&
                   (image.Width() != before.Width() || !SameInRect(before, image, rcCentre));
        };
        shown = program.WaitForPicture(settledAndLit);
        if (ShowsTheLitField(shown) &&
            (shown.Width() != before.Width() || !SameInRect(before, shown, rcCentre)))
        {
            return testing::AssertionSuccess();
        }
        POINT ptNow = {};
        GetCursorPos(&ptNow);
        return testing::AssertionFailure()
               << "with the cursor " << strWhere << " at " << pt.x << "," << pt.y << " (now " << ptNow.x
               << "," << ptNow.y << ") the picture "
               << (SameInRect(before, shown, rcCentre) ? "did not change" : "changed") << " and only "
               << FractionOfPixels(shown, PictureCentre(shown.Width(), shown.Height()), IsNotBlack)
               << " of its middle is not black";
    }

    CProgramUnderTest program;
    CProxyRun run;
    CScreenImage shown;
};

TEST_P(LitView, ShowsTheLitFieldAfterTheEventWithTheCursorInsideAndOutside)
{
    ProxyFaults faults;
    if (GetParam().bLoseDevice)
    {
        faults.bOnDemand = true;
    }
    ASSERT_TRUE(run.Prepare(program, faults));
    ASSERT_TRUE(program.StartAndWaitForFirstFrame(run.ProgramPath()));
    ASSERT_TRUE(PlaceCursor(InsideTheWindow()));
    shown = program.WaitForStable(BelowStatistics(program.Capture()));

    const CScreenImage programmed = shown;
    program.PostKey('V');
    shown = program.WaitForChange(programmed, PictureCentre(START_WIDTH, START_HEIGHT));
    ASSERT_TRUE(ShowsTheLitField(shown)) << "the lit view before the event";

    (this->*GetParam().apply)();
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_TRUE(LitWithTheCursorAt(OutsideTheWindow(), "outside the window"));
    EXPECT_TRUE(LitWithTheCursorAt(InsideTheWindow(), "inside the window"));
}

const DeviceEvent DEVICE_EVENTS[] = {
    {"ResizeReset", false, &LitView::ResizeTheWindow},
    {"AltEnterRoundTrip", false, &LitView::GoFullScreenAndBack},
    {"MultisampleAndBack", false, &LitView::ChangeTheMultisampleTypeAndBack},
    {"LostAndReset", true, &LitView::LoseTheDeviceAndWaitForTheReset},
    {"MinimiseAndRestore", false, &LitView::MinimiseAndRestore},
    {"StopAndStep", false, &LitView::StopAndStep},
};

INSTANTIATE_TEST_SUITE_P(DeviceEvents, LitView, testing::ValuesIn(DEVICE_EVENTS),
                         [](const testing::TestParamInfo<DeviceEvent>& info) { return info.param.name; });

} // namespace
