/*
 * Checks that a wide command line becomes a list of UTF-8 arguments, cut where main's own argv
 * would be cut. The first test goes through a table of command lines by way of the Split helper.
 * The second hands the resulting count and list on to ParseExportArguments and looks at the file
 * paths that come out, so a name has to survive both stages.
 */
#include <windows.h>

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "export/export_request.h"
#include "export/program_arguments.h"

namespace
{

// "漢字" and "café" in the two forms.
#define CJK_WIDE L"\u6F22\u5B57"
// Three bytes for each of the two characters. Escapes are read before neighbouring literals are
// joined, so text that follows the macro can't lengthen its last escape.
#define CJK_UTF8 "\xE6\xBC\xA2\xE5\xAD\x97"
#define CAFE_WIDE L"caf\u00E9"
#define CAFE_UTF8 "caf\xC3\xA9"

// Copies the values into strings because the list belongs to the local object, which is gone on
// return.
std::vector<std::string> Split(const wchar_t* strCommandLine)
{
    CProgramArguments arguments;
    EXPECT_TRUE(arguments.Split(strCommandLine));
    std::vector<std::string> values;
    for (int i = 0; i < arguments.Count(); ++i)
    {
        values.push_back(arguments.Values()[i]);
    }
    EXPECT_EQ(nullptr, arguments.Values()[arguments.Count()]) << "the list ends as argv does";
    return values;
}

TEST(ProgramArguments, EveryArgumentArrivesAsUtf8SplitAsMainGetsIt)
{
    const struct
    {
        const wchar_t* commandLine;
        std::vector<std::string> expected;
    } cases[] = {
        {L"tessaly.exe", {"tessaly.exe"}},
        {L"tessaly.exe export \"C:\\" CJK_WIDE L" " CAFE_WIDE L"\\" CAFE_WIDE L".png\" look=stone",
         {"tessaly.exe", "export", "C:\\" CJK_UTF8 " " CAFE_UTF8 "\\" CAFE_UTF8 ".png", "look=stone"}},
        {L"\"C:\\Program Files\\Tessaly\\tessaly.exe\" export " CJK_WIDE L".png",
         {"C:\\Program Files\\Tessaly\\tessaly.exe", "export", CJK_UTF8 ".png"}},
        // A character outside the first plane, a surrogate pair: four bytes.
        {L"tessaly.exe \U0001F600.png", {"tessaly.exe", "\xF0\x9F\x98\x80.png"}},
        {L"tessaly.exe \"\" x", {"tessaly.exe", "", "x"}},
    };
    for (const auto& testCase : cases)
    {
        // The second argument names the case, as the first is the program's name; a command line
        // of one argument has only that.
        SCOPED_TRACE(testCase.expected.size() > 1 ? testCase.expected[1] : testCase.expected[0]);
        EXPECT_EQ(testCase.expected, Split(testCase.commandLine));
    }
}

TEST(ProgramArguments, AnExportToANameOutsideTheCodePageKeepsItsName)
{
    CProgramArguments arguments;
    ASSERT_TRUE(
        arguments.Split(L"tessaly.exe export \"D:\\" CJK_WIDE L"\\" CAFE_WIDE L"\" maps=colour,height"));
    ExportRequest request;
    char strError[EXPORT_ERROR_SIZE] = "";
    ASSERT_EQ(COMMAND_LINE_EXPORT, ParseExportArguments(arguments.Count(), arguments.Values(), &request,
                                                        strError, sizeof(strError)))
        << strError;
    // The name was given without an extension: the colour map gets just ".png", the height map
    // "_height.png".
    EXPECT_STREQ("D:\\" CJK_UTF8 "\\" CAFE_UTF8 ".png", request.paths[EXPORT_MAP_SLOT_COLOUR]);
    EXPECT_STREQ("D:\\" CJK_UTF8 "\\" CAFE_UTF8 "_height.png", request.paths[EXPORT_MAP_SLOT_HEIGHT]);
}

} // namespace
