/*
 * Draws an export through the tiled job shared with the copies, then writes its files, in one of
 * two ways. RunNow does everything inside one call. From the dialog, ReadyToChoose and StartChosen
 * come first; Advance then runs one step a call until the last tile is in, starts the writer
 * thread and polls it. Both ways enter through Begin and leave through End, and while the thread
 * runs it alone touches the result fields.
 */
#include "export/picture_export.h"

#include <stdio.h>

#include "export/export_files.h"
#include "export/export_maps.h"
#include "export/texture_clipboard.h"

namespace
{

const char* const EXPORT_FAILED_TEXT = "Export failed";
const char* const EXPORT_CANCELLED_TEXT = "Export cancelled";
const char* const EXPORT_UNAVAILABLE_TEXT = "Export: the device cannot draw the export's tiles";
const char* const EXPORT_CANCELLED_BY_DEVICE_TEXT = "Export cancelled: the device was reset";
const char* const EXPORT_CANCELLED_BY_PASS_TEXT = "Export cancelled: the device could not draw it";
const char* const EXPORTING_TEXT = "Exporting";

} // namespace

// Copies the pointers in parts without taking ownership, so what they point to must outlive this
// object.
CExport::CExport(const PictureJobParts& parts)
    : parts(parts), running(false), request(), writer(NULL), writeResult(S_OK), writtenText(), writeError()
{
}

// The request is stored only once the job has begun. WriteFiles reads that stored copy, so the
// caller's may go away while the tiles are drawn over many frames.
HRESULT CExport::Begin(const ExportRequest& chosen, CopyPace pace)
{
    const TiledJobOrder order = {chosen.size,
                                 chosen.settings,
                                 ExportMapsNeedHeights(chosen.maps),
                                 chosen.detail == EXPORT_DETAIL_TEXEL,
                                 pace,
                                 chosen.height == EXPORT_HEIGHT_LOOK};
    if (FAILED(parts.job->Begin(parts.host->JobDevice(), parts.host->JobCaps(), order)))
    {
        // Clears whatever a failed start left in the job.
        End();
        return E_FAIL;
    }
    running = true;
    request = chosen;
    return S_OK;
}

HRESULT CExport::WriteFiles(char* strWritten, size_t writtenSize, char* strError, size_t errorSize) const
{
    // Pointers into the job's own memory, not copies: the job must not end before WriteExportFiles
    // returns.
    const ExportPictures pictures = {&parts.job->Image(), &parts.job->Heights()};
    return WriteExportFiles(pictures, request, strWritten, writtenSize, strError, errorSize);
}

HRESULT CExport::RunNow(const ExportRequest& chosen, char* strWritten, size_t writtenSize, char* strError,
                        size_t errorSize)
{
    if (!parts.host->JobsAvailable())
    {
        snprintf(strError, errorSize, "The graphics device cannot draw the export's tiles.");
        return E_FAIL;
    }
    // Checked before Begin, so an unwritable file costs no drawing.
    HRESULT hr = CheckExportFiles(chosen, strError, errorSize);
    if (FAILED(hr))
    {
        return hr;
    }
    // No window waits for its messages meanwhile: the largest tiles, and a
    // whole pass at once.
    if (FAILED(Begin(chosen, COPY_PACE_AT_ONCE)))
    {
        snprintf(strError, errorSize, "There is not enough memory or video memory for a %d x %d export.",
                 chosen.size, chosen.size);
        return E_OUTOFMEMORY;
    }
    while (!parts.job->Drawn())
    {
        if (!parts.job->RunStep())
        {
            End();
            snprintf(strError, errorSize, "The graphics device could not draw the export.");
            return E_FAIL;
        }
    }
    hr = WriteFiles(strWritten, writtenSize, strError, errorSize);
    End();
    return hr;
}

bool CExport::ReadyToChoose()
{
    // Active is true for a copy's job too, so this also keeps an export from starting over a copy.
    if (parts.job->Active())
    {
        RefuseSecondJob(parts);
        return false;
    }
    if (!parts.host->JobsAvailable())
    {
        ShowJobNote(parts, EXPORT_UNAVAILABLE_TEXT);
        return false;
    }
    return true;
}

void CExport::StartChosen(const ExportRequest& chosen)
{
    parts.note->Clear();
    // A file that cannot be written is found before the first tile, not
    // after the last.
    char strError[EXPORT_ERROR_SIZE + 256];
    if (FAILED(CheckExportFiles(chosen, strError, sizeof(strError))))
    {
        SignalCopyFailed();
        ShowJobNote(parts, EXPORT_FAILED_TEXT);
        parts.readout->SetMessage(strError);
        return;
    }
    if (FAILED(Begin(chosen, COPY_PACE_FRAMES)))
    {
        SignalCopyFailed();
        ShowJobNote(parts, EXPORT_FAILED_TEXT);
        parts.readout->SetMessage("There is not enough memory or video memory for the export.");
        return;
    }
    // Only after Begin has succeeded, since its failure path runs End, which turns the offer off.
    parts.host->ExportCancellable(true);
    ShowJobProgress(parts, EXPORTING_TEXT);
}

void CExport::Cancel()
{
    if (running)
    {
        CancelWithNote(EXPORT_CANCELLED_TEXT);
    }
}

void CExport::CancelForDevice()
{
    CancelWithNote(EXPORT_CANCELLED_BY_DEVICE_TEXT);
}

// Does nothing when no export runs, so a device reset during a copy leaves the copy's job alone.
void CExport::CancelWithNote(const char* strWhy)
{
    // Files being written need no device, and their writing cannot be
    // stopped halfway: they are finished.
    if (!running || writer)
    {
        return;
    }
    End();
    ShowJobNote(parts, strWhy);
}

// To be called only while Running(): it does not check, and would otherwise step a job that
// belongs to a copy.
void CExport::Advance()
{
    if (writer)
    {
        // A zero timeout only looks, so a frame never waits for the files.
        if (WaitForSingleObject(writer, 0) == WAIT_OBJECT_0)
        {
            Finish();
        }
        return;
    }
    if (!parts.job->RunStep())
    {
        CancelWithNote(EXPORT_CANCELLED_BY_PASS_TEXT);
        return;
    }
    ShowJobProgress(parts, EXPORTING_TEXT);
    if (parts.job->Drawn())
    {
        parts.job->FinishDrawing();
        ShowJobProgress(parts, EXPORTING_TEXT);
        StartFiles();
    }
}

DWORD WINAPI CExport::WriteFilesThread(LPVOID pParameter)
{
    // The result fields need no lock: the frames' thread reads them only after the wait on the
    // thread's handle has succeeded.
    CExport& job = *static_cast<CExport*>(pParameter);
    job.writeResult =
        job.WriteFiles(job.writtenText, sizeof(job.writtenText), job.writeError, sizeof(job.writeError));
    return 0;
}

void CExport::StartFiles()
{
    // The device is done with the export: a reset while the files are
    // written has nothing to cancel, and the video memory comes back now.
    parts.job->ReleaseTileObjects();
    parts.host->ExportCancellable(false);
    // Writing a 4096 export's maps takes seconds: the window goes on
    // answering meanwhile, and Advance finishes the export once the writer
    // is done.
    writer = CreateThread(NULL, 0, WriteFilesThread, this, 0, NULL);
    if (writer == NULL)
    {
        // Without a thread the files are written here, holding up this frame, and end through the
        // same Finish.
        WriteFilesThread(this);
        Finish();
    }
}

void CExport::Finish()
{
    // The writer is done: its words outlive the job.
    char strWritten[sizeof(writtenText)];
    char strError[sizeof(writeError)];
    snprintf(strWritten, sizeof(strWritten), "%s", writtenText);
    snprintf(strError, sizeof(strError), "%s", writeError);
    EndWithWord(writeResult, strWritten, strError);
}

void CExport::EndWithWord(HRESULT hrWritten, const char* strWritten, const char* strError)
{
    // Ended first, so the job is already free when the outcome is shown.
    End();
    if (FAILED(hrWritten))
    {
        ShowJobNote(parts, EXPORT_FAILED_TEXT);
        parts.readout->SetMessage(strError);
        SignalCopyFailed();
        return;
    }
    char strNote[STATUS_NOTE_SIZE];
    snprintf(strNote, sizeof(strNote), "Exported %s", strWritten);
    ShowJobNote(parts, strNote);
}

// May be called with no writer, as after a failed Begin, but blocks until the files are written
// when there is one. The job is shared, so calling this during a copy would end the copy.
void CExport::End()
{
    // The files' writer reads the job's memory until it is done.
    if (writer)
    {
        WaitForSingleObject(writer, INFINITE);
        CloseHandle(writer);
        writer = NULL;
    }
    parts.job->End();
    running = false;
    parts.host->ExportCancellable(false);
}
