// The export the command line asks for: the program starts as it always
// does, on a window that is never shown, draws the maps, writes them and
// ends. What would have been a box goes to standard error as one line.
#include <stdio.h>

#include "export/parent_console.h"
#include "export/picture_export.h"
#include "framework/d3d_application.h"
#include "framework/platform_seams.h"

namespace
{

// The framework's error boxes as one line on standard error, answered at
// once with the box's first button.
int WINAPI BoxToStandardError(HWND, LPCSTR strText, LPCSTR, UINT uType)
{
    char strLine[640];
    size_t n = static_cast<size_t>(snprintf(strLine, sizeof(strLine), "tessaly: "));
    for (const char* p = strText; p && *p && n + 2 < sizeof(strLine); ++p)
    {
        // The box's lines run on as one sentence.
        if (*p == '\n' || *p == '\r')
        {
            if (n > 0 && strLine[n - 1] != ' ')
            {
                strLine[n++] = ' ';
            }
            continue;
        }
        strLine[n++] = *p;
    }
    while (n > 0 && strLine[n - 1] == ' ')
    {
        --n;
    }
    strLine[n++] = '\n';
    strLine[n] = '\0';
    WriteToParentConsole(true, strLine);
    return (uType & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
}

} // namespace

int RunExportCommand(const ExportRequest& request, CD3DApplication& application, CExport& exporter)
{
    platformSeams.messageBox = BoxToStandardError;
    application.startHidden = TRUE;
    if (FAILED(application.Startup(GetModuleHandleA(NULL))))
    {
        // The box that said why has gone to standard error.
        return EXIT_CODE_EXPORT_FAILED;
    }
    char strWritten[3 * FILE_PATH_SIZE] = "";
    char strError[EXPORT_ERROR_SIZE + 256] = "";
    const HRESULT hr = exporter.RunNow(request, strWritten, sizeof(strWritten), strError, sizeof(strError));
    if (application.mainWindow)
    {
        SendMessageA(application.mainWindow, WM_CLOSE, 0, 0);
    }
    if (FAILED(hr))
    {
        char strLine[sizeof(strError) + 16];
        snprintf(strLine, sizeof(strLine), "tessaly: %s\n", strError);
        WriteToParentConsole(true, strLine);
        return EXIT_CODE_EXPORT_FAILED;
    }
    return EXIT_CODE_SUCCESS;
}
