// The benchmarks' one clock: the performance counter in seconds, and the
// median of repeated runs in milliseconds.
#pragma once

#include <windows.h>

#include <algorithm>
#include <vector>

inline double Seconds()
{
    static LARGE_INTEGER frequency = {};
    if (frequency.QuadPart == 0)
    {
        QueryPerformanceFrequency(&frequency);
    }
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

template <class F> double MedianMilliseconds(int runs, F run)
{
    std::vector<double> times;
    for (int i = 0; i < runs; i++)
    {
        const double start = Seconds();
        run();
        times.push_back((Seconds() - start) * 1000.0);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
