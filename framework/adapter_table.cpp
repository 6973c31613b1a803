// Builds the table of adapters, device types and full-screen modes once at
// start-up, and chooses the configuration the program starts with.
#include <stdlib.h>
#include <string.h>

#include "framework/d3d_application.h"

namespace
{

// The order matters: an adapter's HAL entry comes before its REF entry, and the start choice takes
// the first device listed. The name array below is read with the same index, so the two must stay
// in step.
const D3DDEVTYPE DEVICE_TYPES[] = {D3DDEVTYPE_HAL, D3DDEVTYPE_REF};
const char* const strDeviceDescs[] = {"HAL", "REF"};
const UINT DEVICE_TYPE_COUNT = sizeof(DEVICE_TYPES) / sizeof(DEVICE_TYPES[0]);

// Full-screen modes smaller than this are never listed.
const UINT MIN_MODE_WIDTH = 640;
const UINT MIN_MODE_HEIGHT = 400;
// The mode a device starts with when it has one.
const UINT START_MODE_WIDTH = 640;
const UINT START_MODE_HEIGHT = 480;

// The bit counts are compared with the application's minimums before Direct3D is asked about the
// format.
struct DepthStencilCandidate
{
    D3DFORMAT format;
    DWORD depthBits;
    DWORD stencilBits;
};

// Tried in this order; the first the settings allow and the device takes wins.
const DepthStencilCandidate DEPTH_STENCIL_CANDIDATES[] = {
    {D3DFMT_D16, 16, 0},   {D3DFMT_D15S1, 15, 1},   {D3DFMT_D24X8, 24, 0},
    {D3DFMT_D24S8, 24, 8}, {D3DFMT_D24X4S4, 24, 4}, {D3DFMT_D32, 32, 0},
};

// Every bit of requiredDevCaps must be present in the device's caps; zero demands nothing, so
// software processing is always left to try.
struct BehaviorCandidate
{
    DWORD behavior;
    DWORD requiredDevCaps;
};

// Tried in this order; the first the application approves wins.
const BehaviorCandidate BEHAVIOR_CANDIDATES[] = {
    {D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE,
     D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE},
    {D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DDEVCAPS_HWTRANSFORMANDLIGHT},
    {D3DCREATE_MIXED_VERTEXPROCESSING, D3DDEVCAPS_HWTRANSFORMANDLIGHT},
    {D3DCREATE_SOFTWARE_VERTEXPROCESSING, 0},
};

// Findings over every adapter that decide the reference notice.
struct AcceleratorFindings
{
    // Only HAL devices set these flags, and nothing clears them during the build, so one adapter's
    // success counts for the whole machine.
    BOOL bExists;
    BOOL bHasModes;
    BOOL bTakesDesktopFormat;
};

BOOL IsSixteenBitFormat(D3DFORMAT format)
{
    return format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5;
}

// The adapter's distinct full-screen modes of at least the minimum size,
// refresh rate cleared, and the formats to try: the desktop's, then each new
// format among the modes. What does not fit the lists is left out.
void CollectModes(IDirect3D9* pDirect3D, UINT ordinal, D3DFORMAT desktopFormat, D3DDISPLAYMODE* modes,
                  UINT* pModeCount, D3DFORMAT* formats, UINT* pFormatCount)
{
    UINT modeCount = 0;
    UINT formatCount = 0;
    // The desktop format must stay at index 0: BuildAdapterTable recognises it by that position.
    formats[formatCount++] = desktopFormat;

    const UINT platformModeCount = pDirect3D->GetAdapterModeCount(ordinal, D3DFMT_X8R8G8B8);
    for (UINT index = 0; index < platformModeCount; index++)
    {
        D3DDISPLAYMODE DisplayMode = {};
        if (FAILED(pDirect3D->EnumAdapterModes(ordinal, D3DFMT_X8R8G8B8, index, &DisplayMode)))
        {
            continue;
        }
        if (DisplayMode.Width < MIN_MODE_WIDTH || DisplayMode.Height < MIN_MODE_HEIGHT)
        {
            continue;
        }
        BOOL bKnown = FALSE;
        // The refresh rate is not compared, so 800 by 600 at 60 Hz and at 75 Hz give one entry.
        for (UINT m = 0; m < modeCount && !bKnown; m++)
        {
            bKnown = modes[m].Width == DisplayMode.Width && modes[m].Height == DisplayMode.Height &&
                     modes[m].Format == DisplayMode.Format;
        }
        // Once the list is full, later modes are dropped in the order the platform reports them,
        // because sorting happens only afterwards.
        if (bKnown || modeCount == MAX_DISTINCT_MODES)
        {
            continue;
        }
        BOOL bFormatKnown = FALSE;
        for (UINT f = 0; f < formatCount && !bFormatKnown; f++)
        {
            bFormatKnown = formats[f] == DisplayMode.Format;
        }
        if (!bFormatKnown)
        {
            // A mode whose format cannot be tried could never be listed.
            if (formatCount == MAX_ADAPTER_FORMATS)
            {
                continue;
            }
            formats[formatCount++] = DisplayMode.Format;
        }
        // Cleared so that the entry does not carry the rate of whichever duplicate happened to
        // come first.
        DisplayMode.RefreshRate = 0;
        modes[modeCount++] = DisplayMode;
    }

    // The device mode lists are filled in this order, so it also decides which mode is the first
    // one, the fallback of ChooseStartMode.
    qsort(modes, modeCount, sizeof(D3DDISPLAYMODE), CompareDisplayModes);
    *pModeCount = modeCount;
    *pFormatCount = formatCount;
}

// The 640 by 480 mode, preferring a 16-bit one; the first mode without it.
DWORD ChooseStartMode(const DeviceEntry& deviceEntry)
{
    // Zero is also the answer for an empty list, where it names no mode; the caller does not list
    // such a device.
    DWORD currentMode = 0;
    for (DWORD m = 0; m < deviceEntry.modeCount; m++)
    {
        const ModeEntry& mode = deviceEntry.modeList[m];
        if (mode.width == START_MODE_WIDTH && mode.height == START_MODE_HEIGHT)
        {
            // A match in another format is remembered while the search goes on. With 640 by 480 at
            // index 3 in 32 bits and at index 9 in 16 bits, the result is 9.
            currentMode = m;
            if (IsSixteenBitFormat(mode.format))
            {
                break;
            }
        }
    }
    return currentMode;
}

} // namespace

// Higher format numbers sort first, then smaller widths, then smaller heights, so within one
// format 800 by 600 precedes 1024 by 768. The refresh rate takes no part.
int __cdecl CompareDisplayModes(const void* pFirst, const void* pSecond)
{
    const D3DDISPLAYMODE* pModeA = static_cast<const D3DDISPLAYMODE*>(pFirst);
    const D3DDISPLAYMODE* pModeB = static_cast<const D3DDISPLAYMODE*>(pSecond);
    const INT formatA = static_cast<INT>(pModeA->Format);
    const INT formatB = static_cast<INT>(pModeB->Format);
    if (formatA != formatB)
    {
        return formatA > formatB ? -1 : 1;
    }
    if (pModeA->Width != pModeB->Width)
    {
        return pModeA->Width < pModeB->Width ? -1 : 1;
    }
    if (pModeA->Height != pModeB->Height)
    {
        return pModeA->Height < pModeB->Height ? -1 : 1;
    }
    return 0;
}

// Writes the output only when it returns TRUE; on FALSE the caller's value stays as it was.
BOOL CD3DApplication::PickDepthStencilFormat(UINT adapterOrdinal, D3DDEVTYPE deviceType,
                                             D3DFORMAT adapterFormat, D3DFORMAT* pDepthStencilFormat)
{
    for (const DepthStencilCandidate& candidate : DEPTH_STENCIL_CANDIDATES)
    {
        // Both minimums must hold. For 16 depth bits and 1 stencil bit, D16 fails on stencil,
        // D15S1 on depth and D24X8 on stencil, so D24S8 is the first format put to the device.
        if (minDepthBits > candidate.depthBits || minStencilBits > candidate.stencilBits)
        {
            continue;
        }
        // Two questions are needed: whether the format can be a depth-stencil surface in this
        // display mode at all, and then whether it works together with a render target of the
        // display format.
        if (FAILED(direct3D->CheckDeviceFormat(adapterOrdinal, deviceType, adapterFormat,
                                               D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, candidate.format)))
        {
            continue;
        }
        if (FAILED(direct3D->CheckDepthStencilMatch(adapterOrdinal, deviceType, adapterFormat, adapterFormat,
                                                    candidate.format)))
        {
            continue;
        }
        *pDepthStencilFormat = candidate.format;
        return TRUE;
    }
    return FALSE;
}

// Fills the table in place and counts an entry only once it has proved usable. For each adapter it
// collects the modes and formats, tests every format once per device type, and then copies the
// modes whose format passed. It needs direct3D to be set, and it calls the ApproveDevice hook
// before any device exists.
HRESULT CD3DApplication::BuildAdapterTable()
{
    AcceleratorFindings findings = {FALSE, FALSE, FALSE};
    adapterCount = 0;
    currentAdapter = 0;

    for (UINT ordinal = 0; ordinal < direct3D->GetAdapterCount(); ordinal++)
    {
        // Adapters beyond the table's capacity are not listed.
        if (adapterCount == MAX_ADAPTERS)
        {
            break;
        }
        // The slot is claimed only by the increment at the end of the loop. An adapter without a
        // usable device leaves the count alone, and the next adapter reuses the slot, which is why
        // it is cleared first.
        AdapterEntry& adapter = adapters[adapterCount];
        memset(&adapter, 0, sizeof(adapter));
        adapter.ordinal = ordinal;
        direct3D->GetAdapterIdentifier(ordinal, 0, &adapter.identifier);
        direct3D->GetAdapterDisplayMode(ordinal, &adapter.desktopMode);

        D3DDISPLAYMODE modes[MAX_DISTINCT_MODES];
        D3DFORMAT formats[MAX_ADAPTER_FORMATS];
        UINT modeCount = 0;
        UINT formatCount = 0;
        CollectModes(direct3D, ordinal, adapter.desktopMode.Format, modes, &modeCount, formats, &formatCount);

        for (UINT t = 0; t < DEVICE_TYPE_COUNT && adapter.deviceCount < MAX_DEVICES_PER_ADAPTER; t++)
        {
            // Device slots work the same way: if HAL yields no mode, REF overwrites its slot and
            // becomes device 0.
            DeviceEntry& deviceEntry = adapter.deviceList[adapter.deviceCount];
            memset(&deviceEntry, 0, sizeof(deviceEntry));
            deviceEntry.deviceType = DEVICE_TYPES[t];
            direct3D->GetDeviceCaps(ordinal, deviceEntry.deviceType, &deviceEntry.caps);
            deviceEntry.typeName = strDeviceDescs[t];
            deviceEntry.modeCount = 0;
            deviceEntry.currentMode = 0;
            deviceEntry.windowCapable = FALSE;
            deviceEntry.windowed = FALSE;
            deviceEntry.multiSampleType = D3DMULTISAMPLE_NONE;
            const BOOL bHardware = deviceEntry.deviceType == D3DDEVTYPE_HAL;

            // These three arrays run parallel to formats, so the costly checks are made once per
            // format and their results are shared by all modes of that format.
            BOOL bFormatConfirmed[MAX_ADAPTER_FORMATS];
            DWORD dwBehavior[MAX_ADAPTER_FORMATS];
            D3DFORMAT fmtDepthStencil[MAX_ADAPTER_FORMATS];
            for (UINT f = 0; f < formatCount; f++)
            {
                bFormatConfirmed[f] = FALSE;
                dwBehavior[f] = 0;
                fmtDepthStencil[f] = D3DFMT_UNKNOWN;
                // The last argument asks about full-screen use, with the same format for display
                // and back buffer.
                if (FAILED(direct3D->CheckDeviceType(ordinal, deviceEntry.deviceType, formats[f], formats[f],
                                                     FALSE)))
                {
                    continue;
                }
                if (bHardware)
                {
                    // Recorded before the behaviour and depth tests, so bExists can be TRUE while
                    // bHasModes stays FALSE; the choice of notice below relies on that difference.
                    findings.bExists = TRUE;
                    if (f == 0)
                    {
                        findings.bTakesDesktopFormat = TRUE;
                    }
                }
                for (const BehaviorCandidate& candidate : BEHAVIOR_CANDIDATES)
                {
                    // Comparing with the whole mask matters for the pure-device row, which needs
                    // two bits: a plain non-zero test would accept a device that has only one of
                    // them.
                    if ((deviceEntry.caps.DevCaps & candidate.requiredDevCaps) != candidate.requiredDevCaps)
                    {
                        continue;
                    }
                    // A device that transforms in hardware but is not pure skips the first row,
                    // and the second is the first one offered to the hook. If the hook refuses
                    // every row, the format stays unconfirmed.
                    if (SUCCEEDED(ApproveDevice(&deviceEntry.caps, candidate.behavior, formats[f])))
                    {
                        dwBehavior[f] = candidate.behavior;
                        bFormatConfirmed[f] = TRUE;
                        break;
                    }
                }
                // A format without a matching depth-stencil format is given up, whether or not
                // wantDepthBuffer is set.
                if (bFormatConfirmed[f] &&
                    !PickDepthStencilFormat(ordinal, deviceEntry.deviceType, formats[f], &fmtDepthStencil[f]))
                {
                    bFormatConfirmed[f] = FALSE;
                }
            }

            for (UINT m = 0; m < modeCount; m++)
            {
                for (UINT f = 0; f < formatCount; f++)
                {
                    // The formats are distinct, so at most one f matches a mode and no mode is
                    // entered twice. When the device's list is full, the remaining modes are
                    // skipped.
                    if (formats[f] != modes[m].Format || !bFormatConfirmed[f] ||
                        deviceEntry.modeCount == MAX_MODES_PER_DEVICE)
                    {
                        continue;
                    }
                    ModeEntry& mode = deviceEntry.modeList[deviceEntry.modeCount++];
                    mode.width = modes[m].Width;
                    mode.height = modes[m].Height;
                    mode.format = modes[m].Format;
                    mode.behaviorFlags = dwBehavior[f];
                    mode.depthStencilFormat = fmtDepthStencil[f];
                    if (bHardware)
                    {
                        findings.bHasModes = TRUE;
                    }
                }
            }

            // Must follow the mode loop, since it searches the finished list.
            deviceEntry.currentMode = ChooseStartMode(deviceEntry);
            deviceEntry.windowCapable = TRUE;
            deviceEntry.windowed = TRUE;
            // Only now does the device count; without a full-screen mode its slot is free for the
            // next type, even though it is marked as able to run windowed.
            if (deviceEntry.modeCount > 0)
            {
                adapter.deviceCount++;
            }
        }

        if (adapter.deviceCount > 0)
        {
            adapterCount++;
        }
    }

    if (adapterCount == 0)
    {
        // Startup shows this code to the user and gives up.
        return FW_E_NO_USABLE_DEVICE;
    }

    // Every listed device starts windowed, so this is the first device of
    // the first listed adapter; the walk keeps the rule explicit.
    BOOL bChosen = FALSE;
    for (DWORD a = 0; a < adapterCount && !bChosen; a++)
    {
        for (DWORD d = 0; d < adapters[a].deviceCount && !bChosen; d++)
        {
            if (adapters[a].deviceList[d].windowed)
            {
                adapters[a].currentDevice = d;
                currentAdapter = a;
                bChosen = TRUE;
            }
        }
    }
    // Matches the windowed flag of the entry just chosen.
    windowed = TRUE;

    // Reads the choice made just above, so it must stay after the loop.
    if (CurrentDeviceEntry().deviceType == D3DDEVTYPE_REF)
    {
        // The tests run from the most basic lack to the least. This default remains when HAL
        // passed all three somewhere, for instance when only a second adapter has HAL modes and
        // the first is listed with REF alone.
        HRESULT hrNotice = FW_E_ACCELERATOR_LACKS_FEATURES_DESKTOP;
        if (!findings.bExists)
        {
            hrNotice = FW_E_NO_ACCELERATOR;
        }
        else if (!findings.bHasModes)
        {
            hrNotice = FW_E_ACCELERATOR_LACKS_FEATURES;
        }
        else if (!findings.bTakesDesktopFormat)
        {
            hrNotice = FW_E_ACCELERATOR_DESKTOP_FORMAT;
        }
        // Only a notice: its result is ignored and the build still succeeds with the reference
        // device.
        ShowErrorMessage(hrNotice, ErrorUseReference);
    }
    return S_OK;
}
