// Notes of the status line and the message line: how long one stays, a note
// too long for the window shortened in its middle to fit it, and a text of
// several lines broken where a line is too long for it.
#pragma once

#include <windows.h>

#include <stddef.h>

#include "files/file_names.h"

// A note of the end of a copy or an export, the names of an export's three
// files included, and its words around them.
const size_t STATUS_NOTE_SIZE = 3 * FILE_PATH_SIZE + 32;

// How long a passing note stays: by the wall clock, which runs on while the
// scene is stopped.
const DWORD NOTE_SHOWN_MS = 5000;

// The status line's note of a copy or an export: its progress while the job
// runs, which stays, and the note of its end, which leaves NOTE_SHOWN_MS
// after it came. The last note stays whole for the information block after
// the status line has let it go.
class CStatusNote
{
public:
    CStatusNote() : shownAt(0)
    {
        text[0] = '\0';
        last[0] = '\0';
    }
    // A job's progress: no note of its end, and no time to leave.
    void SetProgress(const char* strProgress);
    // The note of a job's end, shown at dwNow (a tick count of the wall clock).
    void Show(const char* strNote, DWORD dwNow);
    void Clear() { text[0] = '\0'; }
    // A note whose time is up leaves; progress (bJobRunning) stays.
    void Expire(DWORD dwNow, bool bJobRunning);
    const char* Text() const { return text; }
    const char* Last() const { return last; }

private:
    char text[STATUS_NOTE_SIZE];
    char last[STATUS_NOTE_SIZE];
    DWORD shownAt;
};

// What stands for the characters left out of a shortened note.
extern const char* const NOTE_ELLIPSIS;

// The width in pixels of a text as it would be drawn.
typedef int (*TextWidthFunction)(const char* strText, void* pContext);

// strText whole when measure finds it no wider than maxWidth; otherwise its
// beginning and its end with NOTE_ELLIPSIS between them, as many characters
// kept as fit, half from each end (the beginning has the odd one), so a
// file name keeps its first letters and its extension. A UTF-8 character is
// never cut. Empty when not even the ellipsis fits. Cut to shortSize like
// any formatting; a buffer four bytes longer than the text always holds it.
void ShortenInMiddle(const char* strText, int maxWidth, TextWidthFunction measure, void* pContext,
                     char* strShort, size_t shortSize);

// strText with every line that measure finds wider than maxWidth broken
// into lines that fit: at the last blank that lets the line's beginning fit,
// the blank giving way to the line feed, or, within a word wider than a
// whole line, after its last character that fits (at least one a line).
// Lines that fit are left as they are; maxWidth 0 or less breaks nothing.
// Cut to wrappedSize like any formatting.
void WrapToWidth(const char* strText, int maxWidth, TextWidthFunction measure, void* pContext,
                 char* strWrapped, size_t wrappedSize);
