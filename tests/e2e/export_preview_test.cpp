// The export preview as the user sees it: X shows, one texel a pixel, what
// the command line's export of the same choices writes, the colour map
// texel for texel and the 16-bit height map as the grey of its high byte;
// + doubles the texels about the window's middle, and X again brings the
// ordinary view back.
#include <windows.h>

#include <gtest/gtest.h>
#include <math.h>
#include <string>

#include "resources/resource.h"
#include "tests/e2e/scene_fixture.h"
#include "tests/support/png_reader.h"
#include "tests/support/temporary_folder.h"

namespace
{

using namespace e2e;

// The Export dialog's first choices, which the preview shows before any
// export: 1024 a side, detail to the texel, at the start settings.
const DWORD EXPORT_TIMEOUT_MS = 180000;
const DWORD PREVIEW_TIMEOUT_MS = 120000;

::testing::AssertionResult ReadMap(const std::string& strPath, PngImage* pImage)
{
    const std::string strBytes = ReadWholeFile(strPath);
    const std::vector<BYTE> bytes(strBytes.begin(), strBytes.end());
    std::string strError;
    if (bytes.empty() || !ReadPng(bytes, pImage, &strError))
    {
        return ::testing::AssertionFailure() << strPath << " could not be read: " << strError;
    }
    return ::testing::AssertionSuccess();
}

// As the screen's captures hold a pixel: 0xRRGGBB.
DWORD ScreenColour(unsigned nRed, unsigned nGreen, unsigned nBlue)
{
    return (nRed << 16) | (nGreen << 8) | nBlue;
}

DWORD ColourTexel(const PngImage& colour, int x, int y)
{
    return ScreenColour(colour.Sample(x, y, 0), colour.Sample(x, y, 1), colour.Sample(x, y, 2));
}

DWORD HeightTexel(const PngImage& height, int x, int y)
{
    const unsigned nGrey = height.Sample(x, y, 0) >> 8;
    return ScreenColour(nGrey, nGrey, nGrey);
}

// The screen's pixels below the overlay that differ from the texel of the
// map that shows them: screen x maps to texel floor(originX + (x + 0.5) / zoom).
int DifferingPixels(const CScreenImage& image, const PngImage& map, DWORD (*texel)(const PngImage&, int, int),
                    double fOriginX, double fOriginY, double fZoom)
{
    int nDiffering = 0;
    for (int y = OVERLAY_BOTTOM; y < image.Height(); y++)
    {
        for (int x = 0; x < image.Width(); x++)
        {
            const int nX = static_cast<int>(floor(fOriginX + (x + 0.5) / fZoom));
            const int nY = static_cast<int>(floor(fOriginY + (y + 0.5) / fZoom));
            nDiffering += (image.Pixel(x, y) & 0xFFFFFF) != texel(map, nX, nY) ? 1 : 0;
        }
    }
    return nDiffering;
}

class ExportPreview : public SceneTest
{
};

TEST_F(ExportPreview, ShowsTheExportedColoursAndHeightsTexelForTexel)
{
    char strTemp[MAX_PATH] = "";
    GetTempPathA(sizeof(strTemp), strTemp);
    const std::string strFolder = std::string(strTemp) + "tessaly-e2e-export-preview";
    CreateDirectoryA(strFolder.c_str(), NULL);
    const std::string strColour = strFolder + "\\preview.png";
    ProgramRun run;
    ASSERT_TRUE(RunToExit("export \"" + strColour + "\" size=1024 detail=texel maps=colour,height", &run,
                          EXPORT_TIMEOUT_MS));
    ASSERT_EQ(0u, run.exitCode) << run.standardError;
    PngImage colour;
    PngImage height;
    ASSERT_TRUE(ReadMap(strColour, &colour));
    ASSERT_TRUE(ReadMap(strFolder + "\\preview_height.png", &height));
    DeleteFileA(strColour.c_str());
    DeleteFileA((strFolder + "\\preview_height.png").c_str());
    RemoveDirectoryA(strFolder.c_str());
    ASSERT_EQ(1024u, colour.width);
    ASSERT_GE(colour.channels, 3);

    const CScreenImage ordinary = shown;
    program.PostKey('X');
    program.Sync();
    shown = program.WaitForPicture(
        [&](const CScreenImage& image) { return DifferingPixels(image, colour, ColourTexel, 0, 0, 1) == 0; },
        PREVIEW_TIMEOUT_MS);
    ASSERT_EQ(0, DifferingPixels(shown, colour, ColourTexel, 0, 0, 1)) << "screen pixel = file texel";

    program.PostCommand(IDM_EXPORT_PREVIEW_MAP);
    program.Sync();
    shown = program.WaitForPicture(
        [&](const CScreenImage& image) { return DifferingPixels(image, height, HeightTexel, 0, 0, 1) == 0; },
        PREVIEW_TIMEOUT_MS);
    EXPECT_EQ(0, DifferingPixels(shown, height, HeightTexel, 0, 0, 1)) << "the height's high byte as grey";

    // Twice as large about the window's middle: its texel stays there, on a
    // half texel.
    program.PostCommand(IDM_EXPORT_PREVIEW_MAP);
    program.PostCommand(IDM_EXPORT_PREVIEW_MAP);
    program.PostKey(VK_ADD);
    program.Sync();
    const double fOriginX = floor(shown.Width() / 4.0 * 2.0 + 0.5) / 2.0;
    const double fOriginY = floor(shown.Height() / 4.0 * 2.0 + 0.5) / 2.0;
    shown = program.WaitForPicture(
        [&](const CScreenImage& image) {
            return DifferingPixels(image, colour, ColourTexel, fOriginX, fOriginY, 2) == 0;
        },
        PREVIEW_TIMEOUT_MS);
    EXPECT_EQ(0, DifferingPixels(shown, colour, ColourTexel, fOriginX, fOriginY, 2)) << "+ zooms in";

    program.PostKey('X');
    program.Sync();
    shown = program.WaitForSame(ordinary, BelowStatistics(ordinary));
    EXPECT_TRUE(SameInRect(ordinary, shown, BelowStatistics(ordinary))) << "X again shows the ordinary view";
}

} // namespace
