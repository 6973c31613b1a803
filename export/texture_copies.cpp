#include "export/texture_copies.h"

#include <stdio.h>

#include "export/texture_clipboard.h"
#include "picture/settings_text.h"

namespace
{

const char* const CANCELLED_BY_DEVICE_TEXT = "Copy cancelled: the device was reset";
const char* const CANCELLED_BY_PASS_TEXT = "Copy cancelled: the device could not draw it";
// After "Copy 2048 x 2048" in the notes of a copy that did not reach the
// clipboard, kept short for the narrow status line.
const char* const OVERTAKEN_TEXT = " dropped for a later Copy";
const char* const CLIPBOARD_BUSY_TEXT = ": clipboard busy; try Export";
const char* const COPYING_TEXT = "Copying";

// A clipboard that another program holds when the picture is done is tried
// once every so often, on the frames, never waited for, until it gives up.
const DWORD HAND_OVER_RETRY_MS = 100;
const DWORD HAND_OVER_GIVE_UP_MS = 5000;

} // namespace

CTextureCopies::CTextureCopies(const PictureJobParts& parts)
    : parts(parts), running(false), bitmap(NULL), settingsText(NULL), png(NULL), handOverStart(0),
      lastHandOverTry(0), handOverTries(0), overtakenByCopy(false)
{
}

void CTextureCopies::CopyScreenPicture(const std::vector<D3DCOLOR>& colours, bool bValid, int gridSize,
                                       const SceneSettings& regenerated)
{
    // Before the first regeneration, or after one that failed, there is no
    // picture; the clipboard keeps what it holds.
    if (!bValid || gridSize <= 0 ||
        colours.size() != static_cast<size_t>(gridSize) * static_cast<size_t>(gridSize))
    {
        return;
    }
    CImage image;
    if (FAILED(MakeGridImage(colours.data(), gridSize, &image)))
    {
        SignalCopyFailed();
        return;
    }
    // Beside it the settings of that picture, which Paste settings brings
    // back. A copy that fails has beeped; the scene goes on as before.
    char strSettingsLine[SETTINGS_LINE_SIZE];
    FormatSettingsLine(regenerated, strSettingsLine, sizeof(strSettingsLine));
    if (SUCCEEDED(CopyTextureToClipboard(parts.host->JobWindow(), image, strSettingsLine)) && running)
    {
        // The latest copy asked for is the one the user means to paste: a
        // larger copy still under way leaves the clipboard to this one. An
        // export goes to files and leaves the clipboard alone.
        overtakenByCopy = true;
    }
}

void CTextureCopies::Start(int size, const SceneSettings& settings)
{
    // One copy or export at a time.
    if (parts.job->Active())
    {
        RefuseSecondJob(parts);
        return;
    }
    if (!parts.host->JobsAvailable())
    {
        return;
    }
    parts.note->Clear();
    const TiledJobOrder order = {size, settings, false, false, COPY_PACE_FRAMES, false};
    if (FAILED(parts.job->Begin(parts.host->JobDevice(), parts.host->JobCaps(), order)))
    {
        End();
        SignalCopyFailed();
        return;
    }
    running = true;
    ShowJobProgress(parts, COPYING_TEXT);
}

void CTextureCopies::Advance()
{
    if (bitmap != NULL)
    {
        HandOver();
        return;
    }
    if (!parts.job->RunStep())
    {
        Cancel(CANCELLED_BY_PASS_TEXT);
        return;
    }
    // At 100 % while the finished picture waits for the clipboard.
    ShowJobProgress(parts, COPYING_TEXT);
    if (parts.job->Drawn())
    {
        Finish();
    }
}

void CTextureCopies::Finish()
{
    // Every tile is in, so the device is done with: a reset while the
    // clipboard is awaited leaves the picture alone.
    parts.job->FinishDrawing();
    if (overtakenByCopy)
    {
        EndWithNote(OVERTAKEN_TEXT);
        return;
    }
    // The picture as a bitmap, and beside it the settings it was drawn with,
    // which Paste settings brings back as Copy's line does.
    char strSettingsLine[SETTINGS_LINE_SIZE];
    FormatSettingsLine(parts.job->Settings(), strSettingsLine, sizeof(strSettingsLine));
    if (FAILED(MakeClipboardCopy(parts.job->Image(), strSettingsLine, &bitmap, &settingsText, &png)))
    {
        SignalCopyFailed();
        End();
        parts.note->Clear();
        return;
    }
    handOverStart = clipboardSeams.tickCount();
    handOverTries = 0;
    HandOver();
}

void CTextureCopies::HandOver()
{
    if (overtakenByCopy)
    {
        EndWithNote(OVERTAKEN_TEXT);
        return;
    }
    // One try a frame at most and none in between: up to a minute's drawing
    // is at stake, and a wait of seconds in a frame would freeze the window.
    const DWORD dwNow = clipboardSeams.tickCount();
    if (handOverTries > 0 && dwNow - lastHandOverTry < HAND_OVER_RETRY_MS)
    {
        return;
    }
    ++handOverTries;
    lastHandOverTry = dwNow;
    if (!clipboardSeams.openClipboard(parts.host->JobWindow()))
    {
        if (dwNow - handOverStart >= HAND_OVER_GIVE_UP_MS)
        {
            SignalCopyFailed();
            EndWithNote(CLIPBOARD_BUSY_TEXT);
        }
        return;
    }
    const HRESULT hr = PutBitmapOnOpenClipboard(bitmap, settingsText, png);
    // Taken by the clipboard or freed: no longer the copy's either way.
    bitmap = NULL;
    settingsText = NULL;
    png = NULL;
    if (FAILED(hr))
    {
        SignalCopyFailed();
    }
    End();
    parts.note->Clear();
}

void CTextureCopies::Cancel(const char* strWhy)
{
    // A finished picture needs no device: it waits for the clipboard
    // whatever the device does.
    if (!running || bitmap != NULL)
    {
        return;
    }
    End();
    ShowJobNote(parts, strWhy);
}

void CTextureCopies::CancelForDevice()
{
    Cancel(CANCELLED_BY_DEVICE_TEXT);
}

void CTextureCopies::EndWithNote(const char* strWhy)
{
    const int size = parts.job->Plan().size;
    End();
    char strNote[STATUS_NOTE_SIZE];
    snprintf(strNote, sizeof(strNote), "Copy %d x %d%s", size, size, strWhy);
    ShowJobNote(parts, strNote);
}

void CTextureCopies::End()
{
    parts.job->End();
    if (bitmap != NULL)
    {
        clipboardSeams.globalFree(bitmap);
        bitmap = NULL;
    }
    if (settingsText != NULL)
    {
        GlobalFree(settingsText);
        settingsText = NULL;
    }
    if (png != NULL)
    {
        GlobalFree(png);
        png = NULL;
    }
    overtakenByCopy = false;
    running = false;
    parts.host->ExportCancellable(false);
}
