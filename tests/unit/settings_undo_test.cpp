// Undo and Redo in the scene on the fake device, driven through the
// program's menu and accelerators: keys, a look from the menu, Paste
// settings and Reset settings each a step, Ctrl+Z and Ctrl+Y through them
// with one regeneration apiece, the menu's marks and greyed items following,
// and Z and Y alone still the keys of the noise.
#include <windows.h>

#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>

#include "picture/settings_text.h"
#include "picture/texture_looks.h"
#include "resources/resource.h"
#include "tests/support/clipboard_contents.h"
#include "tests/unit/fake_scene_fixture.h"
#include "ui/look_commands.h"

namespace
{

DWORD Texel(UINT column, UINT row)
{
    return 0xFF000000u | ((row * 5 % 256) << 8) | (column * 3 % 256);
}

std::string LineOf(const SceneSettings& settings)
{
    char strLine[SETTINGS_TEXT_LIMIT + 1];
    FormatSettingsLine(settings, strLine, sizeof(strLine));
    return strLine;
}

class SettingsUndoTest : public SceneWindowOnFakeDeviceTest
{
protected:
    void SetUp() override
    {
        SceneWindowOnFakeDeviceTest::SetUp();
        app.animating = TRUE;
        BringUp();
        PaintTargetAtEndScene(Texel);
        Regenerate();
    }

public:
    // Public for the table of steps, whose functions are not members.
    using SceneWindowOnFakeDeviceTest::PressKey;
    void Regenerate()
    {
        ASSERT_EQ(S_OK, app.AdvanceScene());
        ASSERT_FALSE(app.regenerateTexture);
    }

    void Command(UINT uCommand) { SendMessageA(hWnd, WM_COMMAND, MAKEWPARAM(uCommand, 0), 0); }

    UINT MenuState(UINT uCommand) const { return GetMenuState(GetMenu(hWnd), uCommand, MF_BYCOMMAND); }
    bool Greyed(UINT uCommand) const { return (MenuState(uCommand) & MF_GRAYED) != 0; }

    // The scene's settings, its menu's marks for them and the greyed items.
    void ExpectSettings(const std::string& strLine, bool bUndoGreyed, bool bRedoGreyed)
    {
        EXPECT_EQ(strLine, LineOf(app.settings));
        for (int k = 0; k < TEXTURE_LOOK_COUNT; ++k)
        {
            const DWORD dwLook = CommandOfLook(k);
            EXPECT_EQ(dwLook == CommandOfLook(app.settings.textureLook),
                      (MenuState(dwLook) & MF_CHECKED) != 0)
                << dwLook;
        }
        EXPECT_EQ(app.settings.seamless, (MenuState(IDM_SEAMLESS) & MF_CHECKED) != 0);
        EXPECT_EQ(bUndoGreyed, Greyed(IDM_UNDO));
        EXPECT_EQ(bRedoGreyed, Greyed(IDM_REDO));
    }
};

TEST_F(SettingsUndoTest, CtrlZAndCtrlYStepThroughEveryChangeWithOneRegenerationEach)
{
    struct Step
    {
        const char* name;
        void (*make)(SettingsUndoTest& test);
    };
    const Step STEPS[] = {
        {"D held down: one step",
         [](SettingsUndoTest& test) {
             test.PressKey('D');
             for (int k = 0; k < 4; ++k)
             {
                 test.PressKey('D', false, true);
             }
         }},
        {"D again", [](SettingsUndoTest& test) { test.PressKey('D'); }},
        {"octave 4", [](SettingsUndoTest& test) { test.PressKey('4'); }},
        {"Marble from the menu", [](SettingsUndoTest& test) { test.Command(IDM_TEXTURE_MARBLE); }},
        {"T and a flat view, which is no step of its own",
         [](SettingsUndoTest& test) {
             test.PressKey('T');
             test.PressKey('F');
         }},
        {"Paste settings",
         [](SettingsUndoTest& test) {
             ASSERT_NE(0u, PutClipboardText("tessaly look=wood scale=2 x=-0.5 octaves=135", false));
             ASSERT_TRUE(test.PressKey('V', true));
         }},
        {"Y", [](SettingsUndoTest& test) { test.PressKey('Y'); }},
        {"a repeat of Z with no press seen before it",
         [](SettingsUndoTest& test) { test.PressKey('Z', false, true); }},
        {"an arrow", [](SettingsUndoTest& test) { test.PressKey(VK_UP); }},
        {"Reset settings", [](SettingsUndoTest& test) { test.Command(IDM_RESET_SETTINGS); }},
    };

    ExpectSettings(LineOf(StartSceneSettings()), true, true);
    std::vector<std::string> lines = {LineOf(app.settings)};
    bool bFlatBeforeLastStep = false;
    for (const Step& step : STEPS)
    {
        SCOPED_TRACE(step.name);
        bFlatBeforeLastStep = !app.reliefMode;
        step.make(*this);
        lines.push_back(LineOf(app.settings));
        ASSERT_NE(lines[lines.size() - 2], lines.back());
        ExpectSettings(lines.back(), false, true);
        Regenerate();
    }
    // The expectation of the steps themselves, lest they be mistaken.
    ASSERT_EQ("tessaly look=stone scale=1.15625 lacunarity=1.5 x=0 y=0 z=0 octaves=12345678 seamless=off",
              lines[1]);
    ASSERT_EQ(11u, lines.size());
    const size_t nSteps = lines.size() - 1;
    ASSERT_TRUE(bFlatBeforeLastStep) << "F before Reset";

    for (size_t k = nSteps; k-- > 0;)
    {
        SCOPED_TRACE("undo to " + std::to_string(k));
        EXPECT_TRUE(PressKey('Z', true)) << "Ctrl+Z is Undo's accelerator";
        ExpectSettings(lines[k], k == 0, false);
        EXPECT_STREQ("Settings undone", app.sceneReadout.Message());
        EXPECT_TRUE(app.regenerateTexture);
        Regenerate();
        EXPECT_EQ(S_FALSE, app.AdvanceScene()) << "one regeneration";
    }
    // The view is not a step: Undo of Reset left relief as Reset made it.
    EXPECT_TRUE(app.reliefMode);
    PressKey('Z', true);
    Command(IDM_UNDO);
    ExpectSettings(lines[0], true, false);
    EXPECT_FALSE(app.regenerateTexture) << "nothing to undo";

    for (size_t k = 1; k <= nSteps; ++k)
    {
        SCOPED_TRACE("redo to " + std::to_string(k));
        EXPECT_TRUE(PressKey('Y', true)) << "Ctrl+Y is Redo's accelerator";
        ExpectSettings(lines[k], false, k == nSteps);
        EXPECT_STREQ("Settings redone", app.sceneReadout.Message());
        EXPECT_TRUE(app.regenerateTexture);
        Regenerate();
        EXPECT_EQ(S_FALSE, app.AdvanceScene()) << "one regeneration";
    }
    PressKey('Y', true);
    Command(IDM_REDO);
    ExpectSettings(lines[nSteps], false, true);
    EXPECT_FALSE(app.regenerateTexture) << "nothing to redo";
}

TEST_F(SettingsUndoTest, ZAndYAloneStayTheNoiseKeysAndEndTheRedoSteps)
{
    const SceneSettings start = app.settings;
    Command(IDM_TEXTURE_CLOUDS);
    const std::string strClouds = LineOf(app.settings);
    PressKey('Z', true);
    ExpectSettings(LineOf(start), true, false);

    // Z alone steps the offset: a change, after which there is nothing to redo.
    EXPECT_FALSE(PressKey('Z'));
    EXPECT_EQ(start.noiseOffset[2] - 0.03125f, app.settings.noiseOffset[2]);
    EXPECT_EQ(LookOfCommand(IDM_TEXTURE_STONE), app.settings.textureLook);
    EXPECT_FALSE(Greyed(IDM_UNDO));
    EXPECT_TRUE(Greyed(IDM_REDO));
    EXPECT_FALSE(PressKey('Y'));
    EXPECT_EQ(start.lacunarity + 0.05f, app.settings.lacunarity);
    PressKey('Y', true);
    EXPECT_EQ(start.lacunarity + 0.05f, app.settings.lacunarity) << "nothing to redo: Ctrl+Y changes nothing";

    // Back through Y and Z to the start, never to the clouds undone before.
    PressKey('Z', true);
    PressKey('Z', true);
    ExpectSettings(LineOf(start), true, false);
    PressKey('Y', true);
    PressKey('Y', true);
    EXPECT_NE(strClouds, LineOf(app.settings));
    EXPECT_EQ(start.lacunarity + 0.05f, app.settings.lacunarity);
    EXPECT_TRUE(Greyed(IDM_REDO));
}

TEST_F(SettingsUndoTest, AKeysRepeatAfterCtrlZIsAStepOfItsOwn)
{
    // D, and Z, the key Ctrl+Z shares: held down, undone, and still held.
    for (const UINT vk : {UINT('D'), UINT('Z')})
    {
        SCOPED_TRACE(static_cast<char>(vk));
        const std::string strStart = LineOf(app.settings);
        PressKey(vk);
        PressKey(vk, false, true);
        const std::string strOneRepeat = LineOf(app.settings);
        ASSERT_NE(strStart, strOneRepeat);
        EXPECT_TRUE(PressKey('Z', true));
        ExpectSettings(strStart, true, false);

        EXPECT_FALSE(PressKey(vk, false, true));
        const std::string strRepeated = LineOf(app.settings);
        ASSERT_NE(strStart, strRepeated);
        ExpectSettings(strRepeated, false, true);
        EXPECT_TRUE(PressKey('Z', true));
        ExpectSettings(strStart, true, false);
        // Back to an empty history for the next key.
        app.settingsChanges.ForgetHistory();
    }
}

} // namespace
