// The adapter table built from a fake Direct3D object: which modes, devices
// and adapters are listed, with which behaviour and depth format, where the
// run starts, which notice it shows, and what happens at each capacity.
#include <gtest/gtest.h>
#include <set>
#include <stdio.h>
#include <string>
#include <vector>

#include "framework/d3d_application.h"
#include "tests/support/fakes/fake_d3d9.h"
#include "tests/support/fakes/recording_application.h"
#include "tests/support/fakes/scoped_platform_seams.h"

namespace
{

// Closes the expected text of each case in the reference rasterizer test. The two leading newlines
// put a blank line between the reason and this part, and the whole string is compared, so a change
// in wording or line breaks fails that test.
const char REFERENCE_SUFFIX[] = "\n\nSwitching to the reference rasterizer,\n"
                                "a software device that implements the entire\n"
                                "Direct3D feature set, but runs very slowly.";

// A display mode without its format. The tests fill it by position as width, height, refresh rate,
// and the code that copies it into a D3DDISPLAYMODE adds X8R8G8B8.
struct Size
{
    UINT width;
    UINT height;
    UINT refreshRate;
};

// Two 10-digit numbers, the "x" and the terminator need 22 characters, so 32 hold the name of any
// mode.
std::string ModeName(UINT width, UINT height)
{
    char strName[32];
    snprintf(strName, sizeof(strName), "%ux%u", width, height);
    return strName;
}

// Keeps the order of the mode list, so comparing the result checks sorting as well as content.
// Refresh rate and format are not part of a name: two entries that differed just in those would
// show up as the same name twice.
std::vector<std::string> ModeNames(const DeviceEntry& deviceEntry)
{
    std::vector<std::string> names;
    for (DWORD m = 0; m < deviceEntry.modeCount; m++)
    {
        names.push_back(ModeName(deviceEntry.modeList[m].width, deviceEntry.modeList[m].height));
    }
    return names;
}

// Gives each test a fake Direct3D object with one default adapter, and an application that builds
// its table from it. A test first shapes the adapters or the callbacks, then calls
// BuildAdapterTable, then reads the table, the call log and the recorded message boxes.
class AdapterTableTest : public ::testing::Test
{
protected:
    // The members exist by the time this body runs, so the seams are in place already. The reset
    // comes before the fake object is made; that way the object belongs to the state whose leaks
    // and errors TearDown checks.
    AdapterTableTest()
    {
        ResetFakes();
        pD3D = new FakeDirect3D9();
        app.logApproveDevice = false;
        app.direct3D = pD3D;
    }

    // The application is destroyed after TearDown, so its pointer is cleared before the object is
    // released. The leak check has to follow the Release, or the fixture's own reference would
    // count as a leak, and the last reset has to follow both checks, which read what it resets.
    // GoogleTest runs this even when an ASSERT ended the test early.
    void TearDown() override
    {
        app.direct3D = NULL;
        pD3D->Release();
        EXPECT_EQ(std::vector<std::string>{}, FakeRegistry::Leaks());
        EXPECT_EQ(std::vector<std::string>{}, FakeRegistry::Errors());
        ResetFakes();
    }

    // Replaces the adapter's X8R8G8B8 modes.
    void SetModes(UINT adapter, const std::vector<Size>& sizes)
    {
        // The key is the format the application asks for. The modes stored under it normally have
        // that format, but need not: the format capacity test stores others here. An adapter has
        // to be added before its modes are set, since at() throws for an index out of range.
        std::vector<D3DDISPLAYMODE>& modes = pD3D->adapters.at(adapter).modes[D3DFMT_X8R8G8B8];
        modes.clear();
        for (const Size& size : sizes)
        {
            modes.push_back(D3DDISPLAYMODE{size.width, size.height, size.refreshRate, D3DFMT_X8R8G8B8});
        }
    }

    // The ordinal is the list's size before the adapter is appended, so the first one added to the
    // default adapter gets 1. Both device types' caps are given it before push_back copies the
    // adapter into the list; the table's caps are later checked against it.
    void AddAdapter(const char* description)
    {
        FakeAdapter adapter = FakeDefaultAdapter(description);
        const UINT ordinal = static_cast<UINT>(pD3D->adapters.size());
        adapter.caps[D3DDEVTYPE_HAL].AdapterOrdinal = ordinal;
        adapter.caps[D3DDEVTYPE_REF].AdapterOrdinal = ordinal;
        pD3D->adapters.push_back(adapter);
    }

    // Leaves the adapter with no accelerator at all.
    void RemoveAccelerator(UINT adapter) { pD3D->adapters.at(adapter).caps.erase(D3DDEVTYPE_HAL); }

    // Declared before the application, so the seams are destroyed after it and are still in place
    // while it goes.
    ScopedPlatformSeams seams;
    // The fixture holds this reference and releases it in TearDown; the application is lent the
    // pointer.
    FakeDirect3D9* pD3D = NULL;
    RecordingApplication app;
};

TEST_F(AdapterTableTest, OneAdapterListsBothDevicesWithEveryModeAndStartsWindowedOnTheAccelerator)
{
    ASSERT_EQ(S_OK, app.BuildAdapterTable());

    ASSERT_EQ(1u, app.adapterCount);
    const AdapterEntry& adapter = app.adapters[0];
    EXPECT_EQ(0u, adapter.ordinal);
    EXPECT_STREQ("Fake Display Adapter", adapter.identifier.Description);
    EXPECT_EQ(1024u, adapter.desktopMode.Width);
    EXPECT_EQ(D3DFMT_X8R8G8B8, adapter.desktopMode.Format);
    ASSERT_EQ(2u, adapter.deviceCount);
    // Walked in step with the device list, so the order is checked too: the accelerator has to be
    // at index 0 and the reference rasterizer at index 1.
    const D3DDEVTYPE expectedTypes[] = {D3DDEVTYPE_HAL, D3DDEVTYPE_REF};
    const char* const expectedNames[] = {"HAL", "REF"};
    for (DWORD d = 0; d < 2; d++)
    {
        SCOPED_TRACE(expectedNames[d]);
        const DeviceEntry& deviceEntry = adapter.deviceList[d];
        EXPECT_EQ(expectedTypes[d], deviceEntry.deviceType);
        EXPECT_STREQ(expectedNames[d], deviceEntry.typeName);
        EXPECT_EQ(0x19aff0u, deviceEntry.caps.DevCaps);
        EXPECT_EQ((std::vector<std::string>{"640x480", "800x600", "1024x768"}), ModeNames(deviceEntry));
        for (DWORD m = 0; m < deviceEntry.modeCount; m++)
        {
            EXPECT_EQ(D3DFMT_X8R8G8B8, deviceEntry.modeList[m].format);
            // An exact comparison of the flags: the pure device flag goes together with hardware
            // vertex processing, and one flag more or less fails.
            EXPECT_EQ(static_cast<DWORD>(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE),
                      deviceEntry.modeList[m].behaviorFlags);
            EXPECT_EQ(D3DFMT_D16, deviceEntry.modeList[m].depthStencilFormat);
        }
        // Index 0 is 640x480, the mode the list starts on.
        EXPECT_EQ(0u, deviceEntry.currentMode);
        EXPECT_TRUE(deviceEntry.windowCapable);
        EXPECT_TRUE(deviceEntry.windowed);
        EXPECT_EQ(D3DMULTISAMPLE_NONE, deviceEntry.multiSampleType);
    }
    EXPECT_EQ(0u, app.currentAdapter);
    EXPECT_EQ(0u, adapter.currentDevice);
    EXPECT_TRUE(app.windowed);
    EXPECT_TRUE(seams.messageBoxes.empty());

    // Only X8R8G8B8 modes are asked for, and device types are tested for
    // full-screen use with equal display and back-buffer formats.
    for (const FakeCall& call : FakeLog().Calls("GetAdapterModeCount"))
    {
        // The logged arguments keep the order of the Direct3D call. Here index 1 is the format;
        // for CheckDeviceType below, 2 is the display format, 3 the back-buffer format and 4 the
        // windowed flag.
        EXPECT_EQ(D3DFMT_X8R8G8B8, call.args[1]);
    }
    for (const FakeCall& call : FakeLog().Calls("CheckDeviceType"))
    {
        EXPECT_EQ(call.args[2], call.args[3]);
        EXPECT_EQ(FALSE, call.args[4]);
    }
}

// One mode list as the adapter reports it and as the table should hold it. The current mode is an
// index into the listed names, not into the enumerated ones.
struct ModeListCase
{
    const char* name;
    std::vector<Size> enumerated;
    std::vector<std::string> listed;
    DWORD currentMode;
};

TEST_F(AdapterTableTest, ModeListsAreFilteredMergedSortedAndStartAt640x480)
{
    // In the first case 639x480 fails on width and 800x399 on height, each by one, while 640x400
    // is just large enough. In the third, 640x400 sorts ahead of 640x480, so the starting mode is
    // at index 1. In the last there is no 640x480 and the start falls back to index 0, here
    // 800x600.
    const ModeListCase cases[] = {
        {"modes below 640x400 are left out",
         {{320, 240, 60}, {639, 480, 60}, {800, 399, 60}, {640, 400, 60}, {800, 600, 60}},
         {"640x400", "800x600"},
         0},
        {"several refresh rates give one entry",
         {{800, 600, 60}, {800, 600, 75}, {640, 480, 60}, {800, 600, 85}, {640, 480, 72}},
         {"640x480", "800x600"},
         0},
        {"sorted by width, then height",
         {{1024, 768, 60}, {800, 600, 60}, {640, 480, 60}, {800, 480, 60}, {640, 400, 60}},
         {"640x400", "640x480", "800x480", "800x600", "1024x768"},
         1},
        {"without 640x480 the first mode",
         {{1280, 1024, 60}, {1024, 768, 60}, {800, 600, 60}},
         {"800x600", "1024x768", "1280x1024"},
         0},
    };
    for (const ModeListCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        // A fake and an application for each case, so no table or count from one case can carry
        // over into the next.
        FakeDirect3D9* pCaseD3D = new FakeDirect3D9();
        RecordingApplication caseApp;
        caseApp.logApproveDevice = false;
        caseApp.direct3D = pCaseD3D;
        std::vector<D3DDISPLAYMODE>& modes = pCaseD3D->adapters[0].modes[D3DFMT_X8R8G8B8];
        modes.clear();
        for (const Size& size : testCase.enumerated)
        {
            modes.push_back(D3DDISPLAYMODE{size.width, size.height, size.refreshRate, D3DFMT_X8R8G8B8});
        }

        ASSERT_EQ(S_OK, caseApp.BuildAdapterTable());
        ASSERT_EQ(2u, caseApp.adapters[0].deviceCount);
        // Both devices draw on the adapter's one mode list, so they must agree on names and
        // starting index.
        for (DWORD d = 0; d < 2; d++)
        {
            const DeviceEntry& deviceEntry = caseApp.adapters[0].deviceList[d];
            EXPECT_EQ(testCase.listed, ModeNames(deviceEntry));
            EXPECT_EQ(testCase.currentMode, deviceEntry.currentMode);
        }
        caseApp.direct3D = NULL;
        // A count of 0 shows that building the table kept no reference to the object.
        EXPECT_EQ(0u, pCaseD3D->Release());
    }
}

// A negative result puts the first mode ahead of the second. Format is compared before size and
// refresh rate not at all, which is why modes that differ just in refresh rate compare as equal.
TEST_F(AdapterTableTest, ModesOrderByLargerFormatThenSmallerWidthThenSmallerHeight)
{
    struct Case
    {
        D3DDISPLAYMODE first;
        D3DDISPLAYMODE second;
        int sign;
    };
    // The larger format number goes first: R5G6B5 is 23 and X8R8G8B8 is 22, so a 320x200 mode in
    // the former precedes a 1600x1200 one in the latter, while A8R8G8B8, 21, comes after it. In
    // the last case -5 is below 22 and sorts behind; read as unsigned it would be a huge number
    // and sort in front.
    const Case cases[] = {
        {{640, 480, 0, D3DFMT_A2R10G10B10}, {640, 480, 0, D3DFMT_X8R8G8B8}, -1},
        {{320, 200, 0, D3DFMT_R5G6B5}, {1600, 1200, 0, D3DFMT_X8R8G8B8}, -1},
        {{320, 200, 0, D3DFMT_A8R8G8B8}, {1600, 1200, 0, D3DFMT_X8R8G8B8}, 1},
        {{800, 600, 0, D3DFMT_X8R8G8B8}, {1024, 480, 0, D3DFMT_X8R8G8B8}, -1},
        {{800, 600, 0, D3DFMT_X8R8G8B8}, {800, 480, 0, D3DFMT_X8R8G8B8}, 1},
        {{800, 600, 60, D3DFMT_X8R8G8B8}, {800, 600, 85, D3DFMT_X8R8G8B8}, 0},
        // Formats compare as signed numbers.
        {{640, 480, 0, static_cast<D3DFORMAT>(-5)}, {640, 480, 0, D3DFMT_X8R8G8B8}, 1},
    };
    for (const Case& testCase : cases)
    {
        const int result = CompareDisplayModes(&testCase.first, &testCase.second);
        // Reduces the result to -1, 0 or 1, since the sign matters to a sort and the size of the
        // number does not.
        const int sign = (result > 0) - (result < 0);
        EXPECT_EQ(testCase.sign, sign) << testCase.first.Width << "x" << testCase.first.Height << " format "
                                       << testCase.first.Format << " against " << testCase.second.Width << "x"
                                       << testCase.second.Height << " format " << testCase.second.Format;
        // With the arguments swapped the sign has to flip, and equal modes have to stay equal; a
        // sort given a comparison without this property has no defined order.
        const int reverse = CompareDisplayModes(&testCase.second, &testCase.first);
        EXPECT_EQ(-testCase.sign, (reverse > 0) - (reverse < 0));
    }
}

TEST_F(AdapterTableTest, AnAdapterWithOnlySmallModesIsNotListed)
{
    // The last mode is wide enough but one line short of 400, so all three are left out. An
    // adapter left without modes takes no place in the table, and with no adapter in it the build
    // fails.
    SetModes(0, {{320, 240, 60}, {512, 384, 60}, {1024, 399, 60}});

    EXPECT_EQ(FW_E_NO_USABLE_DEVICE, app.BuildAdapterTable());
    EXPECT_EQ(0u, app.adapterCount);
    EXPECT_TRUE(seams.messageBoxes.empty());
}

TEST_F(AdapterTableTest, AFailedModeQueryIsSkipped)
{
    // The 2 picks the second mode's query, which is 800x600. That mode alone drops out and the
    // build goes on with the third.
    FailCall("EnumAdapterModes", D3DERR_INVALIDCALL, 2);

    ASSERT_EQ(S_OK, app.BuildAdapterTable());
    EXPECT_EQ((std::vector<std::string>{"640x480", "1024x768"}), ModeNames(app.adapters[0].deviceList[0]));
}

TEST_F(AdapterTableTest, ADepthBufferDeeperThan32BitsListsNoDevice)
{
    // The deepest candidate, D32, has 32 bits, so each one fails the depth setting itself. That is
    // why no CheckDepthStencilMatch call is logged, and without a depth format no mode, device or
    // adapter is listed.
    app.minDepthBits = 33;

    EXPECT_EQ(FW_E_NO_USABLE_DEVICE, app.BuildAdapterTable());
    EXPECT_EQ(0u, app.adapterCount);
    EXPECT_EQ(0, FakeLog().Count("CheckDepthStencilMatch"));
    EXPECT_TRUE(seams.messageBoxes.empty());
}

// The approved set holds the behaviours the application's callback accepts; the tried list is the
// order in which the accelerator's behaviours should be offered to it. Offering stops at the first
// approval, so the chosen value is the last one tried in each case.
struct BehaviorCase
{
    const char* name;
    DWORD devCaps;
    std::set<DWORD> approved;
    std::vector<DWORD> tried;
    DWORD chosen;
};

TEST_F(AdapterTableTest, TheFirstApprovedBehaviourTheCapabilitiesAllowIsListed)
{
    const DWORD pure = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE;
    const DWORD hardware = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    const DWORD mixed = D3DCREATE_MIXED_VERTEXPROCESSING;
    const DWORD software = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    const DWORD transformAndPure = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE;
    // The order is pure, hardware, mixed, software. Without the pure device capability the pure
    // step is left out. Without hardware transform and lighting just software remains, even when
    // the pure device capability is set, as the last case shows.
    const BehaviorCase cases[] = {
        {"pure device approved", transformAndPure, {pure, hardware, mixed, software}, {pure}, pure},
        {"only software approved", transformAndPure, {software}, {pure, hardware, mixed, software}, software},
        {"hardware without pure device",
         D3DDEVCAPS_HWTRANSFORMANDLIGHT,
         {pure, hardware},
         {hardware},
         hardware},
        {"mixed after refused hardware", transformAndPure, {mixed, software}, {pure, hardware, mixed}, mixed},
        {"no transform and lighting",
         D3DDEVCAPS_PUREDEVICE,
         {pure, hardware, mixed, software},
         {software},
         software},
    };
    for (const BehaviorCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        FakeDirect3D9* pCaseD3D = new FakeDirect3D9();
        pCaseD3D->adapters[0].caps[D3DDEVTYPE_HAL].DevCaps = testCase.devCaps;
        RecordingApplication caseApp;
        caseApp.logApproveDevice = false;
        caseApp.direct3D = pCaseD3D;
        std::vector<DWORD> tried;
        // The reference rasterizer is approved before anything is recorded, so the tried list
        // holds the accelerator's attempts alone.
        caseApp.approveDevice = [&](const D3DCAPS9* pCaps, DWORD dwBehavior, D3DFORMAT) -> HRESULT {
            if (pCaps->DeviceType != D3DDEVTYPE_HAL)
            {
                return S_OK;
            }
            tried.push_back(dwBehavior);
            return testCase.approved.count(dwBehavior) ? S_OK : E_FAIL;
        };

        ASSERT_EQ(S_OK, caseApp.BuildAdapterTable());
        // Three modes share X8R8G8B8, yet each behaviour is expected once at most: the choice is
        // made once for the format and then given to all its modes, as the loop below checks.
        EXPECT_EQ(testCase.tried, tried);
        const DeviceEntry& hal = caseApp.adapters[0].deviceList[0];
        ASSERT_EQ(D3DDEVTYPE_HAL, hal.deviceType);
        ASSERT_EQ(3u, hal.modeCount);
        for (DWORD m = 0; m < hal.modeCount; m++)
        {
            EXPECT_EQ(testCase.chosen, hal.modeList[m].behaviorFlags);
        }
        caseApp.direct3D = NULL;
        EXPECT_EQ(0u, pCaseD3D->Release());
    }
}

TEST_F(AdapterTableTest, ADeviceWhoseEveryBehaviourIsRefusedIsNotListed)
{
    // The refused accelerator leaves no gap: the reference rasterizer moves up to index 0, and the
    // build still succeeds because the adapter has a device left.
    app.approveDevice = [](const D3DCAPS9* pCaps, DWORD, D3DFORMAT) -> HRESULT {
        return pCaps->DeviceType == D3DDEVTYPE_REF ? S_OK : E_FAIL;
    };

    ASSERT_EQ(S_OK, app.BuildAdapterTable());
    ASSERT_EQ(1u, app.adapters[0].deviceCount);
    EXPECT_EQ(D3DDEVTYPE_REF, app.adapters[0].deviceList[0].deviceType);
}

// A candidate has to pass three tests: its bits reach both minimums, CheckDeviceFormat takes it,
// and CheckDepthStencilMatch takes it. The first set answers the one query, the second set the
// other.
struct DepthCase
{
    const char* name;
    DWORD minDepthBits;
    DWORD minStencilBits;
    std::set<D3DFORMAT> formatAccepted;
    std::set<D3DFORMAT> matchAccepted;
    D3DFORMAT picked; // D3DFMT_UNKNOWN: none
};

TEST_F(AdapterTableTest, TheDepthStencilFormatIsTheFirstTheSettingsAllowAndTheDeviceTakes)
{
    const std::set<D3DFORMAT> all = {D3DFMT_D16,   D3DFMT_D15S1,   D3DFMT_D24X8,
                                     D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D32};
    const std::set<D3DFORMAT> wine = {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8};
    // With 15 depth bits and 1 stencil bit D15S1 fits; with 16 depth bits it is one short, so
    // D24S8 is the next with stencil. In the third case D16 and D24X8 pass the format query but
    // fail the match, and the search goes on to D24S8. Nine stencil bits are more than the 8 that
    // the largest candidate has.
    const DepthCase cases[] = {
        {"defaults", 16, 0, all, all, D3DFMT_D16},
        {"no 16-bit format", 16, 0, {D3DFMT_D24X8, D3DFMT_D24S8}, all, D3DFMT_D24X8},
        {"format taken but not matching", 16, 0, all, {D3DFMT_D24S8}, D3DFMT_D24S8},
        {"one stencil bit", 15, 1, all, all, D3DFMT_D15S1},
        {"one stencil bit, 16 depth bits", 16, 1, all, all, D3DFMT_D24S8},
        {"four stencil bits without D24S8", 24, 4, {D3DFMT_D24X4S4, D3DFMT_D32}, all, D3DFMT_D24X4S4},
        {"32 depth bits", 32, 0, all, all, D3DFMT_D32},
        {"32 depth bits on the Wine device", 32, 0, wine, wine, D3DFMT_UNKNOWN},
        {"nine stencil bits", 16, 9, all, all, D3DFMT_UNKNOWN},
    };
    for (const DepthCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        // Both callbacks refer to this round's case and look at the depth format alone, so they
        // are set anew in each round.
        pD3D->checkDeviceFormat = [&](UINT, D3DDEVTYPE, D3DFORMAT, DWORD, D3DRESOURCETYPE,
                                      D3DFORMAT checkFormat) -> HRESULT {
            return testCase.formatAccepted.count(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
        };
        pD3D->checkDepthStencilMatch = [&](UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT,
                                           D3DFORMAT depthStencilFormat) -> HRESULT {
            return testCase.matchAccepted.count(depthStencilFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
        };
        // The application is shared by all the cases, so both minimums are written each time, even
        // where a case uses 16 and 0.
        app.minDepthBits = testCase.minDepthBits;
        app.minStencilBits = testCase.minStencilBits;

        // Starts as "none", so a failed pick has to leave D3DFMT_UNKNOWN here as well as return
        // FALSE.
        D3DFORMAT picked = D3DFMT_UNKNOWN;
        const BOOL bPicked = app.PickDepthStencilFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, &picked);
        EXPECT_EQ(testCase.picked != D3DFMT_UNKNOWN, bPicked != FALSE);
        EXPECT_EQ(testCase.picked, picked);
    }
}

TEST_F(AdapterTableTest, DepthStencilCandidatesAreAskedInOrderWithTheAdapterFormat)
{
    // Ordinal 3 needs four adapters. It differs from 0, as the device type and format below differ
    // from the accelerator and X8R8G8B8, so a value fixed in the code instead of passed on would
    // show.
    for (int i = 0; i < 3; i++)
    {
        AddAdapter("More");
    }
    pD3D->checkDeviceFormat = [](UINT, D3DDEVTYPE, D3DFORMAT, DWORD, D3DRESOURCETYPE, D3DFORMAT) -> HRESULT {
        return D3DERR_NOTAVAILABLE;
    };
    D3DFORMAT picked = D3DFMT_UNKNOWN;

    EXPECT_FALSE(app.PickDepthStencilFormat(3, D3DDEVTYPE_REF, D3DFMT_R5G6B5, &picked));

    EXPECT_EQ(D3DFMT_UNKNOWN, picked);
    // The first five arguments have to be the same in each call, and the sixth is the candidate.
    // Refusing every format makes the search run to its end, so the whole order is seen. D15S1 is
    // not among them: its 15 depth bits are below the application's default minimum.
    std::vector<double> askedFormats;
    for (const FakeCall& call : FakeLog().Calls("CheckDeviceFormat"))
    {
        EXPECT_EQ(
            (std::vector<double>{3, D3DDEVTYPE_REF, D3DFMT_R5G6B5, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE}),
            std::vector<double>(call.args.begin(), call.args.begin() + 5));
        askedFormats.push_back(call.args[5]);
    }
    EXPECT_EQ((std::vector<double>{D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D32}),
              askedFormats);

    // Without a callback the fake answers for itself. The log is cleared so that the match call
    // read below belongs to this second pick.
    pD3D->checkDeviceFormat = nullptr;
    FakeLog().Clear();
    EXPECT_TRUE(app.PickDepthStencilFormat(3, D3DDEVTYPE_REF, D3DFMT_R5G6B5, &picked));
    const FakeCall* pMatch = FakeLog().Last("CheckDepthStencilMatch");
    ASSERT_NE(nullptr, pMatch);
    // The one format passed in serves both as the display format and as the render target format.
    EXPECT_EQ((std::vector<double>{3, D3DDEVTYPE_REF, D3DFMT_R5G6B5, D3DFMT_R5G6B5, D3DFMT_D16}),
              pMatch->args);
}

TEST_F(AdapterTableTest, ASixteenBitDesktopIsTriedButListsOnlyX8R8G8B8Modes)
{
    // Just the desktop changes; the adapter still reports its three X8R8G8B8 modes.
    pD3D->adapters[0].desktopMode = D3DDISPLAYMODE{1024, 768, 60, D3DFMT_R5G6B5};

    ASSERT_EQ(S_OK, app.BuildAdapterTable());

    std::vector<double> triedFormats;
    for (const FakeCall& call : FakeLog().Calls("CheckDeviceType"))
    {
        // The reference rasterizer is tested with the same formats, so its calls are left out to
        // see one device's order: the desktop format first, then X8R8G8B8.
        if (call.args[1] == D3DDEVTYPE_HAL)
        {
            triedFormats.push_back(call.args[2]);
        }
    }
    EXPECT_EQ((std::vector<double>{D3DFMT_R5G6B5, D3DFMT_X8R8G8B8}), triedFormats);
    const DeviceEntry& hal = app.adapters[0].deviceList[0];
    ASSERT_EQ(3u, hal.modeCount);
    for (DWORD m = 0; m < hal.modeCount; m++)
    {
        EXPECT_EQ(D3DFMT_X8R8G8B8, hal.modeList[m].format);
    }
    EXPECT_EQ(D3DDEVTYPE_HAL, app.CurrentDeviceEntry().deviceType);
    EXPECT_TRUE(seams.messageBoxes.empty());
}

struct NoticeCase
{
    const char* name;
    // Adapter 0 offers only the reference rasterizer; adapter 1, when
    // present, has an accelerator on a 16-bit desktop.
    bool bSecondAdapter;
    // When false, just R5G6B5 is refused. The X8R8G8B8 modes still pass, so the accelerator is
    // listed but cannot draw in a window on that desktop.
    bool bAcceleratorTakes16Bit;
    // When false, the accelerator is refused in every format and counts as not found.
    bool bAcceleratorPassesTypeTest;
    // When false, the accelerator passes the type test but the application turns it down, so it
    // exists without a usable mode. That separates "not available on your hardware" from "none
    // were found".
    bool bAcceleratorApproved;
    const char* text;
};

TEST_F(AdapterTableTest, StartingOnTheReferenceRasterizerShowsTheNoticeThatApplies)
{
    const NoticeCase cases[] = {
        {"no accelerator anywhere", false, false, false, false,
         "No hardware-accelerated Direct3D devices\nwere found."},
        {"accelerator fails every type test", true, true, false, true,
         "No hardware-accelerated Direct3D devices\nwere found."},
        {"accelerator without modes", true, true, true, false,
         "This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator."},
        {"accelerator refuses the desktop format", true, false, true, true,
         "Your Direct3D hardware accelerator cannot\nrender into a window with the current\n"
         "desktop display settings.\nPress F2 while the app is running to see a\n"
         "list of available devices and modes."},
        {"accelerator takes the desktop format", true, true, true, true,
         "This sample requires functionality that is\nnot available on your Direct3D hardware\n"
         "accelerator with the current desktop display\nsettings.\n"
         "Press F2 while the app is running to see a\nlist of available devices and modes."},
    };
    for (const NoticeCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        // The seams belong to the fixture and outlive a case, so an earlier case's notice has to
        // go before the count of one is checked.
        seams.messageBoxes.clear();
        FakeDirect3D9* pCaseD3D = new FakeDirect3D9();
        pCaseD3D->adapters[0].caps.erase(D3DDEVTYPE_HAL);
        if (testCase.bSecondAdapter)
        {
            FakeAdapter second = FakeDefaultAdapter("Second Adapter");
            second.desktopMode.Format = D3DFMT_R5G6B5;
            pCaseD3D->adapters.push_back(second);
        }
        // The reference rasterizer passes in every format, which keeps both adapters listed.
        // Adapter 0 is refused for the accelerator by its ordinal, besides having no caps for it.
        // What is left is the second adapter's accelerator, decided by the case's flags: all
        // formats first, then the 16-bit one.
        pCaseD3D->checkDeviceType = [&](UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT,
                                        BOOL) -> HRESULT {
            if (type != D3DDEVTYPE_HAL)
            {
                return D3D_OK;
            }
            if (adapter == 0 || !testCase.bAcceleratorPassesTypeTest)
            {
                return D3DERR_NOTAVAILABLE;
            }
            if (displayFormat == D3DFMT_R5G6B5 && !testCase.bAcceleratorTakes16Bit)
            {
                return D3DERR_NOTAVAILABLE;
            }
            return D3D_OK;
        };
        RecordingApplication caseApp;
        caseApp.logApproveDevice = false;
        caseApp.direct3D = pCaseD3D;
        caseApp.windowTitle = "Notice";
        caseApp.approveDevice = [&](const D3DCAPS9* pCaps, DWORD, D3DFORMAT) -> HRESULT {
            // The condition groups as "an accelerator and not approved", so the reference
            // rasterizer is approved in every case.
            return pCaps->DeviceType == D3DDEVTYPE_HAL && !testCase.bAcceleratorApproved ? E_FAIL : S_OK;
        };

        ASSERT_EQ(S_OK, caseApp.BuildAdapterTable());

        EXPECT_EQ(0u, caseApp.currentAdapter);
        EXPECT_EQ(0u, caseApp.adapters[0].currentDevice);
        EXPECT_EQ(D3DDEVTYPE_REF, caseApp.CurrentDeviceEntry().deviceType);
        EXPECT_TRUE(caseApp.windowed);
        const bool bSecondListed = testCase.bSecondAdapter;
        // The second adapter is listed even when its accelerator is not, because its reference
        // rasterizer has modes.
        EXPECT_EQ(bSecondListed ? 2u : 1u, caseApp.adapterCount);
        ASSERT_EQ(1u, seams.messageBoxes.size());
        EXPECT_EQ(std::string(testCase.text) + REFERENCE_SUFFIX, seams.messageBoxes[0].text);
        EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONWARNING), seams.messageBoxes[0].type);
        EXPECT_EQ("Notice", seams.messageBoxes[0].caption);
        caseApp.direct3D = NULL;
        EXPECT_EQ(0u, pCaseD3D->Release());
    }
}

TEST_F(AdapterTableTest, ALaterAdapterKeepsItsOwnOrdinalAfterASkippedOne)
{
    // Adapter 0 is listed, adapter 1 has only small modes, adapter 2 has its
    // own desktop, modes and depth format.
    AddAdapter("Skipped Adapter");
    SetModes(1, {{320, 240, 60}});
    AddAdapter("Third Adapter");
    pD3D->adapters[2].desktopMode = D3DDISPLAYMODE{1280, 1024, 60, D3DFMT_X8R8G8B8};
    SetModes(2, {{1280, 1024, 60}});
    // Adapter 2 matches D24X8 alone and the others D16 alone. The third adapter is at position 1
    // in the table, so a query made with its position instead of its ordinal would bring back D16
    // and fail below.
    pD3D->checkDepthStencilMatch = [](UINT adapter, D3DDEVTYPE, D3DFORMAT, D3DFORMAT,
                                      D3DFORMAT format) -> HRESULT {
        return format == (adapter == 2 ? D3DFMT_D24X8 : D3DFMT_D16) ? D3D_OK : D3DERR_NOTAVAILABLE;
    };

    ASSERT_EQ(S_OK, app.BuildAdapterTable());

    ASSERT_EQ(2u, app.adapterCount);
    EXPECT_EQ(0u, app.adapters[0].ordinal);
    const AdapterEntry& third = app.adapters[1];
    // Position and ordinal part here: entry 1 of the table is Direct3D's adapter 2, and its caps,
    // modes and depth format all have to come from that one.
    EXPECT_EQ(2u, third.ordinal);
    EXPECT_STREQ("Third Adapter", third.identifier.Description);
    EXPECT_EQ(1280u, third.desktopMode.Width);
    ASSERT_EQ(2u, third.deviceCount);
    EXPECT_EQ(2u, third.deviceList[0].caps.AdapterOrdinal);
    EXPECT_EQ(std::vector<std::string>{"1280x1024"}, ModeNames(third.deviceList[0]));
    EXPECT_EQ(D3DFMT_D24X8, third.deviceList[0].modeList[0].depthStencilFormat);
    EXPECT_EQ(D3DFMT_D16, app.adapters[0].deviceList[0].modeList[0].depthStencilFormat);
}

TEST_F(AdapterTableTest, ASkippedFirstAdapterLeavesTheSecondAtPositionZeroWithItsOrdinal)
{
    // An adapter that reports no modes at all is skipped like one whose modes are too small.
    SetModes(0, {});
    AddAdapter("Second Adapter");

    ASSERT_EQ(S_OK, app.BuildAdapterTable());

    ASSERT_EQ(1u, app.adapterCount);
    EXPECT_EQ(1u, app.adapters[0].ordinal);
    EXPECT_STREQ("Second Adapter", app.adapters[0].identifier.Description);
    // The current adapter is a position in the table, so it is 0 although the adapter there has
    // ordinal 1.
    EXPECT_EQ(0u, app.currentAdapter);
}

TEST_F(AdapterTableTest, AdaptersBeyondTheTablesCapacityAreNotListed)
{
    // Eleven more besides the default one make twelve, with ordinals 0 to 11. The last two must
    // not even be asked for their identifier.
    for (int i = 1; i < 12; i++)
    {
        AddAdapter("More");
    }

    ASSERT_EQ(S_OK, app.BuildAdapterTable());

    EXPECT_EQ(static_cast<DWORD>(MAX_ADAPTERS), app.adapterCount);
    for (DWORD a = 0; a < app.adapterCount; a++)
    {
        EXPECT_EQ(a, app.adapters[a].ordinal);
        EXPECT_EQ(2u, app.adapters[a].deviceCount);
    }
    EXPECT_EQ(0u, app.currentAdapter);
    EXPECT_FALSE(FakeLog().Contains("GetAdapterIdentifier", {10}));
    EXPECT_FALSE(FakeLog().Contains("GetAdapterIdentifier", {11}));
}

TEST_F(AdapterTableTest, DistinctModesBeyondCapacityAreNotListed)
{
    std::vector<Size> sizes;
    // Widths run down from 640 + 8 * 129 = 1672 to 640 in steps of 8. The hundredth mode has i =
    // 99 and width 640 + 8 * 30 = 880, so the list runs from 880 to 1672 and the 30 narrower modes
    // are lost. Had sorting come before the cut, it would start at 640.
    for (UINT i = 0; i < 130; i++)
    {
        // Largest first, so the kept modes are not simply the smallest.
        sizes.push_back({640 + 8 * (129 - i), 480, 60});
    }
    SetModes(0, sizes);

    ASSERT_EQ(S_OK, app.BuildAdapterTable());

    for (DWORD d = 0; d < app.adapters[0].deviceCount; d++)
    {
        const DeviceEntry& deviceEntry = app.adapters[0].deviceList[d];
        ASSERT_EQ(static_cast<DWORD>(MAX_DISTINCT_MODES), deviceEntry.modeCount);
        // The first hundred enumerated, in ascending order.
        EXPECT_EQ(640u + 8 * 30, deviceEntry.modeList[0].width);
        EXPECT_EQ(640u + 8 * 129, deviceEntry.modeList[99].width);
    }
}

TEST_F(AdapterTableTest, FormatsBeyondCapacityAreNotTriedAndTheirModesNotListed)
{
    // 25 modes in formats of their own, besides the desktop's X8R8G8B8.
    std::vector<D3DDISPLAYMODE>& modes = pD3D->adapters[0].modes[D3DFMT_X8R8G8B8];
    modes.clear();
    // Formats 200 to 224, each with one mode of its own width. The desktop's format takes one
    // place in the format list, so of the 26 distinct formats the first 19 of these fit beside it.
    for (UINT i = 0; i < 25; i++)
    {
        modes.push_back(D3DDISPLAYMODE{640 + 16 * i, 480, 60, static_cast<D3DFORMAT>(200 + i)});
    }
    // Accepts every format, so that the size of the format list is the one limit at work.
    pD3D->checkDeviceType = [](UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, BOOL) -> HRESULT { return D3D_OK; };

    ASSERT_EQ(S_OK, app.BuildAdapterTable());

    // A set, because each format is tried once for each device type.
    std::set<double> triedFormats;
    for (const FakeCall& call : FakeLog().Calls("CheckDeviceType"))
    {
        triedFormats.insert(call.args[2]);
    }
    EXPECT_EQ(static_cast<size_t>(MAX_ADAPTER_FORMATS), triedFormats.size());
    EXPECT_EQ(1u, triedFormats.count(D3DFMT_X8R8G8B8));
    const DeviceEntry& hal = app.adapters[0].deviceList[0];
    // One less than the formats tried: the desktop's X8R8G8B8 takes a place but has no mode in
    // this adapter's list. Format outranks width, so 218 at 640 + 16 * 18 = 928 wide comes ahead
    // of 200 at 640.
    ASSERT_EQ(19u, hal.modeCount);
    // Larger formats sort first: the last kept format, 218, leads.
    EXPECT_EQ(static_cast<D3DFORMAT>(218), hal.modeList[0].format);
    EXPECT_EQ(static_cast<D3DFORMAT>(200), hal.modeList[18].format);
}

} // namespace
