// The copies, the export and the tile preview as the window composes them:
// what they need of it, the dialog of File > Export... and their share of
// every frame.
#include "app/my_application.h"
#include "export/texture_clipboard.h"
#include "ui/export_dialog.h"
#include "ui/job_commands.h"

bool CMyD3DApplication::JobsAvailable() const
{
    return device && renderer.CanDrawPasses() && noiseGridVertices && DeviceCanDrawCopyTiles(deviceCaps);
}

void CMyD3DApplication::ExportCancellable(bool bCancellable)
{
    EnableCancelExport(GetMenu(mainWindow), bCancellable);
}

void CMyD3DApplication::ChooseExport(HWND hWnd)
{
    if (!pictureExport.ReadyToChoose())
    {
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
        // The noise renderer has one set of height objects: the preview
        // lets go of them before the export takes them.
        exportPreview.Suspend();
        pictureExport.StartChosen(request);
    }
}

void CMyD3DApplication::AdvancePictureJobs()
{
    const DWORD dwNow = clipboardSeams.tickCount();
    sceneReadout.ExpireMessage(dwNow);
    statusNote.Expire(dwNow, tiledJob.Active());
    if (pictureExport.Running())
    {
        pictureExport.Advance();
    }
    else if (textureCopies.Running())
    {
        textureCopies.Advance();
    }
}

void CMyD3DApplication::EndPictureJobs()
{
    if (pictureExport.Running())
    {
        pictureExport.End();
    }
    else
    {
        textureCopies.End();
    }
}

void CMyD3DApplication::ToggleExportPreview(HWND hWnd)
{
    exportPreview.SetOn(!exportPreview.IsOn());
    MarkExportPreview(GetMenu(hWnd), exportPreview.IsOn());
    settingsChanges.ChangeView(ShownView());
}

SessionView CMyD3DApplication::ShownView() const
{
    if (exportPreview.IsOn())
    {
        return SESSION_VIEW_PREVIEW;
    }
    return reliefMode ? SESSION_VIEW_RELIEF : SESSION_VIEW_FLAT;
}

void CMyD3DApplication::AdvanceExportPreview()
{
    if (!exportPreview.IsOn())
    {
        return;
    }
    ExportRequest request = ExportChoices();
    request.settings = settings;
    exportPreview.SetWindowSize(backBufferDesc.Width, backBufferDesc.Height);
    exportPreview.Choose(request);
    exportPreview.Advance(device, deviceCaps, JobsAvailable() && !tiledJob.Active());
}

void CMyD3DApplication::ToggleTilePreview(HWND hWnd)
{
    MarkTilePreview(GetMenu(hWnd), tilePreview.Toggle());
}
