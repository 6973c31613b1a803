// The keys that change the settings by themselves, apart from the window:
// the view's and the commands' keys give no settings, and each stepping key
// is undone by its opposite.
#include <windows.h>

#include <gtest/gtest.h>

#include "picture/scene_settings.h"
#include "ui/scene_keys.h"

// Calls SettingsAfterKey directly on settings values, with neither window nor device, and checks
// both its answer and what it writes through the pointer. A refused key must return false and
// leave the output untouched. An accepted key must change exactly one field against the start, and
// the stepped settings are then handed to the opposite key, which has to bring the start back.
TEST(SceneKeys, TheViewsAndTheCommandsKeysGiveNoSettingsAndLeaveThemAlone)
{
    const WPARAM OTHER_KEYS[] = {'M', 'N', 'F', 'R', 'W', 'S', 'V', 'T', 'P', 'I', '0', VK_SPACE, VK_F1};
    const SceneSettings start = StartSceneSettings();
    for (WPARAM wKey : OTHER_KEYS)
    {
        SceneSettings changed = start;
        // 7 differs from the starting scale, so a refusal that first copied the start into the
        // output would show up.
        changed.noiseScale = 7.0f;
        EXPECT_FALSE(SettingsAfterKey(wKey, start, &changed)) << wKey;
        EXPECT_EQ(7.0f, changed.noiseScale) << wKey;
    }
}

TEST(SceneKeys, EachSteppingKeyIsUndoneByItsOppositeAndAnOctaveKeyByItself)
{
    const struct
    {
        WPARAM key;
        WPARAM opposite;
    } PAIRS[] = {{'D', 'C'},          {'A', 'Z'}, {'Y', 'H'}, {VK_UP, VK_DOWN},
                 {VK_LEFT, VK_RIGHT}, {'1', '1'}, {'9', '9'}};
    const SceneSettings start = StartSceneSettings();
    for (const auto& pair : PAIRS)
    {
        SceneSettings stepped;
        ASSERT_TRUE(SettingsAfterKey(pair.key, start, &stepped)) << pair.key;
        int changedFields = 0;
        for (int field = 0; field < FIELD_COUNT; ++field)
        {
            changedFields += SameFieldValue(start, stepped, static_cast<SettingsField>(field)) ? 0 : 1;
        }
        EXPECT_EQ(1, changedFields) << pair.key;

        SceneSettings back;
        ASSERT_TRUE(SettingsAfterKey(pair.opposite, stepped, &back)) << pair.opposite;
        for (int field = 0; field < FIELD_COUNT; ++field)
        {
            const SettingsField settingsField = static_cast<SettingsField>(field);
            if (SETTINGS_FIELDS[field].kind == FIELD_KIND_NUMBER)
            {
                // A step added and taken away again in single precision need not land exactly on
                // the start, so numbers get a tolerance where the other kinds must match exactly.
                EXPECT_NEAR(NumberValue(start, settingsField), NumberValue(back, settingsField), 1e-6f)
                    << pair.key << " " << SETTINGS_FIELDS[field].name;
            }
            else
            {
                EXPECT_TRUE(SameFieldValue(start, back, settingsField))
                    << pair.key << " " << SETTINGS_FIELDS[field].name;
            }
        }
    }
}
