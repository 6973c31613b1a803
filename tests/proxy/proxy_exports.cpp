// The exports of d3d9.dll: each goes to the same export of the system's
// d3d9.dll, loaded by its full path; Direct3DCreate9 wraps the object it
// hands out. The report is written when the process ends.
#include <d3d9.h>
#include <windows.h>

#include <stdio.h>

#include "tests/proxy/proxy_direct3d9.h"
#include "tests/proxy/proxy_log.h"

namespace
{

INIT_ONCE g_systemOnce = INIT_ONCE_STATIC_INIT;
HMODULE g_system = NULL;

BOOL CALLBACK LoadSystemModule(PINIT_ONCE, PVOID, PVOID*)
{
    char strPath[MAX_PATH] = "";
    UINT uLength = GetSystemDirectoryA(strPath, sizeof(strPath));
    if (uLength == 0 || uLength >= sizeof(strPath))
    {
        return TRUE;
    }
    char strModule[MAX_PATH] = "";
    snprintf(strModule, sizeof(strModule), "%s\\d3d9.dll", strPath);
    g_system = LoadLibraryA(strModule);
    return TRUE;
}

// The system's export of that name, or NULL. Loaded on first use: loading a
// library while the loader calls DllMain is not allowed.
template <typename Function> Function SystemExport(const char* strName)
{
    InitOnceExecuteOnce(&g_systemOnce, LoadSystemModule, NULL, NULL);
    if (!g_system)
    {
        return NULL;
    }
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(g_system, strName)));
}

} // namespace

extern "C"
{

    BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID)
    {
        if (dwReason == DLL_PROCESS_ATTACH)
        {
            DisableThreadLibraryCalls(hInstance);
            ReadProxyFaults();
        }
        else if (dwReason == DLL_PROCESS_DETACH)
        {
            WriteProxyReport("at exit");
        }
        return TRUE;
    }

    IDirect3D9* WINAPI Direct3DCreate9(UINT uSdkVersion)
    {
        typedef IDirect3D9*(WINAPI * Create)(UINT);
        Create pCreate = SystemExport<Create>("Direct3DCreate9");
        IDirect3D9* pSystem = pCreate ? pCreate(uSdkVersion) : NULL;
        if (!pSystem)
        {
            return NULL;
        }
        CProxyDirect3D9* pDirect3D = new CProxyDirect3D9(pSystem, NextDirect3DNumber());
        RegisterDirect3D(pDirect3D);
        return pDirect3D;
    }

    // The Ex object goes out as the system made it: the program does not use it,
    // and wrapping IDirect3D9Ex would double the proxy for no test.
    HRESULT WINAPI Direct3DCreate9Ex(UINT uSdkVersion, IDirect3D9Ex** ppDirect3D)
    {
        typedef HRESULT(WINAPI * Create)(UINT, IDirect3D9Ex**);
        Create pCreate = SystemExport<Create>("Direct3DCreate9Ex");
        if (!pCreate)
        {
            return D3DERR_NOTAVAILABLE;
        }
        RecordUnwrappedObject();
        return pCreate(uSdkVersion, ppDirect3D);
    }

    void* WINAPI Direct3DShaderValidatorCreate9(void)
    {
        typedef void*(WINAPI * Create)(void);
        Create pCreate = SystemExport<Create>("Direct3DShaderValidatorCreate9");
        return pCreate ? pCreate() : NULL;
    }

    int WINAPI D3DPERF_BeginEvent(D3DCOLOR color, const WCHAR* strName)
    {
        typedef int(WINAPI * Function)(D3DCOLOR, const WCHAR*);
        Function pFunction = SystemExport<Function>("D3DPERF_BeginEvent");
        return pFunction ? pFunction(color, strName) : -1;
    }

    int WINAPI D3DPERF_EndEvent(void)
    {
        typedef int(WINAPI * Function)(void);
        Function pFunction = SystemExport<Function>("D3DPERF_EndEvent");
        return pFunction ? pFunction() : -1;
    }

    DWORD WINAPI D3DPERF_GetStatus(void)
    {
        typedef DWORD(WINAPI * Function)(void);
        Function pFunction = SystemExport<Function>("D3DPERF_GetStatus");
        return pFunction ? pFunction() : 0;
    }

    WINBOOL WINAPI D3DPERF_QueryRepeatFrame(void)
    {
        typedef WINBOOL(WINAPI * Function)(void);
        Function pFunction = SystemExport<Function>("D3DPERF_QueryRepeatFrame");
        return pFunction ? pFunction() : FALSE;
    }

    void WINAPI D3DPERF_SetMarker(D3DCOLOR color, const WCHAR* strName)
    {
        typedef void(WINAPI * Function)(D3DCOLOR, const WCHAR*);
        Function pFunction = SystemExport<Function>("D3DPERF_SetMarker");
        if (pFunction)
        {
            pFunction(color, strName);
        }
    }

    void WINAPI D3DPERF_SetOptions(DWORD dwOptions)
    {
        typedef void(WINAPI * Function)(DWORD);
        Function pFunction = SystemExport<Function>("D3DPERF_SetOptions");
        if (pFunction)
        {
            pFunction(dwOptions);
        }
    }

    void WINAPI D3DPERF_SetRegion(D3DCOLOR color, const WCHAR* strName)
    {
        typedef void(WINAPI * Function)(D3DCOLOR, const WCHAR*);
        Function pFunction = SystemExport<Function>("D3DPERF_SetRegion");
        if (pFunction)
        {
            pFunction(color, strName);
        }
    }

    // Undocumented exports without arguments; under Wine some are stubs, which
    // raise their exception here as they would when called directly.
    void WINAPI DebugSetLevel(void)
    {
        typedef void(WINAPI * Function)(void);
        Function pFunction = SystemExport<Function>("DebugSetLevel");
        if (pFunction)
        {
            pFunction();
        }
    }

    void WINAPI DebugSetMute(void)
    {
        typedef void(WINAPI * Function)(void);
        Function pFunction = SystemExport<Function>("DebugSetMute");
        if (pFunction)
        {
            pFunction();
        }
    }

    void WINAPI PSGPError(void)
    {
        typedef void(WINAPI * Function)(void);
        Function pFunction = SystemExport<Function>("PSGPError");
        if (pFunction)
        {
            pFunction();
        }
    }

    void WINAPI PSGPSampleTexture(void)
    {
        typedef void(WINAPI * Function)(void);
        Function pFunction = SystemExport<Function>("PSGPSampleTexture");
        if (pFunction)
        {
            pFunction();
        }
    }

} // extern "C"
