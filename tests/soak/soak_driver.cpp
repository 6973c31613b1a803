// Drives the real program behind the tests' d3d9.dll as a busy user would,
// round after round until the time is up: bursts of every key of the scene
// (auto-repeat included), the four Texture looks, window sizes from 1x1 to
// 1600x1200 through the sizing loop, Alt+Enter round trips, minimise and
// restore, and device changes through the "Select Device" dialog. It prints
// a line per round and a summary, and exits with 1 on a crash, a hang, any
// message box, a call that Windows rejects, a device left referenced, an exit
// code other than 0 or memory growing after the warm-up. scripts/soak runs it.
//
//   soak_driver.exe [--minutes N | --seconds N]   (default 3 minutes)
#include <windows.h>

#include <algorithm>
#include <psapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

#include "tests/e2e/scene_fixture.h"
#include "tests/support/e2e/e2e_harness.h"
#include "tests/support/proxy/proxy_run.h"

namespace
{

using namespace e2e;

const int MULTI_SAMPLE_LIST = 1005;
// Where the last picture of a failed picture check is kept, in the build folder.
#define UNCHANGED_PICTURE "soak_unchanged_picture.bmp"
const DWORD ANSWER_TIMEOUT_MS = 5000;
const DWORD DIALOG_TIMEOUT_MS = 15000;
// The warm-up, over which the driver's caches fill, is the first 90 s (half
// of a shorter run), and at least two rounds. After it, the memory is taken
// as the lowest of three round ends, so that what the driver frees late does
// not count as growth: once right after the warm-up and once over the last
// three rounds.
const DWORD WARM_UP_SECONDS = 90;
const int MINIMUM_WARM_UP_ROUNDS = 2;
const size_t SAMPLES_PER_FLOOR = 3;
const double ALLOWED_GROWTH_MB = 4.0;
// The growth is judged on the program's committed private memory, the
// figure a leak grows: what the program and the system libraries it loads
// have allocated. Its resident size is shown beside it but not judged: under
// Wine all but about 10 of its 360 MB belong to the software rasterizer (its
// compiled code and the C-library heaps of its threads, memory that no
// Windows call sees), which grow and shrink by tens of MB at no fixed time.
// Rounds through the program's queue that make sure the messages posted
// before have been handled, each to be answered within the time.
const int ANSWER_ROUNDS = 3;
// Each key of the burst comes this many times, the first press and then the
// auto-repeats; an even count leaves every toggle as it was.
const int PRESSES_PER_KEY = 4;

// The scene's keys, in pairs that undo each other, so that a burst leaves
// the scene as it found it.
const UINT SCENE_KEYS[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', 'W',   'S',     'V',     'N',
                           'M', 'F', 'R', 'D', 'C', 'A', 'Z', 'Y', 'H', VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT};

struct ClientSize
{
    int width;
    int height;
};

const ClientSize SMALLEST_ASKED = {1, 1};
const ClientSize LARGEST_ASKED = {1600, 1200};
const ClientSize SIZES[] = {
    SMALLEST_ASKED, {2, 2},      {16, 16},     {100, 75},     {320, 240},
    {640, 480},     {1024, 768}, {1280, 1024}, LARGEST_ASKED, {START_WIDTH, START_HEIGHT}};

struct Counts
{
    long keys = 0;
    long looks = 0;
    long sizes = 0;
    long fullscreenTrips = 0;
    long minimises = 0;
    long deviceChanges = 0;
    long pictureChecks = 0;
};

LPARAM KeyParam(UINT vk, bool bRepeat, bool bUp)
{
    UINT uScan = MapVirtualKeyA(vk, MAPVK_VK_TO_VSC);
    LPARAM lParam = 1 | (static_cast<LPARAM>(uScan & 0xFF) << 16);
    if (vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN)
    {
        lParam |= 1 << 24; // extended key
    }
    if (bRepeat)
    {
        lParam |= 1 << 30; // the key was down already
    }
    if (bUp)
    {
        lParam |= static_cast<LPARAM>(0xC0000000u);
    }
    return lParam;
}

class CSoak
{
public:
    CSoak(DWORD dwSeconds) : seconds(dwSeconds) {}
    int Run();

private:
    bool Fail(const char* strWhat)
    {
        if (failure.empty())
        {
            failure = strWhat;
            failure += program.DescribeMessageBoxes();
        }
        return false;
    }
    // The window answers a message within 5 s, the program still runs and
    // shows no box.
    bool StillWell(const char* strAfter);
    double ResidentMb();
    double CommittedMb();

    bool KeyBurst();
    bool PictureChangesAfterAKey();
    bool Looks();
    bool Sizes();
    bool FullscreenTrip();
    bool MinimiseAndRestore();
    bool DeviceChanges();
    bool ChooseMultiSample(bool bLast, bool* pbChanged);

    DWORD seconds;
    CProgramUnderTest program;
    CProxyRun run;
    HANDLE process = NULL;
    Counts counts;
    ClientSize smallest = {0, 0};
    ClientSize largest = {0, 0};
    bool bAlwaysAnswered = true;
    bool bPictureAlwaysChanged = true;
    std::string failure;
};

bool CSoak::StillWell(const char* strAfter)
{
    char strWhat[160] = "";
    if (!program.IsRunning())
    {
        snprintf(strWhat, sizeof(strWhat), "the program ended (crashed) after %s", strAfter);
        return Fail(strWhat);
    }
    for (int i = 0; i < ANSWER_ROUNDS; ++i)
    {
        DWORD_PTR dwResult = 0;
        if (!SendMessageTimeoutA(program.Window(), WM_NULL, 0, 0, SMTO_NORMAL, ANSWER_TIMEOUT_MS, &dwResult))
        {
            bAlwaysAnswered = false;
            snprintf(strWhat, sizeof(strWhat), "the window did not answer within %lu s after %s",
                     static_cast<unsigned long>(ANSWER_TIMEOUT_MS / 1000), strAfter);
            return Fail(strWhat);
        }
    }
    if (program.FindOwnWindow(DIALOG_CLASS, NULL))
    {
        snprintf(strWhat, sizeof(strWhat), "a box after %s:", strAfter);
        return Fail(strWhat);
    }
    return true;
}

double CSoak::ResidentMb()
{
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof(memory);
    if (!process || !GetProcessMemoryInfo(process, &memory, sizeof(memory)))
    {
        return 0.0;
    }
    return static_cast<double>(memory.WorkingSetSize) / (1024.0 * 1024.0);
}

double CSoak::CommittedMb()
{
    SIZE_T total = 0;
    MEMORY_BASIC_INFORMATION info;
    for (BYTE* p = NULL;
         process && VirtualQueryEx(process, p, &info, sizeof(info)) == sizeof(info) && info.RegionSize > 0;
         p = static_cast<BYTE*>(info.BaseAddress) + info.RegionSize)
    {
        if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE)
        {
            total += info.RegionSize;
        }
    }
    return static_cast<double>(total) / (1024.0 * 1024.0);
}

// Prints a memory figure's course and says whether its growth after the
// warm-up stays within the allowance.
bool PrintGrowth(const char* strName, double fStartMb, double fEndMb, const std::vector<double>& afterWarmUp,
                 int nWarmUpRounds, const char* strVerdict)
{
    printf("  %s: start %.1f MB", strName, fStartMb);
    if (afterWarmUp.size() < 2 * SAMPLES_PER_FLOOR)
    {
        printf(", end %.1f MB (too few rounds after the warm-up to judge its growth)\n", fEndMb);
        return true;
    }
    const double fWarmMb = *std::min_element(afterWarmUp.begin(), afterWarmUp.begin() + SAMPLES_PER_FLOOR);
    const double fLastMb = *std::min_element(afterWarmUp.end() - SAMPLES_PER_FLOOR, afterWarmUp.end());
    const double fGrowth = fLastMb - fWarmMb;
    printf(", after warm-up (%d rounds) %.1f MB, last rounds %.1f MB, end %.1f MB; growth after warm-up "
           "%+.1f MB (%s)\n",
           nWarmUpRounds, fWarmMb, fLastMb, fEndMb, fGrowth, strVerdict);
    return fGrowth <= ALLOWED_GROWTH_MB;
}

bool CSoak::KeyBurst()
{
    HWND hWnd = program.Window();
    for (UINT vk : SCENE_KEYS)
    {
        for (int i = 0; i < PRESSES_PER_KEY; ++i)
        {
            PostMessageA(hWnd, WM_KEYDOWN, vk, KeyParam(vk, i > 0, false));
            counts.keys++;
        }
        PostMessageA(hWnd, WM_KEYUP, vk, KeyParam(vk, false, true));
        if (!program.Sync())
        {
            return StillWell("a key burst");
        }
    }
    return StillWell("a key burst");
}

bool CSoak::PictureChangesAfterAKey()
{
    // The window answers a sent message before it handles the keys posted
    // ahead of it, so the check begins with a frame drawn after the burst.
    // Two keys are checked at once besides: a burst undoes each key before
    // the next, so the picture they lead to is never one of its frames.
    RECT rcCentre = PictureCentre(START_WIDTH, START_HEIGHT);
    WaitForALaterFrame(program);
    CScreenImage before = program.WaitForStable(rcCentre);
    program.PostKey('D');
    program.PostKey('A');
    program.Sync();
    CScreenImage after = program.WaitForChange(before, rcCentre);
    program.PostKey('C');
    program.PostKey('Z');
    program.Sync();
    counts.pictureChecks++;
    if (SameInRect(before, after, rcCentre))
    {
        bPictureAlwaysChanged = false;
        // Whether frames still reached the screen tells a program that stopped
        // drawing from one whose frames stopped following its input.
        const RECT rcWhole = {0, 0, after.Width(), after.Height()};
        after.SaveBmp(UNCHANGED_PICTURE);
        return Fail(SameInRect(before, after, rcWhole)
                        ? "the picture did not change after two keys, nor did anything else in the window "
                          "(no frame reached the screen; last picture in " UNCHANGED_PICTURE ")"
                        : "the picture did not change after two keys while the frame-rate line did (frames "
                          "were drawn; last picture in " UNCHANGED_PICTURE ")");
    }
    return StillWell("the picture check");
}

bool CSoak::Looks()
{
    for (UINT uCommand : {COMMAND_CLOUDS, COMMAND_MARBLE, COMMAND_WOOD, COMMAND_STONE})
    {
        program.PostCommand(uCommand);
        counts.looks++;
        program.Sync();
    }
    return StillWell("the Texture looks");
}

bool CSoak::Sizes()
{
    HWND hWnd = program.Window();
    for (const ClientSize& size : SIZES)
    {
        program.DragFrameTo(0, 0, size.width, size.height, SWP_NOMOVE);
        counts.sizes++;
        if (!StillWell("a size change"))
        {
            return false;
        }
        // The platform keeps a window between its minimum tracking size and
        // about the screen's size, as it does for a user's drag.
        RECT rcClient;
        GetClientRect(hWnd, &rcClient);
        if (smallest.width == 0 || rcClient.right * rcClient.bottom < smallest.width * smallest.height)
        {
            smallest = {static_cast<int>(rcClient.right), static_cast<int>(rcClient.bottom)};
        }
        if (rcClient.right * rcClient.bottom > largest.width * largest.height)
        {
            largest = {static_cast<int>(rcClient.right), static_cast<int>(rcClient.bottom)};
        }
    }
    return true;
}

bool CSoak::FullscreenTrip()
{
    program.PostCommand(COMMAND_TOGGLE_FULL_SCREEN);
    program.PostCommand(COMMAND_TOGGLE_FULL_SCREEN);
    counts.fullscreenTrips++;
    return StillWell("Alt+Enter twice");
}

bool CSoak::MinimiseAndRestore()
{
    HWND hWnd = program.Window();
    ShowWindow(hWnd, SW_MINIMIZE);
    program.Sync();
    ShowWindow(hWnd, SW_RESTORE);
    counts.minimises++;
    return StillWell("minimise and restore");
}

// Opens "Select Device" and presses OK with the last multisample type it
// offers (or the first, "none"); with a single type it cancels.
bool CSoak::ChooseMultiSample(bool bLast, bool* pbChanged)
{
    *pbChanged = false;
    program.PostCommand(COMMAND_CHANGE_DEVICE);
    HWND hDialog = program.WaitForOwnWindow(DIALOG_CLASS, "Select Device", DIALOG_TIMEOUT_MS);
    if (!hDialog)
    {
        const std::string strWhat = "F2 showed no \"Select Device\" dialog;" + program.DescribeWindows();
        return Fail(strWhat.c_str());
    }
    HWND hList = GetDlgItem(hDialog, MULTI_SAMPLE_LIST);
    int nTypes = static_cast<int>(ComboEntries(hList).size());
    int nButton = IDCANCEL;
    if (nTypes > 1)
    {
        SendWithTimeout(hList, CB_SETCURSEL, bLast ? nTypes - 1 : 0, 0);
        SendWithTimeout(hDialog, WM_COMMAND, MAKEWPARAM(MULTI_SAMPLE_LIST, CBN_SELENDOK),
                        reinterpret_cast<LPARAM>(hList));
        nButton = IDOK;
        *pbChanged = true;
    }
    if (!PressButtonAndWaitUntilGone(hDialog, nButton, DIALOG_TIMEOUT_MS))
    {
        return Fail("the \"Select Device\" dialog did not close");
    }
    return StillWell("a device change");
}

bool CSoak::DeviceChanges()
{
    // Another multisample type, then "none" again.
    for (bool bLast : {true, false})
    {
        bool bChanged = false;
        if (!ChooseMultiSample(bLast, &bChanged))
        {
            return false;
        }
        counts.deviceChanges += bChanged ? 1 : 0;
    }
    return true;
}

int CSoak::Run()
{
    testing::AssertionResult prepared = run.Prepare(program, ProxyFaults(), "soak");
    if (!prepared)
    {
        printf("soak: %s\n", prepared.message());
        return 1;
    }
    testing::AssertionResult started = program.StartAndWaitForFirstFrame(run.ProgramPath());
    if (!started)
    {
        printf("soak: %s\n", started.message());
        return 1;
    }
    process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, program.ProcessId());
    const double fStartMb = ResidentMb();
    const double fStartCommittedMb = CommittedMb();
    // Both figures at the end of each round after the warm-up.
    std::vector<double> afterWarmUp;
    std::vector<double> committedAfterWarmUp;
    int nWarmUpRounds = 0;
    printf("soak: %lu s behind the proxy d3d9.dll; memory at start: resident %.1f MB, committed %.1f MB\n",
           static_cast<unsigned long>(seconds), fStartMb, fStartCommittedMb);
    fflush(stdout);

    const DWORD dwStart = GetTickCount();
    int nRound = 0;
    bool bWell = true;
    while (bWell && GetTickCount() - dwStart < seconds * 1000)
    {
        ++nRound;
        bWell = KeyBurst() && PictureChangesAfterAKey() && Looks() && Sizes() && FullscreenTrip() &&
                MinimiseAndRestore() && DeviceChanges() && PictureChangesAfterAKey();
        const double fNowMb = ResidentMb();
        const double fNowCommittedMb = CommittedMb();
        const DWORD dwElapsed = GetTickCount() - dwStart;
        if (nWarmUpRounds == 0 && nRound >= MINIMUM_WARM_UP_ROUNDS &&
            dwElapsed >= std::min(WARM_UP_SECONDS, seconds / 2) * 1000)
        {
            nWarmUpRounds = nRound;
        }
        else if (nWarmUpRounds > 0)
        {
            afterWarmUp.push_back(fNowMb);
            committedAfterWarmUp.push_back(fNowCommittedMb);
        }
        printf("round %d at %lu s: %s; keys %ld, looks %ld, sizes %ld, Alt+Enter trips %ld, minimise/restore "
               "%ld, "
               "device changes %ld; resident %.1f MB, committed %.1f MB\n",
               nRound, static_cast<unsigned long>((GetTickCount() - dwStart) / 1000),
               bWell ? "well" : "FAILED", counts.keys, counts.looks, counts.sizes, counts.fullscreenTrips,
               counts.minimises, counts.deviceChanges, fNowMb, fNowCommittedMb);
        fflush(stdout);
    }
    const double fEndMb = ResidentMb();
    const double fEndCommittedMb = CommittedMb();

    DWORD dwExitCode = 0xDEAD;
    bool bEnded = false;
    if (program.IsRunning())
    {
        bEnded = program.Close(&dwExitCode);
    }
    else
    {
        bEnded = program.WaitForExit(0, &dwExitCode);
    }
    ProxyReport report = run.ReadReport();
    testing::AssertionResult clean = ReportIsClean(report);

    printf("\nsoak summary after %d rounds in %lu s\n", nRound,
           static_cast<unsigned long>((GetTickCount() - dwStart) / 1000));
    printf("  key presses %ld (%d keys, %d presses each, auto-repeats included)\n", counts.keys,
           static_cast<int>(sizeof(SCENE_KEYS) / sizeof(SCENE_KEYS[0])), PRESSES_PER_KEY);
    printf("  Texture looks %ld, window sizes %ld, Alt+Enter round trips %ld, minimise/restore %ld, "
           "device changes %ld\n",
           counts.looks, counts.sizes, counts.fullscreenTrips, counts.minimises, counts.deviceChanges);
    printf("  client sizes asked for: %dx%d to %dx%d; reached: %dx%d to %dx%d\n", SMALLEST_ASKED.width,
           SMALLEST_ASKED.height, LARGEST_ASKED.width, LARGEST_ASKED.height, smallest.width, smallest.height,
           largest.width, largest.height);
    printf("  picture changed after the checked keys: %s (%ld checks)\n",
           bPictureAlwaysChanged ? "every time" : "NO", counts.pictureChecks);
    printf("  window answered within %lu s: %s\n", static_cast<unsigned long>(ANSWER_TIMEOUT_MS / 1000),
           bAlwaysAnswered ? "every time" : "NO");
    char strAllowed[32] = "";
    snprintf(strAllowed, sizeof(strAllowed), "allowed %+.0f", ALLOWED_GROWTH_MB);
    const bool bMemoryWell = PrintGrowth("committed memory", fStartCommittedMb, fEndCommittedMb,
                                         committedAfterWarmUp, nWarmUpRounds, strAllowed);
    PrintGrowth("resident memory", fStartMb, fEndMb, afterWarmUp, nWarmUpRounds, "not judged");
    printf("  exit code: %s%lu\n", bEnded ? "" : "none, the program did not end; ",
           static_cast<unsigned long>(dwExitCode));
    printf("  proxy report: %s\n",
           clean ? "no call Windows rejects, every object released to zero" : "PROBLEMS");
    if (!clean)
    {
        printf("%s\n", clean.message());
    }
    if (!failure.empty())
    {
        printf("  failure: %s\n", failure.c_str());
    }
    if (process)
    {
        CloseHandle(process);
    }
    const bool bPassed = failure.empty() && bEnded && dwExitCode == 0 && clean && bMemoryWell;
    printf("soak %s\n", bPassed ? "passed" : "FAILED");
    return bPassed ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    DWORD dwSeconds = 180;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        long nValue = strtol(argv[i + 1], NULL, 10);
        if (strcmp(argv[i], "--minutes") == 0 && nValue >= 1 && nValue <= 60)
        {
            dwSeconds = static_cast<DWORD>(nValue) * 60;
        }
        else if (strcmp(argv[i], "--seconds") == 0 && nValue >= 1 && nValue <= 3600)
        {
            dwSeconds = static_cast<DWORD>(nValue);
        }
        else
        {
            printf("usage: soak_driver.exe [--minutes 1..60 | --seconds 1..3600]\n");
            return 2;
        }
    }
    CSoak soak(dwSeconds);
    return soak.Run();
}
