// The framework on the real Direct3D 9: start-up, the message loop running
// frames for more than a second, the statistics line it writes, a resize
// reset, and the shutdown through the window's close.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

#include "framework/d3d_application.h"
#include "framework/main_loop_state.h"

using ::testing::MatchesRegex;
using ::testing::StartsWith;

namespace
{

// A plain application with the scene's preferences; it clears each frame
// so every present shows a defined image.
class CPlainApplication : public CD3DApplication
{
public:
    CPlainApplication()
    {
        windowTitle = "Frame statistics";
        wantDepthBuffer = TRUE;
        startWidth = 800;
        startHeight = 600;
    }

    HRESULT DrawScene() override
    {
        framesDrawn++;
        HRESULT hr =
            device->Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 64, 128), 1.0f, 0);
        if (FAILED(hr))
        {
            return hr;
        }
        if (SUCCEEDED(device->BeginScene()))
        {
            device->EndScene();
        }
        return S_OK;
    }

    HRESULT FinishApp() override
    {
        finished++;
        return S_OK;
    }

    int framesDrawn = 0;
    int finished = 0;
};

CPlainApplication* g_pApplication = NULL;
DWORD g_dwCloseAfterMs = 0;
DWORD g_dwStartTicks = 0;
// The statistics line that the loop ends on replacing; empty when it ends by
// the time alone.
std::string g_strLineToReplace;

// Runs inside the loop's dispatch: the window closes once enough time has
// passed, or once a frame has written a new statistics line when one is
// waited for, which ends the loop through the framework's own shutdown.
void CALLBACK CloseWhenDue(HWND, UINT, UINT_PTR idEvent, DWORD)
{
    const bool bReplaced = !g_strLineToReplace.empty() && g_strLineToReplace != g_pApplication->frameText;
    if ((bReplaced || GetTickCount() - g_dwStartTicks >= g_dwCloseAfterMs) && g_pApplication->mainWindow)
    {
        KillTimer(NULL, idEvent);
        SendMessageA(g_pApplication->mainWindow, WM_CLOSE, 0, 0);
    }
}

// Runs frames through the real loop for a while and returns its exit code.
INT RunLoopFor(CPlainApplication* pApp, DWORD dwMilliseconds)
{
    g_pApplication = pApp;
    g_dwCloseAfterMs = dwMilliseconds;
    g_dwStartTicks = GetTickCount();
    SetTimer(NULL, 0, 100, CloseWhenDue);
    return pApp->RunMessageLoop();
}

// Runs frames through the real loop until a frame writes a statistics line
// other than the present one (or for the time at the most) and returns its
// exit code.
INT RunLoopUntilTheNextLine(CPlainApplication* pApp, DWORD dwTimeoutMs)
{
    g_strLineToReplace = pApp->frameText;
    const INT nExitCode = RunLoopFor(pApp, dwTimeoutMs);
    g_strLineToReplace.clear();
    return nExitCode;
}

// The next statistics line comes within a second of frames; a loaded machine
// may take much longer.
const DWORD NEXT_LINE_TIMEOUT_MS = 15000;

const char STATISTICS_PATTERN[] = "\\d+\\.\\d\\d fps \\(800x600x32\\) \\(D16\\)";

} // namespace

TEST(FrameStatisticsOnTheDevice, TheLoopRunsFramesAndWritesTheStatisticsLine)
{
    RestartMainLoopState();
    CPlainApplication app;
    const HRESULT hr = app.Startup(GetModuleHandleA(NULL));
    if (FAILED(hr))
    {
        GTEST_SKIP() << "no Direct3D 9 device here: 0x" << std::hex << hr;
    }

    EXPECT_THAT(app.deviceText, StartsWith("HAL"));
    EXPECT_EQ(app.backBufferDesc.Width, 800u);
    EXPECT_EQ(app.backBufferDesc.Height, 600u);

    EXPECT_EQ(RunLoopFor(&app, 1500), 0);

    EXPECT_GT(app.framesDrawn, 1);
    EXPECT_THAT(std::string(app.frameText), MatchesRegex(STATISTICS_PATTERN)) << app.frameText;
    EXPECT_GT(app.framesPerSecond, 0.0f);
    EXPECT_EQ(app.finished, 1);
    EXPECT_EQ(app.device, nullptr);
    EXPECT_EQ(app.direct3D, nullptr);
    EXPECT_EQ(app.mainWindow, nullptr);
}

TEST(FrameStatisticsOnTheDevice, AResizeResetShowsTheNewSizeInTheNextLine)
{
    RestartMainLoopState();
    CPlainApplication app;
    const HRESULT hr = app.Startup(GetModuleHandleA(NULL));
    if (FAILED(hr))
    {
        GTEST_SKIP() << "no Direct3D 9 device here: 0x" << std::hex << hr;
    }

    // Drive frames by hand for a little over a second at the first size.
    const DWORD dwStart = GetTickCount();
    while (GetTickCount() - dwStart < 1100)
    {
        MSG msg;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        ASSERT_EQ(app.RunFrame(), S_OK);
    }
    EXPECT_THAT(std::string(app.frameText), MatchesRegex(STATISTICS_PATTERN)) << app.frameText;

    app.presentParams.BackBufferWidth = 640;
    app.presentParams.BackBufferHeight = 480;
    ASSERT_EQ(app.ResetDevice(), S_OK);
    EXPECT_EQ(app.backBufferDesc.Width, 640u);
    EXPECT_EQ(app.backBufferDesc.Height, 480u);

    EXPECT_EQ(RunLoopUntilTheNextLine(&app, NEXT_LINE_TIMEOUT_MS), 0);

    EXPECT_THAT(std::string(app.frameText), MatchesRegex("\\d+\\.\\d\\d fps \\(640x480x32\\) \\(D16\\)"))
        << app.frameText;
    EXPECT_EQ(app.finished, 1);
}

TEST(FrameStatisticsOnTheDevice, FullScreenAndBackKeepsRunningFrames)
{
    RestartMainLoopState();
    CPlainApplication app;
    const HRESULT hr = app.Startup(GetModuleHandleA(NULL));
    if (FAILED(hr))
    {
        GTEST_SKIP() << "no Direct3D 9 device here: 0x" << std::hex << hr;
    }
    RECT rcBefore;
    GetWindowRect(app.mainWindow, &rcBefore);

    ASSERT_EQ(app.ToggleWindowMode(), S_OK);
    EXPECT_FALSE(app.windowed);
    const ModeEntry& mode = app.CurrentModeEntry();
    EXPECT_EQ(app.backBufferDesc.Width, mode.width);
    EXPECT_EQ(app.backBufferDesc.Height, mode.height);
    for (int iFrame = 0; iFrame < 10; iFrame++)
    {
        Sleep(1);
        EXPECT_EQ(app.RunFrame(), S_OK);
    }

    ASSERT_EQ(app.ToggleWindowMode(), S_OK);
    EXPECT_TRUE(app.windowed);
    EXPECT_EQ(app.backBufferDesc.Width, 800u);
    EXPECT_EQ(app.backBufferDesc.Height, 600u);
    RECT rcAfter;
    GetWindowRect(app.mainWindow, &rcAfter);
    EXPECT_TRUE(EqualRect(&rcBefore, &rcAfter));

    EXPECT_EQ(RunLoopFor(&app, 300), 0);
    EXPECT_EQ(app.finished, 1);
}
