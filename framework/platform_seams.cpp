#include "framework/platform_seams.h"

#include <mmsystem.h>

PlatformSeams g_platform = {
    Direct3DCreate9,         MessageBoxA,      QueryPerformanceFrequency,
    QueryPerformanceCounter, timeGetTime,      MsgWaitForMultipleObjectsEx,
    GetSaveFileNameA,        GetOpenFileNameA,
};

void RestorePlatformSeams()
{
    g_platform.createDirect3D = Direct3DCreate9;
    g_platform.messageBox = MessageBoxA;
    g_platform.queryPerformanceFrequency = QueryPerformanceFrequency;
    g_platform.queryPerformanceCounter = QueryPerformanceCounter;
    g_platform.timeGetTime = timeGetTime;
    g_platform.msgWaitForMultipleObjectsEx = MsgWaitForMultipleObjectsEx;
    g_platform.getSaveFileName = GetSaveFileNameA;
    g_platform.getOpenFileName = GetOpenFileNameA;
}
