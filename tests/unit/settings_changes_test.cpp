// The one path of the settings' changes on its own, with calls of the
// test's own in place of the application: what each change tells the
// application, which changes are steps for Undo, Undo and Redo as no steps of
// their own, and the last session's timer armed by a change but not by the
// session's own settings at the start.
#include <windows.h>

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "picture/settings_text.h"
#include "resources/resource.h"
#include "tests/support/temporary_folder.h"
#include "ui/look_commands.h"
#include "ui/settings_changes.h"

namespace
{

// These tests drive one CSettingsChanges with a hidden STATIC window and a clock that is moved by
// hand. The object works on the fixture's settings through a pointer, so a test reads the effect
// of a commit, Undo, Redo or restore there. What it reports comes back through the fixture's
// calls: told gathers the settings from before each change as text, said the messages. The
// session's timer is a real one on the window, but no message loop runs, so a test hands over the
// timer message itself.
DWORD g_now = 0;
DWORD WINAPI FakeTickCount()
{
    return g_now;
}

std::string LineOf(const SceneSettings& settings)
{
    char strLine[SETTINGS_LINE_SIZE];
    FormatSettingsLine(settings, strLine, sizeof(strLine));
    return strLine;
}

class SettingsChangesTest : public ::testing::Test
{
protected:
    // Calls() runs before hWnd, told and said are constructed. The lambdas capture only this and
    // touch those members when they are called, not here. settings stands before changes in the
    // class, so the address handed over is that of a finished object.
    SettingsChangesTest() : settings(StartSceneSettings()), changes(&settings, Calls()) {}

    void SetUp() override
    {
        hWnd = CreateWindowA("STATIC", "changes", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, NULL, NULL,
                             GetModuleHandleA(NULL), NULL);
        ASSERT_NE(static_cast<HWND>(NULL), hWnd);
        // The clock is a global that outlives a test, so each test starts it again at the same
        // time.
        g_now = 50000;
    }
    void TearDown() override { DestroyWindow(hWnd); }

    SettingsChangeCalls Calls()
    {
        SettingsChangeCalls calls;
        calls.changed = [this](const SceneSettings& before) { told.push_back(LineOf(before)); };
        calls.window = [this]() { return hWnd; };
        calls.say = [this](const char* strMessage) { said.push_back(strMessage); };
        return calls;
    }

    // The timer armed? Asked by ending it.
    bool TimerWasArmed() { return KillTimer(hWnd, LAST_SESSION_TIMER) != FALSE; }

    SceneSettings settings;
    CSettingsChanges changes;
    HWND hWnd = NULL;
    std::vector<std::string> told; // the settings from before, at each call
    std::vector<std::string> said;
};

TEST_F(SettingsChangesTest, EveryChangeTellsTheApplicationAndOnlyARealOneIsAStep)
{
    const std::string strStart = LineOf(settings);
    SceneSettings wood = settings;
    wood.textureLook = LookOfCommand(IDM_TEXTURE_WOOD);

    changes.CommitSettingsChange(settings, 'D', false);
    EXPECT_EQ(std::vector<std::string>{strStart}, told)
        << "told even of no change: the picture is made again";
    EXPECT_FALSE(changes.History().CanUndo());

    changes.CommitSettingsChange(wood, IDM_TEXTURE_WOOD, false);
    EXPECT_EQ(LineOf(wood), LineOf(settings));
    EXPECT_EQ(LineOf(wood), LineOf(changes.Settings()));
    EXPECT_EQ(2u, told.size());
    EXPECT_EQ(strStart, told.back());
    EXPECT_EQ(1u, changes.History().UndoSteps());

    ASSERT_TRUE(changes.Undo());
    EXPECT_EQ(strStart, LineOf(settings));
    EXPECT_EQ(LineOf(wood), told.back());
    EXPECT_EQ(0u, changes.History().UndoSteps()) << "Undo is no step of its own";
    EXPECT_FALSE(changes.Undo());
    ASSERT_TRUE(changes.Redo());
    EXPECT_EQ(LineOf(wood), LineOf(settings));
    EXPECT_FALSE(changes.Redo());
    // One call each for the commit without a change, the wood look, the Undo and the Redo make 4;
    // the Undo and the Redo that returned false added none.
    EXPECT_EQ(4u, told.size()) << "an end of the history tells nothing";
    EXPECT_TRUE(said.empty());
    EXPECT_FALSE(TimerWasArmed()) << "the session is off";
}

TEST_F(SettingsChangesTest, TheSessionsOwnSettingsArmNoTimerAndAChangeDoes)
{
    CTemporaryFolder folder;
    const std::string strPath = folder.Path("session.txt");
    ASSERT_TRUE(WriteWholeFile(strPath, "tessaly look=marble\r\n"));
    changes.SwitchOnSession(strPath.c_str(), FakeTickCount);
    ASSERT_TRUE(changes.SessionIsOn());

    char strMessage[LAST_SESSION_MESSAGE_SIZE];
    changes.RestoreSession(strMessage, sizeof(strMessage));
    EXPECT_STREQ("", strMessage);
    EXPECT_EQ(LookOfCommand(IDM_TEXTURE_MARBLE), settings.textureLook);
    EXPECT_EQ(1u, told.size());
    EXPECT_FALSE(changes.History().CanUndo());
    EXPECT_FALSE(TimerWasArmed());

    SceneSettings seamless = settings;
    seamless.seamless = true;
    changes.CommitSettingsChange(seamless, 'T', false);
    // Asking ends the timer, so from here on no real timer is left to fire.
    EXPECT_TRUE(TimerWasArmed());
    // The commit came at 50000 and the clock has stood still since, so this is exactly the quiet
    // time after it.
    g_now += LAST_SESSION_QUIET_MS;
    changes.HandleSessionMessage(WM_TIMER, LAST_SESSION_TIMER);
    EXPECT_EQ(LineOf(settings) + "\r\n", ReadWholeFile(strPath));
    EXPECT_FALSE(TimerWasArmed()) << "nothing waits after the write";

    ASSERT_TRUE(changes.Undo());
    EXPECT_TRUE(TimerWasArmed()) << "Undo changes the settings as any change does";
    // The clock has not moved since the Undo and the check above ended the timer, so the line in
    // the file can only come from EndSession writing what was waiting.
    changes.EndSession();
    EXPECT_EQ(LineOf(settings) + "\r\n", ReadWholeFile(strPath));
    EXPECT_TRUE(said.empty());
}

} // namespace
