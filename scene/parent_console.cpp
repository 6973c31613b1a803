// Writing to the starter's console from a window program: the inherited
// standard handles first, since a redirection in the shell or a test's pipe
// arrives there and attaching would bypass it; the parent's console only
// when those are missing or dead.
#include "scene/parent_console.h"

#include <windows.h>

#include <string.h>

namespace
{

// False when not a byte could be written, so that another way may be tried
// without writing anything twice.
bool WriteAll(HANDLE hOutput, const char* strText)
{
    DWORD dwLeft = static_cast<DWORD>(strlen(strText));
    bool bWroteAny = false;
    while (dwLeft > 0)
    {
        DWORD dwWritten = 0;
        if (!WriteFile(hOutput, strText, dwLeft, &dwWritten, NULL) || dwWritten == 0)
        {
            break;
        }
        bWroteAny = true;
        strText += dwWritten;
        dwLeft -= dwWritten;
    }
    return bWroteAny;
}

// A window program started from a console without redirection may hold the
// parent's handle values, which mean nothing in this process.
bool IsUsableHandle(HANDLE hOutput)
{
    return hOutput != NULL && hOutput != INVALID_HANDLE_VALUE && GetFileType(hOutput) != FILE_TYPE_UNKNOWN;
}

} // namespace

void WriteToParentConsole(bool bError, const char* strText)
{
    if (strText == NULL || *strText == '\0')
    {
        return;
    }
    const HANDLE hStandard = GetStdHandle(bError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (IsUsableHandle(hStandard) && WriteAll(hStandard, strText))
    {
        return;
    }
    // ERROR_ACCESS_DENIED: already attached to a console, which will do.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED)
    {
        return;
    }
    // The standard handles are not brought up to date by attaching on
    // every version of Windows; the console's own output always is there.
    const HANDLE hConsole = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
    if (hConsole != INVALID_HANDLE_VALUE)
    {
        WriteAll(hConsole, strText);
        CloseHandle(hConsole);
    }
}
