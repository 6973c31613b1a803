/*
 * Puts framework hooks into the shared call log while keeping them working. The parameterless hook
 * overrides go through Run, which logs the hook, honours an injected failure, then takes the
 * result from onHook or the base class and writes it back into the log entry. ApproveDevice takes
 * its own path, since it has arguments and its own callback.
 */
#include "tests/support/fakes/recording_application.h"

RecordingApplication::RecordingApplication() = default;

std::vector<std::string> RecordingApplication::HookNames()
{
    std::vector<std::string> names;
    for (const FakeCall& call : FakeLog().calls)
    {
        if (call.kind == "App")
        {
            names.push_back(call.name);
        }
    }
    return names;
}

HRESULT RecordingApplication::Record(const char* hookName, std::vector<double> args)
{
    // The entry is added before the hook's body runs, so device calls made by that body stand
    // after it in the log. S_FALSE counts as success, so callers need only test FAILED.
    FakeCall call;
    call.kind = "App";
    call.name = hookName;
    call.target = this;
    call.args = std::move(args);
    call.result = InjectedResult(hookName, this);
    HRESULT hrInjected = call.result;
    FakeLog().Add(call);
    return FAILED(hrInjected) ? hrInjected : S_FALSE;
}

HRESULT RecordingApplication::Run(const char* hookName, const std::function<HRESULT()>& baseHook)
{
    HRESULT hr = Record(hookName);
    if (FAILED(hr))
    {
        return hr;
    }
    hr = onHook ? onHook(hookName) : baseHook();
    // The hook's real result, for tests reading the log.
    for (auto it = FakeLog().calls.rbegin(); it != FakeLog().calls.rend(); ++it)
    {
        if (it->target == this && it->name == hookName)
        {
            it->result = hr;
            break;
        }
    }
    return hr;
}

HRESULT RecordingApplication::ApplyWindowStyle()
{
    return Run("ApplyWindowStyle", [this] { return CD3DApplication::ApplyWindowStyle(); });
}

HRESULT RecordingApplication::ApproveDevice(const D3DCAPS9* pCaps, DWORD dwBehavior, D3DFORMAT displayFormat)
{
    HRESULT hrInjected = S_FALSE;
    if (logApproveDevice)
    {
        hrInjected = Record("ApproveDevice", {double(dwBehavior), double(displayFormat),
                                              pCaps ? double(pCaps->DeviceType) : 0.0});
    }
    else
    {
        // Without logging, an injected failure still takes effect.
        hrInjected = InjectedResult("ApproveDevice", this);
    }
    if (FAILED(hrInjected))
    {
        return hrInjected;
    }
    // Neither onHook nor the write-back of Run applies here: a logged entry keeps the result
    // Record gave it, whatever the callback or base class answers.
    if (approveDevice)
    {
        return approveDevice(pCaps, dwBehavior, displayFormat);
    }
    return CD3DApplication::ApproveDevice(pCaps, dwBehavior, displayFormat);
}

HRESULT RecordingApplication::PrepareApp()
{
    return Run("PrepareApp", [this] { return CD3DApplication::PrepareApp(); });
}

HRESULT RecordingApplication::BuildDeviceResources()
{
    return Run("BuildDeviceResources", [this] { return CD3DApplication::BuildDeviceResources(); });
}

HRESULT RecordingApplication::BuildVolatileResources()
{
    return Run("BuildVolatileResources", [this] { return CD3DApplication::BuildVolatileResources(); });
}

HRESULT RecordingApplication::AdvanceScene()
{
    return Run("AdvanceScene", [this] { return CD3DApplication::AdvanceScene(); });
}

HRESULT RecordingApplication::DrawScene()
{
    return Run("DrawScene", [this] { return CD3DApplication::DrawScene(); });
}

HRESULT RecordingApplication::FreeVolatileResources()
{
    return Run("FreeVolatileResources", [this] { return CD3DApplication::FreeVolatileResources(); });
}

HRESULT RecordingApplication::FreeDeviceResources()
{
    return Run("FreeDeviceResources", [this] { return CD3DApplication::FreeDeviceResources(); });
}

HRESULT RecordingApplication::FinishApp()
{
    return Run("FinishApp", [this] { return CD3DApplication::FinishApp(); });
}
