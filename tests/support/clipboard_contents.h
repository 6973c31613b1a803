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
    std::string text;
};

// Opens the clipboard for hReader (NULL: for this task), copies what it
// holds and closes it again.
ClipboardContents ReadClipboard(HWND hReader);

// Reads the clipboard until its sequence number has moved past
// dwSequenceBefore and it holds a bitmap, or the time is up; returns the
// last reading.
ClipboardContents WaitForNewClipboardBitmap(DWORD dwSequenceBefore, DWORD dwTimeoutMs);

// The header of a packed bitmap; all zero when there are too few bytes.
BITMAPINFOHEADER BitmapHeaderOf(const std::vector<BYTE>& bitmap);
