// The built program's export from the command line as one set of files: a
// map held open by another program leaves every old map as it was and no
// other file, and the run shows no window from its start to its end.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <thread>
#include <tlhelp32.h>
#include <vector>

#include "tests/support/e2e/e2e_harness.h"

namespace
{

using namespace e2e;

// A 1024 export takes well under a few minutes even on a busy machine
// under Wine.
const DWORD EXPORT_TIMEOUT_MS = 300000;
// How often the windows are looked at while an export runs.
const DWORD WINDOW_POLL_MS = 20;

std::vector<std::string> SortedNames(const std::string& strFolder)
{
    std::vector<std::string> names = FolderNames(strFolder);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ExportSet, AMapHeldOpenByAnotherProgramLeavesEveryOldMapAndNoOtherFile)
{
    CTemporaryFolder folder("tessaly-e2e-export-set");
    ASSERT_FALSE(folder.Path().empty());
    const std::vector<std::string> names = {"t.png", "t_height.png", "t_normal.png"};
    for (const std::string& strName : names)
    {
        ASSERT_TRUE(WriteWholeFile(folder.Path(strName.c_str()), "the user's " + strName));
    }
    // The second map: the first has taken its new name by the time the
    // height map's turn comes, and must go back.
    HANDLE hHeld =
        CreateFileA(folder.Path("t_height.png").c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);
    ProgramRun run;
    const testing::AssertionResult ran =
        RunToExit("export \"" + folder.Path("t.png") + "\" size=128 maps=colour,height,normal detail=screen",
                  &run, EXPORT_TIMEOUT_MS);
    CloseHandle(hHeld);
    ASSERT_TRUE(ran);
    EXPECT_EQ(1u, run.exitCode);
    EXPECT_EQ("tessaly: Could not write " + folder.Path("t_height.png") +
                  ": the file is open in another program; nothing was replaced.\n",
              run.standardError);
    for (const std::string& strName : names)
    {
        EXPECT_EQ("the user's " + strName, ReadWholeFile(folder.Path(strName.c_str()))) << strName;
    }
    EXPECT_EQ(names, SortedNames(folder.Path()));
}

// The processes this test program started that still run.
std::set<DWORD> ChildProcesses()
{
    std::set<DWORD> children;
    HANDLE hSnapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (hSnapshot == INVALID_HANDLE_VALUE)
    {
        return children;
    }
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL bMore = Process32First(hSnapshot, &entry); bMore; bMore = Process32Next(hSnapshot, &entry))
    {
        if (entry.th32ParentProcessID == GetCurrentProcessId())
        {
            children.insert(entry.th32ProcessID);
        }
    }
    CloseHandle(hSnapshot);
    return children;
}

struct VisibleWindows
{
    std::set<DWORD> processes;
    std::set<std::string> seen; // class and caption of each
};

BOOL CALLBACK NoteVisibleWindow(HWND hWnd, LPARAM lParam)
{
    VisibleWindows& windows = *reinterpret_cast<VisibleWindows*>(lParam);
    DWORD dwProcessId = 0;
    GetWindowThreadProcessId(hWnd, &dwProcessId);
    if (windows.processes.count(dwProcessId) != 0 && IsWindowVisible(hWnd))
    {
        char strClass[64] = "";
        GetClassNameA(hWnd, strClass, sizeof(strClass));
        windows.seen.insert(std::string(strClass) + " \"" + WindowText(hWnd) + "\"");
    }
    return TRUE;
}

TEST(ExportSet, ABatchExportShowsNoWindowFromItsStartToItsEnd)
{
    CTemporaryFolder folder("tessaly-e2e-export-set");
    ASSERT_FALSE(folder.Path().empty());
    ProgramRun run;
    testing::AssertionResult ran = testing::AssertionFailure();
    std::atomic<bool> bEnded(false);
    std::thread exporter([&] {
        ran = RunToExit("export \"" + folder.Path("w.png") + "\" size=1024", &run, EXPORT_TIMEOUT_MS);
        bEnded = true;
    });
    // Every top-level window of the program that is visible at any look,
    // from before its window is made until it has ended.
    VisibleWindows windows;
    bool bSeenRunning = false;
    while (!bEnded)
    {
        windows.processes = ChildProcesses();
        bSeenRunning = bSeenRunning || !windows.processes.empty();
        EnumWindows(NoteVisibleWindow, reinterpret_cast<LPARAM>(&windows));
        Sleep(WINDOW_POLL_MS);
    }
    exporter.join();
    ASSERT_TRUE(ran);
    EXPECT_EQ(0u, run.exitCode) << run.standardError;
    EXPECT_TRUE(bSeenRunning) << "the program was never seen while it ran";
    EXPECT_EQ(std::set<std::string>{}, windows.seen);
    EXPECT_EQ(std::vector<std::string>{"w.png"}, FolderNames(folder.Path()));
}

} // namespace
