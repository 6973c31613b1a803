#include "picture/panel_fields.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "picture/settings_text.h"

namespace
{

// A field's blanks, and the line ends a pasted value may bring along.
bool IsSpaceTabOrLineEnd(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

double RoundToSignificant(double value, int digits)
{
    if (value == 0.0)
    {
        return 0.0;
    }
    const double unit = pow(10.0, floor(log10(fabs(value))) - (digits - 1));
    return floor(value / unit + 0.5) * unit;
}

int ClampPosition(double position, int last)
{
    // NaN too, which no slider can show.
    if (!(position > 0.0))
    {
        return 0;
    }
    if (position >= last)
    {
        return last;
    }
    return static_cast<int>(floor(position + 0.5));
}

} // namespace

int PanelSliderLast(SettingsField field)
{
    return SETTINGS_FIELDS[field].slider.last;
}

const char* PanelNumberName(SettingsField field)
{
    return SETTINGS_FIELDS[field].name;
}

float PanelNumberValue(const SceneSettings& settings, SettingsField field)
{
    return NumberValue(settings, field);
}

void SetPanelNumberValue(SceneSettings* pSettings, SettingsField field, float value)
{
    SETTINGS_FIELDS[field].of(*pSettings) = value;
}

bool ReadPanelNumber(SettingsField field, const char* strText, SceneSettings* pSettings, char* strError,
                     size_t errorSize)
{
    const char* pStart = strText;
    while (IsSpaceTabOrLineEnd(*pStart))
    {
        pStart++;
    }
    size_t length = strlen(pStart);
    while (length > 0 && IsSpaceTabOrLineEnd(pStart[length - 1]))
    {
        length--;
    }
    // A blank inside would end the field in a settings line and start
    // another; in a field it is only a number that is not one.
    for (size_t i = 0; i < length; i++)
    {
        if (IsSpaceTabOrLineEnd(pStart[i]))
        {
            snprintf(strError, errorSize, "%s: '%.*s' is not a number", PanelNumberName(field),
                     static_cast<int>(length < 24 ? length : 24), pStart);
            return false;
        }
    }
    // One character more than a line may have, so that a number too long
    // for any line is refused in the line's own words, never cut short.
    char strLine[SETTINGS_TEXT_LIMIT + 2];
    const size_t longest = SETTINGS_TEXT_LIMIT + 1;
    const int lineLength =
        snprintf(strLine, sizeof(strLine), "%s %s=%.*s", SETTINGS_WORD, PanelNumberName(field),
                 static_cast<int>(length < longest ? length : longest), pStart);
    if (lineLength < 0)
    {
        snprintf(strError, errorSize, "%s is not a number", PanelNumberName(field));
        return false;
    }
    const size_t lineChars = static_cast<size_t>(lineLength);
    return ParseSettingsLine(strLine, lineChars < longest ? lineChars : longest, pSettings, strError,
                             errorSize);
}

void FormatPanelNumber(float value, char* strText, size_t textSize)
{
    FormatShortestFloat(value, strText, textSize);
}

int PanelSliderPosition(SettingsField field, float value)
{
    const NumberSlider& slider = SETTINGS_FIELDS[field].slider;
    const double v = value;
    if (slider.mapping == SLIDER_LOGARITHMIC)
    {
        if (!(v > slider.low))
        {
            return 0;
        }
        return ClampPosition(log10(v / slider.low) / slider.span * slider.last, slider.last);
    }
    return ClampPosition((v - slider.low) / slider.span * slider.last, slider.last);
}

float PanelSliderValue(SettingsField field, int position)
{
    const NumberSlider& slider = SETTINGS_FIELDS[field].slider;
    const double part = static_cast<double>(ClampPosition(position, slider.last)) / slider.last;
    if (slider.mapping == SLIDER_LOGARITHMIC)
    {
        return static_cast<float>(
            RoundToSignificant(slider.low * pow(10.0, part * slider.span), slider.digits));
    }
    const double value = slider.low + part * slider.span;
    return static_cast<float>(floor(value / slider.step + 0.5) * slider.step);
}
