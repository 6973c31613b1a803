// The command line's export: every argument checked, in order, before
// anything is written, and the settings fields handed to the settings line's
// own parser so that the two never disagree.
#include "export/export_request.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "export/export_maps.h"
#include "picture/settings_text.h"

// ParseSize takes a size by looking it up here. The usage text and ParseSize's refusal spell the
// same list out by hand, so a change here has to be made in both, and a size of five digits would
// also need ParseSize's length limit raised.
const int EXPORT_SIZES[] = {128, 256, 512, 1024, 2048, 4096};
const int EXPORT_SIZE_COUNT = sizeof(EXPORT_SIZES) / sizeof(EXPORT_SIZES[0]);

namespace
{

const char* const EXPORT_USAGE_HEAD_TEXT =
    "usage: tessaly.exe export FILE.png [preset=NAME] [name=value ...]\n"
    "Writes the texture as PNG without opening a window: FILE.png the colour map,\n"
    "FILE_height.png and FILE_normal.png the height and normal maps. Without\n"
    "arguments the program opens its window; --help, -h or /? prints this.\n"
    "preset=NAME starts from a preset of Texture > Presets (the built-in ones and\n"
    "the user's); the fields change it. Fields, each at most once, with their\n"
    "defaults:\n";
// After the settings line's fields, which their table writes.
const char* const EXPORT_USAGE_FIELDS_TEXT =
    "  size=1024          128, 256, 512, 1024, 2048 or 4096 texels a side\n"
    "  maps=colour        any of colour, height and normal, joined by commas\n"
    "  normal=up          the normal map's green: up (OpenGL) or down (DirectX)\n"
    "  strength=0.25      the normal map's height range as a fraction of the width,\n"
    "                     above 0 and at most 100\n"
    "  detail=texel       texel (detail down to each texel) or screen (the window's)\n"
    "  height=look        the height map: look (its own value) or noise (the sum)\n"
    "look to seamless are the settings line's fields: a line from Texture > Copy\n"
    "can follow FILE.png as it is.\n"
    "Exit codes: 0 written, 1 the export failed, 2 bad arguments.\n"
    "Example:\n"
    "  tessaly.exe export \"C:\\My textures\\wood.png\" preset=wood maps=colour,normal\n";
// The whole of --help is under 1500 characters.
const size_t EXPORT_USAGE_SIZE = 4096;

// Joins the two fixed texts around the settings fields' own table, so a field added to that table
// shows up in --help by itself. It runs during start-up, so it may rely on constants but not on
// objects that other files build at start-up.
const char* MakeUsageText()
{
    // Static because EXPORT_USAGE_TEXT keeps the returned pointer for the whole run; a second call
    // would write the same buffer again.
    static char strUsage[EXPORT_USAGE_SIZE];
    char strFields[EXPORT_USAGE_SIZE];
    FormatFieldsUsage(strFields, sizeof(strFields));
    snprintf(strUsage, sizeof(strUsage), "%s%s%s", EXPORT_USAGE_HEAD_TEXT, strFields,
             EXPORT_USAGE_FIELDS_TEXT);
    return strUsage;
}

} // namespace

// Built when the program starts, from SETTINGS_FIELDS, whose entries are
// filled in before any code runs.
const char* const EXPORT_USAGE_TEXT = MakeUsageText();

namespace
{

const char* const EXPORT_COMMAND = "export";
// A word of the command line alone: no file's line holds it.
const char* const PRESET_ARGUMENT_NAME = "preset";
// These are tested before the check for a leading '-', which would otherwise refuse --help and -h
// as unknown options.
const char* const HELP_WORDS[] = {"--help", "-h", "/?"};
const char* const PNG_EXTENSION = ".png";
// How much of a path too long to use the message quotes.
const int QUOTED_PATH_CHARS = 40;

// One word of a field's value and the enum value it stands for, held as an int so that one set of
// templates serves every table. ParseExportField casts the int back, so a table must hold values
// of one enum alone. FormatChoices relies on the member being called name, as it is in ExportMap.
struct NamedValue
{
    const char* name;
    int value;
};
// This table and the two below are read both ways: from word to value when parsing, from value to
// word in FormatExportLine. A new value needs its entry here to be accepted and to be written
// back.
const NamedValue NORMAL_GREEN_NAMES[] = {
    {"up", NORMAL_MAP_GREEN_UP},
    {"down", NORMAL_MAP_GREEN_DOWN},
};
const NamedValue DETAIL_NAMES[] = {
    {"texel", EXPORT_DETAIL_TEXEL},
    {"screen", EXPORT_DETAIL_SCREEN},
};
const NamedValue HEIGHT_NAMES[] = {
    {"look", EXPORT_HEIGHT_LOOK},
    {"noise", EXPORT_HEIGHT_NOISE},
};

// A colon is left out on purpose: the callers test it themselves, since ExportMapPath takes it as
// a drive's mark at the second character alone.
bool IsFolderSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool IsHelpWord(const char* strArgument)
{
    for (const char* strHelp : HELP_WORDS)
    {
        if (SameWordIgnoringCase(strArgument, strHelp))
        {
            return true;
        }
    }
    return false;
}

// NAME=VALUE with no path character in NAME; *pNameLength is NAME's length.
bool IsField(const char* strArgument, size_t* pNameLength)
{
    // Whichever comes first decides: "size=512" is a field with a name of 4 characters, while
    // "C:\a=b.png" meets the colon first and is a file. A bare "a=b.png" therefore counts as a
    // field, and ".\a=b.png" is the way to name that file.
    for (const char* p = strArgument; *p; ++p)
    {
        if (*p == '=')
        {
            *pNameLength = static_cast<size_t>(p - strArgument);
            return true;
        }
        if (IsFolderSeparator(*p) || *p == ':')
        {
            return false;
        }
    }
    // Without an '=' the argument is no field, and *pNameLength is left as it was.
    return false;
}

// The way back from a value to its word. A value that no entry holds gives an empty string, not
// NULL, so the result can go straight to a %s.
template <size_t N> const char* NameOfValue(const NamedValue (&names)[N], int value)
{
    for (const NamedValue& entry : names)
    {
        if (entry.value == value)
        {
            return entry.name;
        }
    }
    return "";
}

// "colour, height or normal", "up or down": every name of a table (of maps
// or of named values), for a refusal of its field.
template <class Entry, size_t N> void FormatChoices(const Entry (&table)[N], char* strText, size_t textSize)
{
    // snprintf returns the length it wanted to write, so used can pass textSize when the text is
    // cut. The loop's test on used then stops it before textSize - used could wrap round to a huge
    // size.
    size_t used = 0;
    strText[0] = '\0';
    for (size_t i = 0; i < N && used < textSize; i++)
    {
        // Three names join as "", ", " and " or ", giving "colour, height or normal"; with two,
        // the second is already the last, giving "up or down".
        const char* strJoin = i == 0 ? "" : (i + 1 == N ? " or " : ", ");
        const int nWritten = snprintf(strText + used, textSize - used, "%s%s", strJoin, table[i].name);
        used += nWritten > 0 ? static_cast<size_t>(nWritten) : 0;
    }
}

// *pValue is written on a match alone, so the caller's value survives a word that is not in the
// table.
template <size_t N> bool FindNamedValue(const NamedValue (&names)[N], const char* strWord, int* pValue)
{
    for (const NamedValue& entry : names)
    {
        if (SameWordIgnoringCase(strWord, entry.name))
        {
            *pValue = entry.value;
            return true;
        }
    }
    return false;
}

// strValue as one of the names, or false with "FIELD: 'VALUE' is not A or B".
template <size_t N>
bool ParseNamedValue(ExportField field, const NamedValue (&names)[N], const char* strValue, int* pValue,
                     char* strError, size_t errorSize)
{
    if (FindNamedValue(names, strValue, pValue))
    {
        return true;
    }
    char strChoices[64];
    FormatChoices(names, strChoices, sizeof(strChoices));
    snprintf(strError, errorSize, "%s: '%.*s' is not %s", EXPORT_FIELD_NAMES[field], QUOTED_TOKEN_CHARS,
             strValue, strChoices);
    return false;
}

bool ParseSize(const char* strValue, ExportRequest* pRequest, char* strError, size_t errorSize)
{
    // Only plain digits: "1e3" or "+512" would be numbers, not a size.
    bool bDigits = *strValue != '\0' && strlen(strValue) <= 4;
    // The limit of four characters keeps the number within what atoi can hold, and the loop ends
    // at the first character that is no digit.
    for (const char* p = strValue; *p && bDigits; ++p)
    {
        bDigits = *p >= '0' && *p <= '9';
    }
    if (bDigits)
    {
        const int nSize = atoi(strValue);
        for (int k = 0; k < EXPORT_SIZE_COUNT; ++k)
        {
            // The test of the first character refuses "0512", which atoi would read as 512 and
            // find in the list.
            if (EXPORT_SIZES[k] == nSize && strValue[0] != '0')
            {
                pRequest->size = nSize;
                return true;
            }
        }
    }
    snprintf(strError, errorSize, "size: '%.*s' is not 128, 256, 512, 1024, 2048 or 4096", QUOTED_TOKEN_CHARS,
             strValue);
    return false;
}

// Walks the list comma by comma and gathers one flag for each entry. For "colour,normal" the first
// pass takes 6 characters up to the comma, the second takes the rest, finds no comma and ends the
// loop. The request is written after the last entry passed, so a refused list leaves its maps as
// they were.
bool ParseMaps(const char* strValue, ExportRequest* pRequest, char* strError, size_t errorSize)
{
    DWORD dwMaps = 0;
    const char* p = strValue;
    for (;;)
    {
        const char* pEnd = strchr(p, ',');
        const size_t length = pEnd ? static_cast<size_t>(pEnd - p) : strlen(p);
        // Catches a leading comma, two in a row and a trailing one: after "colour," p stands on
        // the terminator and the length is 0.
        if (length == 0)
        {
            snprintf(strError, errorSize, "maps: '%.*s' has an empty entry", QUOTED_TOKEN_CHARS, strValue);
            return false;
        }
        DWORD dwMap = 0;
        for (const ExportMap& map : EXPORT_MAPS)
        {
            if (SameWordPrefix(p, length, map.name))
            {
                dwMap = map.flag;
            }
        }
        // Zero serves as "no match", so every entry of EXPORT_MAPS needs a flag other than 0.
        if (dwMap == 0)
        {
            char strChoices[64];
            FormatChoices(EXPORT_MAPS, strChoices, sizeof(strChoices));
            // The precision is the entry's own length, since p runs on into the entries after it;
            // it is capped so that a long word cannot fill the message.
            snprintf(strError, errorSize, "maps: '%.*s' is not %s",
                     static_cast<int>(length < QUOTED_TOKEN_CHARS ? length : QUOTED_TOKEN_CHARS), p,
                     strChoices);
            return false;
        }
        if (dwMaps & dwMap)
        {
            snprintf(strError, errorSize, "maps: %.*s appears twice", static_cast<int>(length), p);
            return false;
        }
        dwMaps |= dwMap;
        if (!pEnd)
        {
            break;
        }
        p = pEnd + 1;
    }
    pRequest->maps = dwMaps;
    return true;
}

bool ParseStrength(const char* strValue, ExportRequest* pRequest, char* strError, size_t errorSize)
{
    float fStrength = 0.0f;
    if (!ReadSingleNumber("strength", strValue, &fStrength, strError, errorSize))
    {
        return false;
    }
    // A flat normal map (0), one turned inside out (below 0) or one of
    // nothing but walls (far above 100) is no bump anyone asks for.
    if (!(fStrength > 0.0f && fStrength <= MAX_NORMAL_STRENGTH))
    {
        // The condition is written as a negated range so that a NaN, which fails both comparisons,
        // ends up here too. The message gives the upper limit as a plain 100, which has to agree
        // with MAX_NORMAL_STRENGTH.
        snprintf(strError, errorSize, "strength: '%.*s' is not above 0 and at most 100", QUOTED_TOKEN_CHARS,
                 strValue);
        return false;
    }
    pRequest->normalStrength = fStrength;
    return true;
}

// Shared by the command line and ReadExportFieldsOfLine, which both pass the text after the '='.
// The request changes on success alone: each branch checks its value completely before storing it.
bool ParseExportField(ExportField field, const char* strValue, ExportRequest* pRequest, char* strError,
                      size_t errorSize)
{
    if (*strValue == '\0')
    {
        snprintf(strError, errorSize, "%s has no value", EXPORT_FIELD_NAMES[field]);
        return false;
    }
    int nValue = 0;
    switch (field)
    {
    case EXPORT_FIELD_SIZE:
        return ParseSize(strValue, pRequest, strError, errorSize);
    case EXPORT_FIELD_MAPS:
        return ParseMaps(strValue, pRequest, strError, errorSize);
    case EXPORT_FIELD_STRENGTH:
        return ParseStrength(strValue, pRequest, strError, errorSize);
    case EXPORT_FIELD_NORMAL:
        if (!ParseNamedValue(field, NORMAL_GREEN_NAMES, strValue, &nValue, strError, errorSize))
        {
            return false;
        }
        pRequest->normalGreen = static_cast<NormalMapGreen>(nValue);
        return true;
    case EXPORT_FIELD_DETAIL:
        if (!ParseNamedValue(field, DETAIL_NAMES, strValue, &nValue, strError, errorSize))
        {
            return false;
        }
        pRequest->detail = static_cast<ExportDetail>(nValue);
        return true;
    case EXPORT_FIELD_HEIGHT:
        if (!ParseNamedValue(field, HEIGHT_NAMES, strValue, &nValue, strError, errorSize))
        {
            return false;
        }
        pRequest->height = static_cast<ExportHeight>(nValue);
        return true;
    // Both callers pass an index they found in EXPORT_FIELD_NAMES, so the cases above cover them.
    // A new field needs its own case, as this branch returns false without writing a message.
    default:
        return false;
    }
}

// The settings fields of the arguments so far, as one settings line.
class CSettingsFields
{
public:
    // The line starts as the settings word alone, which SettingsOn later takes as the sign that no
    // field was given.
    CSettingsFields() { snprintf(line, sizeof(line), "%s", SETTINGS_WORD); }

    // Adds one field and reads the whole line again on the start settings:
    // the part before it read cleanly, so a refusal is this field's, and a
    // field given twice is refused by the parser's own rule.
    bool Add(const char* strArgument, char* strError, size_t errorSize)
    {
        // A quoted argument such as "a=1 b=2" would slip two fields into the line at once, and a
        // refusal could then no longer be pinned to one of them.
        for (const char* p = strArgument; *p; ++p)
        {
            if (IsWhiteSpace(*p))
            {
                snprintf(strError, errorSize, "'%.*s' is more than one field: give each on its own",
                         QUOTED_TOKEN_CHARS, strArgument);
                return false;
            }
        }
        const size_t used = strlen(line);
        const size_t length = strlen(strArgument);
        // The 1 is the space put before the field. The terminator needs no share here, because the
        // buffer is one longer than SETTINGS_TEXT_LIMIT.
        if (used + 1 + length > SETTINGS_TEXT_LIMIT)
        {
            snprintf(strError, errorSize, "'%.*s...' is too long", QUOTED_TOKEN_CHARS, strArgument);
            return false;
        }
        line[used] = ' ';
        // length + 1 copies the argument's terminator too, which closes the line again after the
        // old one was overwritten by the space.
        memcpy(line + used + 1, strArgument, length + 1);
        // The settings read here are thrown away: this pass is for checking. What is kept is the
        // line, which SettingsOn reads once the base is known, as preset= may come after the
        // fields.
        SceneSettings read = StartSceneSettings();
        if (!ParseSettingsLine(line, strlen(line), &read, strError, errorSize))
        {
            // The refused field stays in the line. That does no harm as long as the caller gives
            // up at the first refusal, as ParseExportArguments does.
            return false;
        }
        return true;
    }

    // The fields read onto base, which they change as they would the start
    // settings; base itself when there are none.
    SceneSettings SettingsOn(const SceneSettings& base) const
    {
        // Works on a copy, so a line that fails part way returns base whole and not half changed.
        SceneSettings read = base;
        char strUnused[SETTINGS_ERROR_SIZE];
        if (strcmp(line, SETTINGS_WORD) == 0 ||
            !ParseSettingsLine(line, strlen(line), &read, strUnused, sizeof(strUnused)))
        {
            return base;
        }
        return read;
    }

private:
    char line[SETTINGS_TEXT_LIMIT + 1];
};

// The settings of the preset strName names, built-in or the user's.
bool FindPresetSettings(const CPresets* pPresets, const char* strName, SceneSettings* pSettings,
                        char* strError, size_t errorSize)
{
    char strTrimmed[PRESET_NAME_SIZE + 1];
    TrimPresetName(strName, strTrimmed, sizeof(strTrimmed));
    // Covers "preset=" as well as a name that trimming leaves empty.
    if (strTrimmed[0] == '\0')
    {
        snprintf(strError, errorSize, "%s has no value", PRESET_ARGUMENT_NAME);
        return false;
    }
    // The built-in presets are searched first, so they win over a user's preset of the same name.
    for (const Preset& preset : BuiltInPresets())
    {
        if (SamePresetName(preset.name, strTrimmed))
        {
            *pSettings = preset.settings;
            return true;
        }
    }
    // Without a preset store, pPresets being NULL, the built-in presets can still be named.
    const int nUser = pPresets ? pPresets->FindUser(strTrimmed) : -1;
    if (nUser >= 0)
    {
        *pSettings = pPresets->User(static_cast<size_t>(nUser)).settings;
        return true;
    }
    snprintf(strError, errorSize, "%s: no preset is named '%.*s'", PRESET_ARGUMENT_NAME, QUOTED_TOKEN_CHARS,
             strName);
    return false;
}

} // namespace

// The starting point that the command line's fields then change. The usage text repeats these
// defaults by hand, so the two have to be changed together.
ExportRequest DefaultExportRequest()
{
    ExportRequest request;
    // Clears the paths to empty strings along with everything else. It must come before the
    // assignments, and ExportRequest has to stay a plain struct for its bytes to be overwritten
    // like this.
    ZeroMemory(&request, sizeof(request));
    request.settings = StartSceneSettings();
    request.size = 1024;
    request.maps = EXPORT_MAP_COLOUR;
    request.normalGreen = NORMAL_MAP_GREEN_UP;
    request.normalStrength = DEFAULT_NORMAL_STRENGTH;
    request.detail = EXPORT_DETAIL_TEXEL;
    request.height = EXPORT_HEIGHT_LOOK;
    return request;
}

bool MakeExportMapPaths(const char* strFile, ExportRequest* pRequest, char* strError, size_t errorSize)
{
    // All paths are emptied first, so a map that was not chosen is left with an empty path and not
    // with one from an earlier call.
    for (char* strPath : pRequest->paths)
    {
        strPath[0] = '\0';
    }
    for (int i = 0; i < EXPORT_MAP_COUNT; i++)
    {
        const ExportMap& map = EXPORT_MAPS[i];
        // The colour slot is filled even when maps= leaves colour out: with maps=normal both the
        // colour and the normal path are made. This relies on EXPORT_MAPS being in the order of
        // the slots.
        if ((i == EXPORT_MAP_SLOT_COLOUR || (pRequest->maps & map.flag)) &&
            !ExportMapPath(strFile, map.flag, pRequest->paths[i], sizeof(pRequest->paths[i]), strError,
                           errorSize))
        {
            return false;
        }
    }
    return true;
}

// Checks FILE and builds one map's path as stem, suffix and extension: "out\wood.png" becomes
// "out\wood_height.png" for the height map. strFile is read as UTF-8, and strPath is written on
// success alone.
bool ExportMapPath(const char* strFile, DWORD dwMap, char* strPath, size_t pathSize, char* strError,
                   size_t errorSize)
{
    const ExportMap* pMap = NULL;
    // dwMap has to be a single flag; several joined together match no entry and are refused.
    for (const ExportMap& map : EXPORT_MAPS)
    {
        if (map.flag == dwMap)
        {
            pMap = &map;
        }
    }
    if (pMap == NULL)
    {
        snprintf(strError, errorSize, "no such map");
        return false;
    }
    const char* strSuffix = pMap->suffix;
    if (*strFile == '\0')
    {
        snprintf(strError, errorSize, "the file name is empty");
        return false;
    }
    for (const char* p = strFile; *p; ++p)
    {
        // The bytes of a UTF-8 letter outside ASCII are 128 and more. As a signed char they would
        // be negative and pass for control characters below 32.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 32)
        {
            snprintf(strError, errorSize, "'%s': a file name cannot hold control characters", strFile);
            return false;
        }
        // Slashes, backslashes and colons are missing from this set because a path may hold them.
        if (strchr("<>\"|*?", c) != NULL)
        {
            snprintf(strError, errorSize, "'%s': a file name cannot hold '%c'", strFile, c);
            return false;
        }
    }
    // Finds where the last part of the path begins. Both "C:\out\wood.png" and "C:wood.png" give
    // "wood.png", the second through the drive's colon.
    const char* strName = strFile;
    for (const char* p = strFile; *p; ++p)
    {
        if (IsFolderSeparator(*p) || (*p == ':' && p == strFile + 1))
        {
            strName = p + 1;
        }
    }
    if (*strName == '\0' || strcmp(strName, ".") == 0 || strcmp(strName, "..") == 0)
    {
        snprintf(strError, errorSize, "'%s' names a folder, not a file", strFile);
        return false;
    }
    // The dot is sought in the name and not in the whole path, so the folder in "v1.2\wood" is not
    // taken for an extension.
    const char* pDot = strrchr(strName, '.');
    // Without a dot the whole of strFile is the stem and .png is added, so "wood" becomes
    // "wood.png". The length counts from the start of strFile, folders included.
    size_t stemLength = strlen(strFile);
    const char* strExtension = PNG_EXTENSION;
    if (pDot != NULL)
    {
        // Any other ending is refused and not extended: "wood.v2" does not become "wood.v2.png".
        if (!SameWordIgnoringCase(pDot, PNG_EXTENSION))
        {
            snprintf(strError, errorSize, "'%s' is not a .png file", strFile);
            return false;
        }
        if (pDot == strName)
        {
            snprintf(strError, errorSize, "'%s' has no name before .png", strFile);
            return false;
        }
        stemLength = static_cast<size_t>(pDot - strFile);
        // Keeps the extension as it was typed: "Wood.PNG" gives "Wood_normal.PNG".
        strExtension = pDot;
    }
    // The platform takes a path of fewer than MAX_PATH UTF-16 units, and
    // the buffer its bytes in UTF-8: the name must fit both.
    const size_t tailLength = strlen(strSuffix) + strlen(strExtension);
    const size_t length = stemLength + tailLength;
    // With no output buffer the call returns the number of units needed. It treats a length of 0
    // as an error, hence the test before it. The suffix and extension are ASCII, one unit to a
    // byte, so their byte length can be added as it is.
    const int nStemUnits =
        stemLength > 0 ? MultiByteToWideChar(CP_UTF8, 0, strFile, static_cast<int>(stemLength), NULL, 0) : 0;
    const size_t units = static_cast<size_t>(nStemUnits > 0 ? nStemUnits : 0) + tailLength;
    // MAX_PATH is 260 and counts the terminator, so 259 units are the most. A stem of 250 fits as
    // a colour map with ".png", 254 in all, but not as a height map with "_height.png", 261.
    if (units >= MAX_PATH || length + 1 > pathSize)
    {
        // The message gives the numbers of the limit that was broken, units before bytes, and a
        // pathSize of 0 must not wrap round in the subtraction.
        const bool bUnits = units >= MAX_PATH;
        snprintf(strError, errorSize,
                 "'%.*s...' is too long: the %s map's name would have %u characters, %u at most",
                 QUOTED_PATH_CHARS, strFile, pMap->name, static_cast<unsigned>(bUnits ? units : length),
                 static_cast<unsigned>(bUnits ? MAX_PATH - 1 : (pathSize ? pathSize - 1 : 0)));
        return false;
    }
    snprintf(strPath, pathSize, "%.*s%s%s", static_cast<int>(stemLength), strFile, strSuffix, strExtension);
    return true;
}

// Reads the arguments from left to right and stops at the first refusal, so strError holds the
// earliest fault. *pRequest is written on COMMAND_LINE_EXPORT alone. argv[0] is the program's
// name, so an argc of 1 means no arguments and opens the window.
CommandLineAction ParseExportArguments(int argc, const char* const* argv, ExportRequest* pRequest,
                                       char* strError, size_t errorSize, const CPresets* pPresets)
{
    if (argc <= 1)
    {
        return COMMAND_LINE_GUI;
    }
    if (IsHelpWord(argv[1]))
    {
        return COMMAND_LINE_HELP;
    }
    if (!SameWordIgnoringCase(argv[1], EXPORT_COMMAND))
    {
        snprintf(strError, errorSize, "'%.*s' is not a command (tessaly --help lists them)",
                 QUOTED_TOKEN_CHARS, argv[1]);
        return COMMAND_LINE_BAD;
    }

    ExportRequest request = DefaultExportRequest();
    CSettingsFields settingsFields;
    bool seen[EXPORT_FIELD_COUNT] = {};
    bool bPresetSeen = false;
    SceneSettings base = StartSceneSettings();
    const char* strFile = NULL;
    for (int i = 2; i < argc; ++i)
    {
        const char* strArgument = argv[i];
        size_t nameLength = 0;
        // Help is also honoured after other arguments, provided none before it was refused.
        if (IsHelpWord(strArgument))
        {
            return COMMAND_LINE_HELP;
        }
        // A file whose name begins with '-' has to be given with its folder, as in ".\-a.png".
        if (strArgument[0] == '-')
        {
            snprintf(strError, errorSize, "unknown option '%.*s'", QUOTED_TOKEN_CHARS, strArgument);
            return COMMAND_LINE_BAD;
        }
        if (IsField(strArgument, &nameLength) &&
            SameWordPrefix(strArgument, nameLength, PRESET_ARGUMENT_NAME))
        {
            if (bPresetSeen)
            {
                snprintf(strError, errorSize, "%s is given twice", PRESET_ARGUMENT_NAME);
                return COMMAND_LINE_BAD;
            }
            bPresetSeen = true;
            // Skips the name and its '=': for "preset=wood" the name's length is 6 and the value
            // starts at 7. The preset goes into base and not into the request, so that fields
            // given before it still apply on top.
            if (!FindPresetSettings(pPresets, strArgument + nameLength + 1, &base, strError, errorSize))
            {
                return COMMAND_LINE_BAD;
            }
            continue;
        }
        if (IsField(strArgument, &nameLength))
        {
            int nField = 0;
            while (nField < EXPORT_FIELD_COUNT &&
                   !SameWordPrefix(strArgument, nameLength, EXPORT_FIELD_NAMES[nField]))
            {
                ++nField;
            }
            // A name that is not one of the export's own is left to the settings parser, which
            // also writes the refusal when it does not know it either.
            if (nField == EXPORT_FIELD_COUNT)
            {
                if (!settingsFields.Add(strArgument, strError, errorSize))
                {
                    return COMMAND_LINE_BAD;
                }
                continue;
            }
            if (seen[nField])
            {
                snprintf(strError, errorSize, "%s is given twice", EXPORT_FIELD_NAMES[nField]);
                return COMMAND_LINE_BAD;
            }
            seen[nField] = true;
            if (!ParseExportField(static_cast<ExportField>(nField), strArgument + nameLength + 1, &request,
                                  strError, errorSize))
            {
                return COMMAND_LINE_BAD;
            }
            continue;
        }
        // The word that opens a settings line is passed over, so that a copied line can follow
        // FILE as it stands.
        if (SameWordIgnoringCase(strArgument, SETTINGS_WORD))
        {
            continue;
        }
        if (strFile != NULL)
        {
            snprintf(strError, errorSize, "'%s' is a second file: an export names one FILE", strArgument);
            return COMMAND_LINE_BAD;
        }
        // The name's form is checked here, so that a bad FILE is reported
        // before a bad field that follows it.
        char* strColourPath = request.paths[EXPORT_MAP_SLOT_COLOUR];
        if (!ExportMapPath(strArgument, EXPORT_MAP_COLOUR, strColourPath, FILE_PATH_SIZE, strError,
                           errorSize))
        {
            return COMMAND_LINE_BAD;
        }
        strFile = strArgument;
    }
    if (strFile == NULL)
    {
        snprintf(strError, errorSize, "export needs a FILE.png");
        return COMMAND_LINE_BAD;
    }
    // Whether the other maps' names fit depends on maps=, which may come
    // after FILE.
    if (!MakeExportMapPaths(strFile, &request, strError, errorSize))
    {
        return COMMAND_LINE_BAD;
    }
    // Comes after the loop so that the order of preset= and the fields does not matter: the fields
    // change the preset either way.
    request.settings = settingsFields.SettingsOn(base);
    *pRequest = request;
    return COMMAND_LINE_EXPORT;
}

// The way back from a request to text, with the fields spelled as ParseExportField reads them. The
// paths are not written, so a line says what to export but not where to.
void FormatExportLine(const ExportRequest& request, char* strText, size_t textSize)
{
    if (textSize == 0)
    {
        return;
    }
    char strSettings[SETTINGS_LINE_SIZE];
    FormatSettingsLine(request.settings, strSettings, sizeof(strSettings));
    char strMaps[32] = "";
    for (const ExportMap& map : EXPORT_MAPS)
    {
        if (request.maps & map.flag)
        {
            const size_t used = strlen(strMaps);
            // Joined by a comma without a space, because ReadExportFieldsOfLine splits the line at
            // white space.
            snprintf(strMaps + used, sizeof(strMaps) - used, "%s%s", used ? "," : "", map.name);
        }
    }
    char strStrength[FLOAT_TEXT_SIZE];
    FormatShortestFloat(request.normalStrength, strStrength, sizeof(strStrength));
    snprintf(strText, textSize, "%s size=%d maps=%s normal=%s strength=%s detail=%s height=%s", strSettings,
             request.size, strMaps, NameOfValue(NORMAL_GREEN_NAMES, request.normalGreen), strStrength,
             NameOfValue(DETAIL_NAMES, request.detail), NameOfValue(HEIGHT_NAMES, request.height));
}

// Picks the export's fields out of a longer line and passes over other words, such as the settings
// fields. All or nothing: they are read into a copy, and one bad or repeated field leaves
// *pRequest untouched. The text is bounded by length and needs no terminator.
bool ReadExportFieldsOfLine(const char* pText, size_t length, ExportRequest* pRequest)
{
    ExportRequest read = *pRequest;
    bool seen[EXPORT_FIELD_COUNT] = {};
    bool bAny = false;
    size_t k = 0;
    while (k < length)
    {
        while (k < length && IsWhiteSpace(pText[k]))
        {
            ++k;
        }
        const size_t start = k;
        while (k < length && !IsWhiteSpace(pText[k]))
        {
            ++k;
        }
        // White space at the line's end leaves an empty word here; memchr over 0 bytes finds
        // nothing, and the loop ends.
        const char* pEquals = static_cast<const char*>(memchr(pText + start, '=', k - start));
        if (pEquals == NULL)
        {
            continue;
        }
        const size_t nameLength = static_cast<size_t>(pEquals - (pText + start));
        for (int nField = 0; nField < EXPORT_FIELD_COUNT; ++nField)
        {
            if (!SameWordPrefix(pText + start, nameLength, EXPORT_FIELD_NAMES[nField]))
            {
                continue;
            }
            char strValue[SETTINGS_TEXT_LIMIT + 1];
            // The value is the word less its name and the '=': "size=512" has 8 characters, and 8
            // - 4 - 1 leaves 3. It is copied because the field parsers need a terminated string.
            snprintf(strValue, sizeof(strValue), "%.*s", static_cast<int>(k - start - nameLength - 1),
                     pEquals + 1);
            char strUnused[EXPORT_ERROR_SIZE];
            if (seen[nField] || !ParseExportField(static_cast<ExportField>(nField), strValue, &read,
                                                  strUnused, sizeof(strUnused)))
            {
                return false;
            }
            seen[nField] = true;
            bAny = true;
        }
    }
    if (bAny)
    {
        *pRequest = read;
    }
    // False stands for a line without export fields as well as for a refused one; the request is
    // unchanged in both cases.
    return bAny;
}

// Returns a pointer into strPath, not a copy, so it is good for as long as strPath is. A path that
// ends in a separator gives an empty string. Unlike in ExportMapPath, a colon at any place starts
// the name anew.
const char* FileNameOf(const char* strPath)
{
    const char* strName = strPath;
    for (const char* p = strPath; *p; ++p)
    {
        if (*p == '\\' || *p == '/' || *p == ':')
        {
            strName = p + 1;
        }
    }
    return strName;
}
