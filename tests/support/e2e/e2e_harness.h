// Starts the built program, drives it from outside as a user would (posted
// keys and commands through its own message loop and accelerators, real input
// for key chords and clicks) and reads back what it shows: its windows, their
// controls and the pixels on the screen.
#pragma once

#include <windows.h>

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/support/temporary_folder.h"

// The program the build made. Only the test programs are told its path, so
// it reaches the harness through default arguments evaluated in them.
#ifdef TESSALY_EXE_PATH
#define E2E_BUILT_PROGRAM TESSALY_EXE_PATH
#else
#define E2E_BUILT_PROGRAM ""
#endif

namespace e2e
{

// Generous bounds for waits that normally end within a fraction of a second;
// a slow, shared machine must not turn them into failures.
const DWORD START_TIMEOUT_MS = 30000;
const DWORD PICTURE_TIMEOUT_MS = 15000;
const DWORD EXIT_TIMEOUT_MS = 15000;

// Window classes: the program's main window, dialogs and message boxes, and
// the platform's popup menus.
extern const char* const MAIN_WINDOW_CLASS;
extern const char* const DIALOG_CLASS;
extern const char* const POPUP_MENU_CLASS;
// The user's files under APPDATA, the last session's file in them and the
// settings line of the start values.
extern const char* const USER_FILES_FOLDER;
extern const char* const SESSION_FILE;
extern const char* const START_SETTINGS_LINE;

// A rectangle of the screen as it was at one moment, one 0x00RRGGBB value per
// pixel, top row first.
class CScreenImage
{
public:
    // The client area of the window as the screen shows it.
    bool CaptureClient(HWND hWnd);
    bool CaptureScreen(const RECT& rcScreen);

    int Width() const { return width; }
    int Height() const { return height; }
    bool IsEmpty() const { return pixels.empty(); }
    DWORD Pixel(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // The image's own rectangle, for whole-image comparisons.
    RECT Bounds() const;
    bool SaveBmp(const char* strPath) const;

private:
    int width = 0;
    int height = 0;
    std::vector<DWORD> pixels;
};

inline BYTE Red(DWORD dwColour)
{
    return static_cast<BYTE>(dwColour >> 16);
}
inline BYTE Green(DWORD dwColour)
{
    return static_cast<BYTE>(dwColour >> 8);
}
inline BYTE Blue(DWORD dwColour)
{
    return static_cast<BYTE>(dwColour);
}
inline bool IsBlack(DWORD dwColour)
{
    return (dwColour & 0xFFFFFF) == 0;
}

// The overlay's two text colours, 0xFFFF00 and 0xFFFFA0, where a glyph covers
// the pixel (nearly) fully. Neither can be mistaken for a pixel of the scene:
// its grey, teal and brown looks never have red and green both that high with
// blue that low.
inline bool IsOverlayYellow(DWORD dwColour)
{
    return Red(dwColour) >= 240 && Green(dwColour) >= 240 && Blue(dwColour) <= 80;
}
inline bool IsOverlayPaleYellow(DWORD dwColour)
{
    return Red(dwColour) >= 240 && Green(dwColour) >= 240 && Blue(dwColour) >= 130 && Blue(dwColour) <= 190;
}

typedef std::function<bool(DWORD)> PixelTest;

// Pixels of rc (clipped to the image) that pass the test.
int CountPixels(const CScreenImage& image, const RECT& rc, const PixelTest& test);
double FractionOfPixels(const CScreenImage& image, const RECT& rc, const PixelTest& test);
// Pixels of rc that differ between two images of the same size.
int CountDifferences(const CScreenImage& first, const CScreenImage& second, const RECT& rc);
bool SameInRect(const CScreenImage& first, const CScreenImage& second, const RECT& rc);
// Mean of each channel over rc.
void MeanColour(const CScreenImage& image, const RECT& rc, double* pRed, double* pGreen, double* pBlue);

// One running instance of the program. Every instance is ended by its
// destructor at the latest: WM_CLOSE first, then TerminateProcess.
//
// Each start gets a new folder of its own as APPDATA, where the program
// keeps the user's files, removed once the program has ended: no test sees
// what another left there. It holds only the last session of a program
// that ended at the start values (Tessaly\session.txt), so every program
// starts at the start values without a word about its last session. A test
// that wants a program to find what an earlier one left, or nothing at all,
// gives its own APPDATA through SetEnvironment. Wine, unlike with WINEDLLOVERRIDES, leaves an
// APPDATA of the environment block as it is: the program sees it.
class CProgramUnderTest
{
public:
    CProgramUnderTest() = default;
    ~CProgramUnderTest();
    CProgramUnderTest(const CProgramUnderTest&) = delete;
    CProgramUnderTest& operator=(const CProgramUnderTest&) = delete;

    // Variables ("NAME=value", UTF-8) that every later Start gives the
    // program on top of the test's own environment, replacing those of the
    // same name.
    void SetEnvironment(const std::vector<std::string>& variables) { environment = variables; }
    // The APPDATA the running program was given: its own new folder, or
    // the test's.
    const std::string& ApplicationData() const { return applicationData; }

    // Starts the program and waits for its visible main window.
    testing::AssertionResult Start(const char* strProgram = E2E_BUILT_PROGRAM);
    // Starts the program and returns at once, for a program that may end
    // before it shows a window. The program inherits the test program's
    // environment; under Wine that is the only way to hand it a WINE...
    // variable such as WINEDLLOVERRIDES, which Wine sets in a new process
    // from its parent's Unix environment whatever the Windows one says.
    testing::AssertionResult Launch(const char* strProgram = E2E_BUILT_PROGRAM);
    // Start, then wait until the first frame shows the overlay.
    testing::AssertionResult StartAndWaitForFirstFrame(const char* strProgram = E2E_BUILT_PROGRAM);

    HWND Window() const { return mainWindow; }
    DWORD ProcessId() const { return processInfo.dwProcessId; }
    // Whether the program still runs. The first call that finds it ended by
    // a crash fails the test with the crash named, and every wait of the
    // harness for the program ends as soon as it has ended.
    bool IsRunning() const;

    // A key press as the program's loop receives it from the queue:
    // WM_KEYDOWN then WM_KEYUP, both posted, through its accelerators.
    void PostKey(UINT vk) const;
    void PostCommand(UINT uCommand) const;
    void PostToWindow(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0) const;
    // A chord as real keyboard input (the accelerator table sees the Alt key
    // only in the keyboard state, which posted messages do not change). The
    // main window is brought to the foreground first.
    bool PressChord(UINT vkModifier, UINT vk) const;
    // A key, with a modifier held unless vkModifier is 0, typed on the
    // display's keyboard: under Wine through the X server (xdotool's XTEST
    // input), so the program gets the key as from a user's keyboard, the X
    // server's focus handling included, which SendInput, going straight into
    // Wine's queues, leaves out; on Windows by SendInput. The main window is
    // brought to the foreground first, and under Wine the keys of an earlier
    // call are let go first. Returns once the input is on its way, not when
    // it has been handled.
    bool TypeOnTheKeyboard(UINT vkModifier, UINT vk) const;
    // The program's thread is in the platform's menu mode (a menu of the
    // window is tracked, with or without an open popup).
    bool InMenuMode() const;
    bool WaitForMenuMode(bool bInMenuMode, DWORD dwTimeoutMs) const;
    // A real click of the right mouse button at a client position.
    bool RightClick(int xClient, int yClient) const;

    // Returns once the program's thread has answered a few sent messages:
    // it is not hung. That does not show that messages posted before have
    // been handled, since a sent message overtakes posted ones and the
    // platform may deliver it inside a handler; wait for what the posted
    // message does instead (or for a later posted message's effect).
    bool Sync() const;

    // A drag of the frame as the platform's sizing loop makes it: the start
    // of the loop, the window moved (x, y) or sized to a client area of that
    // size (by uFlags: SWP_NOMOVE or SWP_NOSIZE), the end of the loop. The
    // end's reset may still be under way when this returns.
    void DragFrameTo(int x, int y, int nClientWidth, int nClientHeight, UINT uFlags) const;

    // WM_CLOSE to the main window, then wait for the process to end.
    bool Close(DWORD* pdwExitCode);
    bool WaitForExit(DWORD dwTimeoutMs, DWORD* pdwExitCode);
    // Seconds of processor time the program's main thread has used so far.
    double MainThreadCpuSeconds() const;

    // A visible top-level window of the program with this class (and caption
    // when strTitle is not NULL), or NULL.
    HWND FindOwnWindow(const char* strClass, const char* strTitle) const;
    // Every such window, in the platform's order.
    std::vector<HWND> FindOwnWindows(const char* strClass, const char* strTitle) const;
    HWND WaitForOwnWindow(const char* strClass, const char* strTitle, DWORD dwTimeoutMs) const;
    // Caption and text of every message box the program shows, for failure
    // messages.
    std::string DescribeMessageBoxes() const;
    // The main window's state (visible, iconic, enabled), whether a dialog
    // of the program exists hidden, and the boxes shown: what a program that
    // shows no awaited dialog looks like.
    std::string DescribeWindows() const;

    // The client area as it is now.
    CScreenImage Capture() const;
    // Captures until the test passes or the time is up; returns the last one.
    CScreenImage WaitForPicture(const std::function<bool(const CScreenImage&)>& test,
                                DWORD dwTimeoutMs = PICTURE_TIMEOUT_MS) const;
    // Captures until rc differs from baseline and two captures in a row agree
    // in rc (the new picture has settled); returns the last capture.
    CScreenImage WaitForChange(const CScreenImage& baseline, const RECT& rc,
                               DWORD dwTimeoutMs = PICTURE_TIMEOUT_MS) const;
    // Captures until rc equals that of target; returns the last capture.
    CScreenImage WaitForSame(const CScreenImage& target, const RECT& rc,
                             DWORD dwTimeoutMs = PICTURE_TIMEOUT_MS) const;
    // Captures until two captures in a row agree in rc.
    CScreenImage WaitForStable(const RECT& rc, DWORD dwTimeoutMs = PICTURE_TIMEOUT_MS) const;

    // Ends the program if it still runs and forgets it.
    void End();

private:
    // A crashed program's crash, as the test's failure (once), or its exit
    // code, for the message of a start that ended too soon.
    void NameCrash() const;
    std::string DescribeEnd() const;

    PROCESS_INFORMATION processInfo = {};
    std::string programPath;
    mutable bool crashNamed = false;
    HANDLE endWithTest = NULL; // job object that ends the program with the test program
    HWND mainWindow = NULL;
    std::vector<std::string> environment;
    std::string applicationData;
    // The folder made for this start when the test gave no APPDATA.
    std::string ownApplicationData;
};

// What a program run to its end wrote and returned.
struct ProgramRun
{
    DWORD exitCode = 0;
    std::string standardOutput;
    std::string standardError;
};

// Runs the program with strArguments after its quoted path, as a shell would
// start it with its output redirected: standard output and standard error
// each a pipe of its own, read while it runs, standard input the NUL device.
// Waits for the process itself to end, not for its pipes: what a process it
// started still holds open is not waited for. One still running after
// dwTimeoutMs is ended, and the run fails; so does a run that crashed, with
// the crash named. Like a started program it gets an APPDATA folder of its
// own unless variables give one; variables are added to the test's
// environment as SetEnvironment's are. The arguments, like every path here,
// are UTF-8.
testing::AssertionResult RunToExit(const std::string& strArguments, ProgramRun* pRun, DWORD dwTimeoutMs,
                                   const char* strProgram = E2E_BUILT_PROGRAM,
                                   const std::vector<std::string>& variables = {});

// How a program (any path of it) ended when its exit code is a status of the
// system's making: "tessaly.exe crashed: exception 0xC0000005 (access
// violation)", or "... could not start: status 0xC0000135 (...)" when the
// loader refused it; "" for any other exit code.
std::string DescribeCrash(const std::string& strProgram, DWORD dwExitCode);

// What one start of a process hands the platform: the arguments of
// CreateProcessUtf8 that the harness uses.
struct ProcessStart
{
    const char* program = NULL; // NULL: the command line's first word
    char* commandLine = NULL;
    BOOL inheritHandles = FALSE;
    DWORD flags = 0;
    void* environment = NULL;  // NULL: the test's own
    const char* folder = NULL; // NULL: the test's own
    STARTUPINFOA* startupInfo = NULL;
};
typedef BOOL (*ProcessStartTry)(const ProcessStart& start, PROCESS_INFORMATION* pProcess);
// One try, the platform's: CreateProcessUtf8.
BOOL TryToStartProcess(const ProcessStart& start, PROCESS_INFORMATION* pProcess);
// Every process the harness starts is started by tries of this kind, made
// again once when one fails with an error that a loaded machine gives now
// and then (ERROR_INTERNAL_ERROR, ERROR_NOT_ENOUGH_MEMORY, ...). A test of
// the harness puts another try in the platform's place, and back; returns
// the one before.
ProcessStartTry SetProcessStartTry(ProcessStartTry pTry);

// The Windows path, as UTF-8, of a program given by its Unix path (under
// Wine) or its Windows path.
std::string WindowsPath(const char* strPath);
// Whether the tests run under Wine rather than on Windows.
bool RunsUnderWine();
// Waits until the window's rectangle is rcExpected; false when it is not by
// then.
bool WaitForWindowRect(HWND hWnd, const RECT& rcExpected, DWORD dwTimeoutMs);
// Puts the cursor at pt and waits until the system reads it back there; false
// when it is not there by the time.
bool PlaceCursor(POINT pt);
// Text of a window, read through WM_GETTEXT (works across processes).
std::string WindowText(HWND hWnd);
// Entries of a combo box of another process.
std::vector<std::string> ComboEntries(HWND hCombo);
int ComboSelection(HWND hCombo);
// Clicks a button of another program's dialog or message box and waits
// until the window is gone; false when it is still there after the time.
bool PressButtonAndWaitUntilGone(HWND hDialog, int nButton, DWORD dwTimeoutMs);
// A synchronous message with a timeout, so a hung program fails the test
// instead of hanging it.
LRESULT SendWithTimeout(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

// Saves the last picture of a failing test next to the test program, named
// after the test, so the failure can be looked at.
void SaveOnFailure(const CScreenImage& image);

} // namespace e2e
