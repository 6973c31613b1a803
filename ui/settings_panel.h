// What the settings panel shows, kept beside it so that it is brought up to
// date only where the scene has changed: a field a user has typed a refused
// number into keeps that text and its fault until the number itself moves.
#pragma once

#include <windows.h>

#include "picture/scene_settings.h"

struct SettingsPanelState
{
    HWND hPanel; // NULL while the panel is closed
    bool bShownValid;
    SceneSettings shown;
    // The view as the check boxes show it.
    bool shownRelief;
    bool shownWireframe;
    bool shownBlending;
    bool shownVertexProgram;
    // The slider being dragged (or stepped by a held key), whose position
    // is the user's until it is let go: 0 when none.
    int slidingControl;
    // The field whose text was refused, 0 when none.
    int faultControl;
    // Where the panel was when it was last closed, so that it opens there
    // again for the rest of the run.
    bool bPlaced;
    POINT placedAt;
};
