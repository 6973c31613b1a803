// Times the regeneration of the noise scene on the real device: the whole
// AdvanceScene with the default settings, the processor's grid build alone
// (for every look) and the noise pass alone. Prints medians.
#include <d3d9.h>
#include <windows.h>

#include <algorithm>
#include <stdio.h>
#include <vector>

#include "bench/bench_clock.h"
#include "scene/my_application.h"
#include "scene/scene_grid.h"

namespace
{

const int RUNS = 25;
const char WINDOW_CLASS[] = "Tessaly noise bench";

template <class F> double MedianMilliseconds(F run)
{
    return MedianMilliseconds(RUNS, run);
}

void Print(const char* strWhat, double milliseconds)
{
    printf("%-52s %9.3f ms\n", strWhat, milliseconds);
}

LRESULT CALLBACK BenchWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

} // namespace

int main()
{
    WNDCLASSA wndClass = {};
    wndClass.lpfnWndProc = BenchWindowProc;
    wndClass.hInstance = GetModuleHandleA(NULL);
    wndClass.lpszClassName = WINDOW_CLASS;
    RegisterClassA(&wndClass);
    HWND hWnd = CreateWindowA(WINDOW_CLASS, "bench", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, NULL, NULL,
                              GetModuleHandleA(NULL), NULL);
    // The scene's hooks run here without the framework's start-up.
    IDirect3D9* pDirect3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (!hWnd || !pDirect3D)
    {
        fprintf(stderr, "no window or no Direct3D\n");
        return 1;
    }
    D3DDISPLAYMODE desktopMode = {};
    pDirect3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktopMode);
    D3DPRESENT_PARAMETERS params = {};
    params.BackBufferWidth = 800;
    params.BackBufferHeight = 600;
    params.BackBufferFormat = desktopMode.Format;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = hWnd;
    params.Windowed = TRUE;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D16;
    IDirect3DDevice9* pDevice = NULL;
    if (FAILED(pDirect3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hWnd,
                                       D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &pDevice)))
    {
        fprintf(stderr, "no device\n");
        return 1;
    }

    CMyD3DApplication* pApp = new CMyD3DApplication();
    CMyD3DApplication& app = *pApp;
    app.direct3D = pDirect3D;
    app.device = pDevice;
    app.presentParams = params;
    app.backBufferDesc.Width = 800;
    app.backBufferDesc.Height = 600;
    app.PrepareApp();
    app.BuildDeviceResources();
    if (FAILED(app.BuildVolatileResources()))
    {
        fprintf(stderr, "the scene's device objects could not be made\n");
        return 1;
    }
    // The first pass compiles the programs; it is not what is measured.
    app.AdvanceScene();

    D3DADAPTER_IDENTIFIER9 identifier = {};
    pDirect3D->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &identifier);
    printf("Adapter: %s; grid %d x %d; medians of %d runs\n", identifier.Description, app.gridSize,
           app.gridSize, RUNS);

    Print("Regeneration, defaults (AdvanceScene)", MedianMilliseconds([&] {
              app.regenerateTexture = true;
              app.AdvanceScene();
          }));
    Print("Frame with nothing to regenerate (AdvanceScene)", MedianMilliseconds([&] { app.AdvanceScene(); }));

    Print("Noise pass alone (draw 8 octaves, read back)", MedianMilliseconds([&] {
              app.noiseRenderer->BeginScene(app.noiseTarget, NULL);
              app.DrawNoiseOctaves();
              app.noiseRenderer->EndScene();
              D3DLOCKED_RECT lockedTarget;
              if (SUCCEEDED(app.noiseTarget->LockRect(&lockedTarget, NULL, D3DLOCK_READONLY)))
              {
                  app.noiseTarget->UnlockRect();
              }
          }));

    // The grid build reads a copy of the image, so only the processor's
    // work is timed.
    std::vector<DWORD> image(static_cast<size_t>(app.gridSize) * app.gridSize);
    D3DLOCKED_RECT lockedTarget;
    if (SUCCEEDED(app.noiseTarget->LockRect(&lockedTarget, NULL, D3DLOCK_READONLY)))
    {
        for (int row = 0; row < app.gridSize; row++)
        {
            memcpy(&image[static_cast<size_t>(row) * app.gridSize],
                   static_cast<const BYTE*>(lockedTarget.pBits) + row * lockedTarget.Pitch,
                   app.gridSize * sizeof(DWORD));
        }
        app.noiseTarget->UnlockRect();
    }
    std::vector<SceneVertex> vertices(2 * image.size());
    std::vector<D3DCOLOR> colours(image.size());
    const struct
    {
        const char* name;
        DWORD look;
    } looks[] = {{"CPU grid build alone, Stone (default)", LOOK_STONE},
                 {"CPU grid build alone, Clouds", LOOK_CLOUDS},
                 {"CPU grid build alone, Marble", LOOK_MARBLE},
                 {"CPU grid build alone, Wood", LOOK_WOOD}};
    for (const auto& look : looks)
    {
        const SceneGridSettings settings = {app.gridSize, true, look.look, 1.0f};
        Print(look.name, MedianMilliseconds([&] {
                  BuildSceneGrid(image.data(), app.gridSize, settings, vertices.data(), colours.data());
              }));
    }
    const SceneGridSettings settings = {app.gridSize, true, LOOK_STONE, 1.0f};
    Print("CPU grid build into the locked vertex buffer, Stone", MedianMilliseconds([&] {
              void* pVertices = NULL;
              if (SUCCEEDED(app.sceneGridBuffer->Lock(0, 0, &pVertices, 0)))
              {
                  BuildSceneGrid(image.data(), app.gridSize, settings, static_cast<SceneVertex*>(pVertices),
                                 colours.data());
                  app.sceneGridBuffer->Unlock();
              }
          }));

    app.FreeVolatileResources();
    app.FreeDeviceResources();
    app.FinishApp();
    pDevice->Release();
    pDirect3D->Release();
    DestroyWindow(hWnd);
    return 0;
}
