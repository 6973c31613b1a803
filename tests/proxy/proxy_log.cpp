// The faults the environment asks for, and the records written at exit.
#include "tests/proxy/proxy_log.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

#include "tests/proxy/proxy_device9.h"
#include "tests/proxy/proxy_direct3d9.h"

namespace
{

// Enough to tell what went wrong; a call rejected on every frame would
// otherwise fill the report.
const size_t LISTED_REJECTIONS = 64;
// Counts the terminating zero, so a recorded text keeps at most 255 characters; the formatting
// calls cut off the rest.
const size_t RECORD_LENGTH = 256;

ProxyFaults g_faults = {};
// Guards the four lists and g_rejectedMore. The counters declared as LONG are raised with
// InterlockedIncrement instead and need no lock for that.
CRITICAL_SECTION g_lock;
bool g_bLockReady = false;
LONG g_direct3DsMade = 0;
LONG g_devicesMade = 0;
LONG g_childrenMade = 0;
LONG g_unwrapped = 0;
// Pointers are added here and in g_devices but never taken out, and the report calls methods on
// each of them. A registered object must therefore stay allocated even after its count has reached
// zero.
std::vector<CProxyDirect3D9*> g_direct3Ds;
std::vector<CProxyDevice9*> g_devices;
std::vector<std::string> g_refused;
std::vector<std::string> g_rejected;
size_t g_rejectedMore = 0;

// Holds g_lock for the length of a scope. Until ReadProxyFaults has initialized the critical
// section, it does nothing, as entering an uninitialized one is undefined.
class CLock
{
public:
    CLock()
    {
        if (g_bLockReady)
        {
            EnterCriticalSection(&g_lock);
        }
    }
    ~CLock()
    {
        if (g_bLockReady)
        {
            LeaveCriticalSection(&g_lock);
        }
    }
    CLock(const CLock&) = delete;
    CLock& operator=(const CLock&) = delete;
};

// The variable's value, or an empty text when it is not set.
std::string Variable(const char* strName)
{
    char strValue[MAX_PATH] = "";
    DWORD dwLength = GetEnvironmentVariableA(strName, strValue, sizeof(strValue));
    // When the buffer is too small, the function returns the size it needs, so a value of 260
    // characters or more counts as not set rather than being cut short.
    if (dwLength == 0 || dwLength >= sizeof(strValue))
    {
        return std::string();
    }
    return strValue;
}

// The named event of the variable, opened for waiting; NULL when the variable
// is not set or names no event.
HANDLE OpenFaultEvent(const char* strVariable)
{
    const std::string strName = Variable(strVariable);
    // The event is only opened, never created, so it must exist by the time the faults are read.
    // SYNCHRONIZE is all the right that waiting takes.
    return strName.empty() ? NULL : OpenEventA(SYNCHRONIZE, FALSE, strName.c_str());
}

void AppendLine(std::string* pText, const char* strFormat, ...) __attribute__((format(printf, 2, 3)));
void AppendLine(std::string* pText, const char* strFormat, ...)
{
    // Twice a record's length leaves room for the word in front of it: "rejected " and a full
    // record make 9 + 255 = 264 characters, well under 511.
    char strLine[RECORD_LENGTH * 2] = "";
    va_list args;
    va_start(args, strFormat);
    vsnprintf(strLine, sizeof(strLine), strFormat, args);
    va_end(args);
    *pText += strLine;
    *pText += "\r\n";
}

} // namespace

void ReadProxyFaults()
{
    // A second call reads the faults again but must not initialize the critical section twice.
    if (!g_bLockReady)
    {
        InitializeCriticalSection(&g_lock);
        g_bLockReady = true;
    }
    // Zero already means "no fault" for the handles, the flags and failResetNumber;
    // loseAfterPresents needs -1, because 0 asks for a loss at the first Present.
    ProxyFaults faults = {};
    faults.hrHalCreate = S_OK;
    faults.loseAfterPresents = -1;
    faults.lostFrames = DEFAULT_LOST_FRAMES;

    std::string strValue = Variable("TESSALY_PROXY_FAIL_HAL_CREATE");
    if (!strValue.empty())
    {
        // Base 0 accepts hex with its 0x prefix. The conversion is unsigned because a failure code
        // such as 0x8876086A is above the largest signed 32-bit long, where strtol would stop at
        // 0x7FFFFFFF, a success code. Text that is no number gives 0, hence D3DERR_NOTAVAILABLE.
        HRESULT hr = static_cast<HRESULT>(strtoul(strValue.c_str(), NULL, 0));
        faults.hrHalCreate = FAILED(hr) ? hr : D3DERR_NOTAVAILABLE;
    }
    strValue = Variable("TESSALY_PROXY_LOSE_AFTER");
    if (!strValue.empty())
    {
        faults.loseAfterPresents = strtol(strValue.c_str(), NULL, 10);
    }
    faults.loseEvent = OpenFaultEvent("TESSALY_PROXY_LOSE_EVENT");
    faults.failResetEvent = OpenFaultEvent("TESSALY_PROXY_FAIL_RESET_EVENT");
    strValue = Variable("TESSALY_PROXY_LOST_FRAMES");
    // The word must match exactly, in lower case; other text without leading digits parses as 0
    // lost frames.
    if (strValue == "forever")
    {
        faults.bLostForever = TRUE;
    }
    else if (!strValue.empty())
    {
        faults.lostFrames = strtol(strValue.c_str(), NULL, 10);
    }
    strValue = Variable("TESSALY_PROXY_FAIL_RESET");
    if (strValue == "all")
    {
        faults.bFailEveryReset = TRUE;
    }
    else if (!strValue.empty())
    {
        faults.failResetNumber = strtol(strValue.c_str(), NULL, 10);
    }
    snprintf(faults.strReportPath, sizeof(faults.strReportPath), "%s",
             Variable("TESSALY_PROXY_REPORT").c_str());
    g_faults = faults;
}

const ProxyFaults& Faults()
{
    return g_faults;
}

bool TakeEvent(HANDLE hEvent)
{
    // A zero timeout polls without blocking the caller. A successful wait also resets an
    // auto-reset event, so this call consumes the signal, and two sets before one poll yield a
    // single fault.
    return hEvent != NULL && WaitForSingleObject(hEvent, 0) == WAIT_OBJECT_0;
}

int NextDirect3DNumber()
{
    // InterlockedIncrement returns the raised value, so the first number is 1 and no two threads
    // get the same.
    return static_cast<int>(InterlockedIncrement(&g_direct3DsMade));
}

int NextDeviceNumber()
{
    return static_cast<int>(InterlockedIncrement(&g_devicesMade));
}

int NextChildNumber()
{
    return static_cast<int>(InterlockedIncrement(&g_childrenMade));
}

const char* DeviceTypeName(D3DDEVTYPE deviceType)
{
    switch (deviceType)
    {
    case D3DDEVTYPE_HAL:
        return "HAL";
    case D3DDEVTYPE_REF:
        return "REF";
    case D3DDEVTYPE_SW:
        return "SW";
    default:
        return "NULLREF";
    }
}

void RegisterDirect3D(CProxyDirect3D9* pDirect3D)
{
    CLock lock;
    g_direct3Ds.push_back(pDirect3D);
}

void RegisterDevice(CProxyDevice9* pDevice)
{
    CLock lock;
    g_devices.push_back(pDevice);
}

void RecordRefusedDevice(D3DDEVTYPE deviceType, HRESULT hr)
{
    char strRecord[RECORD_LENGTH] = "";
    snprintf(strRecord, sizeof(strRecord), "%s 0x%08lx", DeviceTypeName(deviceType),
             static_cast<unsigned long>(hr));
    CLock lock;
    g_refused.push_back(strRecord);
}

void RecordRejectedCall(const char* strFormat, ...)
{
    char strRecord[RECORD_LENGTH] = "";
    va_list args;
    va_start(args, strFormat);
    vsnprintf(strRecord, sizeof(strRecord), strFormat, args);
    va_end(args);
    // Sent for every rejection, including those past the listed limit, and before the lock is
    // taken.
    OutputDebugStringA(strRecord);
    CLock lock;
    // With 70 rejections, the first 64 are kept as text and g_rejectedMore ends at 6.
    if (g_rejected.size() < LISTED_REJECTIONS)
    {
        g_rejected.push_back(strRecord);
    }
    else
    {
        g_rejectedMore++;
    }
}

void RecordUnwrappedObject()
{
    InterlockedIncrement(&g_unwrapped);
}

void WriteProxyReport(const char* strWhen)
{
    if (!g_faults.strReportPath[0])
    {
        return;
    }
    std::string strText;
    AppendLine(&strText, "written %s", strWhen);
    {
        // The lock covers only the gathering of the text; the inner block ends before the file is
        // opened, so other threads don't wait on the disk.
        CLock lock;
        for (CProxyDirect3D9* pDirect3D : g_direct3Ds)
        {
            AppendLine(&strText, "direct3d %d refs %ld system-refs %ld", pDirect3D->Number(),
                       static_cast<long>(pDirect3D->References()),
                       static_cast<long>(pDirect3D->SystemReferencesNow()));
        }
        for (CProxyDevice9* pDevice : g_devices)
        {
            AppendLine(
                &strText,
                "device %d %s refs %ld system-refs %ld objects-held %ld presents %ld resets %ld "
                "failed-resets %ld lost-answers %ld",
                pDevice->Number(), DeviceTypeName(pDevice->Type()), static_cast<long>(pDevice->References()),
                static_cast<long>(pDevice->SystemReferencesNow()), static_cast<long>(pDevice->ChildrenHeld()),
                static_cast<long>(pDevice->Presents()), static_cast<long>(pDevice->Resets()),
                static_cast<long>(pDevice->FailedResets()), static_cast<long>(pDevice->LostAnswers()));
        }
        for (const std::string& strRefused : g_refused)
        {
            AppendLine(&strText, "refused %s", strRefused.c_str());
        }
        for (const std::string& strRejected : g_rejected)
        {
            AppendLine(&strText, "rejected %s", strRejected.c_str());
        }
        if (g_rejectedMore > 0)
        {
            AppendLine(&strText, "rejected-more %lu", static_cast<unsigned long>(g_rejectedMore));
        }
        if (g_unwrapped > 0)
        {
            AppendLine(&strText, "unwrapped %ld", static_cast<long>(g_unwrapped));
        }
    }
    AppendLine(&strText, "end");

    // CREATE_ALWAYS replaces the earlier report, so the file holds just the latest one. Share mode
    // 0 keeps others from opening it until the handle is closed.
    HANDLE hFile = CreateFileA(g_faults.strReportPath, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        return;
    }
    DWORD dwWritten = 0;
    WriteFile(hFile, strText.data(), static_cast<DWORD>(strText.size()), &dwWritten, NULL);
    CloseHandle(hFile);
}
