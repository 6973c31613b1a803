// The larger copies and seamless mode in the real program, read back from
// the clipboard by this test, another process: a copy at 512 agrees with the
// screen's 128 x 128 copy at every point the two share and has the same
// settings line beside it, with seamless on every look's copy runs on across
// its edges as smoothly as inside, and a Copy during a copy at 2048 is what
// the clipboard keeps.
#include <windows.h>

#include <algorithm>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>

#include "tests/e2e/scene_fixture.h"
#include "tests/support/clipboard_contents.h"
#include "tests/support/proxy/proxy_run.h"

namespace
{

using namespace e2e;

const UINT COMMAND_COPY512 = 40031;
const UINT COMMAND_COPY2048 = 40033;
const UINT COMMAND_SEAMLESS = 40034;
const char* const MARKER = "the test's own text";
// A copy at 512 takes 16 tiles (64 seamless), each a noise pass of the
// screen's size; far below this even on a loaded machine.
const DWORD LARGE_COPY_TIMEOUT_MS = 120000;

// What follows the position on the status line: "seamless", a copy's
// progress or the note of its end. The position text ends before x = 420.
const RECT STATUS_ADDITION = {420, 40, 800, 60};

bool ShowsStatusAddition(const CScreenImage& image)
{
    return CountPixels(image, STATUS_ADDITION, IsOverlayYellow) > 20;
}

// The notes of a copy's end reach further right than its progress
// ("Copying 2048 x 2048: 100 %" ends before x = 600).
const RECT BEYOND_PROGRESS = {640, 40, 800, 60};

bool ShowsCopyNote(const CScreenImage& image)
{
    return CountPixels(image, BEYOND_PROGRESS, IsOverlayYellow) > 20;
}

// A copied bitmap as a picture: pixel (x, y) counted from the top left, as an
// image editor shows it.
class CCopiedPicture
{
public:
    explicit CCopiedPicture(const ClipboardContents& contents) : bitmap(contents.bitmap), text(contents.text)
    {
        const BITMAPINFOHEADER header = BitmapHeaderOf(bitmap);
        if (contents.bHasBitmap && header.biBitCount == 24 && header.biWidth == header.biHeight &&
            header.biWidth > 0)
        {
            size = header.biWidth;
            rowBytes = (3 * static_cast<size_t>(size) + 3) & ~static_cast<size_t>(3);
            if (bitmap.size() < sizeof(BITMAPINFOHEADER) + rowBytes * size)
            {
                size = 0;
            }
        }
    }
    int Size() const { return size; }
    // Channel 0 blue, 1 green, 2 red.
    int Channel(int x, int y, int channel) const
    {
        // A bottom-up bitmap stores the top row last.
        return bitmap[sizeof(BITMAPINFOHEADER) + (size - 1 - y) * rowBytes + 3 * x + channel];
    }
    // The text beside it: the settings line.
    const std::string& Text() const { return text; }

private:
    std::vector<BYTE> bitmap;
    std::string text;
    int size = 0;
    size_t rowBytes = 0;
};

// The mean, over the three channels and along the edge, of the difference
// across the seam (last column to first, last row to first) against the
// mean between neighbouring columns and rows inside.
struct SeamFigures
{
    double seam;
    double inside;
};

SeamFigures MeasureSeams(const CCopiedPicture& picture)
{
    const int n = picture.Size();
    double seam = 0.0, inside = 0.0;
    for (int a = 0; a < n; ++a)
    {
        for (int channel = 0; channel < 3; ++channel)
        {
            seam += abs(picture.Channel(n - 1, a, channel) - picture.Channel(0, a, channel));
            seam += abs(picture.Channel(a, n - 1, channel) - picture.Channel(a, 0, channel));
            for (int b = 0; b + 1 < n; ++b)
            {
                inside += abs(picture.Channel(b + 1, a, channel) - picture.Channel(b, a, channel));
                inside += abs(picture.Channel(a, b + 1, channel) - picture.Channel(a, b, channel));
            }
        }
    }
    SeamFigures figures;
    figures.seam = seam / (2.0 * 3 * n);
    figures.inside = inside / (2.0 * 3 * n * (n - 1));
    return figures;
}

class LargeCopy : public SceneTest
{
protected:
    CCopiedPicture CopyAt(UINT uCommand, DWORD dwTimeoutMs)
    {
        const DWORD dwSequence = PutClipboardText(MARKER, false);
        EXPECT_NE(0u, dwSequence) << "the test cannot set the clipboard";
        program.PostCommand(uCommand);
        return CCopiedPicture(WaitForClipboardBitmap(dwSequence, dwTimeoutMs));
    }
};

TEST_F(LargeCopy, ACopyAt512AgreesWithTheScreensCopyAtEverySharedPoint)
{
    struct Look
    {
        const char* name;
        UINT command;
    };
    const Look looks[] = {{"Stone", 0}, {"Wood", COMMAND_WOOD}};
    for (const Look& look : looks)
    {
        SCOPED_TRACE(look.name);
        if (look.command)
        {
            CommandAndWaitForChange(look.command, GridInterior(START_WIDTH, START_HEIGHT));
        }
        const CCopiedPicture small = CopyAt(COMMAND_COPY, PICTURE_TIMEOUT_MS);
        ASSERT_EQ(128, small.Size());
        const CCopiedPicture large = CopyAt(COMMAND_COPY512, LARGE_COPY_TIMEOUT_MS);
        ASSERT_EQ(512, large.Size());
        ASSERT_TRUE(program.IsRunning());
        // Beside each bitmap the settings line of its picture, the same for both.
        EXPECT_EQ(0u, small.Text().find("tessaly look=")) << small.Text();
        EXPECT_EQ(small.Text(), large.Text());

        int nDifferent = 0, nLargest = 0, nBetweenDiffer = 0;
        for (int y = 0; y < 128; ++y)
        {
            for (int x = 0; x < 128; ++x)
            {
                int nDistance = 0;
                for (int channel = 0; channel < 3; ++channel)
                {
                    nDistance = std::max(
                        nDistance, abs(large.Channel(4 * x, 4 * y, channel) - small.Channel(x, y, channel)));
                }
                nLargest = std::max(nLargest, nDistance);
                if (nDistance != 0 && ++nDifferent <= 5)
                {
                    ADD_FAILURE() << "shared point (" << x << ", " << y << ") differs by " << nDistance;
                }
                // Between the shared points lies new detail, not a copy of them.
                nBetweenDiffer += large.Channel(4 * x + 2, 4 * y, 1) != large.Channel(4 * x, 4 * y, 1);
            }
        }
        printf("%s: 16384 shared points, %d differ, largest difference %d; %d of the points between differ "
               "from their left neighbour\n",
               look.name, nDifferent, nLargest, nBetweenDiffer);
        EXPECT_EQ(0, nDifferent);
        EXPECT_GT(nBetweenDiffer, 128 * 128 / 4);
    }
}

TEST_F(LargeCopy, WithSeamlessOnEveryLooksCopyRunsOnAcrossItsEdgesAsInside)
{
    const RECT rcGrid = GridInterior(START_WIDTH, START_HEIGHT);
    {
        const SeamFigures figures = MeasureSeams(CopyAt(COMMAND_COPY, PICTURE_TIMEOUT_MS));
        printf("Stone without seamless: seam %6.2f, inside %6.2f, ratio %.2f\n", figures.seam, figures.inside,
               figures.seam / figures.inside);
        EXPECT_GT(figures.seam, 1.5 * figures.inside) << "the measure sees the seam of a plain copy";
    }
    const CScreenImage before = shown;
    const CScreenImage seamless = PressAndWaitForChange('T', rcGrid);
    int nFirst = -1, nLast = -1;
    TextChangeColumns(before, seamless, POSITION_LINE, &nFirst, &nLast);
    EXPECT_GT(nFirst, 300) << "\"seamless\" follows the position on the status line";

    struct Look
    {
        const char* name;
        UINT command;
    };
    const Look looks[] = {{"Stone", COMMAND_STONE},
                          {"Clouds", COMMAND_CLOUDS},
                          {"Marble", COMMAND_MARBLE},
                          {"Wood", COMMAND_WOOD}};
    // Three settings: the look's own, a larger scale, and another place in
    // the noise.
    const char* const settings[] = {"the look's scale", "scale + 3 steps", "moved along x and z"};
    for (const Look& look : looks)
    {
        // Stone is chosen already, at its own scale: its command changes
        // nothing to wait for.
        program.PostCommand(look.command);
        SettledPicture();
        for (int setting = 0; setting < 3; ++setting)
        {
            SCOPED_TRACE(testing::Message() << look.name << ", " << settings[setting]);
            const UINT keys[2][3] = {{'D', 'D', 'D'}, {VK_LEFT, VK_LEFT, 'A'}};
            for (int k = 0; setting > 0 && k < 3; ++k)
            {
                PressAndWaitForChange(keys[setting - 1][k], rcGrid);
            }
            const CCopiedPicture copy = CopyAt(COMMAND_COPY, PICTURE_TIMEOUT_MS);
            ASSERT_EQ(128, copy.Size());
            const SeamFigures figures = MeasureSeams(copy);
            printf("%-6s %-20s seam %6.2f, inside %6.2f, ratio %.2f\n", look.name, settings[setting],
                   figures.seam, figures.inside, figures.seam / figures.inside);
            EXPECT_LE(figures.seam, 1.5 * figures.inside);
            EXPECT_GT(figures.inside, 0.5) << "a picture with detail";
        }
    }

    SCOPED_TRACE("Wood, moved, at 512");
    const CCopiedPicture large = CopyAt(COMMAND_COPY512, LARGE_COPY_TIMEOUT_MS);
    ASSERT_EQ(512, large.Size());
    const SeamFigures figures = MeasureSeams(large);
    printf("Wood at 512: seam %6.2f, inside %6.2f, ratio %.2f\n", figures.seam, figures.inside,
           figures.seam / figures.inside);
    EXPECT_LE(figures.seam, 1.5 * figures.inside);

    // Off again: the picture of the start's settings without seamless.
    program.PostCommand(COMMAND_SEAMLESS);
    ASSERT_TRUE(program.Sync());
}

// Behind the tests' d3d9.dll, which rejects what Windows would and counts the
// references left at the end.
TEST(LargeCopyBehindTheProxy, AResetCancelsTheCopyAndClosingDuringOneEndsCleanly)
{
    CProgramUnderTest program;
    CProxyRun run;
    ASSERT_TRUE(run.Prepare(program, ProxyFaults()));
    ASSERT_TRUE(program.Start(run.ProgramPath()));
    CScreenImage shown = program.WaitForPicture([](const CScreenImage& image) {
        return CountPixels(image, POSITION_LINE, IsOverlayYellow) > 100 && !ShowsStatusAddition(image);
    });
    ASSERT_FALSE(ShowsStatusAddition(shown));
    ASSERT_NE(0u, PutClipboardText(MARKER, false));
    // Closing the clipboard may add the text's other formats, which counts
    // as a change of its own.
    ASSERT_TRUE(program.Sync());
    const DWORD dwSequence = GetClipboardSequenceNumber();

    {
        SCOPED_TRACE("a resize during a copy");
        program.PostCommand(COMMAND_COPY2048);
        const CScreenImage copying = program.WaitForPicture(ShowsStatusAddition);
        ASSERT_TRUE(ShowsStatusAddition(copying)) << "the progress on the status line";
        EXPECT_TRUE(SameInRect(shown, copying, GridInterior(START_WIDTH, START_HEIGHT)))
            << "the picture on the screen stays as it is";
        ASSERT_TRUE(program.Sync()) << "the window answers during the copy";
        program.DragFrameTo(0, 0, START_WIDTH - 100, START_HEIGHT - 100, SWP_NOMOVE);
        // The reset at the end of the resize cancels the copy, and the frames
        // after it show the note instead of the progress. A progress that
        // merely stood still for a while, or the last frame before the reset,
        // is no note.
        shown = WaitForALaterFrame(program);
        EXPECT_TRUE(ShowsStatusAddition(shown)) << "a note of the cancelled copy";
        EXPECT_EQ(dwSequence, GetClipboardSequenceNumber()) << "the clipboard as it was";
        const ClipboardContents contents = ReadClipboard(NULL);
        EXPECT_FALSE(contents.bHasBitmap);
        EXPECT_EQ(MARKER, contents.text);
        // The note goes by itself after a few seconds.
        shown = program.WaitForPicture([](const CScreenImage& image) { return !ShowsStatusAddition(image); });
        EXPECT_FALSE(ShowsStatusAddition(shown)) << "the note is gone";
    }
    {
        SCOPED_TRACE("closing during a copy");
        const CScreenImage idle = shown;
        program.PostCommand(COMMAND_COPY2048);
        shown = program.WaitForChange(idle, STATUS_ADDITION);
        ASSERT_TRUE(ShowsStatusAddition(shown));
        program.PostToWindow(WM_CLOSE);
        DWORD dwExitCode = 0xDEAD;
        ASSERT_TRUE(program.WaitForExit(PICTURE_TIMEOUT_MS, &dwExitCode)) << program.DescribeMessageBoxes();
        EXPECT_EQ(0u, dwExitCode);
        EXPECT_TRUE(ReportIsClean(run.ReadReport()));
        EXPECT_EQ(dwSequence, GetClipboardSequenceNumber());
    }
}

TEST_F(LargeCopy, ACopyDuringALargerOneIsWhatStaysOnTheClipboard)
{
    const DWORD dwMarker = PutClipboardText(MARKER, false);
    ASSERT_NE(0u, dwMarker) << "the test cannot set the clipboard";
    program.PostCommand(COMMAND_COPY2048);
    const CScreenImage copying = program.WaitForPicture(ShowsStatusAddition);
    ASSERT_TRUE(ShowsStatusAddition(copying)) << "the progress on the status line";

    ASSERT_TRUE(program.PressChord(VK_CONTROL, 'C'));
    const ClipboardContents copied = WaitForClipboardBitmap(dwMarker, PICTURE_TIMEOUT_MS);
    const DWORD dwCopied = GetClipboardSequenceNumber();
    ASSERT_EQ(128, CCopiedPicture(copied).Size()) << "the screen's copy, taken at once";
    ASSERT_EQ(0u, copied.text.find("tessaly look=stone ")) << copied.text;
    shown = program.Capture();
    if (!ShowsStatusAddition(shown))
    {
        // A larger copy that ended before the key came handed its picture
        // over first and the screen's copy replaced it, as it should; there
        // was nothing to overtake. The unit tests cover the overtaking at any
        // speed.
        GTEST_SKIP() << "the 2048 copy was done before Ctrl+C arrived";
    }

    // The larger copy ends with a note that it was dropped, which goes by
    // itself a few seconds later.
    shown = program.WaitForPicture(
        [](const CScreenImage& image) { return ShowsCopyNote(image) || !ShowsStatusAddition(image); },
        LARGE_COPY_TIMEOUT_MS);
    EXPECT_TRUE(ShowsCopyNote(shown)) << "a note in place of the progress";
    shown = program.WaitForPicture([](const CScreenImage& image) { return !ShowsStatusAddition(image); });
    EXPECT_FALSE(ShowsStatusAddition(shown)) << "the note is gone";

    EXPECT_EQ(dwCopied, GetClipboardSequenceNumber()) << "the larger copy left the clipboard alone";
    const ClipboardContents kept = ReadClipboard(NULL);
    EXPECT_TRUE(kept.bitmap == copied.bitmap) << "the screen's copy stays";
    EXPECT_EQ(copied.text, kept.text);
    ASSERT_TRUE(program.IsRunning());
}

} // namespace
