// The presets: the built-in ones, the user's file read as a table of lines
// (what becomes a preset, what is skipped and why), Save and Delete on a
// folder of the test's own keeping every other line as it was, and the
// Presets menu filled from both.
#include <windows.h>

#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>

#include "files/presets.h"
#include "picture/settings_text.h"
#include "picture/texture_looks.h"
#include "resources/resource.h"
#include "tests/support/not_files.h"
#include "tests/support/temporary_folder.h"
#include "ui/preset_menu.h"

namespace
{

// Checks presets at four levels: the text of a file parsed in memory, the rule for names, a
// CPresets reading and writing a real file, and the menu built from it. Settings are compared as
// their full settings line, which LineOf makes, so one comparison covers every field that line
// carries; StartWith makes the expected line from the few fields a case names. In the file tests
// WriteFile stands for the user's own editing, Load, Save and Delete are the program's calls, and
// File gives the bytes that result. The menu test reuses that fixture and must call Load before
// FillPresetsMenu, which shows what was last loaded.
std::string LineOf(const SceneSettings& settings)
{
    char strLine[SETTINGS_LINE_SIZE];
    FormatSettingsLine(settings, strLine, sizeof(strLine));
    return strLine;
}

// The start values with a few fields of a settings line changed.
std::string StartWith(const char* strFields)
{
    // Parsing starts from the start values, so fields the text leaves out keep them: "scale=3"
    // comes back as "tessaly look=stone scale=3 lacunarity=1.5 x=0 y=0 z=0 octaves=12345678
    // seamless=off".
    SceneSettings settings = StartSceneSettings();
    char strError[SETTINGS_ERROR_SIZE] = "";
    const std::string strLine = std::string("tessaly ") + strFields;
    // EXPECT, because ASSERT cannot be used in a function that returns a value; a mistyped field
    // in a test is reported here with the parser's reason.
    EXPECT_TRUE(ParseSettingsLine(strLine.c_str(), strLine.size(), &settings, strError, sizeof(strError)))
        << strError;
    return LineOf(settings);
}

// Presets as "name = settings line", skipped lines as "line n: reason".
std::vector<std::string> Describe(const PresetsText& text)
{
    std::vector<std::string> described;
    for (const Preset& preset : text.presets)
    {
        described.push_back(std::string(preset.name) + " = " + LineOf(preset.settings));
    }
    for (const SkippedPresetLine& skipped : text.skipped)
    {
        described.push_back("line " + std::to_string(skipped.lineNumber) + ": " + skipped.reason);
    }
    return described;
}

// Above the number of lines in any case of the table, so the limit plays no part where it is not
// the subject.
const size_t NO_LIMIT = 1000;

} // namespace

TEST(BuiltInPresets, OneForEachLookAtItsMenuScaleThenThreeMore)
{
    const std::vector<Preset>& builtIns = BuiltInPresets();
    // ASSERT, since the entries up to index 6 are read below: four looks and three more.
    ASSERT_EQ(builtIns.size(), size_t(TEXTURE_LOOK_COUNT) + 3);
    const char* const lookNames[] = {"Stone", "Clouds", "Marble", "Wood"};
    // Guards lookNames, which has four entries; a fifth look stops the test here instead of
    // letting the loop read past the array.
    ASSERT_EQ(TEXTURE_LOOK_COUNT, 4);
    for (int k = 0; k < TEXTURE_LOOK_COUNT; ++k)
    {
        SCOPED_TRACE(lookNames[k]);
        EXPECT_STREQ(builtIns[k].name, lookNames[k]);
        // Only the look and its scale differ from the start values, so a built-in that changed
        // another field of the line would fail.
        SceneSettings expected = StartSceneSettings();
        expected.textureLook = k;
        expected.noiseScale = TEXTURE_LOOKS[k].startScale;
        EXPECT_EQ(LineOf(builtIns[k].settings), LineOf(expected));
    }
    // Every field of the others is theirs too: the start values where they
    // name none.
    EXPECT_STREQ(builtIns[4].name, "Seamless stone");
    // A built-in sets every field and does not merely change the ones it names, so choosing it
    // after other settings leaves none of them behind.
    EXPECT_EQ(LineOf(builtIns[4].settings), StartWith("scale=2 seamless=on"));
    EXPECT_STREQ(builtIns[5].name, "Smooth clouds");
    EXPECT_EQ(LineOf(builtIns[5].settings), StartWith("look=clouds scale=1.5 lacunarity=1.3 octaves=123"));
    EXPECT_STREQ(builtIns[6].name, "Broad grain");
    EXPECT_EQ(LineOf(builtIns[6].settings), StartWith("look=wood scale=0.05"));
    // Built-in names must pass the same rule as the user's, with nullptr meaning that no fault was
    // found.
    for (const Preset& preset : builtIns)
    {
        EXPECT_EQ(PresetNameFault(preset.name), nullptr) << preset.name;
    }
}

TEST(PresetsText, EachLineIsAPresetANoteOrSkippedWithItsReason)
{
    const std::string strForty(40, 'n');
    const struct
    {
        const char* name;
        std::string text;
        size_t userLimit;
        std::vector<std::string> expected;
    } cases[] = {
        {"good lines, notes and blank lines, CRLF",
         "# my presets\r\n\r\nSoft clouds: tessaly look=clouds scale=2.5 octaves=1234\r\n   \r\n"
         "  # indented note: tessaly\r\nRidges: tessaly x=1 y=-2 z=0.5 seamless=on\r\n",
         NO_LIMIT,
         {"Soft clouds = " + StartWith("look=clouds scale=2.5 octaves=1234"),
          "Ridges = " + StartWith("x=1 y=-2 z=0.5 seamless=on")}},
        {"blanks and tabs around the name, LF, no line break at the end",
         "  Big wood \t:tessaly look=wood scale=0.05\n\tTabbed\t:\ttessaly octaves=none",
         NO_LIMIT,
         {"Big wood = " + StartWith("look=wood scale=0.05"), "Tabbed = " + StartWith("octaves=none")}},
        {"UTF-8's byte order mark before the first name",
         "\xEF\xBB\xBF"
         "First: tessaly look=marble\n",
         NO_LIMIT,
         {"First = " + StartWith("look=marble")}},
        {"a line of an exported file",
         "Exported: tessaly look=wood scale=2 size=512 maps=colour,height\n",
         NO_LIMIT,
         {"Exported = " + StartWith("look=wood scale=2")}},
        {"no ':'",
         "Marble tessaly look=marble\r\nGood: tessaly look=stone\r\n",
         NO_LIMIT,
         {"Good = " + StartWith("look=stone"), "line 1: there is no ':' after a name"}},
        {"an empty name",
         ": tessaly look=wood\n   \t: tessaly look=wood\n",
         NO_LIMIT,
         {"line 1: the name is empty", "line 2: the name is empty"}},
        {"names of 40 and 41 characters",
         strForty + ": tessaly scale=2\n" + strForty + "x: tessaly scale=3\n",
         NO_LIMIT,
         {strForty + " = " + StartWith("scale=2"), "line 2: the name is longer than 40 characters"}},
        {"a control character in the name",
         "Bell\x07: tessaly\nDel\x7F: tessaly\n",
         NO_LIMIT,
         {"line 1: the name has a control character", "line 2: the name has a control character"}},
        {"bad settings lines",
         "Scale: tessaly scale=abc\nWord: look=wood\nNothing:\nUnknown: tessaly colour=red\n"
         "Second colon: a: tessaly\n",
         NO_LIMIT,
         {"line 1: scale: 'abc' is not a number", "line 2: the text does not start with tessaly",
          "line 3: the text is empty", "line 4: unknown field 'colour'",
          "line 5: the text does not start with tessaly"}},
        {"the same name twice, case apart",
         "Wide: tessaly scale=3\nWIDE: tessaly scale=4\nwide : tessaly x=1\n",
         NO_LIMIT,
         {"Wide = " + StartWith("scale=3"), "line 2: the name WIDE is taken by line 1",
          "line 3: the name wide is taken by line 1"}},
        {"a built-in's name",
         "stone: tessaly scale=3\nBROAD GRAIN: tessaly x=1\n",
         NO_LIMIT,
         {"line 1: Stone is the name of a built-in preset",
          "line 2: Broad grain is the name of a built-in preset"}},
        {"more than the menu holds",
         "A: tessaly scale=1\n# note\nB: tessaly scale=2\nC: tessaly scale=3\n",
         2,
         {"A = " + StartWith("scale=1"), "B = " + StartWith("scale=2"),
          "line 4: the menu holds no more than 2 presets"}},
        {"an empty file", "", NO_LIMIT, {}},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        PresetsText text;
        // The length is passed along with the pointer, and a fresh PresetsText for each case keeps
        // the results of one out of the next.
        ParsePresetsText(testCase.text.data(), testCase.text.size(), testCase.userLimit, &text);
        EXPECT_EQ(Describe(text), testCase.expected);
    }
}

TEST(PresetNames, OneTo40CharactersNotANoteWithoutAColonOrAControlCharacterTrimmedAndCaseBlind)
{
    // The length is measured after trimming: 40 digits between two blanks are good though 42
    // characters were typed. Only a leading '#' is refused, so "No. #1" passes. The accented
    // letters are bytes above 127, negative where char is signed, and must not be taken for
    // control characters.
    const struct
    {
        const char* name;
        bool bGood;
        const char* trimmed;
    } cases[] = {
        {"Soft clouds", true, "Soft clouds"},
        {"  padded\t", true, "padded"},
        {"a", true, "a"},
        {"1234567890123456789012345678901234567890", true, "1234567890123456789012345678901234567890"},
        {" 1234567890123456789012345678901234567890 ", true, "1234567890123456789012345678901234567890"},
        {"12345678901234567890123456789012345678901", false, ""},
        {"", false, ""},
        {"   ", false, ""},
        {"a:b", false, ""},
        {"tab\tinside", false, ""},
        {"line\nbreak", false, ""},
        {"#1 favourite", false, ""},
        {"  # note", false, ""},
        {"No. #1", true, "No. #1"},
        {"R&D \xE9t\xE9", true, "R&D \xE9t\xE9"},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(std::string("'") + testCase.name + "'");
        EXPECT_EQ(PresetNameFault(testCase.name) == nullptr, testCase.bGood);
        // Only a good name has a trimmed form to compare; the empty strings of the bad ones are
        // not used.
        if (testCase.bGood)
        {
            char strTrimmed[PRESET_NAME_SIZE];
            TrimPresetName(testCase.name, strTrimmed, sizeof(strTrimmed));
            EXPECT_STREQ(strTrimmed, testCase.trimmed);
        }
    }
    // Case is ignored but length is not: a name that is only the beginning of another is a
    // different one.
    EXPECT_TRUE(SamePresetName("Soft Clouds", "sOFT cLOUDS"));
    EXPECT_FALSE(SamePresetName("Soft clouds", "Soft cloud"));
}

// --- The user's file -------------------------------------------------------------

namespace
{

class PresetsFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Below a folder that does not exist yet, as the user's folder of
        // the program is before its first file.
        strPath = folder.Path("Tessaly\\presets.txt");
        // Only names the file. Nothing is read or created until a test calls Load or Save.
        presets.SetFilePath(strPath.c_str());
    }

    HRESULT Load(bool* pbChanged = nullptr)
    {
        // Emptied before each call, so a reason left by an earlier call cannot be taken for this
        // one's.
        strError[0] = '\0';
        return presets.Load(pbChanged, strError, sizeof(strError));
    }

    HRESULT Save(const char* strName, const char* strFields)
    {
        SceneSettings settings = StartSceneSettings();
        const std::string strLine = std::string("tessaly ") + strFields;
        char strParseError[SETTINGS_ERROR_SIZE];
        // The parser's reason goes to a buffer of its own, so strError holds nothing but what Save
        // itself reported.
        EXPECT_TRUE(ParseSettingsLine(strLine.c_str(), strLine.size(), &settings, strParseError,
                                      sizeof(strParseError)));
        strError[0] = '\0';
        return presets.Save(strName, settings, strError, sizeof(strError));
    }

    HRESULT Delete(const char* strName)
    {
        strError[0] = '\0';
        return presets.Delete(strName, strError, sizeof(strError));
    }

    // In the order CPresets holds them, which the tests expect to be the order of the lines in the
    // file.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (size_t k = 0; k < presets.UserCount(); ++k)
        {
            names.push_back(presets.User(k).name);
        }
        return names;
    }

    std::string File() const { return ReadWholeFile(strPath); }
    void WriteFile(const std::string& strBytes)
    {
        // Fails when the folder is already there, which does not matter; the write that follows is
        // what must succeed.
        CreateDirectoryA(folder.Path("Tessaly").c_str(), NULL);
        ASSERT_TRUE(WriteWholeFile(strPath, strBytes));
    }

    CTemporaryFolder folder{"presets_test"};
    std::string strPath;
    // Built with the program's own command counts, so the limit on the user's presets is the real
    // menu's.
    CPresets presets{PRESET_COMMAND_COUNT, DELETE_PRESET_COMMAND_COUNT};
    char strError[PRESET_ERROR_SIZE] = "";
};

} // namespace

TEST_F(PresetsFileTest, AMissingFileIsNoPresetsAndTheFirstSaveMakesTheFolderAndTheFile)
{
    bool bChanged = false;
    EXPECT_EQ(Load(&bChanged), S_OK);
    // The first read counts as a change even though there is no file and no preset; the second
    // finds the same state and does not.
    EXPECT_TRUE(bChanged) << "the first read";
    EXPECT_STREQ(strError, "");
    EXPECT_EQ(presets.UserCount(), 0u);
    EXPECT_EQ(Load(&bChanged), S_OK);
    EXPECT_FALSE(bChanged);
    EXPECT_TRUE(FolderNames(folder.Path()).empty()) << "reading makes nothing";

    // The padded name is trimmed before it is written, and the folder is made on the way. The
    // settings are written as a full line, not as the few fields given here.
    ASSERT_EQ(Save("  Soft clouds ", "look=clouds scale=2.5 octaves=1234"), S_OK) << strError;
    EXPECT_EQ(File(), "Soft clouds: " + StartWith("look=clouds scale=2.5 octaves=1234") + "\r\n");
    EXPECT_EQ(Names(), std::vector<std::string>{"Soft clouds"});
    EXPECT_EQ(FolderNames(folder.Path("Tessaly")), std::vector<std::string>{"presets.txt"})
        << "no file left beside it";
    // Save must remember what it wrote, or the next Load would report the program's own file as
    // changed.
    EXPECT_EQ(Load(&bChanged), S_OK);
    EXPECT_FALSE(bChanged) << "the program's own write is no news";
}

TEST_F(PresetsFileTest, SaveReplaceAndDeleteKeepEveryOtherLineAsItWas)
{
    const std::string strNote = "# Shared by Ann; the odd line below is hers\r\n";
    // A line that cannot be used is skipped when read but must survive every write, as it may be
    // something the user has yet to finish.
    const std::string strOdd = "Half done: tessaly scale=\r\n";
    // The uneven blanks matter: this line must keep them while other presets are saved, and loses
    // them only when it is itself replaced.
    const std::string strKept = "  Dunes :tessaly look=stone   scale=3 \r\n";
    WriteFile(strNote + "\r\n" + strOdd + strKept);
    ASSERT_EQ(Load(), S_OK);
    ASSERT_EQ(Names(), std::vector<std::string>{"Dunes"});
    ASSERT_EQ(presets.Skipped().size(), 1u);

    ASSERT_EQ(Save("Ripples", "look=marble scale=4"), S_OK) << strError;
    const std::string strRipples = "Ripples: " + StartWith("look=marble scale=4") + "\r\n";
    EXPECT_EQ(File(), strNote + "\r\n" + strOdd + strKept + strRipples) << "a new one comes last";

    // The name as typed now, in the line the old one had.
    ASSERT_EQ(Save("DUNES", "look=wood scale=0.5"), S_OK) << strError;
    // Replacing rewrites the line where it stood, before Ripples, so the order in the menu does
    // not change.
    const std::string strDunes = "DUNES: " + StartWith("look=wood scale=0.5") + "\r\n";
    EXPECT_EQ(File(), strNote + "\r\n" + strOdd + strDunes + strRipples);
    EXPECT_EQ(Names(), (std::vector<std::string>{"DUNES", "Ripples"}));

    // The name is matched without regard to case, here against DUNES.
    ASSERT_EQ(Delete("dunes"), S_OK) << strError;
    EXPECT_EQ(File(), strNote + "\r\n" + strOdd + strRipples);
    ASSERT_EQ(Delete("Ripples"), S_OK) << strError;
    EXPECT_EQ(File(), strNote + "\r\n" + strOdd);
    EXPECT_EQ(presets.UserCount(), 0u);
    // A name that is not there is an error of its own and not a success, and the file is not
    // touched.
    EXPECT_EQ(Delete("Ripples"), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    EXPECT_EQ(File(), strNote + "\r\n" + strOdd);
    EXPECT_EQ(FolderNames(folder.Path("Tessaly")), std::vector<std::string>{"presets.txt"});
}

TEST_F(PresetsFileTest, DeleteTakesOutThePresetOnTheFirstLineOfAFileSaveMade)
{
    ASSERT_EQ(Save("First", "scale=2"), S_OK) << strError;
    ASSERT_EQ(Save("Second", "scale=3"), S_OK) << strError;
    ASSERT_EQ(Delete("First"), S_OK) << strError;
    // The following line must move up to the very start of the file, with no empty line left in
    // its place.
    EXPECT_EQ(File(), "Second: " + StartWith("scale=3") + "\r\n");
    EXPECT_EQ(Names(), std::vector<std::string>{"Second"});
    // The list was right in memory just before; reading again shows that the file agrees with it.
    ASSERT_EQ(Load(), S_OK);
    EXPECT_EQ(Names(), std::vector<std::string>{"Second"});
    ASSERT_EQ(Delete("Second"), S_OK) << strError;
    EXPECT_EQ(File(), "");
    EXPECT_EQ(presets.UserCount(), 0u);
}

TEST_F(PresetsFileTest, WhatIsNoFileOnADiskIsRefusedAtOnceAndNeverWritten)
{
    CNotFiles notFiles(folder.Path());
    for (const NotAFile& notFile : notFiles.Cases())
    {
        SCOPED_TRACE(notFile.kind);
        // A new object for each case, so no path or remembered state is carried over from the one
        // before.
        CPresets other(PRESET_COMMAND_COUNT, DELETE_PRESET_COMMAND_COUNT);
        other.SetFilePath(notFile.path.c_str());
        // Both results start as success, so a call that never assigned one would fail the checks
        // below.
        HRESULT hrLoad = S_OK;
        HRESULT hrSave = S_OK;
        CallOrEndTheTest(notFile.kind, [&] { hrLoad = other.Load(NULL, strError, sizeof(strError)); });
        EXPECT_TRUE(FAILED(hrLoad));
        EXPECT_EQ(notFile.reason, strError);
        EXPECT_EQ(other.UserCount(), 0u);
        CallOrEndTheTest(notFile.kind, [&] {
            hrSave = other.Save("New", StartSceneSettings(), strError, sizeof(strError));
        });
        EXPECT_TRUE(FAILED(hrSave));
        // Save reads the file before it writes, and a failed read ends it there with the read's
        // own reason.
        EXPECT_EQ(notFile.reason, strError) << "the read's reason, before any write";
    }
    EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{"Pictures"});
}

TEST_F(PresetsFileTest, AFileOfLineFeedsAndAByteOrderMarkKeepsThem)
{
    WriteFile("\xEF\xBB\xBF"
              "# mine\nA: tessaly scale=2\nB: tessaly scale=3");
    // No Load comes first, because Save reads the file itself. The last line has no line break, so
    // one must be added before C or the two presets would run together. Both breaks are plain line
    // feeds, as in the rest of the file.
    ASSERT_EQ(Save("C", "scale=4"), S_OK) << strError;
    EXPECT_EQ(File(), "\xEF\xBB\xBF"
                      "# mine\nA: tessaly scale=2\nB: tessaly scale=3\nC: " +
                          StartWith("scale=4") + "\n");
    // A is the first preset, yet only its line goes: the mark and the note before it stay where
    // they are.
    ASSERT_EQ(Delete("A"), S_OK) << strError;
    EXPECT_EQ(File(), "\xEF\xBB\xBF"
                      "# mine\nB: tessaly scale=3\nC: " +
                          StartWith("scale=4") + "\n");
}

TEST_F(PresetsFileTest, AHandEditMadeSinceTheLastReadIsKeptBySaveAndSeenByLoad)
{
    ASSERT_EQ(Save("Mine", "scale=2"), S_OK) << strError;
    // Adds a line behind the object's back, as a text editor would while the program runs.
    WriteFile(File() + "Theirs: tessaly scale=5\r\n");
    bool bChanged = false;
    ASSERT_EQ(Load(&bChanged), S_OK);
    EXPECT_TRUE(bChanged);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Mine", "Theirs"}));

    // This time there is no Load before Save, so the object's own list still lacks Later.
    WriteFile(File() + "Later: tessaly scale=6\r\n");
    ASSERT_EQ(Save("Mine", "scale=3"), S_OK) << strError;
    // Save must work on the file as it is now; writing out the remembered list would lose Later.
    // Only Mine is written as a full line, and the other two keep the short form they were typed
    // in.
    EXPECT_EQ(File(),
              "Mine: " + StartWith("scale=3") + "\r\nTheirs: tessaly scale=5\r\nLater: tessaly scale=6\r\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Mine", "Theirs", "Later"}));
}

TEST_F(PresetsFileTest, SaveRefusesABadNameABuiltInsAndANewOneBeyondTheMenusRoomLeavingTheFile)
{
    WriteFile("Kept: tessaly scale=2\r\n");
    ASSERT_EQ(Load(), S_OK);
    for (const char* strName :
         {"", "a:b", "#1 favourite", "Wood", "broad grain", "12345678901234567890123456789012345678901"})
    {
        SCOPED_TRACE(strName);
        // Bad names and built-in names give the same code, so a caller can tell them apart only by
        // the text in strError.
        EXPECT_EQ(Save(strName, "scale=3"), E_INVALIDARG);
        EXPECT_NE(strError[0], '\0');
    }
    EXPECT_EQ(File(), "Kept: tessaly scale=2\r\n");

    // Fill the menu: a new name is then refused, an existing one replaced.
    std::string strFull;
    // With 7 built-ins the limit is 93, so the names run from P0 to P92 and the list is exactly
    // full.
    for (size_t k = 0; k < presets.UserLimit(); ++k)
    {
        strFull += "P" + std::to_string(k) + ": tessaly scale=2\r\n";
    }
    WriteFile(strFull);
    EXPECT_EQ(presets.UserLimit(), 100u - presets.BuiltInCount());
    // The full file was not loaded here; Save finds out that there is no room by reading it first.
    EXPECT_TRUE(FAILED(Save("One more", "scale=3")));
    EXPECT_STREQ(strError,
                 ("the menu holds no more than " + std::to_string(presets.UserLimit()) + " presets").c_str());
    EXPECT_EQ(File(), strFull);
    // A preset replaced takes no more room, so the limit must be checked only for a name that is
    // new.
    EXPECT_EQ(Save("P0", "scale=3"), S_OK) << strError;
    EXPECT_EQ(presets.UserCount(), presets.UserLimit());
}

TEST_F(PresetsFileTest, AFileThatCannotBeReadIsNeitherUsedNorRewritten)
{
    // Far more than anyone keeps by hand.
    const std::string strLarge = "Big: tessaly scale=2\r\n" + std::string(PRESETS_FILE_LIMIT, '#');
    // The file is 22 bytes over the limit, the length of the first line. That line is a good
    // preset, so a read that used only the beginning of the file would show up as a UserCount of
    // 1.
    WriteFile(strLarge);
    bool bChanged = false;
    EXPECT_TRUE(FAILED(Load(&bChanged)));
    // bChanged speaks of news and not of success: the first failure sets it so that the user can
    // be told, and the same failure again does not, though Load still fails.
    EXPECT_TRUE(bChanged);
    EXPECT_STREQ(strError, "presets.txt is larger than 256 KB and is not read");
    EXPECT_EQ(presets.UserCount(), 0u);
    EXPECT_TRUE(FAILED(Load(&bChanged)));
    EXPECT_FALSE(bChanged) << "told once";
    // Saving and deleting both rewrite the file, and without having read it they could not keep
    // its other lines, so they must refuse.
    EXPECT_TRUE(FAILED(Save("New", "scale=2")));
    EXPECT_TRUE(FAILED(Delete("Big")));
    // Compared inside EXPECT_TRUE so that a failure does not print the whole of two very long
    // strings.
    EXPECT_TRUE(File() == strLarge) << "the file is left as it was";
}

TEST(PresetsWithoutAFile, ThereAreTheBuiltInsAloneAndNothingIsWritten)
{
    // SetFilePath is not called. Having no file is a normal state for Load, which succeeds with no
    // user's presets, but Save has nowhere to write and fails.
    CPresets presets(PRESET_COMMAND_COUNT, DELETE_PRESET_COMMAND_COUNT);
    char strError[PRESET_ERROR_SIZE] = "";
    bool bChanged = true;
    EXPECT_EQ(presets.Load(&bChanged, strError, sizeof(strError)), S_OK);
    EXPECT_EQ(presets.UserCount(), 0u);
    EXPECT_EQ(presets.BuiltInCount(), BuiltInPresets().size());
    EXPECT_TRUE(FAILED(presets.Save("Anything", StartSceneSettings(), strError, sizeof(strError))));
}

// --- The menu -----------------------------------------------------------------------

namespace
{

// Writes one line for each item: dashes for a separator, the text and " >" for a submenu,
// otherwise the command's number and the text. A submenu's items follow its own line, indented by
// two more blanks, so a whole menu compares as one string.
std::string DescribeMenu(HMENU hMenu, const std::string& strIndent = "")
{
    std::string strText;
    for (int k = 0; k < GetMenuItemCount(hMenu); ++k)
    {
        char strItem[128] = "";
        // Built anew for each item because GetMenuItemInfoA overwrites cch with the length of the
        // text; the room for the next text has to be given again.
        MENUITEMINFOA info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STATE | MIIM_STRING | MIIM_SUBMENU;
        info.dwTypeData = strItem;
        info.cch = sizeof(strItem);
        // TRUE asks by position, since separators and submenus have no command of their own to be
        // found by.
        GetMenuItemInfoA(hMenu, static_cast<UINT>(k), TRUE, &info);
        strText += strIndent;
        strText += (info.fType & MFT_SEPARATOR) ? std::string("----")
                   : info.hSubMenu              ? std::string(strItem) + " >"
                                                : std::to_string(info.wID) + " " + strItem;
        // A separator's state is left out, as it has no meaning for the user and would only blur
        // the comparison.
        strText += (info.fState & MFS_GRAYED) && !(info.fType & MFT_SEPARATOR) ? " [greyed]\n" : "\n";
        if (info.hSubMenu)
        {
            strText += DescribeMenu(info.hSubMenu, strIndent + "  ");
        }
    }
    return strText;
}

// The numbers are written out, not taken from the constants, so moving the command range fails
// here. The user's presets continue at 40107, which is 40100 plus the 7 built-ins.
const char BUILT_IN_ITEMS[] = "40100 Stone\n"
                              "40101 Clouds\n"
                              "40102 Marble\n"
                              "40103 Wood\n"
                              "40104 Seamless stone\n"
                              "40105 Smooth clouds\n"
                              "40106 Broad grain\n"
                              "----\n";

} // namespace

TEST_F(PresetsFileTest, TheMenuListsTheBuiltInsThenTheUsersOnesAndDeleteIsGreyedWithoutThem)
{
    HMENU hBar = LoadMenuA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDR_MAIN_MENU));
    ASSERT_NE(hBar, nullptr);
    HMENU hPresetsMenu = FindPresetsMenu(hBar);
    ASSERT_NE(hPresetsMenu, nullptr);
    HMENU hTexture = GetSubMenu(hBar, 1);
    int nPresetsItem = -1;
    for (int k = 0; k < GetMenuItemCount(hTexture); ++k)
    {
        // Keeps the position once found; it stays -1 when the Texture menu does not hold the
        // Presets menu.
        nPresetsItem = GetSubMenu(hTexture, k) == hPresetsMenu ? k : nPresetsItem;
    }
    // Must be above 0, not merely found, because the item just before it is read next.
    ASSERT_GT(nPresetsItem, 0);
    EXPECT_EQ(GetMenuItemID(hTexture, nPresetsItem - 1), UINT(IDM_RESET_SETTINGS)) << "after Reset settings";

    ASSERT_EQ(Load(), S_OK);
    FillPresetsMenu(hPresetsMenu, presets);
    // Without user's presets there is one separator and not two, and Delete preset stays in place
    // but greyed.
    EXPECT_EQ(DescribeMenu(hPresetsMenu), std::string(BUILT_IN_ITEMS) + "40050 &Save preset...\n"
                                                                        "&Delete preset > [greyed]\n");

    WriteFile("Soft clouds: tessaly look=clouds\r\nbad line\r\nR&D: tessaly scale=2\r\n");
    ASSERT_EQ(Load(), S_OK);
    // Twice, as every opening of the menu does: the same items.
    FillPresetsMenu(hPresetsMenu, presets);
    // The second filling must clear what the first one put in, or the items would be listed twice.
    FillPresetsMenu(hPresetsMenu, presets);
    // The skipped line leaves no gap: R&D is the second preset and gets 40108, and 40201 for
    // Delete. Its '&' is doubled in the menu, where a single one would underline the next letter
    // and disappear.
    EXPECT_EQ(DescribeMenu(hPresetsMenu), std::string(BUILT_IN_ITEMS) + "40107 Soft clouds\n"
                                                                        "40108 R&&D\n"
                                                                        "----\n"
                                                                        "40050 &Save preset...\n"
                                                                        "&Delete preset >\n"
                                                                        "  40200 Soft clouds\n"
                                                                        "  40201 R&&D\n");
    // Every item's command leads to its preset.
    const struct
    {
        DWORD command;
        const char* name;
    } commands[] = {{40100, "Stone"}, {40106, "Broad grain"}, {40107, "Soft clouds"}, {40108, "R&D"}};
    for (const auto& command : commands)
    {
        // The way back from a command to its preset: 40108 less 40100 is 8, and 8 less the 7
        // built-ins is the user's preset 1, R&D. Its name comes back with a single '&', so the
        // doubling belongs to the menu alone.
        const Preset* pPreset = PresetOfCommand(presets, command.command);
        ASSERT_NE(pPreset, nullptr) << command.command;
        EXPECT_STREQ(pPreset->name, command.name);
    }
    // One past the last preset gives nullptr, as does the Save preset command, which lies outside
    // the range. Callers must therefore check the result before using it.
    EXPECT_EQ(PresetOfCommand(presets, 40109), nullptr);
    EXPECT_EQ(PresetOfCommand(presets, IDM_SAVE_PRESET), nullptr);

    // Emptying the file takes the user's items, their separator and the Delete entries out again,
    // so filling must also be able to shrink the menu.
    ASSERT_TRUE(WriteWholeFile(strPath, ""));
    ASSERT_EQ(Load(), S_OK);
    FillPresetsMenu(hPresetsMenu, presets);
    EXPECT_EQ(DescribeMenu(hPresetsMenu), std::string(BUILT_IN_ITEMS) + "40050 &Save preset...\n"
                                                                        "&Delete preset > [greyed]\n");
    // A menu loaded but never given to a window is not freed by the system until the program ends;
    // destroying the bar takes its submenus with it.
    DestroyMenu(hBar);
}
