// A d3dx9_43.dll as a trimmed or older copy might be: it loads and has some
// of the library's exports, but not D3DXMatrixPerspectiveFovLH,
// D3DXMatrixTranspose or D3DXVec3Normalize. The end-to-end tests put it next
// to a copy of the program. The program must turn it down at start-up, so
// nothing here is ever meant to run: every function only fails.
#include <windows.h>

#define STAND_IN_EXPORT extern "C" __declspec(dllexport)

STAND_IN_EXPORT HRESULT WINAPI D3DXAssembleShader(const char*, UINT, const void*, void*, DWORD, void**,
                                                  void**)
{
    return E_NOTIMPL;
}

STAND_IN_EXPORT HRESULT WINAPI D3DXCreateRenderToSurface(void*, UINT, UINT, DWORD, BOOL, DWORD, void**)
{
    return E_NOTIMPL;
}

STAND_IN_EXPORT void* WINAPI D3DXMatrixLookAtLH(void*, const void*, const void*, const void*)
{
    return NULL;
}

STAND_IN_EXPORT void* WINAPI D3DXMatrixMultiply(void*, const void*, const void*)
{
    return NULL;
}
