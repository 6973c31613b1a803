/*
 * Copies the clipboard's contents into buffers of the caller's own, and puts text on it.
 * WaitForClipboardBitmap polls the sequence number and reads through ReadClipboard only once it
 * differs from the caller's earlier number, such as the one PutClipboardText returns.
 */
#include "tests/support/clipboard_contents.h"

#include <string.h>

ClipboardContents ReadClipboard(HWND hReader)
{
    ClipboardContents contents;
    if (!OpenClipboard(hReader))
    {
        return contents;
    }
    // Tells an empty clipboard from one that could not be opened.
    contents.bOpened = true;
    HANDLE hBitmap = GetClipboardData(CF_DIB);
    if (hBitmap)
    {
        const BYTE* pBytes = static_cast<const BYTE*>(GlobalLock(hBitmap));
        if (pBytes)
        {
            contents.bHasBitmap = true;
            // The handle stays the clipboard's, so the bytes are copied before it closes and never
            // freed here. GlobalSize may exceed the size asked for, leaving extra bytes at the
            // end.
            contents.bitmap.assign(pBytes, pBytes + GlobalSize(hBitmap));
            GlobalUnlock(hBitmap);
        }
    }
    HANDLE hPng = GetClipboardData(RegisterClipboardFormatA("PNG"));
    if (hPng)
    {
        const BYTE* pBytes = static_cast<const BYTE*>(GlobalLock(hPng));
        if (pBytes)
        {
            contents.png.assign(pBytes, pBytes + GlobalSize(hPng));
            GlobalUnlock(hPng);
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
    // Fewer bytes than a header give an all-zero one.
    if (bitmap.size() >= sizeof(header))
    {
        memcpy(&header, bitmap.data(), sizeof(header));
    }
    return header;
}

// Returns 0 on failure. With bKeepOpen an opened clipboard stays open, even after a failure, until
// the calling thread closes it.
DWORD PutClipboardText(const char* strText, bool bKeepOpen)
{
    if (!OpenClipboard(NULL))
    {
        return 0;
    }
    bool bDone = false;
    const size_t length = strlen(strText) + 1;
    HGLOBAL hText = GlobalAlloc(GMEM_MOVEABLE, length);
    if (EmptyClipboard() && hText)
    {
        memcpy(GlobalLock(hText), strText, length);
        GlobalUnlock(hText);
        bDone = SetClipboardData(CF_TEXT, hText) != NULL;
    }
    // After a successful SetClipboardData the system owns the memory; freeing it then would
    // corrupt the clipboard.
    if (!bDone && hText)
    {
        GlobalFree(hText);
    }
    // Closing adds the text's other formats, which moves the number on: a
    // waiter that took it before would see a change that is the closing's
    // own and go on opening the clipboard just when the program tries to.
    if (!bKeepOpen)
    {
        CloseClipboard();
    }
    const DWORD dwSequence = GetClipboardSequenceNumber();
    return bDone ? dwSequence : 0;
}

ClipboardContents WaitForClipboardBitmap(DWORD dwSequenceBefore, DWORD dwTimeoutMs)
{
    const DWORD POLL_MS = 20;
    ClipboardContents contents;
    const DWORD dwStart = GetTickCount();
    // Checks once even with a timeout of 0. The unsigned difference survives the tick count's
    // wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    do
    {
        if (GetClipboardSequenceNumber() != dwSequenceBefore)
        {
            contents = ReadClipboard(NULL);
            // A change without a bitmap, or a failed open, keeps the wait going; on timeout the
            // last reading is returned.
            if (contents.bHasBitmap)
            {
                break;
            }
        }
        Sleep(POLL_MS);
    } while (GetTickCount() - dwStart < dwTimeoutMs);
    return contents;
}
