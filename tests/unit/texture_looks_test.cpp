// The table of looks: every entry found by its menu command, its name carried
// through the settings line and back, and the scale a menu choice sets.
#include <windows.h>

#include <gtest/gtest.h>
#include <set>
#include <string.h>
#include <string>

#include "picture/settings_text.h"
#include "picture/texture_looks.h"
#include "resources/resource.h"
#include "ui/look_commands.h"

namespace
{

// Checks that a look's index, its entry in TEXTURE_LOOKS, its menu command and its name in the
// settings line all agree. The hand-written expectations pin the names, start scales and bands,
// while the other loops walk TEXTURE_LOOKS itself and so take in an added entry without an edit.
// The last two tests go outside the table: the lookups there report that nothing was found, but
// DrawnTextureLook still answers with the first entry, so its caller has a look to draw.
struct ExpectedLook
{
    DWORD command;
    const char* name;
    float startScale;
    bool banded;
};

const ExpectedLook EXPECTED_LOOKS[] = {
    {IDM_TEXTURE_STONE, "stone", 1.0f, false},
    {IDM_TEXTURE_CLOUDS, "clouds", 1.0f, false},
    {IDM_TEXTURE_MARBLE, "marble", 0.5f, true},
    {IDM_TEXTURE_WOOD, "wood", 0.15f, true},
};

TEST(TextureLooks, EachMenuCommandHasItsEntryNameAndStartScale)
{
    // An entry added to the table but not to this list stops the test here; the loop alone would
    // pass on the old entries.
    ASSERT_EQ(sizeof(EXPECTED_LOOKS) / sizeof(EXPECTED_LOOKS[0]), static_cast<size_t>(TEXTURE_LOOK_COUNT));
    for (const ExpectedLook& expected : EXPECTED_LOOKS)
    {
        SCOPED_TRACE(expected.name);
        const int look = LookOfCommand(expected.command);
        const TextureLook* pLook = FindTextureLook(look);
        ASSERT_NE(nullptr, pLook);
        EXPECT_EQ(expected.command, CommandOfLook(look));
        EXPECT_STREQ(expected.name, pLook->name);
        EXPECT_EQ(expected.startScale, pLook->startScale);
        EXPECT_NE(nullptr, pLook->colour);
        // A banded look has both forms of its bands; a plain one neither.
        EXPECT_EQ(expected.banded, pLook->column != nullptr);
        EXPECT_EQ(expected.banded, pLook->seamlessColumn != nullptr);
        // The same address is wanted, not equal contents: for a valid index the drawn look is the
        // table's own entry.
        EXPECT_EQ(pLook, &DrawnTextureLook(look));
    }
}

TEST(TextureLooks, EveryLookIsAnItemOfTheMainMenu)
{
    HMENU hMenu = LoadMenuA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDR_MAIN_MENU));
    ASSERT_NE(nullptr, hMenu);
    for (int k = 0; k < TEXTURE_LOOK_COUNT; ++k)
    {
        SCOPED_TRACE(TEXTURE_LOOKS[k].name);
        char strItem[64] = "";
        // GetMenuStringA gives the length it copied, and 0 when no item has the command.
        EXPECT_GT(GetMenuStringA(hMenu, CommandOfLook(k), strItem, sizeof(strItem), MF_BYCOMMAND), 0);
    }
    DestroyMenu(hMenu);
}

TEST(TextureLooks, NamesAndCommandsAreUniqueAndLowerCase)
{
    std::set<DWORD> commands;
    std::set<std::string> names;
    for (int k = 0; k < TEXTURE_LOOK_COUNT; ++k)
    {
        const TextureLook& look = TEXTURE_LOOKS[k];
        EXPECT_TRUE(commands.insert(CommandOfLook(k)).second) << look.name;
        EXPECT_TRUE(names.insert(look.name).second) << look.name;
        for (const char* p = look.name; *p; ++p)
        {
            EXPECT_TRUE(*p >= 'a' && *p <= 'z') << look.name;
        }
    }
}

TEST(TextureLooks, EveryNameGoesThroughTheSettingsLineAndBack)
{
    for (int k = 0; k < TEXTURE_LOOK_COUNT; ++k)
    {
        const TextureLook& look = TEXTURE_LOOKS[k];
        SCOPED_TRACE(look.name);
        SceneSettings settings = StartSceneSettings();
        settings.textureLook = k;
        char strLine[SETTINGS_LINE_SIZE];
        FormatSettingsLine(settings, strLine, sizeof(strLine));
        // The space on both sides keeps a name from matching inside a longer one, so the field may
        // be neither first nor last in the line.
        const std::string expectedField = std::string(" look=") + look.name + " ";
        EXPECT_NE(nullptr, strstr(strLine, expectedField.c_str())) << strLine;

        SceneSettings parsed = StartSceneSettings();
        // No valid index, so a parse that skipped the field would show even where k equals the
        // start value.
        parsed.textureLook = -1;
        char strError[SETTINGS_ERROR_SIZE] = "";
        ASSERT_TRUE(ParseSettingsLine(strLine, strlen(strLine), &parsed, strError, sizeof(strError)))
            << strError;
        EXPECT_EQ(k, parsed.textureLook);
    }
}

TEST(TextureLooks, ACommandThatIsNoLookIsDrawnAsStone)
{
    for (DWORD dwCommand : {DWORD(0), DWORD(IDM_COPY_TEXTURE), DWORD(IDM_SEAMLESS), DWORD(0xFFFFFFFF)})
    {
        SCOPED_TRACE(dwCommand);
        const int look = LookOfCommand(dwCommand);
        EXPECT_EQ(-1, look);
        EXPECT_EQ(nullptr, FindTextureLook(look));
        EXPECT_EQ(nullptr, SettingsLookName(look));
        // The pointer difference turns the drawn entry back into its index, 0 for stone.
        EXPECT_EQ(DWORD(IDM_TEXTURE_STONE),
                  CommandOfLook(static_cast<int>(&DrawnTextureLook(look) - TEXTURE_LOOKS)));
    }
}

TEST(TextureLooks, AnIndexBeyondTheTableIsNoLookAndDrawnAsStone)
{
    // One before the table, the first index past its end, and one far beyond it.
    for (int look : {-1, TEXTURE_LOOK_COUNT, 1000})
    {
        SCOPED_TRACE(look);
        EXPECT_EQ(nullptr, FindTextureLook(look));
        EXPECT_EQ(nullptr, SettingsLookName(look));
        EXPECT_EQ(DWORD(0), CommandOfLook(look));
        EXPECT_EQ(&TEXTURE_LOOKS[0], &DrawnTextureLook(look));
    }
}

} // namespace
