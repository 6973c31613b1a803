// PLACEHOLDER until the scene lands.
#include "scene/my_application.h"

CMyD3DApplication::CMyD3DApplication()
{
    windowTitle = "Tessaly: Texture Generator ";
    wantDepthBuffer = TRUE;
    startWidth = 800;
    startHeight = 600;
}

HRESULT CMyD3DApplication::ApproveDevice(const D3DCAPS9*, DWORD, D3DFORMAT) { return S_OK; }
HRESULT CMyD3DApplication::PrepareApp() { return S_OK; }
HRESULT CMyD3DApplication::BuildDeviceResources() { return S_OK; }
HRESULT CMyD3DApplication::BuildVolatileResources() { return S_OK; }
HRESULT CMyD3DApplication::AdvanceScene() { return S_OK; }
HRESULT CMyD3DApplication::DrawScene() { return S_OK; }
HRESULT CMyD3DApplication::FreeVolatileResources() { return S_OK; }
HRESULT CMyD3DApplication::FreeDeviceResources() { return S_OK; }
HRESULT CMyD3DApplication::FinishApp() { return S_OK; }
LRESULT CMyD3DApplication::HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return CD3DApplication::HandleMessage(hWnd, uMsg, wParam, lParam);
}
