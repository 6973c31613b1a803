#include "picture/scene_settings.h"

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
bool& SeamlessOf(SceneSettings& settings)
{
    return settings.seamless;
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
// The fields that are no numbers have none.
constexpr NumberSlider NO_SLIDER = {SLIDER_LINEAR, 0.0, 0.0, 0, 0.0, 0};
// Switches 1 to 8 on, 9 off.
constexpr float START_OCTAVES = 0xFF;

} // namespace

const FieldDescriptor SETTINGS_FIELDS[FIELD_COUNT] = {
    {"look", FIELD_KIND_LOOK, NULL, NULL, 0.0f, 0.0f, NULL, NO_SLIDER, 0.0f, 0.0f, "", NULL, 0},
    {"scale", FIELD_KIND_NUMBER, ScaleOf, NULL, 1.0f, -FLT_MAX, NULL, SCALE_SLIDER, PARAMETER_STEP, 0.0f, "",
     NULL, 0},
    {"lacunarity", FIELD_KIND_NUMBER, LacunarityOf, NULL, 1.5f, LACUNARITY_LOWEST, "is not above 1",
     LACUNARITY_SLIDER, LACUNARITY_STEP, LACUNARITY_AFTER_LOWEST, "", NULL, 0},
    {"x", FIELD_KIND_NUMBER, OffsetXOf, NULL, 0.0f, -FLT_MAX, NULL, OFFSET_SLIDER, PARAMETER_STEP, 0.0f, "",
     NULL, 1},
    {"y", FIELD_KIND_NUMBER, OffsetYOf, NULL, 0.0f, -FLT_MAX, NULL, OFFSET_SLIDER, PARAMETER_STEP, 0.0f, "",
     NULL, 1},
    {"z", FIELD_KIND_NUMBER, OffsetZOf, NULL, 0.0f, -FLT_MAX, NULL, OFFSET_SLIDER, PARAMETER_STEP, 0.0f, "",
     NULL, 1},
    // The ninth octave is off at start.
    {"octaves", FIELD_KIND_OCTAVES, NULL, NULL, START_OCTAVES, 0.0f, NULL, NO_SLIDER, 0.0f, 0.0f,
     " (octaves=none turns all off)", "the octaves that are on (digits 1 to 9), or none", 0},
    {"seamless", FIELD_KIND_FLAG, NULL, SeamlessOf, 0.0f, 0.0f, NULL, NO_SLIDER, 0.0f, 0.0f, "", "on or off",
     2},
};

float NumberValue(const SceneSettings& settings, SettingsField field)
{
    SceneSettings copy = settings;
    return SETTINGS_FIELDS[field].of(copy);
}

namespace
{

// Each kind's start and comparison, in the order of FieldKind.
struct FieldKindValues
{
    void (*start)(const FieldDescriptor& field, SceneSettings* pSettings);
    bool (*same)(const FieldDescriptor& field, const SceneSettings& first, const SceneSettings& second);
};
const FieldKindValues FIELD_KIND_VALUES[FIELD_KIND_COUNT] = {
    {[](const FieldDescriptor& field, SceneSettings* pSettings) {
         pSettings->textureLook = static_cast<int>(field.start);
     },
     [](const FieldDescriptor&, const SceneSettings& first, const SceneSettings& second) {
         return first.textureLook == second.textureLook;
     }},
    {[](const FieldDescriptor& field, SceneSettings* pSettings) { field.of(*pSettings) = field.start; },
     [](const FieldDescriptor& field, const SceneSettings& first, const SceneSettings& second) {
         SceneSettings firstCopy = first;
         SceneSettings secondCopy = second;
         return SameFloatBits(field.of(firstCopy), field.of(secondCopy));
     }},
    {[](const FieldDescriptor& field, SceneSettings* pSettings) {
         const unsigned mask = static_cast<unsigned>(field.start);
         for (int k = 0; k < OCTAVE_SWITCHES; ++k)
         {
             pSettings->octaveEnabled[k] = (mask >> k & 1) != 0;
         }
     },
     [](const FieldDescriptor&, const SceneSettings& first, const SceneSettings& second) {
         return memcmp(first.octaveEnabled, second.octaveEnabled, sizeof(first.octaveEnabled)) == 0;
     }},
    {[](const FieldDescriptor& field, SceneSettings* pSettings) {
         field.flagOf(*pSettings) = field.start != 0.0f;
     },
     [](const FieldDescriptor& field, const SceneSettings& first, const SceneSettings& second) {
         SceneSettings firstCopy = first;
         SceneSettings secondCopy = second;
         return field.flagOf(firstCopy) == field.flagOf(secondCopy);
     }},
};

} // namespace

bool SameFieldValue(const SceneSettings& first, const SceneSettings& second, SettingsField field)
{
    const FieldDescriptor& descriptor = SETTINGS_FIELDS[field];
    return FIELD_KIND_VALUES[descriptor.kind].same(descriptor, first, second);
}

SceneSettings StartSceneSettings()
{
    SceneSettings settings;
    ZeroMemory(&settings, sizeof(settings));
    for (const FieldDescriptor& field : SETTINGS_FIELDS)
    {
        FIELD_KIND_VALUES[field.kind].start(field, &settings);
    }
    return settings;
}

bool SameFloatBits(float first, float second)
{
    return memcmp(&first, &second, sizeof(first)) == 0;
}

bool SameSceneSettings(const SceneSettings& first, const SceneSettings& second)
{
    bool bSame = true;
    for (int n = 0; n < FIELD_COUNT; ++n)
    {
        bSame = bSame && SameFieldValue(first, second, static_cast<SettingsField>(n));
    }
    return bSame;
}
