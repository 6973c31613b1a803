/*
 * Ties menu commands to texture copy sizes and sets the grey state or check mark of the copy,
 * export and preview items.
 */
#include "ui/job_commands.h"

#include "resources/resource.h"

namespace
{

// Both LargeCopySizeOfCommand and EnableJobCommands walk this table, so a new row is recognised
// and greyed at once. A size here must not be 0, the lookup's answer for a command without a row,
// such as IDM_EXPORT.
const struct
{
    DWORD command;
    int size;
} COPY_COMMANDS[] = {
    {IDM_COPY_TEXTURE_512, 512},
    {IDM_COPY_TEXTURE_1024, 1024},
    {IDM_COPY_TEXTURE_2048, 2048},
};

} // namespace

int LargeCopySizeOfCommand(DWORD dwCommand)
{
    for (const auto& copy : COPY_COMMANDS)
    {
        if (copy.command == dwCommand)
        {
            return copy.size;
        }
    }
    return 0;
}

void EnableJobCommands(HMENU hMenu, bool bAvailable)
{
    const UINT uState = bAvailable ? MF_ENABLED : MF_GRAYED;
    for (const auto& copy : COPY_COMMANDS)
    {
        EnableMenuItem(hMenu, copy.command, MF_BYCOMMAND | uState);
    }
    EnableMenuItem(hMenu, IDM_EXPORT, MF_BYCOMMAND | uState);
}

void EnableCancelExport(HMENU hMenu, bool bCancellable)
{
    EnableMenuItem(hMenu, IDM_CANCEL_EXPORT, MF_BYCOMMAND | (bCancellable ? MF_ENABLED : MF_GRAYED));
}

void MarkExportPreview(HMENU hMenu, bool bOn)
{
    CheckMenuItem(hMenu, IDM_EXPORT_PREVIEW, MF_BYCOMMAND | (bOn ? MF_CHECKED : MF_UNCHECKED));
}

void MarkTilePreview(HMENU hMenu, bool bShown)
{
    CheckMenuItem(hMenu, IDM_TILE_PREVIEW, MF_BYCOMMAND | (bShown ? MF_CHECKED : MF_UNCHECKED));
}
