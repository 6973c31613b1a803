// What a user sees when the program starts on a machine without a usable
// d3dx9_43.dll: the program's own box in place of its window, and a normal
// end once OK is pressed.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>
#include <string.h>
#include <string>

#include "tests/support/e2e_harness.h"

namespace e2e
{

const char kProgramCaption[] = "Tessaly: Texture Generator ";
const char kDirect3DUnavailableText[] =
    "Could not initialize Direct3D. You may\nwant to check that the latest version of\n"
    "DirectX is correctly installed on your\nsystem.  Also make sure that this program\n"
    "was compiled with header files that match\nthe installed DirectX DLLs.\n\nThis sample will now exit.";

// The message box's text control, on Windows and under Wine alike.
const int kMessageBoxTextId = 0xFFFF;

// Wine hands a started program the WINEDLLOVERRIDES of the test program's
// own Unix environment, which ctest sets for these tests.
inline testing::AssertionResult HasDllOverride(const char* strOverride)
{
    char strOverrides[512] = "";
    GetEnvironmentVariableA("WINEDLLOVERRIDES", strOverrides, sizeof(strOverrides));
    if (strstr(strOverrides, strOverride) == NULL)
    {
        return testing::AssertionFailure() << "WINEDLLOVERRIDES is \"" << strOverrides << "\", without \""
                                           << strOverride << "\"; run the test through ctest, which sets it";
    }
    return testing::AssertionSuccess();
}

// The box that says Direct3D cannot be used, under the program's caption,
// with no main window; OK ends the program with code 0.
inline void ExpectUnavailableBoxThenCleanEnd(CProgramUnderTest& program)
{
    HWND hBox = program.WaitForOwnWindow(kDialogClass, kProgramCaption, kStartTimeoutMs);
    ASSERT_NE(nullptr, hBox) << "no box captioned \"" << kProgramCaption << "\"; the program "
                             << (program.IsRunning() ? "still runs" : "has ended")
                             << (program.FindOwnWindow(kMainWindowClass, NULL) ? " and shows its main window;"
                                                                               : ";")
                             << program.DescribeMessageBoxes();
    EXPECT_EQ(kDirect3DUnavailableText, WindowText(GetDlgItem(hBox, kMessageBoxTextId)));
    EXPECT_EQ(nullptr, program.FindOwnWindow(kMainWindowClass, NULL)) << "no main window beside the box";

    HWND hOk = GetDlgItem(hBox, IDOK);
    ASSERT_NE(nullptr, hOk);
    EXPECT_EQ("OK", WindowText(hOk));
    PostMessageA(hOk, BM_CLICK, 0, 0);
    DWORD dwExitCode = 0xDEAD;
    ASSERT_TRUE(program.WaitForExit(kExitTimeoutMs, &dwExitCode)) << "the program must end after OK";
    EXPECT_EQ(0u, dwExitCode);
    EXPECT_EQ(nullptr, program.FindOwnWindow(kMainWindowClass, NULL));
}

} // namespace e2e
