// Times the regeneration of the noise scene on the real device: the whole
// AdvanceScene with the default settings, the processor's grid build alone
// (for every look) and the noise pass alone, as medians; then the copies at
// 512, 1024 and 2048 with their steps and their memory.
#include <d3d9.h>
#include <windows.h>

#include <algorithm>
#include <psapi.h>
#include <stdio.h>
#include <vector>

#include "bench/bench_clock.h"
#include "scene/my_application.h"
#include "scene/scene_grid.h"
#include "scene/texture_looks.h"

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

// The process's working set in MB: under Wine its resident size, the only
// memory figure Wine fills in.
double WorkingSetMegabytes()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.WorkingSetSize / 1048576.0;
}

// One larger copy, step by step as the frames run it: its whole time; the
// command's start (the picture's memory, the tile's target and points), the
// median and longest of the steps and the last one (its tile, the bitmap
// made from the picture and the hand-off to the clipboard), each the longest
// the window can wait for its messages; the working set above the steady
// size while the tiles are drawn, with the bitmap on the clipboard (which
// keeps it), and once the clipboard is emptied.
void MeasureLargeCopy(CMyD3DApplication& app, int size, bool bSeamless)
{
    app.settings.seamless = bSeamless;
    const double steady = WorkingSetMegabytes();
    double peak = steady;
    const double start = Seconds();
    app.StartLargeCopy(size);
    const double startMs = (Seconds() - start) * 1000.0;
    std::vector<double> steps;
    double lastMs = 0.0;
    while (app.largeCopy.active)
    {
        const bool bLast = app.largeCopy.stepsDone + 1 == LargeCopyStepCount(app.largeCopy.plan);
        if (bLast)
        {
            peak = std::max(peak, WorkingSetMegabytes());
        }
        const double stepStart = Seconds();
        app.AdvanceLargeCopy();
        const double stepMs = (Seconds() - stepStart) * 1000.0;
        if (bLast)
        {
            lastMs = stepMs;
        }
        else
        {
            steps.push_back(stepMs);
            peak = std::max(peak, WorkingSetMegabytes());
        }
    }
    const double total = Seconds() - start;
    const double after = WorkingSetMegabytes();
    if (OpenClipboard(app.mainWindow))
    {
        EmptyClipboard();
        CloseClipboard();
    }
    const double emptied = WorkingSetMegabytes();
    std::sort(steps.begin(), steps.end());
    const double medianMs = steps.empty() ? 0.0 : steps[steps.size() / 2];
    const double longestMs = steps.empty() ? 0.0 : steps.back();
    printf(
        "Copy %4d x %-4d%-9s %6.2f s; start %4.1f ms, steps %4.1f ms median, %5.1f ms at most, last %5.1f "
        "ms; working set above steady %4.1f MB while drawn, %+5.1f MB on the clipboard, %+4.1f MB emptied\n",
        size, size, bSeamless ? " seamless" : "", total, startMs, medianMs, longestMs, lastMs, peak - steady,
        after - steady, emptied - steady);
    app.settings.seamless = false;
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
    SceneSettings settings = StartSceneSettings();
    for (int k = 0; k < TEXTURE_LOOK_COUNT; ++k)
    {
        settings.textureLook = TEXTURE_LOOKS[k].command;
        char strName[64];
        snprintf(strName, sizeof(strName), "CPU grid build alone, %s%s", TEXTURE_LOOKS[k].name,
                 k == 0 ? " (default)" : "");
        Print(strName, MedianMilliseconds([&] {
                  BuildSceneGrid(image.data(), app.gridSize, app.gridSize, true, settings, vertices.data(),
                                 colours.data());
              }));
    }
    settings = StartSceneSettings();
    Print("CPU grid build into the locked vertex buffer, Stone", MedianMilliseconds([&] {
              void* pVertices = NULL;
              if (SUCCEEDED(app.sceneGridBuffer->Lock(0, 0, &pVertices, 0)))
              {
                  BuildSceneGrid(image.data(), app.gridSize, app.gridSize, true, settings,
                                 static_cast<SceneVertex*>(pVertices), colours.data());
                  app.sceneGridBuffer->Unlock();
              }
          }));

    // The copies hand their bitmap to the clipboard for the bench's window.
    app.mainWindow = hWnd;
    app.deviceCaps = {};
    pDevice->GetDeviceCaps(&app.deviceCaps);
    Print("Regeneration, seamless (four passes)", MedianMilliseconds([&] {
              app.settings.seamless = true;
              app.regenerateTexture = true;
              app.AdvanceScene();
              app.settings.seamless = false;
          }));
    // A first copy warms the heap up, so the figures show the copy's own memory.
    MeasureLargeCopy(app, 512, false);
    for (int size : {512, 1024, 2048})
    {
        MeasureLargeCopy(app, size, false);
    }
    for (int size : {512, 2048})
    {
        MeasureLargeCopy(app, size, true);
    }

    app.FreeVolatileResources();
    app.FreeDeviceResources();
    app.FinishApp();
    pDevice->Release();
    pDirect3D->Release();
    DestroyWindow(hWnd);
    return 0;
}
