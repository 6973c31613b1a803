#include "scene/panel_fields.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "scene/settings_text.h"

namespace
{

// The scale's slider runs over four decades, logarithmically: the picture
// changes alike from 0.02 to 0.04 and from 2 to 4.
const double SCALE_SLIDER_LOW = 0.01;
const double SCALE_SLIDER_DECADES = 4.0;
const int SCALE_SLIDER_LAST = 1000;
// The lacunarity's from just above 1, where the octaves stop adding detail,
// to 4, beyond which they are far apart.
const double LACUNARITY_SLIDER_LOW = 1.01;
const double LACUNARITY_SLIDER_HIGH = 4.0;
const double LACUNARITY_SLIDER_STEP = 0.01;
const int LACUNARITY_SLIDER_LAST = 299;
// An offset's over 16 either side, in the keys' steps of 1/32.
const double OFFSET_SLIDER_REACH = 16.0;
const double OFFSET_SLIDER_STEP = 0.03125;
const int OFFSET_SLIDER_LAST = 1024;

const char* const NUMBER_NAMES[PANEL_NUMBER_COUNT] = {"scale", "lacunarity", "x", "y", "z"};

float* NumberIn(SceneSettings* pSettings, PanelNumber number)
{
    switch (number)
    {
    case PANEL_SCALE:
        return &pSettings->noiseScale;
    case PANEL_LACUNARITY:
        return &pSettings->lacunarity;
    default:
        return &pSettings->noiseOffset[number - PANEL_OFFSET_X];
    }
}

bool IsBlank(char c)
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

int PanelSliderLast(PanelNumber number)
{
    switch (number)
    {
    case PANEL_SCALE:
        return SCALE_SLIDER_LAST;
    case PANEL_LACUNARITY:
        return LACUNARITY_SLIDER_LAST;
    default:
        return OFFSET_SLIDER_LAST;
    }
}

const char* PanelNumberName(PanelNumber number)
{
    return NUMBER_NAMES[number];
}

float PanelNumberValue(const SceneSettings& settings, PanelNumber number)
{
    SceneSettings copy = settings;
    return *NumberIn(&copy, number);
}

void SetPanelNumberValue(SceneSettings* pSettings, PanelNumber number, float value)
{
    *NumberIn(pSettings, number) = value;
}

bool ReadPanelNumber(PanelNumber number, const char* strText, SceneSettings* pSettings, char* strError,
                     size_t errorSize)
{
    const char* pStart = strText;
    while (IsBlank(*pStart))
    {
        pStart++;
    }
    size_t length = strlen(pStart);
    while (length > 0 && IsBlank(pStart[length - 1]))
    {
        length--;
    }
    // A blank inside would end the field in a settings line and start
    // another; in a field it is only a number that is not one.
    for (size_t i = 0; i < length; i++)
    {
        if (IsBlank(pStart[i]))
        {
            snprintf(strError, errorSize, "%s: '%.*s' is not a number", PanelNumberName(number),
                     static_cast<int>(length < 24 ? length : 24), pStart);
            return false;
        }
    }
    // One character more than a line may have, so that a number too long
    // for any line is refused in the line's own words, never cut short.
    char strLine[SETTINGS_TEXT_LIMIT + 2];
    const size_t longest = SETTINGS_TEXT_LIMIT + 1;
    const int lineLength = snprintf(strLine, sizeof(strLine), "tessaly %s=%.*s", PanelNumberName(number),
                                    static_cast<int>(length < longest ? length : longest), pStart);
    if (lineLength < 0)
    {
        snprintf(strError, errorSize, "%s is not a number", PanelNumberName(number));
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

int PanelSliderPosition(PanelNumber number, float value)
{
    const double v = value;
    const int last = PanelSliderLast(number);
    switch (number)
    {
    case PANEL_SCALE:
        if (!(v > SCALE_SLIDER_LOW))
        {
            return 0;
        }
        return ClampPosition(log10(v / SCALE_SLIDER_LOW) / SCALE_SLIDER_DECADES * last, last);
    case PANEL_LACUNARITY:
        return ClampPosition(
            (v - LACUNARITY_SLIDER_LOW) / (LACUNARITY_SLIDER_HIGH - LACUNARITY_SLIDER_LOW) * last, last);
    default:
        return ClampPosition((v + OFFSET_SLIDER_REACH) / (2.0 * OFFSET_SLIDER_REACH) * last, last);
    }
}

float PanelSliderValue(PanelNumber number, int position)
{
    const int last = PanelSliderLast(number);
    const double part = static_cast<double>(ClampPosition(position, last)) / last;
    switch (number)
    {
    case PANEL_SCALE:
        return static_cast<float>(
            RoundToSignificant(SCALE_SLIDER_LOW * pow(10.0, part * SCALE_SLIDER_DECADES), 3));
    case PANEL_LACUNARITY: {
        const double value = LACUNARITY_SLIDER_LOW + part * (LACUNARITY_SLIDER_HIGH - LACUNARITY_SLIDER_LOW);
        return static_cast<float>(floor(value / LACUNARITY_SLIDER_STEP + 0.5) * LACUNARITY_SLIDER_STEP);
    }
    default: {
        const double value = -OFFSET_SLIDER_REACH + part * 2.0 * OFFSET_SLIDER_REACH;
        return static_cast<float>(floor(value / OFFSET_SLIDER_STEP + 0.5) * OFFSET_SLIDER_STEP);
    }
    }
}
