// The application object: its starting values, start-up and shutdown in the
// framework's order, and the window procedure's routing.
#include <algorithm>
#include <stdint.h>
#include <string.h>
#include <type_traits>

#include "tests/unit/framework_fixture.h"

namespace
{

using ::testing::ElementsAre;

// Checks the application object against fakes: the values a new one holds, the table order of its
// virtual operations, and its way from Startup through WM_CLOSE to the end of shutdown. Hooks,
// device creation, releases and message boxes add their names to one shared sequence, which the
// tests compare as a whole, so an extra, missing or swapped step fails. ClearSequence separates
// start-up from shutdown, and the tests that expect releases in the sequence call NoteReleases
// before they compare it.
TEST(ApplicationConstruction, StartsWithTheFrameworkDefaults)
{
    ResetFakes();
    RecordingApplication app;
    // The constructor registers the object, so creating a second application takes the place of
    // the first.
    EXPECT_EQ(&app, g_currentApplication);
    EXPECT_EQ(0u, app.adapterCount);
    EXPECT_EQ(0u, app.currentAdapter);
    // A successful start-up turns these three true, as the start-up test below checks.
    EXPECT_FALSE(app.windowed);
    EXPECT_FALSE(app.renderable);
    EXPECT_FALSE(app.unpaused);
    EXPECT_TRUE(app.animating);
    EXPECT_FALSE(app.stepPending);
    EXPECT_EQ(nullptr, app.mainWindow);
    EXPECT_EQ(nullptr, app.focusWindow);
    EXPECT_EQ(nullptr, app.direct3D);
    EXPECT_EQ(nullptr, app.device);
    EXPECT_STREQ("", app.deviceText);
    EXPECT_STREQ("", app.frameText);
    EXPECT_STREQ("D3D8 Application", app.windowTitle);
    EXPECT_FALSE(app.wantDepthBuffer);
    EXPECT_EQ(16u, app.minDepthBits);
    EXPECT_EQ(0u, app.minStencilBits);
    EXPECT_EQ(400u, app.startWidth);
    EXPECT_EQ(300u, app.startHeight);
    EXPECT_FALSE(app.showCursorFullscreen);
    EXPECT_EQ(0.0f, app.appTime);
    EXPECT_EQ(0.0f, app.frameDelta);
    EXPECT_EQ(0.0f, app.framesPerSecond);
}

// GCC's C++ ABI stores a pointer to a virtual operation as one plus the
// operation's byte offset in the table of virtual operations.
template <class TMember> size_t TableSlot(TMember member)
{
    struct
    {
        uintptr_t ptr;
        ptrdiff_t adjustment;
    } raw;
    static_assert(sizeof(raw) == sizeof(member), "a pointer to a member function is two words here");
    memcpy(&raw, &member, sizeof(raw));
    // With 8-byte pointers a stored 17 means byte offset 16, slot 2. A non-virtual operation holds
    // its address here instead and would give a meaningless slot.
    return (raw.ptr - 1) / sizeof(void*);
}

// The fourteen operations stand in their table order from the first slot,
// with no destructor before or among them.
TEST(ApplicationConstruction, VirtualOperationsKeepTheirTableOrder)
{
    // A virtual destructor would take entries in the table and shift the operations after it.
    static_assert(!std::has_virtual_destructor<CD3DApplication>::value, "no destructor in the table");
    const size_t slots[] = {
        TableSlot(&CD3DApplication::ApplyWindowStyle),
        TableSlot(&CD3DApplication::ApproveDevice),
        TableSlot(&CD3DApplication::PrepareApp),
        TableSlot(&CD3DApplication::BuildDeviceResources),
        TableSlot(&CD3DApplication::BuildVolatileResources),
        TableSlot(&CD3DApplication::AdvanceScene),
        TableSlot(&CD3DApplication::DrawScene),
        TableSlot(&CD3DApplication::FreeVolatileResources),
        TableSlot(&CD3DApplication::FreeDeviceResources),
        TableSlot(&CD3DApplication::FinishApp),
        TableSlot(&CD3DApplication::Startup),
        TableSlot(&CD3DApplication::RunMessageLoop),
        TableSlot(&CD3DApplication::HandleMessage),
        TableSlot(&CD3DApplication::SuspendRendering),
    };
    for (size_t i = 0; i < sizeof(slots) / sizeof(slots[0]); i++)
    {
        EXPECT_EQ(i, slots[i]) << "operation " << i + 1;
    }
}

class ApplicationLifeTest : public FrameworkFixture
{
};

TEST_F(ApplicationLifeTest, StartUpThenCloseRunsTheHooksInOrder)
{
    ASSERT_EQ(S_OK, StartUp());
    EXPECT_EQ(1, seams->createDirect3DCalls);
    EXPECT_EQ(32u, seams->lastSdkVersion);
    EXPECT_THAT(sequence, ElementsAre("PrepareApp", "ApplyWindowStyle", "CreateDevice",
                                      "BuildDeviceResources", "BuildVolatileResources"));
    EXPECT_TRUE(app->renderable);
    EXPECT_TRUE(app->unpaused);
    EXPECT_TRUE(app->windowed);
    EXPECT_EQ(app->mainWindow, app->focusWindow);

    // The client area is what the application asked for.
    RECT rcClient = {};
    // The client area leaves out the frame and the menu, so a window created with an outer size of
    // 800 by 600 would fail here. The size also differs from the constructor's 400 by 300.
    GetClientRect(app->mainWindow, &rcClient);
    EXPECT_EQ(800, rcClient.right - rcClient.left);
    EXPECT_EQ(600, rcClient.bottom - rcClient.top);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(app->mainWindow, GWL_STYLE)), app->windowStyle);

    ClearSequence();
    HWND hWnd = app->mainWindow;
    // SendMessageA returns after the handler has finished, so the whole shutdown is done by the
    // next line.
    SendMessageA(hWnd, WM_CLOSE, 0, 0);
    NoteReleases();
    // Resources go before the device that made them, and the device goes before Direct3D.
    EXPECT_THAT(sequence, ElementsAre("FreeVolatileResources", "FreeDeviceResources", "DeviceReleased",
                                      "Direct3DReleased", "FinishApp"));
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_FALSE(app->renderable);
    EXPECT_EQ(nullptr, app->device);
    EXPECT_EQ(nullptr, app->direct3D);

    MSG msg = {};
    // Taking the quit message off the thread's queue keeps it from ending a message loop of a
    // later test.
    EXPECT_TRUE(PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(0u, msg.wParam);
    EXPECT_TRUE(seams->messageBoxes.empty());
}

TEST_F(ApplicationLifeTest, WithoutDirect3DOnlyTheMessageBoxIsShown)
{
    seams->SetDirect3D(nullptr);
    EXPECT_EQ(FW_E_DIRECT3D_UNAVAILABLE, StartUp());
    EXPECT_EQ(nullptr, app->mainWindow);
    ASSERT_EQ(1u, seams->messageBoxes.size());
    EXPECT_EQ(0u, seams->messageBoxes[0].text.find("Could not initialize Direct3D."));
    // (The fake Direct3D object given to the seams was dropped by SetDirect3D.)
    sequence.erase(std::remove(sequence.begin(), sequence.end(), "Direct3DReleased"), sequence.end());
    // Start-up stopped before PrepareApp, so FinishApp isn't run either.
    EXPECT_THAT(sequence, ElementsAre("MessageBox"));
}

TEST_F(ApplicationLifeTest, WhenPrepareAppFailsTheWindowClosesAndFinishAppRuns)
{
    FailCall("PrepareApp", E_OUTOFMEMORY);
    EXPECT_EQ(E_OUTOFMEMORY, StartUp());
    NoteReleases();
    // Direct3D is released before the box goes up, and FinishApp runs although PrepareApp failed,
    // so it must cope with unfinished preparation.
    EXPECT_THAT(sequence, ElementsAre("PrepareApp", "Direct3DReleased", "MessageBox", "FinishApp"));
    ASSERT_EQ(1u, seams->messageBoxes.size());
    EXPECT_EQ("Not enough memory.\n\nThis sample will now exit.", seams->messageBoxes[0].text);
    EXPECT_FALSE(IsWindow(app->mainWindow));
}

// Every message of the window, also those sent while CreateWindow runs,
// reaches the most derived HandleMessage.
TEST_F(ApplicationLifeTest, MessagesDuringCreationReachTheDerivedHandler)
{
    struct CountingApplication : RecordingApplication
    {
        int messagesBeforeStartupEnded = 0;
        bool started = false;
        LRESULT HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override
        {
            if (!started)
            {
                ++messagesBeforeStartupEnded;
            }
            // The result has to be passed on: a zero answer to WM_NCCREATE, for one, makes window
            // creation fail.
            return CD3DApplication::HandleMessage(hWnd, uMsg, wParam, lParam);
        }
    };
    CountingApplication counting;
    counting.logApproveDevice = false;
    ASSERT_EQ(S_OK, counting.Startup(GetModuleHandleA(NULL)));
    counting.started = true;
    EXPECT_GT(counting.messagesBeforeStartupEnded, 0);
    // The window must go while the object that its messages reach is still alive.
    SendMessageA(counting.mainWindow, WM_CLOSE, 0, 0);
    DrainMessages();
    // The local object is about to be destroyed, so the pointer its constructor took over goes
    // back to the fixture's application.
    g_currentApplication = app.get();
}

} // namespace
