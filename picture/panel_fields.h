// The numbers of the settings panel (one for each field of SETTINGS_FIELDS
// that is a number, whose entries hold their names and sliders): how a field's text and a slider's
// position become the number. A field takes exactly what the
// settings line takes and refuses what it refuses, with its words; a slider
// covers the range a user mostly wants and a field any value beyond it.
#pragma once

#include <windows.h>

#include <stddef.h>

#include "picture/scene_settings.h"

// A number's slider runs from position 0 to this one: a position for each
// step of the lacunarity and of an offset, a thousand along the scale's.
int PanelSliderLast(SettingsField field);

// The settings line's name of the number ("scale", "x" ...).
const char* PanelNumberName(SettingsField field);

// The number in settings, and settings with it replaced.
float PanelNumberValue(const SceneSettings& settings, SettingsField field);
void SetPanelNumberValue(SceneSettings* pSettings, SettingsField field, float value);

// The field's text as the settings line reads "name=text" (blanks around it
// are no part of the number): on success *pSettings has the number, any
// other field untouched; on a fault *pSettings is as it was and strError
// names the field and the fault as the settings line's parser does.
bool ReadPanelNumber(SettingsField field, const char* strText, SceneSettings* pSettings, char* strError,
                     size_t errorSize);

// The number as a field shows it: the shortest form that reads back to the
// same value, the form of the settings line and the information block.
void FormatPanelNumber(float value, char* strText, size_t textSize);

// The slider's position nearest to value (values beyond the range at its
// ends), and the value of a position, rounded to a number a user would type
// (three significant digits of the scale, steps of 0.01 of the lacunarity,
// the keys' steps of an offset), so a slider never writes 2.3442288.
int PanelSliderPosition(SettingsField field, float value);
float PanelSliderValue(SettingsField field, int position);
