// Start-up with each of its platform calls and hooks failing in turn: every
// run ends either started or with the box that names the failure, the
// window (if it was made) closed through the normal shutdown, and every
// Direct3D object released.
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string.h>

#include "tests/unit/framework_fixture.h"

using ::testing::StartsWith;

namespace
{

const char UNAVAILABLE_TEXT[] =
    "Could not initialize Direct3D. You may\nwant to check that the latest version of\n"
    "DirectX is correctly installed on your\nsystem.  Also make sure that this program\n"
    "was compiled with header files that match\nthe installed DirectX DLLs.";
const char NO_DEVICE_TEXT[] = "Could not find any compatible Direct3D\ndevices.";

// The code every injected failure uses; it has no text of its own.
const HRESULT INJECTED = D3DERR_NOTAVAILABLE;

} // namespace

class StartupFaultsTest : public FrameworkFixture
{
protected:
    int FinishCount() const { return FakeLog().Count("FinishApp"); }

    // What every run must leave: a failure reported once, last, with the
    // quit suffix and the code's text; a success without such a box. Either
    // way the window, once closed, has run FinishApp exactly once.
    void ExpectCleanEnd(HRESULT hr, const char* strText)
    {
        const bool bWindowMade = FakeLog().Contains("PrepareApp");
        int nQuitBoxes = 0;
        for (const ScopedPlatformSeams::MessageBoxCall& box : seams->messageBoxes)
        {
            nQuitBoxes += EndsWith(box.text, QUIT_SUFFIX) ? 1 : 0;
        }
        if (FAILED(hr))
        {
            ASSERT_EQ(nQuitBoxes, 1);
            const ScopedPlatformSeams::MessageBoxCall& box = seams->messageBoxes.back();
            EXPECT_EQ(box.text, std::string(strText) + QUIT_SUFFIX);
            EXPECT_EQ(box.type, UINT(MB_OK | MB_ICONERROR));
            EXPECT_EQ(box.hWnd, nullptr);
            EXPECT_EQ(app->direct3D, nullptr);
            EXPECT_EQ(app->device, nullptr);
            EXPECT_EQ(app->mainWindow, nullptr);
            EXPECT_EQ(FinishCount(), bWindowMade ? 1 : 0);
        }
        else
        {
            EXPECT_EQ(nQuitBoxes, 0);
            EXPECT_TRUE(app->renderable);
            EXPECT_TRUE(app->unpaused);
            EXPECT_EQ(FinishCount(), 0);
        }
        CloseWindow();
        EXPECT_EQ(FinishCount(), bWindowMade ? 1 : 0);
    }

    // A fresh application and fakes for the next run.
    void Restart()
    {
        TearDown();
        SetUp();
    }
};

// Failures that are not an injected HRESULT: the platform has nothing to give.
struct MissingPlatformCase
{
    const char* name;
    std::function<void(ScopedPlatformSeams*, FakeDirect3D9*)> arrange;
    HRESULT expected;
    const char* text;
    bool windowMade;
};

TEST_F(StartupFaultsTest, MissingDirect3DAdaptersOrModesEndWithTheirMessage)
{
    const MissingPlatformCase cases[] = {
        {"no Direct3D", [](ScopedPlatformSeams* pSeams, FakeDirect3D9*) { pSeams->SetDirect3D(nullptr); },
         FW_E_DIRECT3D_UNAVAILABLE, UNAVAILABLE_TEXT, false},
        {"no adapter", [](ScopedPlatformSeams*, FakeDirect3D9* pD3D) { pD3D->adapters.clear(); },
         FW_E_NO_USABLE_DEVICE, NO_DEVICE_TEXT, false},
        {"no mode", [](ScopedPlatformSeams*, FakeDirect3D9* pD3D) { pD3D->adapters[0].modes.clear(); },
         FW_E_NO_USABLE_DEVICE, NO_DEVICE_TEXT, false},
        {"no device type", [](ScopedPlatformSeams*, FakeDirect3D9* pD3D) { pD3D->adapters[0].caps.clear(); },
         FW_E_NO_USABLE_DEVICE, NO_DEVICE_TEXT, false},
    };
    for (const MissingPlatformCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        Restart();
        testCase.arrange(seams.get(), pDirect3D);

        const HRESULT hr = StartUp();

        EXPECT_EQ(hr, testCase.expected);
        ASSERT_EQ(seams->messageBoxes.size(), 1u);
        EXPECT_EQ(app->mainWindow != nullptr || FakeLog().Contains("PrepareApp"), testCase.windowMade);
        ExpectCleanEnd(hr, testCase.text);
    }
}

TEST_F(StartupFaultsTest, EachPlatformCallAndHookFailingEndsCleanly)
{
    // The calls of a start-up that succeeds.
    ASSERT_EQ(StartUp(), S_OK);
    std::set<std::string> names;
    for (const FakeCall& call : FakeLog().calls)
    {
        if (call.kind != "Platform")
        {
            names.insert(call.name);
        }
    }
    // Asked for every candidate, but left out of the log.
    names.insert("ApproveDevice");
    for (const char* strExpected :
         {"GetAdapterCount", "GetAdapterIdentifier", "GetAdapterDisplayMode", "GetAdapterModeCount",
          "EnumAdapterModes", "GetDeviceCaps", "CheckDeviceType", "CheckDeviceFormat",
          "CheckDepthStencilMatch", "ApproveDevice", "PrepareApp", "ApplyWindowStyle", "CreateDevice",
          "GetBackBuffer", "BuildDeviceResources", "BuildVolatileResources"})
    {
        ASSERT_TRUE(names.count(strExpected)) << strExpected;
    }

    // The exact outcome where the framework names one; every other call's
    // failure must merely end cleanly.
    struct Outcome
    {
        HRESULT result;
        std::vector<std::string> boxes; // texts, suffixes included
    };
    const std::string strNoDevice = std::string(NO_DEVICE_TEXT) + QUIT_SUFFIX;
    const std::string strWarn = std::string(GENERIC_TEXT) + REFERENCE_SUFFIX;
    const std::string strQuit = std::string(GENERIC_TEXT) + QUIT_SUFFIX;
    const std::map<std::string, Outcome> everyCall = {
        {"CheckDeviceType", {FW_E_NO_USABLE_DEVICE, {strNoDevice}}},
        {"CheckDeviceFormat", {FW_E_NO_USABLE_DEVICE, {strNoDevice}}},
        {"CheckDepthStencilMatch", {FW_E_NO_USABLE_DEVICE, {strNoDevice}}},
        {"EnumAdapterModes", {FW_E_NO_USABLE_DEVICE, {strNoDevice}}},
        {"ApproveDevice", {FW_E_NO_USABLE_DEVICE, {strNoDevice}}},
        {"PrepareApp", {INJECTED, {strQuit}}},
        {"CreateDevice", {INJECTED, {strWarn, strQuit}}},
        {"BuildDeviceResources", {INJECTED, {strWarn, strQuit}}},
        {"BuildVolatileResources", {INJECTED, {strWarn, strQuit}}},
    };
    const std::map<std::string, Outcome> firstCall = {
        {"PrepareApp", {INJECTED, {strQuit}}},
        {"CreateDevice", {S_OK, {strWarn}}},
        {"BuildDeviceResources", {S_OK, {strWarn}}},
        {"BuildVolatileResources", {S_OK, {strWarn}}},
    };

    int nRuns = 0;
    for (const std::string& strName : names)
    {
        for (int occurrence : {1, 0})
        {
            SCOPED_TRACE(strName + (occurrence ? ", first call" : ", every call"));
            Restart();
            FailCall(strName.c_str(), INJECTED, occurrence);

            const HRESULT hr = StartUp();

            const std::map<std::string, Outcome>& outcomes = occurrence ? firstCall : everyCall;
            auto it = outcomes.find(strName);
            if (it != outcomes.end())
            {
                EXPECT_EQ(hr, it->second.result);
                std::vector<std::string> texts;
                for (const ScopedPlatformSeams::MessageBoxCall& box : seams->messageBoxes)
                {
                    texts.push_back(box.text);
                }
                EXPECT_EQ(texts, it->second.boxes);
            }
            ExpectCleanEnd(hr, hr == FW_E_NO_USABLE_DEVICE ? NO_DEVICE_TEXT : GENERIC_TEXT);
            nRuns++;
        }
    }
    EXPECT_EQ(nRuns, 2 * static_cast<int>(names.size()));
}
