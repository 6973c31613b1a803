// The Presets menu: its commands by the presets they choose or delete, and
// its items made anew from the presets each time the file is read.
#include "ui/preset_menu.h"

#include <windows.h>

const Preset* PresetOfCommand(const CPresets& presets, DWORD dwCommand)
{
    if (dwCommand < IDM_PRESET_FIRST || dwCommand > IDM_PRESET_LAST)
    {
        return NULL;
    }
    const size_t index = dwCommand - IDM_PRESET_FIRST;
    if (index < presets.BuiltInCount())
    {
        return &presets.BuiltIn(index);
    }
    return index - presets.BuiltInCount() < presets.UserCount()
               ? &presets.User(index - presets.BuiltInCount())
               : NULL;
}

HMENU FindPresetsMenu(HMENU hMenu)
{
    const int nCount = hMenu ? GetMenuItemCount(hMenu) : 0;
    for (int k = 0; k < nCount; ++k)
    {
        if (GetMenuItemID(hMenu, k) == IDM_SAVE_PRESET)
        {
            return hMenu;
        }
    }
    for (int k = 0; k < nCount; ++k)
    {
        HMENU hFound = FindPresetsMenu(GetSubMenu(hMenu, k));
        if (hFound)
        {
            return hFound;
        }
    }
    return NULL;
}

namespace
{

// A name as a menu shows it: an '&' is a mnemonic's mark unless doubled.
void MenuTextOfName(const char* strName, char* strText, size_t textSize)
{
    size_t used = 0;
    for (const char* p = strName; *p && used + 2 < textSize; ++p)
    {
        if (*p == '&')
        {
            strText[used++] = '&';
        }
        strText[used++] = *p;
    }
    strText[used] = '\0';
}

void InsertName(HMENU hMenu, UINT position, UINT id, const char* strName)
{
    char strText[2 * PRESET_NAME_SIZE];
    MenuTextOfName(strName, strText, sizeof(strText));
    InsertMenuA(hMenu, position, MF_BYPOSITION | MF_STRING, id, strText);
}

} // namespace

void FillPresetsMenu(HMENU hPresetsMenu, const CPresets& presets)
{
    if (hPresetsMenu == NULL)
    {
        return;
    }
    // Save preset and Delete preset stay as the resources made them; the
    // presets before them are made anew.
    int nSave = -1;
    const int nCount = GetMenuItemCount(hPresetsMenu);
    for (int k = 0; k < nCount && nSave < 0; ++k)
    {
        nSave = GetMenuItemID(hPresetsMenu, k) == IDM_SAVE_PRESET ? k : -1;
    }
    if (nSave < 0)
    {
        return;
    }
    for (int k = nSave - 1; k >= 0; --k)
    {
        DeleteMenu(hPresetsMenu, static_cast<UINT>(k), MF_BYPOSITION);
    }
    UINT position = 0;
    for (size_t k = 0; k < presets.BuiltInCount(); ++k)
    {
        InsertName(hPresetsMenu, position++, static_cast<UINT>(IDM_PRESET_FIRST + k),
                   presets.BuiltIn(k).name);
    }
    InsertMenuA(hPresetsMenu, position++, MF_BYPOSITION | MF_SEPARATOR, 0, NULL);
    for (size_t k = 0; k < presets.UserCount(); ++k)
    {
        InsertName(hPresetsMenu, position++, static_cast<UINT>(IDM_PRESET_FIRST + presets.BuiltInCount() + k),
                   presets.User(k).name);
    }
    if (presets.UserCount() > 0)
    {
        InsertMenuA(hPresetsMenu, position++, MF_BYPOSITION | MF_SEPARATOR, 0, NULL);
    }

    // Delete preset: the popup after Save preset. The resources cannot hold
    // an empty popup, so its list is given to it here the first time.
    const UINT deletePosition = position + 1;
    HMENU hDeleteMenu = GetSubMenu(hPresetsMenu, static_cast<int>(deletePosition));
    if (hDeleteMenu == NULL)
    {
        hDeleteMenu = CreatePopupMenu();
        MENUITEMINFOA info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_SUBMENU;
        info.hSubMenu = hDeleteMenu;
        if (hDeleteMenu == NULL || !SetMenuItemInfoA(hPresetsMenu, deletePosition, TRUE, &info))
        {
            if (hDeleteMenu)
            {
                DestroyMenu(hDeleteMenu);
            }
            return;
        }
    }
    for (int k = GetMenuItemCount(hDeleteMenu) - 1; k >= 0; --k)
    {
        DeleteMenu(hDeleteMenu, static_cast<UINT>(k), MF_BYPOSITION);
    }
    for (size_t k = 0; k < presets.UserCount(); ++k)
    {
        InsertName(hDeleteMenu, static_cast<UINT>(k), static_cast<UINT>(IDM_DELETE_PRESET_FIRST + k),
                   presets.User(k).name);
    }
    EnableMenuItem(hPresetsMenu, deletePosition,
                   MF_BYPOSITION | (presets.UserCount() > 0 ? MF_ENABLED : MF_GRAYED));
}
