// A d3d9.dll for the end-to-end tests: placed next to a copy of the program
// and loaded instead of the system's with WINEDLLOVERRIDES=d3d9=n,b, it
// loads the system's d3d9.dll by full path, forwards every export and every
// call of IDirect3D9 and IDirect3DDevice9 to it, and injects the faults that
// the environment asks for:
//
//   TESSALY_PROXY_REPORT=<path>       the report written at process exit
//   TESSALY_PROXY_FAIL_HAL_CREATE=<c> every HAL CreateDevice fails with c, an
//                                     HRESULT (hex as 0x8876086A); a value
//                                     that is not a failure code means
//                                     D3DERR_NOTAVAILABLE. REF goes through.
//   TESSALY_PROXY_LOSE_AFTER=<k>      the device is lost at its (k+1)th Present:
//                                     the window is blanked, Present answers
//                                     D3DERR_DEVICELOST from then on
//   TESSALY_PROXY_LOSE_EVENT=<name>   each time a test sets this named event,
//                                     the next Present of a usable device loses
//                                     it as above: a loss at the moment the
//                                     test chooses, whatever the frame rate
//   TESSALY_PROXY_LOST_FRAMES=<n>     TestCooperativeLevel then answers
//                                     D3DERR_DEVICELOST n times ("forever":
//                                     always), then D3DERR_DEVICENOTRESET until
//                                     a Reset succeeds; default 5. One loss per
//                                     device.
//   TESSALY_PROXY_FAIL_RESET=<n|all>  the nth Reset of a device (or every one)
//                                     fails with D3DERR_NOTAVAILABLE and leaves
//                                     the device waiting for a reset
//   TESSALY_PROXY_FAIL_RESET_EVENT=<name>  each time a test sets this named
//                                     event, the next Reset that reaches a
//                                     device fails as above
//
// The events are auto-reset: one set, one fault. The test creates them
// before it starts the program.
//
// Whatever the faults, it rejects as Windows does the calls that Wine lets
// pass (UpdateSurface from a source outside system memory, Present inside a
// scene, among others; see proxy_device9.cpp), records every call the
// system rejects or that goes to an object already released, and keeps
// every object it handed out, so that the report can tell at exit whether
// each was released to zero references. What a device hands out (surfaces,
// textures, swap chains, buffers, shaders...) is wrapped too
// (proxy_children.h): its GetDevice answers the proxy's device and calls
// through it pass the same faults and checks.
//
// The report, one line each:
//   written at exit | written after a reset
//   direct3d <n> refs <r> system-refs <s>
//   device <n> <HAL|REF|SW> refs <r> system-refs <s> objects-held <o>
//       presents <p> resets <k> failed-resets <f> lost-answers <l>
//   refused <HAL|REF|SW> <hresult>   a CreateDevice the proxy failed
//   rejected <text>                  a call Windows would reject
//   rejected-more <count>            rejected calls past the listed ones
//   unwrapped <count>                objects handed out as the system made them
//   end
// It is written when the process ends (DLL_PROCESS_DETACH, also when a test
// frees the library), and in between after each successful Reset so that a
// test can see the reset from outside; the first line tells which. Its
// figures are those of that moment:
//   r  the references the program holds on the proxy's object; for a
//      Direct3D object also one for each of its devices not yet gone, as
//      a system device holds its Direct3D object
//   s  the references the system object has: counted by the system while
//      the proxy or an object it handed out holds it, 0 once it is gone
//   o  objects made through the device that the program still holds
//   p  Presents that reached the system (the device's and its swap chains')
//   k  successful Resets; f  Resets failed by TESSALY_PROXY_FAIL_RESET
//   l  DEVICELOST answers of TestCooperativeLevel
// The nth Reset of TESSALY_PROXY_FAIL_RESET is the nth that reaches the
// device: one refused while the device is lost is not counted.
#pragma once

#include <d3d9.h>
#include <windows.h>

class CProxyDirect3D9;
class CProxyDevice9;

// What the environment asked for, read once when the proxy is loaded.
struct ProxyFaults
{
    HRESULT hrHalCreate;    // S_OK: HAL devices are created
    LONG loseAfterPresents; // -1: never lost by count
    HANDLE loseEvent;       // NULL: never lost on demand
    HANDLE failResetEvent;  // NULL: no Reset fails on demand
    LONG lostFrames;        // TestCooperativeLevel's lost answers before "not reset"
    BOOL bLostForever;
    LONG failResetNumber; // 0: no Reset fails
    BOOL bFailEveryReset;
    char strReportPath[MAX_PATH];
};

const LONG DEFAULT_LOST_FRAMES = 5;

void ReadProxyFaults();
const ProxyFaults& Faults();
// Whether the test has set the event since the last call took it; false
// for NULL.
bool TakeEvent(HANDLE hEvent);

// Records, for the report. Objects are numbered from 1 in the order made.
int NextDirect3DNumber();
int NextDeviceNumber();
int NextChildNumber();
void RegisterDirect3D(CProxyDirect3D9* pDirect3D);
void RegisterDevice(CProxyDevice9* pDevice);
void RecordRefusedDevice(D3DDEVTYPE deviceType, HRESULT hr);
// A call that Windows rejects; printf-style, bounded.
void RecordRejectedCall(const char* strFormat, ...) __attribute__((format(printf, 1, 2)));
// An object handed out as the system made it (Direct3DCreate9Ex, a cube or
// volume texture).
void RecordUnwrappedObject();

const char* DeviceTypeName(D3DDEVTYPE deviceType);

// Writes the report to TESSALY_PROXY_REPORT, if set; strWhen ("at exit",
// "after a reset") is its first line.
void WriteProxyReport(const char* strWhen);
