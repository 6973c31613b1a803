#include "scene/scene_settings.h"

#include <string.h>

#include "resources/resource.h"

SceneSettings StartSceneSettings()
{
    SceneSettings settings;
    ZeroMemory(&settings, sizeof(settings));
    settings.textureLook = IDM_TEXTURE_STONE;
    settings.noiseScale = 1.0f;
    settings.lacunarity = 1.5f;
    for (int k = 0; k < OCTAVE_SWITCHES; ++k)
    {
        // The ninth octave is off at start.
        settings.octaveEnabled[k] = k < OCTAVE_SWITCHES - 1;
    }
    settings.seamless = false;
    return settings;
}

namespace
{

bool SameBits(float first, float second)
{
    return memcmp(&first, &second, sizeof(first)) == 0;
}

} // namespace

bool SameSceneSettings(const SceneSettings& first, const SceneSettings& second)
{
    bool bSame = first.textureLook == second.textureLook && SameBits(first.noiseScale, second.noiseScale) &&
                 SameBits(first.lacunarity, second.lacunarity) && first.seamless == second.seamless;
    for (int k = 0; k < 3; ++k)
    {
        bSame = bSame && SameBits(first.noiseOffset[k], second.noiseOffset[k]);
    }
    for (int k = 0; k < OCTAVE_SWITCHES; ++k)
    {
        bSame = bSame && first.octaveEnabled[k] == second.octaveEnabled[k];
    }
    return bSame;
}
