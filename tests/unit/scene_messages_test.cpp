// The scene's keys and Texture commands through its HandleMessage, on a real
// window with the program's menu 141 and a fake device: what each key
// changes, which ones schedule a regeneration, the limits of the lacunarity
// and the scale, the check marks, and the context menu that never opens.
#include <windows.h>

#include <algorithm>
#include <float.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "app/my_application.h"
#include "resources/resource.h"
#include "tests/support/fakes/fake_d3d9.h"
#include "ui/look_commands.h"

namespace
{

// Menus the test window saw opening.
int g_menuPopups = 0;

// Counts each popup that is about to open and passes every message on to the default procedure, so
// a test can tell from g_menuPopups whether a context menu came up.
LRESULT CALLBACK TestWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_INITMENUPOPUP)
    {
        // Close a popup at once, so a menu that should not open cannot hold
        // the test in its modal loop.
        ++g_menuPopups;
        // Posted, not sent: the popup is not on screen yet at this message, and the menu's modal
        // loop takes the cancel from the queue once it runs.
        PostMessageA(hWnd, WM_CANCELMODE, 0, 0);
    }
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

// The scene's fields the controls touch, for comparing whole states.
struct ControlState
{
    // Element i belongs to digit key i + 1, so '9' toggles octaves[8].
    bool octaves[9];
    bool blend;
    bool relief;
    float offset[3];
    float scale;
    float lacunarity;
    int look;
    INT useProgram;
    // Holds its own copy of the text, so a snapshot does not change with the overlay.
    std::string status;

    // Takes the state by value. A test alters one snapshot into the expected state and compares it
    // with another taken after the key. regenerateTexture is not part of it and has to be checked
    // separately.
    static ControlState Of(const CMyD3DApplication& app)
    {
        ControlState state;
        std::copy(app.settings.octaveEnabled, app.settings.octaveEnabled + 9, state.octaves);
        state.blend = app.blendScene;
        state.relief = app.reliefMode;
        std::copy(app.settings.noiseOffset, app.settings.noiseOffset + 3, state.offset);
        state.scale = app.settings.noiseScale;
        state.lacunarity = app.settings.lacunarity;
        state.look = app.settings.textureLook;
        state.useProgram = app.useVertexProgram;
        state.status = app.overlay.StatusText();
        return state;
    }
    // Floats are compared exactly, so an expected value must come from the same single-precision
    // steps as the scene's. A field added to the struct must also be added here and in Of, or its
    // changes go unnoticed.
    bool operator==(const ControlState& other) const
    {
        return std::equal(octaves, octaves + 9, other.octaves) && blend == other.blend &&
               relief == other.relief && std::equal(offset, offset + 3, other.offset) &&
               scale == other.scale && lacunarity == other.lacunarity && look == other.look &&
               useProgram == other.useProgram && status == other.status;
    }
};

// Holds a real window with the program's menu, one fake device and a scene that can be replaced
// within a test. Keys and commands go straight into the scene, and the check marks are read back
// from the window's own menu.
class SceneControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetFakes();
        g_menuPopups = 0;
        HINSTANCE hInstance = GetModuleHandleA(NULL);
        WNDCLASSA wndClass = {};
        wndClass.lpfnWndProc = TestWindowProc;
        wndClass.hInstance = hInstance;
        wndClass.lpszClassName = "SceneControlsTest";
        // The class is not unregistered, so for later tests in the same process this call fails.
        // The result is ignored because the earlier registration, with the same procedure, still
        // serves.
        RegisterClassA(&wndClass);
        // The module is the test program itself, so the menu resource has to be linked into it.
        hMenu = LoadMenuA(hInstance, MAKEINTRESOURCEA(IDR_MAIN_MENU));
        ASSERT_NE(nullptr, hMenu);
        // Created without WS_VISIBLE and not shown afterwards. Passing the menu here gives it to
        // the window, which is why TearDown does not destroy it separately.
        hWnd = CreateWindowA("SceneControlsTest", "scene controls", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, NULL,
                             hMenu, hInstance, NULL);
        ASSERT_NE(nullptr, hWnd);

        pDevice = new FakeDevice9(NULL, 0, D3DDEVTYPE_HAL, hWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                  FakeWindowedParams(320, 240), FakeDefaultCaps(0, D3DDEVTYPE_HAL));
        NewApplication();
    }

    // The order matters: the scene gives up its resources while window and device still exist,
    // then the window goes, then the queue is emptied so nothing left in it reaches the next test.
    // The device comes last, and any count but 0 means something still holds a reference to it.
    void TearDown() override
    {
        FreeApplication();
        if (hWnd)
        {
            DestroyWindow(hWnd); // destroys its menu as well
        }
        MSG msg;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
        {
        }
        EXPECT_EQ(0u, pDevice->Release());
        EXPECT_EQ(std::vector<std::string>{}, FakeRegistry::Leaks());
        EXPECT_EQ(std::vector<std::string>{}, FakeRegistry::Errors());
    }

    // A scene in its starting state, without a pending regeneration.
    void NewApplication()
    {
        // Lets a test call this in a loop with only one scene at a time on the shared device.
        FreeApplication();
        pApp.reset(new CMyD3DApplication());
        pApp->device = pDevice;
        pApp->mainWindow = hWnd;
        pApp->windowed = TRUE;
        // Cleared so that a true value after a key or command can only come from that key or
        // command.
        pApp->regenerateTexture = false;
    }
    // Does nothing without a scene, so both the first NewApplication and TearDown can call it.
    void FreeApplication()
    {
        if (pApp)
        {
            pApp->FinishApp();
            pApp.reset();
        }
    }

    // Bypasses the message queue, so the key's effect is complete when the call returns.
    LRESULT Key(WPARAM wKey) { return pApp->HandleMessage(hWnd, WM_KEYDOWN, wKey, 0); }
    LRESULT Command(WPARAM wParam) { return pApp->HandleMessage(hWnd, WM_COMMAND, wParam, 0); }

    UINT MenuState(UINT command) const { return GetMenuState(hMenu, command, MF_BYCOMMAND); }
    // Collects all checked looks instead of stopping at the first, so a mark left on the former
    // look appears as a second entry. The loop relies on the look commands having consecutive
    // identifiers from stone to wood.
    std::vector<UINT> CheckedLooks() const
    {
        std::vector<UINT> checked;
        for (UINT command = IDM_TEXTURE_STONE; command <= IDM_TEXTURE_WOOD; ++command)
        {
            // For a command the menu does not have, GetMenuState returns -1, whose bits are all
            // set, so it would be listed as checked and fail the comparison.
            if (MenuState(command) & MF_CHECKED)
            {
                checked.push_back(command);
            }
        }
        return checked;
    }

    HWND hWnd = NULL;
    HMENU hMenu = NULL;
    FakeDevice9* pDevice = NULL;
    std::unique_ptr<CMyD3DApplication> pApp;
};

// Every case gets a fresh scene, and its starting snapshot with the one expected change applied
// must equal the whole state after the key. A key that also touches another field therefore fails.
TEST_F(SceneControlsTest, EveryKeyChangesItsFieldAndSchedulesARegenerationOrNot)
{
    struct KeyCase
    {
        WPARAM key;
        const char* name;
        // The lambdas in the table capture nothing, which lets them convert to a plain function
        // pointer.
        void (*apply)(ControlState* pState);
        bool regenerates;
    };
    // Offset and scale move by 1/32, which is exact in binary, so those results can be written as
    // literals. The lacunarity's 0.05 is not, so its sums are left to float arithmetic. W and S
    // expect no change because ControlState does not hold the fill mode, which the next test reads
    // from the device.
    const KeyCase cases[] = {
        {'1', "1", [](ControlState* s) { s->octaves[0] = false; }, true},
        {'5', "5", [](ControlState* s) { s->octaves[4] = false; }, true},
        {'8', "8", [](ControlState* s) { s->octaves[7] = false; }, true},
        {'9', "9", [](ControlState* s) { s->octaves[8] = true; }, true},
        {'W', "W", [](ControlState*) {}, false},
        {'S', "S", [](ControlState*) {}, false},
        {'V', "V",
         [](ControlState* s) {
             s->useProgram = 0;
             s->status = "using FF vertex pipeline";
         },
         false},
        {'M', "M", [](ControlState* s) { s->blend = false; }, true},
        {'N', "N", [](ControlState* s) { s->blend = true; }, true},
        {'F', "F", [](ControlState* s) { s->relief = false; }, true},
        {'R', "R", [](ControlState* s) { s->relief = true; }, true},
        {'D', "D", [](ControlState* s) { s->scale = 1.03125f; }, true},
        {'C', "C", [](ControlState* s) { s->scale = 0.96875f; }, true},
        {'A', "A", [](ControlState* s) { s->offset[2] = 0.03125f; }, true},
        {'Z', "Z", [](ControlState* s) { s->offset[2] = -0.03125f; }, true},
        {'Y', "Y", [](ControlState* s) { s->lacunarity = 1.5f + 0.05f; }, true},
        {'H', "H", [](ControlState* s) { s->lacunarity = 1.5f - 0.05f; }, true},
        {VK_UP, "Up", [](ControlState* s) { s->offset[1] = 0.03125f; }, true},
        {VK_DOWN, "Down", [](ControlState* s) { s->offset[1] = -0.03125f; }, true},
        {VK_LEFT, "Left", [](ControlState* s) { s->offset[0] = 0.03125f; }, true},
        {VK_RIGHT, "Right", [](ControlState* s) { s->offset[0] = -0.03125f; }, true},
        {'Q', "Q (no scene key)", [](ControlState*) {}, false},
        {'0', "0 (no scene key)", [](ControlState*) {}, false},
        {VK_F2, "F2 (the framework's)", [](ControlState*) {}, false},
    };
    for (const KeyCase& keyCase : cases)
    {
        SCOPED_TRACE(keyCase.name);
        NewApplication();
        ControlState expected = ControlState::Of(*pApp);
        keyCase.apply(&expected);

        Key(keyCase.key);

        EXPECT_TRUE(expected == ControlState::Of(*pApp));
        EXPECT_EQ(keyCase.regenerates, pApp->regenerateTexture);
    }
}

// The keys act on the device at once, so no frame is drawn before the states are read back.
// Wireframe also switches stage zero to its second colour argument, and solid switches it back to
// the first.
TEST_F(SceneControlsTest, WireframeAndSolidSetTheFillModeAndStageZero)
{
    Key('W');
    EXPECT_EQ(DWORD(D3DFILL_WIREFRAME), pDevice->RenderState(D3DRS_FILLMODE));
    EXPECT_EQ(DWORD(D3DTOP_SELECTARG2), pDevice->TextureStageState(0, D3DTSS_COLOROP));
    Key('S');
    EXPECT_EQ(DWORD(D3DFILL_SOLID), pDevice->RenderState(D3DRS_FILLMODE));
    EXPECT_EQ(DWORD(D3DTOP_SELECTARG1), pDevice->TextureStageState(0, D3DTSS_COLOROP));

    // Without a device the keys change nothing and do not crash.
    pApp->device = NULL;
    Key('W');
    // pDevice still refers to the device the scene was parted from, and its fill must remain the
    // solid one set by S.
    EXPECT_EQ(DWORD(D3DFILL_SOLID), pDevice->RenderState(D3DRS_FILLMODE));
}

TEST_F(SceneControlsTest, OctaveKeysToggleAndVAlternatesItsTwoTexts)
{
    Key('3');
    Key('3');
    EXPECT_TRUE(pApp->settings.octaveEnabled[2]);

    // The two octave presses have raised this flag; lowering it lets the last check judge V alone.
    pApp->regenerateTexture = false;
    Key('V');
    EXPECT_STREQ("using FF vertex pipeline", pApp->overlay.StatusText());
    Key('V');
    EXPECT_EQ(1, pApp->useVertexProgram);
    EXPECT_STREQ("using vertex shader 0", pApp->overlay.StatusText());
    EXPECT_FALSE(pApp->regenerateTexture);
}

// From 1.5, ten steps of 0.05 would reach exactly 1 in real arithmetic, but rounding ends them
// slightly above it. The eleventh step would fall to about 0.95, and the lacunarity becomes 2
// instead.
TEST_F(SceneControlsTest, TenLacunarityStepsDownStopJustAboveOneAndTheEleventhGivesTwo)
{
    for (int press = 1; press <= 10; ++press)
    {
        pApp->regenerateTexture = false;
        Key('H');
        EXPECT_TRUE(pApp->regenerateTexture) << press;
    }
    // Single-precision steps leave four units in the last place above 1.
    EXPECT_EQ(1.0f + 4 * FLT_EPSILON, pApp->settings.lacunarity);
    EXPECT_NEAR(1.0000004768, pApp->settings.lacunarity, 1e-10);

    Key('H');
    EXPECT_EQ(2.0f, pApp->settings.lacunarity);

    // Up has no bound.
    for (int press = 0; press < 100; ++press)
    {
        Key('Y');
    }
    // A hundred steps from 2 come to about 7; the margin of 0.1 allows for accumulated rounding.
    EXPECT_GT(pApp->settings.lacunarity, 6.9f);
}

// 32 steps of 1/32 take the scale from 1 to exactly 0 without rounding, so the checks can be
// exact, and one more step shows that zero is no limit.
TEST_F(SceneControlsTest, ScaleGoesDownToZeroAndBelow)
{
    for (int press = 0; press < 32; ++press)
    {
        Key('C');
    }
    EXPECT_EQ(0.0f, pApp->settings.noiseScale);
    pApp->regenerateTexture = false;
    Key('C');
    EXPECT_EQ(-0.03125f, pApp->settings.noiseScale);
    EXPECT_TRUE(pApp->regenerateTexture);

    // The scale keys leave the status text as it was; drawing the overlay writes the current
    // offset and scale into it.
    pApp->DrawOverlay();
    EXPECT_STREQ("x 0.000000 y 0.000000 z 0.000000 scale -0.031250", pApp->overlay.StatusText());
}

TEST_F(SceneControlsTest, TextureCommandsSetTheScaleAndMoveTheCheckMark)
{
    ASSERT_EQ(std::vector<UINT>{IDM_TEXTURE_STONE}, CheckedLooks());

    struct LookCase
    {
        UINT command;
        float scale;
    };
    // The order makes every command a real change of look, beginning from the checked stone. Wood
    // comes twice, once after marble and once after stone.
    const LookCase looks[] = {
        {IDM_TEXTURE_MARBLE, 0.5f}, {IDM_TEXTURE_WOOD, 0.15f}, {IDM_TEXTURE_CLOUDS, 1.0f},
        {IDM_TEXTURE_STONE, 1.0f},  {IDM_TEXTURE_WOOD, 0.15f},
    };
    for (const LookCase& look : looks)
    {
        SCOPED_TRACE(look.command);
        Key('D'); // a scale the command must discard
        pApp->regenerateTexture = false;

        Command(look.command);

        EXPECT_EQ(look.scale, pApp->settings.noiseScale);
        EXPECT_EQ(LookOfCommand(look.command), pApp->settings.textureLook);
        EXPECT_EQ(std::vector<UINT>{look.command}, CheckedLooks());
        EXPECT_TRUE(pApp->regenerateTexture);
    }
}

// Choosing the look already in place is not skipped: D has raised marble's 0.5 to 0.53125, and the
// repeated command must bring back 0.5 and ask for a new image.
TEST_F(SceneControlsTest, ChoosingTheCheckedLookKeepsItCheckedResetsTheScaleAndRegenerates)
{
    Command(IDM_TEXTURE_MARBLE);
    Key('D');
    pApp->DrawOverlay();
    EXPECT_STREQ("x 0.000000 y 0.000000 z 0.000000 scale 0.531250", pApp->overlay.StatusText());
    pApp->regenerateTexture = false;

    Command(IDM_TEXTURE_MARBLE);

    EXPECT_EQ(0.5f, pApp->settings.noiseScale);
    EXPECT_EQ(std::vector<UINT>{IDM_TEXTURE_MARBLE}, CheckedLooks());
    EXPECT_TRUE(pApp->regenerateTexture);
}

TEST_F(SceneControlsTest, OnlyTheCommandWordCountsAndOtherCommandsAreLeftAlone)
{
    // A notification code in the high word does not become part of the look.
    Command(MAKEWPARAM(IDM_TEXTURE_CLOUDS, 1));
    EXPECT_EQ(LookOfCommand(IDM_TEXTURE_CLOUDS), pApp->settings.textureLook);
    EXPECT_EQ(std::vector<UINT>{IDM_TEXTURE_CLOUDS}, CheckedLooks());

    NewApplication();
    // Set directly to a look other than the starting one, so a foreign command that put the look
    // back to its start would be noticed.
    pApp->settings.textureLook = LookOfCommand(IDM_TEXTURE_CLOUDS);
    const ControlState before = ControlState::Of(*pApp);
    for (UINT command : {40010u, 40016u, 40007u})
    {
        Command(command);
    }
    EXPECT_TRUE(before == ControlState::Of(*pApp));
    EXPECT_FALSE(pApp->regenerateTexture);
}

// The framework's handler runs first as a control: it proves that this window does count a popup.
// Only then does an unchanged count after the scene's own handler mean that no menu opened.
TEST_F(SceneControlsTest, ContextMenuIsAnsweredWithZeroAndNeverOpens)
{
    const LPARAM lParam = MAKELPARAM(40, 40);

    // The framework alone would open its menu (closed again by the window).
    pApp->CD3DApplication::HandleMessage(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), lParam);
    ASSERT_EQ(1, g_menuPopups);

    EXPECT_EQ(0, pApp->HandleMessage(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), lParam));
    EXPECT_EQ(1, g_menuPopups);
}

} // namespace
