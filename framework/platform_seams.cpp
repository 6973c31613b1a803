#include "framework/platform_seams.h"

#include <mmsystem.h>

#include <vector>

namespace
{

// The UTF-16 form of a UTF-8 text, or false when it is not UTF-8.
bool WideOfUtf8(LPCSTR strText, std::vector<wchar_t>* pWide)
{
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
    if (WideOfUtf8(strText ? strText : "", &text) && WideOfUtf8(strCaption ? strCaption : "", &caption))
    {
        return MessageBoxW(hWnd, text.data(), strCaption ? caption.data() : NULL, uType);
    }
    return MessageBoxA(hWnd, strText, strCaption, uType);
}

PlatformSeams g_platform = {
    Direct3DCreate9,         MessageBoxUtf8,   QueryPerformanceFrequency,
    QueryPerformanceCounter, timeGetTime,      MsgWaitForMultipleObjectsEx,
    GetSaveFileNameW,        GetOpenFileNameW,
};

void RestorePlatformSeams()
{
    g_platform.createDirect3D = Direct3DCreate9;
    g_platform.messageBox = MessageBoxUtf8;
    g_platform.queryPerformanceFrequency = QueryPerformanceFrequency;
    g_platform.queryPerformanceCounter = QueryPerformanceCounter;
    g_platform.timeGetTime = timeGetTime;
    g_platform.msgWaitForMultipleObjectsEx = MsgWaitForMultipleObjectsEx;
    g_platform.getSaveFileName = GetSaveFileNameW;
    g_platform.getOpenFileName = GetOpenFileNameW;
}
