// The device's life on the fakes: the hook order of creation, reset, resize,
// the windowed/full-screen switch, the fall-back to windowed rendering, the
// reference fall-back and teardown, and what each leaves behind.
#include <string.h>

#include "framework/application_clock.h"
#include "tests/unit/framework_fixture.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace
{

// Compared for equality once WindowStyleOf has masked its one bit, so a leftover caption or sizing
// frame after the switch to full screen fails the test.
const DWORD FULLSCREEN_STYLE = WS_POPUP | WS_VISIBLE | WS_SYSMENU;
const DWORD WINDOWED_STYLE = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;

// The platform adds WS_CLIPSIBLINGS to every top-level window.
DWORD WindowStyleOf(HWND hWnd)
{
    // GetWindowLongA returns a signed LONG and WS_POPUP is the top bit, so the value comes back
    // negative; the cast keeps the bits and makes the mask and the comparisons unsigned.
    return static_cast<DWORD>(GetWindowLongA(hWnd, GWL_STYLE)) & ~DWORD(WS_CLIPSIBLINGS);
}

bool SameRect(const RECT& rcFirst, const RECT& rcSecond)
{
    return EqualRect(&rcFirst, &rcSecond) != FALSE;
}

} // namespace

// Empty on purpose: app, sequence, seams and pDirect3D come from the fixture, and GoogleTest
// builds a new fixture object for each test. The subclass gives these tests their own suite name.
class DeviceLifecycleTest : public FrameworkFixture
{
};

TEST_F(DeviceLifecycleTest, CreationRunsTheBuildHooksAndFillsThePresentParameters)
{
    ASSERT_EQ(StartUp(), S_OK);

    // The device group is built before the volatile group, and the window style is applied before
    // the device exists. The list mixes the application's hooks with calls on the fakes, so it
    // pins their order relative to each other.
    EXPECT_EQ(sequence, Names({"PrepareApp", "ApplyWindowStyle", "CreateDevice", "BuildDeviceResources",
                               "BuildVolatileResources"}));
    EXPECT_TRUE(app->renderable);
    EXPECT_TRUE(app->unpaused);
    EXPECT_TRUE(app->windowed);

    // The window's client area becomes the back buffer, in the desktop's format.
    const D3DPRESENT_PARAMETERS& pp = app->presentParams;
    EXPECT_EQ(pp.BackBufferWidth, 800u);
    EXPECT_EQ(pp.BackBufferHeight, 600u);
    EXPECT_EQ(pp.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(pp.BackBufferCount, 1u);
    EXPECT_EQ(pp.MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(pp.MultiSampleQuality, 0u);
    EXPECT_EQ(pp.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(pp.hDeviceWindow, app->mainWindow);
    EXPECT_TRUE(pp.Windowed);
    EXPECT_TRUE(pp.EnableAutoDepthStencil);
    EXPECT_EQ(pp.AutoDepthStencilFormat, D3DFMT_D16);
    EXPECT_EQ(pp.Flags, 0u);
    EXPECT_EQ(pp.FullScreen_RefreshRateInHz, 0u);
    EXPECT_EQ(pp.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);

    // An ASSERT, because the next line indexes the vector and must not run when it is empty.
    ASSERT_EQ(pDirect3D->createCalls.size(), 1u);
    const FakeDirect3D9::CreateDeviceCall& call = pDirect3D->createCalls[0];
    EXPECT_EQ(call.adapter, 0u);
    EXPECT_EQ(call.type, D3DDEVTYPE_HAL);
    EXPECT_EQ(call.focusWindow, app->mainWindow);
    // These two flags are 0x40 and 0x10, together 0x50, the value that the device text cases below
    // pair with "pure hw vp".
    EXPECT_EQ(call.behaviorFlags, DWORD(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE));

    EXPECT_EQ(app->createFlags, call.behaviorFlags);
    EXPECT_STREQ(app->deviceText, "HAL (pure hw vp): Fake Display Adapter");
    EXPECT_EQ(app->backBufferDesc.Width, 800u);
    EXPECT_EQ(app->backBufferDesc.Height, 600u);
    EXPECT_EQ(app->deviceCaps.DeviceType, D3DDEVTYPE_HAL);
    // A subset check: the window may carry further style bits, but none of the windowed ones may
    // be missing.
    EXPECT_EQ(WindowStyleOf(app->mainWindow) & WINDOWED_STYLE, WINDOWED_STYLE);

    // No device cursor is made while the preference is off.
    EXPECT_FALSE(FakeLog().Contains("SetCursorProperties"));
    EXPECT_FALSE(FakeLog().Contains("ShowCursor"));
}

TEST_F(DeviceLifecycleTest, TeardownFreesBothGroupsReleasesEverythingAndFinishes)
{
    StartUpOrFail();

    CloseWindow();

    // Teardown mirrors creation: volatile resources go first, then the device group, then the
    // device, and the Direct3D object last. The list begins with teardown because StartUpOrFail
    // leaves an empty sequence behind it.
    EXPECT_EQ(sequence, Names({"FreeVolatileResources", "FreeDeviceResources", "DeviceReleased",
                               "Direct3DReleased", "FinishApp"}));
    EXPECT_EQ(app->device, nullptr);
    EXPECT_EQ(app->direct3D, nullptr);
    EXPECT_FALSE(app->renderable);
    EXPECT_FALSE(app->unpaused);

    // A second teardown finds nothing left to release.
    ClearSequence();
    // With device and direct3D already null the free hooks and releases are skipped, but FinishApp
    // runs on every call, so an application's FinishApp has to tolerate being repeated.
    app->TearDownDevice();
    EXPECT_EQ(sequence, Names({"FinishApp"}));
}

TEST_F(DeviceLifecycleTest, ResetFreesAndRebuildsTheVolatileResources)
{
    StartUpOrFail();

    EXPECT_EQ(app->ResetDevice(), S_OK);

    // The device group is absent from the list: it survives a reset. Direct3D 9 refuses to reset
    // while default-pool resources exist, which is why the volatile group is freed before Reset
    // and rebuilt after it.
    EXPECT_EQ(sequence, Names({"FreeVolatileResources", "Reset", "BuildVolatileResources"}));
    EXPECT_EQ(Device()->resetCount, 1);
    EXPECT_FALSE(app->stepPending);
    EXPECT_TRUE(app->renderable);
    EXPECT_TRUE(app->unpaused);
}

TEST_F(DeviceLifecycleTest, ResizeResetTakesTheNewBackBufferSize)
{
    StartUpOrFail();

    // ResetDevice passes presentParams on as they stand, so a resize consists of writing the new
    // size here and then resetting.
    app->presentParams.BackBufferWidth = 640;
    app->presentParams.BackBufferHeight = 360;
    EXPECT_EQ(app->ResetDevice(), S_OK);

    EXPECT_EQ(sequence, Names({"FreeVolatileResources", "Reset", "BuildVolatileResources"}));
    EXPECT_EQ(Device()->presentParams.BackBufferWidth, 640u);
    EXPECT_EQ(Device()->presentParams.BackBufferHeight, 360u);
    // The description is read again after the reset. Hooks that size their resources from
    // backBufferDesc would otherwise still see 800 by 600.
    EXPECT_EQ(app->backBufferDesc.Width, 640u);
    EXPECT_EQ(app->backBufferDesc.Height, 360u);
}

TEST_F(DeviceLifecycleTest, ResetWhileStoppedSchedulesOneStepAtTheSameSceneTime)
{
    StartUpOrFail();
    // Time passes before the freeze so that a clock set back to its start can be told apart from
    // one that merely stayed stopped.
    seams->AdvanceSeconds(2.0);
    app->animating = FALSE;
    ApplicationClock(ClockFreeze);
    const float fFrozenTime = ApplicationClock(ClockAppTime);
    seams->AdvanceSeconds(3.0);

    EXPECT_EQ(app->ResetDevice(), S_OK);

    // A stopped scene would not draw by itself into the fresh back buffer, so the reset requests a
    // step. With the scene running, as in the plain reset test above, the flag stays false.
    EXPECT_TRUE(app->stepPending);
    seams->AdvanceSeconds(1.0);
    // Four seconds have passed since the freeze, three before the reset and one after it, yet the
    // application time has not moved and the delta is zero: the requested step redraws the same
    // moment.
    EXPECT_FLOAT_EQ(ApplicationClock(ClockAppTime), fFrozenTime);
    EXPECT_EQ(ApplicationClock(ClockDelta), 0.0f);
}

TEST_F(DeviceLifecycleTest, ResetFailuresReturnTheirCodeAndLeaveTheVolatileResourcesFreed)
{
    struct Case
    {
        const char* failingCall;
        std::vector<std::string> expected;
    };
    // Each expected list ends with the call that fails, which shows that no later step is tried.
    // When Reset fails, for example, BuildVolatileResources is not called.
    const Case cases[] = {
        {"FreeVolatileResources", Names({"FreeVolatileResources"})},
        {"Reset", Names({"FreeVolatileResources", "Reset"})},
        {"BuildVolatileResources", Names({"FreeVolatileResources", "Reset", "BuildVolatileResources"})},
    };
    // One device serves all three cases, so each reset starts from what the previous failure left.
    // FreeVolatileResources therefore runs again with nothing rebuilt in between, and the hook
    // must cope with that.
    StartUpOrFail();
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.failingCall);
        ClearFailures();
        ClearSequence();
        // The last argument limits the failure to a single call.
        FailCall(testCase.failingCall, E_OUTOFMEMORY, 1);
        EXPECT_EQ(app->ResetDevice(), E_OUTOFMEMORY);
        EXPECT_EQ(sequence, testCase.expected);
        // ResetDevice reports through its return value alone; telling the user is left to its
        // callers.
        EXPECT_TRUE(NewMessageBoxes().empty());
    }
}

TEST_F(DeviceLifecycleTest, SwitchToFullScreenAndBackRestoresTheWindow)
{
    StartUpOrFail();
    const RECT rcWindowBefore = app->windowBounds;
    const RECT rcClientBefore = app->clientBounds;
    // Starts as TRUE so that the later EXPECT_FALSE passes only if the hook really ran and saw the
    // application paused.
    BOOL bUnpausedDuringReset = TRUE;
    observeCall = [&](const FakeCall& call) {
        if (call.name == "FreeVolatileResources")
        {
            bUnpausedDuringReset = app->unpaused;
        }
    };

    // Windowed to full screen: the current mode, no caption, no frame.
    EXPECT_EQ(app->ToggleWindowMode(), S_OK);
    // The window changes its style before the device is reset, and the device itself is kept:
    // there is no CreateDevice and the device group is untouched.
    EXPECT_EQ(sequence,
              Names({"ApplyWindowStyle", "FreeVolatileResources", "Reset", "BuildVolatileResources"}));
    EXPECT_FALSE(bUnpausedDuringReset);
    EXPECT_TRUE(app->unpaused);
    EXPECT_FALSE(app->windowed);
    EXPECT_FALSE(app->CurrentDeviceEntry().windowed);
    EXPECT_EQ(WindowStyleOf(app->mainWindow), FULLSCREEN_STYLE);
    const ModeEntry& mode = app->CurrentModeEntry();
    EXPECT_EQ(Device()->presentParams.Windowed, FALSE);
    // In full screen the back buffer takes its size and format from the selected mode entry, not
    // from the window's client area.
    EXPECT_EQ(Device()->presentParams.BackBufferWidth, mode.width);
    EXPECT_EQ(Device()->presentParams.BackBufferHeight, mode.height);
    EXPECT_EQ(Device()->presentParams.BackBufferFormat, mode.format);
    EXPECT_EQ(app->backBufferDesc.Width, mode.width);

    // And back: the saved style, rectangle and client size.
    ClearSequence();
    // Armed again, because the first switch left it FALSE and the check below would pass without
    // the hook being called.
    bUnpausedDuringReset = TRUE;
    EXPECT_EQ(app->ToggleWindowMode(), S_OK);
    EXPECT_EQ(sequence,
              Names({"ApplyWindowStyle", "FreeVolatileResources", "Reset", "BuildVolatileResources"}));
    EXPECT_FALSE(bUnpausedDuringReset);
    EXPECT_TRUE(app->unpaused);
    EXPECT_TRUE(app->windowed);
    EXPECT_TRUE(app->CurrentDeviceEntry().windowed);
    // Both sides are masked, since the saved style may itself hold the bit that WindowStyleOf
    // removes.
    EXPECT_EQ(WindowStyleOf(app->mainWindow), app->windowStyle & ~DWORD(WS_CLIPSIBLINGS));
    RECT rcWindow;
    GetWindowRect(app->mainWindow, &rcWindow);
    EXPECT_TRUE(SameRect(rcWindow, rcWindowBefore));
    EXPECT_EQ(Device()->presentParams.Windowed, TRUE);
    // The client rectangle counts here, not the window rectangle: the latter includes caption and
    // frame and would give too large a back buffer.
    EXPECT_EQ(Device()->presentParams.BackBufferWidth, UINT(rcClientBefore.right - rcClientBefore.left));
    EXPECT_EQ(Device()->presentParams.BackBufferHeight, UINT(rcClientBefore.bottom - rcClientBefore.top));
    EXPECT_EQ(Device()->presentParams.BackBufferFormat, D3DFMT_X8R8G8B8);
    // Still the device made at start-up; two switches cost two resets and no second creation.
    EXPECT_EQ(pDirect3D->devices.size(), 1u);
}

TEST_F(DeviceLifecycleTest, FailedSwitchToFullScreenReturnsAFailureAndStaysPaused)
{
    StartUpOrFail();
    FailCall("Reset", D3DERR_INVALIDCALL, 1);

    // The switch replaces the device's own code with E_FAIL, unlike ResetDevice, which hands the
    // code through unchanged.
    EXPECT_EQ(app->ToggleWindowMode(), E_FAIL);

    EXPECT_EQ(sequence, Names({"ApplyWindowStyle", "FreeVolatileResources", "Reset"}));
    // The volatile resources are freed and not rebuilt at this point, so the application must not
    // resume rendering.
    EXPECT_FALSE(app->unpaused);
    EXPECT_TRUE(NewMessageBoxes().empty());
}

TEST_F(DeviceLifecycleTest, FailedSwitchBackToWindowedRecreatesTheDeviceWindowed)
{
    StartUpOrFail();
    ASSERT_EQ(app->ToggleWindowMode(), S_OK);
    ClearSequence();
    FailCall("Reset", D3DERR_INVALIDCALL, 1);

    EXPECT_EQ(app->ToggleWindowMode(), S_OK);

    // The first three entries are the failed switch; the rest is the fall-back, which gives up the
    // old device and creates a new one. FreeVolatileResources appears twice without a build in
    // between, so the hook must accept a second call.
    EXPECT_EQ(sequence, Names({"ApplyWindowStyle", "FreeVolatileResources", "Reset", "FreeVolatileResources",
                               "FreeDeviceResources", "DeviceReleased", "ApplyWindowStyle", "CreateDevice",
                               "BuildDeviceResources", "BuildVolatileResources"}));
    EXPECT_TRUE(app->windowed);
    EXPECT_TRUE(app->unpaused);
    // The fake keeps each device it has created in this list, so two entries mean one recreation.
    EXPECT_EQ(pDirect3D->devices.size(), 2u);
    EXPECT_TRUE(pDirect3D->createCalls.back().presentParams.Windowed);
}

TEST_F(DeviceLifecycleTest, LeavingFullScreenOnADeviceThatCannotRenderIntoAWindowFallsBack)
{
    StartUpOrFail();
    ASSERT_EQ(app->ToggleWindowMode(), S_OK);
    ClearSequence();
    // Only adapter 0's reference device can render into a window.
    AdapterEntry& adapter = app->adapters[0];
    ASSERT_EQ(adapter.deviceCount, 2u);
    // Changed only after the switch to full screen, so that start-up could still choose this
    // device, the accelerator, in a window.
    adapter.deviceList[0].windowCapable = FALSE;
    BOOL bUnpausedWhileFreeing = TRUE;
    observeCall = [&](const FakeCall& call) {
        if (call.name == "FreeDeviceResources")
        {
            bUnpausedWhileFreeing = app->unpaused;
        }
    };

    EXPECT_EQ(app->ToggleWindowMode(), S_OK);

    // No Reset appears: the missing window capability is noticed before a switch is attempted, and
    // the fall-back goes straight to releasing the device.
    EXPECT_EQ(sequence,
              Names({"FreeVolatileResources", "FreeDeviceResources", "DeviceReleased", "ApplyWindowStyle",
                     "CreateDevice", "BuildDeviceResources", "BuildVolatileResources"}));
    EXPECT_FALSE(bUnpausedWhileFreeing);
    EXPECT_TRUE(app->unpaused);
    EXPECT_TRUE(app->windowed);
    EXPECT_EQ(app->currentAdapter, 0u);
    // Entry 1 is the reference device. The adapter stays the same; only the selected device within
    // it changes.
    EXPECT_EQ(adapter.currentDevice, 1u);
    EXPECT_TRUE(adapter.deviceList[1].windowed);
    EXPECT_EQ(pDirect3D->createCalls.back().type, D3DDEVTYPE_REF);
    EXPECT_THAT(app->deviceText, StartsWith("REF"));
}

TEST_F(DeviceLifecycleTest, FallBackWithoutAnyWindowedDeviceFails)
{
    StartUpOrFail();
    ASSERT_EQ(app->ToggleWindowMode(), S_OK);
    ClearSequence();
    for (DWORD iDevice = 0; iDevice < app->adapters[0].deviceCount; iDevice++)
    {
        app->adapters[0].deviceList[iDevice].windowCapable = FALSE;
    }

    // The search for a window-capable device comes before anything is freed. When it finds none,
    // no hook has run and the existing device is still in place.
    EXPECT_EQ(app->FallBackToWindowed(), E_FAIL);

    EXPECT_TRUE(sequence.empty());
    EXPECT_NE(app->device, nullptr);
}

TEST_F(DeviceLifecycleTest, FallBackWithTheDeviceStillReferencedQuitsWithoutRecreating)
{
    StartUpOrFail();
    IDirect3DDevice9* pHeld = app->device;
    // The extra reference makes the framework's own Release return a non-zero count, which is how
    // a leaked object shows itself in COM.
    pHeld->AddRef();

    EXPECT_EQ(app->FallBackToWindowed(), FW_E_DEVICE_STILL_REFERENCED);

    ASSERT_EQ(NewMessageBoxes().size(), 1u);
    EXPECT_EQ(NewMessageBoxes()[0].text,
              std::string("A D3D object has a non-zero reference\ncount (meaning things "
                          "were not properly\ncleaned up).") +
                  QUIT_SUFFIX);
    // The box closes the window, whose teardown releases the Direct3D object.
    EXPECT_EQ(sequence, Names({"FreeVolatileResources", "FreeDeviceResources", "MessageBox", "FinishApp"}));
    EXPECT_EQ(pDirect3D->devices.size(), 1u);
    EXPECT_EQ(app->device, nullptr);
    EXPECT_EQ(app->direct3D, nullptr);
    // Given back only after the checks, since the final release would add its own entries to the
    // sequence.
    pHeld->Release();
}

TEST_F(DeviceLifecycleTest, FallBackWhoseCreationFailsQuitsAndReleasesEverything)
{
    StartUpOrFail();
    // Steers the fall-back to the reference device. As there is nothing further to fall back to,
    // one failed creation ends the attempt.
    app->adapters[0].deviceList[0].windowCapable = FALSE;
    // Installed after start-up, so the first device was created normally and only the recreation
    // fails.
    pDirect3D->createDeviceResult = [](UINT, D3DDEVTYPE, DWORD) { return D3DERR_OUTOFVIDEOMEMORY; };

    EXPECT_EQ(app->FallBackToWindowed(), D3DERR_OUTOFVIDEOMEMORY);

    EXPECT_EQ(sequence,
              Names({"FreeVolatileResources", "FreeDeviceResources", "DeviceReleased", "ApplyWindowStyle",
                     "CreateDevice", "MessageBox", "Direct3DReleased", "FinishApp"}));
    ASSERT_EQ(NewMessageBoxes().size(), 1u);
    EXPECT_TRUE(EndsWith(NewMessageBoxes()[0].text, QUIT_SUFFIX));
    EXPECT_EQ(app->direct3D, nullptr);
    // The window is gone as well: the quitting message box closes it, and its teardown produces
    // the last two entries of the sequence.
    EXPECT_EQ(app->mainWindow, nullptr);
}

// A hardware device that cannot be created or whose build hooks fail.
struct HardwareFailureCase
{
    // Becomes the suffix of the generated test name, so it must be unique and consist of letters
    // and digits.
    const char* name;
    const char* failingCall;
    std::vector<std::string> beforeBox; // after PrepareApp, up to the warning
};

class HardwareFailureTest : public FrameworkFixture, public ::testing::WithParamInterface<HardwareFailureCase>
{
};

TEST_P(HardwareFailureTest, WarnsOnceAndRunsOnAdapterZerosReferenceDevice)
{
    const HardwareFailureCase& testCase = GetParam();
    // Set before StartUp and limited to one call: the accelerator's attempt fails and the same
    // call succeeds for the reference device.
    FailCall(testCase.failingCall, D3DERR_NOTAVAILABLE, 1);

    ASSERT_EQ(StartUp(), S_OK);

    // The full order is PrepareApp, the case's own part, then the warning and a complete second
    // build. For the CreateDevice case this gives PrepareApp, ApplyWindowStyle, CreateDevice,
    // MessageBox, ApplyWindowStyle, CreateDevice and the two build hooks.
    std::vector<std::string> expected = Names({"PrepareApp"});
    expected.insert(expected.end(), testCase.beforeBox.begin(), testCase.beforeBox.end());
    const std::vector<std::string> afterBox = Names(
        {"MessageBox", "ApplyWindowStyle", "CreateDevice", "BuildDeviceResources", "BuildVolatileResources"});
    expected.insert(expected.end(), afterBox.begin(), afterBox.end());
    EXPECT_EQ(sequence, expected);

    ASSERT_EQ(seams->messageBoxes.size(), 1u);
    EXPECT_EQ(seams->messageBoxes[0].text, std::string(GENERIC_TEXT) + REFERENCE_SUFFIX);
    EXPECT_EQ(seams->messageBoxes[0].type, UINT(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(pDirect3D->createCalls.back().type, D3DDEVTYPE_REF);
    EXPECT_EQ(app->adapters[0].currentDevice, 1u);
    EXPECT_THAT(app->deviceText, StartsWith("REF"));
    EXPECT_TRUE(app->renderable);
}

// A failed creation leaves nothing to free. A failed build hook frees both groups whatever was
// built: after BuildDeviceResources fails, FreeVolatileResources runs although the volatile build
// was never reached, so both free hooks must accept partly built or unbuilt resources.
INSTANTIATE_TEST_SUITE_P(
    Creation, HardwareFailureTest,
    ::testing::Values(
        HardwareFailureCase{"CreateDevice", "CreateDevice", Names({"ApplyWindowStyle", "CreateDevice"})},
        HardwareFailureCase{"BuildDeviceResources", "BuildDeviceResources",
                            Names({"ApplyWindowStyle", "CreateDevice", "BuildDeviceResources",
                                   "FreeVolatileResources", "FreeDeviceResources", "DeviceReleased"})},
        HardwareFailureCase{
            "BuildVolatileResources", "BuildVolatileResources",
            Names({"ApplyWindowStyle", "CreateDevice", "BuildDeviceResources", "BuildVolatileResources",
                   "FreeVolatileResources", "FreeDeviceResources", "DeviceReleased"})}),
    [](const ::testing::TestParamInfo<HardwareFailureCase>& info) { return std::string(info.param.name); });

TEST_F(DeviceLifecycleTest, HardwareFailureOnALaterAdapterMovesToAdapterZero)
{
    // Adapter 0 offers only the reference device; adapter 1 the accelerator.
    pDirect3D->adapters.push_back(FakeDefaultAdapter("Second Adapter"));
    // Has to precede start-up, which fills the application's adapter table from what the fake
    // offers.
    pDirect3D->adapters[0].caps.erase(D3DDEVTYPE_HAL);
    StartUpOrFail();
    ASSERT_EQ(app->adapterCount, 2u);
    ASSERT_EQ(app->adapters[1].deviceList[0].deviceType, D3DDEVTYPE_HAL);
    // The user's choice, as a device change makes it: adapter 1's
    // accelerator, which then cannot be created.
    app->FreeVolatileResources();
    app->FreeDeviceResources();
    app->device->Release();
    // The old device is taken down by hand in the usual order, and the pointer cleared, so that
    // BringUpDevice starts with no device.
    app->device = NULL;
    app->currentAdapter = 1;
    app->adapters[1].currentDevice = 0;
    // Fails by adapter instead of by count, so the retry succeeds only if it really moves to
    // adapter 0.
    pDirect3D->createDeviceResult = [](UINT adapter, D3DDEVTYPE, DWORD) {
        return adapter == 1 ? D3DERR_NOTAVAILABLE : D3D_OK;
    };
    ClearSequence();

    EXPECT_EQ(app->BringUpDevice(), S_OK);

    EXPECT_EQ(sequence, Names({"ApplyWindowStyle", "CreateDevice", "MessageBox", "ApplyWindowStyle",
                               "CreateDevice", "BuildDeviceResources", "BuildVolatileResources"}));
    // Call 0 belongs to start-up, call 1 is the failed accelerator on adapter 1, and call 2 is the
    // reference device on adapter 0.
    ASSERT_EQ(pDirect3D->createCalls.size(), 3u);
    EXPECT_EQ(pDirect3D->createCalls[1].adapter, 1u);
    EXPECT_EQ(pDirect3D->createCalls[1].type, D3DDEVTYPE_HAL);
    EXPECT_EQ(pDirect3D->createCalls[2].adapter, 0u);
    EXPECT_EQ(pDirect3D->createCalls[2].type, D3DDEVTYPE_REF);
    EXPECT_EQ(app->currentAdapter, 0u);
    EXPECT_THAT(app->deviceText, StartsWith("REF"));
}

TEST_F(DeviceLifecycleTest, HardwareFailureWithoutAReferenceDeviceOnAdapterZeroReturnsTheCode)
{
    pDirect3D->adapters[0].caps.erase(D3DDEVTYPE_REF);
    FailCall("CreateDevice", D3DERR_NOTAVAILABLE);

    EXPECT_EQ(StartUp(), D3DERR_NOTAVAILABLE);

    // No second attempt, and no promise of the reference rasterizer: only
    // the box that ends the run.
    EXPECT_EQ(sequence, Names({"PrepareApp", "ApplyWindowStyle", "CreateDevice", "Direct3DReleased",
                               "MessageBox", "FinishApp"}));
    ASSERT_EQ(seams->messageBoxes.size(), 1u);
    EXPECT_EQ(seams->messageBoxes[0].text, std::string(GENERIC_TEXT) + QUIT_SUFFIX);
    EXPECT_EQ(seams->messageBoxes[0].type, UINT(MB_OK | MB_ICONERROR));
    EXPECT_EQ(pDirect3D->createCalls.size(), 1u);
    // The selection stays on the device that failed; it moves only when there is a reference
    // device to move to.
    EXPECT_EQ(app->currentAdapter, 0u);
    EXPECT_EQ(app->adapters[0].currentDevice, 0u);
}

TEST_F(DeviceLifecycleTest, ReferenceFailureReturnsAtOnceWithoutAWarning)
{
    // Only the reference device exists, so the run starts on it.
    pDirect3D->adapters[0].caps.erase(D3DDEVTYPE_HAL);
    FailCall("CreateDevice", D3DERR_OUTOFVIDEOMEMORY);

    EXPECT_EQ(StartUp(), D3DERR_OUTOFVIDEOMEMORY);

    EXPECT_EQ(pDirect3D->createCalls.size(), 1u);
    // The start-up notice, then the box that ends the run; none from the
    // device's creation itself.
    ASSERT_EQ(seams->messageBoxes.size(), 2u);
    EXPECT_THAT(seams->messageBoxes[0].text,
                StartsWith("No hardware-accelerated Direct3D devices\nwere found."));
    EXPECT_TRUE(EndsWith(seams->messageBoxes[0].text, REFERENCE_SUFFIX));
    EXPECT_THAT(seams->messageBoxes[1].text, StartsWith("Not enough video memory."));
    EXPECT_TRUE(EndsWith(seams->messageBoxes[1].text, QUIT_SUFFIX));
    // The notice precedes PrepareApp, so the lack of an accelerator is reported before any hook of
    // the application runs.
    EXPECT_EQ(sequence, Names({"MessageBox", "PrepareApp", "ApplyWindowStyle", "CreateDevice",
                               "Direct3DReleased", "MessageBox", "FinishApp"}));
}

// deviceText: type, vertex processing and, for the accelerator, the adapter.
struct DeviceTextCase
{
    D3DDEVTYPE deviceType;
    DWORD behavior;
    const char* expected;
};

class DeviceTextTest : public FrameworkFixture, public ::testing::WithParamInterface<DeviceTextCase>
{
};

TEST_P(DeviceTextTest, NamesTheTypeTheVertexProcessingAndTheAdapter)
{
    const DeviceTextCase& testCase = GetParam();
    if (testCase.deviceType == D3DDEVTYPE_REF)
    {
        // With no accelerator offered, start-up has only the reference device to choose.
        pDirect3D->adapters[0].caps.erase(D3DDEVTYPE_HAL);
    }
    pDirect3D->SetDescription(0, "Fake Display Adapter");
    // Rejects all vertex processing kinds but the one under test. Start-up would otherwise settle
    // on its preferred kind, and the other rows could not be reached.
    app->approveDevice = [&](const D3DCAPS9*, DWORD dwBehavior, D3DFORMAT) {
        return dwBehavior == testCase.behavior ? S_OK : E_FAIL;
    };

    ASSERT_EQ(StartUp(), S_OK);

    EXPECT_EQ(app->createFlags, testCase.behavior);
    EXPECT_STREQ(app->deviceText, testCase.expected);
}

// The reference device's text leaves out the adapter and marks hardware kinds as simulated;
// software processing needs no such mark, so 0x20 gives plain "REF (sw vp)".
INSTANTIATE_TEST_SUITE_P(
    Kinds, DeviceTextTest,
    ::testing::Values(DeviceTextCase{D3DDEVTYPE_HAL, 0x50, "HAL (pure hw vp): Fake Display Adapter"},
                      DeviceTextCase{D3DDEVTYPE_HAL, 0x40, "HAL (hw vp): Fake Display Adapter"},
                      DeviceTextCase{D3DDEVTYPE_HAL, 0x80, "HAL (mixed vp): Fake Display Adapter"},
                      DeviceTextCase{D3DDEVTYPE_HAL, 0x20, "HAL (sw vp): Fake Display Adapter"},
                      DeviceTextCase{D3DDEVTYPE_REF, 0x50, "REF (simulated pure hw vp)"},
                      DeviceTextCase{D3DDEVTYPE_REF, 0x40, "REF (simulated hw vp)"},
                      DeviceTextCase{D3DDEVTYPE_REF, 0x80, "REF (simulated mixed vp)"},
                      DeviceTextCase{D3DDEVTYPE_REF, 0x20, "REF (sw vp)"}));

TEST_F(DeviceLifecycleTest, ALongAdapterDescriptionIsCutToTheDeviceText)
{
    // The longest prefix leaves 71 characters of the description; the
    // platform's own text need not even be terminated.
    D3DADAPTER_IDENTIFIER9& identifier = pDirect3D->adapters[0].identifier;
    // Fills the whole array, leaving no terminator, so the framework must bound its read of the
    // description by the array's size.
    memset(identifier.Description, 'x', sizeof(identifier.Description));

    ASSERT_EQ(StartUp(), S_OK);

    // The prefix has 18 characters; with 71 more the text is 89 long and takes 90 bytes with its
    // terminator.
    const std::string strExpected = "HAL (pure hw vp): " + std::string(71, 'x');
    // The length is bounded by the buffer, so a missing terminator shows up as a failed comparison
    // and not as a read past the end.
    EXPECT_EQ(std::string(app->deviceText, strnlen(app->deviceText, sizeof(app->deviceText))), strExpected);
    EXPECT_EQ(app->deviceText[sizeof(app->deviceText) - 1], '\0');
}

TEST_F(DeviceLifecycleTest, EveryPlatformCallAboutTheCurrentAdapterUsesItsOrdinal)
{
    // Adapter 0 lists nothing, so the table's entry 0 is platform adapter 1.
    pDirect3D->adapters.insert(pDirect3D->adapters.begin(), FakeDefaultAdapter("Unusable"));
    pDirect3D->adapters[0].modes.clear();
    pDirect3D->SetDescription(1, "Usable");

    ASSERT_EQ(StartUp(), S_OK);
    ASSERT_EQ(app->adapterCount, 1u);
    ASSERT_EQ(app->adapters[0].ordinal, 1u);

    EXPECT_EQ(pDirect3D->createCalls.back().adapter, 1u);
    EXPECT_STREQ(app->deviceText, "HAL (pure hw vp): Usable");

    // The reread of the desktop mode after a loss asks the same adapter.
    ClearSequence();
    // Makes the next frame find a device that is ready to be reset, which sends RunFrame through
    // its recovery path.
    Device()->cooperativeSequence.push_back(D3DERR_DEVICENOTRESET);
    EXPECT_EQ(app->RunFrame(), S_OK);
    const FakeCall* pQuery = FakeLog().Last("GetAdapterDisplayMode");
    ASSERT_NE(pQuery, nullptr);
    // The log stores arguments as doubles. The ordinal gives 1.0; passing the table index by
    // mistake would give 0.0.
    EXPECT_EQ(pQuery->args, std::vector<double>{1.0});
}
