// What the scene looks like from outside, and a fixture that starts the
// program, waits for its first frame and ends it with a check of its exit code.
#pragma once

#include <windows.h>

#include <algorithm>
#include <gtest/gtest.h>

#include "tests/support/e2e/e2e_harness.h"

namespace e2e
{

// Virtual-key codes of the scene's letter keys are their capital letters.
const UINT COMMAND_STONE = 40011;
const UINT COMMAND_CLOUDS = 40012;
const UINT COMMAND_MARBLE = 40013;
const UINT COMMAND_WOOD = 40014;
const UINT COMMAND_COPY = 40015;
const UINT COMMAND_CHANGE_DEVICE = 40002;
const UINT COMMAND_TOGGLE_FULL_SCREEN = 40003;

const int START_WIDTH = 800;
const int START_HEIGHT = 600;

// The overlay's four lines are drawn at y = 0, 40, 60 and 80; a line of the
// 16-pixel font is at most 20 pixels tall. None of them reaches x = 700.
const RECT STATISTICS_LINE = {0, 0, 700, 20};
const RECT POSITION_LINE = {0, 40, 700, 60};
const RECT WIREFRAME_REMINDER = {0, 60, 700, 80};
const RECT FLAT_LAND_REMINDER = {0, 80, 700, 100};
const int OVERLAY_BOTTOM = 100;

inline RECT MakeRect(int left, int top, int right, int bottom)
{
    RECT rc = {left, top, right, bottom};
    return rc;
}

inline RECT Inset(const RECT& rc, int nBy)
{
    return MakeRect(rc.left + nBy, rc.top + nBy, rc.right - nBy, rc.bottom - nBy);
}

// Everything but the statistics line, whose frame rate changes every second.
inline RECT BelowStatistics(const CScreenImage& image)
{
    return MakeRect(0, STATISTICS_LINE.bottom, image.Width(), image.Height());
}

// The square that the grid covers in flat land, for a client area of that
// size. The camera looks straight down from height 1 with a vertical field of
// view of 90 degrees, so the ground from z = -1 to 1 fills the height and x
// runs from -aspect to aspect; the grid spans -1 to 0.984375 on both axes
// (its last drawn row and column lie one step short of 1), screen up being +z.
inline RECT GridSquare(int nWidth, int nHeight)
{
    const double fLast = 0.984375;
    double fHalf = nHeight / 2.0;
    return MakeRect(static_cast<int>(nWidth / 2.0 - fHalf + 0.5),
                    static_cast<int>(fHalf - fLast * fHalf + 0.5),
                    static_cast<int>(nWidth / 2.0 + fLast * fHalf + 0.5), nHeight);
}

// The part of the grid square that lies below the overlay, a few pixels away
// from its edges (the rasterisation of edge pixels is not what is tested).
inline RECT GridInterior(int nWidth, int nHeight)
{
    RECT rc = Inset(GridSquare(nWidth, nHeight), 6);
    rc.top = std::max<LONG>(rc.top, OVERLAY_BOTTOM);
    return rc;
}

// The middle of the picture, which the height field covers in relief too
// (heights move points towards or away from the centre, most at the edges).
inline RECT PictureCentre(int nWidth, int nHeight)
{
    return MakeRect(nWidth / 2 - nHeight / 4, nHeight / 4, nWidth / 2 + nHeight / 4, nHeight * 3 / 4);
}

inline bool IsNotBlack(DWORD dwColour)
{
    return !IsBlack(dwColour);
}

// Stone and Clouds: red, green and blue equal.
inline bool IsGrey(DWORD dwColour)
{
    return Red(dwColour) == Green(dwColour) && Green(dwColour) == Blue(dwColour);
}

// Marble: green and blue equal (both m/2 + 64), red clearly below (3m/5).
inline bool IsMarbleColour(DWORD dwColour)
{
    return Green(dwColour) == Blue(dwColour) && Red(dwColour) + 10 < Green(dwColour);
}

// Wood: no blue; red (m/2 + (255 - m)/4) clearly above green (m/3 + (255 - m)/8).
inline bool IsWoodColour(DWORD dwColour)
{
    return Blue(dwColour) == 0 && Red(dwColour) > Green(dwColour) + 5;
}

// A pixel that the overlay's yellow text covers in one picture and that shows
// the scene in the other. A glyph's edge pixels, partly covered, take some of
// the colour behind them; they never count, so a change of the scene behind
// unchanged text is not taken for a change of the text.
inline bool IsTextChange(DWORD dwFirst, DWORD dwSecond)
{
    return (IsOverlayYellow(dwFirst) && Red(dwSecond) < 200) ||
           (IsOverlayYellow(dwSecond) && Red(dwFirst) < 200);
}

// The first and the last column of rc in which the yellow text differs
// between two pictures, or -1 when it does not differ.
inline void TextChangeColumns(const CScreenImage& first, const CScreenImage& second, const RECT& rc,
                              int* pnFirst, int* pnLast)
{
    *pnFirst = -1;
    *pnLast = -1;
    for (int x = rc.left; x < rc.right && x < first.Width(); ++x)
    {
        for (int y = rc.top; y < rc.bottom && y < first.Height(); ++y)
        {
            if (IsTextChange(first.Pixel(x, y), second.Pixel(x, y)))
            {
                if (*pnFirst < 0)
                {
                    *pnFirst = x;
                }
                *pnLast = x;
                break;
            }
        }
    }
}

// The picture of a frame that the program drew after it had handled what was
// posted to it before the call (the last capture when none came in time). It
// draws only when its queue is empty, and it answers the Sync only after a
// frame under way has been presented. Frames alone rewrite the statistics
// line, once a second: a line that differs from the one on the screen after
// the Sync, and is the overlay's text rather than an erased window, was drawn
// by a frame that began after everything posted before the call.
inline CScreenImage WaitForALaterFrame(const CProgramUnderTest& program)
{
    program.Sync();
    const CScreenImage handled = program.Capture();
    return program.WaitForPicture([&](const CScreenImage& image) {
        return !SameInRect(image, handled, STATISTICS_LINE) &&
               CountPixels(image, STATISTICS_LINE, IsOverlayYellow) > 20;
    });
}

// One program per test: started and shown its first frame in SetUp, closed
// through its window in TearDown, where it must end with exit code 0.
class SceneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.StartAndWaitForFirstFrame());
        shown = program.WaitForStable(BelowStatistics(program.Capture()));
    }

    void TearDown() override
    {
        SaveOnFailure(shown);
        DWORD dwExitCode = 0xDEAD;
        if (program.IsRunning())
        {
            EXPECT_TRUE(program.Close(&dwExitCode)) << "the program did not end after WM_CLOSE";
            EXPECT_EQ(0u, dwExitCode);
        }
        else if (program.WaitForExit(0, &dwExitCode))
        {
            ADD_FAILURE() << "the program ended by itself during the test, with code " << dwExitCode << ";"
                          << program.DescribeMessageBoxes();
        }
    }

    // Presses a key and returns the picture once it has changed in rc and
    // settled (or the last one when it did not change in time).
    CScreenImage PressAndWaitForChange(UINT vk, const RECT& rc)
    {
        CScreenImage before = shown;
        program.PostKey(vk);
        program.Sync();
        shown = program.WaitForChange(before, rc);
        return shown;
    }

    CScreenImage CommandAndWaitForChange(UINT uCommand, const RECT& rc)
    {
        CScreenImage before = shown;
        program.PostCommand(uCommand);
        program.Sync();
        shown = program.WaitForChange(before, rc);
        return shown;
    }

    // Presses a key and returns the picture once it equals target in rc.
    CScreenImage PressAndWaitForSame(UINT vk, const CScreenImage& target, const RECT& rc)
    {
        program.PostKey(vk);
        program.Sync();
        shown = program.WaitForSame(target, rc);
        return shown;
    }

    // The picture of a frame drawn after everything posted so far was
    // handled, for checks that something did not change.
    CScreenImage SettledPicture()
    {
        WaitForALaterFrame(program);
        shown = program.WaitForStable(BelowStatistics(program.Capture()));
        return shown;
    }

    CProgramUnderTest program;
    CScreenImage shown;
};

} // namespace e2e
