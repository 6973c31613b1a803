// The end-to-end harness: one running program, its windows and the screen.
#include "tests/support/e2e/e2e_harness.h"

#include <algorithm>
#include <atomic>
#include <ctype.h>
#include <iterator>
#include <memory>
#include <stdio.h>
#include <string.h>

#include "files/file_names.h"
#include "tests/support/e2e/process_utf8.h"

namespace e2e
{

const char* const MAIN_WINDOW_CLASS = "D3D Window";
const char* const DIALOG_CLASS = "#32770";
const char* const POPUP_MENU_CLASS = "#32768";
const char* const USER_FILES_FOLDER = "Tessaly";
const char* const SESSION_FILE = "session.txt";
const char* const START_SETTINGS_LINE =
    "tessaly look=stone scale=1 lacunarity=1.5 x=0 y=0 z=0 octaves=12345678 seamless=off";

namespace
{

// How often the picture is sampled while waiting for it to change.
const DWORD POLL_INTERVAL_MS = 20;
// Rounds through the program's queue that make sure a posted message has
// been taken off the queue and handled (see Sync).
const int SYNC_ROUNDS = 3;
const UINT SEND_TIMEOUT_MS = 10000;
const DWORD END_TIMEOUT_MS = 10000;
// The platform hands the foreground to the window, and the keys typed before
// reach the program, at the pace of a busy machine.
const DWORD FOREGROUND_TIMEOUT_MS = 15000;
const DWORD KEYBOARD_TIMEOUT_MS = 15000;
// Types on the X server's keyboard for the tests that need the keys as a
// user's keyboard gives them.
const char XDOTOOL_PATH[] = "/usr/bin/xdotool";

// Wine's own export that turns a Unix path into a Windows one; absent on
// Windows, where the build already hands over a Windows path.
typedef WCHAR*(CDECL* WineGetDosFileName)(LPCSTR);

struct WindowSearch
{
    DWORD dwProcessId;
    const char* strClass;
    const char* strTitle;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND hWnd, LPARAM lParam)
{
    WindowSearch* pSearch = reinterpret_cast<WindowSearch*>(lParam);
    DWORD dwProcessId = 0;
    GetWindowThreadProcessId(hWnd, &dwProcessId);
    if (dwProcessId != pSearch->dwProcessId || !IsWindowVisible(hWnd))
    {
        return TRUE;
    }
    char strClass[64] = "";
    GetClassNameA(hWnd, strClass, sizeof(strClass));
    if (lstrcmpiA(strClass, pSearch->strClass) != 0)
    {
        return TRUE;
    }
    if (pSearch->strTitle && WindowText(hWnd) != pSearch->strTitle)
    {
        return TRUE;
    }
    pSearch->found.push_back(hWnd);
    return TRUE;
}

std::vector<HWND> OwnWindows(DWORD dwProcessId, const char* strClass, const char* strTitle)
{
    WindowSearch search = {dwProcessId, strClass, strTitle, {}};
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

BOOL CALLBACK CollectChildText(HWND hWnd, LPARAM lParam)
{
    std::string* pText = reinterpret_cast<std::string*>(lParam);
    char strClass[64] = "";
    GetClassNameA(hWnd, strClass, sizeof(strClass));
    if (lstrcmpiA(strClass, "Static") == 0)
    {
        std::string strText = WindowText(hWnd);
        if (!strText.empty())
        {
            *pText += " [" + strText + "]";
        }
    }
    return TRUE;
}

LPARAM KeyParam(UINT vk, bool bUp)
{
    UINT uScan = MapVirtualKeyA(vk, MAPVK_VK_TO_VSC);
    LPARAM lParam = 1 | (static_cast<LPARAM>(uScan & 0xFF) << 16);
    switch (vk)
    {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        lParam |= 1 << 24; // extended key
        break;
    }
    if (bUp)
    {
        lParam |= static_cast<LPARAM>(0xC0000000u); // previous state down, being released
    }
    return lParam;
}

INPUT KeyInput(UINT vk, bool bUp)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = static_cast<WORD>(vk);
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = bUp ? KEYEVENTF_KEYUP : 0;
    return input;
}

// Errors that a start under load gives now and then, the program being
// sound: under Wine on a busy machine, starting a process right after
// another had ended failed once with ERROR_INTERNAL_ERROR. Such a start is
// tried once more, after a moment for the machine to catch its breath; any
// other error is the test's answer.
const DWORD TRANSIENT_START_ERRORS[] = {ERROR_INTERNAL_ERROR, ERROR_NOT_ENOUGH_MEMORY, ERROR_OUTOFMEMORY,
                                        ERROR_NO_SYSTEM_RESOURCES};
const int START_TRIES = 2;
const DWORD START_RETRY_PAUSE_MS = 200;

ProcessStartTry processStartTry = TryToStartProcess;

bool IsTransientStartError(DWORD dwError)
{
    return std::find(std::begin(TRANSIENT_START_ERRORS), std::end(TRANSIENT_START_ERRORS), dwError) !=
           std::end(TRANSIENT_START_ERRORS);
}

// Every start of a process goes through here; on failure *pdwError holds
// the last try's error.
bool StartProcess(const ProcessStart& start, PROCESS_INFORMATION* pProcess, DWORD* pdwError)
{
    for (int nTry = 1;; ++nTry)
    {
        *pProcess = PROCESS_INFORMATION();
        if (processStartTry(start, pProcess))
        {
            *pdwError = ERROR_SUCCESS;
            return true;
        }
        *pdwError = GetLastError();
        *pProcess = PROCESS_INFORMATION();
        if (nTry >= START_TRIES || !IsTransientStartError(*pdwError))
        {
            return false;
        }
        Sleep(START_RETRY_PAUSE_MS);
    }
}

// The NTSTATUS codes that a process ended by the system has as its exit
// code: its unhandled exception, or why the loader refused it.
struct EndStatus
{
    DWORD dwCode;
    const char* strEnd;
    const char* strName;
};

const char CRASHED[] = "crashed: exception";
const char NOT_STARTED[] = "could not start: status";

const EndStatus END_STATUSES[] = {
    {EXCEPTION_DATATYPE_MISALIGNMENT, CRASHED, "misaligned data"},
    {EXCEPTION_BREAKPOINT, CRASHED, "breakpoint"},
    {EXCEPTION_SINGLE_STEP, CRASHED, "single step"},
    {EXCEPTION_ACCESS_VIOLATION, CRASHED, "access violation"},
    {EXCEPTION_IN_PAGE_ERROR, CRASHED, "page that could not be read in"},
    {STATUS_NO_MEMORY, CRASHED, "out of memory"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, CRASHED, "illegal instruction"},
    {EXCEPTION_NONCONTINUABLE_EXCEPTION, CRASHED, "continued after a noncontinuable exception"},
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, CRASHED, "array bounds exceeded"},
    {EXCEPTION_FLT_DENORMAL_OPERAND, CRASHED, "floating-point denormal operand"},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, CRASHED, "floating-point division by zero"},
    {EXCEPTION_FLT_INEXACT_RESULT, CRASHED, "floating-point inexact result"},
    {EXCEPTION_FLT_INVALID_OPERATION, CRASHED, "floating-point invalid operation"},
    {EXCEPTION_FLT_OVERFLOW, CRASHED, "floating-point overflow"},
    {EXCEPTION_FLT_STACK_CHECK, CRASHED, "floating-point stack check"},
    {EXCEPTION_FLT_UNDERFLOW, CRASHED, "floating-point underflow"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, CRASHED, "integer division by zero"},
    {EXCEPTION_INT_OVERFLOW, CRASHED, "integer overflow"},
    {EXCEPTION_PRIV_INSTRUCTION, CRASHED, "privileged instruction"},
    {EXCEPTION_STACK_OVERFLOW, CRASHED, "stack overflow"},
    {0xC0000374, CRASHED, "heap corruption"},
    {0xC0000409, CRASHED, "stack buffer overrun"},
    {0xC0000420, CRASHED, "assertion failure"},
    {0xE06D7363, CRASHED, "C++ exception"},
    {0xC0000135, NOT_STARTED, "a DLL it imports was not found"},
    {0xC0000139, NOT_STARTED, "an entry point it imports was not found"},
    {0xC0000142, NOT_STARTED, "a DLL it imports failed to initialise"},
};

// The part of a path after its last folder.
std::string FileName(const std::string& strPath)
{
    const size_t nSlash = strPath.find_last_of("\\/");
    return nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1);
}

// The test's own environment with the variables added or replaced, as the
// block CreateProcessUtf8 takes: UTF-8 "NAME=value" entries, each ended by a
// zero, and one more zero at the end.
std::vector<char> EnvironmentBlock(const std::vector<std::string>& variables)
{
    std::vector<std::string> entries;
    wchar_t* pOwn = GetEnvironmentStringsW();
    for (const wchar_t* pEntry = pOwn; pEntry && *pEntry; pEntry += wcslen(pEntry) + 1)
    {
        std::vector<char> entry(3 * wcslen(pEntry) + 1);
        WideToUtf8(pEntry, entry.data(), entry.size());
        entries.push_back(entry.data());
    }
    if (pOwn)
    {
        FreeEnvironmentStringsW(pOwn);
    }
    for (const std::string& strVariable : variables)
    {
        // The name ends at the first '=' after the first character (Windows
        // keeps per-drive entries such as "=C:=C:\" whose name starts with one).
        size_t nNameEnd = strVariable.find('=', 1);
        std::string strName = strVariable.substr(0, nNameEnd);
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [&](const std::string& strEntry) {
                                         return strEntry.size() > strName.size() &&
                                                strEntry[strName.size()] == '=' &&
                                                lstrcmpiA(strEntry.substr(0, strName.size()).c_str(),
                                                          strName.c_str()) == 0;
                                     }),
                      entries.end());
        entries.push_back(strVariable);
    }
    std::vector<char> block;
    for (const std::string& strEntry : entries)
    {
        block.insert(block.end(), strEntry.begin(), strEntry.end());
        block.push_back('\0');
    }
    block.push_back('\0');
    return block;
}

// The value of the variable called strName among "NAME=value" entries, the
// last one winning as in EnvironmentBlock; false when none names it.
bool FindVariable(const std::vector<std::string>& variables, const char* strName, std::string* pValue)
{
    bool bFound = false;
    const size_t nameLength = strlen(strName);
    for (const std::string& strVariable : variables)
    {
        if (strVariable.size() > nameLength && strVariable[nameLength] == '=' &&
            lstrcmpiA(strVariable.substr(0, nameLength).c_str(), strName) == 0)
        {
            *pValue = strVariable.substr(nameLength + 1);
            bFound = true;
        }
    }
    return bFound;
}

// The user's files as a program leaves them that ended at the start
// values: it starts there again and has nothing to say about its last
// session, which would otherwise be a word on the message line of every
// test's first picture.
bool LeaveStartSession(const std::string& strApplicationData)
{
    const std::string strFolder = strApplicationData + "\\" + USER_FILES_FOLDER;
    const std::string strFile = strFolder + "\\" + SESSION_FILE;
    if (!CreateDirectoryUtf8(strFolder.c_str()))
    {
        return false;
    }
    HANDLE hFile = CreateFileUtf8(strFile.c_str(), GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        return false;
    }
    const std::string strLine = std::string(START_SETTINGS_LINE) + "\r\n";
    DWORD dwWritten = 0;
    const bool bWritten =
        WriteFile(hFile, strLine.data(), static_cast<DWORD>(strLine.size()), &dwWritten, NULL) &&
        dwWritten == strLine.size();
    CloseHandle(hFile);
    return bWritten;
}

// The X key names of the keys the tests type.
std::string KeySymName(UINT vk)
{
    switch (vk)
    {
    case VK_MENU:
        return "alt";
    case VK_CONTROL:
        return "ctrl";
    case VK_RETURN:
        return "Return";
    case VK_ESCAPE:
        return "Escape";
    case VK_SPACE:
        return "space";
    case VK_LEFT:
        return "Left";
    case VK_RIGHT:
        return "Right";
    case VK_UP:
        return "Up";
    case VK_DOWN:
        return "Down";
    }
    const char strKey[2] = {static_cast<char>(tolower(static_cast<int>(vk))), '\0'};
    return strKey;
}

bool ComeToFront(HWND hWnd)
{
    if (GetForegroundWindow() == hWnd)
    {
        return true;
    }
    SetForegroundWindow(hWnd);
    const DWORD dwStart = GetTickCount();
    while (GetForegroundWindow() != hWnd && IsWindow(hWnd) &&
           GetTickCount() - dwStart < FOREGROUND_TIMEOUT_MS)
    {
        Sleep(POLL_INTERVAL_MS);
    }
    return GetForegroundWindow() == hWnd;
}

// No key is held down on the display's keyboard, as far as the program has
// read it: the keys that an earlier xdotool typed have all been let go.
bool KeyboardAtRest()
{
    for (int vk = VK_BACK; vk <= VK_OEM_CLEAR; ++vk)
    {
        if (GetAsyncKeyState(vk) & 0x8000)
        {
            return false;
        }
    }
    return true;
}

} // namespace

// --- CScreenImage ---

bool CScreenImage::CaptureClient(HWND hWnd)
{
    RECT rcClient;
    if (!GetClientRect(hWnd, &rcClient))
    {
        return false;
    }
    POINT ptOrigin = {0, 0};
    ClientToScreen(hWnd, &ptOrigin);
    RECT rcScreen = {ptOrigin.x, ptOrigin.y, ptOrigin.x + rcClient.right, ptOrigin.y + rcClient.bottom};
    return CaptureScreen(rcScreen);
}

bool CScreenImage::CaptureScreen(const RECT& rcScreen)
{
    int nWidth = rcScreen.right - rcScreen.left;
    int nHeight = rcScreen.bottom - rcScreen.top;
    pixels.clear();
    width = height = 0;
    if (nWidth <= 0 || nHeight <= 0)
    {
        return false;
    }
    // The screen's device context shows what the X server shows, the
    // Direct3D frames included; a window's own device context would not.
    HDC hdcScreen = GetDC(NULL);
    HDC hdcMemory = CreateCompatibleDC(hdcScreen);
    BITMAPINFO bitmapInfo = {};
    bitmapInfo.bmiHeader.biSize = sizeof(bitmapInfo.bmiHeader);
    bitmapInfo.bmiHeader.biWidth = nWidth;
    bitmapInfo.bmiHeader.biHeight = -nHeight; // top row first
    bitmapInfo.bmiHeader.biPlanes = 1;
    bitmapInfo.bmiHeader.biBitCount = 32;
    bitmapInfo.bmiHeader.biCompression = BI_RGB;
    void* pBits = NULL;
    HBITMAP hBitmap = CreateDIBSection(hdcScreen, &bitmapInfo, DIB_RGB_COLORS, &pBits, NULL, 0);
    bool bCaptured = false;
    if (hBitmap && hdcMemory)
    {
        HGDIOBJ hOld = SelectObject(hdcMemory, hBitmap);
        bCaptured =
            BitBlt(hdcMemory, 0, 0, nWidth, nHeight, hdcScreen, rcScreen.left, rcScreen.top, SRCCOPY) != 0;
        GdiFlush();
        if (bCaptured)
        {
            const DWORD* pSource = static_cast<const DWORD*>(pBits);
            pixels.assign(pSource, pSource + static_cast<size_t>(nWidth) * nHeight);
            for (DWORD& dwPixel : pixels)
            {
                dwPixel &= 0xFFFFFF;
            }
            width = nWidth;
            height = nHeight;
        }
        SelectObject(hdcMemory, hOld);
    }
    if (hBitmap)
    {
        DeleteObject(hBitmap);
    }
    if (hdcMemory)
    {
        DeleteDC(hdcMemory);
    }
    ReleaseDC(NULL, hdcScreen);
    return bCaptured;
}

RECT CScreenImage::Bounds() const
{
    RECT rc = {0, 0, width, height};
    return rc;
}

bool CScreenImage::SaveBmp(const char* strPath) const
{
    if (pixels.empty())
    {
        return false;
    }
    FILE* pFile = fopen(strPath, "wb");
    if (!pFile)
    {
        return false;
    }
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = -height;
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    DWORD dwImageBytes = static_cast<DWORD>(pixels.size() * sizeof(DWORD));
    BITMAPFILEHEADER header = {};
    header.bfType = 0x4D42; // "BM"
    header.bfOffBits = sizeof(header) + sizeof(info);
    header.bfSize = header.bfOffBits + dwImageBytes;
    bool bWritten = fwrite(&header, sizeof(header), 1, pFile) == 1 &&
                    fwrite(&info, sizeof(info), 1, pFile) == 1 &&
                    fwrite(pixels.data(), dwImageBytes, 1, pFile) == 1;
    fclose(pFile);
    return bWritten;
}

// --- Picture helpers ---

namespace
{

RECT Clipped(const CScreenImage& image, const RECT& rc)
{
    RECT rcClipped = {std::max<LONG>(rc.left, 0), std::max<LONG>(rc.top, 0),
                      std::min<LONG>(rc.right, image.Width()), std::min<LONG>(rc.bottom, image.Height())};
    return rcClipped;
}

} // namespace

int CountPixels(const CScreenImage& image, const RECT& rc, const PixelTest& test)
{
    RECT rcClipped = Clipped(image, rc);
    int nCount = 0;
    for (int y = rcClipped.top; y < rcClipped.bottom; ++y)
    {
        for (int x = rcClipped.left; x < rcClipped.right; ++x)
        {
            if (test(image.Pixel(x, y)))
            {
                ++nCount;
            }
        }
    }
    return nCount;
}

double FractionOfPixels(const CScreenImage& image, const RECT& rc, const PixelTest& test)
{
    RECT rcClipped = Clipped(image, rc);
    int nArea = (rcClipped.right - rcClipped.left) * (rcClipped.bottom - rcClipped.top);
    if (rcClipped.right <= rcClipped.left || rcClipped.bottom <= rcClipped.top)
    {
        return 0.0;
    }
    return static_cast<double>(CountPixels(image, rcClipped, test)) / nArea;
}

int CountDifferences(const CScreenImage& first, const CScreenImage& second, const RECT& rc)
{
    if (first.Width() != second.Width() || first.Height() != second.Height())
    {
        return (rc.right - rc.left) * (rc.bottom - rc.top);
    }
    RECT rcClipped = Clipped(first, rc);
    int nCount = 0;
    for (int y = rcClipped.top; y < rcClipped.bottom; ++y)
    {
        for (int x = rcClipped.left; x < rcClipped.right; ++x)
        {
            if (first.Pixel(x, y) != second.Pixel(x, y))
            {
                ++nCount;
            }
        }
    }
    return nCount;
}

bool SameInRect(const CScreenImage& first, const CScreenImage& second, const RECT& rc)
{
    return !first.IsEmpty() && !second.IsEmpty() && CountDifferences(first, second, rc) == 0;
}

void MeanColour(const CScreenImage& image, const RECT& rc, double* pRed, double* pGreen, double* pBlue)
{
    RECT rcClipped = Clipped(image, rc);
    double fRed = 0.0, fGreen = 0.0, fBlue = 0.0;
    int nCount = 0;
    for (int y = rcClipped.top; y < rcClipped.bottom; ++y)
    {
        for (int x = rcClipped.left; x < rcClipped.right; ++x)
        {
            DWORD dwPixel = image.Pixel(x, y);
            fRed += Red(dwPixel);
            fGreen += Green(dwPixel);
            fBlue += Blue(dwPixel);
            ++nCount;
        }
    }
    if (nCount > 0)
    {
        fRed /= nCount;
        fGreen /= nCount;
        fBlue /= nCount;
    }
    *pRed = fRed;
    *pGreen = fGreen;
    *pBlue = fBlue;
}

bool RunsUnderWine()
{
    HMODULE hNtdll = GetModuleHandleA("ntdll.dll");
    return hNtdll && GetProcAddress(hNtdll, "wine_get_version") != NULL;
}

// --- Starting a process and how it ended ---

BOOL TryToStartProcess(const ProcessStart& start, PROCESS_INFORMATION* pProcess)
{
    return CreateProcessUtf8(start.program, start.commandLine, NULL, NULL, start.inheritHandles, start.flags,
                             start.environment, start.folder, start.startupInfo, pProcess);
}

ProcessStartTry SetProcessStartTry(ProcessStartTry pTry)
{
    const ProcessStartTry pBefore = processStartTry;
    processStartTry = pTry;
    return pBefore;
}

std::string DescribeCrash(const std::string& strProgram, DWORD dwExitCode)
{
    const char* strEnd = NULL;
    const char* strName = NULL;
    for (const EndStatus& status : END_STATUSES)
    {
        if (status.dwCode == dwExitCode)
        {
            strEnd = status.strEnd;
            strName = status.strName;
            break;
        }
    }
    // Any other code of the error severity is an exception the table does
    // not name (an application's own, raised and never caught).
    if (!strEnd && (dwExitCode & 0xC0000000u) == 0xC0000000u)
    {
        strEnd = CRASHED;
    }
    if (!strEnd)
    {
        return std::string();
    }
    char strCode[64] = "";
    snprintf(strCode, sizeof(strCode), " 0x%08lX", static_cast<unsigned long>(dwExitCode));
    std::string strText = FileName(strProgram) + " " + strEnd + strCode;
    if (strName)
    {
        strText += std::string(" (") + strName + ")";
    }
    return strText;
}

// --- Windows and controls of another process ---

std::string WindowsPath(const char* strUnixPath)
{
    std::string strPath;
    WineGetDosFileName pGetDosFileName = reinterpret_cast<WineGetDosFileName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_dos_file_name")));
    if (strUnixPath[0] == '/' && pGetDosFileName)
    {
        WCHAR* pWidePath = pGetDosFileName(strUnixPath);
        if (pWidePath)
        {
            char strUtf8[FILE_PATH_SIZE] = "";
            WideToUtf8(pWidePath, strUtf8, sizeof(strUtf8));
            HeapFree(GetProcessHeap(), 0, pWidePath);
            strPath = strUtf8;
        }
    }
    if (strPath.empty())
    {
        strPath = (strUnixPath[0] == '/') ? std::string("Z:") + strUnixPath : std::string(strUnixPath);
    }
    for (char& c : strPath)
    {
        if (c == '/')
        {
            c = '\\';
        }
    }
    return strPath;
}

bool PressButtonAndWaitUntilGone(HWND hDialog, int nButton, DWORD dwTimeoutMs)
{
    PostMessageA(hDialog, WM_COMMAND, MAKEWPARAM(nButton, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(hDialog, nButton)));
    const DWORD dwStart = GetTickCount();
    while (IsWindow(hDialog) && IsWindowVisible(hDialog) && GetTickCount() - dwStart < dwTimeoutMs)
    {
        Sleep(20);
    }
    return !IsWindow(hDialog) || !IsWindowVisible(hDialog);
}

LRESULT SendWithTimeout(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR dwResult = 0;
    if (!SendMessageTimeoutA(hWnd, uMsg, wParam, lParam, SMTO_NORMAL, SEND_TIMEOUT_MS, &dwResult))
    {
        return -1;
    }
    return static_cast<LRESULT>(dwResult);
}

std::string WindowText(HWND hWnd)
{
    char strText[512] = "";
    DWORD_PTR dwResult = 0;
    if (!SendMessageTimeoutA(hWnd, WM_GETTEXT, sizeof(strText), reinterpret_cast<LPARAM>(strText),
                             SMTO_NORMAL, SEND_TIMEOUT_MS, &dwResult))
    {
        return std::string();
    }
    strText[sizeof(strText) - 1] = '\0';
    return strText;
}

std::vector<std::string> ComboEntries(HWND hCombo)
{
    // Asked in wide characters: Wine hands another process's entries back
    // unconverted when they are asked for in ANSI, which cuts them after
    // their first letter.
    std::vector<std::string> entries;
    LRESULT nCount = SendWithTimeout(hCombo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < nCount; ++i)
    {
        WCHAR strWide[256] = L"";
        char strEntry[256] = "";
        DWORD_PTR dwLength = 0;
        if (SendMessageTimeoutW(hCombo, CB_GETLBTEXTLEN, i, 0, SMTO_NORMAL, SEND_TIMEOUT_MS, &dwLength) &&
            dwLength < sizeof(strWide) / sizeof(strWide[0]))
        {
            DWORD_PTR dwResult = 0;
            SendMessageTimeoutW(hCombo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(strWide), SMTO_NORMAL,
                                SEND_TIMEOUT_MS, &dwResult);
        }
        strWide[sizeof(strWide) / sizeof(strWide[0]) - 1] = L'\0';
        WideCharToMultiByte(CP_ACP, 0, strWide, -1, strEntry, sizeof(strEntry), NULL, NULL);
        strEntry[sizeof(strEntry) - 1] = '\0';
        entries.push_back(strEntry);
    }
    return entries;
}

bool PlaceCursor(POINT pt)
{
    // Under Wine a program reads the X server's pointer again once the
    // position the system holds has not changed for a moment, and a move
    // to the position the system already holds can leave the pointer where
    // it was: a program then goes on seeing a position an earlier test left
    // behind (seen as the lit view drawn for the cursor of the test before).
    // Going by a neighbouring point makes every placement move the pointer,
    // and reading it back after that moment shows where it really is.
    const DWORD SETTLE_MS = 250;
    const DWORD TIMEOUT_MS = 15000;
    const POINT ptBeside = {pt.x > 0 ? pt.x - 1 : pt.x + 1, pt.y};
    const DWORD dwStart = GetTickCount();
    do
    {
        SetCursorPos(ptBeside.x, ptBeside.y);
        SetCursorPos(pt.x, pt.y);
        Sleep(SETTLE_MS);
        POINT ptNow = {};
        if (GetCursorPos(&ptNow) && ptNow.x == pt.x && ptNow.y == pt.y)
        {
            return true;
        }
    } while (GetTickCount() - dwStart < TIMEOUT_MS);
    return false;
}

int ComboSelection(HWND hCombo)
{
    return static_cast<int>(SendWithTimeout(hCombo, CB_GETCURSEL, 0, 0));
}

void SaveOnFailure(const CScreenImage& image)
{
    const testing::TestInfo* pInfo = testing::UnitTest::GetInstance()->current_test_info();
    if (!pInfo || !testing::Test::HasFailure() || image.IsEmpty())
    {
        return;
    }
    char strPath[MAX_PATH] = "";
    snprintf(strPath, sizeof(strPath), "e2e_%s_%s.bmp", pInfo->test_suite_name(), pInfo->name());
    for (char* p = strPath; *p; ++p)
    {
        if (*p == '/')
        {
            *p = '_';
        }
    }
    if (image.SaveBmp(strPath))
    {
        printf("last picture saved as %s\n", strPath);
    }
}

// --- CProgramUnderTest ---

CProgramUnderTest::~CProgramUnderTest()
{
    End();
}

testing::AssertionResult CProgramUnderTest::Start(const char* strProgram)
{
    testing::AssertionResult launched = Launch(strProgram);
    if (!launched)
    {
        return launched;
    }
    DWORD dwStart = GetTickCount();
    while (GetTickCount() - dwStart < START_TIMEOUT_MS)
    {
        std::vector<HWND> windows = OwnWindows(processInfo.dwProcessId, MAIN_WINDOW_CLASS, NULL);
        if (!windows.empty())
        {
            mainWindow = windows[0];
            return testing::AssertionSuccess();
        }
        if (WaitForSingleObject(processInfo.hProcess, 0) == WAIT_OBJECT_0)
        {
            return testing::AssertionFailure() << DescribeEnd() << " before it showed its window";
        }
        Sleep(POLL_INTERVAL_MS * 5);
    }
    return testing::AssertionFailure() << "no visible \"" << MAIN_WINDOW_CLASS << "\" window within "
                                       << START_TIMEOUT_MS / 1000 << " s;" << DescribeMessageBoxes();
}

testing::AssertionResult CProgramUnderTest::Launch(const char* strProgram)
{
    End();
    if (!strProgram || !*strProgram)
    {
        return testing::AssertionFailure() << "no program to start";
    }
    std::string strPath = WindowsPath(strProgram);
    std::string strFolder = strPath.substr(0, strPath.find_last_of('\\'));
    std::string strCommand = "\"" + strPath + "\"";
    std::vector<char> commandLine(strCommand.begin(), strCommand.end());
    commandLine.push_back('\0');
    STARTUPINFOA startupInfo = {};
    startupInfo.cb = sizeof(startupInfo);
    std::vector<std::string> variables = environment;
    if (!FindVariable(variables, "APPDATA", &applicationData))
    {
        ownApplicationData = MakeTemporaryFolder("tessaly_appdata");
        if (ownApplicationData.empty() || !LeaveStartSession(ownApplicationData))
        {
            return testing::AssertionFailure()
                   << "cannot make an APPDATA folder (error " << GetLastError() << ")";
        }
        applicationData = ownApplicationData;
        variables.push_back("APPDATA=" + applicationData);
    }
    std::vector<char> environmentBlock = EnvironmentBlock(variables);
    ProcessStart start;
    start.commandLine = commandLine.data();
    start.flags = CREATE_SUSPENDED;
    start.environment = environmentBlock.data();
    start.folder = strFolder.c_str();
    start.startupInfo = &startupInfo;
    DWORD dwError = ERROR_SUCCESS;
    if (!StartProcess(start, &processInfo, &dwError))
    {
        return testing::AssertionFailure() << "cannot start " << strPath << " (error " << dwError << ")";
    }
    programPath = strPath;
    crashNamed = false;
    // In a job that ends with the test program, so that not even a test that
    // crashes or is stopped by its time limit leaves the program running.
    endWithTest = CreateJobObjectA(NULL, NULL);
    if (endWithTest)
    {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(endWithTest, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
        AssignProcessToJobObject(endWithTest, processInfo.hProcess);
    }
    ResumeThread(processInfo.hThread);
    return testing::AssertionSuccess();
}

testing::AssertionResult CProgramUnderTest::StartAndWaitForFirstFrame(const char* strProgram)
{
    testing::AssertionResult started = Start(strProgram);
    if (!started)
    {
        return started;
    }
    // The first frame is there when the statistics line is drawn; the
    // picture below it is then complete as well, as the overlay comes last.
    RECT rcFirstLine = {0, 0, 200, 20};
    CScreenImage image = WaitForPicture(
        [&](const CScreenImage& shot) { return CountPixels(shot, rcFirstLine, IsOverlayYellow) > 20; });
    if (CountPixels(image, rcFirstLine, IsOverlayYellow) <= 20)
    {
        SaveOnFailure(image);
        return testing::AssertionFailure()
               << "no overlay text within " << PICTURE_TIMEOUT_MS / 1000 << " s;" << DescribeMessageBoxes();
    }
    return testing::AssertionSuccess();
}

bool CProgramUnderTest::IsRunning() const
{
    if (!processInfo.hProcess)
    {
        return false;
    }
    if (WaitForSingleObject(processInfo.hProcess, 0) == WAIT_TIMEOUT)
    {
        return true;
    }
    NameCrash();
    return false;
}

void CProgramUnderTest::NameCrash() const
{
    DWORD dwExitCode = 0;
    if (crashNamed || !processInfo.hProcess || !GetExitCodeProcess(processInfo.hProcess, &dwExitCode))
    {
        return;
    }
    const std::string strCrash = DescribeCrash(programPath, dwExitCode);
    if (!strCrash.empty())
    {
        crashNamed = true;
        ADD_FAILURE() << strCrash;
    }
}

std::string CProgramUnderTest::DescribeEnd() const
{
    DWORD dwExitCode = 0;
    GetExitCodeProcess(processInfo.hProcess, &dwExitCode);
    const std::string strCrash = DescribeCrash(programPath, dwExitCode);
    if (!strCrash.empty())
    {
        crashNamed = true;
        return strCrash;
    }
    return "the program ended with code " + std::to_string(dwExitCode);
}

void CProgramUnderTest::PostKey(UINT vk) const
{
    PostMessageA(mainWindow, WM_KEYDOWN, vk, KeyParam(vk, false));
    PostMessageA(mainWindow, WM_KEYUP, vk, KeyParam(vk, true));
}

void CProgramUnderTest::PostCommand(UINT uCommand) const
{
    PostMessageA(mainWindow, WM_COMMAND, MAKEWPARAM(uCommand, 0), 0);
}

void CProgramUnderTest::PostToWindow(UINT uMsg, WPARAM wParam, LPARAM lParam) const
{
    PostMessageA(mainWindow, uMsg, wParam, lParam);
}

bool CProgramUnderTest::PressChord(UINT vkModifier, UINT vk) const
{
    if (!ComeToFront(mainWindow))
    {
        return false;
    }
    INPUT inputs[4] = {KeyInput(vkModifier, false), KeyInput(vk, false), KeyInput(vk, true),
                       KeyInput(vkModifier, true)};
    return SendInput(4, inputs, sizeof(INPUT)) == 4;
}

bool CProgramUnderTest::TypeOnTheKeyboard(UINT vkModifier, UINT vk) const
{
    if (!ComeToFront(mainWindow))
    {
        return false;
    }
    if (!RunsUnderWine())
    {
        INPUT inputs[4] = {KeyInput(vkModifier, false), KeyInput(vk, false), KeyInput(vk, true),
                           KeyInput(vkModifier, true)};
        return vkModifier ? SendInput(4, inputs, sizeof(INPUT)) == 4
                          : SendInput(2, inputs + 1, sizeof(INPUT)) == 2;
    }
    // Wine starts a Unix program as it starts a Windows one, but gives no
    // handle to wait on; the caller waits for what the key does. What it
    // waited for can come before an earlier xdotool has let go of all its
    // keys (an Alt+Enter acts on the Enter's press): typed on top of those,
    // the new keys would mix with them, and --clearmodifiers would take a
    // modifier still held for one the user holds and press it again after.
    const DWORD dwStart = GetTickCount();
    while (!KeyboardAtRest() && GetTickCount() - dwStart < KEYBOARD_TIMEOUT_MS)
    {
        Sleep(POLL_INTERVAL_MS);
    }
    if (!KeyboardAtRest())
    {
        return false;
    }
    std::string strKeys =
        vkModifier ? std::string(KeySymName(vkModifier)) + "+" + KeySymName(vk) : KeySymName(vk);
    std::string strCommand = "xdotool key --clearmodifiers " + strKeys;
    std::vector<char> commandLine(strCommand.begin(), strCommand.end());
    commandLine.push_back('\0');
    STARTUPINFOA startupInfo = {};
    startupInfo.cb = sizeof(startupInfo);
    PROCESS_INFORMATION xdotool = {};
    const std::string strProgram = WindowsPath(XDOTOOL_PATH);
    ProcessStart start;
    start.program = strProgram.c_str();
    start.commandLine = commandLine.data();
    start.startupInfo = &startupInfo;
    DWORD dwError = ERROR_SUCCESS;
    if (!StartProcess(start, &xdotool, &dwError))
    {
        return false;
    }
    CloseHandle(xdotool.hThread);
    CloseHandle(xdotool.hProcess);
    return true;
}

bool CProgramUnderTest::InMenuMode() const
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    return GetGUIThreadInfo(GetWindowThreadProcessId(mainWindow, NULL), &info) &&
           (info.flags & GUI_INMENUMODE) != 0;
}

bool CProgramUnderTest::WaitForMenuMode(bool bInMenuMode, DWORD dwTimeoutMs) const
{
    DWORD dwStart = GetTickCount();
    while (InMenuMode() != bInMenuMode && IsRunning() && GetTickCount() - dwStart < dwTimeoutMs)
    {
        Sleep(POLL_INTERVAL_MS);
    }
    return InMenuMode() == bInMenuMode;
}

bool CProgramUnderTest::RightClick(int xClient, int yClient) const
{
    if (!ComeToFront(mainWindow))
    {
        return false;
    }
    POINT ptCursor = {xClient, yClient};
    ClientToScreen(mainWindow, &ptCursor);
    SetCursorPos(ptCursor.x, ptCursor.y);
    INPUT inputs[2] = {};
    inputs[0].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
    inputs[1].type = INPUT_MOUSE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
    return SendInput(2, inputs, sizeof(INPUT)) == 2;
}

void CProgramUnderTest::DragFrameTo(int x, int y, int nClientWidth, int nClientHeight, UINT uFlags) const
{
    RECT rcWindow, rcClient;
    GetWindowRect(mainWindow, &rcWindow);
    GetClientRect(mainWindow, &rcClient);
    const int nFrameWidth = (rcWindow.right - rcWindow.left) - rcClient.right;
    const int nFrameHeight = (rcWindow.bottom - rcWindow.top) - rcClient.bottom;
    PostToWindow(WM_ENTERSIZEMOVE);
    Sync();
    SetWindowPos(mainWindow, NULL, x, y, nClientWidth + nFrameWidth, nClientHeight + nFrameHeight,
                 uFlags | SWP_NOZORDER | SWP_NOACTIVATE);
    PostToWindow(WM_EXITSIZEMOVE);
}

bool CProgramUnderTest::Sync() const
{
    // A sent message is handled at the program's next look into its queue,
    // before the posted messages it then takes. After the first round the
    // messages posted earlier have been taken; after the later rounds they
    // have been handled and the loop has come round again.
    for (int i = 0; i < SYNC_ROUNDS; ++i)
    {
        DWORD_PTR dwResult = 0;
        if (!SendMessageTimeoutA(mainWindow, WM_NULL, 0, 0, SMTO_NORMAL, SEND_TIMEOUT_MS, &dwResult))
        {
            return false;
        }
    }
    return true;
}

bool WaitForWindowRect(HWND hWnd, const RECT& rcExpected, DWORD dwTimeoutMs)
{
    const DWORD dwStart = GetTickCount();
    RECT rcWindow = {};
    while (GetWindowRect(hWnd, &rcWindow) && !EqualRect(&rcWindow, &rcExpected) &&
           GetTickCount() - dwStart < dwTimeoutMs)
    {
        Sleep(POLL_INTERVAL_MS);
    }
    return EqualRect(&rcWindow, &rcExpected) != FALSE;
}

bool CProgramUnderTest::Close(DWORD* pdwExitCode)
{
    PostMessageA(mainWindow, WM_CLOSE, 0, 0);
    return WaitForExit(EXIT_TIMEOUT_MS, pdwExitCode);
}

bool CProgramUnderTest::WaitForExit(DWORD dwTimeoutMs, DWORD* pdwExitCode)
{
    if (!processInfo.hProcess || WaitForSingleObject(processInfo.hProcess, dwTimeoutMs) != WAIT_OBJECT_0)
    {
        return false;
    }
    DWORD dwExitCode = 0;
    GetExitCodeProcess(processInfo.hProcess, &dwExitCode);
    if (pdwExitCode)
    {
        *pdwExitCode = dwExitCode;
    }
    NameCrash();
    return true;
}

double CProgramUnderTest::MainThreadCpuSeconds() const
{
    FILETIME ftCreation, ftExit, ftKernel, ftUser;
    if (!processInfo.hThread ||
        !GetThreadTimes(processInfo.hThread, &ftCreation, &ftExit, &ftKernel, &ftUser))
    {
        return 0.0;
    }
    ULONGLONG qwKernel = (static_cast<ULONGLONG>(ftKernel.dwHighDateTime) << 32) | ftKernel.dwLowDateTime;
    ULONGLONG qwUser = (static_cast<ULONGLONG>(ftUser.dwHighDateTime) << 32) | ftUser.dwLowDateTime;
    return static_cast<double>(qwKernel + qwUser) / 1e7;
}

HWND CProgramUnderTest::FindOwnWindow(const char* strClass, const char* strTitle) const
{
    std::vector<HWND> windows = FindOwnWindows(strClass, strTitle);
    return windows.empty() ? NULL : windows[0];
}

std::vector<HWND> CProgramUnderTest::FindOwnWindows(const char* strClass, const char* strTitle) const
{
    return OwnWindows(processInfo.dwProcessId, strClass, strTitle);
}

HWND CProgramUnderTest::WaitForOwnWindow(const char* strClass, const char* strTitle, DWORD dwTimeoutMs) const
{
    DWORD dwStart = GetTickCount();
    do
    {
        HWND hWnd = FindOwnWindow(strClass, strTitle);
        if (hWnd)
        {
            return hWnd;
        }
        Sleep(POLL_INTERVAL_MS);
    } while (IsRunning() && GetTickCount() - dwStart < dwTimeoutMs);
    return NULL;
}

std::string CProgramUnderTest::DescribeMessageBoxes() const
{
    std::string strText;
    for (HWND hBox : OwnWindows(processInfo.dwProcessId, DIALOG_CLASS, NULL))
    {
        strText += " message box \"" + WindowText(hBox) + "\":";
        EnumChildWindows(hBox, CollectChildText, reinterpret_cast<LPARAM>(&strText));
    }
    return strText;
}

namespace
{

struct HiddenDialogSearch
{
    DWORD dwProcessId;
    HWND found;
};

BOOL CALLBACK FindHiddenDialog(HWND hWnd, LPARAM lParam)
{
    HiddenDialogSearch* pSearch = reinterpret_cast<HiddenDialogSearch*>(lParam);
    DWORD dwProcessId = 0;
    GetWindowThreadProcessId(hWnd, &dwProcessId);
    char strClass[64] = "";
    GetClassNameA(hWnd, strClass, sizeof(strClass));
    if (dwProcessId == pSearch->dwProcessId && lstrcmpA(strClass, DIALOG_CLASS) == 0 &&
        !IsWindowVisible(hWnd))
    {
        pSearch->found = hWnd;
        return FALSE;
    }
    return TRUE;
}

} // namespace

std::string CProgramUnderTest::DescribeWindows() const
{
    HiddenDialogSearch search = {processInfo.dwProcessId, NULL};
    EnumWindows(FindHiddenDialog, reinterpret_cast<LPARAM>(&search));
    char strState[96] = "";
    snprintf(strState, sizeof(strState), " main window: visible %d, iconic %d, enabled %d; a hidden dialog: ",
             IsWindowVisible(mainWindow) ? 1 : 0, IsIconic(mainWindow) ? 1 : 0,
             IsWindowEnabled(mainWindow) ? 1 : 0);
    return strState + (search.found ? "yes \"" + WindowText(search.found) + "\"" : std::string("no")) + ";" +
           DescribeMessageBoxes();
}

CScreenImage CProgramUnderTest::Capture() const
{
    CScreenImage image;
    image.CaptureClient(mainWindow);
    return image;
}

CScreenImage CProgramUnderTest::WaitForPicture(const std::function<bool(const CScreenImage&)>& test,
                                               DWORD dwTimeoutMs) const
{
    DWORD dwStart = GetTickCount();
    CScreenImage image = Capture();
    while (!test(image) && IsRunning() && GetTickCount() - dwStart < dwTimeoutMs)
    {
        Sleep(POLL_INTERVAL_MS);
        image = Capture();
    }
    return image;
}

CScreenImage CProgramUnderTest::WaitForChange(const CScreenImage& baseline, const RECT& rc,
                                              DWORD dwTimeoutMs) const
{
    DWORD dwStart = GetTickCount();
    CScreenImage previous;
    CScreenImage image = Capture();
    while (IsRunning() && GetTickCount() - dwStart < dwTimeoutMs)
    {
        bool bChanged = !SameInRect(image, baseline, rc);
        if (bChanged && SameInRect(image, previous, rc))
        {
            break;
        }
        previous = bChanged ? image : CScreenImage();
        Sleep(POLL_INTERVAL_MS);
        image = Capture();
    }
    return image;
}

CScreenImage CProgramUnderTest::WaitForSame(const CScreenImage& target, const RECT& rc,
                                            DWORD dwTimeoutMs) const
{
    return WaitForPicture([&](const CScreenImage& image) { return SameInRect(image, target, rc); },
                          dwTimeoutMs);
}

CScreenImage CProgramUnderTest::WaitForStable(const RECT& rc, DWORD dwTimeoutMs) const
{
    DWORD dwStart = GetTickCount();
    CScreenImage previous = Capture();
    Sleep(POLL_INTERVAL_MS);
    CScreenImage image = Capture();
    while (!SameInRect(image, previous, rc) && IsRunning() && GetTickCount() - dwStart < dwTimeoutMs)
    {
        previous = image;
        Sleep(POLL_INTERVAL_MS);
        image = Capture();
    }
    return image;
}

void CProgramUnderTest::End()
{
    if (processInfo.hProcess)
    {
        if (IsRunning())
        {
            if (mainWindow && IsWindow(mainWindow))
            {
                PostMessageA(mainWindow, WM_CLOSE, 0, 0);
            }
            if (WaitForSingleObject(processInfo.hProcess, END_TIMEOUT_MS) != WAIT_OBJECT_0)
            {
                TerminateProcess(processInfo.hProcess, 1);
                WaitForSingleObject(processInfo.hProcess, END_TIMEOUT_MS);
            }
        }
        // A crash on the way out, or one that no call of the test saw.
        NameCrash();
        CloseHandle(processInfo.hProcess);
    }
    if (processInfo.hThread)
    {
        CloseHandle(processInfo.hThread);
    }
    if (endWithTest)
    {
        CloseHandle(endWithTest);
        endWithTest = NULL;
    }
    processInfo = PROCESS_INFORMATION();
    mainWindow = NULL;
    // The program has ended: nothing holds its files any more.
    if (!ownApplicationData.empty())
    {
        RemoveFolderTree(ownApplicationData);
        ownApplicationData.clear();
    }
    applicationData.clear();
}

namespace
{

// How often a read is cancelled until its thread has seen that it is to
// stop: a cancel finds no read while the thread is between two.
const DWORD CANCEL_INTERVAL_MS = 50;

// Reads one pipe of a running program on a thread of its own, until every
// writing end is closed or until it is told to stop. The program's own end
// does not close them all: a process it started may hold them as long as it
// runs (the platform's debugger after a crash, or the program's own child).
class CPipeReader
{
public:
    // Takes over the pipe's reading end.
    explicit CPipeReader(HANDLE hPipe) : pipe(hPipe) { thread = CreateThread(NULL, 0, Read, this, 0, NULL); }
    ~CPipeReader() { CloseHandle(pipe); }
    CPipeReader(const CPipeReader&) = delete;
    CPipeReader& operator=(const CPipeReader&) = delete;

    // Once the program has ended: stops the reading, whoever still holds a
    // writing end, and takes what the program wrote that is still in the
    // pipe. False when the thread could not be stopped; the reader must then
    // be left as it is, as the thread still uses it.
    bool Finish()
    {
        if (thread)
        {
            stopping = true;
            const DWORD dwStart = GetTickCount();
            while (WaitForSingleObject(thread, 0) == WAIT_TIMEOUT)
            {
                if (GetTickCount() - dwStart >= END_TIMEOUT_MS)
                {
                    return false;
                }
                CancelSynchronousIo(thread);
                WaitForSingleObject(thread, CANCEL_INTERVAL_MS);
            }
            CloseHandle(thread);
            thread = NULL;
        }
        TakeWhatIsLeft();
        return true;
    }

    const std::string& Text() const { return text; }

private:
    static DWORD WINAPI Read(void* pParameter)
    {
        CPipeReader* pReader = static_cast<CPipeReader*>(pParameter);
        char buffer[4096];
        DWORD dwRead = 0;
        while (!pReader->stopping && ReadFile(pReader->pipe, buffer, sizeof(buffer), &dwRead, NULL) &&
               dwRead > 0)
        {
            pReader->text.append(buffer, dwRead);
        }
        return 0;
    }

    // What is in the pipe now, not what a process still holding a writing
    // end may add after it.
    void TakeWhatIsLeft()
    {
        DWORD dwLeft = 0;
        if (!PeekNamedPipe(pipe, NULL, 0, NULL, &dwLeft, NULL))
        {
            return;
        }
        char buffer[4096];
        while (dwLeft > 0)
        {
            DWORD dwRead = 0;
            if (!ReadFile(pipe, buffer, std::min<DWORD>(dwLeft, sizeof(buffer)), &dwRead, NULL) ||
                dwRead == 0)
            {
                return;
            }
            text.append(buffer, dwRead);
            dwLeft -= std::min(dwRead, dwLeft);
        }
    }

    HANDLE pipe;
    HANDLE thread = NULL;
    std::atomic<bool> stopping{false};
    std::string text;
};

// A reader that would not stop is left to its thread; otherwise its text.
bool FinishReading(std::unique_ptr<CPipeReader>* ppReader, std::string* pText)
{
    if (!(*ppReader)->Finish())
    {
        ppReader->release();
        return false;
    }
    *pText = (*ppReader)->Text();
    return true;
}

// An inheritable pipe whose reading end stays with the test.
bool MakeOutputPipe(HANDLE* phRead, HANDLE* phWrite)
{
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), NULL, TRUE};
    if (!CreatePipe(phRead, phWrite, &attributes, 0))
    {
        return false;
    }
    SetHandleInformation(*phRead, HANDLE_FLAG_INHERIT, 0);
    return true;
}

} // namespace

testing::AssertionResult RunToExit(const std::string& strArguments, ProgramRun* pRun, DWORD dwTimeoutMs,
                                   const char* strProgram, const std::vector<std::string>& variables)
{
    *pRun = ProgramRun();
    if (!strProgram || !*strProgram)
    {
        return testing::AssertionFailure() << "no program to start";
    }
    const std::string strPath = WindowsPath(strProgram);
    const std::string strFolder = strPath.substr(0, strPath.find_last_of('\\'));
    std::string strCommand = "\"" + strPath + "\"";
    if (!strArguments.empty())
    {
        strCommand += " " + strArguments;
    }
    std::vector<char> commandLine(strCommand.begin(), strCommand.end());
    commandLine.push_back('\0');

    HANDLE hOutputRead = NULL, hOutputWrite = NULL, hErrorRead = NULL, hErrorWrite = NULL;
    if (!MakeOutputPipe(&hOutputRead, &hOutputWrite) || !MakeOutputPipe(&hErrorRead, &hErrorWrite))
    {
        return testing::AssertionFailure() << "cannot make the pipes (error " << GetLastError() << ")";
    }
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), NULL, TRUE};
    HANDLE hNothing = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes,
                                  OPEN_EXISTING, 0, NULL);
    STARTUPINFOA startupInfo = {};
    startupInfo.cb = sizeof(startupInfo);
    startupInfo.dwFlags = STARTF_USESTDHANDLES;
    startupInfo.hStdInput = hNothing;
    startupInfo.hStdOutput = hOutputWrite;
    startupInfo.hStdError = hErrorWrite;
    std::vector<std::string> allVariables = variables;
    std::string strGiven;
    std::unique_ptr<CTemporaryFolder> pApplicationData;
    if (!FindVariable(allVariables, "APPDATA", &strGiven))
    {
        pApplicationData.reset(new CTemporaryFolder("tessaly_appdata"));
        allVariables.push_back("APPDATA=" + pApplicationData->Path());
    }
    std::vector<char> environmentBlock = EnvironmentBlock(allVariables);
    PROCESS_INFORMATION process = {};
    ProcessStart start;
    start.commandLine = commandLine.data();
    start.inheritHandles = TRUE;
    start.flags = CREATE_SUSPENDED;
    start.environment = environmentBlock.data();
    start.folder = strFolder.c_str();
    start.startupInfo = &startupInfo;
    DWORD dwStartError = ERROR_SUCCESS;
    const bool bStarted = StartProcess(start, &process, &dwStartError);
    // Only the program, and what it starts, holds the writing ends now.
    CloseHandle(hOutputWrite);
    CloseHandle(hErrorWrite);
    if (hNothing != INVALID_HANDLE_VALUE)
    {
        CloseHandle(hNothing);
    }
    if (!bStarted)
    {
        CloseHandle(hOutputRead);
        CloseHandle(hErrorRead);
        return testing::AssertionFailure()
               << "cannot start " << strCommand << " (error " << dwStartError << ")";
    }
    // Ended with the test program at the latest, as every started program is.
    HANDLE hJob = CreateJobObjectA(NULL, NULL);
    if (hJob)
    {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(hJob, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
        AssignProcessToJobObject(hJob, process.hProcess);
    }
    std::unique_ptr<CPipeReader> pOutputReader(new CPipeReader(hOutputRead));
    std::unique_ptr<CPipeReader> pErrorReader(new CPipeReader(hErrorRead));
    ResumeThread(process.hThread);
    const bool bEnded = WaitForSingleObject(process.hProcess, dwTimeoutMs) == WAIT_OBJECT_0;
    if (!bEnded)
    {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, END_TIMEOUT_MS);
    }
    const bool bOutputRead = FinishReading(&pOutputReader, &pRun->standardOutput);
    const bool bErrorRead = FinishReading(&pErrorReader, &pRun->standardError);
    GetExitCodeProcess(process.hProcess, &pRun->exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Ends what the program started and left running as well.
    if (hJob)
    {
        CloseHandle(hJob);
    }
    const std::string strOutputs =
        " (standard output \"" + pRun->standardOutput + "\", standard error \"" + pRun->standardError + "\")";
    if (!bEnded)
    {
        return testing::AssertionFailure()
               << strCommand << " still ran after " << dwTimeoutMs / 1000 << " s" << strOutputs;
    }
    const std::string strCrash = DescribeCrash(strPath, pRun->exitCode);
    if (!strCrash.empty())
    {
        return testing::AssertionFailure() << strCrash << strOutputs;
    }
    if (!bOutputRead || !bErrorRead)
    {
        return testing::AssertionFailure() << "the reads of " << strCommand << "'s output did not stop";
    }
    return testing::AssertionSuccess();
}

} // namespace e2e
