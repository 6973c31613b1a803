// The program behind the tests' d3d9.dll, and the proxy's report.
#include "tests/support/proxy/proxy_run.h"

#include <sstream>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace e2e
{

namespace
{

// Copies a program and a proxy d3d9.dll into one folder, passes the wanted faults on as
// environment variables, and turns the report text back into records a test can judge.
// CProxyRun::Prepare has to succeed before the program starts, since it sets the paths, the event
// handles and the environment that the other methods rely on. ReadReport and WaitForReport both go
// through ReadProxyReport to ParseProxyReport, and ReportIsClean gives the verdict on the result.
// Faults on demand travel through two named events, whose handles the CProxyRun object owns and
// closes.
std::string OwnFolder()
{
    char strPath[MAX_PATH] = "";
    DWORD dwLength = GetModuleFileNameA(NULL, strPath, sizeof(strPath));
    // A length equal to the buffer size means the path was cut short, so it is treated like a
    // failure and the current folder is used instead.
    if (dwLength == 0 || dwLength >= sizeof(strPath))
    {
        return ".";
    }
    std::string strOwn(strPath);
    return strOwn.substr(0, strOwn.find_last_of('\\'));
}

// The current test's suite and name, fit for a folder name.
std::string CurrentTestName()
{
    const testing::TestInfo* pInfo = testing::UnitTest::GetInstance()->current_test_info();
    std::string strName = pInfo ? std::string(pInfo->test_suite_name()) + "_" + pInfo->name() : "run";
    for (char& c : strName)
    {
        if (c == '/' || c == '\\' || c == ':')
        {
            c = '_';
        }
    }
    return strName;
}

std::string Variable(const char* strName)
{
    char strValue[1024] = "";
    DWORD dwLength = GetEnvironmentVariableA(strName, strValue, sizeof(strValue));
    // For a value that does not fit, the call returns the size it needs, which is above 1024. Such
    // a value reads as empty, the same as a variable that is not set.
    return (dwLength > 0 && dwLength < sizeof(strValue)) ? std::string(strValue) : std::string();
}

// Expects a stream from which the kind word has already been read. For "device 1 HAL refs 0
// presents 12" it takes 1 and HAL, then the pairs refs 0 and presents 12. An unknown key is passed
// over together with its number, and the first pair that cannot be read ends the loop. Keys that
// are absent keep the record's defaults, so a missing refs stays -1.
ProxyObjectRecord ParseObject(std::istringstream& line, bool bDevice)
{
    ProxyObjectRecord record;
    line >> record.number;
    if (bDevice)
    {
        line >> record.type;
    }
    std::string strKey;
    long nValue = 0;
    while (line >> strKey >> nValue)
    {
        if (strKey == "refs")
        {
            record.refs = nValue;
        }
        else if (strKey == "system-refs")
        {
            record.systemRefs = nValue;
        }
        else if (strKey == "objects-held")
        {
            record.objectsHeld = nValue;
        }
        else if (strKey == "presents")
        {
            record.presents = nValue;
        }
        else if (strKey == "resets")
        {
            record.resets = nValue;
        }
        else if (strKey == "failed-resets")
        {
            record.failedResets = nValue;
        }
        else if (strKey == "lost-answers")
        {
            record.lostAnswers = nValue;
        }
    }
    return record;
}

// An auto-reset event of a name no other run uses, so that tests running
// side by side under one wineserver never set each other's faults.
HANDLE CreateFaultEvent(const char* strWhat, std::string* pstrName)
{
    // Counts up for each event, not for each run: in process 1234 the first Prepare with faults on
    // demand makes tessaly-proxy-1234-1-lose and tessaly-proxy-1234-2-fail-reset.
    static LONG s_runs = 0;
    char strName[MAX_PATH] = "";
    snprintf(strName, sizeof(strName), "tessaly-proxy-%lu-%ld-%s", GetCurrentProcessId(),
             InterlockedIncrement(&s_runs), strWhat);
    *pstrName = strName;
    return CreateEventA(NULL, FALSE, FALSE, strName);
}

} // namespace

// Sorts each line by its first word and ignores kinds it does not know. Text that stops early
// still gives a report with the lines read so far, but bComplete stays false.
ProxyReport ParseProxyReport(const std::string& strText)
{
    ProxyReport report;
    report.bFound = true;
    report.text = strText;
    std::istringstream lines(strText);
    std::string strLine;
    while (std::getline(lines, strLine))
    {
        // getline splits at the line feed only. A carriage return left in place would make "at
        // exit" compare unequal below.
        if (!strLine.empty() && strLine.back() == '\r')
        {
            strLine.pop_back();
        }
        std::istringstream line(strLine);
        std::string strKind;
        line >> strKind;
        // Skips the kind and the one separator after it: "written at exit" has a kind of 7
        // characters, so the rest starts at 8 and is "at exit". A line that is only its kind, such
        // as "end", gets an empty rest, because substr past the end would throw.
        std::string strRest = strLine.size() > strKind.size() ? strLine.substr(strKind.size() + 1) : "";
        if (strKind == "written")
        {
            report.bAtExit = strRest == "at exit";
        }
        else if (strKind == "direct3d")
        {
            report.direct3Ds.push_back(ParseObject(line, false));
        }
        else if (strKind == "device")
        {
            report.devices.push_back(ParseObject(line, true));
        }
        else if (strKind == "refused")
        {
            report.refused.push_back(strRest);
        }
        else if (strKind == "rejected")
        {
            report.rejected.push_back(strRest);
        }
        else if (strKind == "rejected-more")
        {
            // Text that is not a number counts as 0.
            report.rejectedMore = strtol(strRest.c_str(), NULL, 10);
        }
        else if (strKind == "end")
        {
            report.bComplete = true;
        }
    }
    return report;
}

// Gathers every problem before failing, so one message names them all. Only a missing report
// returns at once, as nothing else could be judged. Refused calls are not counted against the
// report; rejected ones are.
testing::AssertionResult ReportIsClean(const ProxyReport& report)
{
    if (!report.bFound)
    {
        return testing::AssertionFailure() << "the proxy wrote no report: the program did not end normally";
    }
    std::string strProblems;
    if (!report.bComplete)
    {
        strProblems += " the report has no end;";
    }
    if (!report.bAtExit)
    {
        strProblems += " the report was not written at exit;";
    }
    if (report.direct3Ds.empty())
    {
        strProblems += " no Direct3D object went through the proxy;";
    }
    if (!report.rejected.empty() || report.rejectedMore > 0)
    {
        strProblems += " calls that Windows rejects;";
    }
    for (const ProxyObjectRecord& record : report.direct3Ds)
    {
        // The counts start at -1, so a line without refs or system-refs fails here too instead of
        // passing as zero.
        if (record.refs != 0 || record.systemRefs != 0)
        {
            strProblems += " Direct3D object " + std::to_string(record.number) + " still referenced;";
        }
    }
    for (const ProxyObjectRecord& record : report.devices)
    {
        // objectsHeld starts at 0, unlike the two reference counts, so a device line that leaves
        // it out passes on that point.
        if (record.refs != 0 || record.systemRefs != 0 || record.objectsHeld != 0)
        {
            strProblems += " device " + std::to_string(record.number) + " still referenced;";
        }
    }
    if (strProblems.empty())
    {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << strProblems << " the report:\n" << report.text;
}

// Builds the folder, then the environment, and returns at the first step that fails. The
// environment reaches the program only at the very end, so after a failure SetEnvironment has not
// been called. A second call on the same object replaces the paths and the events.
testing::AssertionResult CProxyRun::Prepare(CProgramUnderTest& program, const ProxyFaults& faults,
                                            const char* strName, const char* strProgram, const char* strProxy)
{
    // The default proxy path is an empty string when the build defines no TESSALY_PROXY_DLL_PATH,
    // and this check turns that into a readable failure.
    if (!strProgram || !*strProgram || !strProxy || !*strProxy)
    {
        return testing::AssertionFailure() << "no program or no proxy to copy";
    }
    std::string strRuns = OwnFolder() + "\\proxy_runs";
    folder = strRuns + "\\" + (strName ? std::string(strName) : CurrentTestName());
    // The parent comes first because CreateDirectoryA makes one level only. The results are not
    // checked: a folder left by an earlier run is fine, and one that could not be made shows up as
    // a failed copy below.
    CreateDirectoryA(strRuns.c_str(), NULL);
    CreateDirectoryA(folder.c_str(), NULL);
    programPath = folder + "\\tessaly.exe";
    reportPath = folder + "\\report.txt";
    std::string strProxyCopy = folder + "\\d3d9.dll";
    if (!CopyFileA(WindowsPath(strProgram).c_str(), programPath.c_str(), FALSE))
    {
        return testing::AssertionFailure() << "cannot copy " << strProgram << " to " << programPath
                                           << " (error " << GetLastError() << ")";
    }
    if (!CopyFileA(WindowsPath(strProxy).c_str(), strProxyCopy.c_str(), FALSE))
    {
        return testing::AssertionFailure()
               << "cannot copy " << strProxy << " to " << strProxyCopy << " (error " << GetLastError() << ")";
    }
    // Without this, WaitForReport could accept the complete report of an earlier run in the same
    // folder.
    DeleteFileA(reportPath.c_str());

    // Under Wine the program takes its DLL load order from the test, not from
    // the environment it is given, so the test itself must allow a native
    // d3d9.dll; the program's folder then comes first in the search for it.
    if (RunsUnderWine() && Variable("WINEDLLOVERRIDES").find("d3d9=n") == std::string::npos)
    {
        return testing::AssertionFailure() << "the test must run with WINEDLLOVERRIDES=d3d9=n,b (it has \""
                                           << Variable("WINEDLLOVERRIDES") << "\")";
    }
    std::vector<std::string> variables = {"TESSALY_PROXY_REPORT=" + reportPath};
    // Pairs each variable with a pointer into faults, so the table is valid only while the
    // caller's object lives, which covers this call.
    const std::pair<const char*, const std::string*> settings[] = {
        {"TESSALY_PROXY_FAIL_HAL_CREATE", &faults.failHalCreate},
        {"TESSALY_PROXY_LOSE_AFTER", &faults.loseAfter},
        {"TESSALY_PROXY_LOST_FRAMES", &faults.lostFrames},
        {"TESSALY_PROXY_FAIL_RESET", &faults.failReset},
    };
    for (const auto& setting : settings)
    {
        if (!setting.second->empty())
        {
            variables.push_back(std::string(setting.first) + "=" + *setting.second);
        }
    }
    // Drops the events of an earlier Prepare, so that after a run without bOnDemand LoseDeviceNow
    // and FailNextReset return false.
    CloseFaultEvents();
    if (faults.bOnDemand)
    {
        std::string strLoseName, strFailResetName;
        loseEvent = CreateFaultEvent("lose", &strLoseName);
        failResetEvent = CreateFaultEvent("fail-reset", &strFailResetName);
        // If just one event was made, its handle is already in the member and the destructor
        // closes it.
        if (!loseEvent || !failResetEvent)
        {
            return testing::AssertionFailure()
                   << "cannot create the proxy's fault events (error " << GetLastError() << ")";
        }
        variables.push_back("TESSALY_PROXY_LOSE_EVENT=" + strLoseName);
        variables.push_back("TESSALY_PROXY_FAIL_RESET_EVENT=" + strFailResetName);
    }
    program.SetEnvironment(variables);
    return testing::AssertionSuccess();
}

CProxyRun::~CProxyRun()
{
    CloseFaultEvents();
}

void CProxyRun::CloseFaultEvents()
{
    // Clearing each handle lets this run again, from a second Prepare or the destructor, without
    // closing a handle twice.
    for (HANDLE* pEvent : {&loseEvent, &failResetEvent})
    {
        if (*pEvent)
        {
            CloseHandle(*pEvent);
            *pEvent = NULL;
        }
    }
}

bool CProxyRun::LoseDeviceNow() const
{
    // The event stays set until one wait takes it. Two calls before that wait therefore leave a
    // single signal.
    return loseEvent != NULL && SetEvent(loseEvent) != FALSE;
}

bool CProxyRun::FailNextReset() const
{
    return failResetEvent != NULL && SetEvent(failResetEvent) != FALSE;
}

ProxyReport ReadProxyReport(const std::string& strPath)
{
    // A report always has lines: empty means no file.
    const std::string strText = ReadWholeFile(strPath);
    return strText.empty() ? ProxyReport() : ParseProxyReport(strText);
}

ProxyReport CProxyRun::ReadReport() const
{
    return ReadProxyReport(reportPath);
}

// Reads once before looking at the clock, so a timeout of 0 still gives one attempt. The report
// comes back the same way on success and on timeout, so the caller has to check it again.
ProxyReport CProxyRun::WaitForReport(const std::function<bool(const ProxyReport&)>& test,
                                     DWORD dwTimeoutMs) const
{
    const DWORD POLL_MS = 20;
    const DWORD dwStart = GetTickCount();
    ProxyReport report = ReadReport();
    // The test sees complete reports only, never one caught half written. The unsigned subtraction
    // stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives 0x20, or 32 ms.
    while (!(report.bComplete && test(report)) && GetTickCount() - dwStart < dwTimeoutMs)
    {
        Sleep(POLL_MS);
        report = ReadReport();
    }
    return report;
}

} // namespace e2e
