// The table of looks: every entry found by its command, its name carried
// through the settings line and back, and the scale a menu choice sets.
#include <windows.h>

#include <gtest/gtest.h>
#include <set>
#include <string.h>
#include <string>

#include "resources/resource.h"
#include "picture/settings_text.h"
#include "picture/texture_looks.h"

namespace
{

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
    ASSERT_EQ(sizeof(EXPECTED_LOOKS) / sizeof(EXPECTED_LOOKS[0]), static_cast<size_t>(TEXTURE_LOOK_COUNT));
    for (const ExpectedLook& expected : EXPECTED_LOOKS)
    {
        SCOPED_TRACE(expected.name);
        const TextureLook* pLook = FindTextureLook(expected.command);
        ASSERT_NE(nullptr, pLook);
        EXPECT_EQ(expected.command, pLook->command);
        EXPECT_STREQ(expected.name, pLook->name);
        EXPECT_EQ(expected.startScale, pLook->startScale);
        EXPECT_NE(nullptr, pLook->colour);
        // A banded look has both forms of its bands; a plain one neither.
        EXPECT_EQ(expected.banded, pLook->column != nullptr);
        EXPECT_EQ(expected.banded, pLook->seamlessColumn != nullptr);
        EXPECT_EQ(pLook, &DrawnTextureLook(expected.command));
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
        EXPECT_GT(GetMenuStringA(hMenu, TEXTURE_LOOKS[k].command, strItem, sizeof(strItem), MF_BYCOMMAND), 0);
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
        EXPECT_TRUE(commands.insert(look.command).second) << look.name;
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
        settings.textureLook = look.command;
        char strLine[SETTINGS_LINE_SIZE];
        FormatSettingsLine(settings, strLine, sizeof(strLine));
        const std::string expectedField = std::string(" look=") + look.name + " ";
        EXPECT_NE(nullptr, strstr(strLine, expectedField.c_str())) << strLine;

        SceneSettings parsed = StartSceneSettings();
        parsed.textureLook = 0;
        char strError[SETTINGS_ERROR_SIZE] = "";
        ASSERT_TRUE(ParseSettingsLine(strLine, strlen(strLine), &parsed, strError, sizeof(strError)))
            << strError;
        EXPECT_EQ(look.command, parsed.textureLook);
    }
}

TEST(TextureLooks, ACommandThatIsNoLookIsDrawnAsStone)
{
    for (DWORD dwCommand : {DWORD(0), DWORD(IDM_COPY_TEXTURE), DWORD(IDM_SEAMLESS), DWORD(0xFFFFFFFF)})
    {
        SCOPED_TRACE(dwCommand);
        EXPECT_EQ(nullptr, FindTextureLook(dwCommand));
        EXPECT_EQ(nullptr, SettingsLookName(dwCommand));
        EXPECT_EQ(IDM_TEXTURE_STONE, DrawnTextureLook(dwCommand).command);
    }
}

} // namespace
