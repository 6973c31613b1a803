// An export is a larger copy whose end writes files: the same tiles, drawn
// with the export's settings and, for detail to the texel, the turns down to
// its own texels, keeping the heights when a height or normal map is asked
// for.
#include <stdio.h>

#include "resources/resource.h"
#include "ui/export_dialog.h"
#include "export/export_files.h"
#include "export/export_maps.h"
#include "app/my_application.h"
#include "export/texture_clipboard.h"

namespace
{

const char* const EXPORT_FAILED_TEXT = "Export failed";
const char* const EXPORT_CANCELLED_TEXT = "Export cancelled";
const char* const BUSY_TEXT = "Busy: one copy or export at a time";
const char* const EXPORT_UNAVAILABLE_TEXT = "Export: the device cannot draw the export's tiles";

} // namespace

HRESULT CMyD3DApplication::BeginExportJob(const ExportRequest& request, CopyPace pace)
{
    const bool bHeights = ExportMapsNeedHeights(request.maps);
    const HRESULT hr =
        BeginCopyJob(request.size, request.settings, bHeights, request.detail == EXPORT_DETAIL_TEXEL, pace);
    if (FAILED(hr))
    {
        return hr;
    }
    largeCopy.toFiles = true;
    largeCopy.request = request;
    return S_OK;
}

HRESULT CMyD3DApplication::RunExportNow(const ExportRequest& request, char* strWritten, size_t writtenSize,
                                        char* strError, size_t errorSize)
{
    if (!LargeCopyAvailable())
    {
        snprintf(strError, errorSize, "The graphics device cannot draw the export's tiles.");
        return E_FAIL;
    }
    HRESULT hr = CheckExportFiles(request, strError, errorSize);
    if (FAILED(hr))
    {
        return hr;
    }
    // No window waits for its messages meanwhile: the largest tiles, and a
    // whole pass at once.
    if (FAILED(BeginExportJob(request, COPY_PACE_AT_ONCE)))
    {
        snprintf(strError, errorSize, "There is not enough memory or video memory for a %d x %d export.",
                 request.size, request.size);
        return E_OUTOFMEMORY;
    }
    const int stepCount = LargeCopyStepCount(largeCopy.plan);
    while (largeCopy.stepsDone < stepCount)
    {
        if (!RunLargeCopyStep())
        {
            EndLargeCopy();
            snprintf(strError, errorSize, "The graphics device could not draw the export.");
            return E_FAIL;
        }
    }
    hr = WriteExportFiles(largeCopy, request, strWritten, writtenSize, strError, errorSize);
    EndLargeCopy();
    return hr;
}

void CMyD3DApplication::ChooseExport(HWND hWnd)
{
    if (largeCopy.active)
    {
        RefuseSecondJob();
        return;
    }
    if (!LargeCopyAvailable())
    {
        ShowCopyNote(EXPORT_UNAVAILABLE_TEXT);
        return;
    }
    // The picture as the screen shows it now; keys pressed while the dialog
    // is up change nothing, since it is modal.
    ExportRequest request = DefaultExportRequest();
    request.settings = settings;
    // The scene waits while the dialog is up, and the window keeps its
    // picture behind it and behind Save As.
    SuspendRendering(TRUE);
    const bool bChosen =
        ShowExportDialog(hWnd, renderer.NoiseHeightFormatOfDevice() != D3DFMT_UNKNOWN, &request);
    SuspendRendering(FALSE);
    if (bChosen)
    {
        StartChosenExport(hWnd, request);
    }
}

void CMyD3DApplication::StartChosenExport(HWND hWnd, const ExportRequest& request)
{
    statusNote.Clear();
    // A file that cannot be written is found before the first tile, not
    // after the last.
    char strError[EXPORT_ERROR_SIZE + 256];
    if (FAILED(CheckExportFiles(request, strError, sizeof(strError))))
    {
        SignalCopyFailed();
        ShowCopyNote(EXPORT_FAILED_TEXT);
        sceneReadout.SetMessage(strError);
        return;
    }
    if (FAILED(BeginExportJob(request, COPY_PACE_FRAMES)))
    {
        SignalCopyFailed();
        ShowCopyNote(EXPORT_FAILED_TEXT);
        sceneReadout.SetMessage("There is not enough memory or video memory for the export.");
        return;
    }
    EnableMenuItem(GetMenu(hWnd), IDM_CANCEL_EXPORT, MF_BYCOMMAND | MF_ENABLED);
    FormatLargeCopyStatus();
}

void CMyD3DApplication::CancelExport()
{
    if (largeCopy.active && largeCopy.toFiles)
    {
        CancelLargeCopy(EXPORT_CANCELLED_TEXT);
    }
}

namespace
{

DWORD WINAPI WriteExportFilesThread(LPVOID pParameter)
{
    LargeCopyJob& job = *static_cast<LargeCopyJob*>(pParameter);
    job.writeResult = WriteExportFiles(job, job.request, job.writtenText, sizeof(job.writtenText),
                                       job.writeError, sizeof(job.writeError));
    return 0;
}

} // namespace

void CMyD3DApplication::StartExportFiles()
{
    // The device is done with the export: a reset while the files are
    // written has nothing to cancel, and the video memory comes back now.
    ReleaseCopyTileObjects();
    EnableMenuItem(GetMenu(mainWindow), IDM_CANCEL_EXPORT, MF_BYCOMMAND | MF_GRAYED);
    // Writing a 4096 export's maps takes seconds: the window goes on
    // answering meanwhile, and AdvanceLargeCopy finishes the export once
    // the writer is done.
    largeCopy.writer = CreateThread(NULL, 0, WriteExportFilesThread, &largeCopy, 0, NULL);
    if (largeCopy.writer == NULL)
    {
        WriteExportFilesThread(&largeCopy);
        FinishExport();
    }
}

void CMyD3DApplication::FinishExport()
{
    // The writer is done: its words outlive the job.
    const HRESULT hr = largeCopy.writeResult;
    char strWritten[sizeof(largeCopy.writtenText)];
    char strError[sizeof(largeCopy.writeError)];
    snprintf(strWritten, sizeof(strWritten), "%s", largeCopy.writtenText);
    snprintf(strError, sizeof(strError), "%s", largeCopy.writeError);
    EndLargeCopy();
    if (FAILED(hr))
    {
        ShowCopyNote(EXPORT_FAILED_TEXT);
        sceneReadout.SetMessage(strError);
        SignalCopyFailed();
        return;
    }
    char strNote[STATUS_NOTE_SIZE];
    snprintf(strNote, sizeof(strNote), "Exported %s", strWritten);
    ShowCopyNote(strNote);
}

void CMyD3DApplication::RefuseSecondJob()
{
    sceneReadout.SetPassingMessage(BUSY_TEXT, clipboardCalls.tickCount());
    SignalCopyFailed();
}
