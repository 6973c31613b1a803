#include "picture/settings_history.h"

CSettingsHistory::CSettingsHistory(size_t capacity)
    : capacity(capacity > 0 ? capacity : 1), burstOpen(false), burstKind(0), burstHasStep(false)
{
}

void CSettingsHistory::Keep(std::deque<SceneSettings>& steps, const SceneSettings& kept)
{
    steps.push_back(kept);
    if (steps.size() > capacity)
    {
        steps.pop_front();
    }
}

void CSettingsHistory::EndBurst()
{
    // A step taken back or brought forward is no longer the burst's, so the
    // key's next repeat starts a step of its own rather than joining one
    // that is gone.
    burstOpen = false;
    burstKind = 0;
    burstHasStep = false;
}

void CSettingsHistory::Record(const SceneSettings& before, const SceneSettings& after, DWORD dwKind,
                              bool bRepeat)
{
    if (bRepeat && burstOpen && burstKind == dwKind)
    {
        // The burst's step keeps the settings from before its first press;
        // a burst that has come back to them is no step at all.
        if (burstHasStep && !undoSteps.empty() && SameSceneSettings(undoSteps.back(), after))
        {
            undoSteps.pop_back();
            burstHasStep = false;
        }
        else if (!burstHasStep && !SameSceneSettings(before, after))
        {
            Keep(undoSteps, before);
            burstHasStep = true;
        }
        return;
    }

    if (SameSceneSettings(before, after))
    {
        return;
    }
    Keep(undoSteps, before);
    redoSteps.clear();
    burstOpen = true;
    burstKind = dwKind;
    burstHasStep = true;
}

bool CSettingsHistory::Undo(const SceneSettings& current, SceneSettings* pSettings)
{
    if (undoSteps.empty())
    {
        return false;
    }
    *pSettings = undoSteps.back();
    undoSteps.pop_back();
    Keep(redoSteps, current);
    EndBurst();
    return true;
}

bool CSettingsHistory::Redo(const SceneSettings& current, SceneSettings* pSettings)
{
    if (redoSteps.empty())
    {
        return false;
    }
    *pSettings = redoSteps.back();
    redoSteps.pop_back();
    Keep(undoSteps, current);
    EndBurst();
    return true;
}
