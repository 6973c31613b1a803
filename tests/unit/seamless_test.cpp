// The seamless blend of the four passes: it keeps the contrast of
// independent noises at every place in the square, blends the octaves'
// weights plainly, and still runs on from each edge into the opposite one.
#include <windows.h>

#include <gtest/gtest.h>
#include <math.h>
#include <vector>

#include "picture/seamless.h"
#include "picture/texture_looks.h"
#include "resources/resource.h"
#include "ui/look_commands.h"

namespace
{

const int PICTURE_SIZE = 128;

// A texel whose signed noise level b - g is d, with the given red and alpha.
DWORD NoiseTexel(int d, int red, int alpha)
{
    const DWORD dwBlue = d > 0 ? d : 0;
    const DWORD dwGreen = d < 0 ? -d : 0;
    return dwBlue | (dwGreen << 8) | (static_cast<DWORD>(red) << 16) | (static_cast<DWORD>(alpha) << 24);
}

int Channel(DWORD dwTexel, int channel)
{
    return static_cast<int>((dwTexel >> (8 * channel)) & 0xFF);
}

int SignedLevel(DWORD dwTexel)
{
    return Channel(dwTexel, 0) - Channel(dwTexel, 1);
}

// The blend of one texel of the picture from the four passes' texels there.
DWORD BlendOneTexel(int column, int rowFromTop, const DWORD (&passTexels)[SEAMLESS_PASSES])
{
    const SeamlessRegion region = {1, column, rowFromTop, PICTURE_SIZE};
    float sums[SEAMLESS_CHANNELS] = {};
    for (int pass = 0; pass < SEAMLESS_PASSES; pass++)
    {
        AddSeamlessPass(&passTexels[pass], 1, region, pass, sums);
    }
    DWORD dwTexel = 0;
    ResolveSeamlessPasses(sums, 1, &dwTexel);
    return dwTexel;
}

TEST(SeamlessBlend, IndependentNoisesKeepTheirContrastEverywhereAndTheOctaveWeightsBlendPlainly)
{
    // The plain weights' sum of squares would leave the noise a fraction
    // sqrt(plainSquares) of its contrast: a half in the middle, 0.71 midway
    // along an edge.
    struct Place
    {
        int column;
        int rowFromTop;
        double plainSquares;
        int alpha;
        int red;
    };
    // The passes' alphas 40, 80, 120, 160 and reds 8, 16, 24, 32, blended
    // with weights (1 - u)(1 - v), u(1 - v), (1 - u)v, uv.
    const Place places[] = {
        {64, 64, 0.25, 100, 20},     {0, 64, 0.5, 80, 16},        {64, 0, 0.5, 60, 12},
        {32, 32, 0.390625, 70, 14},  {32, 96, 0.390625, 110, 22}, {96, 48, 0.625 * 0.53125, 100, 20},
        {127, 127, 0.9692, 159, 32}, {0, 0, 1.0, 40, 8},
    };
    const int LEVEL = 100;
    for (const Place& place : places)
    {
        SCOPED_TRACE(testing::Message() << "column " << place.column << ", row " << place.rowFromTop);
        // Every pattern of signs of the four passes, as independent noises
        // give them equally often: their mean square is the blend's variance.
        double squares = 0.0;
        for (int signs = 0; signs < 16; signs++)
        {
            DWORD passTexels[SEAMLESS_PASSES];
            for (int pass = 0; pass < SEAMLESS_PASSES; pass++)
            {
                const int d = (signs >> pass) & 1 ? LEVEL : -LEVEL;
                passTexels[pass] = NoiseTexel(d, 8 * (pass + 1), 40 * (pass + 1));
            }
            const DWORD dwBlend = BlendOneTexel(place.column, place.rowFromTop, passTexels);
            squares += static_cast<double>(SignedLevel(dwBlend)) * SignedLevel(dwBlend);
            EXPECT_EQ(place.alpha, Channel(dwBlend, 3));
            EXPECT_EQ(place.red, Channel(dwBlend, 2));
        }
        const double rms = sqrt(squares / 16.0);
        // Each channel rounds to the nearest level.
        EXPECT_NEAR(LEVEL, rms, 1.0) << "the plain blend's " << LEVEL * sqrt(place.plainSquares);
    }
}

TEST(SeamlessBlend, TheSquareRunsOnFromEachEdgeIntoTheOppositeOneAndEveryCornerIsTheFirstPassAlone)
{
    // A tile one texel larger than the square reaches u = 1 in its last
    // column and v = 1 in its first target row, where one square further on
    // begins. Each pass draws the noise, a hash of the point, with its
    // domain shifted by the square's side.
    const int n = 8;
    const int tileSize = n + 1;
    const int pitch = tileSize + 2;
    auto noise = [](int x, int y) {
        const unsigned int hash =
            static_cast<unsigned int>(x * 73856093) ^ static_cast<unsigned int>(y * 19349663);
        return NoiseTexel(static_cast<int>(hash % 241) - 120, 0, static_cast<int>((hash >> 8) % 256));
    };
    const SeamlessRegion region = {tileSize, 0, 0, n};
    std::vector<float> sums(SEAMLESS_CHANNELS * tileSize * tileSize, 0.0f);
    for (int pass = 0; pass < SEAMLESS_PASSES; pass++)
    {
        std::vector<DWORD> image(pitch * tileSize, 0xDEADBEEF);
        for (int rr = 0; rr < tileSize; rr++)
        {
            const int rowFromTop = tileSize - 1 - rr;
            for (int c = 0; c < tileSize; c++)
            {
                image[rr * pitch + c] = noise(c - ((pass & 1) ? n : 0), rowFromTop - ((pass & 2) ? n : 0));
            }
        }
        AddSeamlessPass(image.data(), pitch, region, pass, sums.data());
    }
    std::vector<DWORD> blend(tileSize * tileSize);
    ResolveSeamlessPasses(sums.data(), blend.size(), blend.data());
    auto at = [&](int column, int rowFromTop) {
        return blend[(tileSize - 1 - rowFromTop) * tileSize + column];
    };

    int nInsideDiffer = 0;
    for (int a = 0; a <= n; a++)
    {
        SCOPED_TRACE(a);
        EXPECT_EQ(at(0, a), at(n, a)) << "left and right edges";
        EXPECT_EQ(at(a, 0), at(a, n)) << "top and bottom edges";
        nInsideDiffer += at(a, 1) != at(a, 0);
    }
    EXPECT_GT(nInsideDiffer, n / 2) << "a picture that changes";
    const int corners[4][2] = {{0, 0}, {n, 0}, {0, n}, {n, n}};
    for (const auto& corner : corners)
    {
        EXPECT_EQ(noise(0, 0), at(corner[0], corner[1]));
    }
}

TEST(SeamlessBlend, LevelsRoundToTheNearestAndStayInAByte)
{
    struct Rounding
    {
        float sum;
        int level;
    };
    const Rounding roundings[] = {{0.0f, 0},     {0.49f, 0},    {0.5f, 1},     {127.6f, 128},
                                  {254.5f, 255}, {255.0f, 255}, {300.0f, 255}, {-3.0f, 0}};
    for (const Rounding& rounding : roundings)
    {
        SCOPED_TRACE(rounding.sum);
        for (int channel = 0; channel < SEAMLESS_CHANNELS; channel++)
        {
            float sums[SEAMLESS_CHANNELS] = {};
            sums[channel] = rounding.sum;
            DWORD dwTexel = 0;
            ResolveSeamlessPasses(sums, 1, &dwTexel);
            EXPECT_EQ(static_cast<DWORD>(rounding.level) << (8 * channel), dwTexel);
        }
    }

    // The passes are independent noises; one image four times over, unlike
    // them, comes out twice as strong in the middle, and a strong one stops
    // at the byte's end. Alpha, blended plainly, stays as it was.
    const DWORD same[SEAMLESS_PASSES] = {NoiseTexel(60, 0, 32), NoiseTexel(60, 0, 32), NoiseTexel(60, 0, 32),
                                         NoiseTexel(60, 0, 32)};
    EXPECT_EQ(NoiseTexel(120, 0, 32), BlendOneTexel(64, 64, same));
    const DWORD strong[SEAMLESS_PASSES] = {NoiseTexel(-200, 0, 255), NoiseTexel(-200, 0, 255),
                                           NoiseTexel(-200, 0, 255), NoiseTexel(-200, 0, 255)};
    EXPECT_EQ(NoiseTexel(-255, 0, 255), BlendOneTexel(64, 64, strong));
}

TEST(SeamlessLookColumns, TheBandsTurnTheNearestWholeNumberOfTimesAcrossTheSquare)
{
    // At their start scales, Marble 0.5 and Wood 0.15, the plain column terms
    // turn 0.64 (Marble's calm term), 1.43 (its bands) and 3.75 (Wood's
    // rings) times across the square. Any whole number tiles, but only the
    // nearest keeps the look: rounded down, Marble's calm term would not turn
    // at all and Wood would lose a ring. Column n is the square's far side,
    // where a term has made all its turns.
    const int n = PICTURE_SIZE;
    const double TWO_PI = 6.283185307179586;
    const LookColumn marble =
        MakeLookColumn(*FindTextureLook(LookOfCommand(IDM_TEXTURE_MARBLE)), n, n, 0.5f, true);
    EXPECT_NEAR(marble.terms[0] / TWO_PI, 1.0, 1e-9); // calm
    EXPECT_NEAR(marble.terms[1] / TWO_PI, 1.0, 1e-9); // bands
    const LookColumn wood =
        MakeLookColumn(*FindTextureLook(LookOfCommand(IDM_TEXTURE_WOOD)), n, n, 0.15f, true);
    EXPECT_NEAR(wood.terms[0] / TWO_PI, 4.0, 1e-9); // rings
}

} // namespace
