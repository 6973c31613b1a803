// Runs the built program behind the tests' d3d9.dll (tests/proxy): a copy of
// the program and the proxy in a folder of the test's own, the proxy's fault
// variables and the load order that puts it in front of the system's, and
// the report it writes when the program ends.
#pragma once

#include <windows.h>

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/support/e2e/e2e_harness.h"

// The proxy the build made; like E2E_BUILT_PROGRAM it reaches the harness
// through default arguments evaluated in the test programs.
#ifdef TESSALY_PROXY_DLL_PATH
#define E2E_PROXY_DLL TESSALY_PROXY_DLL_PATH
#else
#define E2E_PROXY_DLL ""
#endif

namespace e2e
{

// The faults the proxy injects; an empty value leaves its variable unset.
struct ProxyFaults
{
    std::string failHalCreate; // TESSALY_PROXY_FAIL_HAL_CREATE: HRESULT of every HAL CreateDevice
    std::string loseAfter;     // TESSALY_PROXY_LOSE_AFTER: presents before the device is lost
    std::string lostFrames;    // TESSALY_PROXY_LOST_FRAMES: lost answers, or "forever"
    std::string failReset;     // TESSALY_PROXY_FAIL_RESET: the nth Reset fails, or "all"
    // The test loses the device and fails a reset when it chooses, through
    // CProxyRun's LoseDeviceNow and FailNextReset.
    bool bOnDemand = false;
};

// One line "direct3d ..." or "device ..." of the report.
struct ProxyObjectRecord
{
    int number = 0;
    std::string type; // devices only: HAL, REF or SW
    long refs = -1;
    long systemRefs = -1;
    long objectsHeld = 0; // devices only
    long presents = 0;
    long resets = 0;
    long failedResets = 0;
    long lostAnswers = 0;
};

struct ProxyReport
{
    bool bFound = false;    // the file was there
    bool bComplete = false; // read up to its closing "end"
    bool bAtExit = false;   // written when the program ended, not after a reset
    std::vector<ProxyObjectRecord> direct3Ds;
    std::vector<ProxyObjectRecord> devices;
    std::vector<std::string> refused;
    std::vector<std::string> rejected;
    long rejectedMore = 0;
    std::string text;
};

ProxyReport ParseProxyReport(const std::string& strText);
// The report in the file at strPath; bFound false when there is none.
ProxyReport ReadProxyReport(const std::string& strPath);

// The report is complete and written at exit, no call was rejected, and
// every Direct3D object and every device the proxy handed out had no
// reference left at exit (neither the program's nor the system object's)
// and no object made through it still held. The failure message shows the
// whole report.
testing::AssertionResult ReportIsClean(const ProxyReport& report);

class CProxyRun
{
public:
    CProxyRun() = default;
    ~CProxyRun();
    CProxyRun(const CProxyRun&) = delete;
    CProxyRun& operator=(const CProxyRun&) = delete;

    // Makes the folder strName (default: the current test's name) under
    // "proxy_runs" next to the test program, copies the program and the
    // proxy into it, removes an earlier report and gives the program the
    // environment for the faults. Start the program with ProgramPath().
    testing::AssertionResult Prepare(CProgramUnderTest& program, const ProxyFaults& faults,
                                     const char* strName = NULL, const char* strProgram = E2E_BUILT_PROGRAM,
                                     const char* strProxy = E2E_PROXY_DLL);
    const char* ProgramPath() const { return programPath.c_str(); }
    // The Windows path of the report.
    const std::string& ReportPath() const { return reportPath; }
    // The report as the proxy wrote it when the program ended.
    ProxyReport ReadReport() const;
    // Reads the report until it is complete and passes the test or the time
    // is up; returns the last one read.
    ProxyReport WaitForReport(const std::function<bool(const ProxyReport&)>& test,
                              DWORD dwTimeoutMs = PICTURE_TIMEOUT_MS) const;

    // With faults.bOnDemand: the next Present of a usable device loses it
    // (as TESSALY_PROXY_LOSE_AFTER does), and the next Reset that reaches a
    // device fails (as TESSALY_PROXY_FAIL_RESET does). Each call makes one
    // fault; false when the run was not prepared for them.
    bool LoseDeviceNow() const;
    bool FailNextReset() const;

private:
    void CloseFaultEvents();

    HANDLE loseEvent = NULL;
    HANDLE failResetEvent = NULL;
    std::string folder;
    std::string programPath;
    std::string reportPath;
};

} // namespace e2e
