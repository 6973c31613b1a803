/*
 * Holds the table of replaceable platform calls, filled at start and refilled on restore; its
 * message box entry tries a strict UTF-8 to UTF-16 conversion before the ANSI call.
 */
#include "framework/platform_seams.h"

#include <mmsystem.h>

#include <vector>

namespace
{

// The UTF-16 form of a UTF-8 text, or false when it is not UTF-8.
bool WideOfUtf8(LPCSTR strText, std::vector<wchar_t>* pWide)
{
    // Length -1 counts the terminator: "abc" gives 4 and an empty text 1, so 0 means only failure.
    const int nUnits = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, strText, -1, NULL, 0);
    if (nUnits <= 0)
    {
        return false;
    }
    pWide->resize(static_cast<size_t>(nUnits));
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, strText, -1, pWide->data(), nUnits) == nUnits;
}

} // namespace

int WINAPI MessageBoxUtf8(HWND hWnd, LPCSTR strText, LPCSTR strCaption, UINT uType)
{
    std::vector<wchar_t> text, caption;
    // Both strings must convert, since one box call takes both in one encoding; a null is
    // converted as empty text.
    if (WideOfUtf8(strText ? strText : "", &text) && WideOfUtf8(strCaption ? strCaption : "", &caption))
    {
        return MessageBoxW(hWnd, text.data(), strCaption ? caption.data() : NULL, uType);
    }
    return MessageBoxA(hWnd, strText, strCaption, uType);
}

// Filled by position, so the order must match the struct's members.
PlatformSeams platformSeams = {
    Direct3DCreate9,         MessageBoxUtf8,   QueryPerformanceFrequency,
    QueryPerformanceCounter, timeGetTime,      MsgWaitForMultipleObjectsEx,
    GetSaveFileNameW,        GetOpenFileNameW,
};

void RestorePlatformSeams()
{
    platformSeams.createDirect3D = Direct3DCreate9;
    platformSeams.messageBox = MessageBoxUtf8;
    platformSeams.queryPerformanceFrequency = QueryPerformanceFrequency;
    platformSeams.queryPerformanceCounter = QueryPerformanceCounter;
    platformSeams.timeGetTime = timeGetTime;
    platformSeams.msgWaitForMultipleObjectsEx = MsgWaitForMultipleObjectsEx;
    platformSeams.getSaveFileName = GetSaveFileNameW;
    platformSeams.getOpenFileName = GetOpenFileNameW;
}
