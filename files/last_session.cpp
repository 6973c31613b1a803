// The last session's file: read once at the start, written through a file
// beside it (safe_files.h's WriteFileSafely), so that a crash in the middle of
// a write leaves the old line or the whole new one, never half of it.
#include "files/last_session.h"

#include <stdio.h>
#include <string.h>
#include <vector>

#include "files/disk_files.h"
#include "files/safe_files.h"

const char* const SESSION_VIEW_NAMES[SESSION_VIEW_COUNT] = {"relief", "flat", "preview"};

namespace
{

const char* const VIEW_FIELD_NAME = "view";
const char* const MISSING_MESSAGE = "No last session: started with the start values";
const char* const UNREADABLE_MESSAGE = "The last session could not be read: started with the start values";
const char* const REFUSED_FORMAT = "The last session was refused (%s): started with the start values";
const char* const NOT_TEXT_REASON = "the file is not a line of text";
const char* const TOO_LONG_FORMAT = "the file is longer than %u characters";

// What editors on Windows put in front of a text they save as UTF-8.
const BYTE UTF8_MARK[] = {0xEF, 0xBB, 0xBF};

// The file's bytes, no more than a line and the mark in front may take. Not
// there (nor its folder): missing; anything but a small file on a disk:
// refused, unread, with strReason saying why; there but not to be had whole:
// unreadable.
LastSessionStart ReadSessionFile(const char* strPath, std::vector<char>* pBytes, char* strReason,
                                 size_t reasonSize)
{
    if (strPath[0] == '\0')
    {
        return LAST_SESSION_UNREADABLE;
    }
    const HRESULT hr =
        ReadDiskFile(strPath, sizeof(UTF8_MARK) + SETTINGS_TEXT_LIMIT, pBytes, strReason, reasonSize);
    if (SUCCEEDED(hr))
    {
        return LAST_SESSION_RESTORED;
    }
    if (hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || hr == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND))
    {
        return LAST_SESSION_MISSING;
    }
    if (hr == HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE))
    {
        snprintf(strReason, reasonSize, TOO_LONG_FORMAT, static_cast<unsigned>(SETTINGS_TEXT_LIMIT));
    }
    return strReason[0] != '\0' ? LAST_SESSION_REFUSED : LAST_SESSION_UNREADABLE;
}

// A settings line is printable ASCII, blanks and line breaks; anything else
// (a NUL, which would end the line early, or bytes of another kind of file)
// is not worth showing to the user as the parser would quote it.
bool IsLineText(const char* pText, size_t length)
{
    for (size_t i = 0; i < length; i++)
    {
        const unsigned char c = static_cast<unsigned char>(pText[i]);
        if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c >= 0x7F)
        {
            return false;
        }
    }
    return true;
}

// The line without its view field, which *pView takes, so that the settings
// line's parser judges the rest by its own rules. False with strReason when
// the view names none of SESSION_VIEW_NAMES or is given twice.
bool TakeViewField(const char* pLine, size_t length, std::vector<char>* pRest, SessionView* pView,
                   char* strReason, size_t reasonSize)
{
    bool bSeen = false;
    pRest->clear();
    size_t k = 0;
    while (k < length)
    {
        const size_t start = k;
        while (k < length && !IsWhiteSpace(pLine[k]))
        {
            ++k;
        }
        const char* pEquals = static_cast<const char*>(memchr(pLine + start, '=', k - start));
        const size_t nameLength = pEquals ? static_cast<size_t>(pEquals - (pLine + start)) : 0;
        if (pEquals == NULL || !SameWordPrefix(pLine + start, nameLength, VIEW_FIELD_NAME))
        {
            pRest->insert(pRest->end(), pLine + start, pLine + k);
        }
        else
        {
            const int valueLength = static_cast<int>(k - start - nameLength - 1);
            int nFound = -1;
            for (int nView = 0; nView < SESSION_VIEW_COUNT; ++nView)
            {
                if (SameWordPrefix(pEquals + 1, static_cast<size_t>(valueLength), SESSION_VIEW_NAMES[nView]))
                {
                    nFound = nView;
                }
            }
            if (bSeen)
            {
                snprintf(strReason, reasonSize, "%s is given twice", VIEW_FIELD_NAME);
                return false;
            }
            if (nFound < 0)
            {
                snprintf(strReason, reasonSize, "%s: '%.*s' is not relief or flat", VIEW_FIELD_NAME,
                         valueLength < QUOTED_TOKEN_CHARS ? valueLength : QUOTED_TOKEN_CHARS, pEquals + 1);
                return false;
            }
            bSeen = true;
            *pView = static_cast<SessionView>(nFound);
        }
        while (k < length && IsWhiteSpace(pLine[k]))
        {
            pRest->push_back(pLine[k]);
            ++k;
        }
    }
    return true;
}

} // namespace

CLastSession::CLastSession()
    : on(false), tickCount(NULL), seen(StartSceneSettings()), view(SESSION_VIEW_RELIEF),
      seenView(SESSION_VIEW_RELIEF), seenSince(0), waiting(false), failedLast(false)
{
    path[0] = '\0';
    fileLine[0] = '\0';
}

void CLastSession::SwitchOn(const char* strPath, DWORD(WINAPI* pTickCount)())
{
    on = true;
    snprintf(path, sizeof(path), "%s", strPath ? strPath : "");
    tickCount = pTickCount;
    seen = StartSceneSettings();
    view = SESSION_VIEW_RELIEF;
    seenView = SESSION_VIEW_RELIEF;
    seenSince = tickCount();
    waiting = false;
    fileLine[0] = '\0';
    failedLast = false;
}

LastSessionStart CLastSession::Restore(SceneSettings* pSettings, char* strMessage, size_t messageSize)
{
    const SceneSettings start = StartSceneSettings();
    *pSettings = start;
    if (messageSize > 0)
    {
        strMessage[0] = '\0';
    }
    std::vector<char> bytes;
    char strReason[SETTINGS_ERROR_SIZE] = "";
    LastSessionStart result =
        on ? ReadSessionFile(path, &bytes, strReason, sizeof(strReason)) : LAST_SESSION_MISSING;
    SceneSettings restored = start;
    SessionView restoredView = SESSION_VIEW_RELIEF;
    if (result == LAST_SESSION_RESTORED)
    {
        const char* pLine = bytes.data();
        size_t length = bytes.size();
        // The mark is no part of the line: the limit is the line's alone.
        if (length >= sizeof(UTF8_MARK) && memcmp(pLine, UTF8_MARK, sizeof(UTF8_MARK)) == 0)
        {
            pLine += sizeof(UTF8_MARK);
            length -= sizeof(UTF8_MARK);
        }
        if (length > SETTINGS_TEXT_LIMIT)
        {
            snprintf(strReason, sizeof(strReason), TOO_LONG_FORMAT,
                     static_cast<unsigned>(SETTINGS_TEXT_LIMIT));
        }
        else if (!IsLineText(pLine, length))
        {
            snprintf(strReason, sizeof(strReason), "%s", NOT_TEXT_REASON);
        }
        else
        {
            // Line breaks and blanks separate fields, so those at the end
            // are no fault.
            std::vector<char> rest;
            if (TakeViewField(pLine, length, &rest, &restoredView, strReason, sizeof(strReason)))
            {
                ParseSettingsLine(rest.data(), rest.size(), &restored, strReason, sizeof(strReason));
            }
        }
        if (strReason[0] != '\0')
        {
            result = LAST_SESSION_REFUSED;
            restored = start;
            restoredView = SESSION_VIEW_RELIEF;
        }
    }

    switch (result)
    {
    case LAST_SESSION_RESTORED:
        break;
    case LAST_SESSION_MISSING:
        snprintf(strMessage, messageSize, "%s", MISSING_MESSAGE);
        break;
    case LAST_SESSION_UNREADABLE:
        snprintf(strMessage, messageSize, "%s", UNREADABLE_MESSAGE);
        break;
    case LAST_SESSION_REFUSED:
        snprintf(strMessage, messageSize, REFUSED_FORMAT, strReason);
        break;
    }
    *pSettings = restored;
    seen = restored;
    view = restoredView;
    seenView = restoredView;
    seenSince = on ? tickCount() : 0;
    waiting = false;
    // A file that gave these settings is not written again until they
    // change, however it was written; a missing one is written at the end.
    if (result == LAST_SESSION_MISSING)
    {
        fileLine[0] = '\0';
    }
    else
    {
        FormatSessionLine(restored, fileLine, sizeof(fileLine));
    }
    return result;
}

void CLastSession::SetView(SessionView newView)
{
    view = newView;
}

void CLastSession::FormatSessionLine(const SceneSettings& settings, char* strLine, size_t lineSize) const
{
    char strSettings[SETTINGS_LINE_SIZE];
    FormatSettingsLine(settings, strSettings, sizeof(strSettings));
    if (view == SESSION_VIEW_RELIEF)
    {
        snprintf(strLine, lineSize, "%s", strSettings);
    }
    else
    {
        snprintf(strLine, lineSize, "%s %s=%s", strSettings, VIEW_FIELD_NAME, SESSION_VIEW_NAMES[view]);
    }
}

LastSessionWrite CLastSession::Watch(const SceneSettings& current, char* strError, size_t errorSize)
{
    if (!on)
    {
        return LAST_SESSION_NOT_WRITTEN;
    }
    const DWORD dwNow = tickCount();
    if (!SameSceneSettings(current, seen) || view != seenView)
    {
        seen = current;
        seenView = view;
        seenSince = dwNow;
        waiting = true;
        return LAST_SESSION_NOT_WRITTEN;
    }
    if (!waiting || dwNow - seenSince < LAST_SESSION_QUIET_MS)
    {
        return LAST_SESSION_NOT_WRITTEN;
    }
    waiting = false;
    return WriteIfNew(current, strError, errorSize);
}

DWORD CLastSession::TimeToWrite() const
{
    if (!on || !waiting)
    {
        return INFINITE;
    }
    const DWORD dwQuiet = tickCount() - seenSince;
    return dwQuiet >= LAST_SESSION_QUIET_MS ? 0 : LAST_SESSION_QUIET_MS - dwQuiet;
}

LastSessionWrite CLastSession::Finish(const SceneSettings& current, char* strError, size_t errorSize)
{
    if (!on)
    {
        return LAST_SESSION_NOT_WRITTEN;
    }
    seen = current;
    seenView = view;
    waiting = false;
    return WriteIfNew(current, strError, errorSize);
}

LastSessionWrite CLastSession::WriteIfNew(const SceneSettings& current, char* strError, size_t errorSize)
{
    if (errorSize > 0)
    {
        strError[0] = '\0';
    }
    char strLine[sizeof(fileLine)];
    FormatSessionLine(current, strLine, sizeof(strLine));
    if (path[0] == '\0' || strcmp(strLine, fileLine) == 0)
    {
        return LAST_SESSION_NOT_WRITTEN;
    }
    // With a line break, as a text file that people open and edit ends.
    char strContent[sizeof(strLine) + 2];
    const int nLength = snprintf(strContent, sizeof(strContent), "%s\r\n", strLine);
    const size_t size = nLength < 0 ? 0 : static_cast<size_t>(nLength);
    if (SUCCEEDED(
            WriteFileSafely(path, reinterpret_cast<const BYTE*>(strContent), size, strError, errorSize)))
    {
        snprintf(fileLine, sizeof(fileLine), "%s", strLine);
        failedLast = false;
        return LAST_SESSION_WRITTEN;
    }
    const bool bFirst = !failedLast;
    failedLast = true;
    return bFirst ? LAST_SESSION_WRITE_FAILED : LAST_SESSION_NOT_WRITTEN;
}
