// The looks as data: each one's name in the settings line, the scale a
// choice of it sets, and how it colours a texel. The settings hold a look as
// its index here. Everything that asks about looks reads this table, so a new
// look is one entry here, its command in look_commands.cpp and its line in
// the menu.
#pragma once

#include <d3d9.h>

// The parts of a banded look's angle that depend only on the column, which
// the look's column function works out once per column of the picture.
// Looks without bands leave them 0.
struct LookColumn
{
    double terms[2];
};

typedef LookColumn (*LookColumnFunction)(int column, int gridSize, float noiseScale);
// Colour and diffuse value of a texel with blue b and green g. The diffuse
// value is returned whole; the map keeps its low 8 bits.
typedef void (*LookColourFunction)(int b, int g, const LookColumn& column, D3DCOLOR* pColour, int* pDiffuse);

// A texel's two parts as a look's shaped value takes them: blue and green at
// the precision they were summed in, in channel levels (0 to 255, as the
// 8-bit texel saturates them), and the 8-bit texel's own levels, which the
// looks' bitwise terms read, since no sum in between has such bits. For an
// 8-bit texel alone both are the same.
struct LookTexel
{
    double blue;
    double green;
    int blueLevel;
    int greenLevel;
};
LookTexel LookTexelOfLevels(int b, int g);
// From sums on the relief's scale (1 is 255 levels), each clamped to 0..1
// as the 8-bit target would hold it.
LookTexel LookTexelOfSums(float fBlue, float fGreen, int blueLevel, int greenLevel);

// The value a look colours by, before it becomes a colour and without its
// cut to whole levels: Stone's and Clouds' brightness, Marble's veins, Wood's
// rings; it lies from the look's lowest to its highest.
typedef double (*LookShapeFunction)(const LookTexel& texel, const LookColumn& column);

struct TextureLook
{
    const char* name; // in the settings line
    float startScale; // the noiseScale a choice in the menu sets
    LookColourFunction colour;
    LookColumnFunction column;         // NULL when the look has no bands
    LookColumnFunction seamlessColumn; // the bands a whole number of turns across the square
    LookShapeFunction shape;
    double lowestShape; // the least value shape can reach
    double highestShape;
};

extern const TextureLook TEXTURE_LOOKS[];
extern const int TEXTURE_LOOK_COUNT;

// The look at index look of TEXTURE_LOOKS; NULL for an index beyond it.
const TextureLook* FindTextureLook(int look);
// The look a picture is drawn in: Stone for an index that names no look.
const TextureLook& DrawnTextureLook(int look);

LookColumn MakeLookColumn(const TextureLook& look, int column, int gridSize, float noiseScale,
                          bool bSeamless);

// The look's shaped value of a texel stretched over the 16-bit height range:
// 0 at its lowest, 65535 at its highest.
WORD LookHeightSample(const TextureLook& look, const LookTexel& texel, const LookColumn& column);

// k / 255 as the division gives it, for channel values 0 to 255.
double ChannelFraction(int k);

// Marble and Wood from their intermediate value m (1 to 255).
void MarbleColour(int m, D3DCOLOR* pColour, int* pDiffuse);
void WoodColour(int m, D3DCOLOR* pColour, int* pDiffuse);
