// The last session: the settings line of the picture, and the view it was
// shown in, kept in one small file
// of the user's folder (%APPDATA%\Tessaly\session.txt), written at the end
// and a moment after each change, and read back at the next start, so that
// an Esc loses nothing and a crash at most the last second. Off until the
// program's own start switches it on with the file's path and a clock, so
// that the command line and the tests on fakes never touch the user's file;
// a test switches it on with a file in a folder of its own and a clock it
// moves itself.
#pragma once

#include <windows.h>

#include <stddef.h>

#include "files/file_names.h"
#include "picture/scene_settings.h"
#include "picture/settings_text.h"

const char* const LAST_SESSION_FILE_NAME = "session.txt";

// How the window shows the picture, kept with the session as one more field
// of its line, view=NAME, written only when it is not the relief: a file
// without it, as every file was before, starts in relief. The export
// preview comes back over the relief.
enum SessionView
{
    SESSION_VIEW_RELIEF,
    SESSION_VIEW_FLAT,
    SESSION_VIEW_PREVIEW,
    SESSION_VIEW_COUNT,
};
// Indexed by SessionView.
extern const char* const SESSION_VIEW_NAMES[SESSION_VIEW_COUNT];
// The settings must have stayed the same this long after a change before
// they are written: a held key, many changes a second, costs one write.
const DWORD LAST_SESSION_QUIET_MS = 1000;
// The main window's timer that brings the write once the quiet time is up.
const UINT_PTR LAST_SESSION_TIMER = 0x5E55;
// What a message about the file may take, the parser's reason included.
const size_t LAST_SESSION_MESSAGE_SIZE = SETTINGS_ERROR_SIZE + 96;

enum LastSessionStart
{
    LAST_SESSION_RESTORED,
    LAST_SESSION_MISSING,
    // No path (no folder for the user's files), the file held by another
    // program, an I/O error.
    LAST_SESSION_UNREADABLE,
    // Too long, not text, or the parser refuses the line; or a folder, a
    // device or a pipe in the file's place, refused without a read.
    LAST_SESSION_REFUSED,
};

enum LastSessionWrite
{
    LAST_SESSION_NOT_WRITTEN, // nothing due, or the file holds the line already
    LAST_SESSION_WRITTEN,
    // The write failed, the first time since the last good one; later
    // failures in a row are LAST_SESSION_NOT_WRITTEN, so the user hears of
    // it once.
    LAST_SESSION_WRITE_FAILED,
};

class CLastSession
{
public:
    CLastSession();

    // strPath may be "" (no folder for the user's files): the start then
    // counts the file as unreadable and nothing is ever written.
    void SwitchOn(const char* strPath, DWORD(WINAPI* pTickCount)());
    bool IsOn() const { return on; }
    const char* Path() const { return path; }

    // The settings to start with: the file's line applied by the settings
    // line's rules onto the start values, or the start values alone, and
    // then strMessage says why in one sentence ("" when restored). Trailing
    // blanks and line breaks, a CR LF and a UTF-8 mark in front, as editors
    // leave them, are fine.
    LastSessionStart Restore(SceneSettings* pSettings, char* strMessage, size_t messageSize);
    // The view the file held (relief when it named none, or was refused),
    // once Restore has run; then the view as it is now, a change of which
    // waits for its write as a change of the settings does.
    SessionView View() const { return view; }
    void SetView(SessionView newView);

    // The settings as they are now, whenever they may have changed: a change
    // starts the quiet time again; once they have stayed for
    // LAST_SESSION_QUIET_MS their line is written, unless the file holds it
    // already. strError names the file and the reason of a failed write.
    LastSessionWrite Watch(const SceneSettings& current, char* strError, size_t errorSize);
    // Milliseconds until Watch has something to do (0: now), INFINITE while
    // no change waits.
    DWORD TimeToWrite() const;
    // At the end: the line written now if the file does not hold it.
    LastSessionWrite Finish(const SceneSettings& current, char* strError, size_t errorSize);

private:
    LastSessionWrite WriteIfNew(const SceneSettings& current, char* strError, size_t errorSize);
    // The file's line: the settings' and the view unless it is the relief.
    void FormatSessionLine(const SceneSettings& settings, char* strLine, size_t lineSize) const;

    bool on;
    char path[FILE_PATH_SIZE]; // UTF-8
    DWORD(WINAPI* tickCount)();
    // The settings Watch saw last, since when, and whether they still wait
    // for their write.
    SceneSettings seen;
    SessionView view;
    SessionView seenView;
    DWORD seenSince;
    bool waiting;
    // The line the file holds as far as this program knows: the one it last
    // wrote, or the line of the settings it started from ("" while the file
    // is missing). A file that was refused or could not be read counts as
    // holding the start values, so it stays for the user to look at until
    // the settings change.
    char fileLine[SETTINGS_LINE_SIZE + 16];
    bool failedLast;
};
