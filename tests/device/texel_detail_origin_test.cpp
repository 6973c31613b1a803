// An export's detail to the texel around the noise domain's origin, on the
// real Direct3D 9. Every octave's lattice has a point at the origin, so where
// the turns past the screen's are all one function at different scales their
// sum is self-similar around it: the gradient at a distance d from the origin
// is the gradient at lacunarity x d, and the normal map shows a starburst.
#include <d3d9.h>

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <vector>

#include "app/my_application.h"
#include "render/tiled_job.h"
#include "tests/device/scene_on_device_fixture.h"

namespace
{

const int EXPORT_SIZE = 512;

class TexelDetailOriginTest : public SceneOnDeviceTest
{
protected:
    // The export's heights, 0 to 65535, as doubles, row 0 at the top.
    std::vector<double> DrawHeights(const SceneSettings& picture, bool bTexelDetail)
    {
        std::vector<double> heights;
        D3DCAPS9 caps = {};
        if (FAILED(real.device->GetDeviceCaps(&caps)))
        {
            ADD_FAILURE() << "no caps";
            return heights;
        }
        app.deviceCaps = caps;
        const TiledJobOrder order = {EXPORT_SIZE, picture, true, bTexelDetail, COPY_PACE_AT_ONCE, false};
        if (FAILED(app.tiledJob.Begin(app.device, app.deviceCaps, order)))
        {
            ADD_FAILURE() << "the export's job could not begin";
            return heights;
        }
        const int steps = LargeCopyStepCount(app.tiledJob.Plan());
        while (app.tiledJob.StepsDone() < steps)
        {
            if (!app.tiledJob.RunStep())
            {
                ADD_FAILURE() << "step " << app.tiledJob.StepsDone() << " could not be drawn";
                break;
            }
        }
        const CImage& image = app.tiledJob.Heights();
        if (!image.Empty())
        {
            heights.assign(image.Row<WORD>(0), image.Row<WORD>(0) + image.PixelCount());
        }
        app.tiledJob.End();
        return heights;
    }
};

struct Gradients
{
    int size;
    std::vector<double> x, y;

    explicit Gradients(const std::vector<double>& heights, int size)
        : size(size), x(heights.size()), y(heights.size())
    {
        for (int row = 1; row + 1 < size; row++)
        {
            for (int column = 1; column + 1 < size; column++)
            {
                const size_t at = static_cast<size_t>(row) * size + column;
                x[at] = (heights[at + 1] - heights[at - 1]) / 2.0;
                y[at] = (heights[at + size] - heights[at - size]) / 2.0;
            }
        }
    }

    // Bilinear, at a point well inside the picture.
    void At(double fColumn, double fRow, double* pX, double* pY) const
    {
        const int column = static_cast<int>(floor(fColumn));
        const int row = static_cast<int>(floor(fRow));
        const double fx = fColumn - column;
        const double fy = fRow - row;
        const size_t at = static_cast<size_t>(row) * size + column;
        const double weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
        const size_t corners[4] = {at, at + 1, at + size, at + size + 1};
        *pX = *pY = 0.0;
        for (int k = 0; k < 4; k++)
        {
            *pX += weights[k] * x[corners[k]];
            *pY += weights[k] * y[corners[k]];
        }
    }
};

// The correlation of the gradients at every texel of the ring r0 <= r < r1
// around (centre, centre) with the gradients at the points the map takes
// them to (an offset from the centre in, its image out).
template <class PointMap>
double RingCorrelation(const Gradients& gradients, double centre, double r0, double r1, PointMap map)
{
    double products = 0.0, inner = 0.0, outer = 0.0;
    for (int row = 0; row < gradients.size; row++)
    {
        for (int column = 0; column < gradients.size; column++)
        {
            const double dx = column - centre;
            const double dy = row - centre;
            const double r = sqrt(dx * dx + dy * dy);
            if (r < r0 || r >= r1)
            {
                continue;
            }
            double mx, my;
            map(dx, dy, &mx, &my);
            const size_t at = static_cast<size_t>(row) * gradients.size + column;
            double ox, oy;
            gradients.At(centre + mx, centre + my, &ox, &oy);
            products += gradients.x[at] * ox + gradients.y[at] * oy;
            inner += gradients.x[at] * gradients.x[at] + gradients.y[at] * gradients.y[at];
            outer += ox * ox + oy * oy;
        }
    }
    return products / sqrt(inner * outer);
}

// The turns the screen does not draw are the texel-detail heights less the
// screen-detail ones; around the origin their gradients must be no more
// alike along a ray, at lacunarity times the distance, than at that same
// distance across it. With every turn's lattice at the origin the first
// correlation was 0.79 and the second 0.14 (rings of 2 to 8 texels at 512).
TEST_F(TexelDetailOriginTest, TheFineTurnsAreNotSelfSimilarAroundTheOrigin)
{
    SceneSettings picture = StartSceneSettings();
    const std::vector<double> texel = DrawHeights(picture, true);
    const std::vector<double> screen = DrawHeights(picture, false);
    ASSERT_EQ(static_cast<size_t>(EXPORT_SIZE) * EXPORT_SIZE, texel.size());
    ASSERT_EQ(texel.size(), screen.size());
    std::vector<double> fine(texel.size());
    for (size_t i = 0; i < texel.size(); i++)
    {
        fine[i] = texel[i] - screen[i];
    }
    const Gradients gradients(fine, EXPORT_SIZE);
    // The origin: a third of the way across and down the picture.
    const double centre = EXPORT_SIZE / 3.0;
    const double lacunarity = picture.lacunarity;
    const double alongTheRay = RingCorrelation(gradients, centre, 2.0, 8.0,
                                               [lacunarity](double dx, double dy, double* pX, double* pY) {
                                                   *pX = lacunarity * dx;
                                                   *pY = lacunarity * dy;
                                               });
    const double acrossIt = RingCorrelation(gradients, centre, 2.0, 8.0,
                                            [lacunarity](double dx, double dy, double* pX, double* pY) {
                                                *pX = dx - (lacunarity - 1.0) * dy;
                                                *pY = dy + (lacunarity - 1.0) * dx;
                                            });
    printf("  along the ray %.3f, across it %.3f\n", alongTheRay, acrossIt);
    EXPECT_LT(alongTheRay, acrossIt + 0.2);
}

} // namespace
