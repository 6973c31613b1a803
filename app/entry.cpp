// The entry point: with arguments the command line for batch use, without
// them the GUI, the one application object and its loop.
#include <stdio.h>
#include <stdlib.h>

#include "app/my_application.h"
#include "export/export_request.h"
#include "export/parent_console.h"
#include "export/program_arguments.h"
#include "files/file_names.h"
#include "files/user_files.h"
#include "ui/preset_menu.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int)
{
    // The wide command line, so that a file name of any language arrives
    // as the user typed it; the line that WinMain is handed, like the C
    // runtime's arguments, is in the ANSI code page. Only when memory is
    // too short to split it do those arguments stand in.
    CProgramArguments arguments;
    const bool bSplit = arguments.Split(GetCommandLineW());
    const int nArguments = bSplit ? arguments.Count() : __argc;
    // preset= on the command line finds the user's presets as the menu
    // reads them; a file that cannot be read leaves the built-in ones.
    CPresets presets(PRESET_COMMAND_COUNT, DELETE_PRESET_COMMAND_COUNT);
    char strPresetsFile[FILE_PATH_SIZE];
    if (nArguments > 1 && UserFilePath(PRESETS_FILE_NAME, false, strPresetsFile, sizeof(strPresetsFile)))
    {
        presets.SetFilePath(strPresetsFile);
        char strUnused[PRESET_ERROR_SIZE];
        presets.Load(NULL, strUnused, sizeof(strUnused));
    }
    ExportRequest request;
    char strError[EXPORT_ERROR_SIZE] = "";
    switch (ParseExportArguments(nArguments, bSplit ? arguments.Values() : __argv, &request, strError,
                                 sizeof(strError), &presets))
    {
    case COMMAND_LINE_HELP:
        WriteToParentConsole(false, EXPORT_USAGE_TEXT);
        return EXIT_CODE_SUCCESS;
    case COMMAND_LINE_BAD: {
        char strLine[EXPORT_ERROR_SIZE + 16];
        snprintf(strLine, sizeof(strLine), "tessaly: %s\n", strError);
        WriteToParentConsole(true, strLine);
        return EXIT_CODE_BAD_ARGUMENTS;
    }
    case COMMAND_LINE_EXPORT:
        return RunExportCommand(request, theApplication, theApplication.pictureExport);
    case COMMAND_LINE_GUI:
        break;
    }

    // Only the window program reads and writes the user's presets.
    char strPresetsPath[FILE_PATH_SIZE];
    if (UserFilePath(PRESETS_FILE_NAME, false, strPresetsPath, sizeof(strPresetsPath)))
    {
        theApplication.presetCommands.SetFilePath(strPresetsPath);
    }
    // Only the program a user starts keeps a session; without a folder for
    // the user's files the path stays empty and the start says so.
    char strSession[FILE_PATH_SIZE] = "";
    UserFilePath(LAST_SESSION_FILE_NAME, true, strSession, sizeof(strSession));
    theApplication.settingsChanges.SwitchOnSession(strSession, GetTickCount);

    if (FAILED(theApplication.Startup(hInstance)))
    {
        return 0;
    }
    const INT nExitCode = theApplication.RunMessageLoop();
    // Esc ends the loop without closing the window, so FinishApp may not
    // have run; a second call writes nothing new.
    theApplication.settingsChanges.EndSession();
    return nExitCode;
}
