// One clock for the whole process, driven by the high-resolution performance
// counter where it exists and by the millisecond clock otherwise.
#include "framework/application_clock.h"

#include "framework/platform_seams.h"

namespace
{

// Each source keeps its own reference points; only the chosen source's set
// is ever read. A freezeTime of zero means "not frozen" for the reading rule.
struct CounterTimes
{
    LONGLONG baseTime;
    LONGLONG freezeTime;
    LONGLONG lastDeltaTime;
};

struct MillisecondTimes
{
    double baseTime;
    double freezeTime;
    double lastDeltaTime;
};

struct ClockState
{
    BOOL clockInitialised;
    BOOL counterAvailable;
    LONGLONG ticksPerSecond;
    CounterTimes counter;
    MillisecondTimes millis;
    BOOL frozen;
};

const ClockState kClockAtProcessStart = {FALSE, FALSE, 0, {0, 0, 0}, {0.0, 0.0, 0.0}, TRUE};

ClockState g_clock = kClockAtProcessStart;

// The single-precision 0.1 widened, so both sources step by the same value.
const double kMillisecondStep = static_cast<double>(0.1f);

bool ReadsFrozenTime(ClockCommand command)
{
    return command != ClockResume && command != ClockAbsolute;
}

float RunCounterCommand(ClockCommand command)
{
    CounterTimes& times = g_clock.counter;
    LONGLONG qwNow;
    if (times.freezeTime != 0 && ReadsFrozenTime(command))
    {
        qwNow = times.freezeTime;
    }
    else
    {
        LARGE_INTEGER liCounter = {};
        g_platform.queryPerformanceCounter(&liCounter);
        qwNow = liCounter.QuadPart;
    }

    const double fTicksPerSec = static_cast<double>(g_clock.ticksPerSecond);
    switch (command)
    {
    case ClockReset:
        times.baseTime = qwNow;
        times.lastDeltaTime = qwNow;
        times.freezeTime = 0;
        g_clock.frozen = FALSE;
        return 0.0f;
    case ClockResume:
        if (g_clock.frozen)
        {
            times.baseTime += qwNow - times.freezeTime;
        }
        times.freezeTime = 0;
        times.lastDeltaTime = qwNow;
        g_clock.frozen = FALSE;
        return 0.0f;
    case ClockFreeze:
        if (!g_clock.frozen)
        {
            times.freezeTime = qwNow;
            times.lastDeltaTime = qwNow;
            g_clock.frozen = TRUE;
        }
        return 0.0f;
    case ClockStep:
        times.freezeTime += g_clock.ticksPerSecond / 10;
        return 0.0f;
    case ClockAbsolute:
        return static_cast<float>(static_cast<double>(qwNow) / fTicksPerSec);
    case ClockAppTime:
        return static_cast<float>(static_cast<double>(qwNow - times.baseTime) / fTicksPerSec);
    case ClockDelta: {
        const double fElapsed = static_cast<double>(qwNow - times.lastDeltaTime) / fTicksPerSec;
        times.lastDeltaTime = qwNow;
        return static_cast<float>(fElapsed);
    }
    }
    return -1.0f;
}

float RunMillisecondCommand(ClockCommand command)
{
    MillisecondTimes& times = g_clock.millis;
    double fNow;
    if (times.freezeTime != 0.0 && ReadsFrozenTime(command))
    {
        fNow = times.freezeTime;
    }
    else
    {
        const DWORD dwMilliseconds = g_platform.timeGetTime();
        fNow = static_cast<double>(dwMilliseconds) * 0.001;
    }

    switch (command)
    {
    case ClockReset:
        times.baseTime = fNow;
        times.lastDeltaTime = fNow;
        times.freezeTime = 0.0;
        g_clock.frozen = FALSE;
        return 0.0f;
    case ClockResume:
        if (g_clock.frozen)
        {
            times.baseTime += fNow - times.freezeTime;
        }
        times.freezeTime = 0.0;
        times.lastDeltaTime = fNow;
        g_clock.frozen = FALSE;
        return 0.0f;
    case ClockFreeze:
        if (!g_clock.frozen)
        {
            times.freezeTime = fNow;
            times.lastDeltaTime = fNow;
            g_clock.frozen = TRUE;
        }
        return 0.0f;
    case ClockStep:
        times.freezeTime += kMillisecondStep;
        return 0.0f;
    case ClockAbsolute:
        return static_cast<float>(fNow);
    case ClockAppTime:
        return static_cast<float>(fNow - times.baseTime);
    case ClockDelta: {
        const double fElapsed = fNow - times.lastDeltaTime;
        times.lastDeltaTime = fNow;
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
        g_clock.counterAvailable = g_platform.queryPerformanceFrequency(&liFrequency) != 0;
        if (g_clock.counterAvailable)
        {
            g_clock.ticksPerSecond = liFrequency.QuadPart;
        }
    }

    if (command < ClockReset || command > ClockDelta)
    {
        return -1.0f;
    }
    return g_clock.counterAvailable ? RunCounterCommand(command) : RunMillisecondCommand(command);
}

void RestartApplicationClock()
{
    g_clock = kClockAtProcessStart;
}
