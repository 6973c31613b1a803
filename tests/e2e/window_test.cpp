// The program's main window as the user first meets it, and its normal end.
#include <gtest/gtest.h>

#include "tests/support/e2e/e2e_harness.h"

namespace
{

using e2e::CProgramUnderTest;

// WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
// WS_MINIMIZEBOX: captioned and sizable, with a minimise box only.
const DWORD FRAMEWORK_WINDOW_STYLE = 0x90CE0000;

TEST(MainWindow, ShowsTheCaptionedWindowWithAnExactClientAreaAndEndsWithCodeZero)
{
    CProgramUnderTest program;
    ASSERT_TRUE(program.Start());
    HWND hWnd = program.Window();

    char strClass[64] = "";
    GetClassNameA(hWnd, strClass, sizeof(strClass));
    EXPECT_STREQ("D3D Window", strClass);
    EXPECT_EQ("Tessaly: Texture Generator ", e2e::WindowText(hWnd)) << "the caption ends with one blank";

    RECT rcClient;
    ASSERT_TRUE(GetClientRect(hWnd, &rcClient));
    EXPECT_EQ(800, rcClient.right - rcClient.left);
    EXPECT_EQ(600, rcClient.bottom - rcClient.top);

    // The platform adds WS_CLIPSIBLINGS to every top-level window.
    DWORD dwStyle = static_cast<DWORD>(GetWindowLongA(hWnd, GWL_STYLE));
    EXPECT_EQ(FRAMEWORK_WINDOW_STYLE, dwStyle & ~static_cast<DWORD>(WS_CLIPSIBLINGS)) << std::hex << dwStyle;
    EXPECT_NE(nullptr, GetMenu(hWnd)) << "the window has its menu bar";

    DWORD dwExitCode = 0xDEAD;
    ASSERT_TRUE(program.Close(&dwExitCode)) << "the program must end after its window is closed";
    EXPECT_EQ(0u, dwExitCode);
}

} // namespace
