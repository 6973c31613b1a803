// Named settings: a few built into the program and the user's own, kept in
// one text file of the user's (presets.txt), a preset a line:
//   Soft clouds: tessaly look=clouds scale=2.5 lacunarity=1.5 x=0 y=0 z=0 octaves=1234 seamless=off
// The name is what comes before the first ':', blanks trimmed; blank lines
// and lines starting with '#' are notes. A line that does not read as a
// preset is skipped and kept as it is whenever the program rewrites the
// file, so a hand edit is never lost.
#pragma once

#include <windows.h>

#include <stddef.h>
#include <vector>

#include "files/file_names.h"
#include "picture/scene_settings.h"

const size_t PRESET_NAME_MAX = 40;
const size_t PRESET_NAME_SIZE = PRESET_NAME_MAX + 1;
const char* const PRESETS_FILE_NAME = "presets.txt";
// Far more than a hand-kept file of the presets the menu can hold; a larger
// file is not read, and not rewritten either.
const size_t PRESETS_FILE_LIMIT = 256 * 1024;
const size_t PRESET_ERROR_SIZE = MAX_PATH + 160;

struct Preset
{
    char name[PRESET_NAME_SIZE];
    // The line read onto StartSceneSettings(): every field is the preset's.
    SceneSettings settings;
};

struct SkippedPresetLine
{
    int lineNumber; // from 1
    char reason[PRESET_ERROR_SIZE];
};

// The file's text as the presets see it: its lines as they were (without
// their line breaks), the presets read from them and the lines skipped.
struct PresetsText
{
    std::vector<char> bytes;
    struct Line
    {
        size_t start;
        size_t length;
    };
    std::vector<Line> lines;
    bool byteOrderMark;  // the file starts with UTF-8's, which is kept
    const char* lineEnd; // "\r\n", or "\n" for a file that has only those
    std::vector<Preset> presets;
    std::vector<size_t> presetLines; // the index in lines of each preset
    std::vector<SkippedPresetLine> skipped;
};

// Why strName (as typed, blanks around it allowed) cannot be a preset's
// name, or NULL when it can: 1 to PRESET_NAME_MAX characters once trimmed,
// not starting with '#' (a note's mark), no ':' and no control character.
const char* PresetNameFault(const char* strName);
// strName with the blanks around it trimmed, cut to nameSize.
void TrimPresetName(const char* strName, char* strTrimmed, size_t nameSize);
// Names are the same without regard to (ASCII) case.
bool SamePresetName(const char* strFirst, const char* strSecond);

// The built-in presets: one for each look at the scale its menu item sets,
// and a few that show what the settings can do.
const std::vector<Preset>& BuiltInPresets();

// Reads a presets file's text. A user preset with a built-in's name, or one
// of an earlier line's (case apart), is skipped, as are those beyond
// userLimit.
void ParsePresetsText(const char* pText, size_t length, size_t userLimit, PresetsText* pPresets);

// The built-in presets and the user's file. Without a file path (the unit
// tests' default, and the command line's) there are no user presets and
// nothing is read or written.
class CPresets
{
public:
    // The menu's commands (ui/preset_menu.h): commandCount for every
    // preset, the built-ins first, and deleteCount for the user's ones.
    CPresets(size_t commandCount, size_t deleteCount);

    // The file the user's presets are read from and written to; NULL or ""
    // for none.
    void SetFilePath(const char* strPath);
    const char* FilePath() const { return filePath; }

    // Reads the file again. A missing file is no user presets. *pbChanged
    // (may be NULL) tells whether its text differs from the last read, so
    // that a skipped line is told of once. S_OK, or the failure, with
    // strError saying why; the user's presets are then none, and the file
    // is not rewritten until it reads again.
    HRESULT Load(bool* pbChanged, char* strError, size_t errorSize);

    size_t BuiltInCount() const { return BuiltInPresets().size(); }
    size_t UserCount() const { return text.presets.size(); }
    const Preset& BuiltIn(size_t index) const { return BuiltInPresets()[index]; }
    const Preset& User(size_t index) const { return text.presets[index]; }
    const std::vector<SkippedPresetLine>& Skipped() const { return text.skipped; }
    // The most user presets the menu has commands for.
    size_t UserLimit() const;

    // The position of a user's or a built-in preset of that name, or -1.
    int FindUser(const char* strName) const;
    int FindBuiltIn(const char* strName) const;

    // The user's preset of that name replaced (in its line) or added (as a
    // new last line) with settings, every other line kept as it was, the
    // file written beside itself and then renamed. strError says why not.
    HRESULT Save(const char* strName, const SceneSettings& settings, char* strError, size_t errorSize);
    // That preset's line taken out.
    HRESULT Delete(const char* strName, char* strError, size_t errorSize);

private:
    // The new file's text written and read back as the current one.
    HRESULT Write(const std::vector<char>& bytes, char* strError, size_t errorSize);

    size_t commandCount;
    size_t deleteCount;
    char filePath[FILE_PATH_SIZE]; // UTF-8
    PresetsText text;
    bool readable; // the last read succeeded (or found no file)
    bool haveRead;
};
