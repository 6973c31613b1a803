#include "tests/support/fakes/scoped_platform_seams.h"

#include "framework/platform_seams.h"
#include "tests/support/fakes/fake_core.h"

ScopedPlatformSeams* ScopedPlatformSeams::current = nullptr;

namespace
{

IDirect3D9* WINAPI SeamCreateDirect3D(UINT sdkVersion)
{
    return ScopedPlatformSeams::current->HandOutDirect3D(sdkVersion);
}

int WINAPI SeamMessageBox(HWND hWnd, LPCSTR text, LPCSTR caption, UINT type)
{
    ScopedPlatformSeams* pSeams = ScopedPlatformSeams::current;
    // A NULL text or caption is kept as an empty string, since a std::string must not be built
    // from NULL.
    pSeams->messageBoxes.push_back({hWnd, text ? text : "", caption ? caption : "", type});
    // In the shared log, so a box can be placed among device and hook calls.
    FakeCall call;
    call.kind = "Platform";
    call.name = "MessageBox";
    call.args = {double(type)};
    call.text = text ? text : "";
    FakeLog().Add(call);
    return pSeams->messageBoxResult;
}

BOOL WINAPI SeamQueryPerformanceFrequency(LARGE_INTEGER* pFrequency)
{
    pFrequency->QuadPart = ScopedPlatformSeams::current->frequency;
    return ScopedPlatformSeams::current->frequency != 0;
}

BOOL WINAPI SeamQueryPerformanceCounter(LARGE_INTEGER* pCount)
{
    ScopedPlatformSeams* pSeams = ScopedPlatformSeams::current;
    // Agrees with the frequency function: at frequency 0 both write 0 and return FALSE.
    pCount->QuadPart = pSeams->frequency != 0 ? pSeams->counter : 0;
    return pSeams->frequency != 0;
}

DWORD WINAPI SeamTimeGetTime()
{
    return ScopedPlatformSeams::current->milliseconds;
}

DWORD WINAPI SeamMsgWaitForMultipleObjectsEx(DWORD count, const HANDLE*, DWORD milliseconds, DWORD wakeMask,
                                             DWORD flags)
{
    ScopedPlatformSeams::current->messageWaits.push_back({count, milliseconds, wakeMask, flags});
    FakeCall call;
    call.kind = "Platform";
    call.name = "MsgWaitForMultipleObjectsEx";
    call.args = {double(count), double(milliseconds), double(wakeMask), double(flags)};
    FakeLog().Add(call);
    // Nothing arrived: the test's time does not move by itself.
    return WAIT_TIMEOUT;
}

} // namespace

ScopedPlatformSeams::ScopedPlatformSeams(IDirect3D9* pDirect3D) : direct3D(pDirect3D)
{
    // Only one set of seams can be installed at a time.
    if (current)
    {
        FakeRegistry::AddError("a second ScopedPlatformSeams while one is alive");
    }
    current = this;
    platformSeams.createDirect3D = SeamCreateDirect3D;
    platformSeams.messageBox = SeamMessageBox;
    platformSeams.queryPerformanceFrequency = SeamQueryPerformanceFrequency;
    platformSeams.queryPerformanceCounter = SeamQueryPerformanceCounter;
    platformSeams.timeGetTime = SeamTimeGetTime;
    platformSeams.msgWaitForMultipleObjectsEx = SeamMsgWaitForMultipleObjectsEx;
    // The clock picks its source on its first call, which must see these.
    RestartApplicationClock();
}

ScopedPlatformSeams::~ScopedPlatformSeams()
{
    // Releases a reference that was never handed out. The table is restored before the clock
    // restarts, so the clock's next choice of source sees the restored functions.
    SetDirect3D(nullptr);
    RestorePlatformSeams();
    RestartApplicationClock();
    if (current == this)
    {
        current = nullptr;
    }
}

void ScopedPlatformSeams::SetDirect3D(IDirect3D9* pDirect3D)
{
    // Once handed out, the reference belongs to whoever received it, and releasing it here would
    // take it away from them.
    if (direct3D && !handedOver)
    {
        direct3D->Release();
    }
    direct3D = pDirect3D;
    handedOver = false;
}

IDirect3D9* ScopedPlatformSeams::HandOutDirect3D(UINT sdkVersion)
{
    ++createDirect3DCalls;
    lastSdkVersion = sdkVersion;
    FakeCall call;
    call.kind = "Platform";
    call.name = "Direct3DCreate9";
    call.args = {double(sdkVersion)};
    call.objects = {direct3D};
    FakeLog().Add(call);
    if (!direct3D)
    {
        return nullptr;
    }
    // A fake that comes in with one reference is returned with that one the first time; a second
    // call raises it to two, so each receiver has its own to release.
    if (handedOver)
    {
        direct3D->AddRef();
    }
    handedOver = true;
    return direct3D;
}

void ScopedPlatformSeams::AdvanceSeconds(double seconds)
{
    // From the defaults, 0.25 seconds adds 250000 ticks and 250 milliseconds. Fractions are cut
    // off and not carried over, and at frequency 0 only the milliseconds move.
    counter += static_cast<LONGLONG>(seconds * static_cast<double>(frequency));
    milliseconds += static_cast<DWORD>(seconds * 1000.0);
}
