// What the user can do while a box of a device bring-up is up. The boxes have
// no owner, so the main window still takes closes, menu loops, commands and
// resizes in the middle of the bring-up; none of them may call through an
// object the close released, and none may start device work of its own.
#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>

#include "framework/main_loop_state.h"
#include "resources/resource.h"
#include "tests/unit/dialog_driver.h"
#include "tests/unit/framework_fixture.h"

using ::testing::Contains;

namespace
{

// The ways a bring-up that shows the reference warning starts.
enum class BringUp
{
    StartUp,
    DeviceChange,
    WindowedFallBack,
    LeavingFullScreen,
};

} // namespace

class BusyDeviceTest : public FrameworkFixture
{
protected:
    // Runs action once, inside the next message box, as if the user acted
    // while it was up.
    void WhileTheNextBoxIsUp(std::function<void(HWND hWnd)> action)
    {
        boxAction = std::move(action);
        observeCall = [this](const FakeCall& call) {
            if (call.name == "MessageBox" && boxAction)
            {
                std::function<void(HWND)> action = std::move(boxAction);
                boxAction = nullptr;
                boxAt = sequence.size();
                action(app->mainWindow);
            }
        };
    }

    // The hardware device fails once from now on, so a bring-up warns and
    // goes on to the reference device.
    void StartBringUp(BringUp how)
    {
        if (how != BringUp::StartUp)
        {
            StartUpOrFail();
        }
        if (how == BringUp::LeavingFullScreen)
        {
            SendMessageA(app->mainWindow, WM_COMMAND, IDM_TOGGLE_FULLSCREEN, 0);
            ASSERT_FALSE(app->windowed);
            // Back to the window: the reset fails, so the device is made anew.
            FailCall("Reset", D3DERR_INVALIDCALL, 1);
        }
        ClearSequence();
        FailCall("CreateDevice", D3DERR_NOTAVAILABLE, 1);

        switch (how)
        {
        case BringUp::StartUp:
            startUpResult = StartUp();
            break;
        case BringUp::DeviceChange: {
            ScopedDialogDriver driver(ChooseSecondMultisampleTypeAndConfirm);
            SendMessageA(app->mainWindow, WM_COMMAND, IDM_CHANGE_DEVICE, 0);
            dialogsSeen = driver.dialogsSeen;
            break;
        }
        case BringUp::WindowedFallBack:
            app->FallBackToWindowed();
            break;
        case BringUp::LeavingFullScreen:
            SendMessageA(app->mainWindow, WM_COMMAND, IDM_TOGGLE_FULLSCREEN, 0);
            break;
        }
    }

    // What happened from the moment the user acted in the box on, the box
    // itself left out.
    std::vector<std::string> SequenceFromTheBox() const
    {
        std::vector<std::string> names(
            sequence.begin() + static_cast<std::ptrdiff_t>(std::min(boxAt, sequence.size())), sequence.end());
        auto itBox = std::find(names.begin(), names.end(), "MessageBox");
        if (itBox != names.end())
        {
            names.erase(itBox);
        }
        return names;
    }

    // The quit message the close posted, with its code; -1 without one.
    static int PostedQuitCode()
    {
        MSG msg;
        if (PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE))
        {
            return static_cast<int>(msg.wParam);
        }
        return -1;
    }

    HRESULT startUpResult = S_OK;
    int dialogsSeen = 0;

private:
    std::function<void(HWND)> boxAction;
    size_t boxAt = 0;
};

// Closing the program while the reference warning is up.
struct CloseDuringWarningCase
{
    const char* name;
    BringUp bringUp;
    UINT message; // WM_CLOSE (the close box), or WM_COMMAND with IDM_EXIT
    WPARAM wParam;
};

class CloseDuringWarningTest : public BusyDeviceTest,
                               public ::testing::WithParamInterface<CloseDuringWarningCase>
{
};

TEST_P(CloseDuringWarningTest, EndsTheRunCleanlyWithoutTouchingWhatTheCloseReleased)
{
    const CloseDuringWarningCase& testCase = GetParam();
    HWND hWindow = NULL;
    WhileTheNextBoxIsUp([&](HWND hWnd) {
        hWindow = hWnd;
        SendMessageA(hWnd, testCase.message, testCase.wParam, 0);
    });

    StartBringUp(testCase.bringUp);

    // The warning was the only box; the close ran the whole shutdown once and
    // nothing was created or called after it.
    const std::vector<ScopedPlatformSeams::MessageBoxCall> boxes = NewMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u) << FakeLog().Dump();
    EXPECT_TRUE(EndsWith(boxes[0].text, REFERENCE_SUFFIX));
    EXPECT_EQ(SequenceFromTheBox(), Names({"Direct3DReleased", "FinishApp"}));
    EXPECT_EQ(FakeLog().Count("FinishApp"), 1);
    EXPECT_FALSE(IsWindow(hWindow));
    EXPECT_EQ(app->device, nullptr);
    EXPECT_EQ(app->direct3D, nullptr);
    EXPECT_EQ(PostedQuitCode(), 0);
    if (testCase.bringUp == BringUp::StartUp)
    {
        // The entry function ends the program with 0 on a failed start-up.
        EXPECT_TRUE(FAILED(startUpResult));
    }
    // The fixture checks that every fake was released and none was used
    // after its release.
}

INSTANTIATE_TEST_SUITE_P(
    Close, CloseDuringWarningTest,
    ::testing::Values(
        CloseDuringWarningCase{"StartUpCloseBox", BringUp::StartUp, WM_CLOSE, 0},
        CloseDuringWarningCase{"StartUpExit", BringUp::StartUp, WM_COMMAND, IDM_EXIT},
        CloseDuringWarningCase{"DeviceChangeCloseBox", BringUp::DeviceChange, WM_CLOSE, 0},
        CloseDuringWarningCase{"DeviceChangeExit", BringUp::DeviceChange, WM_COMMAND, IDM_EXIT},
        CloseDuringWarningCase{"WindowedFallBackExit", BringUp::WindowedFallBack, WM_COMMAND, IDM_EXIT},
        CloseDuringWarningCase{"LeavingFullScreenCloseBox", BringUp::LeavingFullScreen, WM_CLOSE, 0}),
    [](const ::testing::TestParamInfo<CloseDuringWarningCase>& info) {
        return std::string(info.param.name);
    });

// Commands that would start device work of their own inside the bring-up,
// after a menu loop (opening and closing a menu) has ended the suspension.
struct CommandDuringWarningCase
{
    const char* name;
    BringUp bringUp;
    UINT command;
};

class CommandDuringWarningTest : public BusyDeviceTest,
                                 public ::testing::WithParamInterface<CommandDuringWarningCase>
{
};

TEST_P(CommandDuringWarningTest, IsIgnoredAndTheBringUpEndsOnTheReferenceDevice)
{
    const CommandDuringWarningCase& testCase = GetParam();
    int innerDialogs = 0;
    WhileTheNextBoxIsUp([&](HWND hWnd) {
        // The inner dialog, should one open, would confirm a change at once.
        ScopedDialogDriver driver(ChooseSecondMultisampleTypeAndConfirm);
        SendMessageA(hWnd, WM_ENTERMENULOOP, FALSE, 0);
        SendMessageA(hWnd, WM_EXITMENULOOP, FALSE, 0);
        SendMessageA(hWnd, WM_COMMAND, testCase.command, 0);
        innerDialogs = driver.dialogsSeen;
    });

    StartBringUp(testCase.bringUp);

    EXPECT_EQ(innerDialogs, 0);
    EXPECT_EQ(NewMessageBoxes().size(), 1u) << FakeLog().Dump();
    // The failed accelerator and the reference device, nothing in between.
    ASSERT_EQ(pDirect3D->createCalls.size(), testCase.bringUp == BringUp::StartUp ? 2u : 3u);
    EXPECT_EQ(pDirect3D->createCalls.back().type, D3DDEVTYPE_REF);
    EXPECT_EQ(SequenceFromTheBox(),
              Names({"ApplyWindowStyle", "CreateDevice", "BuildDeviceResources", "BuildVolatileResources"}));
    EXPECT_EQ(app->device, static_cast<IDirect3DDevice9*>(Device()));
    EXPECT_TRUE(app->renderable);
    EXPECT_TRUE(app->unpaused);
    EXPECT_TRUE(app->windowed);
    EXPECT_EQ(RenderingSuspensionDepth(), 0u);
    if (testCase.bringUp == BringUp::StartUp)
    {
        EXPECT_EQ(startUpResult, S_OK);
    }
    else
    {
        EXPECT_EQ(dialogsSeen, 1);
    }
    // The fixture's close releases the one device; a device made inside the
    // bring-up and overwritten by it would be left over.
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CommandDuringWarningTest,
    ::testing::Values(
        CommandDuringWarningCase{"StartUpChangeDevice", BringUp::StartUp, IDM_CHANGE_DEVICE},
        CommandDuringWarningCase{"StartUpToggle", BringUp::StartUp, IDM_TOGGLE_FULLSCREEN},
        CommandDuringWarningCase{"DeviceChangeChangeDevice", BringUp::DeviceChange, IDM_CHANGE_DEVICE},
        CommandDuringWarningCase{"DeviceChangeToggle", BringUp::DeviceChange, IDM_TOGGLE_FULLSCREEN}),
    [](const ::testing::TestParamInfo<CommandDuringWarningCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(BusyDeviceTest, AResizeDuringTheWarningGivesTheReferenceDeviceTheNewSize)
{
    WhileTheNextBoxIsUp([&](HWND hWnd) {
        SendMessageA(hWnd, WM_ENTERSIZEMOVE, 0, 0);
        RECT rcWindow;
        GetWindowRect(hWnd, &rcWindow);
        SetWindowPos(hWnd, NULL, 0, 0, rcWindow.right - rcWindow.left - 100,
                     rcWindow.bottom - rcWindow.top - 50, SWP_NOMOVE | SWP_NOZORDER);
        SendMessageA(hWnd, WM_EXITSIZEMOVE, 0, 0);
    });

    StartBringUp(BringUp::StartUp);

    ASSERT_EQ(startUpResult, S_OK);

    EXPECT_EQ(FakeLog().Count("Reset"), 0);
    ASSERT_EQ(pDirect3D->createCalls.size(), 2u);
    EXPECT_EQ(pDirect3D->createCalls[1].presentParams.BackBufferWidth, 700u);
    EXPECT_EQ(pDirect3D->createCalls[1].presentParams.BackBufferHeight, 550u);
}

TEST_F(BusyDeviceTest, FramesAndDeviceCommandsWaitForTheEndOfTheWork)
{
    StartUpOrFail();
    {
        CDeviceWorkScope deviceWork(*app);
        EXPECT_TRUE(app->DeviceWorkInProgress());
        EXPECT_EQ(app->RunFrame(), S_OK);
        SendMessageA(app->mainWindow, WM_COMMAND, IDM_TOGGLE_FULLSCREEN, 0);
        EXPECT_TRUE(app->windowed);
    }
    EXPECT_FALSE(app->DeviceWorkInProgress());
    EXPECT_TRUE(sequence.empty()) << FakeLog().Dump();
    seams->AdvanceSeconds(0.1);
    EXPECT_EQ(app->RunFrame(), S_OK);
    EXPECT_THAT(sequence, Contains("Present"));
}

// The box of a failed reset: from the failure until the box is closed and the
// window with it, nothing the user does inside the box may use the device.
enum class FailedWork
{
    ResizeReset,
    SwitchToFullScreen,
};

enum class UserAction
{
    SecondResize,
    MenuLoopThenChangeDevice,
    MenuLoopThenFullScreenSwitch,
    Frame,
};

struct FailedResetBoxCase
{
    const char* name;
    FailedWork work;
    UserAction action;
};

// The window sized by a drag of its frame, as the sizing loop ends it.
void DragFrameBy(HWND hWnd, int nWider, int nTaller)
{
    SendMessageA(hWnd, WM_ENTERSIZEMOVE, 0, 0);
    RECT rcWindow;
    GetWindowRect(hWnd, &rcWindow);
    SetWindowPos(hWnd, NULL, 0, 0, rcWindow.right - rcWindow.left + nWider,
                 rcWindow.bottom - rcWindow.top + nTaller, SWP_NOMOVE | SWP_NOZORDER);
    SendMessageA(hWnd, WM_EXITSIZEMOVE, 0, 0);
}

class FailedResetBoxTest : public BusyDeviceTest, public ::testing::WithParamInterface<FailedResetBoxCase>
{
protected:
    void Act(UserAction action, HWND hWnd)
    {
        switch (action)
        {
        case UserAction::SecondResize:
            DragFrameBy(hWnd, -60, -30);
            break;
        case UserAction::MenuLoopThenChangeDevice:
        case UserAction::MenuLoopThenFullScreenSwitch:
            SendMessageA(hWnd, WM_ENTERMENULOOP, FALSE, 0);
            SendMessageA(hWnd, WM_EXITMENULOOP, FALSE, 0);
            SendMessageA(hWnd, WM_COMMAND,
                         action == UserAction::MenuLoopThenChangeDevice ? IDM_CHANGE_DEVICE
                                                                        : IDM_TOGGLE_FULLSCREEN,
                         0);
            break;
        case UserAction::Frame:
            frameResult = app->RunFrame();
            break;
        }
    }

    HRESULT frameResult = S_OK;
};

TEST_P(FailedResetBoxTest, NothingUsesTheDeviceUntilTheBoxAndTheWindowAreClosed)
{
    const FailedResetBoxCase& testCase = GetParam();
    StartUpOrFail();
    HWND hWindow = app->mainWindow;
    FailCall("Reset", D3DERR_INVALIDCALL);
    int innerDialogs = 0;
    WhileTheNextBoxIsUp([&](HWND hWnd) {
        // The dialog, should one open, would confirm a change at once.
        ScopedDialogDriver driver(ChooseSecondMultisampleTypeAndConfirm);
        Act(testCase.action, hWnd);
        innerDialogs = driver.dialogsSeen;
    });

    if (testCase.work == FailedWork::ResizeReset)
    {
        DragFrameBy(hWindow, 100, -50);
    }
    else
    {
        SendMessageA(hWindow, WM_COMMAND, IDM_TOGGLE_FULLSCREEN, 0);
    }

    const std::vector<ScopedPlatformSeams::MessageBoxCall> boxes = NewMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u) << FakeLog().Dump();
    EXPECT_EQ(boxes[0].text, std::string("Could not reset the Direct3D device.") + QUIT_SUFFIX);
    EXPECT_EQ(innerDialogs, 0);
    EXPECT_EQ(frameResult, S_OK);
    // The one failed reset, then the shutdown that the box's close runs.
    EXPECT_EQ(FakeLog().Count("Reset"), 1) << FakeLog().Dump();
    EXPECT_EQ(pDirect3D->createCalls.size(), 1u);
    EXPECT_EQ(SequenceFromTheBox(), Names({"FreeVolatileResources", "FreeDeviceResources", "DeviceReleased",
                                           "Direct3DReleased", "FinishApp"}));
    EXPECT_FALSE(IsWindow(hWindow));
    EXPECT_EQ(app->device, nullptr);
    EXPECT_EQ(PostedQuitCode(), 0);
    ClearFailures();
    // The fixture checks that every fake was released and none was used
    // after its release.
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, FailedResetBoxTest,
    ::testing::Values(
        FailedResetBoxCase{"ResizeThenResize", FailedWork::ResizeReset, UserAction::SecondResize},
        FailedResetBoxCase{"ResizeThenChangeDevice", FailedWork::ResizeReset,
                           UserAction::MenuLoopThenChangeDevice},
        FailedResetBoxCase{"ResizeThenFullScreen", FailedWork::ResizeReset,
                           UserAction::MenuLoopThenFullScreenSwitch},
        FailedResetBoxCase{"ResizeThenFrame", FailedWork::ResizeReset, UserAction::Frame},
        FailedResetBoxCase{"FullScreenThenResize", FailedWork::SwitchToFullScreen, UserAction::SecondResize},
        FailedResetBoxCase{"FullScreenThenChangeDevice", FailedWork::SwitchToFullScreen,
                           UserAction::MenuLoopThenChangeDevice},
        FailedResetBoxCase{"FullScreenThenFullScreen", FailedWork::SwitchToFullScreen,
                           UserAction::MenuLoopThenFullScreenSwitch},
        FailedResetBoxCase{"FullScreenThenFrame", FailedWork::SwitchToFullScreen, UserAction::Frame}),
    [](const ::testing::TestParamInfo<FailedResetBoxCase>& info) { return std::string(info.param.name); });

// A size change that arrives while "Select Device" is open, as when another
// program or the system resizes the window.
struct ResizeDuringDialogCase
{
    const char* name;
    bool bConfirmChange; // OK with another multisample type; otherwise Cancel
};

class ResizeDuringDialogTest : public BusyDeviceTest,
                               public ::testing::WithParamInterface<ResizeDuringDialogCase>
{
};

TEST_P(ResizeDuringDialogTest, TheBackBufferTakesTheNewSizeOnceTheDialogEnds)
{
    StartUpOrFail();
    HWND hWindow = app->mainWindow;
    const bool bConfirm = GetParam().bConfirmChange;
    {
        ScopedDialogDriver driver([&](HWND hDlg) {
            DragFrameBy(hWindow, -300, -200);
            // Nothing is reset while the dialog is open.
            EXPECT_EQ(FakeLog().Count("Reset"), 0);
            if (bConfirm)
            {
                ChooseSecondMultisampleTypeAndConfirm(hDlg);
            }
            else
            {
                ClickButton(hDlg, IDCANCEL);
            }
        });
        SendMessageA(hWindow, WM_COMMAND, IDM_CHANGE_DEVICE, 0);
        ASSERT_EQ(driver.dialogsSeen, 1);
    }

    RECT rcClient;
    GetClientRect(hWindow, &rcClient);
    ASSERT_EQ(rcClient.right, 500);
    ASSERT_EQ(rcClient.bottom, 400);
    if (bConfirm)
    {
        // The new device is made at the new size; nothing is left to reset.
        ASSERT_EQ(pDirect3D->createCalls.size(), 2u);
        EXPECT_EQ(pDirect3D->createCalls.back().presentParams.BackBufferWidth, 500u);
        EXPECT_EQ(pDirect3D->createCalls.back().presentParams.BackBufferHeight, 400u);
        EXPECT_EQ(FakeLog().Count("Reset"), 0);
    }
    else
    {
        EXPECT_EQ(sequence, Names({"FreeVolatileResources", "Reset", "BuildVolatileResources"}));
        ASSERT_FALSE(Device()->resetCalls.empty());
        EXPECT_EQ(Device()->resetCalls.back().BackBufferWidth, 500u);
        EXPECT_EQ(Device()->resetCalls.back().BackBufferHeight, 400u);
    }
    EXPECT_EQ(app->backBufferDesc.Width, 500u);
    EXPECT_EQ(app->backBufferDesc.Height, 400u);
    EXPECT_TRUE(app->unpaused);
    EXPECT_EQ(RenderingSuspensionDepth(), 0u);
    EXPECT_EQ(NewMessageBoxes().size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Endings, ResizeDuringDialogTest,
                         ::testing::Values(ResizeDuringDialogCase{"Cancel", false},
                                           ResizeDuringDialogCase{"ConfirmedChange", true}),
                         [](const ::testing::TestParamInfo<ResizeDuringDialogCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(BusyDeviceTest, AResizeDuringNestedWorkWaitsForTheOutermostWorkToEnd)
{
    StartUpOrFail();
    HWND hWindow = app->mainWindow;
    {
        CDeviceWorkScope outerWork(*app);
        {
            CDeviceWorkScope innerWork(*app);
            DragFrameBy(hWindow, -300, -200);
        }
        // The outer work still owns the device: a reset now would pull the
        // back buffer from under it.
        EXPECT_TRUE(app->DeviceWorkInProgress());
        EXPECT_TRUE(sequence.empty()) << FakeLog().Dump();
    }
    EXPECT_EQ(sequence, Names({"FreeVolatileResources", "Reset", "BuildVolatileResources"}));
    ASSERT_EQ(Device()->resetCalls.size(), 1u);
    EXPECT_EQ(Device()->resetCalls[0].BackBufferWidth, 500u);
    EXPECT_EQ(Device()->resetCalls[0].BackBufferHeight, 400u);
}
