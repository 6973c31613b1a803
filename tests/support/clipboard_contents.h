// What another program finds on the clipboard: the bitmap (CF_DIB) and the
// text, read as a paste would read them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct ClipboardContents
{
    bool bOpened = false; // false while someone else holds the clipboard open
    bool bHasBitmap = false;
    std::vector<BYTE> bitmap; // the packed bitmap, header first
    std::vector<BYTE> png;    // the "PNG" format's file bytes, when there are any
    std::string text;
};

// Opens the clipboard for hReader (NULL: for this task), copies what it
// holds and closes it again.
ClipboardContents ReadClipboard(HWND hReader);

// The header of a packed bitmap; all zero when there are too few bytes.
BITMAPINFOHEADER BitmapHeaderOf(const std::vector<BYTE>& bitmap);

// Leaves only strText on the clipboard and returns the clipboard's sequence
// number then, once it is closed, or 0 when the clipboard could not be had.
// With bKeepOpen the caller goes on holding the clipboard open and must close
// it; the number then moves on again when it does.
DWORD PutClipboardText(const char* strText, bool bKeepOpen);

// Waits until the clipboard's sequence number has moved on from
// dwSequenceBefore and it holds a bitmap; returns what it holds then (or the
// last reading when the time is up). It is opened only once its contents
// have changed: a reader that kept opening it would now and then hold it
// just when the program tries to.
ClipboardContents WaitForClipboardBitmap(DWORD dwSequenceBefore, DWORD dwTimeoutMs);
