// Replaces the platform seams for the life of one object: Direct3DCreate9
// hands out a given fake, message boxes and waits for messages are recorded
// instead of made, and the clock reads a time the test sets. Everything is put back, and the application
// clock restarted, when the object goes away.
#pragma once

#include <d3d9.h>
#include <windows.h>

#include <string>
#include <vector>

class ScopedPlatformSeams
{
public:
    // pDirect3D may be NULL: Direct3DCreate9 then fails as on a machine
    // without Direct3D 9. The seams take over the caller's reference: the
    // first Direct3DCreate9 hands that reference on, later ones add one; a
    // reference never handed on is released at the end.
    explicit ScopedPlatformSeams(IDirect3D9* pDirect3D = nullptr);
    ~ScopedPlatformSeams();
    ScopedPlatformSeams(const ScopedPlatformSeams&) = delete;
    ScopedPlatformSeams& operator=(const ScopedPlatformSeams&) = delete;

    void SetDirect3D(IDirect3D9* pDirect3D);

    // Direct3DCreate9.
    int createDirect3DCalls = 0;
    UINT lastSdkVersion = 0;

    // Message boxes, in order; each answers messageBoxResult.
    struct MessageBoxCall
    {
        HWND hWnd;
        std::string text;
        std::string caption;
        UINT type;
    };
    std::vector<MessageBoxCall> messageBoxes;
    int messageBoxResult = IDOK;

    // Time sources. A frequency of 0 means no performance counter, so the
    // clock falls back to the millisecond time.
    LONGLONG frequency = 1000000;
    LONGLONG counter = 1000000;
    DWORD milliseconds = 1000;
    // Waits for the next message, in order; each times out at once.
    struct MessageWait
    {
        DWORD count;
        DWORD milliseconds;
        DWORD wakeMask;
        DWORD flags;
    };
    std::vector<MessageWait> messageWaits;

    // Moves both time sources on.
    void AdvanceSeconds(double seconds);

    // The one instance alive, which the seam functions report to.
    static ScopedPlatformSeams* current;
    // What the fake Direct3DCreate9 returns.
    IDirect3D9* HandOutDirect3D(UINT sdkVersion);

private:
    IDirect3D9* direct3D = nullptr;
    bool handedOver = false;
};
