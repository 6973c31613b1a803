// Copy (Ctrl+C and the Texture menu's item) in the real program: this test,
// another process, reads the clipboard and finds a 128 x 128 24-bit bitmap
// whose pixels are what flat land shows at the grid points, for Stone and
// for Wood; a clipboard that the test holds open gets nothing and the
// program runs on.
#include <windows.h>

#include <algorithm>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

#include "tests/e2e/scene_fixture.h"
#include "tests/support/clipboard_contents.h"

namespace
{

using namespace e2e;

const int GRID = 128;
const char* const MARKER = "the test's own text";
// The clipboard's sequence number once the marker was put there.
DWORD g_dwMarkerSequence = 0;

// Leaves only the marker text on the clipboard; with bKeepOpen the test goes
// on holding the clipboard open.
bool PutMarker(bool bKeepOpen)
{
    g_dwMarkerSequence = PutClipboardText(MARKER, bKeepOpen);
    return g_dwMarkerSequence != 0;
}

// Waits until the program has put a bitmap on the clipboard.
ClipboardContents WaitForCopiedBitmap()
{
    return WaitForClipboardBitmap(g_dwMarkerSequence, PICTURE_TIMEOUT_MS);
}

testing::AssertionResult IsTheTextureBitmap(const ClipboardContents& contents)
{
    if (!contents.bHasBitmap)
    {
        return testing::AssertionFailure() << "no bitmap on the clipboard";
    }
    const BITMAPINFOHEADER header = BitmapHeaderOf(contents.bitmap);
    if (header.biSize != sizeof(BITMAPINFOHEADER) || header.biWidth != GRID || header.biHeight != GRID ||
        header.biPlanes != 1 || header.biBitCount != 24 || header.biCompression != BI_RGB)
    {
        return testing::AssertionFailure()
               << "header: size " << header.biSize << ", " << header.biWidth << " x " << header.biHeight
               << ", " << header.biPlanes << " planes, " << header.biBitCount << " bits, compression "
               << header.biCompression;
    }
    if (contents.bitmap.size() < sizeof(BITMAPINFOHEADER) + 3u * GRID * GRID)
    {
        return testing::AssertionFailure() << "only " << contents.bitmap.size() << " bytes";
    }
    return testing::AssertionSuccess();
}

// Pixel (column, row) of the 24-bit bitmap, rows in storage order (the
// bottom row of the picture first), as 0x00RRGGBB.
DWORD BitmapPixel(const std::vector<BYTE>& bitmap, int column, int row)
{
    const size_t rowBytes = (3 * GRID + 3) & ~3;
    const BYTE* pPixel = bitmap.data() + sizeof(BITMAPINFOHEADER) + row * rowBytes + 3 * column;
    return (static_cast<DWORD>(pPixel[2]) << 16) | (static_cast<DWORD>(pPixel[1]) << 8) | pPixel[0];
}

// Where flat land shows grid point (column i, row r) in the 800 x 600 client
// area. The camera looks down from height 1 with a vertical field of view of
// 90 degrees: the ground's z from -1 to 1 fills the height, screen up being
// +z, and x is scaled alike, screen right being +x. The point lies at
// x = (i - 64) / 64, z = (r - 64) / 64; pixel centres are at whole
// coordinates.
double GridPointX(int i)
{
    return START_WIDTH / 2.0 + (i - GRID / 2) / (GRID / 2.0) * (START_HEIGHT / 2.0);
}
double GridPointY(int r)
{
    return START_HEIGHT / 2.0 - (r - GRID / 2) / (GRID / 2.0) * (START_HEIGHT / 2.0);
}

bool UnderTheOverlay(int x, int y)
{
    return y < OVERLAY_BOTTOM && x < FLAT_LAND_REMINDER.right;
}

int ChannelDistance(DWORD dwFirst, DWORD dwSecond)
{
    return std::max({abs(Red(dwFirst) - Red(dwSecond)), abs(Green(dwFirst) - Green(dwSecond)),
                     abs(Blue(dwFirst) - Blue(dwSecond))});
}

// Compares the copied bitmap with the flat-land picture.
//
// A grid point 16 columns and 16 rows apart from the next lies exactly on a
// pixel centre (the points are 4.6875 = 75/16 pixels apart). There the
// rasteriser's interpolation gives the point's own colour: its weight is 1
// and its neighbours' 0, up to the float error of the interpolation and the
// sub-pixel offset by which Wine's Direct3D moves pixel centres (at most
// 1/128 of a pixel, a weight below 1/600 for the neighbours). Even between
// neighbours 255 levels apart that moves the value by less than half a
// level, so these pixels must match exactly.
//
// Every other point lies within half a pixel of its nearest pixel centre,
// inside one of the triangles that meet at the point; that pixel is a blend
// of their corners, all of them the point or its eight neighbours, so each
// channel lies between their smallest and largest value (and 1 beyond, for
// rounding).
void ExpectBitmapShowsFlatLand(const std::vector<BYTE>& bitmap, const CScreenImage& flat)
{
    int nExact = 0, nExactWrong = 0, nBlended = 0, nBlendedWrong = 0, nWorst = 0;
    for (int r = 1; r < GRID; ++r)
    {
        for (int i = 1; i < GRID; ++i)
        {
            const int x = static_cast<int>(GridPointX(i) + 0.5);
            const int y = static_cast<int>(GridPointY(r) + 0.5);
            if (y >= flat.Height() || UnderTheOverlay(x, y))
            {
                continue;
            }
            const DWORD dwShown = flat.Pixel(x, y);
            // Storage row r of a bottom-up bitmap is grid row r.
            const DWORD dwCopied = BitmapPixel(bitmap, i, r);
            if (i % 16 == 0 && r % 16 == 0)
            {
                ++nExact;
                const int nDistance = ChannelDistance(dwShown, dwCopied);
                nWorst = std::max(nWorst, nDistance);
                if (nDistance != 0 && ++nExactWrong <= 5)
                {
                    ADD_FAILURE() << "grid point (" << i << ", " << r << ") at pixel (" << x << ", " << y
                                  << "): shown " << std::hex << dwShown << ", copied " << dwCopied;
                }
                continue;
            }
            ++nBlended;
            bool bInside = true;
            for (int nShift = 0; nShift < 24; nShift += 8)
            {
                int nLow = 255, nHigh = 0;
                for (int dr = -1; dr <= 1; ++dr)
                {
                    for (int di = -1; di <= 1; ++di)
                    {
                        const int rr = std::min(r + dr, GRID - 1), ii = std::min(i + di, GRID - 1);
                        const int nValue = (BitmapPixel(bitmap, ii, rr) >> nShift) & 0xFF;
                        nLow = std::min(nLow, nValue);
                        nHigh = std::max(nHigh, nValue);
                    }
                }
                const int nShownValue = (dwShown >> nShift) & 0xFF;
                bInside = bInside && nShownValue >= nLow - 1 && nShownValue <= nHigh + 1;
            }
            if (!bInside && ++nBlendedWrong <= 5)
            {
                ADD_FAILURE() << "grid point (" << i << ", " << r << ") near pixel (" << x << ", " << y
                              << "): shown " << std::hex << dwShown << " lies outside the colours around "
                              << dwCopied;
            }
        }
    }
    EXPECT_EQ(42, nExact) << "points on pixel centres below the overlay";
    EXPECT_EQ(0, nExactWrong);
    EXPECT_GT(nBlended, 100 * 127);
    EXPECT_EQ(0, nBlendedWrong);
    printf("grid points on pixel centres: %d, largest difference %d; points near one: %d\n", nExact, nWorst,
           nBlended);
}

class TextureCopy : public SceneTest
{
protected:
    // Flat land of the current look, settled.
    CScreenImage ShowFlatLand() { return PressAndWaitForChange('F', BelowStatistics(shown)); }
};

TEST_F(TextureCopy, CtrlCAndTheMenuItemCopyWhatFlatLandShowsForStoneAndWood)
{
    ASSERT_TRUE(ShowFlatLand().Width() == START_WIDTH);
    {
        SCOPED_TRACE("Stone, Ctrl+C");
        const CScreenImage flat = shown;
        ASSERT_TRUE(PutMarker(false));
        ASSERT_TRUE(program.PressChord(VK_CONTROL, 'C'));
        const ClipboardContents contents = WaitForCopiedBitmap();
        ASSERT_TRUE(IsTheTextureBitmap(contents));
        ExpectBitmapShowsFlatLand(contents.bitmap, flat);
        // The scene's C never saw the key: the scale is where it was.
        EXPECT_TRUE(SameInRect(flat, SettledPicture(), BelowStatistics(flat))) << "the picture stays";

        SCOPED_TRACE("Stone, the menu item");
        ASSERT_TRUE(PutMarker(false));
        program.PostCommand(COMMAND_COPY);
        program.Sync();
        const ClipboardContents fromMenu = WaitForCopiedBitmap();
        ASSERT_TRUE(IsTheTextureBitmap(fromMenu));
        EXPECT_TRUE(fromMenu.bitmap == contents.bitmap) << "the same bitmap";
    }
    {
        SCOPED_TRACE("Wood, Ctrl+C");
        const CScreenImage flat =
            CommandAndWaitForChange(COMMAND_WOOD, GridInterior(START_WIDTH, START_HEIGHT));
        ASSERT_GE(FractionOfPixels(flat, GridInterior(START_WIDTH, START_HEIGHT), IsWoodColour), 0.98);
        ASSERT_TRUE(PutMarker(false));
        ASSERT_TRUE(program.PressChord(VK_CONTROL, 'C'));
        const ClipboardContents contents = WaitForCopiedBitmap();
        ASSERT_TRUE(IsTheTextureBitmap(contents));
        ExpectBitmapShowsFlatLand(contents.bitmap, flat);
    }
}

TEST_F(TextureCopy, AClipboardHeldOpenGetsNothingAndTheProgramRunsOn)
{
    const RECT rcCentre = PictureCentre(START_WIDTH, START_HEIGHT);
    ASSERT_TRUE(PutMarker(true));
    const CScreenImage before = shown;
    program.PostCommand(COMMAND_COPY);
    // The program takes posted messages in order, so once the key posted
    // after the command shows its picture the command has been handled; a
    // sent message proves no such thing, as it overtakes posted ones.
    const CScreenImage changed = PressAndWaitForChange('D', rcCentre);
    ASSERT_FALSE(SameInRect(before, changed, rcCentre)) << "the scene goes on while the clipboard is held";
    CloseClipboard();
    g_dwMarkerSequence = GetClipboardSequenceNumber();
    ASSERT_TRUE(program.IsRunning());
    const ClipboardContents held = ReadClipboard(NULL);
    EXPECT_FALSE(held.bHasBitmap);
    EXPECT_EQ(MARKER, held.text) << "the clipboard as the test left it";

    // Released, the clipboard takes the next copy.
    program.PostCommand(COMMAND_COPY);
    program.Sync();
    EXPECT_TRUE(IsTheTextureBitmap(WaitForCopiedBitmap()));
}

} // namespace
