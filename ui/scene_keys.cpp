/*
 * Works out the settings a key press leads to on a copy, looking first in a table of stepping keys
 * and then at the digits; putting the copy into effect is left to the caller.
 */
#include "ui/scene_keys.h"

#include "picture/scene_settings.h"

namespace
{

// The keys that step one number of the settings, by its entry's keyStep.
struct SteppingKey
{
    // A virtual-key code: for letters it equals the capital's character code, so Shift makes no
    // difference.
    WPARAM key;
    SettingsField field;
    float direction;
    bool bFloored; // below the number's lowest it goes on at its afterLowest
};
const SteppingKey STEPPING_KEYS[] = {
    {'D', FIELD_SCALE, 1.0f, false},      {'C', FIELD_SCALE, -1.0f, false},
    {'A', FIELD_Z, 1.0f, false},          {'Z', FIELD_Z, -1.0f, false},
    {'Y', FIELD_LACUNARITY, 1.0f, false}, {'H', FIELD_LACUNARITY, -1.0f, true},
    {VK_UP, FIELD_Y, 1.0f, false},        {VK_DOWN, FIELD_Y, -1.0f, false},
    {VK_LEFT, FIELD_X, 1.0f, false},      {VK_RIGHT, FIELD_X, -1.0f, false},
};

} // namespace

bool SettingsAfterKey(WPARAM wKey, const SceneSettings& settings, SceneSettings* pChanged)
{
    for (const SteppingKey& stepping : STEPPING_KEYS)
    {
        if (stepping.key == wKey)
        {
            *pChanged = settings;
            const FieldDescriptor& field = SETTINGS_FIELDS[stepping.field];
            // Refers into the copy, so the copy must be made first.
            float& value = field.of(*pChanged);
            value += stepping.direction * field.keyStep;
            // Tested after the step: a value landing exactly on lowest stays.
            if (stepping.bFloored && value < field.lowest)
            {
                value = field.afterLowest;
            }
            return true;
        }
    }
    if (wKey >= '1' && wKey <= '9')
    {
        *pChanged = settings;
        // '1' is index 0 and '9' index 8, so the array needs nine entries.
        bool& bEnabled = pChanged->octaveEnabled[wKey - '1'];
        bEnabled = !bEnabled;
        return true;
    }
    return false;
}
