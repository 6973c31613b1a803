// An export is a larger copy whose end writes files: the same tiles, drawn
// with the export's settings and, for detail to the texel, the turns down to
// its own texels, keeping the heights when a height or normal map is asked
// for.
#include <stdio.h>

#include "resources/resource.h"
#include "scene/export_dialog.h"
#include "scene/export_files.h"
#include "scene/my_application.h"
#include "scene/texture_clipboard.h"

namespace
{

const char* const EXPORT_FAILED_TEXT = "Export failed";
const char* const EXPORT_CANCELLED_TEXT = "Export cancelled";
const char* const BUSY_TEXT = "Busy: one copy or export at a time";
const char* const EXPORT_UNAVAILABLE_TEXT = "Export: the device cannot draw the export's tiles";

} // namespace

HRESULT CMyD3DApplication::BeginExportJob(const ExportRequest& request)
{
    const bool bHeights = (request.maps & (EXPORT_MAP_HEIGHT | EXPORT_MAP_NORMAL)) != 0;
    const HRESULT hr = BeginCopyJob(request.size, request.settings, bHeights);
    if (FAILED(hr))
    {
        return hr;
    }
    // Heights at the noise's precision where the device can blend a
    // floating-point target; the 8-bit sum otherwise.
    if (bHeights && NoiseHeightFormatOfDevice() != D3DFMT_UNKNOWN)
    {
        largeCopy.floatHeights = true;
        largeCopy.tileHeights.resize(static_cast<size_t>(COPY_TILE_SIZE) * COPY_TILE_SIZE);
        if (request.settings.seamless)
        {
            largeCopy.tileHeightBlend.resize(largeCopy.tileHeights.size());
        }
    }
    largeCopy.toFiles = true;
    largeCopy.texelDetail = request.detail == EXPORT_DETAIL_TEXEL;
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
    if (FAILED(BeginExportJob(request)))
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
    const HRESULT hr = WriteExportFiles(largeCopy, request, strWritten, writtenSize, strError, errorSize);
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
    const bool bChosen = ShowExportDialog(hWnd, NoiseHeightFormatOfDevice() != D3DFMT_UNKNOWN, &request);
    SuspendRendering(FALSE);
    if (!bChosen)
    {
        return;
    }
    copyStatusText[0] = '\0';
    if (FAILED(BeginExportJob(request)))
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

void CMyD3DApplication::FinishExport()
{
    char strWritten[3 * MAX_PATH] = "";
    char strError[READOUT_MESSAGE_SIZE] = "";
    const HRESULT hr = WriteExportFiles(largeCopy, largeCopy.request, strWritten, sizeof(strWritten),
                                        strError, sizeof(strError));
    EndLargeCopy();
    if (FAILED(hr))
    {
        ShowCopyNote(EXPORT_FAILED_TEXT);
        sceneReadout.SetMessage(strError);
        SignalCopyFailed();
        return;
    }
    char strNote[sizeof(copyStatusText)];
    snprintf(strNote, sizeof(strNote), "Exported %s", strWritten);
    ShowCopyNote(strNote);
}

void CMyD3DApplication::RefuseSecondJob()
{
    sceneReadout.SetMessage(BUSY_TEXT);
    SignalCopyFailed();
}
