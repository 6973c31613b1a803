// PLACEHOLDER until the device dialog lands.
#include "framework/d3d_application.h"

HRESULT CD3DApplication::ChangeDevice()
{
    return S_OK;
}

INT_PTR CALLBACK CD3DApplication::DeviceDialogProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}
