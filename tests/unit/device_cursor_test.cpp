// The device cursor made from real GDI cursors and icons, written into a fake
// device's scratch surface and read back when the device is handed the image.
#include <windows.h>

#include <gtest/gtest.h>
#include <vector>

#include "framework/device_cursor.h"
#include "tests/support/fakes/fake_core.h"
#include "tests/support/fakes/fake_device9.h"

namespace
{

const int CURSOR_SIZE = 32;

// The letters D3D in the image's top-left corner.
const char* const MARKER_PICTURE[] = {
    "XX..XX..XX..", "X.X...X.X.X.", "X.X..X..X.X.", "X.X...X.X.X.", "XX..XX..XX..",
};
const DWORD MARKER_GREY = 0xFF808080;

// Coordinates must not be negative, as only the upper bounds are tested. Those tests come before
// the array access, so a pixel beyond the 5 rows of 12 characters gives false instead of reading
// past the picture. For example (1, 0) is an X and gives true, while (2, 0) is a dot and gives
// false.
bool InMarker(int x, int y)
{
    return y < 5 && x < 12 && MARKER_PICTURE[y][x] == 'X';
}

// What the device received: the image and the hotspot.
struct HandedCursor
{
    // Stays false until the hook has seen a surface handed over. The tests assert it before they
    // call At, which would index an empty vector otherwise.
    bool handed = false;
    UINT hotSpotX = 0;
    UINT hotSpotY = 0;
    UINT width = 0;
    UINT height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    D3DPOOL pool = D3DPOOL_DEFAULT;
    std::vector<DWORD> pixels; // top row first

    // The index uses the width the device received, not CURSOR_SIZE: in an image 32 wide, pixel
    // (2, 1) is element 34. The range is not checked.
    DWORD At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

class DeviceCursorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetFakes();
        D3DCAPS9 caps = {};
        pDevice = new FakeDevice9(NULL, 0, D3DDEVTYPE_HAL, NULL, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                  FakeWindowedParams(64, 64), caps);
        // Counted after the device is made, so the device is part of the baseline that
        // ExpectNothingLeftBehind compares with.
        liveBefore = FakeRegistry::LiveCount();
        // The surface is released before the routine returns, so its bits
        // are copied as the device receives them.
        FakeLog().onCall = [this](const FakeCall& call) {
            // The hook must ignore other logged calls, and it needs at least one object because
            // objects[0] is read next.
            if (call.name != "SetCursorProperties" || call.objects.empty())
            {
                return;
            }
            FakeSurface9* pSurface = AsFake<FakeSurface9>(call.objects[0]);
            if (pSurface == NULL)
            {
                return;
            }
            handed.handed = true;
            handed.hotSpotX = static_cast<UINT>(call.args[0]);
            handed.hotSpotY = static_cast<UINT>(call.args[1]);
            handed.width = pSurface->desc.Width;
            handed.height = pSurface->desc.Height;
            handed.format = pSurface->desc.Format;
            handed.pool = pSurface->desc.Pool;
            // Without this a second hand-over in the same test would append its pixels behind the
            // first image, and At would go on reading the old one.
            handed.pixels.clear();
            for (UINT y = 0; y < handed.height; y++)
            {
                for (UINT x = 0; x < handed.width; x++)
                {
                    // Pushed with x running fastest, which is the order that At's index relies on.
                    handed.pixels.push_back(pSurface->Texel32(x, y));
                }
            }
        };
    }

    void TearDown() override
    {
        // The hook captures this fixture, so it is taken off the log before the fixture's members
        // go away.
        FakeLog().onCall = nullptr;
        for (HCURSOR hCursor : madeCursors)
        {
            // Only cursors made by the two Make functions are listed here. The shared arrow from
            // LoadCursorA is not, because a shared cursor must not be destroyed.
            DestroyCursor(hCursor);
        }
        if (pDevice)
        {
            pDevice->Release();
            pDevice = NULL;
        }
        // With the device released too, the count must fall to zero, not just to liveBefore.
        EXPECT_EQ(0, FakeRegistry::LiveCount());
        ResetFakes();
    }

    // Nothing the routine made is still alive: only the device remains.
    void ExpectNothingLeftBehind()
    {
        EXPECT_EQ(liveBefore, FakeRegistry::LiveCount());
        EXPECT_TRUE(FakeRegistry::Errors().empty());
    }

    // Monochrome 32x32: opaque on the left half below the top two rows,
    // transparent elsewhere; the XOR image white on every third diagonal.
    static bool MonoOpaque(int x, int y) { return x < 16 && y >= 2; }
    // The pattern also sets XOR bits where the mask is transparent, for example at (0, 0). GDI
    // would invert the screen there, while the test expects a plain 0 in the device's image.
    static bool MonoWhite(int x, int y) { return (x + y) % 3 == 0; }

    // Builds both planes at one bit per pixel, 128 bytes each. The cursor is recorded for TearDown
    // to destroy; on failure NULL is returned and nothing is recorded, so callers assert the
    // handle.
    HCURSOR MakeMonochromeCursor(int hotX, int hotY)
    {
        BYTE andPlane[CURSOR_SIZE * CURSOR_SIZE / 8] = {};
        BYTE xorPlane[CURSOR_SIZE * CURSOR_SIZE / 8] = {};
        for (int y = 0; y < CURSOR_SIZE; y++)
        {
            for (int x = 0; x < CURSOR_SIZE; x++)
            {
                const int bit = y * CURSOR_SIZE + x;
                if (!MonoOpaque(x, y))
                {
                    // A set AND bit means transparent, and the leftmost pixel is the highest bit
                    // of its byte. Pixel (17, 2) is bit 81, which is mask 0x40 in byte 10.
                    andPlane[bit / 8] |= static_cast<BYTE>(0x80 >> (bit % 8));
                }
                if (MonoWhite(x, y))
                {
                    xorPlane[bit / 8] |= static_cast<BYTE>(0x80 >> (bit % 8));
                }
            }
        }
        HCURSOR hCursor =
            CreateCursor(GetModuleHandleA(NULL), hotX, hotY, CURSOR_SIZE, CURSOR_SIZE, andPlane, xorPlane);
        if (hCursor)
        {
            madeCursors.push_back(hCursor);
        }
        return hCursor;
    }

    // Colour 32x32: a gradient, transparent in the bottom eight rows.
    static bool ColourOpaque(int, int y) { return y < 24; }
    // Red grows with x and green with y, so swapped axes or channels change the value: (2, 3)
    // gives 0x00101840. The largest step, 31 * 8 = 248, still fits its byte. The alpha byte stays
    // 0, and the test adds the opaque alpha itself.
    static DWORD ColourAt(int x, int y)
    {
        return (static_cast<DWORD>(x * 8) << 16) | (static_cast<DWORD>(y * 8) << 8) | 0x40;
    }

    HCURSOR MakeColourCursor(int hotX, int hotY)
    {
        BITMAPINFO bmi = {};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = CURSOR_SIZE;
        bmi.bmiHeader.biHeight = -CURSOR_SIZE; // top-down
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        void* pBits = NULL;
        // The pixel memory belongs to the bitmap, so pBits is valid only until hColour is deleted
        // and is not freed separately.
        HBITMAP hColour = CreateDIBSection(NULL, &bmi, DIB_RGB_COLORS, &pBits, NULL, 0);
        if (hColour == NULL)
        {
            return NULL;
        }
        DWORD* pPixels = static_cast<DWORD*>(pBits);
        for (int y = 0; y < CURSOR_SIZE; y++)
        {
            for (int x = 0; x < CURSOR_SIZE; x++)
            {
                pPixels[y * CURSOR_SIZE + x] = ColourAt(x, y);
            }
        }
        // Monochrome bitmap rows are padded to 16 bits; 32 pixels need none.
        BYTE andPlane[CURSOR_SIZE * CURSOR_SIZE / 8] = {};
        for (int y = 0; y < CURSOR_SIZE; y++)
        {
            for (int x = 0; x < CURSOR_SIZE; x++)
            {
                const int bit = y * CURSOR_SIZE + x;
                if (!ColourOpaque(x, y))
                {
                    andPlane[bit / 8] |= static_cast<BYTE>(0x80 >> (bit % 8));
                }
            }
        }
        // In the mask the bottom eight rows are set, which are bytes 96 to 127.
        HBITMAP hMask = CreateBitmap(CURSOR_SIZE, CURSOR_SIZE, 1, 1, andPlane);

        ICONINFO iconInfo = {};
        // FALSE asks for a cursor. With TRUE the system would ignore the hotspot fields and use
        // the centre.
        iconInfo.fIcon = FALSE;
        iconInfo.xHotspot = static_cast<DWORD>(hotX);
        iconInfo.yHotspot = static_cast<DWORD>(hotY);
        iconInfo.hbmMask = hMask;
        iconInfo.hbmColor = hColour;
        HCURSOR hCursor = CreateIconIndirect(&iconInfo);
        // CreateIconIndirect copies both bitmaps, so they are deleted here whether or not it
        // succeeded.
        DeleteObject(hMask);
        DeleteObject(hColour);
        if (hCursor)
        {
            madeCursors.push_back(hCursor);
        }
        return hCursor;
    }

    // Owned by the fixture: TearDown gives up the reference.
    FakeDevice9* pDevice = NULL;
    int liveBefore = 0;
    HandedCursor handed;
    std::vector<HCURSOR> madeCursors;
};

TEST_F(DeviceCursorTest, MonochromeCursorHalvesItsMaskIntoTheImage)
{
    // The two hotspot values differ, so exchanging x and y would be noticed.
    HCURSOR hCursor = MakeMonochromeCursor(5, 7);
    ASSERT_NE(nullptr, hCursor);
    // The platform keeps a monochrome cursor as one 32x64 mask bitmap.
    ICONINFO iconInfo = {};
    ASSERT_TRUE(GetIconInfo(hCursor, &iconInfo));
    BITMAP bm = {};
    GetObjectA(iconInfo.hbmMask, sizeof(bm), &bm);
    const bool bMonochrome = iconInfo.hbmColor == NULL;
    // GetIconInfo hands out bitmap copies that the caller must delete. This is done before the
    // assertions below, since a failing ASSERT leaves the test at once.
    DeleteObject(iconInfo.hbmMask);
    if (iconInfo.hbmColor)
    {
        DeleteObject(iconInfo.hbmColor);
    }
    ASSERT_TRUE(bMonochrome);
    ASSERT_EQ(CURSOR_SIZE, bm.bmWidth);
    // The upper 32 rows are the AND mask and the lower 32 the XOR image.
    ASSERT_EQ(2 * CURSOR_SIZE, bm.bmHeight);

    EXPECT_EQ(S_OK, SetDeviceCursorFromIcon(pDevice, hCursor, FALSE));

    ASSERT_TRUE(handed.handed);
    EXPECT_EQ(32u, handed.width);
    EXPECT_EQ(32u, handed.height);
    EXPECT_EQ(D3DFMT_A8R8G8B8, handed.format);
    EXPECT_EQ(D3DPOOL_SCRATCH, handed.pool);
    EXPECT_EQ(5u, handed.hotSpotX);
    EXPECT_EQ(7u, handed.hotSpotY);
    int mismatches = 0;
    for (int y = 0; y < CURSOR_SIZE; y++)
    {
        for (int x = 0; x < CURSOR_SIZE; x++)
        {
            const DWORD expected = MonoOpaque(x, y) ? (MonoWhite(x, y) ? 0xFFFFFFFF : 0xFF000000) : 0;
            // The count goes up only for a differing pixel, because && skips the increment
            // otherwise. All differences are counted but only the first five are printed.
            if (handed.At(x, y) != expected && mismatches++ < 5)
            {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is 0x" << std::hex << handed.At(x, y)
                              << ", expected 0x" << expected;
            }
        }
    }
    EXPECT_EQ(0, mismatches);
    ExpectNothingLeftBehind();
}

TEST_F(DeviceCursorTest, ColourCursorKeepsItsColoursWhereTheMaskIsOpaque)
{
    HCURSOR hCursor = MakeColourCursor(9, 3);
    ASSERT_NE(nullptr, hCursor);

    EXPECT_EQ(S_OK, SetDeviceCursorFromIcon(pDevice, hCursor, FALSE));

    ASSERT_TRUE(handed.handed);
    EXPECT_EQ(32u, handed.width);
    EXPECT_EQ(32u, handed.height);
    EXPECT_EQ(9u, handed.hotSpotX);
    EXPECT_EQ(3u, handed.hotSpotY);
    int mismatches = 0;
    for (int y = 0; y < CURSOR_SIZE; y++)
    {
        for (int x = 0; x < CURSOR_SIZE; x++)
        {
            const DWORD expected = ColourOpaque(x, y) ? (ColourAt(x, y) | 0xFF000000) : 0;
            if (handed.At(x, y) != expected && mismatches++ < 5)
            {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is 0x" << std::hex << handed.At(x, y)
                              << ", expected 0x" << expected;
            }
        }
    }
    EXPECT_EQ(0, mismatches);
    ExpectNothingLeftBehind();
}

TEST_F(DeviceCursorTest, MarkerPaintsTheLettersGreyOverTheTopLeftCornerOnly)
{
    HCURSOR hCursor = MakeMonochromeCursor(0, 0);
    ASSERT_NE(nullptr, hCursor);
    ASSERT_EQ(S_OK, SetDeviceCursorFromIcon(pDevice, hCursor, FALSE));
    // A copy is needed, as the next hand-over overwrites handed.
    const HandedCursor plain = handed;
    // Clearing the record makes sure that the checks below see the second call and not what the
    // first one left.
    handed = HandedCursor();

    ASSERT_EQ(S_OK, SetDeviceCursorFromIcon(pDevice, hCursor, TRUE));

    ASSERT_TRUE(handed.handed);
    ASSERT_EQ(plain.pixels.size(), handed.pixels.size());
    for (int y = 0; y < CURSOR_SIZE; y++)
    {
        for (int x = 0; x < CURSOR_SIZE; x++)
        {
            // The grey is combined by OR: a transparent 0 and an opaque black both become
            // 0xFF808080, while opaque white stays 0xFFFFFFFF.
            const DWORD expected = InMarker(x, y) ? (plain.At(x, y) | MARKER_GREY) : plain.At(x, y);
            EXPECT_EQ(expected, handed.At(x, y)) << "pixel (" << x << ", " << y << ")";
        }
    }
    // The top two rows are transparent in the plain image; the marker
    // makes its pixels there opaque grey.
    EXPECT_EQ(0u, plain.At(0, 0));
    EXPECT_EQ(MARKER_GREY, handed.At(0, 0));
    EXPECT_EQ(0u, handed.At(2, 0));
    ExpectNothingLeftBehind();
}

TEST_F(DeviceCursorTest, ThePlatformArrowKeepsItsSizeAndHotspot)
{
    HCURSOR hArrow = LoadCursorA(NULL, IDC_ARROW);
    ASSERT_NE(nullptr, hArrow);
    ICONINFO iconInfo = {};
    ASSERT_TRUE(GetIconInfo(hArrow, &iconInfo));
    BITMAP bm = {};
    GetObjectA(iconInfo.hbmMask, sizeof(bm), &bm);
    // Without a colour bitmap the mask holds two images, one above the other, so a mask 64 high
    // means a cursor 32 high.
    const UINT expectedHeight = iconInfo.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
    DeleteObject(iconInfo.hbmMask);
    if (iconInfo.hbmColor)
    {
        DeleteObject(iconInfo.hbmColor);
    }

    EXPECT_EQ(S_OK, SetDeviceCursorFromIcon(pDevice, hArrow, TRUE));

    ASSERT_TRUE(handed.handed);
    EXPECT_EQ(static_cast<UINT>(bm.bmWidth), handed.width);
    EXPECT_EQ(expectedHeight, handed.height);
    // The hotspot fields are plain numbers and remain usable after the bitmaps are deleted.
    EXPECT_EQ(iconInfo.xHotspot, handed.hotSpotX);
    EXPECT_EQ(iconInfo.yHotspot, handed.hotSpotY);
    ExpectNothingLeftBehind();
}

TEST_F(DeviceCursorTest, AHandleThatIsNoCursorFailsBeforeAnythingIsMade)
{
    HBITMAP hBitmap = CreateBitmap(8, 8, 1, 32, NULL);
    // One handle is null and the other is a live GDI object of the wrong kind.
    const HCURSOR notCursors[] = {NULL, reinterpret_cast<HCURSOR>(hBitmap)};
    for (HCURSOR hHandle : notCursors)
    {
        SCOPED_TRACE(testing::Message() << "handle " << hHandle);
        // Cleared for each handle, so that the zero counts below speak for this call alone.
        FakeLog().Clear();
        EXPECT_EQ(E_FAIL, SetDeviceCursorFromIcon(pDevice, hHandle, TRUE));
        EXPECT_EQ(0, FakeLog().Count("CreateOffscreenPlainSurface"));
        EXPECT_EQ(0, FakeLog().Count("SetCursorProperties"));
        ExpectNothingLeftBehind();
    }
    DeleteObject(hBitmap);
    EXPECT_FALSE(handed.handed);
}

TEST_F(DeviceCursorTest, AFailingDeviceCallIsReturnedAndTheSurfaceReleased)
{
    struct Case
    {
        const char* call;
        HRESULT hr;
    };
    // Each call fails with a code of its own, so the returned value shows that this very failure
    // was passed on.
    const Case cases[] = {
        {"CreateOffscreenPlainSurface", D3DERR_OUTOFVIDEOMEMORY},
        {"LockRect", D3DERR_INVALIDCALL},
        {"SetCursorProperties", D3DERR_NOTAVAILABLE},
    };
    HCURSOR hCursor = MakeMonochromeCursor(1, 1);
    ASSERT_NE(nullptr, hCursor);
    for (const Case& failure : cases)
    {
        SCOPED_TRACE(failure.call);
        // Removes the failure of the previous case, leaving a single failing call per round.
        ClearFailures();
        FailCall(failure.call, failure.hr);
        EXPECT_EQ(failure.hr, SetDeviceCursorFromIcon(pDevice, hCursor, TRUE));
        // After a failure at any of the three calls the device must hold no cursor image.
        EXPECT_EQ(NULL, pDevice->cursor.bitmap);
        ExpectNothingLeftBehind();
    }
    ClearFailures();
}

} // namespace
