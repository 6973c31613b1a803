// Times the program's start-up as a user meets it: from CreateProcess to the
// first frame on the screen (the overlay's statistics line drawn), for the
// built tessaly.exe or the one named on the command line. Each run ends the
// program through its window and checks its exit code. Prints the median.
#include <windows.h>

#include <algorithm>
#include <stdio.h>
#include <vector>

#include "bench/bench_clock.h"
#include "tests/support/e2e/e2e_harness.h"

namespace
{

const int RUNS = 9;
const DWORD POLL_MS = 2;
const DWORD TIMEOUT_MS = 30000;
// The statistics line, and how many of its pixels the overlay's yellow
// covers once the first frame is there.
const RECT FIRST_LINE = {0, 0, 200, 20};
const int FIRST_LINE_PIXELS = 20;

// Seconds from CreateProcess to the first frame, or a negative number.
double TimeOneStart(const char* strProgram)
{
    e2e::CProgramUnderTest program;
    const double start = Seconds();
    if (!program.Launch(strProgram))
    {
        return -1.0;
    }
    while ((Seconds() - start) * 1000.0 < TIMEOUT_MS && program.IsRunning())
    {
        HWND hWnd = program.FindOwnWindow(e2e::MAIN_WINDOW_CLASS, NULL);
        e2e::CScreenImage image;
        if (hWnd && image.CaptureClient(hWnd) && image.Width() >= FIRST_LINE.right &&
            e2e::CountPixels(image, FIRST_LINE, e2e::IsOverlayYellow) > FIRST_LINE_PIXELS)
        {
            const double seconds = Seconds() - start;
            // FindOwnWindow does not hand the window to the program object.
            PostMessageA(hWnd, WM_CLOSE, 0, 0);
            DWORD dwExitCode = 1;
            return program.WaitForExit(e2e::EXIT_TIMEOUT_MS, &dwExitCode) && dwExitCode == 0 ? seconds : -2.0;
        }
        Sleep(POLL_MS);
    }
    return -1.0;
}

} // namespace

int main(int argc, char** argv)
{
    const char* strProgram = argc > 1 ? argv[1] : TESSALY_EXE_PATH;
    std::vector<double> times;
    for (int i = 0; i < RUNS; i++)
    {
        const double seconds = TimeOneStart(strProgram);
        if (seconds < 0.0)
        {
            fprintf(stderr, "run %d: %s\n", i + 1,
                    seconds < -1.5 ? "the program did not end with code 0" : "no first frame");
            return 1;
        }
        times.push_back(seconds * 1000.0);
    }
    std::sort(times.begin(), times.end());
    printf("%s\n", strProgram);
    printf("%-52s %7.0f ms (%d runs, %.0f to %.0f)\n", "CreateProcess to the first frame, median",
           times[RUNS / 2], RUNS, times.front(), times.back());
    return 0;
}
