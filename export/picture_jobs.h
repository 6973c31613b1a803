// What the copies and the export share: the one tiled job they take turns
// at, the status line's note and the message line they speak on, and what
// they need of the window they run in.
#pragma once

#include <d3d9.h>
#include <windows.h>

#include "render/scene_readout.h"
#include "render/status_note.h"
#include "render/tiled_job.h"

// The window's side of a copy or an export.
class IPictureJobHost
{
public:
    // Whether the device can draw a job's tiles now.
    virtual bool JobsAvailable() const = 0;
    // The device a job is drawn on, and its caps.
    virtual IDirect3DDevice9* JobDevice() const = 0;
    virtual const D3DCAPS9& JobCaps() const = 0;
    // The window that owns the clipboard the copies reach.
    virtual HWND JobWindow() const = 0;
    // File > Cancel export offered while an export's tiles are drawn.
    virtual void ExportCancellable(bool bCancellable) = 0;

protected:
    ~IPictureJobHost() = default;
};

struct PictureJobParts
{
    CTiledJob* job;
    CStatusNote* note;
    CSceneReadout* readout;
    IPictureJobHost* host;
};

// A copy or an export asked for while one runs: a word, no second job.
void RefuseSecondJob(const PictureJobParts& parts);
// The status line's note of a job's end, for a few seconds.
void ShowJobNote(const PictureJobParts& parts, const char* strNote);
// "Copying 512 x 512: 40 %" on the status line, strVerb first.
void ShowJobProgress(const PictureJobParts& parts, const char* strVerb);
