// Undo and Redo of the picture's settings: the settings before each change,
// the last SETTINGS_HISTORY_STEPS of them kept, the oldest dropped. A key
// held down makes one step of its whole burst of auto-repeats; two separate
// presses are two steps however close together, so what Undo takes back
// never depends on how fast the keys were struck.
#pragma once

#include <windows.h>

#include <deque>
#include <stddef.h>

#include "picture/scene_settings.h"

const size_t SETTINGS_HISTORY_STEPS = 100;

class CSettingsHistory
{
public:
    explicit CSettingsHistory(size_t capacity = SETTINGS_HISTORY_STEPS);

    // A change from before to after, made by dwKind (a key or a command);
    // bRepeat when it is an auto-repeat of that key, which joins the step
    // its burst began. A change that leaves the settings as they were
    // records nothing; any new step ends what Redo could bring back.
    void Record(const SceneSettings& before, const SceneSettings& after, DWORD dwKind, bool bRepeat);

    bool CanUndo() const { return !undoSteps.empty(); }
    bool CanRedo() const { return !redoSteps.empty(); }
    size_t UndoSteps() const { return undoSteps.size(); }
    size_t RedoSteps() const { return redoSteps.size(); }

    // The settings one step back (or forward) from current, which the other
    // direction keeps; false, and *pSettings untouched, at the end.
    bool Undo(const SceneSettings& current, SceneSettings* pSettings);
    bool Redo(const SceneSettings& current, SceneSettings* pSettings);

private:
    void Keep(std::deque<SceneSettings>& steps, const SceneSettings& kept);
    void EndBurst();

    size_t capacity;
    std::deque<SceneSettings> undoSteps;
    std::deque<SceneSettings> redoSteps;
    // The key whose burst the next auto-repeat may join, and whether the
    // burst has a step of its own yet (a burst back where it began has none).
    bool burstOpen;
    DWORD burstKind;
    bool burstHasStep;
};
