// The settings' history on its own: mixed changes undone and redone step by
// step, a key's burst of auto-repeats as one step, the oldest steps dropped
// beyond the capacity, Redo's steps ended by a new change, and changes that
// change nothing recording nothing.
#include <windows.h>

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "picture/settings_history.h"
#include "picture/settings_text.h"
#include "resources/resource.h"
#include "ui/look_commands.h"

namespace
{

// One message's change as the scene records it: what it does to the
// settings, the key or command, and whether it is an auto-repeat.
struct Change
{
    const char* name;
    void (*apply)(SceneSettings& settings);
    DWORD kind;
    bool bRepeat;
};

void ScaleUp(SceneSettings& settings)
{
    settings.noiseScale += 0.03125f;
}
void OffsetZDown(SceneSettings& settings)
{
    settings.noiseOffset[2] -= 0.03125f;
}
void ToggleOctave1(SceneSettings& settings)
{
    settings.octaveEnabled[0] = !settings.octaveEnabled[0];
}
void Marble(SceneSettings& settings)
{
    settings.textureLook = LookOfCommand(IDM_TEXTURE_MARBLE);
    settings.noiseScale = 0.5f;
}
void Seamless(SceneSettings& settings)
{
    settings.seamless = !settings.seamless;
}
void Reset(SceneSettings& settings)
{
    settings = StartSceneSettings();
}
void Nothing(SceneSettings&) {}

const Change SCALE_KEY = {"D", ScaleUp, 'D', false};
const Change SCALE_REPEAT = {"D repeated", ScaleUp, 'D', true};
const Change OFFSET_KEY = {"Z", OffsetZDown, 'Z', false};
const Change OFFSET_REPEAT = {"Z repeated", OffsetZDown, 'Z', true};
const Change OCTAVE_KEY = {"1", ToggleOctave1, '1', false};
const Change OCTAVE_REPEAT = {"1 repeated", ToggleOctave1, '1', true};
const Change MARBLE_COMMAND = {"Marble", Marble, IDM_TEXTURE_MARBLE, false};
const Change SEAMLESS_KEY = {"T", Seamless, 'T', false};
const Change RESET_COMMAND = {"Reset settings", Reset, IDM_RESET_SETTINGS, false};
const Change RELIEF_KEY = {"F", Nothing, 'F', false};

// The settings line, whose numbers are exact.
std::string Describe(const SceneSettings& settings)
{
    char strLine[SETTINGS_TEXT_LIMIT + 1];
    FormatSettingsLine(settings, strLine, sizeof(strLine));
    return strLine;
}

// Runs the changes through history from the start settings; the settings
// after each step the history should hold, the start first, into pSteps.
SceneSettings RunChanges(CSettingsHistory& history, const std::vector<Change>& changes,
                         std::vector<std::string>* pSteps)
{
    SceneSettings settings = StartSceneSettings();
    pSteps->push_back(Describe(settings));
    for (const Change& change : changes)
    {
        const SceneSettings before = settings;
        change.apply(settings);
        history.Record(before, settings, change.kind, change.bRepeat);
    }
    return settings;
}

// Undoes to the end, then redoes to the end, and returns every settings
// passed through, the current ones first and last.
std::vector<std::string> UndoAllRedoAll(CSettingsHistory& history, SceneSettings settings)
{
    std::vector<std::string> passed = {Describe(settings)};
    SceneSettings stepped;
    while (history.Undo(settings, &stepped))
    {
        settings = stepped;
        passed.push_back(Describe(settings));
    }
    EXPECT_FALSE(history.CanUndo());
    while (history.Redo(settings, &stepped))
    {
        settings = stepped;
        passed.push_back(Describe(settings));
    }
    EXPECT_FALSE(history.CanRedo());
    return passed;
}

TEST(SettingsHistory, UndoesAndRedoesEachStepAndMergesOnlyABurstOfAutoRepeats)
{
    struct Case
    {
        const char* name;
        std::vector<Change> changes;
        // The changes after which a step ends, by their index; the settings
        // then are what Undo must pass through.
        std::vector<size_t> stepEnds;
    };
    const Case CASES[] = {
        {"mixed changes, each a step",
         {SCALE_KEY, OFFSET_KEY, MARBLE_COMMAND, OCTAVE_KEY, SEAMLESS_KEY, RESET_COMMAND},
         {0, 1, 2, 3, 4, 5}},
        {"a burst of repeats is one step",
         {SCALE_KEY, SCALE_REPEAT, SCALE_REPEAT, SCALE_REPEAT, OFFSET_KEY, OFFSET_REPEAT},
         {3, 5}},
        {"presses of one key close together are steps of their own",
         {SCALE_KEY, SCALE_KEY, SCALE_KEY},
         {0, 1, 2}},
        {"a repeat of another key than the burst's starts a step",
         {SCALE_KEY, SCALE_REPEAT, OFFSET_REPEAT, OFFSET_REPEAT},
         {1, 3}},
        {"changes that change nothing record nothing",
         {RELIEF_KEY, SCALE_KEY, RELIEF_KEY, RELIEF_KEY, OFFSET_KEY},
         {1, 4}},
        {"a burst back where it began is no step; its further repeats are one",
         {MARBLE_COMMAND, OCTAVE_KEY, OCTAVE_REPEAT, OCTAVE_REPEAT, SCALE_KEY},
         {0, 3, 4}},
        {"Reset at the start values records nothing", {RESET_COMMAND, SCALE_KEY, RESET_COMMAND}, {1, 2}},
    };
    for (const Case& test : CASES)
    {
        SCOPED_TRACE(test.name);
        CSettingsHistory history;
        std::vector<std::string> expected;
        SceneSettings settings = StartSceneSettings();
        expected.push_back(Describe(settings));
        for (size_t i = 0; i < test.changes.size(); ++i)
        {
            const SceneSettings before = settings;
            test.changes[i].apply(settings);
            history.Record(before, settings, test.changes[i].kind, test.changes[i].bRepeat);
            for (size_t end : test.stepEnds)
            {
                if (end == i)
                {
                    expected.push_back(Describe(settings));
                }
            }
        }
        EXPECT_EQ(test.stepEnds.size(), history.UndoSteps());

        // Back from the last to the start, then forward again to the last.
        std::vector<std::string> passed = UndoAllRedoAll(history, settings);
        std::vector<std::string> wanted(expected.rbegin(), expected.rend());
        wanted.insert(wanted.end(), expected.begin() + 1, expected.end());
        EXPECT_EQ(wanted, passed);
    }
}

TEST(SettingsHistory, KeepsTheNewestStepsUpToItsCapacity)
{
    const struct
    {
        size_t capacity;
        size_t changes;
    } CASES[] = {{SETTINGS_HISTORY_STEPS, SETTINGS_HISTORY_STEPS},
                 {SETTINGS_HISTORY_STEPS, SETTINGS_HISTORY_STEPS + 25},
                 {3, 2},
                 {3, 10}};
    for (const auto& test : CASES)
    {
        SCOPED_TRACE("capacity " + std::to_string(test.capacity) + ", changes " +
                     std::to_string(test.changes));
        CSettingsHistory history(test.capacity);
        std::vector<std::string> steps;
        const std::vector<Change> changes(test.changes, SCALE_KEY);
        const SceneSettings last = RunChanges(history, changes, &steps);
        const size_t kept = std::min(test.capacity, test.changes);
        EXPECT_EQ(kept, history.UndoSteps());

        SceneSettings settings = last;
        SceneSettings stepped;
        for (size_t k = 0; k < kept; ++k)
        {
            ASSERT_TRUE(history.Undo(settings, &stepped));
            EXPECT_FLOAT_EQ(settings.noiseScale - 0.03125f, stepped.noiseScale);
            settings = stepped;
        }
        EXPECT_FALSE(history.Undo(settings, &stepped)) << "the oldest steps are dropped";
        EXPECT_FLOAT_EQ(1.0f + 0.03125f * static_cast<float>(test.changes - kept), settings.noiseScale);
        EXPECT_EQ(kept, history.RedoSteps());
    }
}

TEST(SettingsHistory, ANewChangeAfterAnUndoEndsTheRedoSteps)
{
    CSettingsHistory history;
    std::vector<std::string> steps;
    SceneSettings settings = RunChanges(history, {SCALE_KEY, OFFSET_KEY, SEAMLESS_KEY}, &steps);
    SceneSettings stepped;
    ASSERT_TRUE(history.Undo(settings, &stepped));
    settings = stepped;
    ASSERT_TRUE(history.Undo(settings, &stepped));
    settings = stepped;
    EXPECT_EQ(2u, history.RedoSteps());

    // A change that changes nothing keeps them; a change ends them.
    history.Record(settings, settings, 'F', false);
    EXPECT_TRUE(history.CanRedo());
    const SceneSettings before = settings;
    MARBLE_COMMAND.apply(settings);
    history.Record(before, settings, MARBLE_COMMAND.kind, false);
    EXPECT_FALSE(history.CanRedo());
    EXPECT_FALSE(history.Redo(settings, &stepped));
    EXPECT_EQ(2u, history.UndoSteps());

    // An undo ends a burst: a repeat of the burst's own key after it, which
    // would otherwise join the burst, is a step of its own.
    const SceneSettings beforeBurst = settings;
    SCALE_KEY.apply(settings);
    history.Record(beforeBurst, settings, SCALE_KEY.kind, false);
    const SceneSettings pressed = settings;
    SCALE_REPEAT.apply(settings);
    history.Record(pressed, settings, SCALE_REPEAT.kind, true);
    EXPECT_EQ(3u, history.UndoSteps());
    ASSERT_TRUE(history.Undo(settings, &stepped));
    settings = stepped;
    ASSERT_EQ(Describe(beforeBurst), Describe(settings));
    SceneSettings held = settings;
    SCALE_REPEAT.apply(held);
    history.Record(settings, held, SCALE_REPEAT.kind, true);
    EXPECT_EQ(3u, history.UndoSteps());
    EXPECT_FALSE(history.CanRedo());
    ASSERT_TRUE(history.Undo(held, &stepped));
    EXPECT_EQ(Describe(settings), Describe(stepped));
}

TEST(SettingsHistory, UndoAndRedoWithNothingToStepChangeNothingAndTheNextRepeatIsAStep)
{
    SceneSettings marker = StartSceneSettings();
    MARBLE_COMMAND.apply(marker);
    CSettingsHistory history;
    SceneSettings settings = StartSceneSettings();
    SceneSettings stepped = marker;
    EXPECT_FALSE(history.Undo(settings, &stepped)) << "a new history";
    EXPECT_FALSE(history.Redo(settings, &stepped));
    EXPECT_EQ(Describe(marker), Describe(stepped));
    EXPECT_FALSE(history.CanRedo());

    // Its one step undone, the history is empty again.
    SCALE_KEY.apply(settings);
    history.Record(StartSceneSettings(), settings, SCALE_KEY.kind, false);
    ASSERT_TRUE(history.Undo(settings, &stepped));
    settings = stepped;
    stepped = marker;
    EXPECT_FALSE(history.Undo(settings, &stepped)) << "after the last step";
    EXPECT_EQ(Describe(marker), Describe(stepped));
    EXPECT_EQ(1u, history.RedoSteps());

    // The key still held: its repeat starts a step.
    SceneSettings held = settings;
    SCALE_REPEAT.apply(held);
    history.Record(settings, held, SCALE_REPEAT.kind, true);
    EXPECT_EQ(1u, history.UndoSteps());
    EXPECT_FALSE(history.CanRedo());
}

TEST(SettingsHistory, SameSettingsComparesEveryField)
{
    const SceneSettings start = StartSceneSettings();
    EXPECT_TRUE(SameSceneSettings(start, start));
    for (const Change& change : {SCALE_KEY, OFFSET_KEY, OCTAVE_KEY, MARBLE_COMMAND, SEAMLESS_KEY})
    {
        SCOPED_TRACE(change.name);
        SceneSettings changed = start;
        change.apply(changed);
        EXPECT_FALSE(SameSceneSettings(start, changed));
    }
    SceneSettings lacunarity = start;
    lacunarity.lacunarity = 1.55f;
    EXPECT_FALSE(SameSceneSettings(start, lacunarity));
}

} // namespace
