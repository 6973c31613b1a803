// Times the regeneration of the noise scene on the real device: the whole
// AdvanceScene with the default settings, the processor's grid build alone
// (for every look) and the noise pass alone, as medians; then the copies at
// 512, 1024 and 2048 with their steps and their memory; then exports of all
// three maps at 2048 and 4096, frame by frame as the window runs them and at
// once as the command line does, against the device's bare passes over the
// same texels.
#include <d3d9.h>
#include <windows.h>

#include <algorithm>
#include <psapi.h>
#include <stdio.h>
#include <string.h>
#include <vector>

#include "app/my_application.h"
#include "bench/bench_clock.h"
#include "d3dx/render_to_surface.h"
#include "export/export_files.h"
#include "picture/texture_looks.h"
#include "render/noise_pass.h"
#include "render/scene_grid.h"
#include "render/vertex_programs.h"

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

// One frame as the window runs it while a job is under way: the job's step,
// the scene drawn and presented, and the wait until the device has carried
// it all out, since the device works behind the calls. Its time is the
// longest the window leaves its messages waiting.
double TimedFrameMs(CMyD3DApplication& app, IDirect3DQuery9* pQuery)
{
    const double start = Seconds();
    app.DrawScene();
    app.device->Present(NULL, NULL, NULL, NULL);
    if (pQuery)
    {
        pQuery->Issue(D3DISSUE_END);
        while (pQuery->GetData(NULL, 0, D3DGETDATA_FLUSH) == S_FALSE)
        {
        }
    }
    return (Seconds() - start) * 1000.0;
}

// One larger copy, frame by frame as the window runs it: its whole time; the
// command's start (the picture's memory, the tile's targets and points), the
// median and longest of the frames and the last one (its tile, the bitmap
// made from the picture and the hand-off to the clipboard), each the longest
// the window can wait for its messages; the working set above the steady
// size while the tiles are drawn, with the bitmap on the clipboard (which
// keeps it), and once the clipboard is emptied.
void MeasureLargeCopy(CMyD3DApplication& app, int size, bool bSeamless, IDirect3DQuery9* pQuery)
{
    app.settings.seamless = bSeamless;
    const double steady = WorkingSetMegabytes();
    double peak = steady;
    const double start = Seconds();
    app.textureCopies.Start(size, app.settings);
    const double startMs = (Seconds() - start) * 1000.0;
    std::vector<double> steps;
    double lastMs = 0.0;
    while (app.tiledJob.Active())
    {
        const bool bLast = app.tiledJob.StepsDone() + 1 == LargeCopyStepCount(app.tiledJob.Plan());
        if (bLast)
        {
            peak = std::max(peak, WorkingSetMegabytes());
        }
        const double stepMs = TimedFrameMs(app, pQuery);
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

// The device's floor for an export: a bare pass of one tile of 2048 with the
// export's octaves into each target, read back, with nothing else around it,
// as the cost of one texel and octave.
struct BarePassCosts
{
    double byteNanoseconds;  // per texel and octave, the 8-bit target
    double floatNanoseconds; // the same, the floating-point target
};

BarePassCosts MeasureBarePasses(CMyD3DApplication& app, const SceneSettings& picture)
{
    const int size = 2048;
    const UINT side = static_cast<UINT>(size);
    BarePassCosts costs = {};
    IRenderToSurface* pRenderer = NULL;
    IDirect3DSurface9* pTarget = NULL;
    IDirect3DVertexBuffer9* pPoints = NULL;
    void* pVertices = NULL;
    std::vector<float> sums(static_cast<size_t>(size) * size);
    if (FAILED(CreateRenderToSurface(app.device, side, side, D3DFMT_A8R8G8B8, &pRenderer)) ||
        FAILED(app.device->CreateRenderTarget(side, side, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE,
                                              &pTarget, NULL)) ||
        FAILED(app.device->CreateVertexBuffer(side * side * sizeof(NoiseGridVertex), NOISE_GRID_USAGE,
                                              NOISE_GRID_FVF, D3DPOOL_DEFAULT, &pPoints, NULL)) ||
        FAILED(pPoints->Lock(0, 0, &pVertices, D3DLOCK_DISCARD)))
    {
        printf("A bare pass of %d x %d cannot be drawn on this device\n", size, size);
    }
    else
    {
        FillCopyTilePoints(size, size, 0, 0, static_cast<NoiseGridVertex*>(pVertices));
        pPoints->Unlock();
        NoisePassInput input = {};
        input.points = pPoints;
        input.pointCount = side * side;
        input.targetSize = size;
        input.settings = picture;
        input.gridSize = size;
        input.texelDetail = true;
        const int turns = DrawnNoiseTurns(picture, size, true);
        const double texelTurns = static_cast<double>(size) * size * turns;
        const bool bFloat = app.renderer.NoiseHeightFormatOfDevice() != D3DFMT_UNKNOWN;
        // A first pass of each makes the driver's programs and buffers.
        for (int run = 0; run < 2; run++)
        {
            double start = Seconds();
            D3DLOCKED_RECT locked = {};
            if (app.renderer.DrawNoiseOctaves(pRenderer, pTarget, input, 0, ALL_NOISE_TURNS) &&
                SUCCEEDED(pTarget->LockRect(&locked, NULL, D3DLOCK_READONLY)))
            {
                pTarget->UnlockRect();
            }
            const double byteSeconds = Seconds() - start;
            start = Seconds();
            if (bFloat)
            {
                app.renderer.RunNoiseHeightPass(input, sums.data());
            }
            const double floatSeconds = Seconds() - start;
            costs.byteNanoseconds = byteSeconds * 1e9 / texelTurns;
            costs.floatNanoseconds = floatSeconds * 1e9 / texelTurns;
            printf(
                "Bare pass %d x %d, %d octaves (detail to the texel), read back: 8-bit %.2f s, float %.2f s; "
                "%.1f and %.1f ns a texel and octave\n",
                size, size, turns, byteSeconds, floatSeconds, costs.byteNanoseconds, costs.floatNanoseconds);
        }
    }
    app.renderer.ReleaseNoiseHeightObjects();
    if (pPoints)
    {
        pPoints->Release();
    }
    if (pTarget)
    {
        pTarget->Release();
    }
    if (pRenderer)
    {
        pRenderer->Release();
    }
    return costs;
}

// What one export took.
struct ExportFigures
{
    int size;
    CopyPace pace;
    LargeCopyPlan plan;
    bool bFloat;
    double seconds;       // the whole export, files included
    double drawnSeconds;  // until the last tile was in
    double medianFrameMs; // by frames: the frames that draw its tiles
    double longestFrameMs;
    int frames;
    double longestFilesFrameMs; // the frames while its files are written
    int filesFrames;
    double peakMegabytes; // the working set above the steady size
    double afterMegabytes;
};

// An export of the colour, height and normal maps at the pace given, its
// files written into the temporary folder: its whole time, its frames'
// median and longest (by frames: the window runs its frames meanwhile, the
// files written beside them), and the working set above the steady size
// while it runs.
ExportFigures MeasureExport(CMyD3DApplication& app, int size, CopyPace pace, IDirect3DQuery9* pQuery)
{
    ExportFigures figures = {};
    figures.size = size;
    figures.pace = pace;
    ExportRequest request = DefaultExportRequest();
    request.settings = StartSceneSettings();
    request.size = size;
    request.maps = EXPORT_MAP_COLOUR | EXPORT_MAP_HEIGHT | EXPORT_MAP_NORMAL;
    char strFolder[MAX_PATH] = "";
    GetTempPathA(sizeof(strFolder), strFolder);
    char strFile[MAX_PATH] = "";
    snprintf(strFile, sizeof(strFile), "%stessaly-bench-export-%d.png", strFolder, size);
    char strError[256] = "";
    ExportMapPath(strFile, EXPORT_MAP_COLOUR, request.paths[EXPORT_MAP_SLOT_COLOUR],
                  sizeof(request.paths[EXPORT_MAP_SLOT_COLOUR]), strError, sizeof(strError));
    ExportMapPath(strFile, EXPORT_MAP_HEIGHT, request.paths[EXPORT_MAP_SLOT_HEIGHT],
                  sizeof(request.paths[EXPORT_MAP_SLOT_HEIGHT]), strError, sizeof(strError));
    ExportMapPath(strFile, EXPORT_MAP_NORMAL, request.paths[EXPORT_MAP_SLOT_NORMAL],
                  sizeof(request.paths[EXPORT_MAP_SLOT_NORMAL]), strError, sizeof(strError));

    const double steady = WorkingSetMegabytes();
    double peak = steady;
    const double start = Seconds();
    if (FAILED(app.pictureExport.Begin(request, pace)))
    {
        printf("Export %d x %d could not begin\n", size, size);
        return figures;
    }
    figures.plan = app.tiledJob.Plan();
    figures.bFloat = app.tiledJob.FloatHeights();
    const int stepCount = LargeCopyStepCount(figures.plan);
    std::vector<double> frames;
    if (pace == COPY_PACE_FRAMES)
    {
        // The last step starts the files' writer, and the frames go on
        // until it is done, as the window's do.
        while (app.tiledJob.Active())
        {
            const bool bDrawing = app.tiledJob.StepsDone() < stepCount;
            const double frameMs = TimedFrameMs(app, pQuery);
            if (bDrawing)
            {
                frames.push_back(frameMs);
            }
            else
            {
                figures.longestFilesFrameMs = std::max(figures.longestFilesFrameMs, frameMs);
                ++figures.filesFrames;
            }
            if (bDrawing && app.tiledJob.StepsDone() == stepCount)
            {
                figures.drawnSeconds = Seconds() - start;
            }
            peak = std::max(peak, WorkingSetMegabytes());
        }
    }
    else
    {
        // RunExportNow's own loop, with the memory looked at between steps.
        while (app.tiledJob.StepsDone() < stepCount && app.tiledJob.RunStep())
        {
            peak = std::max(peak, WorkingSetMegabytes());
        }
        figures.drawnSeconds = Seconds() - start;
        char strWritten[3 * MAX_PATH] = "";
        WriteExportFiles(ExportPictures{&app.tiledJob.Image(), &app.tiledJob.Heights()}, request, strWritten,
                         sizeof(strWritten), strError, sizeof(strError));
        peak = std::max(peak, WorkingSetMegabytes());
        app.EndPictureJobs();
    }
    figures.seconds = Seconds() - start;
    figures.afterMegabytes = WorkingSetMegabytes() - steady;
    figures.peakMegabytes = peak - steady;
    std::sort(frames.begin(), frames.end());
    figures.frames = static_cast<int>(frames.size());
    figures.medianFrameMs = frames.empty() ? 0.0 : frames[frames.size() / 2];
    figures.longestFrameMs = frames.empty() ? 0.0 : frames.back();
    DeleteFileUtf8(request.paths[EXPORT_MAP_SLOT_COLOUR]);
    DeleteFileUtf8(request.paths[EXPORT_MAP_SLOT_HEIGHT]);
    DeleteFileUtf8(request.paths[EXPORT_MAP_SLOT_NORMAL]);
    return figures;
}

// The export against the floor: the bare passes' cost of its texels and
// octaves in the targets it draws.
void PrintExport(const ExportFigures& figures, const BarePassCosts& costs)
{
    const double texels = static_cast<double>(figures.size) * figures.size;
    const double floor = texels * figures.plan.drawnTurns *
                         (costs.byteNanoseconds + (figures.bFloat ? costs.floatNanoseconds : 0.0)) * 1e-9;
    const LargeCopyPlan& plan = figures.plan;
    printf("Export %4d x %-4d %-9s %6.2f s, drawn in %6.2f s: %.2f x the floor of %.2f s%s; tiles of %d, "
           "%d steps of %d octaves",
           figures.size, figures.size, figures.pace == COPY_PACE_FRAMES ? "by frames" : "at once",
           figures.seconds, figures.drawnSeconds, floor > 0.0 ? figures.seconds / floor : 0.0, floor,
           figures.bFloat ? " (8-bit and float)" : "", plan.tileSize, LargeCopyStepCount(plan),
           plan.turnsPerStep > plan.drawnTurns ? plan.drawnTurns : plan.turnsPerStep);
    if (figures.frames > 0)
    {
        printf("; frames %.1f ms median, %.1f ms at most (%d frames), while the files are written %.1f ms at "
               "most (%d frames)",
               figures.medianFrameMs, figures.longestFrameMs, figures.frames, figures.longestFilesFrameMs,
               figures.filesFrames);
    }
    printf("; working set above steady %.1f MB at most, %+.1f MB after\n", figures.peakMegabytes,
           figures.afterMegabytes);
}

LRESULT CALLBACK BenchWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

} // namespace

// The regeneration, the grid build and the larger copies.
void MeasureSceneAndCopies(CMyD3DApplication& app, IDirect3DQuery9* pQuery)
{
    Print("Regeneration, defaults (AdvanceScene)", MedianMilliseconds([&] {
              app.regenerateTexture = true;
              app.AdvanceScene();
          }));
    Print("Frame with nothing to regenerate (AdvanceScene)", MedianMilliseconds([&] { app.AdvanceScene(); }));

    Print("Noise pass alone (draw 8 octaves, read back)", MedianMilliseconds([&] {
              app.renderer.Objects().noiseRenderer->BeginScene(app.renderer.Objects().noiseTarget, NULL);
              app.renderer.DrawNoiseOctaves(app.renderer.ScreenNoisePass(app.settings));
              app.renderer.Objects().noiseRenderer->EndScene();
              D3DLOCKED_RECT lockedTarget;
              if (SUCCEEDED(
                      app.renderer.Objects().noiseTarget->LockRect(&lockedTarget, NULL, D3DLOCK_READONLY)))
              {
                  app.renderer.Objects().noiseTarget->UnlockRect();
              }
          }));

    // The grid build reads a copy of the image, so only the processor's
    // work is timed.
    std::vector<DWORD> image(static_cast<size_t>(app.gridSize) * app.gridSize);
    D3DLOCKED_RECT lockedTarget;
    if (SUCCEEDED(app.renderer.Objects().noiseTarget->LockRect(&lockedTarget, NULL, D3DLOCK_READONLY)))
    {
        for (int row = 0; row < app.gridSize; row++)
        {
            memcpy(&image[static_cast<size_t>(row) * app.gridSize],
                   static_cast<const BYTE*>(lockedTarget.pBits) + row * lockedTarget.Pitch,
                   app.gridSize * sizeof(DWORD));
        }
        app.renderer.Objects().noiseTarget->UnlockRect();
    }
    std::vector<SceneVertex> vertices(2 * image.size());
    std::vector<D3DCOLOR> colours(image.size());
    SceneSettings settings = StartSceneSettings();
    for (int k = 0; k < TEXTURE_LOOK_COUNT; ++k)
    {
        settings.textureLook = k;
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
              if (SUCCEEDED(app.renderer.Objects().sceneGridBuffer->Lock(0, 0, &pVertices, 0)))
              {
                  BuildSceneGrid(image.data(), app.gridSize, app.gridSize, true, settings,
                                 static_cast<SceneVertex*>(pVertices), colours.data());
                  app.renderer.Objects().sceneGridBuffer->Unlock();
              }
          }));

    Print("Regeneration, seamless (four passes)", MedianMilliseconds([&] {
              app.settings.seamless = true;
              app.regenerateTexture = true;
              app.AdvanceScene();
              app.settings.seamless = false;
          }));
    // A first copy warms the heap up, so the figures show the copy's own memory.
    MeasureLargeCopy(app, 512, false, pQuery);
    for (int size : {512, 1024, 2048})
    {
        MeasureLargeCopy(app, size, false, pQuery);
    }
    for (int size : {512, 2048})
    {
        MeasureLargeCopy(app, size, true, pQuery);
    }
}

int main(int argc, char** argv)
{
    // "exports" alone: the exports and their floor, without the rest.
    const bool bExportsOnly = argc > 1 && strcmp(argv[1], "exports") == 0;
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

    // The copies hand their bitmap to the clipboard for the bench's window.
    app.mainWindow = hWnd;
    app.deviceCaps = {};
    pDevice->GetDeviceCaps(&app.deviceCaps);
    // Each frame of a copy or export waits for the device to carry it out.
    IDirect3DQuery9* pQuery = NULL;
    if (FAILED(pDevice->CreateQuery(D3DQUERYTYPE_EVENT, &pQuery)))
    {
        pQuery = NULL;
    }
    if (!bExportsOnly)
    {
        MeasureSceneAndCopies(app, pQuery);
    }

    // Exports of all three maps with the defaults (detail to the texel):
    // by frames first, since the process keeps the memory the command
    // line's large tiles take; the floor last, for the same reason.
    std::vector<ExportFigures> exports;
    for (CopyPace pace : {COPY_PACE_FRAMES, COPY_PACE_AT_ONCE})
    {
        for (int size : {2048, 4096})
        {
            exports.push_back(MeasureExport(app, size, pace, pQuery));
        }
    }
    const BarePassCosts costs = MeasureBarePasses(app, StartSceneSettings());
    for (const ExportFigures& figures : exports)
    {
        PrintExport(figures, costs);
    }
    if (pQuery)
    {
        pQuery->Release();
    }

    app.FreeVolatileResources();
    app.FreeDeviceResources();
    app.FinishApp();
    pDevice->Release();
    pDirect3D->Release();
    DestroyWindow(hWnd);
    return 0;
}
