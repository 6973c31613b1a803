// A fixture for the framework's device life and frames on the fakes: a fake
// Direct3D object behind the platform seams, a recording application with a
// real window, and a sequence of hook and device calls in which the moments
// a device or the Direct3D object lost its last reference are marked.
#pragma once

#include <windows.h>

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "framework/main_loop_state.h"
#include "tests/support/fakes/fake_d3d9.h"
#include "tests/support/fakes/recording_application.h"
#include "tests/support/fakes/scoped_platform_seams.h"

// The texts the framework appends to a message.
const char QUIT_SUFFIX[] = "\n\nThis sample will now exit.";
const char REFERENCE_SUFFIX[] =
    "\n\nSwitching to the reference rasterizer,\na software device that implements the "
    "entire\nDirect3D feature set, but runs very slowly.";
const char GENERIC_TEXT[] = "Generic application error. Enable\ndebug output for detailed information.";

// A sequence of call names, as the tests write them.
inline std::vector<std::string> Names(std::initializer_list<const char*> names)
{
    return std::vector<std::string>(names.begin(), names.end());
}

inline bool EndsWith(const std::string& strText, const std::string& strEnd)
{
    return strText.size() >= strEnd.size() &&
           strText.compare(strText.size() - strEnd.size(), strEnd.size(), strEnd) == 0;
}

class FrameworkFixture : public ::testing::Test
{
protected:
    // The calls a lifecycle sequence is made of; everything else is left out.
    static const std::vector<std::string>& SequenceNames()
    {
        static const std::vector<std::string> names = {"ApplyWindowStyle",
                                                       "PrepareApp",
                                                       "BuildDeviceResources",
                                                       "BuildVolatileResources",
                                                       "AdvanceScene",
                                                       "DrawScene",
                                                       "FreeVolatileResources",
                                                       "FreeDeviceResources",
                                                       "FinishApp",
                                                       "CreateDevice",
                                                       "Reset",
                                                       "Present",
                                                       "MessageBox",
                                                       "TestCooperativeLevel",
                                                       "MsgWaitForMultipleObjectsEx"};
        return names;
    }

    void SetUp() override
    {
        ResetFakes();
        RestartMainLoopState();
        pDirect3D = new FakeDirect3D9();
        seams.reset(new ScopedPlatformSeams(pDirect3D));
        app.reset(new RecordingApplication());
        app->logApproveDevice = false;
        app->startWidth = 800;
        app->startHeight = 600;
        app->wantDepthBuffer = TRUE;
        FakeLog().onCall = [this](const FakeCall& call) { OnCall(call); };
    }

    void TearDown() override
    {
        CloseWindow();
        FakeLog().onCall = nullptr;
        // The seams release a Direct3D object they never handed out.
        seams.reset();
        EXPECT_THAT(FakeRegistry::Leaks(), ::testing::IsEmpty()) << FakeLog().Dump();
        EXPECT_THAT(FakeRegistry::Errors(), ::testing::IsEmpty());
        app.reset();
        ResetFakes();
        RestartMainLoopState();
    }

    // Start-up as the entry function runs it, into a framework window.
    HRESULT StartUp() { return app->Startup(GetModuleHandleA(NULL)); }

    // Start-up that must succeed; the sequence starts afresh after it.
    void StartUpOrFail()
    {
        ASSERT_EQ(StartUp(), S_OK) << FakeLog().Dump();
        ASSERT_NE(app->device, nullptr);
        ClearSequence();
    }

    void ClearSequence()
    {
        NoteReleases();
        sequence.clear();
        messageBoxesBefore = seams->messageBoxes.size();
    }

    // The window's close runs the framework's shutdown; the quit message it
    // posts is taken off the queue so the next test starts clean.
    void CloseWindow()
    {
        if (app && app->mainWindow && IsWindow(app->mainWindow))
        {
            SendMessageA(app->mainWindow, WM_CLOSE, 0, 0);
        }
        DrainMessages();
    }

    static void DrainMessages()
    {
        MSG msg;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
        {
            if (msg.message != WM_QUIT)
            {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
    }

    FakeDevice9* Device() const { return pDirect3D->LastDevice(); }

    // Message boxes shown since the sequence was last cleared.
    std::vector<ScopedPlatformSeams::MessageBoxCall> NewMessageBoxes() const
    {
        return std::vector<ScopedPlatformSeams::MessageBoxCall>(
            seams->messageBoxes.begin() + messageBoxesBefore, seams->messageBoxes.end());
    }

    // A hardware device that could not be made, and neither could the
    // reference device after it: the warning that hands over to the
    // reference rasterizer, then the generic text that ends the program.
    ::testing::AssertionResult ShowedReferenceWarningThenGenericQuit() const
    {
        const std::vector<ScopedPlatformSeams::MessageBoxCall> boxes = NewMessageBoxes();
        if (boxes.size() != 2u)
        {
            return ::testing::AssertionFailure() << boxes.size() << " message boxes, not 2";
        }
        if (!EndsWith(boxes[0].text, REFERENCE_SUFFIX))
        {
            return ::testing::AssertionFailure() << "first box: " << boxes[0].text;
        }
        if (boxes[1].text != std::string(GENERIC_TEXT) + QUIT_SUFFIX)
        {
            return ::testing::AssertionFailure() << "second box: " << boxes[1].text;
        }
        return ::testing::AssertionSuccess();
    }

    FakeDirect3D9* pDirect3D = nullptr;
    std::unique_ptr<ScopedPlatformSeams> seams;
    std::unique_ptr<RecordingApplication> app;
    // Hook and device calls in order, with "DeviceReleased" and
    // "Direct3DReleased" where an object lost its last reference.
    std::vector<std::string> sequence;
    // Sees every call as it is made, before the fake acts on it.
    std::function<void(const FakeCall&)> observeCall;

private:
    void OnCall(const FakeCall& call)
    {
        NoteReleases();
        if (observeCall)
        {
            observeCall(call);
        }
        for (const std::string& strName : SequenceNames())
        {
            if (call.name == strName)
            {
                sequence.push_back(call.name);
                break;
            }
        }
    }

public:
    // Marks objects released since the last call; a release is seen at the
    // next call, so it stands before whatever follows it.
    void NoteReleases()
    {
        while (releasedDevices.size() < pDirect3D->devices.size())
        {
            releasedDevices.push_back(false);
        }
        for (size_t iDevice = 0; iDevice < pDirect3D->devices.size(); iDevice++)
        {
            if (!releasedDevices[iDevice] && pDirect3D->devices[iDevice]->refs <= 0)
            {
                releasedDevices[iDevice] = true;
                sequence.push_back("DeviceReleased");
            }
        }
        if (!direct3DReleased && pDirect3D->refs <= 0)
        {
            direct3DReleased = true;
            sequence.push_back("Direct3DReleased");
        }
    }

private:
    std::vector<bool> releasedDevices;
    bool direct3DReleased = false;
    size_t messageBoxesBefore = 0;
};
