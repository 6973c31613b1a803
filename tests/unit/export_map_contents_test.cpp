// What an export's maps hold: the normal map's green as its file has it for
// either convention, and the heights of a device that cannot blend into a
// floating-point target, which come from the tiles' 8-bit sums.
#include <windows.h>

#include <gtest/gtest.h>
#include <stdio.h>
#include <string>
#include <vector>

#include "export/export_files.h"
#include "export/export_maps.h"
#include "tests/support/png_reader.h"
#include "tests/support/temporary_folder.h"
#include "tests/unit/fake_scene_fixture.h"

namespace
{

TEST(ExportedNormalMap, ItsGreenPointsUpOrDownThePictureAsTheExportAsks)
{
    // Heights rising down the picture: the surface faces up it.
    const int size = 16;
    CImage colours;
    CImage heights;
    ASSERT_EQ(S_OK, heights.Allocate(IMAGE_GREY16, size, size));
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            heights.Row<WORD>(y)[x] = static_cast<WORD>(30000 + 500 * y);
        }
    }
    const struct
    {
        const char* name;
        NormalMapGreen green;
        bool bGreenAbove128;
    } cases[] = {
        {"normal=up: green is up the picture", NORMAL_MAP_GREEN_UP, true},
        {"normal=down: green is down the picture", NORMAL_MAP_GREEN_DOWN, false},
    };
    const ExportPictures job = {&colours, &heights};
    CTemporaryFolder folder;
    ASSERT_NE("", folder.Path());
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        ExportRequest request = DefaultExportRequest();
        request.size = size;
        request.maps = EXPORT_MAP_NORMAL;
        request.normalGreen = test.green;
        // Steep enough that the slope is no rounding in 16 texels.
        request.normalStrength = 1.0f;
        snprintf(request.paths[EXPORT_MAP_SLOT_NORMAL], sizeof(request.paths[EXPORT_MAP_SLOT_NORMAL]), "%s",
                 folder.Path("n_normal.png").c_str());
        char strWritten[3 * MAX_PATH] = "";
        char strError[EXPORT_ERROR_SIZE + 64] = "";
        ASSERT_EQ(S_OK,
                  WriteExportFiles(job, request, strWritten, sizeof(strWritten), strError, sizeof(strError)))
            << strError;

        const std::string strBytes = ReadWholeFile(request.paths[EXPORT_MAP_SLOT_NORMAL]);
        PngImage image;
        std::string strReadError;
        ASSERT_TRUE(
            ReadPng(reinterpret_cast<const BYTE*>(strBytes.data()), strBytes.size(), &image, &strReadError))
            << strReadError;
        ASSERT_EQ(3, image.channels);
        const unsigned red = image.Sample(8, 8, 0);
        const unsigned green = image.Sample(8, 8, 1);
        EXPECT_EQ(128u, red) << "no slope across";
        EXPECT_EQ(test.bGreenAbove128, green > 128) << green;
        EXPECT_GT(green > 128 ? green - 128 : 128 - green, 10u) << "a slope, not a rounding";
    }
}

// The export's whole picture as a device draws it: blue the column, green the
// row from the top, so that its noise sum b - g differs from texel to texel.
DWORD PictureTexel(int x, int y)
{
    return 0xFF000000u | (static_cast<DWORD>(y & 0xFF) << 8) | static_cast<DWORD>(x & 0xFF);
}

class ExportWithoutFloatBlendingTest : public SceneOnFakeDeviceTest
{
};

TEST_F(ExportWithoutFloatBlendingTest, TheHeightsAreThoseOfTheTilesPicture)
{
    // Floating-point targets it has, but it blends into none of them.
    pDirect3D->checkDeviceFormat = [](UINT, D3DDEVTYPE, D3DFORMAT, DWORD dwUsage, D3DRESOURCETYPE,
                                      D3DFORMAT) -> HRESULT {
        return (dwUsage & D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING) ? D3DERR_NOTAVAILABLE : D3D_OK;
    };
    app.deviceCaps = pDevice->caps;
    // Tiles of 128, so that where each tile's heights go counts too.
    app.deviceCaps.MaxPrimitiveCount = 16384;
    app.deviceCaps.MaxVertexIndex = 16383;
    BringUp();
    ASSERT_EQ(S_OK, app.AdvanceScene());

    ExportRequest request = DefaultExportRequest();
    request.size = 256;
    request.maps = EXPORT_MAP_HEIGHT | EXPORT_MAP_NORMAL;
    request.detail = EXPORT_DETAIL_SCREEN;
    // The bare noise sum, as the 8-bit texels give it.
    request.height = EXPORT_HEIGHT_NOISE;
    ASSERT_EQ(S_OK, app.pictureExport.Begin(request, COPY_PACE_AT_ONCE));
    ASSERT_FALSE(app.tiledJob.FloatHeights());
    ASSERT_EQ(128, app.tiledJob.Plan().tileSize);

    // Each tile's target gets its square of the picture, its bottom row
    // first as a render target holds it.
    CMyD3DApplication& scene = app;
    AsFake<FakeRenderToSurface>(app.tiledJob.TileRenderer())->onEndScene = [&scene](FakeSurface9* pSurface) {
        const LargeCopyStep step = LargeCopyStepAt(scene.tiledJob.Plan(), scene.tiledJob.StepsDone());
        const int tileSize = scene.tiledJob.Plan().tileSize;
        for (int row = 0; row < tileSize; ++row)
        {
            for (int column = 0; column < tileSize; ++column)
            {
                pSurface->Texel32(column, row) = PictureTexel(step.tileColumn * tileSize + column,
                                                              step.tileRow * tileSize + tileSize - 1 - row);
            }
        }
    };
    const int stepCount = LargeCopyStepCount(app.tiledJob.Plan());
    for (int step = 0; step < stepCount; ++step)
    {
        ASSERT_TRUE(app.tiledJob.RunStep()) << step;
    }

    int nWrong = 0;
    for (int y = 0; y < request.size; ++y)
    {
        for (int x = 0; x < request.size; ++x)
        {
            const WORD expected = HeightSampleOfTexel(PictureTexel(x, y));
            const WORD height = app.tiledJob.Heights().Row<WORD>(y)[x];
            if (height != expected && nWrong++ < 5)
            {
                ADD_FAILURE() << "(" << x << ", " << y << "): " << height << ", not " << expected;
            }
        }
    }
    EXPECT_EQ(0, nWrong);
    app.EndPictureJobs();
}

} // namespace
