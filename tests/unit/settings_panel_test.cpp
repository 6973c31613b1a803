// The settings panel on the scene behind a real window: it shows what the
// window's keys set, applies what is typed, dragged or ticked at once as one
// step for Undo, refuses what the settings line refuses, and closes by Esc
// while the window stays.
#include <windows.h>
// The common controls need the types of windows.h first.
#include <commctrl.h>

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

#include "export/settings_clipboard.h"
#include "picture/panel_fields.h"
#include "tests/unit/fake_scene_fixture.h"
#include "ui/look_commands.h"

namespace
{

// A file-level counter, because the beep seam takes a plain function that can carry no object. It
// outlives each test, so SetUp zeroes it, and the typed cases zero it again for every row.
int g_nBeeps = 0;
// Takes the place of MessageBeep, so a refusal is counted without a sound; TRUE is what
// MessageBeep returns on success.
BOOL WINAPI CountingBeep(UINT)
{
    g_nBeeps++;
    return TRUE;
}

// Every test body starts with the panel open and its handle in hPanel. The helpers use SendMessage
// or call IsDialogMessage directly, so the handlers have run when a helper returns and the result
// can be checked on the next line, with no message loop.
class SettingsPanelTest : public SceneWindowOnFakeDeviceTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the steps below use its window and app. The seam is
        // replaced before the panel opens, and one frame is drawn before the log is cleared, so a
        // test counts only the passes that it causes itself.
        SceneWindowOnFakeDeviceTest::SetUp();
        g_nBeeps = 0;
        settingsPasteSeams.messageBeep = CountingBeep;
        app.animating = TRUE;
        BringUp();
        // The row goes into the lowest byte and twice the column into the byte above it, under a
        // full top byte: column 3, row 5 gives 0xFF000605.
        PaintTargetAtEndScene([](UINT column, UINT row) { return 0xFF000000u | (column * 2) << 8 | row; });
        ASSERT_EQ(S_OK, app.AdvanceScene());
        Command(IDM_SETTINGS_PANEL);
        hPanel = app.settingsPanel.Window();
        ASSERT_NE(nullptr, hPanel);
        FakeLog().Clear();
    }

    void TearDown() override
    {
        // The panel closes while its owner window and the app still exist. The seam is global, so
        // the real MessageBeep has to go back or later tests would keep calling the counter.
        app.settingsPanel.Close();
        settingsPasteSeams.messageBeep = MessageBeep;
        SceneWindowOnFakeDeviceTest::TearDown();
    }

    void Command(UINT uCommand) { SendMessageA(hWnd, WM_COMMAND, MAKEWPARAM(uCommand, 0), 0); }
    void Key(UINT vk, bool bRepeat = false)
    {
        // Bit 30 of a key message's lParam says that the key was already down, which marks an
        // auto-repeat; the low bits hold a repeat count of 1.
        SendMessageA(hWnd, WM_KEYDOWN, vk, bRepeat ? (1 | (1 << 30)) : 1);
    }
    void Click(int control) { SendDlgItemMessageA(hPanel, control, BM_CLICK, 0, 0); }
    std::string Text(int control) const
    {
        char strText[128] = "";
        GetDlgItemTextA(hPanel, control, strText, sizeof(strText));
        return strText;
    }
    bool Ticked(int control) const { return IsDlgButtonChecked(hPanel, control) == BST_CHECKED; }
    int SliderAt(int slider) const
    {
        return static_cast<int>(SendDlgItemMessageA(hPanel, slider, TBM_GETPOS, 0, 0));
    }
    // What a user's drag does: the thumb moves, the panel is told.
    void Slide(int slider, int position, WORD wCode = TB_THUMBTRACK)
    {
        HWND hSlider = GetDlgItem(hPanel, slider);
        // TBM_SETPOS moves the thumb without telling the parent, so the WM_HSCROLL that a real
        // drag would cause is sent by hand after it. The thumb goes first, so that the control and
        // the message agree on the position.
        SendMessageA(hSlider, TBM_SETPOS, TRUE, position);
        SendMessageA(hPanel, WM_HSCROLL, MAKEWPARAM(wCode, position), reinterpret_cast<LPARAM>(hSlider));
    }
    void LetGo(int slider)
    {
        // TB_ENDTRACK carries no position, hence the zero. Without it the panel is never told that
        // the drag is over.
        SendMessageA(hPanel, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0),
                     reinterpret_cast<LPARAM>(GetDlgItem(hPanel, slider)));
    }
    // Typed into a field and Enter pressed, as the dialog's keys deliver it.
    void TypeAndEnter(int field, const char* strText)
    {
        HWND hField = GetDlgItem(hPanel, field);
        // The command that IsDialogMessage makes of Enter names the default button and not the
        // edit field, so the focus is what marks the field being typed into.
        SetFocus(hField);
        SetWindowTextA(hField, strText);
        PressInPanel(hField, VK_RETURN);
    }
    void PressInPanel(HWND hControl, UINT vk)
    {
        MSG msg = {};
        msg.hwnd = hControl;
        msg.message = WM_KEYDOWN;
        msg.wParam = vk;
        msg.lParam = 1;
        // The message is built here and never queued. IsDialogMessage returns TRUE only if it
        // handled the key. A failed ASSERT leaves this helper alone; the calling test runs on.
        ASSERT_TRUE(IsDialogMessageA(hPanel, &msg)) << "the panel's own key";
    }
    std::string SettingsLine() const
    {
        char strLine[SETTINGS_LINE_SIZE];
        FormatSettingsLine(app.settings, strLine, sizeof(strLine));
        return strLine;
    }
    // Counts the BeginScene calls on RenderToSurface since the log was last cleared, which SetUp
    // does; the tests take one such call as one regeneration of the noise.
    int NoisePasses() const
    {
        const std::vector<std::string> names = FakeLog().Names("RenderToSurface");
        return static_cast<int>(std::count(names.begin(), names.end(), "BeginScene"));
    }

    // The helpers all work on this handle, so a test that closes and reopens the panel must fetch
    // it again before using them.
    HWND hPanel = NULL;
};

} // namespace

TEST_F(SettingsPanelTest, ShowsEverySettingAndFollowsTheWindowsKeysAndCommands)
{
    EXPECT_TRUE(IsWindowVisible(hPanel));
    EXPECT_EQ(hPanel, app.modelessDialog) << "the loop hands the panel its keys";
    // For an owned popup GetParent returns the owner, so this checks ownership and not that the
    // panel is a child window.
    EXPECT_EQ(GetParent(hPanel), hWnd) << "owned by the window, above it, gone with it";
    EXPECT_EQ("Stone", Text(IDC_PANEL_LOOK));
    EXPECT_EQ("1", Text(IDC_PANEL_SCALE));
    EXPECT_EQ("1.5", Text(IDC_PANEL_LACUNARITY));
    EXPECT_EQ("0", Text(IDC_PANEL_OFFSET_X));
    for (int octave = 0; octave < OCTAVE_SWITCHES; octave++)
    {
        // Relies on the octave boxes having consecutive control IDs in the order of octaveEnabled:
        // index 0 is IDC_PANEL_OCTAVE_1. The failure message adds one to name the octave as the
        // user sees it.
        EXPECT_EQ(app.settings.octaveEnabled[octave], Ticked(IDC_PANEL_OCTAVE_1 + octave)) << octave + 1;
    }
    EXPECT_TRUE(Ticked(IDC_PANEL_RELIEF));
    EXPECT_FALSE(Ticked(IDC_PANEL_WIREFRAME));
    EXPECT_FALSE(Ticked(IDC_PANEL_BLENDING));
    EXPECT_TRUE(Ticked(IDC_PANEL_VERTEX_PROGRAM));
    EXPECT_FALSE(Ticked(IDC_PANEL_SEAMLESS));
    EXPECT_EQ(PanelSliderPosition(FIELD_SCALE, 1.0f), SliderAt(IDC_PANEL_SCALE_SLIDER));

    // Keys pressed in the window.
    for (UINT vk :
         {static_cast<UINT>('D'), static_cast<UINT>('D'), static_cast<UINT>('Y'), static_cast<UINT>(VK_UP),
          static_cast<UINT>('A'), static_cast<UINT>('3'), static_cast<UINT>('T'), static_cast<UINT>('F'),
          static_cast<UINT>('W'), static_cast<UINT>('N'), static_cast<UINT>('V')})
    {
        Key(vk);
    }
    // Two separate presses of D add 0.03125 each: 1 + 0.0625. The other numbers move by one step:
    // 0.05 for the lacunarity and 0.03125 for y and z.
    EXPECT_EQ("1.0625", Text(IDC_PANEL_SCALE));
    EXPECT_EQ("1.55", Text(IDC_PANEL_LACUNARITY));
    EXPECT_EQ("0.03125", Text(IDC_PANEL_OFFSET_Y));
    EXPECT_EQ("0.03125", Text(IDC_PANEL_OFFSET_Z));
    EXPECT_FALSE(Ticked(IDC_PANEL_OCTAVE_3));
    EXPECT_TRUE(Ticked(IDC_PANEL_SEAMLESS));
    EXPECT_FALSE(Ticked(IDC_PANEL_RELIEF));
    EXPECT_TRUE(Ticked(IDC_PANEL_WIREFRAME));
    EXPECT_TRUE(Ticked(IDC_PANEL_BLENDING));
    EXPECT_FALSE(Ticked(IDC_PANEL_VERTEX_PROGRAM));
    EXPECT_EQ(PanelSliderPosition(FIELD_SCALE, 1.0625f), SliderAt(IDC_PANEL_SCALE_SLIDER));

    // The menu's look with its scale, then Undo and Reset.
    Command(IDM_TEXTURE_WOOD);
    EXPECT_EQ("Wood", Text(IDC_PANEL_LOOK));
    EXPECT_EQ("0.15", Text(IDC_PANEL_SCALE));
    // The look and its scale were set by one command, so a single Undo has to bring back both,
    // including the 1.0625 that the keys had reached.
    Command(IDM_UNDO);
    EXPECT_EQ("Stone", Text(IDC_PANEL_LOOK));
    EXPECT_EQ("1.0625", Text(IDC_PANEL_SCALE));
    Command(IDM_RESET_SETTINGS);
    EXPECT_EQ("1", Text(IDC_PANEL_SCALE));
    // Reset also restores the view's switches, though they are not part of the settings line: F
    // and V had turned these two off.
    EXPECT_TRUE(Ticked(IDC_PANEL_RELIEF));
    EXPECT_TRUE(Ticked(IDC_PANEL_VERTEX_PROGRAM));

    // Opened again, the panel is the same one, brought forward.
    Command(IDM_SETTINGS_PANEL);
    EXPECT_EQ(hPanel, app.settingsPanel.Window());
}

TEST_F(SettingsPanelTest, ATypedNumberAppliesOnEnterAsOneStepAndARefusedOneSaysWhyAndChangesNothing)
{
    struct TypedCase
    {
        int field;
        const char* strText;
        const char* strShownAfter; // the field's text after Enter
        const char* strLine;       // the settings line after it (NULL: unchanged)
        const char* strFault;      // the panel's fault line
    };
    // An accepted text is replaced by the number's own shortest form, so "2.50" becomes "2.5" and
    // "-1e2" becomes "-100", while a refused one stays as typed. The field's text counts as a
    // whole: "1 x=3" must not slip a second setting into the line.
    const TypedCase CASES[] = {
        {IDC_PANEL_SCALE, "2.50", "2.5",
         "tessaly look=stone scale=2.5 lacunarity=1.5 x=0 y=0 z=0 octaves=12345678 seamless=off", ""},
        {IDC_PANEL_LACUNARITY, " 3 ", "3",
         "tessaly look=stone scale=1 lacunarity=3 x=0 y=0 z=0 octaves=12345678 seamless=off", ""},
        {IDC_PANEL_OFFSET_X, "-1e2", "-100",
         "tessaly look=stone scale=1 lacunarity=1.5 x=-100 y=0 z=0 octaves=12345678 seamless=off", ""},
        {IDC_PANEL_SCALE, "abc", "abc", NULL, "scale: 'abc' is not a number"},
        {IDC_PANEL_LACUNARITY, "1", "1", NULL, "lacunarity: '1' is not above 1"},
        {IDC_PANEL_OFFSET_Z, "", "", NULL, "z has no value"},
        {IDC_PANEL_OFFSET_Y, "1e40", "1e40", NULL, "y: '1e40' is beyond single precision"},
        {IDC_PANEL_SCALE, "1 x=3", "1 x=3", NULL, "scale: '1 x=3' is not a number"},
    };
    for (const TypedCase& c : CASES)
    {
        SCOPED_TRACE(std::string(c.strText) + " in field " + std::to_string(c.field));
        // A fresh panel each time: a refused text stays in its field.
        app.settingsPanel.Close();
        // Each row starts from the start values, because the expected lines spell out all the
        // settings. The reset comes before the panel opens, so the new panel shows them.
        app.settingsCommands.Reset();
        Command(IDM_SETTINGS_PANEL);
        hPanel = app.settingsPanel.Window();
        ASSERT_NE(nullptr, hPanel);
        // Resetting after an accepted row is itself a change with a step of its own. The history
        // is emptied and the flag below cleared, so that the one step and the regeneration checked
        // later can only come from the typed number.
        app.settingsChanges.ForgetHistory();
        app.regenerateTexture = false;
        g_nBeeps = 0;
        const std::string before = SettingsLine();

        TypeAndEnter(c.field, c.strText);
        EXPECT_EQ(c.strShownAfter, Text(c.field));
        EXPECT_EQ(c.strFault, Text(IDC_PANEL_FAULT));
        if (c.strLine)
        {
            // Comparing the whole line shows that the typed number arrived and that no other
            // setting moved with it.
            EXPECT_EQ(c.strLine, SettingsLine());
            EXPECT_EQ(1u, app.settingsChanges.History().UndoSteps());
            EXPECT_TRUE(app.regenerateTexture);
            EXPECT_EQ(0, g_nBeeps);
        }
        else
        {
            EXPECT_EQ(before, SettingsLine()) << "the picture keeps its settings";
            EXPECT_EQ(0u, app.settingsChanges.History().UndoSteps());
            EXPECT_FALSE(app.regenerateTexture);
            EXPECT_EQ(1, g_nBeeps);
            EXPECT_EQ(GetDlgItem(hPanel, c.field), GetFocus()) << "the field to mend has the focus";
        }
    }

    // A refused text stays to be mended while other numbers change, and a
    // good one clears the fault.
    TypeAndEnter(IDC_PANEL_SCALE, "x");
    Key('Y');
    EXPECT_EQ("x", Text(IDC_PANEL_SCALE));
    EXPECT_EQ("scale: 'x' is not a number", Text(IDC_PANEL_FAULT));
    TypeAndEnter(IDC_PANEL_SCALE, "4");
    EXPECT_EQ("", Text(IDC_PANEL_FAULT));
    EXPECT_EQ(4.0f, app.settings.noiseScale);
    // ... and so does the number itself moving, by a key in the window.
    TypeAndEnter(IDC_PANEL_SCALE, "?");
    // D changes the very number whose field holds the refused text, so the panel overwrites "?"
    // with 4 + 0.03125 and drops the fault. Y above changed another number and left the text
    // alone.
    Key('D');
    EXPECT_EQ("4.03125", Text(IDC_PANEL_SCALE));
    EXPECT_EQ("", Text(IDC_PANEL_FAULT));

    // Leaving a field applies it too; Enter again with nothing new typed
    // is no step.
    const size_t steps = app.settingsChanges.History().UndoSteps();
    // The focus is still on the scale's field, so this one cannot lose it by itself; the
    // EN_KILLFOCUS is sent by hand.
    SetDlgItemTextA(hPanel, IDC_PANEL_OFFSET_Y, "0.25");
    SendMessageA(hPanel, WM_COMMAND, MAKEWPARAM(IDC_PANEL_OFFSET_Y, EN_KILLFOCUS),
                 reinterpret_cast<LPARAM>(GetDlgItem(hPanel, IDC_PANEL_OFFSET_Y)));
    EXPECT_EQ(0.25f, app.settings.noiseOffset[1]);
    PressInPanel(GetDlgItem(hPanel, IDC_PANEL_OFFSET_Y), VK_RETURN);
    // Leaving the field recorded the one step. Enter then finds 0.25 already applied and must add
    // none. The count is relative because the numbers typed above have left steps of their own.
    EXPECT_EQ(steps + 1, app.settingsChanges.History().UndoSteps());
}

TEST_F(SettingsPanelTest, ADragIsOneStepForUndoAndOneRegenerationAFrame)
{
    const int slider = IDC_PANEL_SCALE_SLIDER;
    for (int position : {520, 560, 600, 640})
    {
        Slide(slider, position);
    }
    // Only the last position decides the value; the three before it leave no trace in the settings
    // or, as checked below, in the history.
    EXPECT_EQ(PanelSliderValue(FIELD_SCALE, 640), app.settings.noiseScale);
    EXPECT_EQ("3.63", Text(IDC_PANEL_SCALE)) << "the field follows the drag with a number a user would type";
    EXPECT_EQ(640, SliderAt(slider)) << "the panel never moves a thumb the user holds";
    // A released thumb reports its final position and then the end of the tracking. Both come at
    // 640, where the drag already stood, and neither may add a second step.
    Slide(slider, 640, TB_THUMBPOSITION);
    LetGo(slider);
    EXPECT_EQ(1u, app.settingsChanges.History().UndoSteps());

    // However many moves came between two frames, one regeneration.
    ASSERT_EQ(S_OK, app.AdvanceScene());
    // Five slider messages reached the panel since the log was cleared. They only set the flag;
    // the frame does the work once and clears it.
    EXPECT_EQ(1, NoisePasses());
    EXPECT_FALSE(app.regenerateTexture);

    // A second drag is a second step; Undo takes each back in turn.
    Slide(IDC_PANEL_OFFSET_X_SLIDER, 600);
    Slide(IDC_PANEL_OFFSET_X_SLIDER, 700);
    LetGo(IDC_PANEL_OFFSET_X_SLIDER);
    EXPECT_EQ(2u, app.settingsChanges.History().UndoSteps());
    EXPECT_EQ(PanelSliderValue(FIELD_X, 700), app.settings.noiseOffset[0]);
    Command(IDM_UNDO);
    EXPECT_EQ("0", Text(IDC_PANEL_OFFSET_X));
    // With the drag over, the panel moves the thumb itself again: Undo takes it from 700 back to
    // the position of zero.
    EXPECT_EQ(PanelSliderPosition(FIELD_X, 0.0f), SliderAt(IDC_PANEL_OFFSET_X_SLIDER));
    Command(IDM_UNDO);
    EXPECT_EQ("1", Text(IDC_PANEL_SCALE));
    EXPECT_EQ(PanelSliderPosition(FIELD_SCALE, 1.0f), SliderAt(slider));
}

TEST_F(SettingsPanelTest, TheLookTheSwitchesAndTheViewApplyAtOnce)
{
    HWND hLooks = GetDlgItem(hPanel, IDC_PANEL_LOOK);
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the notification follows by hand. Index 2 is Marble
    // in the list.
    SendMessageA(hLooks, CB_SETCURSEL, 2, 0);
    SendMessageA(hPanel, WM_COMMAND, MAKEWPARAM(IDC_PANEL_LOOK, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(hLooks));
    EXPECT_EQ(LookOfCommand(IDM_TEXTURE_MARBLE), app.settings.textureLook);
    EXPECT_EQ(0.5f, app.settings.noiseScale) << "as the menu chooses a look";
    EXPECT_EQ("0.5", Text(IDC_PANEL_SCALE));
    EXPECT_TRUE(GetMenuState(GetMenu(hWnd), IDM_TEXTURE_MARBLE, MF_BYCOMMAND) & MF_CHECKED);

    // Octave 9 starts off and octave 1 on, so these clicks turn 12345678 into 23456789.
    Click(IDC_PANEL_OCTAVE_9);
    Click(IDC_PANEL_OCTAVE_1);
    Click(IDC_PANEL_SEAMLESS);
    EXPECT_EQ("tessaly look=marble scale=0.5 lacunarity=1.5 x=0 y=0 z=0 octaves=23456789 seamless=on",
              SettingsLine());
    EXPECT_TRUE(GetMenuState(GetMenu(hWnd), IDM_SEAMLESS, MF_BYCOMMAND) & MF_CHECKED);
    // The look together with its scale is one step; the two octaves and the seamless switch are
    // one each.
    EXPECT_EQ(4u, app.settingsChanges.History().UndoSteps());

    // The view's switches are the keys' and, like them, no step.
    Click(IDC_PANEL_RELIEF);
    Click(IDC_PANEL_WIREFRAME);
    Click(IDC_PANEL_BLENDING);
    Click(IDC_PANEL_VERTEX_PROGRAM);
    EXPECT_FALSE(app.reliefMode);
    EXPECT_TRUE(app.wireframeFill);
    EXPECT_TRUE(app.blendScene);
    EXPECT_EQ(0, app.useVertexProgram);
    EXPECT_STREQ("using FF vertex pipeline", app.overlay.StatusText());
    EXPECT_EQ(4u, app.settingsChanges.History().UndoSteps());
    // A second click switches back, which shows that the boxes work in both directions.
    Click(IDC_PANEL_VERTEX_PROGRAM);
    Click(IDC_PANEL_WIREFRAME);
    EXPECT_EQ(1, app.useVertexProgram);
    EXPECT_FALSE(app.wireframeFill);
}

TEST_F(SettingsPanelTest, EscClosesThePanelAndNeverTheProgram)
{
    // Taken before anything is typed, so the comparison below shows that the 7 never reached the
    // settings.
    SceneSettings typed = app.settings;
    SetDlgItemTextA(hPanel, IDC_PANEL_SCALE, "7");
    PressInPanel(GetDlgItem(hPanel, IDC_PANEL_LOOK), VK_ESCAPE);
    EXPECT_FALSE(IsWindow(hPanel));
    EXPECT_EQ(nullptr, app.settingsPanel.Window());
    // Both references must go with the window, or the message loop would go on offering keys to a
    // destroyed dialog.
    EXPECT_EQ(nullptr, app.modelessDialog);
    EXPECT_TRUE(IsWindow(hWnd));
    MSG msg;
    // Looks for a WM_CLOSE waiting in the queue, which would end the program later even though the
    // window still exists at this point.
    EXPECT_FALSE(PeekMessageA(&msg, hWnd, WM_CLOSE, WM_CLOSE, PM_NOREMOVE));
    EXPECT_TRUE(SameSceneSettings(typed, app.settings)) << "what was typed and not applied goes with it";

    // Open again where it was, showing the settings of now.
    Key('D');
    Command(IDM_SETTINGS_PANEL);
    hPanel = app.settingsPanel.Window();
    ASSERT_NE(nullptr, hPanel);
    // D was pressed while the panel was closed: 1 + 0.03125. The new panel reads the current
    // settings, and the unapplied 7 is gone.
    EXPECT_EQ("1.03125", Text(IDC_PANEL_SCALE));
    EXPECT_EQ("", Text(IDC_PANEL_FAULT));
}

TEST_F(SettingsPanelTest, AModalDialogOfTheWindowHoldsThePanelWhileItIsUp)
{
    // As DialogBox, Save As and MessageBox disable their owner.
    EnableWindow(hWnd, FALSE);
    // Windows does not disable owned windows along with their owner, so the program has to pass
    // the change on to the panel, in both directions.
    EXPECT_FALSE(IsWindowEnabled(hPanel));
    EnableWindow(hWnd, TRUE);
    EXPECT_TRUE(IsWindowEnabled(hPanel));
}

TEST_F(SettingsPanelTest, TabRunsDownThePanelAndEveryMnemonicIsItsOwn)
{
    // Tab from the look's list through every control in reading order.
    const int ORDER[] = {IDC_PANEL_LOOK,
                         IDC_PANEL_SEAMLESS,
                         IDC_PANEL_SCALE,
                         IDC_PANEL_SCALE_SLIDER,
                         IDC_PANEL_LACUNARITY,
                         IDC_PANEL_LACUNARITY_SLIDER,
                         IDC_PANEL_OFFSET_X,
                         IDC_PANEL_OFFSET_X_SLIDER,
                         IDC_PANEL_OFFSET_Y,
                         IDC_PANEL_OFFSET_Y_SLIDER,
                         IDC_PANEL_OFFSET_Z,
                         IDC_PANEL_OFFSET_Z_SLIDER,
                         IDC_PANEL_OCTAVE_1,
                         IDC_PANEL_OCTAVE_2,
                         IDC_PANEL_OCTAVE_3,
                         IDC_PANEL_OCTAVE_4,
                         IDC_PANEL_OCTAVE_5,
                         IDC_PANEL_OCTAVE_6,
                         IDC_PANEL_OCTAVE_7,
                         IDC_PANEL_OCTAVE_8,
                         IDC_PANEL_OCTAVE_9,
                         IDC_PANEL_RELIEF,
                         IDC_PANEL_WIREFRAME,
                         IDC_PANEL_BLENDING,
                         IDC_PANEL_VERTEX_PROGRAM,
                         IDOK,
                         IDCANCEL};
    HWND hControl = GetDlgItem(hPanel, ORDER[0]);
    for (size_t i = 1; i < sizeof(ORDER) / sizeof(ORDER[0]); i++)
    {
        // Each step starts from the control just found, so a mismatch would shift all that follow;
        // the ASSERT stops at the first. A tab stop missing from ORDER fails too, so a new control
        // needs its place in the list.
        hControl = GetNextDlgTabItem(hPanel, hControl, FALSE);
        ASSERT_EQ(ORDER[i], GetDlgCtrlID(hControl)) << "after " << ORDER[i - 1];
    }
    EXPECT_EQ(ORDER[0], GetDlgCtrlID(GetNextDlgTabItem(hPanel, hControl, FALSE))) << "round again";

    // Every mnemonic once; every control inside the panel, none over another.
    std::set<char> mnemonics;
    RECT client;
    GetClientRect(hPanel, &client);
    std::vector<RECT> placed;
    for (HWND hChild = GetWindow(hPanel, GW_CHILD); hChild; hChild = GetWindow(hChild, GW_HWNDNEXT))
    {
        char strText[64] = "";
        GetWindowTextA(hChild, strText, sizeof(strText));
        const char* pAmpersand = strchr(strText, '&');
        if (pAmpersand && pAmpersand[1])
        {
            // Mnemonics ignore case, so "&Scale" and "&seamless" would clash on s. The cast to
            // unsigned char keeps tolower defined for characters above 127.
            const char mnemonic = static_cast<char>(tolower(static_cast<unsigned char>(pAmpersand[1])));
            EXPECT_TRUE(mnemonics.insert(mnemonic).second) << "'" << mnemonic << "' twice: " << strText;
        }
        RECT rc;
        GetWindowRect(hChild, &rc);
        // Treats the rectangle as two points and maps both from the screen to the panel's client
        // area, where the limits below are measured.
        MapWindowPoints(NULL, hPanel, reinterpret_cast<POINT*>(&rc), 2);
        EXPECT_TRUE(rc.left >= 0 && rc.top >= 0 && rc.right <= client.right && rc.bottom <= client.bottom)
            << strText;
        char strClass[32] = "";
        GetClassNameA(hChild, strClass, sizeof(strClass));
        // The button types share their low bits, so the type is masked out and compared as a
        // whole. Group boxes have had their mnemonic and place checked by now, but are kept out of
        // the overlap test.
        if (lstrcmpiA(strClass, "Button") == 0 &&
            (GetWindowLongA(hChild, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX)
        {
            continue; // frames hold controls
        }
        for (const RECT& other : placed)
        {
            RECT overlap;
            // Touching edges are no overlap: a control ending at 50 and another starting at 50
            // have an empty intersection. Comparing only with those already placed tests each pair
            // once.
            EXPECT_FALSE(IntersectRect(&overlap, &rc, &other)) << strText << " overlaps another control";
        }
        placed.push_back(rc);
    }
}
