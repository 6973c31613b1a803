// Starting a process with UTF-8 text: the command line, the program's path,
// the folder and the environment reach the platform through CreateProcessW,
// so a test can hand the program paths and an APPDATA of any language. The
// arguments are those of CreateProcessA, so that a call of it becomes a call
// of this by its name alone.
#pragma once

#include <windows.h>

// pEnvironment, when not NULL, is a block of UTF-8 "NAME=value" entries, each
// ended by a zero, and one more zero at the end; CREATE_UNICODE_ENVIRONMENT
// is added to dwFlags for its wide copy. False, with the last error, when a
// text is not UTF-8 (ERROR_INVALID_PARAMETER) or the platform refuses the
// start.
BOOL CreateProcessUtf8(const char* strProgram, char* strCommandLine, SECURITY_ATTRIBUTES* pProcessAttributes,
                       SECURITY_ATTRIBUTES* pThreadAttributes, BOOL bInheritHandles, DWORD dwFlags,
                       void* pEnvironment, const char* strFolder, STARTUPINFOA* pStartupInfo,
                       PROCESS_INFORMATION* pProcessInfo);
