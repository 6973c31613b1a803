/*
 * Keeps named scene settings in a text file the user may also edit by hand, one "name: settings"
 * line per preset, beside a built-in list made in code. ParsePresetsText turns the file's bytes
 * into line spans, accepted presets and skipped lines with reasons, and CPresets holds that result
 * in its text member. Save and Delete first call Load, so they work on the file as it is now, then
 * build the new bytes line by line from the spans and hand them to Write. Write stores them and
 * parses them again, which keeps text in step with the file. SetFilePath has to come before any of
 * this can touch a file.
 */
#include "files/presets.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "files/disk_files.h"
#include "files/file_names.h"
#include "files/safe_files.h"
#include "picture/settings_text.h"
#include "picture/texture_looks.h"

namespace
{

// The three bytes sit in a NUL-terminated string, so memcmp can test for them with the size below
// and AppendText can write them back.
const char BYTE_ORDER_MARK[] = "\xEF\xBB\xBF";
const size_t BYTE_ORDER_MARK_SIZE = 3;
const char NAME_SEPARATOR = ':';
const char NOTE_MARK = '#';
const char* const CRLF = "\r\n";
const char* const LF = "\n";

// The presets beyond one for each look: a seamless one, one of a few
// octaves close together (a low lacunarity), and a wood of broad grain.
struct ExtraPreset
{
    const char* name;
    // Settings only, without a name or ':', since this goes straight to ParsePresetSettings.
    const char* line;
};
const ExtraPreset EXTRA_PRESETS[] = {
    {"Seamless stone", "tessaly look=stone scale=2 seamless=on"},
    {"Smooth clouds", "tessaly look=clouds scale=1.5 lacunarity=1.3 octaves=123"},
    {"Broad grain", "tessaly look=wood scale=0.05"},
};

// The cast matters where char is signed: a byte of a UTF-8 letter such as 0xC3 would be negative,
// hence below 0x20, and the name would be refused as having a control character.
bool IsControl(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

// The part of [pStart, pStart + length) without the blanks around it.
void TrimSpan(const char** ppStart, size_t* pLength)
{
    const char* pStart = *ppStart;
    const char* pEnd = pStart + *pLength;
    // Both loops stop where the ends meet, so a span of blanks only comes out with length 0. "  ab
    // " of length 5 becomes "ab" of length 2.
    while (pStart < pEnd && IsSpaceOrTab(*pStart))
    {
        ++pStart;
    }
    while (pEnd > pStart && IsSpaceOrTab(pEnd[-1]))
    {
        --pEnd;
    }
    *ppStart = pStart;
    *pLength = static_cast<size_t>(pEnd - pStart);
}

// Returns NULL for a usable name, otherwise a fixed sentence the caller need not free. The span
// must be trimmed already, because blanks at its ends are not looked for. The length test comes
// first, as pName[0] may not be read in an empty span.
const char* SpanNameFault(const char* pName, size_t length)
{
    if (length == 0)
    {
        return "the name is empty";
    }
    if (length > PRESET_NAME_MAX)
    {
        return "the name is longer than 40 characters";
    }
    // The file would keep the preset's line as a note.
    if (pName[0] == NOTE_MARK)
    {
        return "the name starts with '#'";
    }
    // A ':' can only turn up in a name handed to PresetNameFault. In a file line the name ends at
    // the first ':', so a name saved with one would be read back cut short.
    for (size_t k = 0; k < length; ++k)
    {
        if (pName[k] == NAME_SEPARATOR)
        {
            return "the name has a ':'";
        }
        if (IsControl(pName[k]))
        {
            return "the name has a control character";
        }
    }
    return NULL;
}

// A settings line as Paste settings reads one, onto the start values: every
// field is the preset's.
bool ParsePresetSettings(const char* pText, size_t length, SceneSettings* pSettings, char* strError,
                         size_t errorSize)
{
    *pSettings = StartSceneSettings();
    return ParseSettingsOrExportLine(pText, length, pSettings, strError, errorSize);
}

// The looks come first, in the order of TEXTURE_LOOKS, then the extra presets. An extra whose line
// does not parse is left out of the list.
std::vector<Preset> MakeBuiltInPresets()
{
    std::vector<Preset> presets;
    for (int k = 0; k < TEXTURE_LOOK_COUNT; ++k)
    {
        // The look as its menu item chooses it.
        Preset preset = {};
        snprintf(preset.name, sizeof(preset.name), "%s", TEXTURE_LOOKS[k].name);
        // toupper is defined only for EOF and values an unsigned char can hold, hence the cast
        // before the call.
        preset.name[0] = static_cast<char>(toupper(static_cast<unsigned char>(preset.name[0])));
        preset.settings = StartSceneSettings();
        preset.settings.textureLook = k;
        preset.settings.noiseScale = TEXTURE_LOOKS[k].startScale;
        presets.push_back(preset);
    }
    for (const ExtraPreset& extra : EXTRA_PRESETS)
    {
        Preset preset = {};
        snprintf(preset.name, sizeof(preset.name), "%s", extra.name);
        char strError[SETTINGS_ERROR_SIZE];
        if (ParsePresetSettings(extra.line, strlen(extra.line), &preset.settings, strError, sizeof(strError)))
        {
            presets.push_back(preset);
        }
    }
    return presets;
}

// Takes a length because the file's lines are spans inside a larger buffer, with no NUL at their
// end.
void AppendBytes(std::vector<char>* pBytes, const char* pText, size_t length)
{
    pBytes->insert(pBytes->end(), pText, pText + length);
}

void AppendText(std::vector<char>* pBytes, const char* strText)
{
    AppendBytes(pBytes, strText, strlen(strText));
}

// The preset's line as Save writes it.
void FormatPresetLine(const char* strName, const SceneSettings& settings, char* strLine, size_t lineSize)
{
    // The result reads "name: settings". The name must have passed SpanNameFault, or
    // ParsePresetsText would split or skip the line on the next read.
    char strSettings[SETTINGS_LINE_SIZE];
    FormatSettingsLine(settings, strSettings, sizeof(strSettings));
    snprintf(strLine, lineSize, "%s%c %s", strName, NAME_SEPARATOR, strSettings);
}

// The folder the file goes into is made when it is missing; the one above
// it, the user's application data, always exists.
void MakeFolderOf(const char* strPath)
{
    char strFolder[MAX_PATH];
    snprintf(strFolder, sizeof(strFolder), "%s", strPath);
    char* pSlash = strrchr(strFolder, '\\');
    char* pForward = strrchr(strFolder, '/');
    // Either kind of slash may separate folders, and the later one ends the folder:
    // "C:/data\sets/p.txt" gives "C:/data\sets".
    if (pForward > pSlash)
    {
        pSlash = pForward;
    }
    // A bare file name has no folder to make, and a slash at the very start leaves an empty folder
    // name.
    if (pSlash == NULL || pSlash == strFolder)
    {
        return;
    }
    *pSlash = '\0';
    if (GetFileAttributesUtf8(strFolder) == INVALID_FILE_ATTRIBUTES)
    {
        CreateDirectoryUtf8(strFolder);
    }
}

const char* FileNameOfPath(const char* strPath)
{
    const char* pName = strPath;
    for (const char* p = strPath; *p; ++p)
    {
        if (*p == '\\' || *p == '/')
        {
            pName = p + 1;
        }
    }
    return pName;
}

} // namespace

// Judges the name after trimming, as Save will store it. NULL counts as an empty name and is
// refused.
const char* PresetNameFault(const char* strName)
{
    const char* pName = strName ? strName : "";
    size_t length = strlen(pName);
    TrimSpan(&pName, &length);
    return SpanNameFault(pName, length);
}

void TrimPresetName(const char* strName, char* strTrimmed, size_t nameSize)
{
    const char* pName = strName ? strName : "";
    size_t length = strlen(pName);
    TrimSpan(&pName, &length);
    snprintf(strTrimmed, nameSize, "%.*s", static_cast<int>(length), pName);
}

// The one rule for equal names, shared by the parser's two duplicate checks and both Find methods,
// so a name the parser takes as a duplicate is also one that Save replaces.
bool SamePresetName(const char* strFirst, const char* strSecond)
{
    return SameWordIgnoringCase(strFirst, strSecond);
}

const std::vector<Preset>& BuiltInPresets()
{
    // Built on the first call and kept until the program ends, so the reference stays valid for
    // callers.
    static const std::vector<Preset> presets = MakeBuiltInPresets();
    return presets;
}

// Works in two passes: the first cuts the text into spans, the second reads each span as a note, a
// preset or a skipped line. pText must not point into pPresets->bytes, which is assigned first
// while pText is still read afterwards.
void ParsePresetsText(const char* pText, size_t length, size_t userLimit, PresetsText* pPresets)
{
    PresetsText& parsed = *pPresets;
    parsed.bytes.assign(pText, pText + length);
    parsed.lines.clear();
    parsed.presets.clear();
    parsed.presetLines.clear();
    parsed.skipped.clear();
    parsed.byteOrderMark =
        length >= BYTE_ORDER_MARK_SIZE && memcmp(pText, BYTE_ORDER_MARK, BYTE_ORDER_MARK_SIZE) == 0;
    const char* pFirstBreak = static_cast<const char*>(memchr(pText, '\n', length));
    // The first line break decides the ending used when the file is rewritten. A break at the very
    // start has no byte before it to examine, so that case is tested first. Text without a break
    // gets CRLF.
    parsed.lineEnd = (pFirstBreak != NULL && (pFirstBreak == pText || pFirstBreak[-1] != '\r')) ? LF : CRLF;

    // Starting behind the mark keeps it out of the first line, where it would become part of a
    // name or hide a '#'.
    size_t start = parsed.byteOrderMark ? BYTE_ORDER_MARK_SIZE : 0;
    while (start < length)
    {
        const char* pBreak = static_cast<const char*>(memchr(pText + start, '\n', length - start));
        const size_t end = pBreak ? static_cast<size_t>(pBreak - pText) : length;
        size_t lineLength = end - start;
        if (lineLength > 0 && pText[start + lineLength - 1] == '\r')
        {
            --lineLength;
        }
        parsed.lines.push_back({start, lineLength});
        // The last line may lack a break: end is then length, and start passes it. "a\r\nbc" gives
        // the spans {0, 1} and {3, 2}. A break at the end of the text adds no empty line after it.
        start = end + 1;
    }

    const std::vector<Preset>& builtIns = BuiltInPresets();
    for (size_t k = 0; k < parsed.lines.size(); ++k)
    {
        const char* pLine = pText + parsed.lines[k].start;
        size_t lineLength = parsed.lines[k].length;
        const char* pContent = pLine;
        size_t contentLength = lineLength;
        TrimSpan(&pContent, &contentLength);
        // Blank lines and notes are not reported as skipped, yet their spans stay in lines, so
        // Save and Delete carry them over.
        if (contentLength == 0 || pContent[0] == NOTE_MARK)
        {
            continue;
        }
        SkippedPresetLine skip = {};
        // People count lines from 1, while presetLines holds indexes from 0; the message about a
        // taken name adds 1 for the same reason.
        skip.lineNumber = static_cast<int>(k + 1);
        const char* pSeparator = static_cast<const char*>(memchr(pLine, NAME_SEPARATOR, lineLength));
        Preset preset = {};
        bool bGood = false;
        if (pSeparator == NULL)
        {
            snprintf(skip.reason, sizeof(skip.reason), "there is no ':' after a name");
        }
        else
        {
            const char* pName = pLine;
            size_t nameLength = static_cast<size_t>(pSeparator - pLine);
            TrimSpan(&pName, &nameLength);
            const char* strFault = SpanNameFault(pName, nameLength);
            const char* pSettings = pSeparator + 1;
            const size_t settingsLength = static_cast<size_t>(pLine + lineLength - pSettings);
            char strError[SETTINGS_ERROR_SIZE] = "";
            if (strFault != NULL)
            {
                snprintf(skip.reason, sizeof(skip.reason), "%s", strFault);
            }
            else if (!ParsePresetSettings(pSettings, settingsLength, &preset.settings, strError,
                                          sizeof(strError)))
            {
                snprintf(skip.reason, sizeof(skip.reason), "%s", strError);
            }
            else
            {
                snprintf(preset.name, sizeof(preset.name), "%.*s", static_cast<int>(nameLength), pName);
                bGood = true;
            }
        }
        if (bGood)
        {
            for (const Preset& builtIn : builtIns)
            {
                if (SamePresetName(builtIn.name, preset.name))
                {
                    snprintf(skip.reason, sizeof(skip.reason), "%s is the name of a built-in preset",
                             builtIn.name);
                    bGood = false;
                    break;
                }
            }
        }
        // The first line with a name keeps it and later ones are skipped. parsed.presets and
        // parsed.presetLines run in parallel, so index p finds both the preset and its line.
        for (size_t p = 0; bGood && p < parsed.presets.size(); ++p)
        {
            if (SamePresetName(parsed.presets[p].name, preset.name))
            {
                snprintf(skip.reason, sizeof(skip.reason), "the name %s is taken by line %u", preset.name,
                         static_cast<unsigned>(parsed.presetLines[p] + 1));
                bGood = false;
            }
        }
        // Tested last, so a line refused for another reason uses up no place. With a limit of 2
        // and three good lines, the first two are kept and the third is skipped.
        if (bGood && parsed.presets.size() >= userLimit)
        {
            snprintf(skip.reason, sizeof(skip.reason), "the menu holds no more than %u presets",
                     static_cast<unsigned>(userLimit));
            bGood = false;
        }
        if (bGood)
        {
            parsed.presets.push_back(preset);
            parsed.presetLines.push_back(k);
        }
        else
        {
            parsed.skipped.push_back(skip);
        }
    }
}

CPresets::CPresets(size_t commandCount, size_t deleteCount)
    : commandCount(commandCount), deleteCount(deleteCount), readable(true), haveRead(false)
{
    filePath[0] = '\0';
    text.byteOrderMark = false;
    text.lineEnd = CRLF;
}

void CPresets::SetFilePath(const char* strPath)
{
    snprintf(filePath, sizeof(filePath), "%s", strPath ? strPath : "");
    // Parsing empty text drops the presets of the previous path, and clearing haveRead makes the
    // next Load report a change even if the new file is empty too.
    ParsePresetsText("", 0, UserLimit(), &text);
    readable = true;
    haveRead = false;
}

size_t CPresets::UserLimit() const
{
    // Each of the user's presets has a command among the presets' and one
    // among Delete preset's.
    const size_t chooseCommands = commandCount > BuiltInCount() ? commandCount - BuiltInCount() : 0;
    return chooseCommands < deleteCount ? chooseCommands : deleteCount;
}

HRESULT CPresets::Load(bool* pbChanged, char* strError, size_t errorSize)
{
    if (strError != NULL && errorSize > 0)
    {
        strError[0] = '\0';
    }
    // A copy, because the parse below replaces text.bytes and the old content is needed to tell
    // whether anything changed.
    const std::vector<char> before = text.bytes;
    const bool bHadRead = haveRead;
    const bool bWasReadable = readable;
    haveRead = true;
    if (filePath[0] == '\0')
    {
        if (pbChanged)
        {
            *pbChanged = false;
        }
        return S_OK;
    }
    std::vector<char> bytes;
    char strReason[DISK_FILE_REASON_SIZE] = "";
    HRESULT hr = ReadDiskFile(filePath, PRESETS_FILE_LIMIT, &bytes, strReason, sizeof(strReason));
    // A missing file or folder is no failure: nothing has been saved yet, and Save must be able to
    // go on and create the file.
    if (hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || hr == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND))
    {
        hr = S_OK;
    }
    else if (strReason[0] != '\0')
    {
        // A sentence from ReadDiskFile goes ahead of the general ones built from the code alone.
        snprintf(strError, errorSize, "%s", strReason);
    }
    else if (hr == HRESULT_FROM_WIN32(ERROR_READ_FAULT))
    {
        snprintf(strError, errorSize, "%s cannot be read", FileNameOfPath(filePath));
    }
    else if (FAILED(hr))
    {
        snprintf(strError, errorSize, "%s cannot be opened (error %lu)", FileNameOfPath(filePath),
                 static_cast<unsigned long>(HRESULT_CODE(hr)));
    }
    // After a failure the presets held so far are dropped as well, since the parse below then runs
    // on empty bytes.
    if (FAILED(hr))
    {
        bytes.clear();
    }
    readable = SUCCEEDED(hr);
    ParsePresetsText(bytes.data(), bytes.size(), UserLimit(), &text);
    if (pbChanged)
    {
        *pbChanged = !bHadRead || bWasReadable != readable || before != text.bytes;
    }
    return hr;
}

// The index is good only until the next parse, which Load, Write and SetFilePath each cause. It
// also serves for text.presetLines.
int CPresets::FindUser(const char* strName) const
{
    for (size_t k = 0; k < text.presets.size(); ++k)
    {
        if (SamePresetName(text.presets[k].name, strName))
        {
            return static_cast<int>(k);
        }
    }
    return -1;
}

int CPresets::FindBuiltIn(const char* strName) const
{
    for (size_t k = 0; k < BuiltInCount(); ++k)
    {
        if (SamePresetName(BuiltIn(k).name, strName))
        {
            return static_cast<int>(k);
        }
    }
    return -1;
}

HRESULT CPresets::Save(const char* strName, const SceneSettings& settings, char* strError, size_t errorSize)
{
    char strTrimmed[PRESET_NAME_SIZE];
    TrimPresetName(strName, strTrimmed, sizeof(strTrimmed));
    // The fault is looked for in the full name, since strTrimmed may have been cut to fit its
    // buffer.
    if (PresetNameFault(strName) != NULL || FindBuiltIn(strTrimmed) >= 0)
    {
        snprintf(strError, errorSize, "%s cannot be a preset's name", strTrimmed);
        return E_INVALIDARG;
    }
    // A hand edit made meanwhile is kept.
    HRESULT hr = Load(NULL, strError, errorSize);
    // Load succeeds when no path is set, so the path needs its own test, and E_FAIL stands in for
    // the success code.
    if (filePath[0] == '\0' || FAILED(hr))
    {
        if (filePath[0] == '\0')
        {
            snprintf(strError, errorSize, "there is no file for presets");
        }
        return FAILED(hr) ? hr : E_FAIL;
    }
    // Looked up after Load, which may have moved or removed the line. Replacing a preset needs no
    // free place, so the limit applies to new names only.
    const int existing = FindUser(strTrimmed);
    if (existing < 0 && UserCount() >= UserLimit())
    {
        snprintf(strError, errorSize, "the menu holds no more than %u presets",
                 static_cast<unsigned>(UserLimit()));
        return HRESULT_FROM_WIN32(ERROR_TOO_MANY_NAMES);
    }
    char strLine[PRESET_NAME_SIZE + SETTINGS_LINE_SIZE + 4];
    FormatPresetLine(strTrimmed, settings, strLine, sizeof(strLine));

    std::vector<char> bytes;
    if (text.byteOrderMark)
    {
        AppendText(&bytes, BYTE_ORDER_MARK);
    }
    for (size_t k = 0; k < text.lines.size(); ++k)
    {
        // The replaced preset keeps its place in the file, and the other lines, skipped ones and
        // notes included, are copied as they are. Testing existing first keeps -1 from being used
        // as an index.
        if (existing >= 0 && text.presetLines[existing] == k)
        {
            AppendText(&bytes, strLine);
        }
        else
        {
            AppendBytes(&bytes, text.bytes.data() + text.lines[k].start, text.lines[k].length);
        }
        // Spans exclude their line ends, so one is added after each, the last line too. That lets
        // a new preset be appended on a line of its own.
        AppendText(&bytes, text.lineEnd);
    }
    if (existing < 0)
    {
        AppendText(&bytes, strLine);
        AppendText(&bytes, text.lineEnd);
    }
    return Write(bytes, strError, errorSize);
}

HRESULT CPresets::Delete(const char* strName, char* strError, size_t errorSize)
{
    HRESULT hr = Load(NULL, strError, errorSize);
    if (FAILED(hr))
    {
        return hr;
    }
    // With no path set, Load leaves no presets, so the name is not found here and Write is not
    // reached.
    const int existing = FindUser(strName);
    if (existing < 0)
    {
        snprintf(strError, errorSize, "there is no preset %s", strName);
        return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    }
    std::vector<char> bytes;
    if (text.byteOrderMark)
    {
        AppendText(&bytes, BYTE_ORDER_MARK);
    }
    for (size_t k = 0; k < text.lines.size(); ++k)
    {
        if (text.presetLines[existing] != k)
        {
            AppendBytes(&bytes, text.bytes.data() + text.lines[k].start, text.lines[k].length);
            AppendText(&bytes, text.lineEnd);
        }
    }
    return Write(bytes, strError, errorSize);
}

HRESULT CPresets::Write(const std::vector<char>& bytes, char* strError, size_t errorSize)
{
    MakeFolderOf(filePath);
    const HRESULT hr = WriteFileSafely(filePath, reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(),
                                       strError, errorSize);
    // Only a successful write replaces text. After a failure it still describes the file as Load
    // read it. The new parse is needed because the old spans and line indexes do not fit the new
    // bytes.
    if (SUCCEEDED(hr))
    {
        ParsePresetsText(bytes.data(), bytes.size(), UserLimit(), &text);
    }
    return hr;
}
