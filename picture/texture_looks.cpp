#include "picture/texture_looks.h"

#include <math.h>
#include <stdlib.h>

#include "picture/banded_trig.h"

namespace
{

const D3DCOLOR OPAQUE_BLACK = 0xFF000000;
const D3DCOLOR GREY_STEP = 0x00010101;
const double TWO_PI = 6.283185307179586;

// The factors of i * noiseScale / n in the banded looks' column terms, and
// where each term is kept.
const int MARBLE_CALM_FACTOR = 8;
const int MARBLE_BANDS_FACTOR = 18;
const double WOOD_RINGS_FACTOR = 3.1415 * 50.0;
const int MARBLE_CALM_TERM = 0; // used where the noise is weak
const int MARBLE_BANDS_TERM = 1;
const int WOOD_RINGS_TERM = 0;

struct ChannelFractions
{
    double value[256];
    ChannelFractions()
    {
        for (int k = 0; k < 256; k++)
        {
            value[k] = k / 255.0;
        }
    }
};
const ChannelFractions CHANNEL = ChannelFractions();

D3DCOLOR OpaqueColour(int red, int green, int blue)
{
    return OPAQUE_BLACK | (static_cast<DWORD>(red) << 16) | (static_cast<DWORD>(green) << 8) |
           static_cast<DWORD>(blue);
}

// The column terms are formed in single precision and then widened, as the
// picture has always been drawn.
LookColumn MarbleColumn(int column, int gridSize, float noiseScale)
{
    const float size = static_cast<float>(gridSize);
    LookColumn lookColumn = {};
    lookColumn.terms[MARBLE_CALM_TERM] = static_cast<float>(MARBLE_CALM_FACTOR * column) * noiseScale / size;
    lookColumn.terms[MARBLE_BANDS_TERM] =
        static_cast<float>(MARBLE_BANDS_FACTOR * column) * noiseScale / size;
    return lookColumn;
}

LookColumn WoodColumn(int column, int gridSize, float noiseScale)
{
    const float rings = static_cast<float>(column) * noiseScale / static_cast<float>(gridSize);
    LookColumn lookColumn = {};
    lookColumn.terms[WOOD_RINGS_TERM] = static_cast<double>(rings) * WOOD_RINGS_FACTOR;
    return lookColumn;
}

// The column term at the square's far side, rounded to whole turns, spread
// evenly over the columns, so that column n continues column 0.
double WholeTurnsTerm(double factor, float noiseScale, int column, int gridSize)
{
    const double turns = floor(factor * noiseScale / TWO_PI + 0.5);
    return turns * TWO_PI * column / gridSize;
}

LookColumn SeamlessMarbleColumn(int column, int gridSize, float noiseScale)
{
    LookColumn lookColumn = {};
    lookColumn.terms[MARBLE_CALM_TERM] = WholeTurnsTerm(MARBLE_CALM_FACTOR, noiseScale, column, gridSize);
    lookColumn.terms[MARBLE_BANDS_TERM] = WholeTurnsTerm(MARBLE_BANDS_FACTOR, noiseScale, column, gridSize);
    return lookColumn;
}

LookColumn SeamlessWoodColumn(int column, int gridSize, float noiseScale)
{
    LookColumn lookColumn = {};
    lookColumn.terms[WOOD_RINGS_TERM] = WholeTurnsTerm(WOOD_RINGS_FACTOR, noiseScale, column, gridSize);
    return lookColumn;
}

void StoneColour(int b, int g, const LookColumn&, D3DCOLOR* pColour, int* pDiffuse)
{
    // 0 to 256: the top value wraps the colour to 0x00010100 and the diffuse
    // byte to 0.
    const int s = static_cast<int>((CHANNEL.value[b] - CHANNEL.value[g] + 1.0) * 128.0);
    *pColour = OPAQUE_BLACK + static_cast<DWORD>(s) * GREY_STEP;
    *pDiffuse = s;
}

void CloudsColour(int b, int g, const LookColumn&, D3DCOLOR* pColour, int* pDiffuse)
{
    const int c = abs(b - g);
    *pColour = OPAQUE_BLACK + static_cast<DWORD>(c) * GREY_STEP;
    *pDiffuse = c;
}

void MarbleTexelColour(int b, int g, const LookColumn& column, D3DCOLOR* pColour, int* pDiffuse)
{
    const int c = abs(b - g);
    const int w = b & g;
    // Where the noise is weak the bands follow the column alone.
    const int m =
        (c <= 10) ? TruncatedCosine(column.terms[MARBLE_CALM_TERM] + c * 6.283 / 24.0, 127.0, 128.0)
                  : TruncatedSine(w / 4.0 + column.terms[MARBLE_BANDS_TERM] + 8.0 * c / 255.0, 127.0, 128.0);
    MarbleColour(m, pColour, pDiffuse);
}

void WoodTexelColour(int b, int g, const LookColumn& column, D3DCOLOR* pColour, int* pDiffuse)
{
    const double angle =
        column.terms[WOOD_RINGS_TERM] + (CHANNEL.value[b] + CHANNEL.value[g] + (b | g) * 0.013) * 19.0;
    WoodColour(TruncatedSine(angle, 127.0, 0.0) + 128, pColour, pDiffuse);
}

// The shapes follow the colour functions above term by term, on the parts
// at full precision, and leave out the truncation to whole levels so that a
// height map made of them has no terraces.
double StoneShape(const LookTexel& texel, const LookColumn&)
{
    return ((texel.blue - texel.green) / 255.0 + 1.0) * 128.0;
}

double CloudsShape(const LookTexel& texel, const LookColumn&)
{
    return fabs(texel.blue - texel.green);
}

double MarbleShape(const LookTexel& texel, const LookColumn& column)
{
    const double c = fabs(texel.blue - texel.green);
    const int w = texel.blueLevel & texel.greenLevel;
    // The branch is the 8-bit texel's, as its colour takes it.
    if (abs(texel.blueLevel - texel.greenLevel) <= 10)
    {
        return cos(column.terms[MARBLE_CALM_TERM] + c * 6.283 / 24.0) * 127.0 + 128.0;
    }
    return sin(w / 4.0 + column.terms[MARBLE_BANDS_TERM] + 8.0 * c / 255.0) * 127.0 + 128.0;
}

double WoodShape(const LookTexel& texel, const LookColumn& column)
{
    const double angle =
        column.terms[WOOD_RINGS_TERM] +
        (texel.blue / 255.0 + texel.green / 255.0 + (texel.blueLevel | texel.greenLevel) * 0.013) * 19.0;
    return sin(angle) * 127.0 + 128.0;
}

double ClampedLevel(float fSum)
{
    const double level = static_cast<double>(fSum) * 255.0;
    return level < 0.0 ? 0.0 : (level > 255.0 ? 255.0 : level);
}

} // namespace

const TextureLook TEXTURE_LOOKS[] = {
    {"stone", 1.0f, StoneColour, NULL, NULL, StoneShape, 0.0, 256.0},
    {"clouds", 1.0f, CloudsColour, NULL, NULL, CloudsShape, 0.0, 255.0},
    {"marble", 0.5f, MarbleTexelColour, MarbleColumn, SeamlessMarbleColumn, MarbleShape, 1.0, 255.0},
    {"wood", 0.15f, WoodTexelColour, WoodColumn, SeamlessWoodColumn, WoodShape, 1.0, 255.0},
};
const int TEXTURE_LOOK_COUNT = sizeof(TEXTURE_LOOKS) / sizeof(TEXTURE_LOOKS[0]);

const TextureLook* FindTextureLook(int look)
{
    return look >= 0 && look < TEXTURE_LOOK_COUNT ? &TEXTURE_LOOKS[look] : NULL;
}

const TextureLook& DrawnTextureLook(int look)
{
    const TextureLook* pLook = FindTextureLook(look);
    return pLook ? *pLook : TEXTURE_LOOKS[0];
}

LookColumn MakeLookColumn(const TextureLook& look, int column, int gridSize, float noiseScale, bool bSeamless)
{
    const LookColumnFunction makeColumn = bSeamless ? look.seamlessColumn : look.column;
    if (!makeColumn)
    {
        const LookColumn none = {};
        return none;
    }
    return makeColumn(column, gridSize, noiseScale);
}

LookTexel LookTexelOfLevels(int b, int g)
{
    const LookTexel texel = {static_cast<double>(b), static_cast<double>(g), b, g};
    return texel;
}

LookTexel LookTexelOfSums(float fBlue, float fGreen, int blueLevel, int greenLevel)
{
    const LookTexel texel = {ClampedLevel(fBlue), ClampedLevel(fGreen), blueLevel, greenLevel};
    return texel;
}

WORD LookHeightSample(const TextureLook& look, const LookTexel& texel, const LookColumn& column)
{
    const double fraction =
        (look.shape(texel, column) - look.lowestShape) / (look.highestShape - look.lowestShape);
    const double level = floor(fraction * 65535.0 + 0.5);
    return static_cast<WORD>(level < 0.0 ? 0.0 : (level > 65535.0 ? 65535.0 : level));
}

double ChannelFraction(int k)
{
    return CHANNEL.value[k];
}

void MarbleColour(int m, D3DCOLOR* pColour, int* pDiffuse)
{
    *pColour = OpaqueColour(3 * m / 5, m / 2 + 64, m / 2 + 64);
    *pDiffuse = (m < 60) ? 10 : m / 6;
}

void WoodColour(int m, D3DCOLOR* pColour, int* pDiffuse)
{
    *pColour = OpaqueColour(m / 2 + (255 - m) / 4, m / 3 + (255 - m) / 8, 0);
    *pDiffuse = (m < 60) ? m / 3 + (m & 3) : (m & 3) + 20;
}
