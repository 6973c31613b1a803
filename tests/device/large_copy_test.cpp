// The larger copies' tiles on the real Direct3D 9: a copy drawn in tiles of
// 512, its octaves spread over steps or all at once, is the same picture and
// the same heights, texel for texel, as the copy drawn in the screen's tiles
// of 128 with whole passes, which the end-to-end tests hold to the screen.
#include <d3d9.h>

#include <gtest/gtest.h>
#include <stdio.h>
#include <vector>

#include "app/my_application.h"
#include "render/tiled_job.h"
#include "resources/resource.h"
#include "tests/device/scene_on_device_fixture.h"
#include "ui/look_commands.h"

namespace
{

const int COPY_SIZE = 512;

// The caps that make a device draw tiles of 128 at most: 128 x 128 points
// in one draw and no more.
const DWORD POINTS_OF_THE_SMALLEST_TILE = SMALLEST_COPY_TILE * SMALLEST_COPY_TILE;

struct DrawnCopy
{
    int tileSize = 0;
    int steps = 0;
    std::vector<D3DCOLOR> picture;
    std::vector<WORD> heights;
};

class LargeCopyOnTheDeviceTest : public SceneOnDeviceTest
{
protected:
    void SetUp() override
    {
        SceneOnDeviceTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        ASSERT_EQ(D3D_OK, real.device->GetDeviceCaps(&deviceCaps));
    }

    // The whole copy through the job's steps, as the frames or the command
    // line run them, on a device that takes tiles of maxPoints points.
    DrawnCopy Draw(const SceneSettings& picture, bool bHeights, bool bTexelDetail, CopyPace pace,
                   DWORD maxPoints)
    {
        DrawnCopy drawn;
        app.deviceCaps = deviceCaps;
        app.deviceCaps.MaxPrimitiveCount =
            maxPoints < deviceCaps.MaxPrimitiveCount ? maxPoints : deviceCaps.MaxPrimitiveCount;
        const TiledJobOrder order = {COPY_SIZE, picture, bHeights, bTexelDetail, pace, false};
        if (FAILED(app.tiledJob.Begin(app.device, app.deviceCaps, order)))
        {
            ADD_FAILURE() << "the copy's job could not begin";
            return drawn;
        }
        const CTiledJob& job = app.tiledJob;
        drawn.tileSize = job.Plan().tileSize;
        drawn.steps = LargeCopyStepCount(job.Plan());
        while (job.StepsDone() < drawn.steps)
        {
            if (!app.tiledJob.RunStep())
            {
                ADD_FAILURE() << "step " << job.StepsDone() << " could not be drawn";
                break;
            }
        }
        for (int row = 0; row < COPY_SIZE; row++)
        {
            const D3DCOLOR* pRow = job.Image().Row<D3DCOLOR>(row);
            drawn.picture.insert(drawn.picture.end(), pRow, pRow + COPY_SIZE);
        }
        if (!job.Heights().Empty())
        {
            drawn.heights.assign(job.Heights().Row<WORD>(0),
                                 job.Heights().Row<WORD>(0) + job.Heights().PixelCount());
        }
        app.tiledJob.End();
        return drawn;
    }

    template <class T> static size_t Differing(const std::vector<T>& expected, const std::vector<T>& actual)
    {
        if (expected.size() != actual.size())
        {
            return expected.size() > actual.size() ? expected.size() : actual.size();
        }
        size_t differing = 0;
        for (size_t i = 0; i < expected.size(); i++)
        {
            differing += expected[i] != actual[i] ? 1 : 0;
        }
        return differing;
    }

    D3DCAPS9 deviceCaps = {};
};

TEST_F(LargeCopyOnTheDeviceTest, TilesOf512DrawTheSamePictureAndHeightsAsTilesOf128)
{
    if (ChooseCopyTileSize(deviceCaps, COPY_SIZE, WINDOW_COPY_TILE_LIMIT) < COPY_SIZE)
    {
        GTEST_SKIP() << "this device cannot draw a tile of 512";
    }
    struct CopyCase
    {
        const char* name;
        DWORD look;
        bool bSeamless;
        bool bHeights;
        bool bTexelDetail;
    };
    const CopyCase cases[] = {
        {"Stone, a copy", IDM_TEXTURE_STONE, false, false, false},
        {"Wood, seamless, an export's heights to the texel", IDM_TEXTURE_WOOD, true, true, true},
    };
    for (const CopyCase& copyCase : cases)
    {
        SCOPED_TRACE(copyCase.name);
        SceneSettings picture = StartSceneSettings();
        picture.textureLook = LookOfCommand(copyCase.look);
        picture.seamless = copyCase.bSeamless;
        picture.noiseOffset[0] = 0.40625f;
        const DrawnCopy small = Draw(picture, copyCase.bHeights, copyCase.bTexelDetail, COPY_PACE_FRAMES,
                                     POINTS_OF_THE_SMALLEST_TILE);
        ASSERT_EQ(SMALLEST_COPY_TILE, small.tileSize);
        ASSERT_EQ(static_cast<size_t>(COPY_SIZE) * COPY_SIZE, small.picture.size());
        EXPECT_EQ(copyCase.bHeights ? small.picture.size() : 0u, small.heights.size());
        for (CopyPace pace : {COPY_PACE_FRAMES, COPY_PACE_AT_ONCE})
        {
            SCOPED_TRACE(pace == COPY_PACE_FRAMES ? "a few octaves a step" : "a whole pass a step");
            const DrawnCopy large = Draw(picture, copyCase.bHeights, copyCase.bTexelDetail, pace, 0xFFFFFFFF);
            ASSERT_EQ(COPY_SIZE, large.tileSize);
            printf("  %s, tiles of %d in %d steps against %d of %d\n", copyCase.name, large.tileSize,
                   large.steps, small.steps, small.tileSize);
            EXPECT_EQ(0u, Differing(small.picture, large.picture));
            EXPECT_EQ(0u, Differing(small.heights, large.heights));
        }
    }
}

} // namespace
