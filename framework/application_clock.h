// The process-wide clock: scene time that can be frozen, resumed without a
// jump and single-stepped, the time between frames, and absolute time.
#pragma once

#include <windows.h>

enum ClockCommand
{
    ClockReset = 0,
    ClockResume = 1,
    ClockFreeze = 2,
    ClockStep = 3,
    ClockAbsolute = 4,
    ClockAppTime = 5,
    ClockDelta = 6,
};

float ApplicationClock(ClockCommand command);
