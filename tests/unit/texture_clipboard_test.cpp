// Copy in the Texture menu and Ctrl+C, on a fake device and the real
// clipboard, which the test reads back: the picture of the last regeneration
// as a 24-bit bottom-up bitmap, each look against a model of its own, the
// rows in the order the camera shows them, the key and the menu command
// through the program's accelerators (C alone still lowers the scale), and
// the paths on which there is nothing to copy or the clipboard cannot take it.
#include <d3dx9.h>
#include <windows.h>

#include <algorithm>
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

#include "export/texture_clipboard.h"
#include "render/scene_grid.h"
#include "resources/resource.h"
#include "tests/support/clipboard_contents.h"
#include "tests/support/png_reader.h"
#include "tests/unit/fake_scene_fixture.h"
#include "ui/look_commands.h"

namespace
{

const int GRID = 128;
const char* const MARKER = "held by another program";

// The clipboard's memory calls, counted; allocation and handing over can be
// made to fail.
struct ClipboardCounts
{
    int allocations;
    int frees;
    bool failAllocation;
    bool refuseData;
    DWORD waitedMs; // the copy's waits between tries, which pass at once here
    int beeps;
};
ClipboardCounts g_counts = {};

// Another thread that holds the clipboard open, as another program would,
// until the copy has waited releaseAfterMs of its retry time. The copy's
// waits are counted rather than slept, so the hand-over does not depend on
// how the threads are scheduled.
class ClipboardHolder
{
public:
    explicit ClipboardHolder(DWORD releaseAfterMs)
        : releaseAfterMs(releaseAfterMs), hHeld(CreateEventA(NULL, TRUE, FALSE, NULL)),
          hRelease(CreateEventA(NULL, TRUE, FALSE, NULL)), hThread(NULL)
    {
        hThread = CreateThread(NULL, 0, Hold, this, 0, NULL);
        WaitForSingleObject(hHeld, INFINITE);
    }
    ~ClipboardHolder() { Release(); }

    bool Held() const { return bOpened; }

    // Called by the copy's wait: lets go once the time has come.
    void AfterWait(DWORD waitedMs)
    {
        if (waitedMs >= releaseAfterMs)
        {
            Release();
        }
    }

    void Release()
    {
        if (hThread)
        {
            SetEvent(hRelease);
            WaitForSingleObject(hThread, INFINITE);
            CloseHandle(hThread);
            hThread = NULL;
            CloseHandle(hHeld);
            CloseHandle(hRelease);
        }
    }

private:
    static DWORD WINAPI Hold(void* pParameter)
    {
        ClipboardHolder* pHolder = static_cast<ClipboardHolder*>(pParameter);
        pHolder->bOpened = OpenClipboard(NULL) != FALSE;
        SetEvent(pHolder->hHeld);
        WaitForSingleObject(pHolder->hRelease, INFINITE);
        if (pHolder->bOpened)
        {
            CloseClipboard();
        }
        return 0;
    }

    DWORD releaseAfterMs;
    HANDLE hHeld;
    HANDLE hRelease;
    HANDLE hThread;
    bool bOpened = false;
};
ClipboardHolder* g_pHolder = NULL;

void WINAPI CountingSleep(DWORD milliseconds)
{
    g_counts.waitedMs += milliseconds;
    if (g_pHolder)
    {
        g_pHolder->AfterWait(g_counts.waitedMs);
    }
}

BOOL WINAPI CountingBeep(UINT)
{
    ++g_counts.beeps;
    return TRUE;
}

HGLOBAL WINAPI CountingAlloc(UINT uFlags, SIZE_T dwBytes)
{
    if (g_counts.failAllocation)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    ++g_counts.allocations;
    return GlobalAlloc(uFlags, dwBytes);
}

HGLOBAL WINAPI CountingFree(HGLOBAL hMem)
{
    ++g_counts.frees;
    return GlobalFree(hMem);
}

HANDLE WINAPI RefusingSetData(UINT uFormat, HANDLE hMem)
{
    if (g_counts.refuseData)
    {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return NULL;
    }
    return SetClipboardData(uFormat, hMem);
}

// The test's other window must always get the clipboard.
ClipboardContents ReadClipboardOrFail(HWND hReader)
{
    ClipboardContents contents = ReadClipboard(hReader);
    if (!contents.bOpened)
    {
        ADD_FAILURE() << "the test cannot open the clipboard";
    }
    return contents;
}

void PutMarker(HWND hHolder)
{
    ASSERT_TRUE(OpenClipboard(hHolder));
    ASSERT_TRUE(EmptyClipboard());
    const size_t length = strlen(MARKER) + 1;
    HGLOBAL hText = GlobalAlloc(GMEM_MOVEABLE, length);
    ASSERT_NE(nullptr, hText);
    memcpy(GlobalLock(hText), MARKER, length);
    GlobalUnlock(hText);
    if (!SetClipboardData(CF_TEXT, hText))
    {
        GlobalFree(hText);
        ADD_FAILURE() << "the test cannot set the clipboard";
    }
    CloseClipboard();
}

// Pixel (x, row) of a 24-bit bitmap, row counted in storage order (from the
// bottom of the picture for a positive height), as 0x00RRGGBB.
DWORD BitmapPixel(const std::vector<BYTE>& bitmap, int width, int x, int row)
{
    const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
    const BYTE* pPixel = bitmap.data() + sizeof(BITMAPINFOHEADER) + row * rowBytes + x * 3;
    return (static_cast<DWORD>(pPixel[2]) << 16) | (static_cast<DWORD>(pPixel[1]) << 8) | pPixel[0];
}

// The looks as their definitions give them: double precision with the
// library's sine and cosine, the columns' angle terms formed in single
// precision first.
DWORD OpaqueRgb(int red, int green, int blue)
{
    return 0xFF000000u | (static_cast<DWORD>(red) << 16) | (static_cast<DWORD>(green) << 8) |
           static_cast<DWORD>(blue);
}

DWORD ModelLookColour(DWORD look, int b, int g, int i, float scale)
{
    const double fBlue = b / 255.0, fGreen = g / 255.0;
    switch (look)
    {
    case IDM_TEXTURE_STONE: {
        const int s = static_cast<int>((fBlue - fGreen + 1.0) * 128.0);
        return 0xFF000000u + static_cast<DWORD>(s) * 0x010101u;
    }
    case IDM_TEXTURE_CLOUDS:
        return 0xFF000000u + static_cast<DWORD>(abs(b - g)) * 0x010101u;
    case IDM_TEXTURE_MARBLE: {
        const int c = abs(b - g);
        double t;
        if (c <= 10)
        {
            const float a = static_cast<float>(8 * i) * scale / static_cast<float>(GRID);
            t = cos(static_cast<double>(a) + c * 6.283 / 24.0);
        }
        else
        {
            const float bands = static_cast<float>(18 * i) * scale / static_cast<float>(GRID);
            t = sin((b & g) / 4.0 + static_cast<double>(bands) + 8.0 * c / 255.0);
        }
        const int m = static_cast<int>(t * 127.0 + 128.0);
        return OpaqueRgb(3 * m / 5, m / 2 + 64, m / 2 + 64);
    }
    case IDM_TEXTURE_WOOD:
    default: {
        const float h = static_cast<float>(i) * scale / static_cast<float>(GRID);
        const double t =
            sin(static_cast<double>(h) * 3.1415 * 50.0 + (fBlue + fGreen + (b | g) * 0.013) * 19.0);
        const int m = static_cast<int>(t * 127.0) + 128;
        return OpaqueRgb(m / 2 + (255 - m) / 4, m / 3 + (255 - m) / 8, 0);
    }
    }
}

// A noise image with both parts of the noise in every proportion: in the
// lower half blue and green lie within 10 of each other (Marble's calm
// branch), in the upper half they are far apart, and row 100 holds the
// all-negative texel whose Stone colour wraps.
int TexelBlue(UINT column, UINT row)
{
    return row == 100 ? 255 : static_cast<int>((column * 5 + row * 3) % 256);
}
int TexelGreen(UINT column, UINT row)
{
    if (row == 100)
    {
        return 0;
    }
    if (row < 64)
    {
        const int g = TexelBlue(column, row) + static_cast<int>(column % 21) - 10;
        return g < 0 ? 0 : (g > 255 ? 255 : g);
    }
    return static_cast<int>((column * 11 + row * 7) % 256);
}
DWORD NoiseTexel(UINT column, UINT row)
{
    return 0xFF000000u | (static_cast<DWORD>(TexelGreen(column, row)) << 8) |
           static_cast<DWORD>(TexelBlue(column, row));
}

class TextureCopyTest : public SceneWindowOnFakeDeviceTest
{
protected:
    void SetUp() override
    {
        SceneWindowOnFakeDeviceTest::SetUp();
        g_counts = ClipboardCounts();
        clipboardSeams.globalAlloc = CountingAlloc;
        clipboardSeams.globalFree = CountingFree;
        clipboardSeams.setClipboardData = RefusingSetData;
        clipboardSeams.sleep = CountingSleep;
        clipboardSeams.messageBeep = CountingBeep;
        // The other program's window holds the clipboard when a test says so.
        PutMarker(hOther);
        FakeLog().Clear();
    }

    void TearDown() override
    {
        clipboardSeams.globalAlloc = GlobalAlloc;
        clipboardSeams.globalFree = GlobalFree;
        clipboardSeams.setClipboardData = SetClipboardData;
        clipboardSeams.sleep = Sleep;
        clipboardSeams.messageBeep = MessageBeep;
        SceneWindowOnFakeDeviceTest::TearDown();
    }

    // A regeneration of the given look at the given scale from NoiseTexel.
    void Regenerate(DWORD look, float scale)
    {
        app.settings.textureLook = LookOfCommand(look);
        app.settings.noiseScale = scale;
        app.regenerateTexture = true;
        ASSERT_EQ(S_OK, app.AdvanceScene());
        ASSERT_FALSE(app.regenerateTexture);
    }

    void BringUpAndRegenerate(DWORD look, float scale)
    {
        BringUp();
        PaintTargetAtEndScene(NoiseTexel);
        Regenerate(look, scale);
    }

    // A message as the program's loop delivers it: through the accelerators
    // first, to the window only when none matches. Returns whether an
    // accelerator took it.
    bool Deliver(UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        MSG msg = {};
        msg.hwnd = hWnd;
        msg.message = uMsg;
        msg.wParam = wParam;
        msg.lParam = lParam;
        if (TranslateAcceleratorA(hWnd, hAccel, &msg))
        {
            return true;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        return false;
    }
    bool PressKey(UINT vk) { return Deliver(WM_KEYDOWN, vk, 1); }
    void ChooseCopy() { Deliver(WM_COMMAND, MAKEWPARAM(IDM_COPY_TEXTURE, 0), 0); }

    // The Ctrl key as the thread's keyboard state shows it to the
    // accelerators.
    void HoldControl(bool bDown)
    {
        BYTE keys[256];
        memcpy(keys, keysBefore, sizeof(keys));
        const BYTE state = bDown ? 0x80 : 0x00;
        keys[VK_CONTROL] = keys[VK_LCONTROL] = state;
        SetKeyboardState(keys);
    }

    // The clipboard still holds the marker and nothing of the scene.
    ::testing::AssertionResult ClipboardAsItWas()
    {
        const ClipboardContents contents = ReadClipboardOrFail(hOther);
        if (contents.bHasBitmap)
        {
            return ::testing::AssertionFailure() << "a bitmap is on the clipboard";
        }
        if (contents.text != MARKER)
        {
            return ::testing::AssertionFailure() << "the clipboard's text is \"" << contents.text << "\"";
        }
        return ::testing::AssertionSuccess();
    }

    // The copied bitmap, after checking it is the 128 x 128 24-bit one.
    std::vector<BYTE> CopiedBitmap()
    {
        const ClipboardContents contents = ReadClipboardOrFail(hOther);
        EXPECT_TRUE(contents.bHasBitmap) << "no bitmap on the clipboard";
        const BITMAPINFOHEADER header = BitmapHeaderOf(contents.bitmap);
        EXPECT_EQ(sizeof(BITMAPINFOHEADER), header.biSize);
        EXPECT_EQ(GRID, header.biWidth);
        EXPECT_EQ(GRID, header.biHeight) << "positive: the bottom row first";
        EXPECT_EQ(1, header.biPlanes);
        EXPECT_EQ(24, header.biBitCount);
        EXPECT_EQ(static_cast<DWORD>(BI_RGB), header.biCompression);
        EXPECT_EQ(0u, header.biClrUsed);
        EXPECT_GE(contents.bitmap.size(), sizeof(BITMAPINFOHEADER) + 384u * GRID);
        if (contents.bitmap.size() < sizeof(BITMAPINFOHEADER) + 384u * GRID)
        {
            return std::vector<BYTE>();
        }
        return contents.bitmap;
    }
};

TEST_F(TextureCopyTest, EachLookCopiesTheColourOfEveryGridPoint)
{
    struct LookSetting
    {
        const char* name;
        DWORD look;
        float scale; // the one its menu item sets
    };
    const LookSetting looks[] = {
        {"Stone", IDM_TEXTURE_STONE, 1.0f},
        {"Clouds", IDM_TEXTURE_CLOUDS, 1.0f},
        {"Marble", IDM_TEXTURE_MARBLE, 0.5f},
        {"Wood", IDM_TEXTURE_WOOD, 0.15f},
    };
    BringUp();
    PaintTargetAtEndScene(NoiseTexel);
    for (const LookSetting& setting : looks)
    {
        SCOPED_TRACE(setting.name);
        Regenerate(setting.look, setting.scale);
        FakeLog().Clear();
        ChooseCopy();
        EXPECT_TRUE(FakeLog().calls.empty()) << "no device call: " << FakeLog().Dump();
        EXPECT_EQ(hWnd, GetClipboardOwner());

        const std::vector<BYTE> bitmap = CopiedBitmap();
        ASSERT_FALSE(bitmap.empty());
        // Storage row r is grid row r, which the target's row r made.
        int nWrong = 0;
        for (int r = 0; r < GRID; r++)
        {
            for (int i = 0; i < GRID; i++)
            {
                const DWORD dwExpected =
                    ModelLookColour(setting.look, TexelBlue(i, r), TexelGreen(i, r), i, setting.scale) &
                    0xFFFFFF;
                const DWORD dwCopied = BitmapPixel(bitmap, GRID, i, r);
                if (dwCopied != dwExpected && ++nWrong <= 5)
                {
                    ADD_FAILURE() << "row " << r << " column " << i << ": " << std::hex << dwCopied
                                  << " instead of " << dwExpected;
                }
            }
        }
        EXPECT_EQ(0, nWrong);
    }
    // Stone's all-negative texel wraps to red 1, green 1, blue 0.
    Regenerate(IDM_TEXTURE_STONE, 1.0f);
    ChooseCopy();
    EXPECT_EQ(0x010100u, BitmapPixel(CopiedBitmap(), GRID, 7, 100));
}

TEST_F(TextureCopyTest, BesideTheBitmapThePngFormatHoldsTheSamePictureWithItsSettingsInside)
{
    BringUp();
    PaintTargetAtEndScene(NoiseTexel);
    Regenerate(IDM_TEXTURE_WOOD, 0.15f);
    ChooseCopy();
    const ClipboardContents contents = ReadClipboard(hWnd);
    ASSERT_FALSE(contents.png.empty());
    PngImage png;
    std::string strError;
    ASSERT_TRUE(ReadPng(contents.png, &png, &strError)) << strError;
    ASSERT_EQ(static_cast<UINT>(GRID), png.width);
    ASSERT_EQ(static_cast<UINT>(GRID), png.height);
    ASSERT_EQ(2, png.colourType);
    int nWrong = 0;
    for (int y = 0; y < GRID; y++)
    {
        for (int x = 0; x < GRID; x++)
        {
            // The bitmap's storage row r is the picture's row from the bottom.
            const DWORD dwBitmap = BitmapPixel(contents.bitmap, GRID, x, GRID - 1 - y);
            const DWORD dwPng =
                (png.Sample(x, y, 0) << 16) | (png.Sample(x, y, 1) << 8) | png.Sample(x, y, 2);
            nWrong += dwBitmap != dwPng ? 1 : 0;
        }
    }
    EXPECT_EQ(0, nWrong);
    ASSERT_EQ(1u, png.texts.size());
    EXPECT_EQ("Tessaly settings", png.texts[0].first);
    EXPECT_EQ(contents.text, png.texts[0].second);
}

TEST_F(TextureCopyTest, ThePicturesTopRowIsTheGridRowAtTheTopOfTheScreen)
{
    // Blue by row and green by column: no flip or turn of the picture keeps
    // every Stone grey where it was.
    BringUp();
    PaintTargetAtEndScene(
        [](UINT column, UINT row) -> DWORD { return 0xFF000000u | (column << 8) | (row * 2); });
    app.reliefMode = false;
    Regenerate(IDM_TEXTURE_STONE, 1.0f);
    ChooseCopy();
    const std::vector<BYTE> bitmap = CopiedBitmap();
    ASSERT_FALSE(bitmap.empty());

    // Where the camera puts each drawn grid point in the 800 x 600 window:
    // the points stand on a regular lattice of the screen, one pixel of the
    // picture each, the picture's top row at the smallest y.
    D3DXMATRIX viewProjection;
    const D3DXMATRIX view(app.viewMatrix), projection(app.projectionMatrix);
    D3DXMatrixMultiply(&viewProjection, &view, &projection);
    const SceneVertex* pVertices = SceneGrid()->As<SceneVertex>();
    auto screenOf = [&](int row, int column) {
        const SceneVertex& vertex = pVertices[2 * GRID * row + 2 * column];
        D3DXVECTOR3 position(vertex.position[0], vertex.position[1], vertex.position[2]);
        D3DXVECTOR3 clip;
        D3DXVec3TransformCoord(&clip, &position, &viewProjection);
        return D3DXVECTOR2((clip.x + 1.0f) * 400.0f, (1.0f - clip.y) * 300.0f);
    };
    const D3DXVECTOR2 origin = screenOf(0, 0);
    const float fStep = screenOf(0, 1).x - origin.x;
    ASSERT_GT(fStep, 4.0f);
    float fTop = origin.y;
    for (int r = 0; r < GRID; r++)
    {
        fTop = std::min(fTop, screenOf(r, 0).y);
    }
    int nWrong = 0;
    for (int r = 0; r < GRID; r++)
    {
        for (int i = 0; i < GRID; i++)
        {
            const D3DXVECTOR2 screen = screenOf(r, i);
            const int x = static_cast<int>(floorf((screen.x - origin.x) / fStep + 0.5f));
            const int fromTop = static_cast<int>(floorf((screen.y - fTop) / fStep + 0.5f));
            ASSERT_TRUE(x >= 0 && x < GRID && fromTop >= 0 && fromTop < GRID) << r << ", " << i;
            const DWORD dwShown = pVertices[2 * GRID * r + 2 * i].colour & 0xFFFFFF;
            // A bottom-up bitmap stores the picture's top row last.
            const DWORD dwCopied = BitmapPixel(bitmap, GRID, x, GRID - 1 - fromTop);
            if (dwCopied != dwShown && ++nWrong <= 5)
            {
                ADD_FAILURE() << "grid row " << r << " column " << i << " shown at picture pixel (" << x
                              << ", " << fromTop << " from the top): " << std::hex << dwCopied
                              << " instead of " << dwShown;
            }
        }
    }
    EXPECT_EQ(0, nWrong);
}

TEST(ClipboardBitmapTest, ThePicturesBottomRowGoesFirstEachPixelBlueGreenRedAndEachRowPaddedToFourBytes)
{
    // Three pixels wide, so that each row ends in three bytes of padding; two
    // high and not square, so that a turned picture or swapped sides shows.
    const D3DCOLOR top[] = {0xFF102030, 0x00405060, 0xFF708090}; // an alpha of 0 changes nothing
    const D3DCOLOR bottom[] = {0xFFA0B0C0, 0xFFD0E0F0, 0x80010203};
    CImage image;
    ASSERT_EQ(S_OK, image.Allocate(IMAGE_BGRA8, 3, 2));
    memcpy(image.Row<D3DCOLOR>(0), top, sizeof(top));
    memcpy(image.Row<D3DCOLOR>(1), bottom, sizeof(bottom));

    ASSERT_EQ(sizeof(BITMAPINFOHEADER) + 24u, ClipboardBitmapSize(3, 2));
    std::vector<BYTE> bitmap(ClipboardBitmapSize(3, 2), 0xEE);
    WriteClipboardBitmap(image, bitmap.data());

    BITMAPINFOHEADER expectedHeader;
    ZeroMemory(&expectedHeader, sizeof(expectedHeader));
    expectedHeader.biSize = sizeof(BITMAPINFOHEADER);
    expectedHeader.biWidth = 3;
    expectedHeader.biHeight = 2; // positive: the bottom row first
    expectedHeader.biPlanes = 1;
    expectedHeader.biBitCount = 24;
    expectedHeader.biCompression = BI_RGB;
    expectedHeader.biSizeImage = 24;
    EXPECT_EQ(0, memcmp(&expectedHeader, bitmap.data(), sizeof(expectedHeader)));
    const BYTE expectedRows[] = {
        0xC0, 0xB0, 0xA0, 0xF0, 0xE0, 0xD0, 0x03, 0x02, 0x01, 0, 0, 0, // the picture's bottom row
        0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0x90, 0x80, 0x70, 0, 0, 0, // its top row
    };
    const std::vector<BYTE> rows(bitmap.begin() + sizeof(BITMAPINFOHEADER), bitmap.end());
    EXPECT_EQ(std::vector<BYTE>(expectedRows, expectedRows + sizeof(expectedRows)), rows);

    // Rows of every width end on a multiple of four bytes.
    const struct
    {
        int width;
        size_t rowBytes;
    } widths[] = {{1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}, {128, 384}, {2048, 6144}};
    for (const auto& width : widths)
    {
        SCOPED_TRACE(width.width);
        EXPECT_EQ(width.rowBytes, ClipboardBitmapRowBytes(width.width));
        EXPECT_EQ(sizeof(BITMAPINFOHEADER) + 7 * width.rowBytes, ClipboardBitmapSize(width.width, 7));
    }
}

TEST_F(TextureCopyTest, CtrlCAndTheMenuItemCopyWhileCAloneLowersTheScale)
{
    BringUpAndRegenerate(IDM_TEXTURE_WOOD, 0.15f);
    const std::vector<D3DCOLOR> picture = app.gridColours;

    {
        SCOPED_TRACE("the menu item");
        ChooseCopy();
        EXPECT_EQ(hWnd, GetClipboardOwner());
        EXPECT_TRUE(ReadClipboardOrFail(hOther).bHasBitmap);
        EXPECT_EQ(0.15f, app.settings.noiseScale);
        EXPECT_FALSE(app.regenerateTexture);
    }
    {
        SCOPED_TRACE("C alone");
        PutMarker(hOther);
        HoldControl(false);
        EXPECT_FALSE(PressKey('C')) << "no accelerator takes C alone";
        EXPECT_EQ(0.15f - 0.03125f, app.settings.noiseScale);
        EXPECT_TRUE(app.regenerateTexture);
        EXPECT_TRUE(ClipboardAsItWas());
    }
    {
        SCOPED_TRACE("Ctrl+C, with the scale's regeneration still due");
        app.regenerateTexture = false;
        HoldControl(true);
        FakeLog().Clear();
        EXPECT_TRUE(PressKey('C')) << "the accelerator takes it";
        EXPECT_EQ(0.15f - 0.03125f, app.settings.noiseScale) << "the scene's key C never sees it";
        EXPECT_FALSE(app.regenerateTexture);
        EXPECT_TRUE(FakeLog().calls.empty()) << FakeLog().Dump();
        EXPECT_EQ(hWnd, GetClipboardOwner());
        const std::vector<BYTE> bitmap = CopiedBitmap();
        ASSERT_FALSE(bitmap.empty());
        // The picture of the last regeneration, not yet the new scale's.
        EXPECT_EQ(picture[0] & 0xFFFFFF, BitmapPixel(bitmap, GRID, 0, 0));
        EXPECT_EQ(picture[GRID * 77 + 90] & 0xFFFFFF, BitmapPixel(bitmap, GRID, 90, 77));
        HoldControl(false);
    }
    {
        SCOPED_TRACE("Ctrl with another letter is no copy");
        PutMarker(hOther);
        HoldControl(true);
        EXPECT_FALSE(PressKey('D'));
        HoldControl(false);
        EXPECT_TRUE(ClipboardAsItWas());
    }
    // One bitmap allocated per copy, each taken by the clipboard.
    EXPECT_EQ(2, g_counts.allocations);
    EXPECT_EQ(0, g_counts.frees);
}

TEST_F(TextureCopyTest, WithoutAPictureTheClipboardIsLeftAsItWas)
{
    BringUp();
    PaintTargetAtEndScene(NoiseTexel);
    {
        SCOPED_TRACE("before the first regeneration");
        const DWORD dwSequence = GetClipboardSequenceNumber();
        ChooseCopy();
        EXPECT_TRUE(ClipboardAsItWas());
        EXPECT_EQ(dwSequence, GetClipboardSequenceNumber()) << "not even emptied";
        EXPECT_EQ(0, g_counts.allocations);
    }

    struct Failure
    {
        const char* name;
        const char* call;
        const void* target;
        HRESULT result;
    };
    const Failure failures[] = {
        {"the pass cannot begin", "BeginScene", app.renderer.Objects().noiseRenderer, S_OK},
        {"the image cannot be read", "LockRect", app.renderer.Objects().noiseTarget, S_OK},
        {"the grid cannot be locked", "Lock", app.renderer.Objects().sceneGridBuffer, E_FAIL},
    };
    for (const Failure& failure : failures)
    {
        SCOPED_TRACE(failure.name);
        Regenerate(IDM_TEXTURE_STONE, 1.0f);
        ClearFailures();
        FailCall(failure.call, D3DERR_INVALIDCALL, 1, failure.target);
        app.regenerateTexture = true;
        EXPECT_EQ(failure.result, app.AdvanceScene());
        EXPECT_TRUE(app.regenerateTexture);
        ClearFailures();

        const DWORD dwSequence = GetClipboardSequenceNumber();
        ChooseCopy();
        EXPECT_TRUE(ClipboardAsItWas());
        EXPECT_EQ(dwSequence, GetClipboardSequenceNumber());
        EXPECT_EQ(0, g_counts.allocations);
    }

    // The next regeneration that completes has a picture again.
    Regenerate(IDM_TEXTURE_STONE, 1.0f);
    ChooseCopy();
    EXPECT_TRUE(ReadClipboardOrFail(hOther).bHasBitmap);
}

TEST_F(TextureCopyTest, AClipboardHeldForAMomentGetsTheCopyAndOneHeldLongerGetsNothingAndABeep)
{
    BringUpAndRegenerate(IDM_TEXTURE_STONE, 1.0f);
    // The copy's waits let the holder's time pass.
    const auto chooseCopyWhileHeld = [this](ClipboardHolder& holder) {
        ASSERT_TRUE(holder.Held());
        g_pHolder = &holder;
        ChooseCopy();
        g_pHolder = NULL;
    };
    {
        SCOPED_TRACE("held for 20 ms");
        ClipboardHolder holder(20);
        chooseCopyWhileHeld(holder);
        EXPECT_EQ(20u, g_counts.waitedMs) << "tried again until it was free";
        EXPECT_TRUE(ReadClipboardOrFail(hOther).bHasBitmap);
        EXPECT_EQ(0, g_counts.beeps);
        EXPECT_EQ(1, g_counts.allocations);
        EXPECT_EQ(0, g_counts.frees);
    }
    {
        SCOPED_TRACE("held for 1 s");
        PutMarker(hOther);
        g_counts = ClipboardCounts();
        ClipboardHolder holder(1000);
        chooseCopyWhileHeld(holder);
        EXPECT_EQ(50u, g_counts.waitedMs) << "about 50 ms of tries, then the copy gives up";
        EXPECT_EQ(1, g_counts.beeps);
        EXPECT_EQ(g_counts.allocations, g_counts.frees) << "the bitmap made first is freed";
        holder.Release();
        EXPECT_TRUE(ClipboardAsItWas());
    }

    // The scene goes on, and a copy works once the clipboard is free.
    g_counts = ClipboardCounts();
    PressKey('D');
    EXPECT_EQ(1.03125f, app.settings.noiseScale);
    EXPECT_EQ(S_OK, app.AdvanceScene());
    ChooseCopy();
    EXPECT_TRUE(ReadClipboardOrFail(hOther).bHasBitmap);
    EXPECT_EQ(0u, g_counts.waitedMs);
    EXPECT_EQ(0, g_counts.beeps);
}

TEST_F(TextureCopyTest, MemoryOrAClipboardThatRefusesTheBitmapLeavesNothingOfOursAndNothingAllocated)
{
    BringUpAndRegenerate(IDM_TEXTURE_MARBLE, 0.5f);
    struct Refusal
    {
        const char* name;
        bool bNoMemory;
        bool bRefused;
        int allocations;
        const char* text; // what the clipboard holds afterwards
    };
    const Refusal refusals[] = {
        {"no memory: the clipboard is not even opened", true, false, 0, MARKER},
        {"the clipboard does not take it, once emptied", false, true, 1, ""},
    };
    for (const Refusal& refusal : refusals)
    {
        SCOPED_TRACE(refusal.name);
        PutMarker(hOther);
        g_counts = ClipboardCounts();
        g_counts.failAllocation = refusal.bNoMemory;
        g_counts.refuseData = refusal.bRefused;

        ChooseCopy();

        EXPECT_EQ(refusal.allocations, g_counts.allocations);
        EXPECT_EQ(g_counts.allocations, g_counts.frees) << "every handle of ours is freed";
        EXPECT_EQ(nullptr, GetOpenClipboardWindow()) << "closed again";
        const ClipboardContents contents = ReadClipboardOrFail(hOther);
        EXPECT_FALSE(contents.bHasBitmap);
        EXPECT_EQ(refusal.text, contents.text);
        EXPECT_EQ(1, g_counts.beeps);
    }

    // The program goes on: the next copy works.
    g_counts = ClipboardCounts();
    ChooseCopy();
    EXPECT_TRUE(ReadClipboardOrFail(hOther).bHasBitmap);
    EXPECT_EQ(1, g_counts.allocations);
    EXPECT_EQ(0, g_counts.frees);
}

} // namespace
