// The clock with a fake time source: every command, both sources.
#include <gtest/gtest.h>

#include "framework/application_clock.h"
#include "framework/platform_seams.h"

namespace
{

// The seams take plain function pointers, which cannot carry state, so the fakes read their time
// from these globals. A frequency of 0 stands for a machine without a performance counter.
LONGLONG g_counterFrequency = 0;
LONGLONG g_counterNow = 0;
DWORD g_millisecondsNow = 0;
int g_counterReads = 0;

// Fails when the frequency is 0, which sends the clock to the millisecond source.
BOOL WINAPI FakeFrequency(LARGE_INTEGER* pFrequency)
{
    pFrequency->QuadPart = g_counterFrequency;
    return g_counterFrequency != 0;
}

// Counts its calls, so a test can tell whether a command read the counter or answered from stored
// values.
BOOL WINAPI FakeCounter(LARGE_INTEGER* pCount)
{
    ++g_counterReads;
    pCount->QuadPart = g_counterNow;
    return TRUE;
}

DWORD WINAPI FakeMilliseconds()
{
    return g_millisecondsNow;
}

// The two time sources behind one interface, so every behaviour is checked
// against both.
struct TimeSource
{
    const char* name;
    LONGLONG frequency; // 0: no performance counter, the millisecond clock is used
    // Sets the source's "now" to the given number of seconds.
    void SetSeconds(double seconds) const
    {
        // Writes the one source the clock will be using. At 10 MHz, 1.25 s becomes 12500000 ticks;
        // for the millisecond clock it becomes 1250, with 0.5 added so that a product just under a
        // whole number is not cut down by one.
        if (frequency != 0)
        {
            g_counterNow = static_cast<LONGLONG>(seconds * static_cast<double>(frequency));
        }
        else
        {
            g_millisecondsNow = static_cast<DWORD>(seconds * 1000.0 + 0.5);
        }
    }
};

class ApplicationClockTest : public ::testing::TestWithParam<TimeSource>
{
protected:
    // The clock keeps its state between calls, so it is restarted before each test. It chooses its
    // source at the first command after that, by which time the fakes and the frequency are set.
    void SetUp() override
    {
        RestartApplicationClock();
        g_counterFrequency = GetParam().frequency;
        g_counterNow = 0;
        g_millisecondsNow = 0;
        g_counterReads = 0;
        platformSeams.queryPerformanceFrequency = FakeFrequency;
        platformSeams.queryPerformanceCounter = FakeCounter;
        platformSeams.timeGetTime = FakeMilliseconds;
    }

    // The real sources go back first, then the restart drops the choice made with the fakes, so a
    // later test starts with neither.
    void TearDown() override
    {
        RestorePlatformSeams();
        RestartApplicationClock();
    }

    void At(double seconds) const { GetParam().SetSeconds(seconds); }
};

// 10 MHz has a tenth that divides evenly; 3 ticks a second truncates it to 0.
const TimeSource SOURCES[] = {
    {"Counter", 10000000},
    {"Milliseconds", 0},
};

TEST_P(ApplicationClockTest, UnknownCommandsReturnMinusOneAndChangeNothing)
{
    At(5.0);
    ApplicationClock(ClockResume);
    At(7.0);
    // Neither value is a command. The two checks below would fail if either had moved the clock's
    // state: a delta taken by one of them would leave 0 instead of the 2 seconds since the resume.
    EXPECT_FLOAT_EQ(-1.0f, ApplicationClock(static_cast<ClockCommand>(7)));
    EXPECT_FLOAT_EQ(-1.0f, ApplicationClock(static_cast<ClockCommand>(-1)));
    EXPECT_NEAR(2.0f, ApplicationClock(ClockAppTime), 1e-5);
    EXPECT_NEAR(2.0f, ApplicationClock(ClockDelta), 1e-5);
}

TEST_P(ApplicationClockTest, CommandsThatChangeStateReturnZero)
{
    At(3.0);
    for (ClockCommand command : {ClockReset, ClockResume, ClockFreeze, ClockStep})
    {
        EXPECT_EQ(0.0f, ApplicationClock(command)) << command;
    }
}

TEST_P(ApplicationClockTest, BeforeTheFirstResumeSceneTimeIsLiveTime)
{
    At(4.0);
    EXPECT_NEAR(4.0f, ApplicationClock(ClockAppTime), 1e-5);
    EXPECT_NEAR(4.0f, ApplicationClock(ClockAbsolute), 1e-5);
    // Frozen from the start but with no freeze time: a freeze does nothing yet.
    ApplicationClock(ClockFreeze);
    At(6.0);
    EXPECT_NEAR(6.0f, ApplicationClock(ClockAppTime), 1e-5);
}

// The source's own reading, 100, must not enter scene time, while absolute time goes on showing
// it.
TEST_P(ApplicationClockTest, FirstResumeStartsSceneTimeAtZero)
{
    At(100.0);
    ApplicationClock(ClockResume);
    EXPECT_NEAR(0.0f, ApplicationClock(ClockAppTime), 1e-5);
    At(101.5);
    EXPECT_NEAR(1.5f, ApplicationClock(ClockAppTime), 1e-4);
    EXPECT_NEAR(101.5f, ApplicationClock(ClockAbsolute), 1e-3);
}

TEST_P(ApplicationClockTest, ResetRestartsSceneTimeAndRuns)
{
    At(10.0);
    ApplicationClock(ClockReset);
    At(12.0);
    EXPECT_NEAR(2.0f, ApplicationClock(ClockAppTime), 1e-5);
    EXPECT_NEAR(2.0f, ApplicationClock(ClockDelta), 1e-5);
    // A reset while frozen reads the freeze point as "now", so scene time
    // restarts from there, and the clock runs again.
    ApplicationClock(ClockFreeze);
    At(20.0);
    ApplicationClock(ClockReset);
    At(21.0);
    // The clock was frozen at 12, so the reset at 20 counts from there: 21 - 12 = 9. Counting from
    // the reset itself would give 1.
    EXPECT_NEAR(9.0f, ApplicationClock(ClockAppTime), 1e-5);
    At(22.0);
    EXPECT_NEAR(10.0f, ApplicationClock(ClockAppTime), 1e-5);
}

TEST_P(ApplicationClockTest, DeltaMeasuresFromThePreviousDelta)
{
    At(1.0);
    ApplicationClock(ClockResume);
    At(1.25);
    EXPECT_NEAR(0.25f, ApplicationClock(ClockDelta), 1e-5);
    At(2.0);
    EXPECT_NEAR(0.75f, ApplicationClock(ClockDelta), 1e-5);
    // The time has not moved since the last delta, and each delta takes the new reference, so
    // nothing is left to measure.
    EXPECT_EQ(0.0f, ApplicationClock(ClockDelta));
}

TEST_P(ApplicationClockTest, WhileFrozenSceneTimeStandsAndDeltaIsZero)
{
    At(1.0);
    ApplicationClock(ClockResume);
    At(3.0);
    ApplicationClock(ClockFreeze);
    At(9.0);
    EXPECT_NEAR(2.0f, ApplicationClock(ClockAppTime), 1e-5);
    EXPECT_NEAR(2.0f, ApplicationClock(ClockAppTime), 1e-5);
    // Two seconds passed between the resume and the freeze with no delta read. The freeze moves
    // the delta reference as well, so they are dropped, not reported late.
    EXPECT_EQ(0.0f, ApplicationClock(ClockDelta));
    // Absolute time is always live.
    EXPECT_NEAR(9.0f, ApplicationClock(ClockAbsolute), 1e-5);
}

TEST_P(ApplicationClockTest, ResumeContinuesFromTheFirstFreezeWithoutAJump)
{
    At(1.0);
    ApplicationClock(ClockResume);
    At(3.0);
    ApplicationClock(ClockFreeze);
    At(5.0);
    ApplicationClock(ClockFreeze); // a second freeze keeps the first freeze point
    At(8.0);
    ApplicationClock(ClockResume);
    // The pause from 3 to 8 does not count: 8 - 1 - 5 = 2. Had the second freeze moved the freeze
    // point to 5, this would read 4.
    EXPECT_NEAR(2.0f, ApplicationClock(ClockAppTime), 1e-5);
    // The first delta after the pause measures from the resume.
    At(8.5);
    EXPECT_NEAR(0.5f, ApplicationClock(ClockDelta), 1e-5);
    EXPECT_NEAR(2.5f, ApplicationClock(ClockAppTime), 1e-5);
}

TEST_P(ApplicationClockTest, ResumeOfARunningClockOnlyMovesTheDeltaReference)
{
    At(1.0);
    ApplicationClock(ClockResume);
    At(4.0);
    ApplicationClock(ClockResume);
    // Scene time still counts from the first resume, 4 - 1 = 3, but the delta reference moves from
    // 1 to 4, so the 3 seconds in between are not reported as a delta.
    EXPECT_NEAR(3.0f, ApplicationClock(ClockAppTime), 1e-5);
    EXPECT_EQ(0.0f, ApplicationClock(ClockDelta));
}

TEST_P(ApplicationClockTest, StepsWhileFrozenAdvanceATenthEach)
{
    At(1.0);
    ApplicationClock(ClockResume);
    At(2.0);
    ApplicationClock(ClockFreeze);
    // Scene time is frozen at 1.0 and a step moves it on by 0.1. The delta reference stays behind,
    // so the next delta reports the step once and the one after it is 0.
    ApplicationClock(ClockStep);
    EXPECT_NEAR(1.1f, ApplicationClock(ClockAppTime), 1e-5);
    EXPECT_NEAR(0.1f, ApplicationClock(ClockDelta), 1e-5);
    EXPECT_EQ(0.0f, ApplicationClock(ClockDelta));
    ApplicationClock(ClockStep);
    ApplicationClock(ClockStep);
    At(7.0);
    // Resumes from the stepped point, not from the freeze: three steps give 1.3, and the real time
    // from 2 to 7 is left out.
    ApplicationClock(ClockResume);
    // Scene time continues 0.3 s after the freeze point.
    EXPECT_NEAR(1.3f, ApplicationClock(ClockAppTime), 1e-5);
}

TEST_P(ApplicationClockTest, ResumeThenFreezeKeepsSceneTimeAndZeroesTheNextDelta)
{
    At(1.0);
    ApplicationClock(ClockResume);
    At(2.0);
    ApplicationClock(ClockFreeze);
    At(5.0);
    // Resume and freeze happen at the same instant, so scene time gains nothing: it stays at 2 - 1
    // = 1, and the second at 6 falls in the new pause.
    ApplicationClock(ClockResume);
    ApplicationClock(ClockFreeze);
    At(6.0);
    EXPECT_NEAR(1.0f, ApplicationClock(ClockAppTime), 1e-5);
    EXPECT_EQ(0.0f, ApplicationClock(ClockDelta));
}

// The source's name becomes the end of each test's name, so it has to be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(BothSources, ApplicationClockTest, ::testing::ValuesIn(SOURCES),
                         [](const ::testing::TestParamInfo<TimeSource>& info) { return info.param.name; });

// For tests that depend on one particular source. Apart from the read count the globals keep the
// values of earlier tests, so each test sets its frequency and time before its first command,
// which fixes the source.
class ApplicationClockSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RestartApplicationClock();
        platformSeams.queryPerformanceFrequency = FakeFrequency;
        platformSeams.queryPerformanceCounter = FakeCounter;
        platformSeams.timeGetTime = FakeMilliseconds;
        g_counterReads = 0;
    }
    void TearDown() override
    {
        RestorePlatformSeams();
        RestartApplicationClock();
    }
};

TEST_F(ApplicationClockSourceTest, CounterStepIsTheTruncatedTenthOfTheFrequency)
{
    // 25 ticks a second: a tenth truncates to 2 ticks, 0.08 s.
    g_counterFrequency = 25;
    g_counterNow = 25;
    ApplicationClock(ClockResume);
    g_counterNow = 50;
    ApplicationClock(ClockFreeze);
    for (int i = 0; i < 3; ++i)
    {
        ApplicationClock(ClockStep);
    }
    // Three steps of 2 ticks give (25 + 6) / 25 = 1.24 s. With an exact tenth of 2.5 ticks it
    // would be 1.3.
    EXPECT_FLOAT_EQ(static_cast<float>((25.0 + 6.0) / 25.0), ApplicationClock(ClockAppTime));
}

TEST_F(ApplicationClockSourceTest, MillisecondStepIsTheSinglePrecisionTenth)
{
    g_counterFrequency = 0;
    g_millisecondsNow = 1000;
    ApplicationClock(ClockResume);
    g_millisecondsNow = 3000;
    ApplicationClock(ClockFreeze);
    ApplicationClock(ClockStep);
    // The step is 0.1f widened to double, slightly more than 0.1, and is added to the 2 seconds
    // run before the freeze.
    const double expected = 2.0 + static_cast<double>(0.1f);
    EXPECT_FLOAT_EQ(static_cast<float>(expected), ApplicationClock(ClockAppTime));
}

TEST_F(ApplicationClockSourceTest, SourceIsChosenOnceForTheLifeOfTheProcess)
{
    g_counterFrequency = 0;
    g_millisecondsNow = 2000;
    // This first command settles the source while the frequency is 0. A switch to the counter
    // later would give 999.999 instead of 2, and would also show in the read count.
    ApplicationClock(ClockAbsolute);
    // A counter appearing later is never used.
    g_counterFrequency = 1000;
    g_counterNow = 999999;
    EXPECT_NEAR(2.0f, ApplicationClock(ClockAbsolute), 1e-5);
    EXPECT_EQ(0, g_counterReads);
}

TEST_F(ApplicationClockSourceTest, FrozenReadsCostNoCounterRead)
{
    g_counterFrequency = 1000;
    g_counterNow = 1000;
    ApplicationClock(ClockResume);
    ApplicationClock(ClockFreeze);
    // Taken after the freeze, so that reads made while choosing the source, resuming and freezing
    // do not matter. Scene time and delta are then answered from the freeze point; absolute time
    // needs one live read.
    const int readsBefore = g_counterReads;
    ApplicationClock(ClockAppTime);
    ApplicationClock(ClockDelta);
    EXPECT_EQ(readsBefore, g_counterReads);
    ApplicationClock(ClockAbsolute);
    EXPECT_EQ(readsBefore + 1, g_counterReads);
}

} // namespace
