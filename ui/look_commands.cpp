/*
 * Translates between a Texture menu command and a look's index in TEXTURE_LOOKS, both ways through
 * the look's name, and moves the menu's check mark by that translation.
 */
#include "ui/look_commands.h"

#include <string.h>

#include "picture/texture_looks.h"
#include "resources/resource.h"

namespace
{

// By the look's name, so that the order of either table is free.
struct LookCommand
{
    DWORD command;
    const char* look;
};
const LookCommand LOOK_COMMANDS[] = {
    {IDM_TEXTURE_STONE, "stone"},
    {IDM_TEXTURE_CLOUDS, "clouds"},
    {IDM_TEXTURE_MARBLE, "marble"},
    {IDM_TEXTURE_WOOD, "wood"},
};

// The comparison minds case. A name missing from TEXTURE_LOOKS gives -1, so LookOfCommand can
// return -1 for a command that does have a row.
int LookOfName(const char* strName)
{
    for (int k = 0; k < TEXTURE_LOOK_COUNT; ++k)
    {
        if (strcmp(TEXTURE_LOOKS[k].name, strName) == 0)
        {
            return k;
        }
    }
    return -1;
}

} // namespace

int LookOfCommand(DWORD dwCommand)
{
    for (const LookCommand& entry : LOOK_COMMANDS)
    {
        if (entry.command == dwCommand)
        {
            return LookOfName(entry.look);
        }
    }
    return -1;
}

DWORD CommandOfLook(int look)
{
    const TextureLook* pLook = FindTextureLook(look);
    for (const LookCommand& entry : LOOK_COMMANDS)
    {
        if (pLook != NULL && strcmp(entry.look, pLook->name) == 0)
        {
            return entry.command;
        }
    }
    return 0;
}

void MarkLookInMenu(HMENU hMenu, int lookBefore, int look)
{
    // Cleared before the other is set: when lookBefore and look are equal, the item ends checked.
    CheckMenuItem(hMenu, CommandOfLook(lookBefore), MF_BYCOMMAND | MF_UNCHECKED);
    CheckMenuItem(hMenu, CommandOfLook(look), MF_BYCOMMAND | MF_CHECKED);
}
