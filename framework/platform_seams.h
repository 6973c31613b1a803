// The few platform entry points that tests replace: the Direct3D object's
// creation, the message box, the clock's time sources, the wait for the
// next message and the Save As and Open dialogs. The program keeps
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
    // Wide, as file names reach the platform: the ANSI dialogs return only
    // the names of the user's code page.
    BOOL(WINAPI* getSaveFileName)(OPENFILENAMEW* pOpenFileName);
    BOOL(WINAPI* getOpenFileName)(OPENFILENAMEW* pOpenFileName);
};

// The message box the program shows: the text and caption are the
// program's own ASCII, or UTF-8 where they name a file, and are shown by
// MessageBoxW then; a text that is not UTF-8 (the code page's, as an ANSI
// edit control gives it) is shown by MessageBoxA as before.
int WINAPI MessageBoxUtf8(HWND hWnd, LPCSTR strText, LPCSTR strCaption, UINT uType);

extern PlatformSeams platformSeams;

// Puts every seam back to the platform's function.
void RestorePlatformSeams();

// Returns the clock to its state at process start, so that the next call
// chooses its time source again. For tests only; the program never calls it.
void RestartApplicationClock();
