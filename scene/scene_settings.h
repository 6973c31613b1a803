// Everything that decides the picture, as one value: the scene holds the
// current one, a larger copy keeps the one it started with, the noise pass
// draws with one, and the settings line writes and reads one.
#pragma once

#include <windows.h>

// Turns with a switch (keys 1 to 9); no later turn is ever drawn.
const int OCTAVE_SWITCHES = 9;

struct SceneSettings
{
    int textureLook; // the look's index in TEXTURE_LOOKS (texture_looks.h)
    float noiseScale;
    float lacunarity;
    float noiseOffset[3];
    bool octaveEnabled[OCTAVE_SWITCHES];
    bool seamless;
};

// The plain numbers of the settings, in the order the settings line writes
// them; SETTINGS_NUMBERS has an entry for each.
enum SettingsNumber
{
    NUMBER_SCALE,
    NUMBER_LACUNARITY,
    NUMBER_X,
    NUMBER_Y,
    NUMBER_Z,
    NUMBER_COUNT
};

enum SliderMapping
{
    SLIDER_LINEAR,      // equal steps of the value
    SLIDER_LOGARITHMIC, // equal steps of its logarithm: 0.02 to 0.04 as far as 2 to 4
};

// How a number's slider in the settings panel covers the range a user mostly
// wants (a field takes any value beyond it).
struct NumberSlider
{
    SliderMapping mapping;
    double low;  // the value at position 0
    double span; // from low to the last position's value; in decades if logarithmic
    int last;    // the last position
    // The slider's values are rounded, so that it never writes 2.3442288: a
    // linear one to multiples of step, a logarithmic one to digits
    // significant digits.
    double step;
    int digits;
};

// One number of the settings: everything that reads, writes, compares,
// starts, steps or shows it goes by this entry.
struct NumberField
{
    const char* name; // in the settings line, the panel's messages and --help
    float& (*of)(SceneSettings& settings);
    float start; // what a new scene and Reset settings have
    // The smallest value the settings line takes, and its words for one
    // below (after "name: 'text' "); NULL where only single precision limits
    // it, which every number refuses beyond in its own words.
    float lowest;
    const char* belowWords;
    NumberSlider slider;
    // A stepping key's step (the keys are in scene_controls.cpp), and where a
    // step down below lowest goes on instead.
    float keyStep;
    float afterLowest;
};

extern const NumberField SETTINGS_NUMBERS[NUMBER_COUNT];

// The number in settings.
float NumberValue(const SceneSettings& settings, SettingsNumber number);

// The values a new scene starts with, and Reset settings returns to.
SceneSettings StartSceneSettings();

// Bit for bit: 0 and -0 differ, and a NaN is the same as the NaN it was
// copied from.
bool SameFloatBits(float first, float second);

// Every field alike, the numbers bit for bit.
bool SameSceneSettings(const SceneSettings& first, const SceneSettings& second);
