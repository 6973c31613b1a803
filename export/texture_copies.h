// Copy (Ctrl+C), the screen's picture of the last regeneration at once, and
// Copy 512, 1024 and 2048, drawn by the tiled job a few octaves a frame and
// handed to the clipboard with the settings line of their start.
#pragma once

#include <d3d9.h>
#include <windows.h>

#include <vector>

#include "export/picture_jobs.h"
#include "picture/scene_settings.h"

class CTextureCopies
{
public:
    explicit CTextureCopies(const PictureJobParts& parts);

    // The screen's picture onto the clipboard: gridSize colours a row,
    // bottom row first, and the settings it was made with; nothing when
    // there is none (bValid false, or not gridSize a side).
    void CopyScreenPicture(const std::vector<D3DCOLOR>& colours, bool bValid, int gridSize,
                           const SceneSettings& regenerated);
    // A larger copy of size texels a side of these settings begun.
    void Start(int size, const SceneSettings& settings);
    // Whether the tiled job under way is a copy's.
    bool Running() const { return running; }
    // A frame's work: a step of the job, or, once every tile is in, a try
    // of the clipboard, again on later frames while another program holds
    // it.
    void Advance();
    // A copy that needs the device ends when the device goes, and says so.
    void CancelForDevice();
    // The copy ended, its memory and handles freed, without a word.
    void End();
    // The finished picture waiting for the clipboard; NULL before.
    HGLOBAL WaitingBitmap() const { return bitmap; }

private:
    void Finish();
    void HandOver();
    void Cancel(const char* strWhy);
    // A copy that ends without reaching the clipboard says why on the
    // status line, for a few seconds.
    void EndWithNote(const char* strWhy);

    PictureJobParts parts;
    bool running;
    // Once every tile is in: the bitmap and its settings text, kept while
    // another program holds the clipboard and tried again on later frames.
    HGLOBAL bitmap;
    HGLOBAL settingsText;
    HGLOBAL png;
    DWORD handOverStart; // clipboardSeams.tickCount() at the first try
    DWORD lastHandOverTry;
    int handOverTries;
    // The program's own Copy succeeded meanwhile: the clipboard stays its.
    bool overtakenByCopy;
};
