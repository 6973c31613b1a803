#include "tests/support/clipboard_contents.h"

#include <string.h>

ClipboardContents ReadClipboard(HWND hReader)
{
    ClipboardContents contents;
    if (!OpenClipboard(hReader))
    {
        return contents;
    }
    contents.bOpened = true;
    HANDLE hBitmap = GetClipboardData(CF_DIB);
    if (hBitmap)
    {
        const BYTE* pBytes = static_cast<const BYTE*>(GlobalLock(hBitmap));
        if (pBytes)
        {
            contents.bHasBitmap = true;
            contents.bitmap.assign(pBytes, pBytes + GlobalSize(hBitmap));
            GlobalUnlock(hBitmap);
        }
    }
    HANDLE hText = GetClipboardData(CF_TEXT);
    if (hText)
    {
        const char* strText = static_cast<const char*>(GlobalLock(hText));
        if (strText)
        {
            contents.text = strText;
            GlobalUnlock(hText);
        }
    }
    CloseClipboard();
    return contents;
}

BITMAPINFOHEADER BitmapHeaderOf(const std::vector<BYTE>& bitmap)
{
    BITMAPINFOHEADER header = {};
    if (bitmap.size() >= sizeof(header))
    {
        memcpy(&header, bitmap.data(), sizeof(header));
    }
    return header;
}

ClipboardContents WaitForNewClipboardBitmap(DWORD dwSequenceBefore, DWORD dwTimeoutMs)
{
    const DWORD dwStart = GetTickCount();
    for (;;)
    {
        // The owner may still hold the clipboard open when the number moves.
        const ClipboardContents contents = ReadClipboard(NULL);
        if ((GetClipboardSequenceNumber() != dwSequenceBefore && contents.bHasBitmap) ||
            GetTickCount() - dwStart >= dwTimeoutMs)
        {
            return contents;
        }
        Sleep(20);
    }
}
