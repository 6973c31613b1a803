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

// The fields of the settings, in the order the settings line writes them;
// SETTINGS_FIELDS has an entry for each.
enum SettingsField
{
    FIELD_LOOK,
    FIELD_SCALE,
    FIELD_LACUNARITY,
    FIELD_X,
    FIELD_Y,
    FIELD_Z,
    FIELD_OCTAVES,
    FIELD_SEAMLESS,
    FIELD_COUNT
};

// What a field holds, which decides how it is read, written, compared and
// shown; each kind has its functions where those are done.
enum FieldKind
{
    FIELD_KIND_LOOK,    // a look's index, written as its name
    FIELD_KIND_NUMBER,  // a float, written in its shortest form
    FIELD_KIND_OCTAVES, // the octave switches, written as the digits that are on
    FIELD_KIND_FLAG,    // on or off
    FIELD_KIND_COUNT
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

// One field of the settings: everything that reads, writes, compares,
// starts, steps or shows it goes by this entry, so a new field is an entry
// here and its effect.
struct FieldDescriptor
{
    const char* name; // in the settings line, the panel's messages, the readout and --help
    FieldKind kind;
    // The member of a number or a flag (the look and the octaves are one
    // field each, whose kind knows its member).
    float& (*of)(SceneSettings& settings);
    bool& (*flagOf)(SceneSettings& settings);
    // What a new scene and Reset settings have: a number's value, the look's
    // index, the octaves' switches as bits (bit k the switch of key k + 1),
    // a flag's 1 for on.
    float start;
    // The smallest value the settings line takes of a number, and its words
    // for one below (after "name: 'text' "); NULL where only single
    // precision limits it, which every number refuses beyond in its own
    // words.
    float lowest;
    const char* belowWords;
    NumberSlider slider;
    // A stepping key's step (the keys are in ui/scene_keys.cpp), and where a
    // step down below lowest goes on instead.
    float keyStep;
    float afterLowest;
    // After "name has no value" when the line gives it none.
    const char* emptyHint;
    // --help's words after "name=start"; NULL for a number, which goes on
    // one line with the numbers beside it.
    const char* usageWords;
    // The line of the information block that shows it (0 to 2).
    int readoutLine;
};

extern const FieldDescriptor SETTINGS_FIELDS[FIELD_COUNT];

// A number's value in settings (a field of FIELD_KIND_NUMBER).
float NumberValue(const SceneSettings& settings, SettingsField field);

// The same value in both, a number bit for bit.
bool SameFieldValue(const SceneSettings& first, const SceneSettings& second, SettingsField field);

// The values a new scene starts with, and Reset settings returns to.
SceneSettings StartSceneSettings();

// Bit for bit: 0 and -0 differ, and a NaN is the same as the NaN it was
// copied from.
bool SameFloatBits(float first, float second);

// Every field alike, the numbers bit for bit.
bool SameSceneSettings(const SceneSettings& first, const SceneSettings& second);
