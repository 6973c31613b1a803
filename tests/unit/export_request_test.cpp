// The command line's export: tables of good argument lists and what they ask
// for, of bad ones and the first fault they name, the map files' names, and
// the usage text's defaults read back through the parser.
#include <windows.h>

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

#include "export/export_request.h"
#include "picture/settings_text.h"
#include "tests/support/temporary_folder.h"

namespace
{

// Feeds tables of arguments and file names to ParseExportArguments and ExportMapPath and compares
// the action, the request and the exact error text. Parse puts a program name in front of the
// arguments, as a real command line has it, and Describe turns a request into text so that a
// mismatch can be read. Requests are filled with a byte pattern before parsing, which shows fields
// left unset on success and fields touched on failure. The last test takes its arguments from
// EXPORT_USAGE_TEXT, so the usage and the parser have to change together.
CommandLineAction Parse(const std::vector<const char*>& arguments, ExportRequest* pRequest,
                        std::string* pError = NULL, const CPresets* pPresets = NULL)
{
    std::vector<const char*> argv = {"tessaly.exe"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    char strError[EXPORT_ERROR_SIZE] = "";
    const CommandLineAction action = ParseExportArguments(static_cast<int>(argv.size()), argv.data(),
                                                          pRequest, strError, sizeof(strError), pPresets);
    if (pError)
    {
        *pError = strError;
    }
    return action;
}

// Everything a request holds, one field a line, for comparisons that show
// what differs.
std::string Describe(const ExportRequest& request)
{
    char strSettings[SETTINGS_LINE_SIZE];
    FormatSettingsLine(request.settings, strSettings, sizeof(strSettings));
    char strStrength[FLOAT_TEXT_SIZE];
    // The strength is written as the shortest text for its value, so a difference is readable in
    // the failure output.
    FormatShortestFloat(request.normalStrength, strStrength, sizeof(strStrength));
    char strText[4 * MAX_PATH + 256];
    // With MAX_PATH at 260 the buffer has 4 * 260 + 256 = 1296 bytes. snprintf cuts a longer text
    // instead of running past the end, and a difference beyond the cut would not be seen.
    snprintf(strText, sizeof(strText),
             "%s\nsize %d maps %lu green %s strength %s detail %s\ncolour '%s'\nheight '%s'\nnormal '%s'",
             strSettings, request.size, static_cast<unsigned long>(request.maps),
             request.normalGreen == NORMAL_MAP_GREEN_UP ? "up" : "down", strStrength,
             request.detail == EXPORT_DETAIL_TEXEL ? "texel" : "screen",
             request.paths[EXPORT_MAP_SLOT_COLOUR], request.paths[EXPORT_MAP_SLOT_HEIGHT],
             request.paths[EXPORT_MAP_SLOT_NORMAL]);
    return strText;
}

TEST(ExportArguments, NoneOpenTheWindowAndAHelpWordAnywherePrintsTheUsage)
{
    // Arguments are judged from left to right. A help word after good fields still wins, and it
    // needs no FILE, but size=5 in front of it ends the parse as a bad command line.
    const struct
    {
        std::vector<const char*> arguments;
        CommandLineAction action;
    } cases[] = {
        {{}, COMMAND_LINE_GUI},
        {{"--help"}, COMMAND_LINE_HELP},
        {{"-h"}, COMMAND_LINE_HELP},
        {{"/?"}, COMMAND_LINE_HELP},
        {{"--HELP"}, COMMAND_LINE_HELP},
        {{"-H", "export"}, COMMAND_LINE_HELP},
        {{"export", "a.png", "size=512", "--help"}, COMMAND_LINE_HELP},
        {{"export", "--help"}, COMMAND_LINE_HELP},
        // An earlier fault is named first.
        {{"export", "a.png", "size=5", "--help"}, COMMAND_LINE_BAD},
    };
    for (const auto& test : cases)
    {
        ExportRequest request = DefaultExportRequest();
        EXPECT_EQ(test.action, Parse(test.arguments, &request)) << test.arguments.size() << " arguments";
    }
}

// The expected request: the defaults with the given changes.
struct GoodCase
{
    // Pointers to string literals, so the table owns no text and copying a row is cheap.
    std::vector<const char*> arguments;
    const char* settingsLine; // NULL: the start settings
    int size;                 // 0: the default
    DWORD maps;               // 0: the default
    // This field and detail have no value that stands for the default, so each row has to state
    // them.
    NormalMapGreen normalGreen;
    float normalStrength; // 0: the default
    ExportDetail detail;
    // Expected even when the colour map is not asked for: with maps=height the colour slot still
    // holds FILE's own path. An empty heightPath or normalPath means that the slot stays empty.
    const char* colourPath;
    const char* heightPath;
    const char* normalPath;
};

TEST(ExportArguments, GoodListsGiveTheRequestTheyName)
{
    // Short names for the values that most rows expect, which are also what the parser gives when
    // normal and detail are not named.
    const NormalMapGreen UP = NORMAL_MAP_GREEN_UP;
    const ExportDetail TEXEL = EXPORT_DETAIL_TEXEL;
    const DWORD ALL_MAPS = EXPORT_MAP_COLOUR | EXPORT_MAP_HEIGHT | EXPORT_MAP_NORMAL;
    // Field names and their keywords are case-blind, but the path keeps its spelling: out\b.PNG
    // gives out\b_height.PNG.
    const GoodCase cases[] = {
        {{"export", "a.png"}, NULL, 0, 0, UP, 0, TEXEL, "a.png", "", ""},
        {{"EXPORT", "tex"}, NULL, 0, 0, UP, 0, TEXEL, "tex.png", "", ""},
        {{"export", "C:\\My textures\\a.png", "maps=colour,height,normal"},
         NULL,
         0,
         ALL_MAPS,
         UP,
         0,
         TEXEL,
         "C:\\My textures\\a.png",
         "C:\\My textures\\a_height.png",
         "C:\\My textures\\a_normal.png"},
        // Maps in any order and case; only those asked for get a name.
        {{"export", "out\\b.PNG", "Maps=Normal,HEIGHT"},
         NULL,
         0,
         EXPORT_MAP_HEIGHT | EXPORT_MAP_NORMAL,
         UP,
         0,
         TEXEL,
         "out\\b.PNG",
         "out\\b_height.PNG",
         "out\\b_normal.PNG"},
        {{"export", "a.png", "maps=height"},
         NULL,
         0,
         EXPORT_MAP_HEIGHT,
         UP,
         0,
         TEXEL,
         "a.png",
         "a_height.png",
         ""},
        // The settings line's fields, its rules of case and its numbers.
        {{"export", "a.png", "LOOK=Wood", "scale=0.15", "x=-1.5e-3", "y=.5", "z=2", "lacunarity=2",
          "octaves=none", "Seamless=ON"},
         "tessaly look=wood scale=0.15 lacunarity=2 x=-0.0015 y=0.5 z=2 octaves=none seamless=on",
         0,
         0,
         UP,
         0,
         TEXEL,
         "a.png",
         "",
         ""},
        // A copied settings line after FILE, its first word included.
        {{"export", "a.png", "tessaly", "look=marble", "scale=0.5", "lacunarity=1.5999999", "x=1", "y=0",
          "z=0", "octaves=1234", "seamless=off"},
         "tessaly look=marble scale=0.5 lacunarity=1.5999999 x=1 y=0 z=0 octaves=1234 seamless=off",
         0,
         0,
         UP,
         0,
         TEXEL,
         "a.png",
         "",
         ""},
        // The export's own fields, and FILE after them.
        {{"export", "size=128", "normal=down", "strength=2.5", "detail=screen", "maps=normal", "a.png"},
         NULL,
         128,
         EXPORT_MAP_NORMAL,
         NORMAL_MAP_GREEN_DOWN,
         2.5f,
         EXPORT_DETAIL_SCREEN,
         "a.png",
         "",
         "a_normal.png"},
        {{"export", "a.png", "SIZE=4096", "Normal=UP", "strength=100", "Detail=Texel"},
         NULL,
         4096,
         0,
         UP,
         100.0f,
         TEXEL,
         "a.png",
         "",
         ""},
        {{"export", "a.png", "size=256", "strength=1e-3"}, NULL, 256, 0, UP, 0.001f, TEXEL, "a.png", "", ""},
        // A built-in preset, whose name is case-blind, and the fields after
        // it, or before it, changing it.
        {{"export", "a.png", "preset=Broad grain"},
         "tessaly look=wood scale=0.05",
         0,
         0,
         UP,
         0,
         TEXEL,
         "a.png",
         "",
         ""},
        {{"export", "a.png", "preset=WOOD"},
         "tessaly look=wood scale=0.15",
         0,
         0,
         UP,
         0,
         TEXEL,
         "a.png",
         "",
         ""},
        {{"export", "seamless=on", "a.png", "PRESET=smooth clouds", "octaves=12", "size=256"},
         "tessaly look=clouds scale=1.5 lacunarity=1.3 octaves=12 seamless=on",
         256,
         0,
         UP,
         0,
         TEXEL,
         "a.png",
         "",
         ""},
        // '=' in a folder's name: a path character before it makes it FILE.
        {{"export", "C:\\a=b\\t.png"}, NULL, 0, 0, UP, 0, TEXEL, "C:\\a=b\\t.png", "", ""},
        {{"export", ".\\a=b.png", "maps=height"},
         NULL,
         0,
         EXPORT_MAP_HEIGHT,
         UP,
         0,
         TEXEL,
         ".\\a=b.png",
         ".\\a=b_height.png",
         ""},
    };
    for (const GoodCase& test : cases)
    {
        ExportRequest expected = DefaultExportRequest();
        // The expected settings come from the settings line's own parser, which holds the command
        // line to the same reading of each field. Without a line the default settings stay.
        if (test.settingsLine)
        {
            char strError[SETTINGS_ERROR_SIZE];
            ASSERT_TRUE(ParseSettingsLine(test.settingsLine, strlen(test.settingsLine), &expected.settings,
                                          strError, sizeof(strError)))
                << strError;
        }
        // Zero can mark the default because no good list can ask for it: size=0 is not among the
        // sizes, maps= is refused without a value, and strength must be above 0.
        expected.size = test.size ? test.size : expected.size;
        expected.maps = test.maps ? test.maps : expected.maps;
        expected.normalGreen = test.normalGreen;
        expected.normalStrength = test.normalStrength ? test.normalStrength : expected.normalStrength;
        expected.detail = test.detail;
        // Written over whatever the defaults hold, so an empty expected path really is compared as
        // empty.
        snprintf(expected.paths[EXPORT_MAP_SLOT_COLOUR], sizeof(expected.paths[EXPORT_MAP_SLOT_COLOUR]), "%s",
                 test.colourPath);
        snprintf(expected.paths[EXPORT_MAP_SLOT_HEIGHT], sizeof(expected.paths[EXPORT_MAP_SLOT_HEIGHT]), "%s",
                 test.heightPath);
        snprintf(expected.paths[EXPORT_MAP_SLOT_NORMAL], sizeof(expected.paths[EXPORT_MAP_SLOT_NORMAL]), "%s",
                 test.normalPath);

        ExportRequest request;
        // A field that the parser forgets to set keeps this pattern. An unset size, for example,
        // would be described as 1515870810, which is 0x5A5A5A5A.
        memset(&request, 0x5A, sizeof(request));
        std::string strError;
        // Every row has at least two arguments, so index 1 exists; a row with just the command
        // would read past its end.
        ASSERT_EQ(COMMAND_LINE_EXPORT, Parse(test.arguments, &request, &strError))
            << test.arguments[1] << ": " << strError;
        // Compared as text and not as bytes, because the bytes behind a path's terminator may
        // still hold the fill pattern.
        EXPECT_EQ(Describe(expected), Describe(request));
    }
}

std::string Repeated(char c, size_t count)
{
    return std::string(count, c);
}

TEST(ExportArguments, BadListsNameTheirFirstFaultAndLeaveTheRequestAlone)
{
    // 249 characters: with ".png" they fit MAX_PATH, with "_normal.png" not.
    const std::string strLongStem = "C:\\" + Repeated('t', 246);
    // The stem of 249 characters takes 253 with .png, which fits. The 11 characters of _normal.png
    // make it 260, one more than a buffer of MAX_PATH holds beside its terminator.
    const std::string strLongFile = strLongStem + ".png";
    // The message quotes the first 40 characters of a long name and then three dots.
    const std::string strLongStart = "'" + strLongFile.substr(0, 40) + "...' is too long: ";
    // One character more in the stem: the colour map's name has 254 characters and still fits,
    // while the height map's has 250 + 11 = 261.
    const std::string strLongerFile = strLongStem + "x.png";
    const std::string strLongerStart = "'" + strLongerFile.substr(0, 40) + "...' is too long: ";
    const std::string strTooLongField = "x=" + Repeated('1', SETTINGS_TEXT_LIMIT);
    // Which rule applies depends on the argument's form. A leading dash makes --size=512 an
    // option, and a=b.png is a field named a, since no path character stands before its equals
    // sign. The rows with two faults come in both orders, to show that position decides and not
    // the kind of fault.
    const struct
    {
        // Some rows point into the strings built above, which must therefore be declared before
        // the table and live as long as it.
        std::vector<const char*> arguments;
        std::string error;
    } cases[] = {
        {{"frob"}, "'frob' is not a command (tessaly --help lists them)"},
        {{"a.png"}, "'a.png' is not a command (tessaly --help lists them)"},
        {{"export"}, "export needs a FILE.png"},
        {{"export", "look=wood"}, "export needs a FILE.png"},
        {{"export", "tessaly"}, "export needs a FILE.png"},
        {{"export", "a.png", "b.png"}, "'b.png' is a second file: an export names one FILE"},
        {{"export", "a.png", "-v"}, "unknown option '-v'"},
        {{"export", "a.png", "--size=512"}, "unknown option '--size=512'"},
        // The settings line's rules and texts.
        {{"export", "a.png", "colour=red"}, "unknown field 'colour'"},
        {{"export", "a=b.png"}, "unknown field 'a'"},
        {{"export", "a.png", "=wood"}, "unknown field ''"},
        {{"export", "a.png", "look="}, "look has no value"},
        {{"export", "a.png", "look=granite"}, "unknown look 'granite'"},
        {{"export", "a.png", "look=wood", "LOOK=stone"}, "look is given twice"},
        {{"export", "a.png", "scale=abc"}, "scale: 'abc' is not a number"},
        {{"export", "a.png", "x=inf"}, "x: 'inf' is not a number"},
        {{"export", "a.png", "z=1e39"}, "z: '1e39' is beyond single precision"},
        {{"export", "a.png", "lacunarity=1"}, "lacunarity: '1' is not above 1"},
        {{"export", "a.png", "octaves="}, "octaves has no value (octaves=none turns all off)"},
        {{"export", "a.png", "octaves=120"}, "octaves: '0' is not a digit 1 to 9"},
        {{"export", "a.png", "seamless=yes"}, "seamless: 'yes' is not on or off"},
        {{"export", "a.png", "look=wood scale=2"},
         "'look=wood scale=2' is more than one field: give each on its own"},
        {{"export", "a.png", strTooLongField.c_str()}, "'x=111111111111111111...' is too long"},
        // The export's own fields.
        {{"export", "a.png", "size="}, "size has no value"},
        {{"export", "a.png", "size=300"}, "size: '300' is not 128, 256, 512, 1024, 2048 or 4096"},
        {{"export", "a.png", "size=1e3"}, "size: '1e3' is not 128, 256, 512, 1024, 2048 or 4096"},
        {{"export", "a.png", "size=0512"}, "size: '0512' is not 128, 256, 512, 1024, 2048 or 4096"},
        {{"export", "a.png", "size=+512"}, "size: '+512' is not 128, 256, 512, 1024, 2048 or 4096"},
        {{"export", "a.png", "size=8192"}, "size: '8192' is not 128, 256, 512, 1024, 2048 or 4096"},
        {{"export", "a.png", "size=512", "Size=256"}, "size is given twice"},
        {{"export", "a.png", "maps="}, "maps has no value"},
        {{"export", "a.png", "maps=color"}, "maps: 'color' is not colour, height or normal"},
        {{"export", "a.png", "maps=colour,,height"}, "maps: 'colour,,height' has an empty entry"},
        {{"export", "a.png", "maps=colour,"}, "maps: 'colour,' has an empty entry"},
        {{"export", "a.png", "maps=height,Height"}, "maps: Height appears twice"},
        {{"export", "a.png", "normal=left"}, "normal: 'left' is not up or down"},
        {{"export", "a.png", "normal=up", "normal=down"}, "normal is given twice"},
        {{"export", "a.png", "strength=0"}, "strength: '0' is not above 0 and at most 100"},
        {{"export", "a.png", "strength=-1"}, "strength: '-1' is not above 0 and at most 100"},
        {{"export", "a.png", "strength=100.5"}, "strength: '100.5' is not above 0 and at most 100"},
        {{"export", "a.png", "strength=1e39"}, "strength: '1e39' is beyond single precision"},
        {{"export", "a.png", "strength=1e-50"}, "strength: '1e-50' is too small for single precision"},
        {{"export", "a.png", "strength=nan"}, "strength: 'nan' is not a number"},
        {{"export", "a.png", "strength=inf"}, "strength: 'inf' is not a number"},
        {{"export", "a.png", "strength=0x10"}, "strength: '0x10' is not a number"},
        {{"export", "a.png", "detail=fine"}, "detail: 'fine' is not texel or screen"},
        // The first bad argument is the one named, FILE's form included.
        {{"export", "a.png", "look=granite", "size=300"}, "unknown look 'granite'"},
        {{"export", "a.png", "size=300", "look=granite"},
         "size: '300' is not 128, 256, 512, 1024, 2048 or 4096"},
        {{"export", "a.jpg", "size=300"}, "'a.jpg' is not a .png file"},
        {{"export", "size=300", "a.jpg"}, "size: '300' is not 128, 256, 512, 1024, 2048 or 4096"},
        {{"export", "a.png", "scale=abc", "b.png"}, "scale: 'abc' is not a number"},
        {{"export", "a.png", "preset=Granite"}, "preset: no preset is named 'Granite'"},
        {{"export", "a.png", "preset= "}, "preset has no value"},
        {{"export", "a.png", "preset=Wood", "preset=Stone"}, "preset is given twice"},
        {{"export", "a.png", "preset=Granite", "size=300"}, "preset: no preset is named 'Granite'"},
        // A name that fits for the colour map but not for one asked for
        // after it.
        {{"export", strLongFile.c_str(), "maps=normal"},
         strLongStart + "the normal map's name would have 260 characters, 259 at most"},
        {{"export", strLongerFile.c_str(), "maps=colour,height"},
         strLongerStart + "the height map's name would have 261 characters, 259 at most"},
    };
    for (const auto& test : cases)
    {
        ExportRequest request;
        // The pattern is no valid request, so even writing a default into one field before the
        // fault is found would change some bytes.
        memset(&request, 0x5A, sizeof(request));
        ExportRequest untouched;
        // A byte copy takes the padding between the fields along, which an assignment need not do.
        // The memcmp below looks at the padding too.
        memcpy(&untouched, &request, sizeof(request));
        std::string strError;
        EXPECT_EQ(COMMAND_LINE_BAD, Parse(test.arguments, &request, &strError)) << test.error;
        // The whole text is compared, because it is what the user sees: it names the field and
        // quotes the value as typed.
        EXPECT_EQ(test.error, strError);
        EXPECT_EQ(0, memcmp(&untouched, &request, sizeof(request))) << test.error;
    }
}

TEST(ExportArguments, APresetOfTheUsersFileStartsTheSettingsAsTheMenuReadsIt)
{
    CTemporaryFolder folder;
    ASSERT_NE("", folder.Path());
    const std::string strFile = folder.Path("presets.txt");
    // The preset's file has a comment line starting with # and then one preset, its name and its
    // settings line parted by a colon. The lines end as Windows text files do.
    ASSERT_TRUE(
        WriteWholeFile(strFile, "# mine\r\nDark bark: tessaly look=wood scale=0.4 x=2 seamless=on\r\n"));
    CPresets presets(8, 8);
    // The path has to be set before Load, which reads the presets from it.
    presets.SetFilePath(strFile.c_str());
    char strLoadError[PRESET_ERROR_SIZE] = "";
    ASSERT_EQ(S_OK, presets.Load(NULL, strLoadError, sizeof(strLoadError))) << strLoadError;

    ExportRequest request;
    std::string strError;
    // Blanks around the name and its case do not matter, so this finds Dark bark. The x=3 that
    // follows replaces the preset's x=2.
    ASSERT_EQ(COMMAND_LINE_EXPORT, Parse({"export", "a.png", "preset= dark BARK ", "x=3", "strength=0.5"},
                                         &request, &strError, &presets))
        << strError;
    char strLine[SETTINGS_LINE_SIZE];
    FormatSettingsLine(request.settings, strLine, sizeof(strLine));
    // Three sources meet here: look, scale and seamless come from the preset, x from the command
    // line, and lacunarity, y, z and octaves, which neither names, from the start settings.
    EXPECT_STREQ("tessaly look=wood scale=0.4 lacunarity=1.5 x=3 y=0 z=0 octaves=12345678 seamless=on",
                 strLine);
    // 0.5 has an exact binary form, so an exact comparison is sound.
    EXPECT_EQ(0.5f, request.normalStrength);
    // Without the user's file the name is no preset's.
    EXPECT_EQ(COMMAND_LINE_BAD, Parse({"export", "a.png", "preset=Dark bark"}, &request, &strError));
    // Parse passes NULL when no presets are given, and then just the built-in names are known,
    // such as the Wood and Broad grain of the good lists.
    EXPECT_EQ("preset: no preset is named 'Dark bark'", strError);
}

TEST(ExportMapPath, PutsTheMapBeforeThePngOfTheFileAndRefusesOtherNames)
{
    // The drive's three characters and 245 letters make 248, and _height.png adds 11: 259, the
    // longest name that fits.
    const std::string strFits = "C:\\" + Repeated('a', 245);        // + "_height.png": 259 characters
    const std::string strNoExtension = "C:\\" + Repeated('b', 252); // + ".png": 259
    // 256 characters and the .png that is added make 260, so this one is refused.
    const std::string strOneMore = strNoExtension + "b";
    // Just the last part of the path decides about the extension: C:\a.b\tex has none, in spite of
    // the folder's dot, and gets .png added. Another extension is refused and not replaced, and
    // a.jpg.png counts as a .png file whose name is a.jpg.
    const struct
    {
        std::string file;
        DWORD map;
        std::string path; // empty: refused
        std::string error;
    } cases[] = {
        {"a.png", EXPORT_MAP_COLOUR, "a.png", ""},
        {"a.png", EXPORT_MAP_HEIGHT, "a_height.png", ""},
        {"a.png", EXPORT_MAP_NORMAL, "a_normal.png", ""},
        {"tex", EXPORT_MAP_COLOUR, "tex.png", ""},
        {"tex", EXPORT_MAP_NORMAL, "tex_normal.png", ""},
        {"TEX.PNG", EXPORT_MAP_HEIGHT, "TEX_height.PNG", ""},
        {"C:\\a.b\\tex", EXPORT_MAP_COLOUR, "C:\\a.b\\tex.png", ""},
        {"C:\\a.b\\tex", EXPORT_MAP_HEIGHT, "C:\\a.b\\tex_height.png", ""},
        {"C:\\a.b\\tex.Png", EXPORT_MAP_NORMAL, "C:\\a.b\\tex_normal.Png", ""},
        {"dir.x/sub/tex", EXPORT_MAP_NORMAL, "dir.x/sub/tex_normal.png", ""},
        {"a.jpg.png", EXPORT_MAP_HEIGHT, "a.jpg_height.png", ""},
        {"C:tex", EXPORT_MAP_HEIGHT, "C:tex_height.png", ""},
        {"\\\\server\\share\\t.png", EXPORT_MAP_NORMAL, "\\\\server\\share\\t_normal.png", ""},
        {strFits + ".png", EXPORT_MAP_HEIGHT, strFits + "_height.png", ""},
        {strNoExtension, EXPORT_MAP_COLOUR, strNoExtension + ".png", ""},
        {"", EXPORT_MAP_COLOUR, "", "the file name is empty"},
        {"a.jpg", EXPORT_MAP_COLOUR, "", "'a.jpg' is not a .png file"},
        {"a.png.jpg", EXPORT_MAP_COLOUR, "", "'a.png.jpg' is not a .png file"},
        {"C:\\a.b\\tex.", EXPORT_MAP_COLOUR, "", "'C:\\a.b\\tex.' is not a .png file"},
        {"a.png ", EXPORT_MAP_COLOUR, "", "'a.png ' is not a .png file"},
        {".png", EXPORT_MAP_COLOUR, "", "'.png' has no name before .png"},
        {"C:\\out\\.PNG", EXPORT_MAP_HEIGHT, "", "'C:\\out\\.PNG' has no name before .png"},
        {"C:\\out\\", EXPORT_MAP_COLOUR, "", "'C:\\out\\' names a folder, not a file"},
        {"out/", EXPORT_MAP_COLOUR, "", "'out/' names a folder, not a file"},
        {"C:", EXPORT_MAP_COLOUR, "", "'C:' names a folder, not a file"},
        {"out\\..", EXPORT_MAP_COLOUR, "", "'out\\..' names a folder, not a file"},
        {"a*.png", EXPORT_MAP_COLOUR, "", "'a*.png': a file name cannot hold '*'"},
        {"a?.png", EXPORT_MAP_COLOUR, "", "'a?.png': a file name cannot hold '?'"},
        {"a|b.png", EXPORT_MAP_COLOUR, "", "'a|b.png': a file name cannot hold '|'"},
        {"a\tb.png", EXPORT_MAP_COLOUR, "", "'a\tb.png': a file name cannot hold control characters"},
        {strFits + "a.png", EXPORT_MAP_HEIGHT, "",
         "'" + strFits.substr(0, 40) +
             "...' is too long: the height map's name would have 260 characters, 259 at most"},
        {strOneMore, EXPORT_MAP_COLOUR, "",
         "'" + strOneMore.substr(0, 40) +
             "...' is too long: the colour map's name would have 260 characters, 259 at most"},
    };
    for (const auto& test : cases)
    {
        // MAX_PATH is 260, so the buffer holds the 259 characters that the messages give as the
        // limit, and the terminator.
        char strPath[MAX_PATH];
        // Filled with letters, so that a path written without its terminator would not compare
        // equal by luck.
        memset(strPath, 'Z', sizeof(strPath));
        char strError[EXPORT_ERROR_SIZE] = "";
        const bool bMade =
            ExportMapPath(test.file.c_str(), test.map, strPath, sizeof(strPath), strError, sizeof(strError));
        // An empty path in the table stands for a refusal, so this one line checks both outcomes.
        EXPECT_EQ(!test.path.empty(), bMade) << test.file << ": " << strError;
        if (bMade)
        {
            EXPECT_EQ(test.path, std::string(strPath));
        }
        else
        {
            // The buffer for the path is not looked at after a refusal; callers cannot take its
            // contents for granted then.
            EXPECT_EQ(test.error, std::string(strError));
        }
    }
}

// The usage's lines, each ending with a line feed.
std::vector<std::string> UsageLines()
{
    std::vector<std::string> lines;
    const std::string strUsage = EXPORT_USAGE_TEXT;
    size_t start = 0;
    // Each piece runs from start up to the line feed, which is left out. For "ab\nc\n" the pieces
    // are "ab" and "c", and start ends at 5, the text's size.
    for (size_t end = strUsage.find('\n'); end != std::string::npos; end = strUsage.find('\n', start))
    {
        lines.push_back(strUsage.substr(start, end - start));
        start = end + 1;
    }
    // Without a final line feed the last piece would be dropped silently: "ab\nc" leaves start at
    // 3 while the size is 4.
    EXPECT_EQ(strUsage.size(), start) << "the usage ends with a line feed";
    return lines;
}

TEST(ExportUsage, ShowsEveryFieldWithTheDefaultThatTheParserGives)
{
    // The fields' lines name them as NAME=VALUE: those words, given to the
    // parser, must ask for exactly the defaults, and be all its fields.
    std::vector<std::string> fields;
    for (const std::string& strLine : UsageLines())
    {
        // Keeps a usage line within the 80 columns of a classic console window.
        EXPECT_LE(strLine.size(), 80u) << strLine;
        // Field lines are indented by at least two blanks. A shorter or empty line compares
        // unequal and is skipped, and so is a line with a sample command, whose fields need not be
        // the defaults.
        if (strLine.compare(0, 2, "  ") != 0 || strLine.find("tessaly.exe") != std::string::npos)
        {
            continue;
        }
        size_t start = strLine.find_first_not_of(' ');
        // A line of blanks alone gives npos at once, so the loop does not run for it.
        while (start != std::string::npos)
        {
            const size_t end = strLine.find(' ', start);
            // For "  size=512 wide" start is 2 and end is 10, which gives "size=512"; the next
            // word starts at 11. At the line's last word end is npos, and passing it on as the
            // length takes the rest.
            const std::string strWord = strLine.substr(start, end == std::string::npos ? end : end - start);
            // Words of the description have no equals sign and are dropped. Adding one to the
            // prose would turn that word into an argument and break the parse below.
            if (strWord.find('=') != std::string::npos)
            {
                fields.push_back(strWord);
            }
            start = end == std::string::npos ? end : strLine.find_first_not_of(' ', end);
        }
    }
    // The count is needed because the comparison at the end cannot notice a field that the usage
    // leaves out: the parser would fill in its default and the requests would still be equal. A
    // new field has to be added to this number.
    EXPECT_EQ(14u, fields.size()) << "the settings line's eight fields and the export's six";

    // FILE is given as well, since an export without it is refused.
    std::vector<const char*> arguments = {"export", "a.png"};
    for (const std::string& strField : fields)
    {
        // These pointers refer to the strings in fields, which must not grow or be destroyed
        // before Parse returns.
        arguments.push_back(strField.c_str());
    }
    ExportRequest request;
    std::string strError;
    // A field that the usage shows twice fails here, because the parser refuses a repeated field.
    ASSERT_EQ(COMMAND_LINE_EXPORT, Parse(arguments, &request, &strError)) << strError;
    ExportRequest expected = DefaultExportRequest();
    // The path is the one thing that differs from the defaults, as the arguments name a.png and
    // the colour slot takes it.
    snprintf(expected.paths[EXPORT_MAP_SLOT_COLOUR], sizeof(expected.paths[EXPORT_MAP_SLOT_COLOUR]), "a.png");
    EXPECT_EQ(Describe(expected), Describe(request));
}

} // namespace
