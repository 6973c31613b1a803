// The noise settings as one line of text, for the clipboard: written by Copy,
// read back by Paste, and the numbers of the readout. The form is
//   tessaly look=stone scale=1 lacunarity=1.5 x=0 y=0 z=0 octaves=12345678 seamless=off
// with every number in the shortest form that reads back to the same
// single-precision value.
#pragma once

#include <windows.h>

#include <stddef.h>

#include "picture/scene_settings.h"

// Enough for the shortest form of any float ("-1.17549435e-38") and its NUL.
const size_t FLOAT_TEXT_SIZE = 20;
// The longest line Copy writes is under 170 characters.
const size_t SETTINGS_LINE_SIZE = 192;
// Longer clipboard texts are refused unread.
const size_t SETTINGS_TEXT_LIMIT = 4096;
const size_t SETTINGS_ERROR_SIZE = 96;
// The settings line's first word.
const char* const SETTINGS_WORD = "tessaly";
// How much of a bad token a refusal quotes.
const int QUOTED_TOKEN_CHARS = 20;

// The white space of the C locale (space, tab, CR, LF, VT, FF), whatever
// locale the program runs in.
bool IsWhiteSpace(char c);

// The blanks of one line typed into a field: space and tab.
bool IsSpaceOrTab(char c);

// The fewest significant digits (1 to 9) that read back to exactly value,
// always with '.' as the decimal point. Infinities and NaNs print as "inf"
// and "nan", which the parser refuses.
void FormatShortestFloat(float value, char* strText, size_t textSize);

// Case-blind comparison of ASCII text; the locale plays no part.
bool SameWordIgnoringCase(const char* strFirst, const char* strSecond);

// A plain decimal number: sign, digits with at most one point (at least one
// digit), an optional exponent. Hexadecimal forms, "inf" and "nan", which
// strtof would take, are not numbers here.
bool IsDecimalNumber(const char* strText);

// A number as every field that takes one reads it: a decimal number
// (IsDecimalNumber) that single precision holds, 0 exactly or a float of
// full precision. A number beyond the largest float, or one so small that
// it would become 0 or lose digits as a subnormal, is refused rather than
// silently turned into another. False, *pValue untouched, with the reason
// after "name: " in strError.
bool ReadSingleNumber(const char* strName, const char* strText, float* pValue, char* strError,
                      size_t errorSize);

// "stone", "clouds", "marble", "wood"; NULL for an index that names no look.
const char* SettingsLookName(int textureLook);

// The digits of the switches that are on ("1234" ...), or "none".
void FormatOctaves(const bool* pOctaveEnabled, char* strText, size_t textSize);

// One field's value as the line writes it, after "name=".
void FormatFieldValue(const SceneSettings& settings, SettingsField field, char* strText, size_t textSize);

// The whole line, NUL-terminated and cut to textSize.
void FormatSettingsLine(const SceneSettings& settings, char* strText, size_t textSize);

// Reads a settings line of length characters (it ends earlier at a NUL;
// nothing past either is read) into *pSettings, which holds the current
// values on entry: the fields the line names replace them, the others stay.
// On any fault *pSettings is left as it was, false is returned and strError
// says what was wrong, naming the first bad field. Names and looks are
// matched without regard to case; fields are separated by blanks, tabs or
// line breaks and may come in any order, each at most once. octaves=none
// turns every switch off; seamless is on or off; an empty value is a fault.
bool ParseSettingsLine(const char* pText, size_t length, SceneSettings* pSettings, char* strError,
                       size_t errorSize);
// --help's lines of the fields, each with its start value: a field's own
// words at a column, the numbers side by side on one line.
void FormatFieldsUsage(char* strText, size_t textSize);

// The parser's reason for a text longer than SETTINGS_TEXT_LIMIT, for a
// reader that finds one too long to hand it over.
void FormatTextTooLong(char* strError, size_t errorSize);

// The fields of an export's part of a line, which a line of an exported file
// carries beside the settings: the settings' readers leave them to the
// export's.
enum ExportField
{
    EXPORT_FIELD_SIZE,
    EXPORT_FIELD_MAPS,
    EXPORT_FIELD_NORMAL,
    EXPORT_FIELD_STRENGTH,
    EXPORT_FIELD_DETAIL,
    EXPORT_FIELD_HEIGHT,
    EXPORT_FIELD_COUNT,
};
extern const char* const EXPORT_FIELD_NAMES[EXPORT_FIELD_COUNT];

// The first length characters of strText equal strWord, case-blind.
bool SameWordPrefix(const char* strText, size_t length, const char* strWord);

// The settings line inside an export's line: its export fields (size, maps,
// normal, strength, detail, height) left out, everything else as it stands, so that
// the settings line's parser judges the rest by its own rules. Cut to
// lineSize.
void SettingsPartOfExportLine(const char* strText, char* strLine, size_t lineSize);

// A settings line from outside (the clipboard, a picture's text, a preset's
// line), read as Paste settings reads one: a line of an exported file gives
// its picture's part, and a text of more than SETTINGS_TEXT_LIMIT characters
// is refused as the parser refuses it, never read cut short. The text ends
// at length or at a NUL. Onto *pSettings, which holds the values that a
// field the line leaves out keeps; on a fault it is left as it was and
// strError says why.
bool ParseSettingsOrExportLine(const char* pText, size_t length, SceneSettings* pSettings, char* strError,
                               size_t errorSize);
