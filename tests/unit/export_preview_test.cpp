// The export preview's view and keys: its zoom and panning kept inside the
// picture, the keys that move it (and then no noise), X and the File menu
// switching it with its check mark, and a frame on the fake device that
// draws the export's tiles with the maps' makers.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/my_application.h"
#include "export/export_preview.h"
#include "resources/resource.h"
#include "tests/unit/fake_scene_fixture.h"

namespace
{

TEST(PreviewView, StartsOneTexelAPixelAtTheTopLeftAndPanningStaysInsideThePicture)
{
    PreviewView view = MakePreviewView(1024, 800, 600);
    EXPECT_EQ(0, view.zoomLevel);
    EXPECT_EQ(0.0, view.originX);
    EXPECT_EQ(0.0, view.originY);
    const struct
    {
        int dx, dy;
        double originX, originY;
    } drags[] = {
        {10, 10, 0.0, 0.0},           // the picture's top left cannot leave the window's
        {-100, -50, 100.0, 50.0},     // the picture follows the mouse
        {-5000, -5000, 224.0, 424.0}, // its bottom right stays at the window's
    };
    for (const auto& drag : drags)
    {
        PanPreviewView(&view, drag.dx, drag.dy);
        EXPECT_EQ(drag.originX, view.originX) << drag.dx;
        EXPECT_EQ(drag.originY, view.originY) << drag.dy;
    }
}

TEST(PreviewView, ZoomKeepsTheMiddleOnWholePixelsAndCentresASmallPicture)
{
    PreviewView view = MakePreviewView(1024, 800, 600);
    ZoomPreviewView(&view, 1);
    EXPECT_EQ(1, view.zoomLevel);
    EXPECT_EQ(200.0, view.originX);
    EXPECT_EQ(150.0, view.originY);
    ZoomPreviewView(&view, 100);
    EXPECT_EQ(PREVIEW_ZOOM_MAX, view.zoomLevel);
    // Smaller than the window: the picture lies in its middle.
    ZoomPreviewView(&view, -100);
    EXPECT_EQ(PREVIEW_ZOOM_MIN, view.zoomLevel);
    EXPECT_EQ((1024.0 - 800.0 * 8.0) / 2.0, view.originX);
    const PreviewTexels texels = VisiblePreviewTexels(view);
    EXPECT_EQ(0, texels.firstColumn);
    EXPECT_EQ(1024, texels.endColumn);
}

TEST(PreviewView, AQuadPutsTexelEdgesOnPixelEdges)
{
    const PreviewView view = MakePreviewView(256, 800, 600);
    PreviewVertex vertices[4];
    MakePreviewTileQuad(view, 0, 0, 256, vertices);
    // A window wider than the picture centres it: 272 pixels to its left.
    EXPECT_EQ(271.5f, vertices[0].x);
    EXPECT_EQ(271.5f + 256.0f, vertices[3].x);
}

class ExportPreviewTest : public SceneWindowOnFakeDeviceTest
{
protected:
    bool Checked() const
    {
        return (GetMenuState(GetMenu(hWnd), IDM_EXPORT_PREVIEW, MF_BYCOMMAND) & MF_CHECKED) != 0;
    }

    void HoldShift(bool bDown)
    {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_SHIFT] = bDown ? 0x80 : 0;
        SetKeyboardState(keys);
    }
};

TEST_F(ExportPreviewTest, XAndTheMenuSwitchItAndItsCheckMark)
{
    BringUp();
    const struct
    {
        const char* name;
        UINT uMsg;
        WPARAM wParam;
    } ways[] = {
        {"key X", WM_KEYDOWN, 'X'},
        {"File > Export preview", WM_COMMAND, MAKEWPARAM(IDM_EXPORT_PREVIEW, 0)},
    };
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.name);
        ASSERT_FALSE(app.exportPreview.IsOn());
        SendMessageA(hWnd, way.uMsg, way.wParam, 0);
        EXPECT_TRUE(app.exportPreview.IsOn());
        EXPECT_TRUE(Checked());
        SendMessageA(hWnd, way.uMsg, way.wParam, 0);
        EXPECT_FALSE(app.exportPreview.IsOn());
        EXPECT_FALSE(Checked());
    }
}

TEST_F(ExportPreviewTest, ShiftXSwitchesTheMapAndShiftArrowsPanWithoutMovingTheNoise)
{
    BringUp();
    SendMessageA(hWnd, WM_KEYDOWN, 'X', 0);
    ASSERT_EQ(S_OK, app.DrawScene());
    HoldShift(true);
    SendMessageA(hWnd, WM_KEYDOWN, 'X', 0);
    EXPECT_EQ(EXPORT_MAP_SLOT_HEIGHT, app.exportPreview.MapSlot());
    const SceneSettings before = app.settings;
    SendMessageA(hWnd, WM_KEYDOWN, VK_RIGHT, 0);
    SendMessageA(hWnd, WM_KEYDOWN, VK_DOWN, 0);
    HoldShift(false);
    EXPECT_TRUE(SameSceneSettings(before, app.settings)) << "no noise moved";
    EXPECT_EQ(PREVIEW_PAN_STEP, app.exportPreview.View().originX);
    EXPECT_EQ(PREVIEW_PAN_STEP, app.exportPreview.View().originY);
    SendMessageA(hWnd, WM_KEYDOWN, VK_OEM_PLUS, 0);
    EXPECT_EQ(1, app.exportPreview.View().zoomLevel);
    SendMessageA(hWnd, WM_KEYDOWN, VK_OEM_MINUS, 0);
    EXPECT_EQ(0, app.exportPreview.View().zoomLevel);
    // Without Shift an arrow moves the noise as ever.
    SendMessageA(hWnd, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_FALSE(SameSceneSettings(before, app.settings));
}

class ExportPreviewFramesTest : public SceneOnFakeDeviceTest
{
};

TEST_F(ExportPreviewFramesTest, FramesDrawTheVisibleTilesOneStepAtATime)
{
    // Tiles of 128: the window's 800 x 600 texels lie on 7 x 5 of the 8 x 8.
    app.deviceCaps = pDevice->caps;
    app.deviceCaps.MaxPrimitiveCount = 16384;
    app.deviceCaps.MaxVertexIndex = 16383;
    BringUp();
    ASSERT_EQ(S_OK, app.AdvanceScene());
    ASSERT_TRUE(app.JobsAvailable());
    app.exportPreview.SetOn(true);
    for (int frame = 0;
         frame < 200 && (frame == 0 || app.exportPreview.TilesIn() < app.exportPreview.TilesNeeded());
         frame++)
    {
        app.AdvanceExportPreview();
    }
    EXPECT_GT(app.exportPreview.TilesNeeded(), 0);
    EXPECT_EQ(app.exportPreview.TilesNeeded(), app.exportPreview.TilesIn());
    char strStatus[128];
    app.exportPreview.FormatStatus(strStatus, sizeof(strStatus));
    EXPECT_STREQ("Preview 1024 colour at 0,0 zoom 1: 35 of 35 tiles", strStatus);
}

} // namespace
