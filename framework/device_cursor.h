// Turns a platform cursor or icon into the device's hardware cursor image,
// for full-screen rendering where the platform's own cursor is hidden.
#pragma once

#include <d3d9.h>
#include <windows.h>

// Copies hCursor into the device's cursor image and hotspot; with addMarker
// the letters D3D are drawn over its top-left corner. Returns S_OK, E_FAIL
// when the handle or its bitmaps cannot be read, or the failing device
// call's code. The device's cursor is unchanged unless S_OK is returned.
HRESULT SetDeviceCursorFromIcon(IDirect3DDevice9* pDevice, HCURSOR hCursor, BOOL addMarker);
