#include "framework/d3dx_binding.h"

#include "framework/error_codes.h"
#include "framework/platform_seams.h"

D3DXFunctions g_d3dx = {};

const char* const D3DX_LIBRARY_NAME = "d3dx9_43.dll";

namespace
{

// GetProcAddress hands out one generic function type; the detour through
// void (*)() is the cast that GCC accepts between function types.
template <class F> bool FindExport(HMODULE hModule, const char* strName, F* pFunction)
{
    FARPROC pExport = g_platform.getProcAddress(hModule, strName);
    *pFunction = reinterpret_cast<F>(reinterpret_cast<void (*)()>(pExport));
    return pExport != NULL;
}

bool FindEveryExport(HMODULE hModule, D3DXFunctions* pFunctions)
{
    return FindExport(hModule, "D3DXAssembleShader", &pFunctions->assembleShader);
}

} // namespace

HRESULT BindD3DX()
{
    HMODULE hModule = g_platform.loadLibrary(D3DX_LIBRARY_NAME);
    if (hModule == NULL)
    {
        return FW_E_DIRECT3D_UNAVAILABLE;
    }
    D3DXFunctions functions = {};
    functions.module = hModule;
    if (!FindEveryExport(hModule, &functions))
    {
        FreeLibrary(hModule);
        return FW_E_DIRECT3D_UNAVAILABLE;
    }
    // Bound once already: the table keeps the first reference.
    if (g_d3dx.module == hModule)
    {
        FreeLibrary(hModule);
    }
    g_d3dx = functions;
    return S_OK;
}
