#include "scene/scene_settings.h"

#include <float.h>
#include <string.h>

namespace
{

float& ScaleOf(SceneSettings& settings)
{
    return settings.noiseScale;
}
float& LacunarityOf(SceneSettings& settings)
{
    return settings.lacunarity;
}
float& OffsetXOf(SceneSettings& settings)
{
    return settings.noiseOffset[0];
}
float& OffsetYOf(SceneSettings& settings)
{
    return settings.noiseOffset[1];
}
float& OffsetZOf(SceneSettings& settings)
{
    return settings.noiseOffset[2];
}

// Every value of the table is constexpr, so that it is filled in before any
// other file's statics can read it.

// The keys' step of the scale and of an offset.
constexpr float PARAMETER_STEP = 0.03125f;
constexpr float LACUNARITY_STEP = 0.05f;
// The octave loop ends only while the lacunarity stays above 1; a key that
// would take it there goes on from 2.
constexpr float LACUNARITY_LOWEST = 1.0f + FLT_EPSILON;
constexpr float LACUNARITY_AFTER_LOWEST = 2.0f;

// The scale's slider runs over four decades from 0.01, in three significant
// digits.
constexpr NumberSlider SCALE_SLIDER = {SLIDER_LOGARITHMIC, 0.01, 4.0, 1000, 0.0, 3};
// The lacunarity's from just above 1, where the octaves stop adding detail,
// to 4, beyond which they are far apart, in steps of 0.01.
constexpr NumberSlider LACUNARITY_SLIDER = {SLIDER_LINEAR, 1.01, 4.0 - 1.01, 299, 0.01, 0};
// An offset's over 16 either side, in the keys' steps of 1/32.
constexpr NumberSlider OFFSET_SLIDER = {SLIDER_LINEAR, -16.0, 32.0, 1024, 0.03125, 0};

} // namespace

const NumberField SETTINGS_NUMBERS[NUMBER_COUNT] = {
    {"scale", ScaleOf, 1.0f, -FLT_MAX, NULL, SCALE_SLIDER, PARAMETER_STEP, 0.0f},
    {"lacunarity", LacunarityOf, 1.5f, LACUNARITY_LOWEST, "is not above 1", LACUNARITY_SLIDER,
     LACUNARITY_STEP, LACUNARITY_AFTER_LOWEST},
    {"x", OffsetXOf, 0.0f, -FLT_MAX, NULL, OFFSET_SLIDER, PARAMETER_STEP, 0.0f},
    {"y", OffsetYOf, 0.0f, -FLT_MAX, NULL, OFFSET_SLIDER, PARAMETER_STEP, 0.0f},
    {"z", OffsetZOf, 0.0f, -FLT_MAX, NULL, OFFSET_SLIDER, PARAMETER_STEP, 0.0f},
};

float NumberValue(const SceneSettings& settings, SettingsNumber number)
{
    SceneSettings copy = settings;
    return SETTINGS_NUMBERS[number].of(copy);
}

SceneSettings StartSceneSettings()
{
    SceneSettings settings;
    ZeroMemory(&settings, sizeof(settings));
    settings.textureLook = 0; // Stone
    for (const NumberField& field : SETTINGS_NUMBERS)
    {
        field.of(settings) = field.start;
    }
    for (int k = 0; k < OCTAVE_SWITCHES; ++k)
    {
        // The ninth octave is off at start.
        settings.octaveEnabled[k] = k < OCTAVE_SWITCHES - 1;
    }
    settings.seamless = false;
    return settings;
}

bool SameFloatBits(float first, float second)
{
    return memcmp(&first, &second, sizeof(first)) == 0;
}

bool SameSceneSettings(const SceneSettings& first, const SceneSettings& second)
{
    bool bSame = first.textureLook == second.textureLook && first.seamless == second.seamless;
    for (int n = 0; n < NUMBER_COUNT; ++n)
    {
        const SettingsNumber number = static_cast<SettingsNumber>(n);
        bSame = bSame && SameFloatBits(NumberValue(first, number), NumberValue(second, number));
    }
    for (int k = 0; k < OCTAVE_SWITCHES; ++k)
    {
        bSame = bSame && first.octaveEnabled[k] == second.octaveEnabled[k];
    }
    return bSame;
}
