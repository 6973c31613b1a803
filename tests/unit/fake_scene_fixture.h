// A scene object on a fake device, for the scene's unit tests: the device is
// made directly, the scene's hooks are called by the test, and at the end
// every fake must be released with no misuse reported.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>
#include <set>
#include <string.h>
#include <string>
#include <vector>

#include "app/my_application.h"
#include "render/noise_pass.h"
#include "resources/resource.h"
#include "tests/support/fakes/fake_d3d9.h"

// The objects of owned that the fake log saw released since it was last
// cleared, in the order of their releases, each as often as it was released.
inline std::vector<const void*> ReleasedAmong(const std::vector<const void*>& owned)
{
    std::vector<const void*> released;
    const std::set<const void*> ownedSet(owned.begin(), owned.end());
    for (const FakeCall& call : FakeLog().Calls("Release"))
    {
        if (ownedSet.count(call.target) != 0)
        {
            released.push_back(call.target);
        }
    }
    return released;
}

class SceneOnFakeDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetFakes();
        noisePassSeams.createRenderToSurface = FakeCreateRenderToSurface;
        pDirect3D = new FakeDirect3D9();
        // The fake, like Direct3D, wants a window; it never draws into it.
        D3DPRESENT_PARAMETERS params = PresentParams(800, 600, TRUE);
        params.hDeviceWindow = GetDesktopWindow();
        IDirect3DDevice9* pNewDevice = NULL;
        ASSERT_EQ(D3D_OK, pDirect3D->CreateDevice(0, D3DDEVTYPE_HAL, NULL,
                                                  D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &pNewDevice));
        pDevice = pDirect3D->LastDevice();
        app.device = pNewDevice;
        app.direct3D = pDirect3D;
        app.presentParams = params;
        app.backBufferDesc.Width = 800;
        app.backBufferDesc.Height = 600;
        FakeLog().Clear();
    }

    void TearDown() override
    {
        FakeLog().onCall = nullptr;
        ClearFailures();
        app.FreeVolatileResources();
        app.FreeDeviceResources();
        app.FinishApp();
        noisePassSeams.createRenderToSurface = CreateRenderToSurface;
        if (pDevice)
        {
            EXPECT_EQ(0u, pDevice->Release());
        }
        EXPECT_EQ(0u, pDirect3D->Release());
        EXPECT_EQ(std::vector<std::string>{}, FakeRegistry::Leaks());
        EXPECT_EQ(std::vector<std::string>{}, FakeRegistry::Errors());
    }

    static D3DPRESENT_PARAMETERS PresentParams(UINT width, UINT height, BOOL bDepth)
    {
        D3DPRESENT_PARAMETERS params = FakeWindowedParams(width, height);
        params.EnableAutoDepthStencil = bDepth;
        params.AutoDepthStencilFormat = D3DFMT_D16;
        return params;
    }

    // A plain window with the program's menu as the scene's main window, for
    // tests that call the scene's handlers themselves; gone with
    // DestroySceneWindow.
    HWND CreateSceneWindow()
    {
        HINSTANCE hInstance = GetModuleHandleA(NULL);
        HWND hWindow = CreateWindowA("STATIC", "scene", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, NULL,
                                     LoadMenuA(hInstance, MAKEINTRESOURCEA(IDR_MAIN_MENU)), hInstance, NULL);
        app.mainWindow = hWindow;
        app.windowed = TRUE;
        app.deviceCaps = pDevice->caps;
        return hWindow;
    }
    static void DestroySceneWindow(HWND hWindow)
    {
        if (hWindow)
        {
            DestroyMenu(GetMenu(hWindow));
            DestroyWindow(hWindow);
        }
    }

    // Preparation and both build hooks, as a device creation runs them.
    void BringUp()
    {
        ASSERT_EQ(S_OK, app.PrepareApp());
        ASSERT_EQ(S_OK, app.BuildDeviceResources());
        ASSERT_EQ(S_OK, app.BuildVolatileResources());
    }

    FakeRenderToSurface* Renderer() const
    {
        return AsFake<FakeRenderToSurface>(app.renderer.Objects().noiseRenderer);
    }
    FakeSurface9* Target() const { return AsFake<FakeSurface9>(app.renderer.Objects().noiseTarget); }
    FakeTexture9* Texture() const { return AsFake<FakeTexture9>(app.renderer.Objects().noiseTexture); }
    FakeVertexBuffer9* SceneGrid() const
    {
        return AsFake<FakeVertexBuffer9>(app.renderer.Objects().sceneGridBuffer);
    }
    FakeVertexBuffer9* NoiseGrid() const
    {
        return AsFake<FakeVertexBuffer9>(app.renderer.Objects().noiseGridBuffer);
    }

    // Makes the fake pass leave this picture in the target, as the real
    // device would have drawn it: texel (column, row) = texel(column, row).
    template <class F> void PaintTargetAtEndScene(F texel)
    {
        Renderer()->onEndScene = [texel](FakeSurface9* pSurface) {
            for (UINT row = 0; row < pSurface->desc.Height; row++)
            {
                for (UINT column = 0; column < pSurface->desc.Width; column++)
                {
                    pSurface->Texel32(column, row) = texel(column, row);
                }
            }
        };
    }

    CMyD3DApplication app;
    FakeDirect3D9* pDirect3D = NULL;
    FakeDevice9* pDevice = NULL;
};

// The scene behind a real window with the program's menu and accelerators,
// and another program's window beside it that can hold the clipboard.
class SceneWindowOnFakeDeviceTest : public SceneOnFakeDeviceTest
{
protected:
    void SetUp() override
    {
        SceneOnFakeDeviceTest::SetUp();
        GetKeyboardState(keysBefore);

        HINSTANCE hInstance = GetModuleHandleA(NULL);
        WNDCLASSA wndClass = {};
        wndClass.lpfnWndProc = SceneWindowProc;
        wndClass.hInstance = hInstance;
        wndClass.lpszClassName = "SceneWindowOnFakeDeviceTest";
        RegisterClassA(&wndClass);
        hWnd = CreateWindowA(wndClass.lpszClassName, "scene", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, NULL,
                             LoadMenuA(hInstance, MAKEINTRESOURCEA(IDR_MAIN_MENU)), hInstance, NULL);
        ASSERT_NE(nullptr, hWnd);
        hOther =
            CreateWindowA("STATIC", "another program", WS_POPUP, 0, 0, 10, 10, NULL, NULL, hInstance, NULL);
        ASSERT_NE(nullptr, hOther);
        hAccel = LoadAcceleratorsA(hInstance, MAKEINTRESOURCEA(IDR_ACCELERATORS));
        ASSERT_NE(nullptr, hAccel);
        // From here on the window's messages go to the scene.
        SetWindowLongPtrA(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&app));
        app.mainWindow = hWnd;
        app.windowed = TRUE;
    }

    void TearDown() override
    {
        SetKeyboardState(keysBefore);
        if (GetOpenClipboardWindow() == hOther)
        {
            CloseClipboard();
        }
        if (hAccel)
        {
            DestroyAcceleratorTable(hAccel);
        }
        if (hWnd)
        {
            SetWindowLongPtrA(hWnd, GWLP_USERDATA, 0);
            DestroyWindow(hWnd);
        }
        if (hOther)
        {
            DestroyWindow(hOther);
        }
        MSG msg;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
        {
        }
        SceneOnFakeDeviceTest::TearDown();
    }

    // A key through the accelerators first, as the program's loop delivers
    // it, Ctrl held or not; a repeat has the key's previous state (bit 30)
    // set. True when an accelerator took it.
    bool PressKey(UINT vk, bool bControl = false, bool bRepeat = false)
    {
        BYTE keys[256];
        memcpy(keys, keysBefore, sizeof(keys));
        keys[VK_CONTROL] = keys[VK_LCONTROL] = bControl ? 0x80 : 0x00;
        SetKeyboardState(keys);
        MSG msg = {};
        msg.hwnd = hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = vk;
        msg.lParam = bRepeat ? (1 | (1 << 30)) : 1;
        const bool bTaken = TranslateAcceleratorA(hWnd, hAccel, &msg) != 0;
        if (!bTaken)
        {
            DispatchMessageA(&msg);
        }
        SetKeyboardState(keysBefore);
        return bTaken;
    }

    static LRESULT CALLBACK SceneWindowProc(HWND hWindow, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        CMyD3DApplication* pScene =
            reinterpret_cast<CMyD3DApplication*>(GetWindowLongPtrA(hWindow, GWLP_USERDATA));
        if (pScene)
        {
            return pScene->HandleMessage(hWindow, uMsg, wParam, lParam);
        }
        return DefWindowProcA(hWindow, uMsg, wParam, lParam);
    }

    BYTE keysBefore[256] = {};
    HWND hWnd = NULL;
    HWND hOther = NULL;
    HACCEL hAccel = NULL;
};
