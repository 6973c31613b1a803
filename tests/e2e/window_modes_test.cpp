// Full screen and back, resizing and moving the window, minimising and
// restoring it.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/e2e/scene_fixture.h"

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

bool WaitForStyle(HWND hWnd, DWORD dwStyle)
{
    DWORD dwStart = GetTickCount();
    while (StyleOf(hWnd) != dwStyle && GetTickCount() - dwStart < MODE_TIMEOUT_MS)
    {
        Sleep(20);
    }
    return StyleOf(hWnd) == dwStyle;
}

// Waits until the program's main thread has used no processor time for a
// while, or for the mode timeout: what a minimise still sets going on that
// thread (its own messages, and the display's answers that Wine handles
// there) is over by then.
void WaitUntilTheMainThreadRests(const CProgramUnderTest& program)
{
    const DWORD REST_MS = 200;
    const DWORD dwStart = GetTickCount();
    double fBefore = program.MainThreadCpuSeconds();
    do
    {
        Sleep(REST_MS);
        const double fNow = program.MainThreadCpuSeconds();
        if (fNow == fBefore)
        {
            return;
        }
        fBefore = fNow;
    } while (GetTickCount() - dwStart < MODE_TIMEOUT_MS);
}

class WindowModes : public SceneTest
{
protected:
    // Sizes or moves the window as a drag of its frame ends: the platform's
    // modal loop announces its start and end around the change of the
    // window's rectangle.
    void DragFrameTo(int x, int y, int nClientWidth, int nClientHeight, UINT uFlags)
    {
        program.DragFrameTo(x, y, nClientWidth, nClientHeight, uFlags);
        program.Sync();
    }

    // The flat grid fills the client area's height as a square in its middle.
    static bool ShowsTheSquareFor(const CScreenImage& image, int nWidth, int nHeight)
    {
        if (image.Width() != nWidth || image.Height() != nHeight)
        {
            return false;
        }
        RECT rcSquare = GridSquare(nWidth, nHeight);
        RECT rcLeft = MakeRect(0, OVERLAY_BOTTOM, rcSquare.left - 3, nHeight);
        RECT rcRight = MakeRect(rcSquare.right + 3, 0, nWidth, nHeight);
        return FractionOfPixels(image, GridInterior(nWidth, nHeight), IsNotBlack) >= 0.99 &&
               FractionOfPixels(image, rcLeft, IsBlack) == 1.0 &&
               FractionOfPixels(image, rcRight, IsBlack) == 1.0;
    }
};

TEST_F(WindowModes, AltEnterGoesFullScreenAndBackToTheSameWindowRectangle)
{
    CScreenImage start = shown;
    HWND hWnd = program.Window();
    RECT rcWindowed;
    GetWindowRect(hWnd, &rcWindowed);

    ASSERT_TRUE(program.PressChord(VK_MENU, VK_RETURN));
    ASSERT_TRUE(WaitForStyle(hWnd, FULLSCREEN_STYLE))
        << "no caption and no frame: " << std::hex << StyleOf(hWnd);
    // The style changes first, the window's rectangle after it.
    const RECT rcScreen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(WaitForWindowRect(hWnd, rcScreen, MODE_TIMEOUT_MS)) << "the window covers the screen";
    CScreenImage fullscreen = program.WaitForPicture([](const CScreenImage& image) {
        return FractionOfPixels(image, PictureCentre(image.Width(), image.Height()), IsNotBlack) >= 0.98;
    });
    EXPECT_GE(
        FractionOfPixels(fullscreen, PictureCentre(fullscreen.Width(), fullscreen.Height()), IsNotBlack),
        0.98)
        << "the scene is drawn in full screen";

    ASSERT_TRUE(program.PressChord(VK_MENU, VK_RETURN));
    ASSERT_TRUE(WaitForStyle(hWnd, WINDOWED_STYLE)) << std::hex << StyleOf(hWnd);
    EXPECT_TRUE(WaitForWindowRect(hWnd, rcWindowed, MODE_TIMEOUT_MS))
        << "back in the window's earlier rectangle";
    RECT rcClient;
    GetClientRect(hWnd, &rcClient);
    EXPECT_EQ(START_WIDTH, rcClient.right);
    EXPECT_EQ(START_HEIGHT, rcClient.bottom);
    shown = program.WaitForSame(start, BelowStatistics(start));
    EXPECT_TRUE(SameInRect(start, shown, BelowStatistics(start))) << "the same picture as before";
}

// Under Wine the platform sees the Alt of an accelerator pressed and released
// with nothing in between, since the accelerator took the Enter, and would
// open the menu on its release; Windows does not, and neither may the program.
TEST_F(WindowModes, TheAltOfAltEnterOpensNoMenuAndAloneItStillDoes)
{
    HWND hWnd = program.Window();
    ASSERT_TRUE(program.TypeOnTheKeyboard(VK_MENU, VK_RETURN));
    ASSERT_TRUE(WaitForStyle(hWnd, FULLSCREEN_STYLE)) << std::hex << StyleOf(hWnd);
    ASSERT_TRUE(program.Sync());
    ASSERT_TRUE(program.TypeOnTheKeyboard(VK_MENU, VK_RETURN));
    ASSERT_TRUE(WaitForStyle(hWnd, WINDOWED_STYLE)) << std::hex << StyleOf(hWnd);
    ASSERT_TRUE(program.Sync());

    // F on the keyboard: flat land, not the File menu by its mnemonic.
    ASSERT_TRUE(program.TypeOnTheKeyboard(0, 'F'));
    shown = program.WaitForPicture(
        [](const CScreenImage& image) { return ShowsTheSquareFor(image, START_WIDTH, START_HEIGHT); });
    EXPECT_TRUE(ShowsTheSquareFor(shown, START_WIDTH, START_HEIGHT)) << "F shows flat land";
    EXPECT_FALSE(program.InMenuMode()) << "no menu is open";
    EXPECT_EQ(nullptr, program.FindOwnWindow(POPUP_MENU_CLASS, NULL)) << "no menu is open";

    // Alt alone still opens the menu, and Esc closes it again.
    ASSERT_TRUE(program.TypeOnTheKeyboard(0, VK_MENU));
    EXPECT_TRUE(program.WaitForMenuMode(true, MODE_TIMEOUT_MS)) << "Alt alone opens the menu";
    ASSERT_TRUE(program.TypeOnTheKeyboard(0, VK_ESCAPE));
    EXPECT_TRUE(program.WaitForMenuMode(false, MODE_TIMEOUT_MS));
}

TEST_F(WindowModes, ResizingResetsToTheNewSizeAndTheGridFillsItsHeight)
{
    PressAndWaitForChange('F', BelowStatistics(shown));
    ASSERT_TRUE(ShowsTheSquareFor(shown, START_WIDTH, START_HEIGHT));

    // A wider window than the start's: without a reset the 800 x 600 picture
    // would be stretched into it and the grid would no longer be square.
    const int nWidth = 900, nHeight = 500;
    DragFrameTo(0, 0, nWidth, nHeight, SWP_NOMOVE);
    RECT rcClient;
    GetClientRect(program.Window(), &rcClient);
    ASSERT_EQ(nWidth, rcClient.right);
    ASSERT_EQ(nHeight, rcClient.bottom);
    shown = program.WaitForPicture(
        [&](const CScreenImage& image) { return ShowsTheSquareFor(image, nWidth, nHeight); });
    EXPECT_TRUE(ShowsTheSquareFor(shown, nWidth, nHeight)) << "the grid fills the new height as a square";

    // Smaller again, and the program goes on drawing.
    DragFrameTo(0, 0, 500, 400, SWP_NOMOVE);
    shown =
        program.WaitForPicture([&](const CScreenImage& image) { return ShowsTheSquareFor(image, 500, 400); });
    EXPECT_TRUE(ShowsTheSquareFor(shown, 500, 400));
}

TEST_F(WindowModes, MovingTheWindowDoesNotReset)
{
    // Stopped with a new image pending: a reset would make the scene step
    // once and show it, a plain move must not.
    program.PostKey(VK_RETURN);
    program.PostKey('9');
    CScreenImage stopped = SettledPicture();
    RECT rcBefore;
    GetWindowRect(program.Window(), &rcBefore);
    DragFrameTo(rcBefore.left + 40, rcBefore.top + 30, START_WIDTH, START_HEIGHT, SWP_NOSIZE);
    RECT rcAfter;
    GetWindowRect(program.Window(), &rcAfter);
    EXPECT_EQ(rcBefore.left + 40, rcAfter.left);
    CScreenImage moved = SettledPicture();
    EXPECT_TRUE(SameInRect(stopped, moved, MakeRect(0, OVERLAY_BOTTOM, START_WIDTH, START_HEIGHT)))
        << "the move did not reset the device";

    // A size change does reset, and the scene steps once: back at the
    // starting size the pending image shows.
    DragFrameTo(0, 0, START_WIDTH - 100, START_HEIGHT - 100, SWP_NOMOVE);
    CScreenImage resized = SettledPicture();
    EXPECT_EQ(START_WIDTH - 100, resized.Width());
    DragFrameTo(0, 0, START_WIDTH, START_HEIGHT, SWP_NOMOVE);
    // A frame drawn after the reset, not the smaller picture stretched into
    // the window before it.
    SettledPicture();
    ASSERT_EQ(START_WIDTH, shown.Width());
    EXPECT_FALSE(SameInRect(stopped, shown, PictureCentre(START_WIDTH, START_HEIGHT)))
        << "a reset makes the stopped scene step once";
}

TEST_F(WindowModes, MinimisingStopsRenderingAndRestoringResumesIt)
{
    CScreenImage start = shown;
    HWND hWnd = program.Window();
    double fBusyStart = program.MainThreadCpuSeconds();
    Sleep(1000);
    double fBusy = program.MainThreadCpuSeconds() - fBusyStart;

    ShowWindow(hWnd, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(hWnd));
    program.Sync();
    WaitUntilTheMainThreadRests(program);
    // Blocked in GetMessage, the loop uses no processor time.
    double fIdleStart = program.MainThreadCpuSeconds();
    Sleep(1500);
    double fIdle = program.MainThreadCpuSeconds() - fIdleStart;
    EXPECT_LT(fIdle, 0.05) << "the main thread used " << fIdle << " s in 1.5 s while minimised (" << fBusy
                           << " s in 1 s while rendering)";

    // A key while minimised is taken, its image made once frames run again.
    program.PostKey('9');
    program.Sync();
    ShowWindow(hWnd, SW_RESTORE);
    ASSERT_FALSE(IsIconic(hWnd));
    // A frame's picture, not the restored window erased before the first one.
    SettledPicture();
    EXPECT_FALSE(SameInRect(start, shown, PictureCentre(START_WIDTH, START_HEIGHT))) << "rendering resumed";
    RECT rcClient;
    GetClientRect(hWnd, &rcClient);
    EXPECT_EQ(START_WIDTH, rcClient.right);
    EXPECT_EQ(START_HEIGHT, rcClient.bottom);
}

// The statistics line's text from its right end, a column at a time, each
// column the mask of the rows where the text covers the pixel fully (a part
// covered pixel takes some of the scene behind it, which need not be the
// same). The line ends in "(WIDTHxHEIGHTx32) (D16)", about 146 pixels wide
// for every size, after " fps"; the frame rate before that changes from
// second to second.
std::vector<DWORD> StatisticsLineEnd(const CScreenImage& image)
{
    const int COLUMNS = 160;
    auto column = [&](int x) {
        DWORD dwMask = 0;
        for (int y = STATISTICS_LINE.top; y < STATISTICS_LINE.bottom && y < image.Height(); ++y)
        {
            if ((image.Pixel(x, y) & 0xFFFFFF) == 0xFFFF00)
            {
                dwMask |= 1u << (y - STATISTICS_LINE.top);
            }
        }
        return dwMask;
    };
    int xLast = std::min<int>(image.Width(), STATISTICS_LINE.right) - 1;
    while (xLast >= 0 && column(xLast) == 0)
    {
        --xLast;
    }
    std::vector<DWORD> columns;
    for (int x = xLast; x >= 0 && x > xLast - COLUMNS; --x)
    {
        columns.push_back(column(x));
    }
    return columns;
}

struct OneSideCase
{
    const char* name;
    int nWidth;
    int nHeight;
};

void PrintTo(const OneSideCase& testCase, std::ostream* pStream)
{
    *pStream << testCase.nWidth << "x" << testCase.nHeight;
}

class OneSideResize : public WindowModes, public testing::WithParamInterface<OneSideCase>
{
protected:
    // The picture once the statistics line names the back buffer of the
    // frames now drawn. The line is rewritten once a second, and the first
    // frame after a reset can replace the stretched or left-over picture
    // without rewriting it: the line's end must read the same in two frames
    // that each changed the line.
    CScreenImage LineAfterItsNextRefresh()
    {
        CScreenImage image = SettledPicture();
        for (int nLine = 0; nLine < MOST_LINES; ++nLine)
        {
            const std::vector<DWORD> previousEnd = StatisticsLineEnd(image);
            image = SettledPicture();
            if (StatisticsLineEnd(image) == previousEnd)
            {
                break;
            }
        }
        return image;
    }

    static const int MOST_LINES = 5;
};

// A resize that changes the width alone or the height alone still resets the
// device to the new size. The statistics line names the back buffer's size:
// after the resize it must read as after an Alt+Enter round trip, which makes
// the back buffer anew at the window's size whatever the resize did.
TEST_P(OneSideResize, TheStatisticsLineNamesTheNewSize)
{
    const OneSideCase& testCase = GetParam();
    // Stopped, so the scene behind the text stays as it is.
    program.PostKey(VK_RETURN);
    const CScreenImage before = SettledPicture();
    const std::vector<DWORD> oldSize = StatisticsLineEnd(before);

    DragFrameTo(0, 0, testCase.nWidth, testCase.nHeight, SWP_NOMOVE);
    RECT rcClient;
    GetClientRect(program.Window(), &rcClient);
    ASSERT_EQ(testCase.nWidth, rcClient.right);
    ASSERT_EQ(testCase.nHeight, rcClient.bottom);
    const CScreenImage resized = LineAfterItsNextRefresh();

    HWND hWnd = program.Window();
    program.PostCommand(COMMAND_TOGGLE_FULL_SCREEN);
    ASSERT_TRUE(WaitForStyle(hWnd, FULLSCREEN_STYLE)) << std::hex << StyleOf(hWnd);
    program.PostCommand(COMMAND_TOGGLE_FULL_SCREEN);
    ASSERT_TRUE(WaitForStyle(hWnd, WINDOWED_STYLE)) << std::hex << StyleOf(hWnd);
    shown = LineAfterItsNextRefresh();
    const std::vector<DWORD> newSize = StatisticsLineEnd(shown);
    ASSERT_NE(oldSize, newSize) << "after the round trip the line names the new size";

    EXPECT_TRUE(StatisticsLineEnd(resized) == newSize)
        << "after the resize the line names " << testCase.nWidth << "x" << testCase.nHeight;
}

INSTANTIATE_TEST_SUITE_P(Sides, OneSideResize,
                         testing::Values(OneSideCase{"WidthAlone", START_WIDTH - 100, START_HEIGHT},
                                         OneSideCase{"HeightAlone", START_WIDTH, START_HEIGHT - 100}),
                         [](const testing::TestParamInfo<OneSideCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
