#include "scene/scene_settings.h"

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
