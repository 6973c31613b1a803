// An export's heights on the real Direct3D 9: from the look, a function of
// the height explains the colour map of every look; from the noise, they are
// the height pass's sums as they have always been written.
#include <d3d9.h>

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <vector>

#include "app/my_application.h"
#include "render/tiled_job.h"
#include "tests/device/scene_on_device_fixture.h"

namespace
{

const int EXPORT_SIZE = 256;
// Bins of 256 height levels: a bin holds many texels, so the ratio measures
// how far the colour follows the height, not how many distinct heights
// there are.
const int HEIGHT_BIN_SHIFT = 8;
const int HEIGHT_BINS = 65536 >> HEIGHT_BIN_SHIFT;

struct DrawnExport
{
    std::vector<D3DCOLOR> colours;
    std::vector<WORD> heights;
};

double Luminance(D3DCOLOR colour)
{
    return 0.299 * ((colour >> 16) & 0xFF) + 0.587 * ((colour >> 8) & 0xFF) + 0.114 * (colour & 0xFF);
}

// The share of the luminance's variance that the mean of its height's bin
// explains: 1 when the colour is a function of the height.
double CorrelationRatio(const DrawnExport& drawn)
{
    std::vector<double> binSums(HEIGHT_BINS, 0.0);
    std::vector<double> binCounts(HEIGHT_BINS, 0.0);
    double total = 0.0;
    for (size_t i = 0; i < drawn.colours.size(); i++)
    {
        const double y = Luminance(drawn.colours[i]);
        binSums[drawn.heights[i] >> HEIGHT_BIN_SHIFT] += y;
        binCounts[drawn.heights[i] >> HEIGHT_BIN_SHIFT] += 1.0;
        total += y;
    }
    const double mean = total / static_cast<double>(drawn.colours.size());
    double spread = 0.0;
    for (D3DCOLOR colour : drawn.colours)
    {
        spread += (Luminance(colour) - mean) * (Luminance(colour) - mean);
    }
    double explained = 0.0;
    for (int bin = 0; bin < HEIGHT_BINS; bin++)
    {
        if (binCounts[bin] > 0.0)
        {
            const double binMean = binSums[bin] / binCounts[bin];
            explained += binCounts[bin] * (binMean - mean) * (binMean - mean);
        }
    }
    return spread > 0.0 ? explained / spread : 1.0;
}

class LookHeightsOnTheDeviceTest : public SceneOnDeviceTest
{
protected:
    DrawnExport Draw(const SceneSettings& picture, bool bLookHeights)
    {
        DrawnExport drawn;
        D3DCAPS9 caps = {};
        EXPECT_EQ(D3D_OK, real.device->GetDeviceCaps(&caps));
        const TiledJobOrder order = {EXPORT_SIZE, picture, true, true, COPY_PACE_AT_ONCE, bLookHeights};
        if (FAILED(app.tiledJob.Begin(app.device, caps, order)))
        {
            ADD_FAILURE() << "the export's job could not begin";
            return drawn;
        }
        const CTiledJob& job = app.tiledJob;
        while (!job.Drawn())
        {
            if (!app.tiledJob.RunStep())
            {
                ADD_FAILURE() << "step " << job.StepsDone() << " could not be drawn";
                break;
            }
        }
        EXPECT_TRUE(job.FloatHeights());
        drawn.colours.assign(job.Image().Row<D3DCOLOR>(0),
                             job.Image().Row<D3DCOLOR>(0) + job.Image().PixelCount());
        drawn.heights.assign(job.Heights().Row<WORD>(0),
                             job.Heights().Row<WORD>(0) + job.Heights().PixelCount());
        app.tiledJob.End();
        return drawn;
    }
};

struct LookCase
{
    const char* name;
    bool bSeamless;
};
const LookCase LOOK_CASES[] = {
    {"stone", false}, {"clouds", false}, {"marble", false}, {"wood", false}, {"wood", true},
};

TEST_F(LookHeightsOnTheDeviceTest, AFunctionOfTheLooksHeightExplainsItsColours)
{
    for (const LookCase& lookCase : LOOK_CASES)
    {
        SCOPED_TRACE(lookCase.name);
        SceneSettings picture = StartSceneSettings();
        for (int look = 0; look < TEXTURE_LOOK_COUNT; look++)
        {
            if (strcmp(TEXTURE_LOOKS[look].name, lookCase.name) == 0)
            {
                picture.textureLook = look;
                picture.noiseScale = TEXTURE_LOOKS[look].startScale;
            }
        }
        picture.seamless = lookCase.bSeamless;
        const DrawnExport fromNoise = Draw(picture, false);
        const DrawnExport fromLook = Draw(picture, true);
        ASSERT_EQ(static_cast<size_t>(EXPORT_SIZE) * EXPORT_SIZE, fromLook.heights.size());
        ASSERT_EQ(fromNoise.colours, fromLook.colours);
        const double noiseRatio = CorrelationRatio(fromNoise);
        const double lookRatio = CorrelationRatio(fromLook);
        printf("  %s%s: %.3f from the noise, %.3f from the look\n", lookCase.name,
               lookCase.bSeamless ? ", seamless" : "", noiseRatio, lookRatio);
        EXPECT_GE(lookRatio, 0.9);
    }
}

// A map from the noise is the height pass's sum of each texel, as
// HeightSample writes it: one tile of 128 at the screen's detail is the
// screen's own noise pass, its target's bottom row the picture's top.
TEST_F(LookHeightsOnTheDeviceTest, HeightsFromTheNoiseAreTheHeightPassSums)
{
    SceneSettings picture = StartSceneSettings();
    picture.textureLook = 3;
    picture.noiseOffset[1] = 0.375f;
    D3DCAPS9 caps = {};
    ASSERT_EQ(D3D_OK, real.device->GetDeviceCaps(&caps));
    const TiledJobOrder order = {SMALLEST_COPY_TILE, picture, true, false, COPY_PACE_AT_ONCE, false};
    ASSERT_EQ(S_OK, app.tiledJob.Begin(app.device, caps, order));
    while (!app.tiledJob.Drawn())
    {
        ASSERT_TRUE(app.tiledJob.RunStep());
    }
    const CImage& heights = app.tiledJob.Heights();
    const std::vector<WORD> actual(heights.Row<WORD>(0), heights.Row<WORD>(0) + heights.PixelCount());
    app.tiledJob.End();

    std::vector<float> sums(static_cast<size_t>(SMALLEST_COPY_TILE) * SMALLEST_COPY_TILE);
    app.settings = picture;
    ASSERT_TRUE(app.renderer.RunNoiseHeightPass(app.renderer.ScreenNoisePass(app.settings), sums.data()));
    std::vector<WORD> expected;
    for (int row = SMALLEST_COPY_TILE - 1; row >= 0; row--)
    {
        for (int column = 0; column < SMALLEST_COPY_TILE; column++)
        {
            expected.push_back(HeightSample(sums[static_cast<size_t>(row) * SMALLEST_COPY_TILE + column]));
        }
    }
    EXPECT_EQ(expected, actual);
}

} // namespace
