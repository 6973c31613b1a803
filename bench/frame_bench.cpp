// Times the running program's frames on the real device: the scene's steady
// frame (the framework's RunFrame with nothing to regenerate) beside a bare
// clear-and-present loop on the same device, and the time from a key that
// regenerates to the first frame presented with the new image. Prints medians.
#include <d3d9.h>
#include <windows.h>

#include <algorithm>
#include <stdio.h>
#include <vector>

#include "app/my_application.h"
#include "bench/bench_clock.h"
#include "resources/resource.h"
#include "ui/look_commands.h"

namespace
{

// Steady rates: interleaved samples of the scene and of the bare loop, so a
// change of the machine's load shows in both alike.
const int RATE_SAMPLES = 21;
const double SAMPLE_SECONDS = 0.25;
// Frames run, unmeasured, whenever the loop changes, so the frames still
// queued from the other loop are not counted.
const int SWITCH_FRAMES = 5;
// The first frames compile the vertex programs and make the first image.
const double WARM_UP_SECONDS = 2.0;
// Frames with and without the information block, one of each in turn, each
// timed until the device has carried it out.
const int BLOCK_FRAME_PAIRS = 400;

// Key presses, each followed by its opposite so the view stays near the start.
const WPARAM PRESS_KEYS[] = {'D', 'C', VK_RIGHT, VK_LEFT, VK_UP, VK_DOWN, 'A', 'Z'};
const int PRESSES = 32;
// Steady frames before every press, as in a program that has been running.
const int FRAMES_BEFORE_PRESS = 10;
// A press whose new image has not shown after this many frames is lost.
const int MAX_FRAMES_AFTER_PRESS = 100;

// The grid's part of the 800x600 picture, below the overlay's four lines.
const RECT GRID_AREA = {110, 110, 690, 590};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

const char* KeyName(WPARAM wKey)
{
    switch (wKey)
    {
    case VK_RIGHT:
        return "Right";
    case VK_LEFT:
        return "Left";
    case VK_UP:
        return "Up";
    case VK_DOWN:
        return "Down";
    }
    static char strKey[2];
    strKey[0] = static_cast<char>(wKey);
    strKey[1] = '\0';
    return strKey;
}

const char* LookName(int look)
{
    switch (CommandOfLook(look))
    {
    case IDM_TEXTURE_STONE:
        return "Stone";
    case IDM_TEXTURE_CLOUDS:
        return "Clouds";
    case IDM_TEXTURE_MARBLE:
        return "Marble";
    case IDM_TEXTURE_WOOD:
        return "Wood";
    }
    return "unknown look";
}

// The program's own loop, one step at a time: every waiting message goes
// through the accelerators and the window procedure, then one frame runs
// when the framework would run one.
class CFrameDriver
{
public:
    CFrameDriver(CMyD3DApplication& app)
        : m_app(app), m_hAccel(LoadAcceleratorsA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDR_ACCELERATORS))),
          m_pQuery(NULL), m_bQuit(FALSE)
    {
        if (FAILED(m_app.device->CreateQuery(D3DQUERYTYPE_EVENT, &m_pQuery)))
        {
            m_pQuery = NULL;
        }
    }

    ~CFrameDriver()
    {
        if (m_pQuery)
        {
            m_pQuery->Release();
            m_pQuery = NULL;
        }
    }

    BOOL HasEventQuery() const { return m_pQuery != NULL; }
    BOOL Quit() const { return m_bQuit; }

    void PumpMessages()
    {
        MSG msg;
        while (PeekMessageA(&msg, NULL, 0U, 0U, PM_REMOVE))
        {
            if (msg.message == WM_QUIT)
            {
                m_bQuit = TRUE;
                return;
            }
            if (m_hAccel == NULL || !TranslateAcceleratorA(m_app.mainWindow, m_hAccel, &msg))
            {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
    }

    // One frame of the scene as the main loop runs it.
    HRESULT SceneFrame()
    {
        PumpMessages();
        if (m_bQuit || !m_app.renderable || !m_app.unpaused)
        {
            return E_ABORT;
        }
        return m_app.RunFrame();
    }

    // The least a frame can be on this device: clear and present.
    HRESULT BareFrame()
    {
        PumpMessages();
        if (m_bQuit)
        {
            return E_ABORT;
        }
        m_app.device->Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        return m_app.device->Present(NULL, NULL, NULL, NULL);
    }

    // Waits until the device has carried out everything handed to it so far,
    // the last Present included.
    void WaitForDevice()
    {
        if (m_pQuery == NULL)
        {
            return;
        }
        m_pQuery->Issue(D3DISSUE_END);
        while (m_pQuery->GetData(NULL, 0, D3DGETDATA_FLUSH) == S_FALSE)
        {
            YieldProcessor();
        }
    }

    // Frames per second of one loop over about SAMPLE_SECONDS.
    template <class Frame> double SampleRate(Frame frame)
    {
        for (int i = 0; i < SWITCH_FRAMES; i++)
        {
            frame();
        }
        int nFrames = 0;
        const double fStart = Seconds();
        double fElapsed = 0.0;
        do
        {
            if (FAILED(frame()))
            {
                return 0.0;
            }
            nFrames++;
            fElapsed = Seconds() - fStart;
        } while (fElapsed < SAMPLE_SECONDS);
        return nFrames / fElapsed;
    }

private:
    CMyD3DApplication& m_app;
    HACCEL m_hAccel;
    IDirect3DQuery9* m_pQuery;
    BOOL m_bQuit;
};

// Reads the back buffer and sums the grid's part of it into a fingerprint
// per pixel row, so two pictures can be told apart.
BOOL ReadGridArea(IDirect3DDevice9* pDevice, std::vector<DWORD>& pixels)
{
    IDirect3DSurface9* pBackBuffer = NULL;
    IDirect3DSurface9* pCopy = NULL;
    BOOL bRead = FALSE;
    D3DSURFACE_DESC desc = {};
    if (SUCCEEDED(pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBackBuffer)) &&
        SUCCEEDED(pBackBuffer->GetDesc(&desc)) && desc.Width >= static_cast<UINT>(GRID_AREA.right) &&
        desc.Height >= static_cast<UINT>(GRID_AREA.bottom) &&
        SUCCEEDED(pDevice->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format,
                                                       D3DPOOL_SYSTEMMEM, &pCopy, NULL)) &&
        SUCCEEDED(pDevice->GetRenderTargetData(pBackBuffer, pCopy)))
    {
        D3DLOCKED_RECT locked = {};
        if (SUCCEEDED(pCopy->LockRect(&locked, &GRID_AREA, D3DLOCK_READONLY)))
        {
            pixels.clear();
            for (LONG y = 0; y < GRID_AREA.bottom - GRID_AREA.top; y++)
            {
                const DWORD* pRow =
                    reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch);
                pixels.insert(pixels.end(), pRow, pRow + (GRID_AREA.right - GRID_AREA.left));
            }
            pCopy->UnlockRect();
            bRead = TRUE;
        }
    }
    if (pCopy)
    {
        pCopy->Release();
        pCopy = NULL;
    }
    if (pBackBuffer)
    {
        pBackBuffer->Release();
        pBackBuffer = NULL;
    }
    return bRead;
}

void PostKey(HWND hWnd, WPARAM wKey)
{
    LPARAM lParam = 1 | (static_cast<LPARAM>(MapVirtualKeyA(static_cast<UINT>(wKey), MAPVK_VK_TO_VSC)) << 16);
    if (wKey == VK_LEFT || wKey == VK_RIGHT || wKey == VK_UP || wKey == VK_DOWN)
    {
        lParam |= 1 << 24; // extended key
    }
    PostMessageA(hWnd, WM_KEYDOWN, wKey, lParam);
}

// Counts the grid pixels that a press changes: the picture drawn before the
// press against the one drawn after the frame that regenerated.
int CountChangedPixels(CMyD3DApplication& app, CFrameDriver& driver, WPARAM wKey)
{
    std::vector<DWORD> before;
    std::vector<DWORD> after;
    app.DrawScene();
    const BOOL bBefore = ReadGridArea(app.device, before);
    app.device->Present(NULL, NULL, NULL, NULL);

    PostKey(app.mainWindow, wKey);
    for (int i = 0; i < MAX_FRAMES_AFTER_PRESS && !driver.Quit(); i++)
    {
        driver.PumpMessages();
        const bool bDue = app.regenerateTexture;
        app.RunFrame();
        if (bDue && !app.regenerateTexture)
        {
            break;
        }
    }
    app.DrawScene();
    const BOOL bAfter = ReadGridArea(app.device, after);
    app.device->Present(NULL, NULL, NULL, NULL);
    if (!bBefore || !bAfter || before.size() != after.size())
    {
        return -1;
    }
    int nChanged = 0;
    for (size_t i = 0; i < before.size(); i++)
    {
        nChanged += before[i] != after[i] ? 1 : 0;
    }
    return nChanged;
}

// A loop's median rate, its frame time and the range of its samples.
void PrintRate(const char* strWhat, const std::vector<double>& rates)
{
    const double fMedian = Median(rates);
    const auto range = std::minmax_element(rates.begin(), rates.end());
    printf("  %-60s %8.1f fps %8.2f ms (%.0f to %.0f fps)\n", strWhat, fMedian,
           fMedian > 0.0 ? 1000.0 / fMedian : 0.0, *range.first, *range.second);
}

struct PressTimes
{
    double toPresent;  // the Present of the frame with the new image has returned
    double toFinished; // the device has carried that frame out
    int frames;        // frames run after the key, that one included
};

// Posts a key to the window and runs the program's loop until the frame that
// regenerated has been presented; FALSE when no frame regenerated.
BOOL TimePress(CMyD3DApplication& app, CFrameDriver& driver, WPARAM wKey, PressTimes& times)
{
    const double fStart = Seconds();
    PostKey(app.mainWindow, wKey);
    for (int nFrame = 1; nFrame <= MAX_FRAMES_AFTER_PRESS; nFrame++)
    {
        driver.PumpMessages();
        if (driver.Quit())
        {
            return FALSE;
        }
        const bool bDue = app.regenerateTexture;
        if (FAILED(app.RunFrame()))
        {
            return FALSE;
        }
        if (bDue && !app.regenerateTexture)
        {
            times.toPresent = Seconds() - fStart;
            driver.WaitForDevice();
            times.toFinished = Seconds() - fStart;
            times.frames = nFrame;
            return TRUE;
        }
    }
    return FALSE;
}

const char* FormatName(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_X8R8G8B8:
        return "X8R8G8B8";
    case D3DFMT_A8R8G8B8:
        return "A8R8G8B8";
    case D3DFMT_R5G6B5:
        return "R5G6B5";
    case D3DFMT_D24S8:
        return "D24S8";
    case D3DFMT_D24X8:
        return "D24X8";
    case D3DFMT_D16:
        return "D16";
    default:
        return "other";
    }
}

void PrintHeader(CMyD3DApplication& app, BOOL bEventQuery)
{
    DWORD dwFillMode = 0;
    app.device->GetRenderState(D3DRS_FILLMODE, &dwFillMode);
    int nOctaves = 0;
    for (bool bEnabled : app.settings.octaveEnabled)
    {
        nOctaves += bEnabled ? 1 : 0;
    }
    printf("Frame benchmark: the program's window and device (Startup), frames run by the framework's "
           "RunFrame\n");
    printf("Device: %s\n", app.deviceText);
    printf("Back buffer %ux%u %s, depth %s, %s, present interval immediate\n", app.backBufferDesc.Width,
           app.backBufferDesc.Height, FormatName(app.backBufferDesc.Format),
           FormatName(app.presentParams.AutoDepthStencilFormat), app.windowed ? "windowed" : "full screen");
    printf("Scene: %s, %s fill, %s, %d octaves, %s, grid %d x %d\n", app.reliefMode ? "relief" : "flat land",
           dwFillMode == D3DFILL_WIREFRAME ? "wireframe" : "solid", LookName(app.settings.textureLook),
           nOctaves, app.useVertexProgram ? "vertex program" : "fixed-function pipeline", app.gridSize,
           app.gridSize);
    if (!bEventQuery)
    {
        printf("(no event query on this device: the device's finishing times are those of Present)\n");
    }
}

} // namespace

int main()
{
    // Not the program's global object: this one is made for the benchmark,
    // with the same constructor, window, device and hooks.
    static CMyD3DApplication app;
    if (FAILED(app.Startup(GetModuleHandleA(NULL))) || app.device == NULL)
    {
        fprintf(stderr, "the application could not start\n");
        return 1;
    }

    int nResult = 0;
    {
        CFrameDriver driver(app);
        const double fWarmUpEnd = Seconds() + WARM_UP_SECONDS;
        while (Seconds() < fWarmUpEnd && SUCCEEDED(driver.SceneFrame()))
        {
        }
        if (driver.Quit() || app.regenerateTexture)
        {
            fprintf(stderr, "the scene did not settle into steady frames\n");
            return 1;
        }
        PrintHeader(app, driver.HasEventQuery());

        // 1 and 2: steady rates, interleaved.
        std::vector<double> sceneRates;
        std::vector<double> readoutRates;
        std::vector<double> bareRates;
        // The block's cost as each turn's pair of samples gives it, so that
        // the machine's load, which moves over seconds, cancels out.
        std::vector<double> blockCosts;
        for (int i = 0; i < RATE_SAMPLES; i++)
        {
            // The same frames with the information block shown (key I), in
            // turn before and after the ones without, so that neither comes
            // always after the bare loop.
            const auto sampleBlock = [&] {
                app.sceneReadout.shown = true;
                readoutRates.push_back(driver.SampleRate([&] { return driver.SceneFrame(); }));
                app.sceneReadout.shown = false;
            };
            if (i % 2 == 1)
            {
                sampleBlock();
            }
            sceneRates.push_back(driver.SampleRate([&] { return driver.SceneFrame(); }));
            if (i % 2 == 0)
            {
                sampleBlock();
            }
            if (readoutRates.back() > 0.0)
            {
                blockCosts.push_back((sceneRates.back() / readoutRates.back() - 1.0) * 100.0);
            }
            bareRates.push_back(driver.SampleRate([&] { return driver.BareFrame(); }));
        }
        const double fReadoutRate = Median(readoutRates);
        const double fSceneRate = Median(sceneRates);
        const double fBareRate = Median(bareRates);
        printf("\nSteady frames, median of %d samples of %.2f s each, the three loops taking turns:\n",
               RATE_SAMPLES, SAMPLE_SECONDS);
        PrintRate("scene (AdvanceScene, nothing to regenerate; DrawScene; Present)", sceneRates);
        PrintRate("scene with the information block shown (key I)", readoutRates);
        PrintRate("bare loop (Clear, Present)", bareRates);
        if (fSceneRate > 0.0 && fBareRate > 0.0)
        {
            printf("  %-60s %8.3f (the bare loop is %.1f times as fast)\n", "ratio scene / bare",
                   fSceneRate / fBareRate, fBareRate / fSceneRate);
        }
        if (fSceneRate > 0.0 && fReadoutRate > 0.0)
        {
            printf("  %-60s %8.3f (a frame takes %+.1f %% with the block)\n", "ratio block shown / hidden",
                   fReadoutRate / fSceneRate, (fSceneRate / fReadoutRate - 1.0) * 100.0);
        }
        if (!blockCosts.empty())
        {
            const auto range = std::minmax_element(blockCosts.begin(), blockCosts.end());
            printf("  %-60s %+7.1f %% (%+.1f to %+.1f %%)\n",
                   "a frame's time with the block, median of the turns", Median(blockCosts), *range.first,
                   *range.second);
        }

        // 2b: the block's cost frame by frame. Neighbouring frames see the
        // same load, and waiting for the device keeps a frame's drawing out
        // of the next one's time.
        if (driver.HasEventQuery())
        {
            // The second frame of a pair may cost more or less than the
            // first whatever it draws; the two orders' medians, averaged,
            // leave that out.
            std::vector<double> plainFrames, blockFrames, differences[2];
            const auto timedFrame = [&](bool bShown) {
                app.sceneReadout.shown = bShown;
                const double fStart = Seconds();
                driver.SceneFrame();
                driver.WaitForDevice();
                return (Seconds() - fStart) * 1000.0;
            };
            for (int i = 0; i < BLOCK_FRAME_PAIRS; i++)
            {
                const int nOrder = i % 2;
                const double fFirst = timedFrame(nOrder == 1);
                const double fSecond = timedFrame(nOrder == 0);
                const double fPlain = nOrder == 1 ? fSecond : fFirst;
                const double fBlock = nOrder == 1 ? fFirst : fSecond;
                plainFrames.push_back(fPlain);
                blockFrames.push_back(fBlock);
                differences[nOrder].push_back(fBlock - fPlain);
            }
            app.sceneReadout.shown = false;
            const double fPlain = Median(plainFrames);
            const double fBlockSecond = Median(differences[0]);
            const double fBlockFirst = Median(differences[1]);
            const double fCost = (fBlockSecond + fBlockFirst) / 2.0;
            printf("\nThe information block frame by frame, %d pairs, each frame until the device has "
                   "carried it out:\n",
                   BLOCK_FRAME_PAIRS);
            printf("  %-60s %8.2f ms\n", "frame without the block, median", fPlain);
            printf("  %-60s %8.2f ms\n", "frame with the block, median", Median(blockFrames));
            printf("  %-60s %+8.3f ms\n", "with minus without, block second, median", fBlockSecond);
            printf("  %-60s %+8.3f ms\n", "with minus without, block first, median", fBlockFirst);
            printf("  %-60s %+8.3f ms (%+.1f %% of a frame)\n", "the block's cost, mean of the two", fCost,
                   fPlain > 0.0 ? fCost / fPlain * 100.0 : 0.0);
        }

        // 3: from a key to the first frame presented with the new image.
        const int nChanged = CountChangedPixels(app, driver, 'D');
        std::vector<double> toPresent;
        std::vector<double> toFinished;
        std::vector<double> frames;
        for (int i = 0; i < PRESSES && !driver.Quit(); i++)
        {
            for (int j = 0; j < FRAMES_BEFORE_PRESS; j++)
            {
                driver.SceneFrame();
            }
            PressTimes times = {};
            if (!TimePress(app, driver, PRESS_KEYS[i % (sizeof(PRESS_KEYS) / sizeof(PRESS_KEYS[0]))], times))
            {
                fprintf(stderr, "a key press brought no new image\n");
                nResult = 1;
                break;
            }
            toPresent.push_back(times.toPresent * 1000.0);
            toFinished.push_back(times.toFinished * 1000.0);
            frames.push_back(times.frames);
        }
        printf("\nKey to the first frame with the new image, median of %d presses",
               static_cast<int>(toPresent.size()));
        printf(" (WM_KEYDOWN posted to the window:");
        for (WPARAM wKey : PRESS_KEYS)
        {
            printf(" %s", KeyName(wKey));
        }
        printf(", in turn; %d steady frames before each):\n", FRAMES_BEFORE_PRESS);
        if (!toPresent.empty())
        {
            const auto range = std::minmax_element(toFinished.begin(), toFinished.end());
            printf("  %-60s %8.1f ms\n", "to the return of that frame's Present", Median(toPresent));
            printf("  %-60s %8.1f ms (%.1f to %.1f)\n", "to the device having carried that frame out",
                   Median(toFinished), *range.first, *range.second);
            printf("  %-60s %8.0f (at most %.0f)\n", "frames run after the key, that one included",
                   Median(frames), *std::max_element(frames.begin(), frames.end()));
        }
        if (nChanged > 0)
        {
            printf("  checked: after D the grid area shows a changed picture (%d of %ld pixels differ)\n",
                   nChanged, (GRID_AREA.right - GRID_AREA.left) * (GRID_AREA.bottom - GRID_AREA.top));
        }
        else
        {
            printf("  warning: after D the grid area did not change (%d)\n", nChanged);
            nResult = 1;
        }
    }

    // The program's own shutdown: the window closes, the device is torn down.
    if (app.mainWindow)
    {
        SendMessageA(app.mainWindow, WM_CLOSE, 0, 0);
    }
    return nResult;
}
