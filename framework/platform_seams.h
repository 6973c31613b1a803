// The few platform entry points that tests replace: the Direct3D object's
// creation, the message box, the clock's time sources, the wait for the
// next message and the Save As dialog. The program keeps
// the platform's own functions; a test swaps a pointer and restores it.
#pragma once

#include <d3d9.h>
#include <windows.h>

#include <commdlg.h>

struct PlatformSeams
{
    IDirect3D9*(WINAPI* createDirect3D)(UINT sdkVersion);
    int(WINAPI* messageBox)(HWND hWnd, LPCSTR text, LPCSTR caption, UINT type);
    BOOL(WINAPI* queryPerformanceFrequency)(LARGE_INTEGER* pFrequency);
    BOOL(WINAPI* queryPerformanceCounter)(LARGE_INTEGER* pCount);
    DWORD(WINAPI* timeGetTime)();
    DWORD(WINAPI* msgWaitForMultipleObjectsEx)
    (DWORD count, const HANDLE* pHandles, DWORD milliseconds, DWORD wakeMask, DWORD flags);
    BOOL(WINAPI* getSaveFileName)(OPENFILENAMEA* pOpenFileName);
    BOOL(WINAPI* getOpenFileName)(OPENFILENAMEA* pOpenFileName);
};

extern PlatformSeams g_platform;

// Puts every seam back to the platform's function.
void RestorePlatformSeams();

// Returns the clock to its state at process start, so that the next call
// chooses its time source again. For tests only; the program never calls it.
void RestartApplicationClock();
