/*
 * Converts a caller's UTF-8 texts to UTF-16 and starts a process with them through the wide API.
 * CreateProcessUtf8 runs its single texts through OptionalWideOf, which keeps a null pointer null,
 * and measures the environment with BlockLength so that WideOf can convert it whole, inner zeros
 * included. The converted texts live in local vectors, and the start has to happen while these
 * exist. One failed conversion ends the call before a process is started.
 */
#include "tests/support/e2e/process_utf8.h"

#include <string.h>
#include <string>
#include <vector>

#include "files/file_names.h"

namespace
{

// The wide form of a UTF-8 text of length bytes, which may hold zeros.
bool WideOf(const char* pText, size_t length, std::vector<wchar_t>* pWide)
{
    pWide->clear();
    // MultiByteToWideChar fails on a length of zero, so an empty text is answered here as a lone
    // terminator.
    if (length == 0)
    {
        pWide->push_back(L'\0');
        return true;
    }
    // This first call measures the result. MB_ERR_INVALID_CHARS makes malformed UTF-8 fail with 0
    // instead of being replaced.
    const int nUnits =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, pText, static_cast<int>(length), NULL, 0);
    if (nUnits <= 0)
    {
        return false;
    }
    // A conversion with an explicit length adds no terminator, so the extra element supplies it:
    // two bytes that encode one unit give a vector of two.
    pWide->resize(static_cast<size_t>(nUnits) + 1, L'\0');
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, pText, static_cast<int>(length), pWide->data(),
                               nUnits) == nUnits;
}

// The wide form of a NUL-terminated text, or NULL for none.
bool OptionalWideOf(const char* strText, std::vector<wchar_t>* pWide, const wchar_t** ppWide)
{
    *ppWide = NULL;
    if (strText == NULL)
    {
        return true;
    }
    if (!WideOf(strText, strlen(strText), pWide))
    {
        return false;
    }
    *ppWide = pWide->data();
    return true;
}

// The length of an environment block, its closing zero included.
size_t BlockLength(const char* pBlock)
{
    const char* p = pBlock;
    // For "A=1", zero, "B=2", zero, zero, p moves by 4 twice and the result is 9. An empty block
    // gives 1.
    while (*p != '\0')
    {
        p += strlen(p) + 1;
    }
    return static_cast<size_t>(p - pBlock) + 1;
}

} // namespace

BOOL CreateProcessUtf8(const char* strProgram, char* strCommandLine, SECURITY_ATTRIBUTES* pProcessAttributes,
                       SECURITY_ATTRIBUTES* pThreadAttributes, BOOL bInheritHandles, DWORD dwFlags,
                       void* pEnvironment, const char* strFolder, STARTUPINFOA* pStartupInfo,
                       PROCESS_INFORMATION* pProcessInfo)
{
    std::vector<wchar_t> program, commandLine, folder, environment, desktop, title;
    const wchar_t *pProgram = NULL, *pCommandLine = NULL, *pFolder = NULL, *pDesktop = NULL, *pTitle = NULL;
    bool bConverted = OptionalWideOf(strProgram, &program, &pProgram) &&
                      OptionalWideOf(strCommandLine, &commandLine, &pCommandLine) &&
                      OptionalWideOf(strFolder, &folder, &pFolder) &&
                      OptionalWideOf(pStartupInfo->lpDesktop, &desktop, &pDesktop) &&
                      OptionalWideOf(pStartupInfo->lpTitle, &title, &pTitle);
    if (bConverted && pEnvironment != NULL)
    {
        const char* pBlock = static_cast<const char*>(pEnvironment);
        bConverted = WideOf(pBlock, BlockLength(pBlock), &environment);
        dwFlags |= CREATE_UNICODE_ENVIRONMENT;
    }
    if (!bConverted)
    {
        // Set after the conversions, so it replaces whatever error they left.
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    STARTUPINFOW startupInfo = {};
    startupInfo.cb = sizeof(startupInfo);
    startupInfo.lpDesktop = const_cast<wchar_t*>(pDesktop);
    startupInfo.lpTitle = const_cast<wchar_t*>(pTitle);
    startupInfo.dwX = pStartupInfo->dwX;
    startupInfo.dwY = pStartupInfo->dwY;
    startupInfo.dwXSize = pStartupInfo->dwXSize;
    startupInfo.dwYSize = pStartupInfo->dwYSize;
    startupInfo.dwXCountChars = pStartupInfo->dwXCountChars;
    startupInfo.dwYCountChars = pStartupInfo->dwYCountChars;
    startupInfo.dwFillAttribute = pStartupInfo->dwFillAttribute;
    startupInfo.dwFlags = pStartupInfo->dwFlags;
    startupInfo.wShowWindow = pStartupInfo->wShowWindow;
    startupInfo.hStdInput = pStartupInfo->hStdInput;
    startupInfo.hStdOutput = pStartupInfo->hStdOutput;
    startupInfo.hStdError = pStartupInfo->hStdError;
    // CreateProcessW may write into the command line, so it gets the writable vector, and the
    // caller's own text stays unchanged.
    return CreateProcessW(pProgram, pCommandLine ? commandLine.data() : NULL, pProcessAttributes,
                          pThreadAttributes, bInheritHandles, dwFlags,
                          pEnvironment ? environment.data() : NULL, pFolder, &startupInfo, pProcessInfo);
}
