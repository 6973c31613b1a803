// The larger copies and seamless mode on the fake device: the order and
// progress of the steps, the noise points of a tile against the screen's,
// one step per frame until the bitmap is on the clipboard, a second command
// ignored, a reset that cancels, the sizes greyed on a device that cannot
// draw the tiles, and T with its check mark.
#include <windows.h>

#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "scene/large_copy.h"
#include "scene/seamless.h"
#include "scene/texture_clipboard.h"
#include "scene/vertex_programs.h"
#include "tests/support/clipboard_contents.h"
#include "tests/unit/fake_scene_fixture.h"

namespace
{

const char* const kMarker = "what the user had";

TEST(LargeCopyPlanTest, StepsGoTileByTileFromTheTopAndTheirPercentReachesAHundredOnlyAtTheEnd)
{
    struct PlanCase
    {
        int size;
        bool bSeamless;
        int steps;
        LargeCopyStep last;
        int percentBeforeLast;
    };
    const PlanCase cases[] = {
        {512, false, 16, {3, 3, 0}, 93},     {1024, false, 64, {7, 7, 0}, 98},
        {2048, false, 256, {15, 15, 0}, 99}, {512, true, 64, {3, 3, 3}, 98},
        {2048, true, 1024, {15, 15, 3}, 99},
    };
    for (const PlanCase& planCase : cases)
    {
        SCOPED_TRACE(testing::Message() << planCase.size << (planCase.bSeamless ? " seamless" : ""));
        const LargeCopyPlan plan = MakeLargeCopyPlan(planCase.size, planCase.bSeamless);
        ASSERT_EQ(planCase.steps, LargeCopyStepCount(plan));
        const LargeCopyStep last = LargeCopyStepAt(plan, planCase.steps - 1);
        EXPECT_EQ(planCase.last.tileRow, last.tileRow);
        EXPECT_EQ(planCase.last.tileColumn, last.tileColumn);
        EXPECT_EQ(planCase.last.pass, last.pass);
        // Every pass of a tile before the next tile, along the top row first.
        const LargeCopyStep second = LargeCopyStepAt(plan, 1);
        EXPECT_EQ(0, second.tileRow);
        EXPECT_EQ(planCase.bSeamless ? 0 : 1, second.tileColumn);
        EXPECT_EQ(planCase.bSeamless ? 1 : 0, second.pass);
        EXPECT_EQ(0, LargeCopyPercent(plan, 0));
        EXPECT_EQ(planCase.percentBeforeLast, LargeCopyPercent(plan, planCase.steps - 1));
        EXPECT_EQ(100, LargeCopyPercent(plan, planCase.steps));
    }
    EXPECT_EQ(512, LargeCopySizeOfCommand(IDM_COPY_TEXTURE_512));
    EXPECT_EQ(1024, LargeCopySizeOfCommand(IDM_COPY_TEXTURE_1024));
    EXPECT_EQ(2048, LargeCopySizeOfCommand(IDM_COPY_TEXTURE_2048));
    EXPECT_EQ(0, LargeCopySizeOfCommand(IDM_COPY_TEXTURE));
}

TEST(LargeCopyPlanTest, ACopyTexelAtAScreenTexelsPlaceHasThatTexelsNoisePoint)
{
    std::vector<NoiseGridVertex> screen(COPY_TILE_SIZE * COPY_TILE_SIZE);
    FillNoiseGridVertices(screen.data(), COPY_TILE_SIZE);
    std::vector<NoiseGridVertex> tile(COPY_TILE_SIZE * COPY_TILE_SIZE);
    const int sizes[] = {512, 2048};
    for (int size : sizes)
    {
        SCOPED_TRACE(size);
        const int density = size / COPY_TILE_SIZE;
        int nShared = 0;
        for (int tileRow = 0; tileRow < density; tileRow += density - 1)
        {
            for (int tileColumn = 0; tileColumn < density; tileColumn += density / 2 + 1)
            {
                FillCopyTilePoints(size, tileRow, tileColumn, screen.data(), tile.data());
                for (int j = 0; j < COPY_TILE_SIZE; j++)
                {
                    for (int k = 0; k < COPY_TILE_SIZE; k++)
                    {
                        const NoiseGridVertex& point = tile[j * COPY_TILE_SIZE + k];
                        // The same spot of the tile as of the screen's target.
                        ASSERT_EQ(screen[j * COPY_TILE_SIZE + k].position[0], point.position[0]);
                        ASSERT_EQ(screen[j * COPY_TILE_SIZE + k].position[1], point.position[1]);
                        const int row = tileRow * COPY_TILE_SIZE + j,
                                  column = tileColumn * COPY_TILE_SIZE + k;
                        if (row % density != 0 || column % density != 0)
                        {
                            continue;
                        }
                        ++nShared;
                        const NoiseGridVertex& shared =
                            screen[(row / density) * COPY_TILE_SIZE + column / density];
                        ASSERT_EQ(shared.noisePoint[0], point.noisePoint[0]) << row << ", " << column;
                        ASSERT_EQ(shared.noisePoint[1], point.noisePoint[1]) << row << ", " << column;
                    }
                }
            }
        }
        EXPECT_GT(nShared, 0);
    }
}

class LargeCopyTest : public SceneOnFakeDeviceTest
{
protected:
    void SetUp() override
    {
        SceneOnFakeDeviceTest::SetUp();
        HINSTANCE hInstance = GetModuleHandleA(NULL);
        hWnd = CreateWindowA("STATIC", "scene", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, NULL,
                             LoadMenuA(hInstance, MAKEINTRESOURCEA(IDR_MAIN_MENU)), hInstance, NULL);
        ASSERT_NE(nullptr, hWnd);
        app.mainWindow = hWnd;
        app.windowed = TRUE;
        app.deviceCaps = pDevice->caps;
        clipboardCalls.sleep = [](DWORD) {};
        PutMarker();
    }

    void TearDown() override
    {
        SceneOnFakeDeviceTest::TearDown();
        clipboardCalls.sleep = Sleep;
        if (hWnd)
        {
            DestroyMenu(GetMenu(hWnd));
            DestroyWindow(hWnd);
        }
    }

    void PutMarker()
    {
        ASSERT_TRUE(OpenClipboard(NULL));
        EmptyClipboard();
        const size_t length = strlen(kMarker) + 1;
        HGLOBAL hText = GlobalAlloc(GMEM_MOVEABLE, length);
        memcpy(GlobalLock(hText), kMarker, length);
        GlobalUnlock(hText);
        SetClipboardData(CF_TEXT, hText);
        CloseClipboard();
    }

    void Command(UINT command) { app.HandleMessage(hWnd, WM_COMMAND, MAKEWPARAM(command, 0), 0); }

    // The noise passes begun into the copy's own target.
    int TilePasses() const
    {
        int nPasses = 0;
        for (const FakeCall& call : FakeLog().calls)
        {
            nPasses += call.name == "BeginScene" && call.kind != "Device" && !call.objects.empty() &&
                       call.objects[0] != app.noiseTarget;
        }
        return nPasses;
    }

    UINT MenuState(UINT command) { return GetMenuState(GetMenu(hWnd), command, MF_BYCOMMAND); }

    HWND hWnd = NULL;
};

TEST_F(LargeCopyTest, OneTileAFrameUntilTheBitmapIsOnTheClipboardAndASecondCommandWaitsForNothing)
{
    BringUp();
    PaintTargetAtEndScene([](UINT column, UINT row) -> DWORD { return 0xFF000000u | (column << 8) | row; });
    ASSERT_EQ(S_OK, app.AdvanceScene());
    EXPECT_EQ(0u, MenuState(IDM_COPY_TEXTURE_512) & MF_GRAYED);

    Command(IDM_COPY_TEXTURE_512);
    ASSERT_TRUE(app.largeCopy.active);
    EXPECT_STREQ("Copying 512 x 512: 0 %", app.copyStatusText);
    for (int frame = 1; frame <= 16; frame++)
    {
        SCOPED_TRACE(frame);
        FakeLog().Clear();
        if (frame == 3)
        {
            Command(IDM_COPY_TEXTURE_2048);
            EXPECT_EQ(512, app.largeCopy.plan.size) << "the copy under way goes on alone";
        }
        ASSERT_EQ(S_OK, app.DrawScene());
        EXPECT_EQ(1, TilePasses());
        if (frame == 8)
        {
            EXPECT_STREQ("Copying 512 x 512: 50 %", app.copyStatusText);
            EXPECT_FALSE(ReadClipboard(NULL).bHasBitmap) << "nothing before the last tile";
        }
    }
    EXPECT_FALSE(app.largeCopy.active);
    EXPECT_STREQ("", app.copyStatusText);
    const ClipboardContents contents = ReadClipboard(NULL);
    ASSERT_TRUE(contents.bHasBitmap);
    const BITMAPINFOHEADER header = BitmapHeaderOf(contents.bitmap);
    EXPECT_EQ(512, header.biWidth);
    EXPECT_EQ(512, header.biHeight);
    ASSERT_GE(contents.bitmap.size(), ClipboardBitmapSize(512, 512));
    EXPECT_EQ(nullptr, app.largeCopy.tileTarget) << "the copy's device objects go with it";
    EXPECT_EQ(nullptr, app.largeCopy.tilePoints);

    FakeLog().Clear();
    ASSERT_EQ(S_OK, app.DrawScene());
    EXPECT_EQ(0, TilePasses()) << "frames after the copy do no copy work";
}

TEST_F(LargeCopyTest, AResetDuringTheCopyCancelsItAndTheClipboardKeepsWhatItHad)
{
    BringUp();
    ASSERT_EQ(S_OK, app.AdvanceScene());
    Command(IDM_COPY_TEXTURE_1024);
    ASSERT_EQ(S_OK, app.DrawScene());
    ASSERT_EQ(S_OK, app.DrawScene());
    ASSERT_TRUE(app.largeCopy.active);

    const DWORD dwSequence = GetClipboardSequenceNumber();
    ASSERT_EQ(S_OK, app.FreeVolatileResources());
    EXPECT_FALSE(app.largeCopy.active);
    EXPECT_TRUE(app.largeCopy.image.Empty()) << "the picture's memory is freed";
    EXPECT_STREQ("Copy cancelled: the device was reset", app.copyStatusText);
    ASSERT_EQ(S_OK, app.BuildVolatileResources());
    ASSERT_EQ(S_OK, app.DrawScene());
    EXPECT_FALSE(app.largeCopy.active) << "not taken up again";
    EXPECT_EQ(dwSequence, GetClipboardSequenceNumber());
    const ClipboardContents contents = ReadClipboard(NULL);
    EXPECT_FALSE(contents.bHasBitmap);
    EXPECT_EQ(kMarker, contents.text);

    // The next copy works, and clears the note.
    Command(IDM_COPY_TEXTURE_512);
    EXPECT_STREQ("Copying 512 x 512: 0 %", app.copyStatusText);
}

TEST_F(LargeCopyTest, ADeviceThatCannotDrawTheTilesGreysTheSizesAndIgnoresTheirCommands)
{
    struct CapsCase
    {
        const char* name;
        DWORD maxPrimitiveCount;
        DWORD maxVertexIndex;
        bool bGreyed;
    };
    const CapsCase cases[] = {
        {"enough for 128 x 128 points", 16384, 16383, false},
        {"too few primitives", 16383, 0xFFFFF, true},
        {"too few vertex indices", 0xFFFFF, 16382, true},
    };
    BringUp();
    for (const CapsCase& capsCase : cases)
    {
        SCOPED_TRACE(capsCase.name);
        ASSERT_EQ(S_OK, app.FreeVolatileResources());
        app.deviceCaps.MaxPrimitiveCount = capsCase.maxPrimitiveCount;
        app.deviceCaps.MaxVertexIndex = capsCase.maxVertexIndex;
        ASSERT_EQ(S_OK, app.BuildVolatileResources());
        for (UINT command : {IDM_COPY_TEXTURE_512, IDM_COPY_TEXTURE_1024, IDM_COPY_TEXTURE_2048})
        {
            EXPECT_EQ(capsCase.bGreyed, (MenuState(command) & MF_GRAYED) != 0) << command;
        }
        EXPECT_EQ(0u, MenuState(IDM_COPY_TEXTURE) & MF_GRAYED) << "the screen's copy stays";
        Command(IDM_COPY_TEXTURE_2048);
        EXPECT_EQ(!capsCase.bGreyed, app.largeCopy.active);
        app.EndLargeCopy();
    }
}

TEST_F(LargeCopyTest, TAndTheMenuItemToggleSeamlessWithItsCheckMarkAndARegeneration)
{
    BringUp();
    ASSERT_EQ(S_OK, app.AdvanceScene());
    EXPECT_FALSE(app.settings.seamless);
    EXPECT_EQ(0u, MenuState(IDM_SEAMLESS) & MF_CHECKED);

    app.HandleMessage(hWnd, WM_KEYDOWN, 'T', 1);
    EXPECT_TRUE(app.settings.seamless);
    EXPECT_TRUE(app.regenerateTexture);
    EXPECT_NE(0u, MenuState(IDM_SEAMLESS) & MF_CHECKED);
    FakeLog().Clear();
    ASSERT_EQ(S_OK, app.AdvanceScene());
    int nPasses = 0;
    for (const FakeCall& call : FakeLog().calls)
    {
        nPasses += call.name == "BeginScene" && call.kind != "Device";
    }
    EXPECT_EQ(SEAMLESS_PASSES, nPasses);

    Command(IDM_SEAMLESS);
    EXPECT_FALSE(app.settings.seamless);
    EXPECT_TRUE(app.regenerateTexture);
    EXPECT_EQ(0u, MenuState(IDM_SEAMLESS) & MF_CHECKED);
}

} // namespace
