// D3DX 9 comes with the DirectX End-User Runtime, which many machines never
// installed, so the program binds d3dx9_43.dll when it starts rather than
// importing it: without the library the program still runs far enough to
// say what is missing. Every D3DX export the program calls goes through
// g_d3dx.
#pragma once

#include <d3dx9.h>
#include <windows.h>

struct D3DXFunctions
{
    HMODULE module;
    decltype(&::D3DXAssembleShader) assembleShader;
};

// All NULL until BindD3DX succeeds.
extern D3DXFunctions g_d3dx;

// The library's file name, as the loader looks for it.
extern const char* const D3DX_LIBRARY_NAME;

// Loads the library through the platform seams and finds every function of
// D3DXFunctions. Returns S_OK with g_d3dx filled in, or
// FW_E_DIRECT3D_UNAVAILABLE when the library cannot be loaded or lacks any
// of them; a failure leaves g_d3dx as it was and the library unloaded, so
// the table is never half filled.
HRESULT BindD3DX();
