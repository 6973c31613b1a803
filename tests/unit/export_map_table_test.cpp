// The table of an export's maps, walked entry by entry: what one entry
// promises the command line, the files' names and the dialog.
#include <windows.h>

#include <gtest/gtest.h>
#include <string.h>
#include <string>

#include "export/export_maps.h"
#include "export/export_request.h"
#include "resources/resource.h"
#include "ui/export_dialog.h"

namespace
{

// Checks that the entries of EXPORT_MAPS are distinct and that an entry's index fits the tables
// beside it: the same i picks the map, its slot in request.paths and its control in
// EXPORT_MAP_CONTROLS. The last test builds the real dialog from its resource, with this procedure
// leaving every message to the default handling.
INT_PTR CALLBACK QuietDialogProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

TEST(ExportMapTable, EveryEntryIsItsOwnMap)
{
    DWORD dwSeen = 0;
    for (const ExportMap& map : EXPORT_MAPS)
    {
        SCOPED_TRACE(map.name);
        EXPECT_NE(map.flag, 0u);
        // Taking 1 away flips the lowest set bit and those below it: 4 & 3 is 0, but 6 & 5 is 4.
        // Zero would pass too, hence the check before it.
        EXPECT_EQ(map.flag & (map.flag - 1), 0u) << "one bit";
        EXPECT_EQ(dwSeen & map.flag, 0u) << "a flag of its own";
        dwSeen |= map.flag;
        EXPECT_NE(map.make, nullptr);
        for (const ExportMap& other : EXPORT_MAPS)
        {
            if (&other != &map)
            {
                EXPECT_STRNE(map.name, other.name);
                EXPECT_STRNE(map.suffix, other.suffix);
            }
        }
    }
}

TEST(ExportMapTable, EveryNameParsesInMapsAndItsSuffixMakesThePathInItsSlot)
{
    for (int i = 0; i < EXPORT_MAP_COUNT; i++)
    {
        const ExportMap& map = EXPORT_MAPS[i];
        SCOPED_TRACE(map.name);
        const std::string strMaps = std::string("maps=") + map.name;
        const char* const argv[] = {"tessaly.exe", "export", "C:\\out\\t.png", strMaps.c_str()};
        ExportRequest request;
        char strError[EXPORT_ERROR_SIZE] = "";
        ASSERT_EQ(ParseExportArguments(4, argv, &request, strError, sizeof(strError)), COMMAND_LINE_EXPORT)
            << strError;
        EXPECT_EQ(request.maps, map.flag);
        EXPECT_EQ(std::string("C:\\out\\t") + map.suffix + ".png", request.paths[i]);

        char strLine[EXPORT_LINE_SIZE];
        FormatExportLine(request, strLine, sizeof(strLine));
        // The blank after the name makes the whole value match, not just its beginning.
        EXPECT_NE(strstr(strLine, (strMaps + " ").c_str()), nullptr) << strLine;
    }
}

TEST(ExportMapTable, EveryControlIsACheckBoxOfTheExportDialog)
{
    HWND hDlg =
        CreateDialogParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDD_EXPORT), NULL, QuietDialogProc, 0);
    ASSERT_NE(hDlg, nullptr);
    for (int i = 0; i < EXPORT_MAP_COUNT; i++)
    {
        SCOPED_TRACE(EXPORT_MAPS[i].name);
        HWND hControl = GetDlgItem(hDlg, EXPORT_MAP_CONTROLS[i]);
        ASSERT_NE(hControl, nullptr);
        // The style also carries general window bits, so the button's type is masked out before
        // comparing.
        EXPECT_EQ(GetWindowLongA(hControl, GWL_STYLE) & BS_TYPEMASK, BS_AUTOCHECKBOX);
    }
    DestroyWindow(hDlg);
}

} // namespace
