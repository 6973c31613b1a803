// An application whose ten hooks record themselves into the shared call log
// (kind "App"), so hook calls and device calls stand in one ordered list,
// and then do what the framework's defaults do, unless the test injected a
// result: FailCall("BuildDeviceResources", E_FAIL) makes that hook fail.
#pragma once

#include <functional>
#include <string>

#include "framework/d3d_application.h"
#include "tests/support/fakes/fake_core.h"

class RecordingApplication : public CD3DApplication
{
public:
    RecordingApplication();

    // Decides ApproveDevice's answer when set (default: the base class's).
    std::function<HRESULT(const D3DCAPS9* pCaps, DWORD dwBehavior, D3DFORMAT displayFormat)> approveDevice;
    // Runs inside every other hook after it is logged; when set, its result
    // is the hook's result instead of the base class's.
    std::function<HRESULT(const char* hookName)> onHook;
    // ApproveDevice runs once per candidate; leave it out of the log if the
    // test does not need it.
    bool logApproveDevice = true;

    HRESULT ApplyWindowStyle() override;
    HRESULT ApproveDevice(const D3DCAPS9* pCaps, DWORD dwBehavior, D3DFORMAT displayFormat) override;
    HRESULT PrepareApp() override;
    HRESULT BuildDeviceResources() override;
    HRESULT BuildVolatileResources() override;
    HRESULT AdvanceScene() override;
    HRESULT DrawScene() override;
    HRESULT FreeVolatileResources() override;
    HRESULT FreeDeviceResources() override;
    HRESULT FinishApp() override;

    // The hook names in call order, without the device calls around them.
    static std::vector<std::string> HookNames();

private:
    // Logs the hook; returns the injected result, or S_FALSE for "none".
    HRESULT Record(const char* hookName, std::vector<double> args = {});
    // The base class's default, called without virtual dispatch.
    HRESULT Run(const char* hookName, const std::function<HRESULT()>& baseHook);
};
