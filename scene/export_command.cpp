// The export itself, which the command line calls once its arguments are
// good. The engine that draws and writes the maps is not in this build yet.
#include "scene/export_request.h"
#include "scene/parent_console.h"

int RunExportCommand(const ExportRequest&)
{
    WriteToParentConsole(true, "tessaly: export is not available in this build\n");
    return EXIT_CODE_EXPORT_FAILED;
}
