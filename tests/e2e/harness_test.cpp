// The harness itself, with a small program of its own in Tessaly's place
// (harness_helper.cpp): a program that crashes fails its test at once with
// the crash named, even while a process it started holds its pipes open; what
// a program wrote before it ended all arrives; a start that fails as a loaded
// machine's start does now and then is tried once more.
#include <windows.h>

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/e2e/e2e_harness.h"

namespace
{

using namespace e2e;
using testing::HasSubstr;

const char HELPER[] = TESSALY_HARNESS_HELPER_PATH;
const char CRASH[] = "HARNESS_HELPER_ACTION=crash";
const char CRASH_LEAVING_SLEEPER[] = "HARNESS_HELPER_ACTION=crash-leaving-sleeper";
const char WRITE[] = "HARNESS_HELPER_ACTION=write";
const char CRASH_TEXT[] = "harness_helper.exe crashed: exception 0xC0000005 (access violation)";
// What the helper writes for WRITE: this many bytes of 'x' on standard
// output, then a line on standard error.
const size_t WRITTEN_BYTES = 1 << 20;
const char WRITTEN_LINE[] = "written\n";
// The helper ends within a second; a busy machine under Wine may take many
// times that.
const DWORD RUN_TIMEOUT_MS = 60000;
// The bound for a whole call of the harness: the run's own time limit and
// then some. A call still busy by then waits for what never comes.
const DWORD CALL_BOUND_MS = 2 * RUN_TIMEOUT_MS;

// Makes the harness's call on a thread of its own, so that a harness that
// waits for what never comes fails the test at the bound instead of hanging
// it. A call that does not return is left running with what it holds: the
// call owns everything it uses.
bool ReturnsWithinBound(std::function<testing::AssertionResult()> call, testing::AssertionResult* pResult)
{
    struct PendingCall
    {
        std::function<testing::AssertionResult()> function;
        testing::AssertionResult result;
    };
    PendingCall* pCall = new PendingCall{std::move(call), testing::AssertionFailure()};
    HANDLE hThread = CreateThread(
        NULL, 0,
        [](void* pParameter) -> DWORD {
            PendingCall* pPending = static_cast<PendingCall*>(pParameter);
            pPending->result = pPending->function();
            return 0;
        },
        pCall, 0, NULL);
    if (!hThread)
    {
        delete pCall;
        *pResult = testing::AssertionFailure() << "cannot make a thread (error " << GetLastError() << ")";
        return false;
    }
    const bool bReturned = WaitForSingleObject(hThread, CALL_BOUND_MS) == WAIT_OBJECT_0;
    CloseHandle(hThread);
    if (!bReturned)
    {
        *pResult = testing::AssertionFailure()
                   << "the harness had not returned after " << CALL_BOUND_MS / 1000 << " s";
        return false;
    }
    *pResult = pCall->result;
    delete pCall;
    return true;
}

struct CrashCase
{
    const char* name;
    const char* action;
    bool bRunToExit; // else started as a program with a window is
    const char* alsoSaid;
};

TEST(Harness, AProgramThatCrashesFailsItsTestAtOnceWithTheCrashNamed)
{
    const CrashCase cases[] = {
        {"a run to its end", CRASH, true, "crashing now"},
        // The sleeper holds the pipes' writing ends long after the crash.
        {"a run to its end that leaves a process holding its pipes", CRASH_LEAVING_SLEEPER, true,
         "sleeper started"},
        {"a start that waits for the window", CRASH, false, "before it showed its window"},
    };
    for (const CrashCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        const std::string strAction = test.action;
        std::function<testing::AssertionResult()> call;
        if (test.bRunToExit)
        {
            call = [strAction]() {
                ProgramRun run;
                return RunToExit("", &run, RUN_TIMEOUT_MS, HELPER, {strAction});
            };
        }
        else
        {
            call = [strAction]() {
                CProgramUnderTest program;
                program.SetEnvironment({strAction});
                return program.Start(HELPER);
            };
        }
        testing::AssertionResult result = testing::AssertionSuccess();
        ASSERT_TRUE(ReturnsWithinBound(call, &result)) << result.message();
        EXPECT_FALSE(result);
        EXPECT_THAT(result.message(), HasSubstr(CRASH_TEXT));
        EXPECT_THAT(result.message(), HasSubstr(test.alsoSaid));
    }
}

TEST(Harness, AProgramThatCrashesDuringATestFailsItOnceWithTheCrashNamed)
{
    CProgramUnderTest program;
    program.SetEnvironment({CRASH});
    ASSERT_TRUE(program.Launch(HELPER));
    testing::TestPartResultArray failures;
    bool bEnded = false;
    bool bRunningAfter = true;
    {
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        bEnded = program.WaitForExit(RUN_TIMEOUT_MS, NULL);
        bRunningAfter = program.IsRunning();
        program.End();
    }
    EXPECT_TRUE(bEnded);
    EXPECT_FALSE(bRunningAfter);
    ASSERT_EQ(1, failures.size());
    EXPECT_TRUE(failures.GetTestPartResult(0).nonfatally_failed());
    EXPECT_THAT(failures.GetTestPartResult(0).message(), HasSubstr(CRASH_TEXT));
}

TEST(Harness, AllThatAProgramWroteBeforeItEndedArrives)
{
    ProgramRun run;
    ASSERT_TRUE(RunToExit("", &run, RUN_TIMEOUT_MS, HELPER, {WRITE}));
    EXPECT_EQ(0u, run.exitCode);
    EXPECT_EQ(WRITTEN_BYTES, run.standardOutput.size());
    EXPECT_EQ(std::string::npos, run.standardOutput.find_first_not_of('x'));
    EXPECT_EQ(WRITTEN_LINE, run.standardError);
}

// Fails the first tries with the errors given, then starts as the platform
// does.
struct FailingStarts
{
    std::vector<DWORD> errors;
    size_t tries = 0;
};
FailingStarts failingStarts;

BOOL FailFirstTries(const ProcessStart& start, PROCESS_INFORMATION* pProcess)
{
    const size_t nTry = failingStarts.tries++;
    if (nTry < failingStarts.errors.size())
    {
        SetLastError(failingStarts.errors[nTry]);
        return FALSE;
    }
    return TryToStartProcess(start, pProcess);
}

class ScopedFailingStarts
{
public:
    explicit ScopedFailingStarts(const std::vector<DWORD>& errors)
    {
        failingStarts = FailingStarts();
        failingStarts.errors = errors;
        before = SetProcessStartTry(FailFirstTries);
    }
    ~ScopedFailingStarts() { SetProcessStartTry(before); }
    ScopedFailingStarts(const ScopedFailingStarts&) = delete;
    ScopedFailingStarts& operator=(const ScopedFailingStarts&) = delete;

private:
    ProcessStartTry before = NULL;
};

struct FailingStartCase
{
    std::vector<DWORD> errors;
    bool bStarted;
    size_t tries;
};

TEST(Harness, AStartThatFailsAsALoadedMachineDoesIsTriedOnceMore)
{
    const FailingStartCase cases[] = {
        {{ERROR_INTERNAL_ERROR}, true, 2},      {{ERROR_NOT_ENOUGH_MEMORY}, true, 2},
        {{ERROR_NO_SYSTEM_RESOURCES}, true, 2}, {{ERROR_INTERNAL_ERROR, ERROR_INTERNAL_ERROR}, false, 2},
        {{ERROR_ACCESS_DENIED}, false, 1},
    };
    for (const FailingStartCase& test : cases)
    {
        const std::string strError = "error " + std::to_string(test.errors.back());
        for (bool bRunToExit : {true, false})
        {
            SCOPED_TRACE(strError + (bRunToExit ? " of a run to its end" : " of a launch"));
            ScopedFailingStarts failing(test.errors);
            testing::AssertionResult result = testing::AssertionSuccess();
            CProgramUnderTest program;
            DWORD dwExitCode = 0xDEAD;
            if (bRunToExit)
            {
                ProgramRun run;
                result = RunToExit("", &run, RUN_TIMEOUT_MS, HELPER);
                dwExitCode = run.exitCode;
            }
            else
            {
                result = program.Launch(HELPER);
                if (result)
                {
                    EXPECT_TRUE(program.WaitForExit(RUN_TIMEOUT_MS, &dwExitCode));
                }
            }
            EXPECT_EQ(test.tries, failingStarts.tries);
            EXPECT_EQ(test.bStarted, static_cast<bool>(result)) << result.message();
            if (test.bStarted)
            {
                EXPECT_EQ(0u, dwExitCode);
            }
            else
            {
                EXPECT_THAT(result.message(), HasSubstr(strError));
            }
        }
    }
}

} // namespace
