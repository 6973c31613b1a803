// PLACEHOLDER until the scene's drawing and controls land.
#include "scene/my_application.h"

void CMyD3DApplication::SetUpCamera() {}
void CMyD3DApplication::SetFixedDeviceState() {}
HRESULT CMyD3DApplication::DrawScene()
{
    return S_OK;
}
LRESULT CMyD3DApplication::HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return CD3DApplication::HandleMessage(hWnd, uMsg, wParam, lParam);
}
