// A small program that the harness's own tests start in Tessaly's place: it
// misbehaves as they ask through HARNESS_HELPER_ACTION, read from its
// environment so that every way of starting a program can ask it.
//   crash            writes a line, then writes through a null pointer
//   crash-leaving-sleeper
//                    starts a copy of itself that sleeps holding the same
//                    standard handles, writes a line, then crashes
//   sleep            sleeps for longer than any test waits
//   write            writes WRITE_BYTES to standard output and a line to
//                    standard error, then ends at once
//   (none)           ends at once with 0
#include <windows.h>

#include <stdio.h>
#include <string.h>

namespace
{

const char ACTION_VARIABLE[] = "HARNESS_HELPER_ACTION";
// Far longer than a test waits for anything: a harness that waits for the
// sleeper fails its test by the test's own bound.
const DWORD SLEEP_MS = 10 * 60 * 1000;
// Many times what a pipe holds, so the reader is still at work when the
// program ends.
const int WRITE_BYTES = 1 << 20;

int Crash()
{
    printf("crashing now\n");
    fflush(stdout);
    // Volatile both: the compiler can neither see that the pointer is null
    // (and make the write a trap of another kind) nor leave the write out.
    volatile int* volatile pNowhere = NULL;
    *pNowhere = 1;
    return 0;
}

int CrashLeavingSleeper()
{
    char strSelf[MAX_PATH] = "";
    if (!GetModuleFileNameA(NULL, strSelf, sizeof(strSelf)))
    {
        return 2;
    }
    char strCommand[MAX_PATH + 4] = "";
    snprintf(strCommand, sizeof(strCommand), "\"%s\"", strSelf);
    SetEnvironmentVariableA(ACTION_VARIABLE, "sleep");
    STARTUPINFOA startupInfo = {};
    startupInfo.cb = sizeof(startupInfo);
    startupInfo.dwFlags = STARTF_USESTDHANDLES;
    startupInfo.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startupInfo.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startupInfo.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION sleeper = {};
    if (!CreateProcessA(NULL, strCommand, NULL, NULL, TRUE, 0, NULL, NULL, &startupInfo, &sleeper))
    {
        fprintf(stderr, "cannot start the sleeper (error %lu)\n", GetLastError());
        return 2;
    }
    CloseHandle(sleeper.hThread);
    CloseHandle(sleeper.hProcess);
    printf("sleeper started\n");
    return Crash();
}

int SleepLong()
{
    Sleep(SLEEP_MS);
    return 0;
}

int Write()
{
    static char block[4096];
    memset(block, 'x', sizeof(block));
    for (int nWritten = 0; nWritten < WRITE_BYTES; nWritten += static_cast<int>(sizeof(block)))
    {
        fwrite(block, 1, sizeof(block), stdout);
    }
    fflush(stdout);
    // Past the C runtime's text mode, which would make the end "\r\n".
    const char strLine[] = "written\n";
    DWORD dwWritten = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), strLine, sizeof(strLine) - 1, &dwWritten, NULL);
    return 0;
}

struct Action
{
    const char* strName;
    int (*pRun)();
};

const Action ACTIONS[] = {
    {"crash", Crash},
    {"crash-leaving-sleeper", CrashLeavingSleeper},
    {"sleep", SleepLong},
    {"write", Write},
};

} // namespace

int main()
{
    char strAction[64] = "";
    GetEnvironmentVariableA(ACTION_VARIABLE, strAction, sizeof(strAction));
    for (const Action& action : ACTIONS)
    {
        if (strcmp(strAction, action.strName) == 0)
        {
            return action.pRun();
        }
    }
    return 0;
}
