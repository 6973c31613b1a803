// The settings line: the shortest round-trip form of the numbers, the line
// that Copy writes, and its parser, which checks everything before it changes
// anything.
#include "picture/settings_text.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "picture/texture_looks.h"

namespace
{

// The reader and the writer of a field share these words, so what FormatSettingsLine writes reads
// back; the reader ignores their case.
const char* const NO_OCTAVES_TEXT = "none";
const char* const ON_TEXT = "on";
const char* const OFF_TEXT = "off";
// A float needs at most nine significant digits to come back exactly.
const int MAX_FLOAT_DIGITS = 9;
// FLT_MAX written out in full has 39 digits.
const size_t FLOAT_WHOLE_TEXT_SIZE = 48;

// The test is on plain ASCII digits: isdigit would need a cast to unsigned char first, as a
// negative char is outside its domain.
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Bytes other than A to Z come back unchanged, so comparing names does not depend on the locale.
char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the digits before any exponent hold one that is not 0.
bool HasNonZeroDigit(const char* strNumber)
{
    // The digits of the exponent do not count: "0e-50" is a true zero, while "1e-50" is a small
    // number that strtof turns into 0.
    for (const char* p = strNumber; *p && *p != 'e' && *p != 'E'; ++p)
    {
        if (*p >= '1' && *p <= '9')
        {
            return true;
        }
    }
    return false;
}

// The words of the text, split in place: each call returns the next one,
// NUL-terminated, or NULL at the end.
class CWordReader
{
public:
    // The reader keeps a pointer into the caller's buffer and writes into it, so the buffer must
    // be writable and outlive the words.
    explicit CWordReader(char* strText) : m_p(strText) {}

    char* Next()
    {
        while (*m_p && IsWhiteSpace(*m_p))
        {
            ++m_p;
        }
        if (*m_p == '\0')
        {
            return NULL;
        }
        char* pWord = m_p;
        while (*m_p && !IsWhiteSpace(*m_p))
        {
            ++m_p;
        }
        // Only a blank is overwritten and stepped over. At the end of the text m_p stays on the
        // NUL, so the next call returns NULL instead of reading past the buffer.
        if (*m_p)
        {
            *m_p++ = '\0';
        }
        return pWord;
    }

private:
    char* m_p;
};

bool ReadLook(const FieldDescriptor&, const char* strValue, SceneSettings* pSettings, char* strError,
              size_t errorSize)
{
    for (int k = 0; k < TEXTURE_LOOK_COUNT; ++k)
    {
        // What is stored is the position in TEXTURE_LOOKS, not the name, so the order of that
        // table decides the meaning of textureLook.
        if (SameWordIgnoringCase(strValue, TEXTURE_LOOKS[k].name))
        {
            pSettings->textureLook = k;
            return true;
        }
    }
    snprintf(strError, errorSize, "unknown look '%.*s'", QUOTED_TOKEN_CHARS, strValue);
    return false;
}

void WriteLook(const FieldDescriptor&, const SceneSettings& settings, char* strText, size_t textSize)
{
    // An index that belongs to no look gives NULL, which must not reach %s; the line then names a
    // look that can be written.
    const char* strLook = SettingsLookName(settings.textureLook);
    snprintf(strText, textSize, "%s", strLook ? strLook : "stone");
}

// Every look's name: "stone, clouds, marble or wood".
void WriteLookUsage(const FieldDescriptor&, char* strText, size_t textSize)
{
    size_t used = 0;
    strText[0] = '\0';
    for (int k = 0; k < TEXTURE_LOOK_COUNT && used < textSize; ++k)
    {
        // With four looks the separators are nothing, ", ", ", " and " or ".
        const char* strBefore = k == 0 ? "" : (k + 1 == TEXTURE_LOOK_COUNT ? " or " : ", ");
        const int nWritten =
            snprintf(strText + used, textSize - used, "%s%s", strBefore, TEXTURE_LOOKS[k].name);
        // snprintf returns the length the whole text would have had, so used can pass textSize.
        // The loop's condition then stops before textSize - used could wrap round.
        used += nWritten > 0 ? static_cast<size_t>(nWritten) : 0;
    }
}

bool ReadNumber(const FieldDescriptor& field, const char* strValue, SceneSettings* pSettings, char* strError,
                size_t errorSize)
{
    float value = 0.0f;
    if (!ReadSingleNumber(field.name, strValue, &value, strError, errorSize))
    {
        return false;
    }
    // A field whose lowest is -FLT_MAX passes this for every finite value, so its NULL belowWords
    // is not printed. For the lacunarity, "1" lies below 1 + FLT_EPSILON and is refused with "is
    // not above 1".
    if (value < field.lowest)
    {
        snprintf(strError, errorSize, "%s: '%.*s' %s", field.name, QUOTED_TOKEN_CHARS, strValue,
                 field.belowWords);
        return false;
    }
    field.of(*pSettings) = value;
    return true;
}

void WriteNumber(const FieldDescriptor& field, const SceneSettings& settings, char* strText, size_t textSize)
{
    // The descriptor's accessor takes a non-const reference, so the value of const settings is
    // read through a copy.
    SceneSettings copy = settings;
    FormatShortestFloat(field.of(copy), strText, textSize);
}

bool ReadOctaves(const FieldDescriptor& field, const char* strValue, SceneSettings* pSettings, char* strError,
                 size_t errorSize)
{
    // The switches are collected here first, so a bad digit halfway leaves *pSettings alone. The
    // value replaces all nine: "135" turns on the first, third and fifth and turns the others off.
    bool enabled[OCTAVE_SWITCHES] = {};
    if (!SameWordIgnoringCase(strValue, NO_OCTAVES_TEXT))
    {
        for (const char* p = strValue; *p; ++p)
        {
            // This check also bounds the index below: '1' to '9' give 0 to 8, the whole of
            // enabled.
            if (*p < '1' || *p > '9')
            {
                snprintf(strError, errorSize, "%s: '%c' is not a digit 1 to 9", field.name, *p);
                return false;
            }
            bool& bOn = enabled[*p - '1'];
            // A digit already set is a fault, not a toggle: "131" is refused at its second 1.
            if (bOn)
            {
                snprintf(strError, errorSize, "%s: %c appears twice", field.name, *p);
                return false;
            }
            bOn = true;
        }
    }
    memcpy(pSettings->octaveEnabled, enabled, sizeof(enabled));
    return true;
}

void WriteOctaves(const FieldDescriptor&, const SceneSettings& settings, char* strText, size_t textSize)
{
    FormatOctaves(settings.octaveEnabled, strText, textSize);
}

bool ReadFlag(const FieldDescriptor& field, const char* strValue, SceneSettings* pSettings, char* strError,
              size_t errorSize)
{
    if (SameWordIgnoringCase(strValue, ON_TEXT) || SameWordIgnoringCase(strValue, OFF_TEXT))
    {
        // The value is one of the two words by now, so comparing with "on" alone decides it.
        field.flagOf(*pSettings) = SameWordIgnoringCase(strValue, ON_TEXT);
        return true;
    }
    snprintf(strError, errorSize, "%s: '%.*s' is not on or off", field.name, QUOTED_TOKEN_CHARS, strValue);
    return false;
}

void WriteFlag(const FieldDescriptor& field, const SceneSettings& settings, char* strText, size_t textSize)
{
    SceneSettings copy = settings;
    snprintf(strText, textSize, "%s", field.flagOf(copy) ? ON_TEXT : OFF_TEXT);
}

// The field's own words in --help.
void WriteUsageWords(const FieldDescriptor& field, char* strText, size_t textSize)
{
    snprintf(strText, textSize, "%s", field.usageWords ? field.usageWords : "");
}

// Each kind's reading and writing in the line, in the order of FieldKind;
// a kind without usage words goes on one line of --help with its
// neighbours of the same kind.
struct FieldKindText
{
    bool (*read)(const FieldDescriptor& field, const char* strValue, SceneSettings* pSettings, char* strError,
                 size_t errorSize);
    void (*write)(const FieldDescriptor& field, const SceneSettings& settings, char* strText,
                  size_t textSize);
    void (*usage)(const FieldDescriptor& field, char* strText, size_t textSize);
};
// The table is indexed by FieldDescriptor::kind, so a kind added or moved in the enum needs its
// row at the same place here.
const FieldKindText FIELD_KIND_TEXTS[FIELD_KIND_COUNT] = {
    {ReadLook, WriteLook, WriteLookUsage},
    {ReadNumber, WriteNumber, NULL},
    {ReadOctaves, WriteOctaves, WriteUsageWords},
    {ReadFlag, WriteFlag, WriteUsageWords},
};
// Enough for any field's value: a number, the longest look, all octaves.
const size_t FIELD_TEXT_SIZE = FLOAT_TEXT_SIZE;
// The column of --help where a field's words begin, after two blanks.
const int USAGE_COLUMN = 19;

// One field's value into settings; false with the message on a fault.
bool ParseFieldValue(SettingsField field, const char* strValue, SceneSettings* pSettings, char* strError,
                     size_t errorSize)
{
    const FieldDescriptor& descriptor = SETTINGS_FIELDS[field];
    // An empty value is stopped before the kind's reader sees it. ReadOctaves would find no digits
    // in "octaves=" and turn every octave off without a word; the hint names "none" for that.
    if (*strValue == '\0')
    {
        snprintf(strError, errorSize, "%s has no value%s", descriptor.name, descriptor.emptyHint);
        return false;
    }
    return FIELD_KIND_TEXTS[descriptor.kind].read(descriptor, strValue, pSettings, strError, errorSize);
}

} // namespace

// CWordReader and SettingsPartOfExportLine both split by this set, so they agree on where a word
// ends.
bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool IsSpaceOrTab(char c)
{
    return c == ' ' || c == '\t';
}

bool SameWordIgnoringCase(const char* strFirst, const char* strSecond)
{
    for (; *strFirst && *strSecond; ++strFirst, ++strSecond)
    {
        if (AsciiLower(*strFirst) != AsciiLower(*strSecond))
        {
            return false;
        }
    }
    // The loop ends when either word does; they match only if both ended. "on" against "one"
    // compares the NUL with 'e' and fails.
    return *strFirst == *strSecond;
}

// Checks the form before strtof, which would also take "inf", "nan", hexadecimal, leading blanks
// or a number followed by other text. An optional sign, digits with at most one point and an
// optional exponent are accepted.
bool IsDecimalNumber(const char* strText)
{
    const char* p = strText;
    if (*p == '+' || *p == '-')
    {
        ++p;
    }
    int nDigits = 0;
    while (IsDigit(*p))
    {
        ++p;
        ++nDigits;
    }
    if (*p == '.')
    {
        ++p;
        while (IsDigit(*p))
        {
            ++p;
            ++nDigits;
        }
    }
    // The digits on both sides of the point are counted together, so "5." and ".5" pass but "."
    // and "-" do not.
    if (nDigits == 0)
    {
        return false;
    }
    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
        {
            ++p;
        }
        // An exponent without digits is refused: strtof would read "1e+" as 1 and ignore the rest.
        if (!IsDigit(*p))
        {
            return false;
        }
        while (IsDigit(*p))
        {
            ++p;
        }
    }
    return *p == '\0';
}

// Tells apart three faults: not a number, too large and too small. *pValue is written only on
// success.
bool ReadSingleNumber(const char* strName, const char* strText, float* pValue, char* strError,
                      size_t errorSize)
{
    if (!IsDecimalNumber(strText))
    {
        snprintf(strError, errorSize, "%s: '%.*s' is not a number", strName, QUOTED_TOKEN_CHARS, strText);
        return false;
    }
    const float value = strtof(strText, NULL);
    // A number too large comes back as infinity: "1e39" is refused here, "3e38" is not.
    if (!isfinite(value))
    {
        snprintf(strError, errorSize, "%s: '%.*s' is beyond single precision", strName, QUOTED_TOKEN_CHARS,
                 strText);
        return false;
    }
    // A 0 that came from digits other than zeros was a number too small for
    // any float; a subnormal keeps only some of its digits.
    if (fpclassify(value) == FP_SUBNORMAL || (value == 0.0f && HasNonZeroDigit(strText)))
    {
        // "1e-50" arrives here as 0 with a digit 1, and "1e-40" as a subnormal; "0.00" is a true
        // zero and passes.
        snprintf(strError, errorSize, "%s: '%.*s' is too small for single precision", strName,
                 QUOTED_TOKEN_CHARS, strText);
        return false;
    }
    *pValue = value;
    return true;
}

void FormatShortestFloat(float value, char* strText, size_t textSize)
{
    if (textSize == 0)
    {
        return;
    }
    // These have no digits to round-trip. The text drops the sign of an infinity, and
    // ReadSingleNumber refuses both words.
    if (!isfinite(value))
    {
        snprintf(strText, textSize, "%s", isnan(value) ? "nan" : "inf");
        return;
    }
    char strTry[FLOAT_TEXT_SIZE];
    for (int nDigits = 1; nDigits <= MAX_FLOAT_DIGITS; ++nDigits)
    {
        snprintf(strTry, sizeof(strTry), "%.*g", nDigits, static_cast<double>(value));
        // A locale with a decimal comma would break the round trip.
        for (char* p = strTry; *p; ++p)
        {
            if (*p == ',')
            {
                *p = '.';
            }
        }
        // Nine digits are accepted without the comparison's consent, so the loop leaves a usable
        // text in strTry in any case.
        if (SameFloatBits(strtof(strTry, NULL), value) || nDigits == MAX_FLOAT_DIGITS)
        {
            break;
        }
    }
    // %g writes 100 as "1e+02"; the whole number is shorter there and, being
    // the float's exact value, reads back as well.
    if (strchr(strTry, 'e') != NULL && fabsf(value) >= 1.0f)
    {
        // 100 becomes "100" instead of "1e+02". 10000 ties with "1e+04" at five characters and is
        // written whole, while 100000 is one longer and stays "1e+05". Values below 1 are kept
        // out, since "%.0f" would round them to a whole number.
        char strWhole[FLOAT_WHOLE_TEXT_SIZE];
        snprintf(strWhole, sizeof(strWhole), "%.0f", static_cast<double>(value));
        if (strlen(strWhole) <= strlen(strTry) && SameFloatBits(strtof(strWhole, NULL), value))
        {
            snprintf(strTry, sizeof(strTry), "%s", strWhole);
        }
    }
    snprintf(strText, textSize, "%s", strTry);
}

const char* SettingsLookName(int textureLook)
{
    const TextureLook* pLook = FindTextureLook(textureLook);
    return pLook ? pLook->name : NULL;
}

void FormatOctaves(const bool* pOctaveEnabled, char* strText, size_t textSize)
{
    if (textSize == 0)
    {
        return;
    }
    size_t n = 0;
    // The condition keeps one character back for the NUL. Switch k is written as digit k + 1, so
    // the start settings give "12345678".
    for (int k = 0; k < OCTAVE_SWITCHES && n + 1 < textSize; ++k)
    {
        if (pOctaveEnabled[k])
        {
            strText[n++] = static_cast<char>('1' + k);
        }
    }
    strText[n] = '\0';
    // An empty value would be refused when the line is read back, so no octaves needs a word of
    // its own.
    if (n == 0)
    {
        snprintf(strText, textSize, "%s", NO_OCTAVES_TEXT);
    }
}

void FormatFieldValue(const SceneSettings& settings, SettingsField field, char* strText, size_t textSize)
{
    const FieldDescriptor& descriptor = SETTINGS_FIELDS[field];
    FIELD_KIND_TEXTS[descriptor.kind].write(descriptor, settings, strText, textSize);
}

void FormatSettingsLine(const SceneSettings& settings, char* strText, size_t textSize)
{
    // Written whole first, so that a short textSize cuts the line as one
    // snprintf of it would.
    char strLine[2 * SETTINGS_LINE_SIZE];
    int nLength = snprintf(strLine, sizeof(strLine), "%s", SETTINGS_WORD);
    for (int index = 0; index < FIELD_COUNT; ++index)
    {
        char strValue[FIELD_TEXT_SIZE];
        FormatFieldValue(settings, static_cast<SettingsField>(index), strValue, sizeof(strValue));
        const size_t used = nLength > 0 ? static_cast<size_t>(nLength) : 0;
        // nLength counts what the line would have needed, so it may exceed the buffer; the test
        // comes before the unsigned subtraction, which would wrap.
        if (used < sizeof(strLine))
        {
            nLength += snprintf(strLine + used, sizeof(strLine) - used, " %s=%s", SETTINGS_FIELDS[index].name,
                                strValue);
        }
    }
    snprintf(strText, textSize, "%s", strLine);
}

void FormatFieldsUsage(char* strText, size_t textSize)
{
    if (textSize == 0)
    {
        return;
    }
    strText[0] = '\0';
    const SceneSettings start = StartSceneSettings();
    size_t used = 0;
    for (int index = 0; index < FIELD_COUNT && used < textSize; ++index)
    {
        const FieldDescriptor& field = SETTINGS_FIELDS[index];
        const FieldKindText& kind = FIELD_KIND_TEXTS[field.kind];
        char strStart[FIELD_TEXT_SIZE + 32];
        char strValue[FIELD_TEXT_SIZE];
        // The values come from StartSceneSettings through the line's own writer, so the help shows
        // what a new scene really has, in a form the parser reads.
        FormatFieldValue(start, static_cast<SettingsField>(index), strValue, sizeof(strValue));
        snprintf(strStart, sizeof(strStart), "%s=%s", field.name, strValue);
        int nWritten = 0;
        if (kind.usage)
        {
            char strWords[SETTINGS_ERROR_SIZE];
            kind.usage(field, strWords, sizeof(strWords));
            // The assignment is padded to USAGE_COLUMN so that the words line up: "seamless=off"
            // has 12 characters and gets 7 blanks after it.
            nWritten =
                snprintf(strText + used, textSize - used, "  %-*s%s\n", USAGE_COLUMN, strStart, strWords);
        }
        else
        {
            // Beside the field before it when that is of the same kind.
            const bool bFirst = index == 0 || SETTINGS_FIELDS[index - 1].kind != field.kind;
            // Neighbours in SETTINGS_FIELDS of the same kind share a line: scale to z give "
            // scale=1 lacunarity=1.5 x=0 y=0 z=0". Moving another kind between them would split
            // it.
            const bool bLast = index + 1 == FIELD_COUNT || SETTINGS_FIELDS[index + 1].kind != field.kind;
            nWritten = snprintf(strText + used, textSize - used, "%s%s%s", bFirst ? "  " : " ", strStart,
                                bLast ? "\n" : "");
        }
        used += nWritten > 0 ? static_cast<size_t>(nWritten) : 0;
    }
}

void FormatTextTooLong(char* strError, size_t errorSize)
{
    snprintf(strError, errorSize, "the text is longer than %u characters",
             static_cast<unsigned>(SETTINGS_TEXT_LIMIT));
}

// Copies the text, splits the copy into words and applies each name=value to a working copy of the
// settings. Fields may come in any order, and those left out keep their value from *pSettings.
bool ParseSettingsLine(const char* pText, size_t length, SceneSettings* pSettings, char* strError,
                       size_t errorSize)
{
    size_t n = 0;
    // Counting stops one character past the limit, which is enough to know the text is too long.
    // pText needs no NUL within length, and a NULL counts as empty.
    while (pText && n < length && n <= SETTINGS_TEXT_LIMIT && pText[n] != '\0')
    {
        ++n;
    }
    if (n > SETTINGS_TEXT_LIMIT)
    {
        FormatTextTooLong(strError, errorSize);
        return false;
    }
    char strText[SETTINGS_TEXT_LIMIT + 1];
    if (n > 0)
    {
        memcpy(strText, pText, n);
    }
    strText[n] = '\0';

    CWordReader words(strText);
    const char* strFirst = words.Next();
    if (strFirst == NULL)
    {
        snprintf(strError, errorSize, "the text is empty");
        return false;
    }
    if (!SameWordIgnoringCase(strFirst, SETTINGS_WORD))
    {
        snprintf(strError, errorSize, "the text does not start with %s", SETTINGS_WORD);
        return false;
    }

    // The fields go into a copy that is stored only after the last check, so a fault in the third
    // field also discards the first two.
    SceneSettings work = *pSettings;
    bool seen[FIELD_COUNT] = {};
    int nFields = 0;
    for (char* strWord = words.Next(); strWord != NULL; strWord = words.Next())
    {
        // The first '=' splits the word, so "x=1=2" has the value "1=2" and fails as a number.
        // Blanks around the sign are not allowed: "x = 1" fails at the word "x".
        char* pEquals = strchr(strWord, '=');
        if (pEquals == NULL)
        {
            snprintf(strError, errorSize, "'%.*s' is not name=value", QUOTED_TOKEN_CHARS, strWord);
            return false;
        }
        *pEquals = '\0';
        int nField = 0;
        while (nField < FIELD_COUNT && !SameWordIgnoringCase(strWord, SETTINGS_FIELDS[nField].name))
        {
            ++nField;
        }
        if (nField == FIELD_COUNT)
        {
            snprintf(strError, errorSize, "unknown field '%.*s'", QUOTED_TOKEN_CHARS, strWord);
            return false;
        }
        // Names are matched without regard to case, so "x=1 X=2" is a repeat too.
        if (seen[nField])
        {
            snprintf(strError, errorSize, "%s is given twice", SETTINGS_FIELDS[nField].name);
            return false;
        }
        seen[nField] = true;
        if (!ParseFieldValue(static_cast<SettingsField>(nField), pEquals + 1, &work, strError, errorSize))
        {
            return false;
        }
        ++nFields;
    }
    // The opening word alone would otherwise succeed and change nothing.
    if (nFields == 0)
    {
        snprintf(strError, errorSize, "no fields after %s", SETTINGS_WORD);
        return false;
    }
    *pSettings = work;
    return true;
}

// Words with these names are dropped before parsing, so none of them may also be the name of an
// entry in SETTINGS_FIELDS.
const char* const EXPORT_FIELD_NAMES[EXPORT_FIELD_COUNT] = {"size",     "maps",   "normal",
                                                            "strength", "detail", "height"};

// The first length characters must equal the whole of strWord, not merely begin it. They are
// copied because SameWordIgnoringCase needs a NUL after them; strName must stay longer than the
// longest export field name.
bool SameWordPrefix(const char* strText, size_t length, const char* strWord)
{
    char strName[32];
    if (length >= sizeof(strName))
    {
        return false;
    }
    memcpy(strName, strText, length);
    strName[length] = '\0';
    return SameWordIgnoringCase(strName, strWord);
}

// Copies the words that are not export fields, joined by single blanks: "scale=2 size=512 x=1"
// becomes "scale=2 x=1". Unknown or malformed words are kept, so ParseSettingsLine can report
// them.
void SettingsPartOfExportLine(const char* strText, char* strLine, size_t lineSize)
{
    if (lineSize == 0)
    {
        return;
    }
    size_t used = 0;
    strLine[0] = '\0';
    const char* p = strText;
    while (*p)
    {
        while (*p && IsWhiteSpace(*p))
        {
            ++p;
        }
        const char* strToken = p;
        while (*p && !IsWhiteSpace(*p))
        {
            ++p;
        }
        const size_t tokenLength = static_cast<size_t>(p - strToken);
        // Blanks at the end of the text lead here, with no word after them.
        if (tokenLength == 0)
        {
            break;
        }
        bool bExportField = false;
        for (const char* strName : EXPORT_FIELD_NAMES)
        {
            const size_t nameLength = strlen(strName);
            // The length test keeps the look at strToken[nameLength] inside the word. "sizes=1"
            // has an 's' where '=' must be, so it is kept and later refused as unknown.
            bExportField = bExportField || (tokenLength > nameLength && strToken[nameLength] == '=' &&
                                            SameWordPrefix(strToken, nameLength, strName));
        }
        // The 2 is for a joining blank and the NUL. A word that does not fit is left out whole,
        // not cut into a different value.
        if (!bExportField && used + tokenLength + 2 <= lineSize)
        {
            used += static_cast<size_t>(snprintf(strLine + used, lineSize - used, "%s%.*s", used ? " " : "",
                                                 static_cast<int>(tokenLength), strToken));
        }
    }
}

// Reads the settings out of either kind of line. The values of export fields are dropped
// unchecked, and a line with nothing else after its first word fails for having no fields.
bool ParseSettingsOrExportLine(const char* pText, size_t length, SceneSettings* pSettings, char* strError,
                               size_t errorSize)
{
    size_t n = 0;
    while (pText != NULL && n < length && n <= SETTINGS_TEXT_LIMIT && pText[n] != '\0')
    {
        ++n;
    }
    if (n > SETTINGS_TEXT_LIMIT)
    {
        // The limit applies to the text with its export fields still in it; the other parser is
        // called here for its message.
        return ParseSettingsLine(pText, length, pSettings, strError, errorSize);
    }
    // Room for every word of the text: none is left out for its length.
    char strText[SETTINGS_TEXT_LIMIT + 1];
    // memcpy must not be given NULL even for zero bytes, so an empty string stands in.
    memcpy(strText, pText != NULL ? pText : "", n);
    strText[n] = '\0';
    // SettingsPartOfExportLine reserves a blank even before the first word, so a single word of
    // SETTINGS_TEXT_LIMIT characters needs the limit plus 2.
    char strLine[SETTINGS_TEXT_LIMIT + 2];
    SettingsPartOfExportLine(strText, strLine, sizeof(strLine));
    return ParseSettingsLine(strLine, strlen(strLine), pSettings, strError, errorSize);
}
