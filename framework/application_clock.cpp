// One clock for the whole process, driven by the high-resolution performance
// counter where it exists and by the millisecond clock otherwise.
#include "framework/application_clock.h"

#include "framework/platform_seams.h"

namespace
{

// Each source keeps its own reference points: counter values for the
// performance counter, seconds for the millisecond clock. Only the chosen
// source's set is ever read. A freezeTime of zero means "not frozen" for the
// reading rule.
template <class TTime> struct SourceTimes
{
    TTime baseTime;
    TTime freezeTime;
    TTime lastDeltaTime;
};

struct ClockState
{
    BOOL clockInitialised;
    BOOL counterAvailable;
    LONGLONG ticksPerSecond;
    SourceTimes<LONGLONG> counter;
    SourceTimes<double> millis;
    BOOL frozen;
};

const ClockState CLOCK_AT_PROCESS_START = {FALSE, FALSE, 0, {0, 0, 0}, {0.0, 0.0, 0.0}, TRUE};

ClockState g_clock = CLOCK_AT_PROCESS_START;

LONGLONG ReadCounter()
{
    LARGE_INTEGER liCounter = {};
    platformSeams.queryPerformanceCounter(&liCounter);
    return liCounter.QuadPart;
}

double ReadMilliseconds()
{
    const DWORD dwMilliseconds = platformSeams.timeGetTime();
    return static_cast<double>(dwMilliseconds) * 0.001;
}

// Counter differences stay 64-bit integers until the division.
double ToSeconds(LONGLONG qwTicks)
{
    return static_cast<double>(qwTicks) / static_cast<double>(g_clock.ticksPerSecond);
}

double ToSeconds(double fSeconds)
{
    return fSeconds;
}

// One command on one source; step is the source's tenth of a second.
template <class TTime>
float RunCommand(SourceTimes<TTime>& times, ClockCommand command, TTime (*readNow)(), TTime step)
{
    const bool bReadsFrozenTime = command != ClockResume && command != ClockAbsolute;
    const TTime now = (times.freezeTime != 0 && bReadsFrozenTime) ? times.freezeTime : readNow();

    switch (command)
    {
    case ClockReset:
        times.baseTime = now;
        times.lastDeltaTime = now;
        times.freezeTime = 0;
        g_clock.frozen = FALSE;
        return 0.0f;
    case ClockResume:
        if (g_clock.frozen)
        {
            times.baseTime += now - times.freezeTime;
        }
        times.freezeTime = 0;
        times.lastDeltaTime = now;
        g_clock.frozen = FALSE;
        return 0.0f;
    case ClockFreeze:
        if (!g_clock.frozen)
        {
            times.freezeTime = now;
            times.lastDeltaTime = now;
            g_clock.frozen = TRUE;
        }
        return 0.0f;
    case ClockStep:
        times.freezeTime += step;
        return 0.0f;
    case ClockAbsolute:
        return static_cast<float>(ToSeconds(now));
    case ClockAppTime:
        return static_cast<float>(ToSeconds(now - times.baseTime));
    case ClockDelta: {
        const double fElapsed = ToSeconds(now - times.lastDeltaTime);
        times.lastDeltaTime = now;
        return static_cast<float>(fElapsed);
    }
    }
    return -1.0f;
}

} // namespace

float ApplicationClock(ClockCommand command)
{
    if (!g_clock.clockInitialised)
    {
        g_clock.clockInitialised = TRUE;
        LARGE_INTEGER liFrequency = {};
        g_clock.counterAvailable = platformSeams.queryPerformanceFrequency(&liFrequency) != 0;
        if (g_clock.counterAvailable)
        {
            g_clock.ticksPerSecond = liFrequency.QuadPart;
        }
    }

    if (command < ClockReset || command > ClockDelta)
    {
        return -1.0f;
    }
    if (g_clock.counterAvailable)
    {
        // The tenth of a second in ticks truncates.
        return RunCommand<LONGLONG>(g_clock.counter, command, ReadCounter, g_clock.ticksPerSecond / 10);
    }
    // The single-precision 0.1 widened, as the clock has always stepped.
    return RunCommand<double>(g_clock.millis, command, ReadMilliseconds, static_cast<double>(0.1f));
}

void RestartApplicationClock()
{
    g_clock = CLOCK_AT_PROCESS_START;
}
