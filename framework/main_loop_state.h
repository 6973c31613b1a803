// The main loop's process-wide counters: the depth of nested suspensions of
// rendering and the frame statistics' running count and last update time.
#pragma once

#include <windows.h>

// Number of SuspendRendering(TRUE) calls not yet ended.
DWORD RenderingSuspensionDepth();

// Returns the counters to their state at process start. For tests only; the
// program never calls it.
void RestartMainLoopState();
