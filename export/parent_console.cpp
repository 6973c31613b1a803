// Writing to the starter's console from a window program: the inherited
// standard handles first, since a redirection in the shell or a test's pipe
// arrives there and attaching would bypass it; the parent's console only
// when those are missing or dead. The text is UTF-8 where it names a file:
// a pipe or a file gets those bytes as they are, a console the characters,
// which it would otherwise read in its own code page.
#include "export/parent_console.h"

#include <windows.h>

#include <string.h>
#include <vector>

#include "files/file_names.h"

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

// The same for a console, as characters. A text that is not UTF-8 (none
// of the program's own) goes as bytes, as it always did.
bool WriteAllToConsole(HANDLE hConsole, const char* strText)
{
    std::vector<wchar_t> wide(strlen(strText) + 1);
    if (!Utf8ToWide(strText, wide.data(), wide.size()))
    {
        return WriteAll(hConsole, strText);
    }
    const wchar_t* pLeft = wide.data();
    DWORD dwLeft = static_cast<DWORD>(wcslen(pLeft));
    bool bWroteAny = false;
    while (dwLeft > 0)
    {
        DWORD dwWritten = 0;
        if (!WriteConsoleW(hConsole, pLeft, dwLeft, &dwWritten, NULL) || dwWritten == 0)
        {
            break;
        }
        bWroteAny = true;
        pLeft += dwWritten;
        dwLeft -= dwWritten;
    }
    return bWroteAny;
}

bool IsConsole(HANDLE hOutput)
{
    DWORD dwMode = 0;
    return GetConsoleMode(hOutput, &dwMode) != FALSE;
}

bool WriteText(HANDLE hOutput, const char* strText)
{
    return IsConsole(hOutput) ? WriteAllToConsole(hOutput, strText) : WriteAll(hOutput, strText);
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
    if (IsUsableHandle(hStandard) && WriteText(hStandard, strText))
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
    const HANDLE hConsole = CreateFileUtf8("CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, 0);
    if (hConsole != INVALID_HANDLE_VALUE)
    {
        WriteText(hConsole, strText);
        CloseHandle(hConsole);
    }
}
