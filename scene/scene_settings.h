// Everything that decides the picture, as one value: the scene holds the
// current one, a larger copy keeps the one it started with, the noise pass
// draws with one, and the settings line writes and reads one.
#pragma once

#include <windows.h>

// Turns with a switch (keys 1 to 9); no later turn is ever drawn.
const int OCTAVE_SWITCHES = 9;

struct SceneSettings
{
    DWORD textureLook; // the Texture command of the look (texture_looks.h)
    float noiseScale;
    float lacunarity;
    float noiseOffset[3];
    bool octaveEnabled[OCTAVE_SWITCHES];
    bool seamless;
};

// The values a new scene starts with, and Reset settings returns to.
SceneSettings StartSceneSettings();

// Every field alike, the numbers bit for bit.
bool SameSceneSettings(const SceneSettings& first, const SceneSettings& second);
