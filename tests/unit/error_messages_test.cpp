// The error box: the text of every code, the suffix and icon of each action,
// and the window closed after ErrorQuit only when there is one.
#include <windows.h>

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "framework/d3d_application.h"
#include "framework/platform_seams.h"

namespace
{

// Swaps the platform's message box for a recorder and calls ShowErrorMessage on an application
// object, so a test reads the owner, text, caption and type of each box from a list and nothing
// waits for a click. A table pairs codes with their texts, and the test appends the suffix of each
// action itself. Where closing matters, a real window that is never shown counts the WM_CLOSE
// messages it gets. The list and the count are globals because the two callbacks receive no
// pointer to the fixture, so SetUp clears both before each test.
struct ShownBox
{
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
};

std::vector<ShownBox> g_shownBoxes;
int g_closeMessages = 0;

int WINAPI RecordMessageBox(HWND hWnd, LPCSTR text, LPCSTR caption, UINT type)
{
    // The strings are copied, since the caller's buffers need not outlive the call. A null pointer
    // is recorded as an empty string, because a std::string must not be built from null.
    g_shownBoxes.push_back({hWnd, text ? text : "", caption ? caption : "", type});
    return IDOK;
}

LRESULT CALLBACK CountCloseProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_CLOSE)
    {
        g_closeMessages++;
        // Swallowing the message keeps the window alive: DefWindowProcA would answer WM_CLOSE by
        // destroying it, and TearDown destroys it instead.
        return 0;
    }
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

const char QUIT_SUFFIX[] = "\n\nThis sample will now exit.";
const char REFERENCE_SUFFIX[] = "\n\nSwitching to the reference rasterizer,\n"
                                "a software device that implements the entire\n"
                                "Direct3D feature set, but runs very slowly.";
// Shared by the last five rows of the table, whose codes have no wording of their own.
const char GENERIC_TEXT[] = "Generic application error. Enable\ndebug output for detailed information.";

struct CodeText
{
    HRESULT code;
    const char* text;
};

// Rows written as numbers pin the values of the codes themselves. The cast is needed because a
// literal such as 0x82000001 does not fit the signed 32-bit HRESULT.
const CodeText CODE_TEXTS[] = {
    {(HRESULT)0x82000001,
     "Could not initialize Direct3D. You may\nwant to check that the latest version of\n"
     "DirectX is correctly installed on your\nsystem.  Also make sure that this program\n"
     "was compiled with header files that match\nthe installed DirectX DLLs."},
    {(HRESULT)0x82000003, "Could not find any compatible Direct3D\ndevices."},
    {(HRESULT)0x82000004,
     "This sample cannot run in a desktop\nwindow with the current display settings.\n"
     "Please change your desktop settings to a\n16- or 32-bit display mode and re-run this\n"
     "sample."},
    {(HRESULT)0x82000005, "No hardware-accelerated Direct3D devices\nwere found."},
    {(HRESULT)0x82000006,
     "This sample requires functionality that is\nnot available on your Direct3D hardware\n"
     "accelerator."},
    {(HRESULT)0x82000007, "Your Direct3D hardware accelerator cannot\nrender into a window.\n"
                          "Press F2 while the app is running to see a\nlist of available devices and modes."},
    {(HRESULT)0x82000008, "Your Direct3D hardware accelerator cannot\nrender into a window with the current\n"
                          "desktop display settings.\nPress F2 while the app is running to see a\n"
                          "list of available devices and modes."},
    {(HRESULT)0x82000009,
     "This sample requires functionality that is\nnot available on your Direct3D hardware\n"
     "accelerator with the current desktop display\nsettings.\n"
     "Press F2 while the app is running to see a\nlist of available devices and modes."},
    {(HRESULT)0x8200000A, "A D3D object has a non-zero reference\ncount (meaning things were not properly\n"
                          "cleaned up)."},
    {(HRESULT)0x8200000B, "Could not load required media."},
    {(HRESULT)0x8200000C, "Could not reset the Direct3D device."},
    {(HRESULT)0x8007000E, "Not enough memory."},
    {(HRESULT)0x8876017C, "Not enough video memory."},
    // Codes without a text of their own.
    {(HRESULT)0x82000002, GENERIC_TEXT},
    {D3DERR_INVALIDCALL, GENERIC_TEXT},
    {D3DERR_NOTAVAILABLE, GENERIC_TEXT},
    {E_FAIL, GENERIC_TEXT},
    {S_OK, GENERIC_TEXT},
};

class ErrorMessagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_shownBoxes.clear();
        g_closeMessages = 0;
        platformSeams.messageBox = RecordMessageBox;
        // The title ends in a blank, so a caption trimmed on its way to the box would not compare
        // equal.
        app.windowTitle = "Error Caption ";
    }
    void TearDown() override
    {
        RestorePlatformSeams();
        if (hWindow)
        {
            // The window must go before its class, because a class with a living window cannot be
            // unregistered. In a test that made no window the unregistering fails and its result
            // is ignored.
            DestroyWindow(hWindow);
        }
        UnregisterClassA("ErrorMessagesTestWindow", GetModuleHandleA(NULL));
    }
    HWND MakeWindow()
    {
        WNDCLASSA wndClass = {};
        wndClass.lpfnWndProc = CountCloseProc;
        wndClass.hInstance = GetModuleHandleA(NULL);
        wndClass.lpszClassName = "ErrorMessagesTestWindow";
        RegisterClassA(&wndClass);
        hWindow = CreateWindowA("ErrorMessagesTestWindow", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, NULL,
                                NULL, GetModuleHandleA(NULL), NULL);
        return hWindow;
    }

    CD3DApplication app;
    HWND hWindow = NULL;
};

TEST_F(ErrorMessagesTest, EveryCodeShowsItsTextWithTheSuffixAndIconOfEachAction)
{
    for (const CodeText& entry : CODE_TEXTS)
    {
        SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << static_cast<unsigned long>(entry.code));
        // Emptied for each row, so that entries 0 and 1 below are this row's Quit box and
        // reference box.
        g_shownBoxes.clear();

        EXPECT_EQ(entry.code, app.ShowErrorMessage(entry.code, ErrorQuit));
        EXPECT_EQ(entry.code, app.ShowErrorMessage(entry.code, ErrorUseReference));

        // An ASSERT, because the lines below index both entries.
        ASSERT_EQ(2u, g_shownBoxes.size());
        EXPECT_EQ(std::string(entry.text) + QUIT_SUFFIX, g_shownBoxes[0].text);
        EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONERROR), g_shownBoxes[0].type);
        EXPECT_EQ(std::string(entry.text) + REFERENCE_SUFFIX, g_shownBoxes[1].text);
        EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONWARNING), g_shownBoxes[1].type);
        for (const ShownBox& box : g_shownBoxes)
        {
            // This test gives the application no window, and the box is expected without an owner.
            EXPECT_EQ(NULL, box.owner);
            EXPECT_EQ("Error Caption ", box.caption);
        }
    }
}

TEST_F(ErrorMessagesTest, AnUnknownActionShowsTheTextAloneAsAWarning)
{
    // For an action that is neither ErrorQuit nor ErrorUseReference the text gets no suffix, but
    // the icon is the same warning as for ErrorUseReference.
    app.ShowErrorMessage(FW_E_RESET_FAILED, 7);
    ASSERT_EQ(1u, g_shownBoxes.size());
    EXPECT_EQ("Could not reset the Direct3D device.", g_shownBoxes[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONWARNING), g_shownBoxes[0].type);
}

TEST_F(ErrorMessagesTest, QuitClosesTheMainWindowOnceWhenItExists)
{
    app.mainWindow = MakeWindow();
    ASSERT_NE(nullptr, app.mainWindow);

    app.ShowErrorMessage(FW_E_RESET_FAILED, ErrorQuit);

    EXPECT_EQ(1u, g_shownBoxes.size());
    // No messages are pumped between the call and this line, so a WM_CLOSE merely posted to the
    // queue would still count as 0 here.
    EXPECT_EQ(1, g_closeMessages);
}

TEST_F(ErrorMessagesTest, QuitWithoutAWindowShowsTheBoxAndClosesNothing)
{
    app.mainWindow = NULL;
    EXPECT_EQ(FW_E_NO_USABLE_DEVICE, app.ShowErrorMessage(FW_E_NO_USABLE_DEVICE, ErrorQuit));
    EXPECT_EQ(1u, g_shownBoxes.size());
    EXPECT_EQ(0, g_closeMessages);
}

TEST_F(ErrorMessagesTest, UseReferenceNeverClosesTheWindow)
{
    app.mainWindow = MakeWindow();
    app.ShowErrorMessage(FW_E_NO_ACCELERATOR, ErrorUseReference);
    EXPECT_EQ(1u, g_shownBoxes.size());
    EXPECT_EQ(0, g_closeMessages);
    // The count alone would miss a window destroyed without a WM_CLOSE, so the handle is checked
    // too.
    EXPECT_TRUE(IsWindow(app.mainWindow));
}

} // namespace
