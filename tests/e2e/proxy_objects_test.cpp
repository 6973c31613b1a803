// The tests' d3d9.dll on its own, loaded by path and driven directly: what a
// device hands out answers the proxy's device and passes its checks, a
// Present inside a scene is rejected, FAIL_RESET counts only the Resets that
// reach the device, and the report gives the references left when the proxy
// is unloaded. The proxy reads its variables when it is loaded and writes
// its report when it is freed, so every test loads it anew.
#include <d3d9.h>
#include <windows.h>

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/e2e/e2e_harness.h"
#include "tests/support/proxy/proxy_run.h"

namespace
{

using namespace e2e;

const char WINDOW_CLASS[] = "TessalyProxyObjectsTest";
const UINT WIDTH = 320;
const UINT HEIGHT = 240;
// Start unsets each of these names before it sets its own, since the environment belongs to the
// process and a fault set for one test would otherwise reach the next. A fault variable that a new
// test uses has to be added here too.
const char* const FAULT_VARIABLES[] = {"TESSALY_PROXY_FAIL_HAL_CREATE", "TESSALY_PROXY_LOSE_AFTER",
                                       "TESSALY_PROXY_LOSE_EVENT",      "TESSALY_PROXY_LOST_FRAMES",
                                       "TESSALY_PROXY_FAIL_RESET",      "TESSALY_PROXY_FAIL_RESET_EVENT"};

// Name and value pairs held as bare pointers, so the strings must outlive the call to Start; the
// tests pass literals.
typedef std::vector<std::pair<const char*, const char*>> Variables;

// The report lies beside the test's own executable: from C:\t\tests.exe the path is
// C:\t\proxy_objects_report.txt. Start hands this path to the proxy and Unload reads the same one.
std::string ReportPath()
{
    char strPath[MAX_PATH] = "";
    DWORD dwLength = GetModuleFileNameA(NULL, strPath, sizeof(strPath));
    // A path that does not fit makes GetModuleFileNameA return the size of the buffer, and a
    // failure returns 0. Both give an empty string here; find_last_of then yields npos, which plus
    // 1 is 0, and what remains is the bare file name in the current directory.
    std::string strOwn(strPath, dwLength < sizeof(strPath) ? dwLength : 0);
    return strOwn.substr(0, strOwn.find_last_of('\\') + 1) + "proxy_objects_report.txt";
}

// Looks for strText anywhere in an entry, so a test can leave out the parts it cannot foretell,
// such as what stands before ": LockRect after its release".
bool Rejected(const ProxyReport& report, const std::string& strText)
{
    for (const std::string& strRejected : report.rejected)
    {
        if (strRejected.find(strText) != std::string::npos)
        {
            return true;
        }
    }
    return false;
}

// Gives each test a window, but loads the proxy only when the test calls Start, because the fault
// variables differ from test to test and must be set first. Unload ends the run; a test calls it
// itself when it wants to check the report.
class ProxyObjects : public testing::Test
{
protected:
    void SetUp() override
    {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(NULL);
        windowClass.lpszClassName = WINDOW_CLASS;
        // The class is never unregistered, so from the second test in a process on this call fails
        // and the class registered by the first one serves.
        RegisterClassA(&windowClass);
        hWindow = CreateWindowA(WINDOW_CLASS, "proxy objects", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                WIDTH + 40, HEIGHT + 60, NULL, NULL, GetModuleHandleA(NULL), NULL);
        ASSERT_NE(nullptr, hWindow);
    }

    void TearDown() override
    {
        // Comes before the window is destroyed, because the device presents to that window. After
        // a test that has already called Unload the pointers are NULL and this only reads the
        // report again; after one that stopped early it does the releasing.
        Unload();
        if (hWindow)
        {
            DestroyWindow(hWindow);
        }
    }

    // Loads the proxy with those fault variables (the others unset) and
    // makes a windowed HAL device through it.
    testing::AssertionResult Start(const Variables& faults = Variables())
    {
        for (const char* strName : FAULT_VARIABLES)
        {
            SetEnvironmentVariableA(strName, NULL);
        }
        for (const auto& variable : faults)
        {
            SetEnvironmentVariableA(variable.first, variable.second);
        }
        // With the old report gone, a run that writes none cannot pass off the one before it as
        // its own.
        DeleteFileA(ReportPath().c_str());
        SetEnvironmentVariableA("TESSALY_PROXY_REPORT", ReportPath().c_str());
        // The environment has to be complete by this line, as the proxy reads it while loading.
        hProxy = LoadLibraryA(WindowsPath(E2E_PROXY_DLL).c_str());
        if (!hProxy)
        {
            return testing::AssertionFailure()
                   << "cannot load " << E2E_PROXY_DLL << " (error " << GetLastError() << ")";
        }
        typedef IDirect3D9*(WINAPI * Create)(UINT);
        // The entry point is looked up in the module just loaded instead of being linked, so the
        // call cannot land in the system's d3d9.dll.
        Create pCreate =
            reinterpret_cast<Create>(reinterpret_cast<void*>(GetProcAddress(hProxy, "Direct3DCreate9")));
        pDirect3D = pCreate ? pCreate(D3D_SDK_VERSION) : NULL;
        if (!pDirect3D)
        {
            return testing::AssertionFailure() << "no Direct3D object from the proxy";
        }
        // After a failure here pDirect3D and hProxy stay set, and TearDown releases them. The
        // parameters are a member because the tests pass the same structure to Reset later.
        HRESULT hr = pDirect3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hWindow,
                                             D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &pDevice);
        if (FAILED(hr))
        {
            return testing::AssertionFailure() << "CreateDevice failed with 0x" << std::hex << hr;
        }
        return testing::AssertionSuccess();
    }

    // Releases what the test still holds of the device and the Direct3D
    // object, frees the proxy and reads the report it wrote.
    ProxyReport Unload()
    {
        // The order matters: the device, then its Direct3D object, then the library, whose code
        // the Release calls run. Each pointer is cleared so that a second Unload releases nothing
        // twice.
        if (pDevice)
        {
            pDevice->Release();
            pDevice = NULL;
        }
        if (pDirect3D)
        {
            pDirect3D->Release();
            pDirect3D = NULL;
        }
        if (hProxy)
        {
            // The proxy writes its report during this call, so the file can be read only
            // afterwards.
            FreeLibrary(hProxy);
            hProxy = NULL;
        }
        return ReadProxyReport(ReportPath());
    }

    // Filled in by position, in the order of the structure's fields. The TRUE is Windowed, which
    // is what allows the unknown back buffer format: it stands for the display's current one. The
    // device window is NULL, so the window given to CreateDevice is used.
    D3DPRESENT_PARAMETERS parameters = {WIDTH,
                                        HEIGHT,
                                        D3DFMT_UNKNOWN,
                                        1,
                                        D3DMULTISAMPLE_NONE,
                                        0,
                                        D3DSWAPEFFECT_DISCARD,
                                        NULL,
                                        TRUE,
                                        FALSE,
                                        D3DFMT_UNKNOWN,
                                        0,
                                        0,
                                        D3DPRESENT_INTERVAL_IMMEDIATE};
    HWND hWindow = NULL;
    HMODULE hProxy = NULL;
    IDirect3D9* pDirect3D = NULL;
    IDirect3DDevice9* pDevice = NULL;
};

// The device an object answers, its reference released.
IDirect3DDevice9* DeviceOf(IDirect3DResource9* pResource)
{
    IDirect3DDevice9* pOwner = NULL;
    if (FAILED(pResource->GetDevice(&pOwner)) || !pOwner)
    {
        return NULL;
    }
    // GetDevice added a reference; giving it back at once leaves the counts in the report as they
    // were. The pointer returned is good for comparing, not for keeping.
    pOwner->Release();
    return pOwner;
}

TEST_F(ProxyObjects, WhatTheDeviceHandsOutAnswersTheProxysDevice)
{
    ASSERT_TRUE(Start());
    IDirect3DSurface9* pBackBuffer = NULL;
    ASSERT_EQ(D3D_OK, pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBackBuffer));
    EXPECT_EQ(pDevice, DeviceOf(pBackBuffer));

    // The same system object is the same wrapper, however it is reached.
    IDirect3DSurface9* pTarget = NULL;
    ASSERT_EQ(D3D_OK, pDevice->GetRenderTarget(0, &pTarget));
    EXPECT_EQ(pBackBuffer, pTarget);
    IDirect3DSwapChain9* pSwapChain = NULL;
    ASSERT_EQ(D3D_OK, pDevice->GetSwapChain(0, &pSwapChain));
    IDirect3DDevice9* pChainDevice = NULL;
    ASSERT_EQ(D3D_OK, pSwapChain->GetDevice(&pChainDevice));
    EXPECT_EQ(pDevice, pChainDevice);
    // Released here because the loop at the end does not include it.
    pChainDevice->Release();
    IDirect3DSurface9* pChainBuffer = NULL;
    ASSERT_EQ(D3D_OK, pSwapChain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pChainBuffer));
    EXPECT_EQ(pBackBuffer, pChainBuffer);
    IDirect3DSwapChain9* pContainer = NULL;
    ASSERT_EQ(D3D_OK, pBackBuffer->GetContainer(__uuidof(IDirect3DSwapChain9),
                                                reinterpret_cast<void**>(&pContainer)));
    EXPECT_EQ(pSwapChain, pContainer);

    IDirect3DTexture9* pTexture = NULL;
    ASSERT_EQ(D3D_OK, pDevice->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8,
                                             D3DPOOL_DEFAULT, &pTexture, NULL));
    EXPECT_EQ(pDevice, DeviceOf(pTexture));
    IDirect3DSurface9* pLevel = NULL;
    ASSERT_EQ(D3D_OK, pTexture->GetSurfaceLevel(0, &pLevel));
    EXPECT_EQ(pDevice, DeviceOf(pLevel));
    IDirect3DTexture9* pLevelTexture = NULL;
    ASSERT_EQ(D3D_OK,
              pLevel->GetContainer(__uuidof(IDirect3DTexture9), reinterpret_cast<void**>(&pLevelTexture)));
    EXPECT_EQ(pTexture, pLevelTexture);
    EXPECT_EQ(D3D_OK, pDevice->SetRenderTarget(0, pLevel));
    IDirect3DSurface9* pLevelTarget = NULL;
    ASSERT_EQ(D3D_OK, pDevice->GetRenderTarget(0, &pLevelTarget));
    EXPECT_EQ(pLevel, pLevelTarget);
    // The device keeps a reference to its current render target. With the back buffer set again it
    // lets go of the texture's level before the test releases it.
    EXPECT_EQ(D3D_OK, pDevice->SetRenderTarget(0, pBackBuffer));

    // One entry for each reference obtained, not for each object: pBackBuffer, pTarget and
    // pChainBuffer are equal, so that surface is released three times. An entry left out would
    // show in the report as an object still held.
    for (IUnknown* pObject : std::vector<IUnknown*>{pLevelTarget, pLevelTexture, pLevel, pTexture, pContainer,
                                                    pChainBuffer, pSwapChain, pTarget, pBackBuffer})
    {
        pObject->Release();
    }
    EXPECT_TRUE(ReportIsClean(Unload()));
}

struct PresentWay
{
    const char* name;
    bool bSwapChain; // through the device's swap chain, not the device
    const char* rejection;
};

// googletest finds this function by its name and prints the parameter with it, in place of the
// structure's raw bytes.
void PrintTo(const PresentWay& way, std::ostream* pStream)
{
    *pStream << way.name;
}

class PresentingInsideAScene : public ProxyObjects, public testing::WithParamInterface<PresentWay>
{
};

TEST_P(PresentingInsideAScene, IsRejectedAndRecordedAndAfterTheSceneGoesThrough)
{
    ASSERT_TRUE(Start());
    IDirect3DSwapChain9* pSwapChain = NULL;
    ASSERT_EQ(D3D_OK, pDevice->GetSwapChain(0, &pSwapChain));
    // Both ways take the same four NULLs; the swap chain's Present has a flags argument besides.
    auto present = [&] {
        return GetParam().bSwapChain ? pSwapChain->Present(NULL, NULL, NULL, NULL, 0)
                                     : pDevice->Present(NULL, NULL, NULL, NULL);
    };

    ASSERT_EQ(D3D_OK, pDevice->BeginScene());
    EXPECT_EQ(D3DERR_INVALIDCALL, present());
    ASSERT_EQ(D3D_OK, pDevice->EndScene());
    EXPECT_EQ(D3D_OK, present());
    pSwapChain->Release();

    const ProxyReport report = Unload();
    ASSERT_TRUE(report.bAtExit) << report.text;
    EXPECT_EQ(1u, report.rejected.size()) << report.text;
    EXPECT_TRUE(Rejected(report, GetParam().rejection)) << report.text;
    ASSERT_EQ(1u, report.devices.size()) << report.text;
    // Two calls were made and one is counted: the rejected one is not a present.
    EXPECT_EQ(1, report.devices[0].presents) << report.text;
    EXPECT_EQ(0, report.devices[0].systemRefs) << report.text;
}

// The report's text numbers devices from 1, while report.devices is indexed from 0.
const PresentWay PRESENT_WAYS[] = {
    {"Device", false, "device 1: Present between BeginScene and EndScene"},
    {"SwapChain", true, "device 1: swap chain Present between BeginScene and EndScene"},
};

INSTANTIATE_TEST_SUITE_P(Ways, PresentingInsideAScene, testing::ValuesIn(PRESENT_WAYS),
                         [](const testing::TestParamInfo<PresentWay>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ProxyObjects, ACallThroughAnObjectAfterItsReleaseIsRecordedNotForwarded)
{
    ASSERT_TRUE(Start());
    IDirect3DTexture9* pTexture = NULL;
    ASSERT_EQ(D3D_OK,
              pDevice->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pTexture, NULL));
    IDirect3DSurface9* pLevel = NULL;
    ASSERT_EQ(D3D_OK, pTexture->GetSurfaceLevel(0, &pLevel));
    // A level shares its texture's lifetime, so it is the texture's Release on the next line that
    // ends both.
    pLevel->Release();
    pTexture->Release();
    // The level went with its texture.
    D3DLOCKED_RECT locked = {};
    EXPECT_EQ(D3DERR_INVALIDCALL, pLevel->LockRect(&locked, NULL, 0));
    // The result is not checked; what counts is the entry in the report.
    pDevice->SetTexture(0, pTexture);

    const ProxyReport report = Unload();
    EXPECT_TRUE(Rejected(report, ": LockRect after its release")) << report.text;
    EXPECT_TRUE(Rejected(report, "SetTexture given an object after its release")) << report.text;
}

TEST_F(ProxyObjects, TheFailedResetIsTheFirstThatReachesTheDeviceNotOneRefusedWhileLost)
{
    // Lost from the first Present, for one answer of TestCooperativeLevel, with the first Reset
    // that gets through failing. Of the three Resets below, the first is refused as lost and
    // counts as neither, the second is the failed one and the third succeeds, hence 1 and 1 in the
    // report.
    ASSERT_TRUE(Start({{"TESSALY_PROXY_LOSE_AFTER", "0"},
                       {"TESSALY_PROXY_LOST_FRAMES", "1"},
                       {"TESSALY_PROXY_FAIL_RESET", "1"}}));
    EXPECT_EQ(D3DERR_DEVICELOST, pDevice->Present(NULL, NULL, NULL, NULL));
    // Too early: the device is still lost.
    EXPECT_EQ(D3DERR_DEVICELOST, pDevice->Reset(&parameters));
    EXPECT_EQ(D3DERR_DEVICELOST, pDevice->TestCooperativeLevel());
    EXPECT_EQ(D3DERR_DEVICENOTRESET, pDevice->TestCooperativeLevel());
    EXPECT_EQ(D3DERR_NOTAVAILABLE, pDevice->Reset(&parameters));
    EXPECT_EQ(D3DERR_DEVICENOTRESET, pDevice->TestCooperativeLevel());
    EXPECT_EQ(D3D_OK, pDevice->Reset(&parameters));
    EXPECT_EQ(D3D_OK, pDevice->TestCooperativeLevel());
    EXPECT_EQ(D3D_OK, pDevice->Present(NULL, NULL, NULL, NULL));

    const ProxyReport report = Unload();
    EXPECT_TRUE(ReportIsClean(report));
    ASSERT_EQ(1u, report.devices.size()) << report.text;
    EXPECT_EQ(1, report.devices[0].failedResets) << report.text;
    EXPECT_EQ(1, report.devices[0].resets) << report.text;
    EXPECT_EQ(1, report.devices[0].lostAnswers) << report.text;
    EXPECT_EQ(1, report.devices[0].presents) << report.text;
}

TEST_F(ProxyObjects, ADeviceReleasedBeforeItsBackBufferIsGoneAtExitOnceTheBufferIs)
{
    ASSERT_TRUE(Start());
    IDirect3DSurface9* pBackBuffer = NULL;
    ASSERT_EQ(D3D_OK, pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBackBuffer));
    // The buffer still holds the device when the program lets it go; the
    // device it answers is the same one, held again.
    EXPECT_EQ(1u, pDevice->Release());
    IDirect3DDevice9* pOwner = NULL;
    ASSERT_EQ(D3D_OK, pBackBuffer->GetDevice(&pOwner));
    EXPECT_EQ(pDevice, pOwner);
    EXPECT_EQ(D3D_OK, pOwner->TestCooperativeLevel());
    // The fixture's reference was given up above, so Unload must not release it again. pOwner's
    // own reference goes next, and the buffer's Release then lets the device go.
    pDevice = NULL;
    pOwner->Release();
    pBackBuffer->Release();

    const ProxyReport report = Unload();
    EXPECT_TRUE(ReportIsClean(report));
}

TEST_F(ProxyObjects, ASurfaceStillHeldAtExitKeepsItsDeviceReferenced)
{
    ASSERT_TRUE(Start());
    IDirect3DSurface9* pBackBuffer = NULL;
    ASSERT_EQ(D3D_OK, pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBackBuffer));

    // The buffer is never released: the system's objects stay with this
    // process, the proxy's wrappers are not called again.
    const ProxyReport report = Unload();
    EXPECT_FALSE(ReportIsClean(report));
    ASSERT_EQ(1u, report.devices.size()) << report.text;
    // Unload released the test's own reference, so refs is 0; the buffer counts separately under
    // objectsHeld, and it is what keeps the system's device alive.
    EXPECT_EQ(0, report.devices[0].refs) << report.text;
    EXPECT_EQ(1, report.devices[0].objectsHeld) << report.text;
    EXPECT_GE(report.devices[0].systemRefs, 1) << report.text;
    ASSERT_EQ(1u, report.direct3Ds.size()) << report.text;
    EXPECT_EQ(1, report.direct3Ds[0].refs) << "the live device holds its Direct3D object:\n" << report.text;
}

} // namespace
