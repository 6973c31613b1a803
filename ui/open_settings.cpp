// Settings out of a picture: File > Open settings... and a PNG dropped on the
// window apply the settings line an export put inside it, by the rules of
// Paste settings: a file without one, or with a bad one, changes nothing and
// the line under the overlay says why. The line's export fields become the
// Export dialog's choices.
#include <windows.h>

#include <commdlg.h>
#include <shellapi.h>
#include <stdio.h>
#include <string.h>

#include "export/export_files.h"
#include "export/export_request.h"
#include "export/settings_clipboard.h"
#include "files/file_names.h"
#include "files/png_file.h"
#include "framework/platform_seams.h"
#include "render/scene_readout.h"
#include "resources/resource.h"
#include "ui/export_dialog.h"
#include "ui/settings_commands.h"

namespace
{

const char* const OPEN_FAULT_PREFIX = "Open settings: ";

} // namespace

void CSettingsCommands::Open(HWND hWnd)
{
    wchar_t strWide[MAX_PATH] = L"";
    OPENFILENAMEW openFile;
    ZeroMemory(&openFile, sizeof(openFile));
    openFile.lStructSize = sizeof(openFile);
    openFile.hwndOwner = hWnd;
    openFile.lpstrFilter = L"PNG images (*.png)\0*.png\0All files (*.*)\0*.*\0";
    openFile.lpstrFile = strWide;
    openFile.nMaxFile = MAX_PATH;
    openFile.lpstrTitle = L"Open settings";
    openFile.Flags =
        OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER | OFN_HIDEREADONLY;
    // The scene waits while the box is up, and the window keeps its picture.
    calls.suspendRendering(TRUE);
    const BOOL bChosen = platformSeams.getOpenFileName(&openFile);
    calls.suspendRendering(FALSE);
    char strPath[FILE_PATH_SIZE] = "";
    if (!bChosen || !WideToUtf8(strWide, strPath, sizeof(strPath)))
    {
        return;
    }
    ApplySettingsFromPicture(strPath, IDM_OPEN_SETTINGS);
}

void CSettingsCommands::ApplySettingsFromPicture(const char* strPath, DWORD dwKind)
{
    // As much text as Paste settings takes and one character more, so that
    // a longer one is refused in the same words.
    char strText[SETTINGS_TEXT_LIMIT + 2] = "";
    char strFault[READOUT_MESSAGE_SIZE] = "";
    char strReason[READOUT_MESSAGE_SIZE] = "";
    const char* strName = FileNameOf(strPath);
    // Onto the current settings, as Paste settings applies a line.
    SceneSettings opened = pChanges->Settings();
    const HRESULT hr = ReadPngFileText(strPath, EXPORT_TEXT_KEYWORD, strText, sizeof(strText),
                                       PNG_FILE_READ_LIMIT, strReason, sizeof(strReason));
    if (hr == S_FALSE)
    {
        snprintf(strFault, sizeof(strFault), "%s carries no settings", strName);
    }
    else if (hr == HRESULT_FROM_WIN32(ERROR_INVALID_DATA))
    {
        snprintf(strFault, sizeof(strFault), "%s is not a PNG picture, or it is damaged", strName);
    }
    else if (hr == HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER))
    {
        char strError[SETTINGS_ERROR_SIZE];
        FormatTextTooLong(strError, sizeof(strError));
        snprintf(strFault, sizeof(strFault), "%s: %s", strName, strError);
    }
    else if (FAILED(hr) && strReason[0] != '\0')
    {
        snprintf(strFault, sizeof(strFault), "%s", strReason);
    }
    else if (FAILED(hr))
    {
        snprintf(strFault, sizeof(strFault), "%s could not be read", strName);
    }
    else
    {
        char strError[SETTINGS_ERROR_SIZE] = "";
        if (!ParseSettingsOrExportLine(strText, strlen(strText), &opened, strError, sizeof(strError)))
        {
            snprintf(strFault, sizeof(strFault), "%s: %s", strName, strError);
        }
    }
    if (strFault[0] != '\0')
    {
        Refuse(OPEN_FAULT_PREFIX, strFault);
        return;
    }
    pChanges->CommitSettingsChange(opened, dwKind, false);
    // An exported picture's line also says how it was exported: the next
    // File > Export... starts there.
    TakeExportChoicesOfLine(strText, strlen(strText));
    char strMessage[READOUT_MESSAGE_SIZE];
    snprintf(strMessage, sizeof(strMessage), "Settings opened from %s", strName);
    calls.say(strMessage);
}

void CSettingsCommands::ApplyDroppedPicture(HDROP hDrop)
{
    wchar_t strWide[MAX_PATH] = L"";
    char strPath[FILE_PATH_SIZE] = "";
    // The first file alone: one picture's settings make one picture.
    if (DragQueryFileW(hDrop, 0, strWide, MAX_PATH) > 0 && WideToUtf8(strWide, strPath, sizeof(strPath)))
    {
        ApplySettingsFromPicture(strPath);
    }
    DragFinish(hDrop);
}
