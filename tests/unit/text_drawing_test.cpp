// Text drawing on a fake device, with a made-up glyph table whose numbers
// are easy to follow: the quads, their order, the pen, the character rules,
// the batching, the state switch and the failure paths.
#include <windows.h>

#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>

#include "font/texture_font.h"
#include "tests/support/fakes/fake_d3d9.h"

namespace
{

// Draws text through a real CTextureFont whose device is a fake and checks the vertices, the call
// log and the device state that come out. The fixture fills the font's glyph table by hand, builds
// its buffer and state blocks, and hooks the log so that each DrawPrimitive copies the vertices it
// is about to use. The tests then compare those copies with positions worked out from the same
// small width formulas. Since the copies pile up in one list and are cut by one stride, a test
// sets the stride before it draws and empties the list between cases.
const DWORD ATLAS_SIDE = 256;
const DWORD MARGIN = 2;
const float CELL_HEIGHT = 16.0f;
const UINT VIEWPORT_WIDTH = 640;
const UINT VIEWPORT_HEIGHT = 480;
const DWORD COLOUR = 0x80FF8040;

// Texels between the margins of the made-up glyph of code c.
int InnerWidth(int code)
{
    // Runs from 4 to 10 texels, so neighbouring codes differ in width and a glyph mixed up with
    // its neighbour shifts the expected positions. 'A' is 65, 65 % 7 = 2, so 6 texels; 'B' gets 7
    // and the space, 32, gets 8.
    return 4 + code % 7;
}

float CellWidth(int code)
{
    // The cell takes in a margin on both sides: 'A' is 6 + 2 * 2 = 10 texels wide.
    return static_cast<float>(InnerWidth(code) + 2 * static_cast<int>(MARGIN));
}

// How far the pen moves for a drawable code at a scale of 1.
float Advance(int code)
{
    // The margins of neighbouring quads overlap, so the pen moves by the inner width alone: 6 for
    // 'A', although its quad is 10 wide.
    return CellWidth(code) - 2.0f * MARGIN;
}

// Lays the made-up glyphs out in rows, as the atlas would hold them.
void FillGlyphTable(CTextureFont* pFont)
{
    pFont->atlasWidth = pFont->atlasHeight = ATLAS_SIDE;
    pFont->glyphMargin = MARGIN;
    pFont->textScale = 1.0f;
    float x = 0.0f, y = 0.0f;
    for (int code = 32; code <= 126; ++code)
    {
        // A cell that ends exactly at 256 still fits. The 95 cells add up to 1048 texels, so they
        // take five rows of 17 texels, the last ending at 84, well inside the atlas.
        if (x + CellWidth(code) > ATLAS_SIDE)
        {
            x = 0.0f;
            y += CELL_HEIGHT + 1.0f;
        }
        // Kept as left, top, right, bottom in fractions of the atlas. The side is a power of two,
        // so the division is exact and a width taken back from two edges has no rounding error in
        // it.
        float* rect = pFont->glyphRects[code - 32];
        rect[0] = x / ATLAS_SIDE;
        rect[1] = y / ATLAS_SIDE;
        rect[2] = (x + CellWidth(code)) / ATLAS_SIDE;
        rect[3] = (y + CELL_HEIGHT) / ATLAS_SIDE;
        x += CellWidth(code);
    }
}

template <class Vertex> using Batch = std::vector<Vertex>;

// Owns the fakes and the font for one test and gathers what the font draws. A test that needs
// other conditions changes the font's public fields after SetUp, as the buffer and the state
// blocks already exist by then.
class FontTextDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetFakes();
        pDirect3D = new FakeDirect3D9();
        pDevice = new FakeDevice9(pDirect3D, 0, D3DDEVTYPE_HAL, NULL, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                  FakeWindowedParams(VIEWPORT_WIDTH, VIEWPORT_HEIGHT),
                                  FakeDefaultCaps(0, D3DDEVTYPE_HAL));
        pFont = new CTextureFont("Arial", 12, FONT_STYLE_BOLD);
        // The pointer is set without taking a reference, so a test may put NULL here and leave the
        // device's count as it was.
        pFont->device = pDevice;
        FillGlyphTable(pFont);
        ASSERT_EQ(S_OK, pFont->BuildVolatileResources());
        // Borrowed from the font, without a reference of its own. A test that frees and rebuilds
        // the volatile resources and then draws would have to fetch it again, because the hook
        // below reads through it.
        pBuffer = AsFake<FakeVertexBuffer9>(pFont->vertexBuffer);
        // What each draw takes from the buffer, as it is when drawn.
        FakeLog().onCall = [this](const FakeCall& call) {
            // The copy has to be made at the draw: the next batch is written from the start of the
            // same buffer, and the font puts the caller's states back before it returns.
            if (call.name == "DrawPrimitive")
            {
                // The third argument is the number of triangles: a full batch of 100 gives 100 * 3
                // * 28 = 8400 bytes of screen vertices. A wrong drawnStride would cut the copy
                // short or run past what was drawn.
                const size_t bytes = static_cast<size_t>(call.args[2]) * 3 * drawnStride;
                drawn.emplace_back(pBuffer->bytes.begin(), pBuffer->bytes.begin() + bytes);
                samplerMinDuringDraw = pDevice->SamplerState(0, D3DSAMP_MINFILTER);
                cullModeDuringDraw = pDevice->RenderState(D3DRS_CULLMODE);
                zEnableDuringDraw = pDevice->RenderState(D3DRS_ZENABLE);
            }
        };
        pDevice->BeginScene();
        // Leaves out the calls of the set-up, so a test can count from the font's first call or
        // expect an empty log.
        FakeLog().Clear();
    }
    void TearDown() override
    {
        // The hook holds this fixture's pointer, so it is taken off before anything it reads goes
        // away.
        FakeLog().onCall = nullptr;
        pDevice->EndScene();
        // The font goes before the device, so that the device's last reference is the one released
        // next; leaks are looked for once everything has been let go.
        delete pFont;
        EXPECT_EQ(0u, pDevice->Release());
        EXPECT_EQ(0u, pDirect3D->Release());
        EXPECT_EQ(std::vector<std::string>{}, FakeRegistry::Leaks());
        EXPECT_EQ(std::vector<std::string>{}, FakeRegistry::Errors());
    }

    // The triangle counts of the draws, in order.
    std::vector<UINT> DrawnTriangleCounts() const
    {
        // Also checks that each draw is a triangle list from vertex 0, which the hook takes for
        // granted when it copies from the start of the buffer.
        std::vector<UINT> counts;
        for (const FakeCall& call : FakeLog().Calls("DrawPrimitive"))
        {
            EXPECT_EQ(D3DPT_TRIANGLELIST, call.args[0]);
            EXPECT_EQ(0, call.args[1]);
            counts.push_back(static_cast<UINT>(call.args[2]));
        }
        return counts;
    }
    // Every vertex drawn, in order, as one layout.
    template <class Vertex> std::vector<Vertex> DrawnVertices() const
    {
        std::vector<Vertex> vertices;
        for (const std::vector<BYTE>& bytes : drawn)
        {
            // Vertex has to be the layout drawnStride was set for; nothing in the bytes tells a
            // 28-byte screen vertex from a 32-byte world vertex.
            const Vertex* pFirst = reinterpret_cast<const Vertex*>(bytes.data());
            vertices.insert(vertices.end(), pFirst, pFirst + bytes.size() / sizeof(Vertex));
        }
        return vertices;
    }
    // Returns everything gathered since drawn was last emptied, not this text alone. A second call
    // in the same test therefore needs drawn.clear() first, or its vertices follow those of the
    // first.
    std::vector<ScreenTextVertex> DrawScreen(float x, float y, const char* strText, DWORD dwFlags = 0)
    {
        drawnStride = sizeof(ScreenTextVertex);
        EXPECT_EQ(S_OK, pFont->DrawScreenText(x, y, COLOUR, strText, dwFlags));
        return DrawnVertices<ScreenTextVertex>();
    }

    FakeDirect3D9* pDirect3D = NULL;
    FakeDevice9* pDevice = NULL;
    CTextureFont* pFont = NULL;
    // The font's vertex buffer seen as the fake, which gives access to its bytes.
    FakeVertexBuffer9* pBuffer = NULL;
    size_t drawnStride = sizeof(ScreenTextVertex);
    // One entry for each DrawPrimitive, holding just the bytes that draw uses.
    std::vector<std::vector<BYTE>> drawn;
    DWORD samplerMinDuringDraw = 0;
    DWORD cullModeDuringDraw = 0;
    DWORD zEnableDuringDraw = 0;
};

// The left edge of a glyph's quad as written, for screen text at scale 1.
float QuadLeft(const std::vector<ScreenTextVertex>& vertices, size_t glyph)
{
    // The second of a glyph's six vertices is its top left corner. The index counts quads, not
    // characters: in "AB\nC" glyph 2 is C, because line feeds and spaces make no quad. An index
    // past the end throws through at().
    return vertices.at(glyph * 6 + 1).x;
}

float QuadTop(const std::vector<ScreenTextVertex>& vertices, size_t glyph)
{
    return vertices.at(glyph * 6 + 1).y;
}

TEST_F(FontTextDrawingTest, AGlyphIsTwoTrianglesOverItsCellShiftedByHalfAPixel)
{
    const std::vector<ScreenTextVertex> vertices = DrawScreen(100.0f, 50.0f, "A");
    ASSERT_EQ(6u, vertices.size());
    const float* rect = pFont->glyphRects['A' - 32];
    // The quad starts a margin to the left of the pen, so the glyph's inner part begins at x =
    // 100. The half pixel is Direct3D 9's offset between pixel centres and texel centres. For 'A'
    // the edges are 97.5 and 107.5 across, 49.5 and 65.5 down.
    const float left = 100.0f - MARGIN - 0.5f, top = 50.0f - 0.5f;
    const float right = left + CellWidth('A'), bottom = top + CELL_HEIGHT;
    const struct
    {
        // Both triangles run clockwise on the screen, so both survive the D3DCULL_CCW the font
        // draws with. Swapping two corners of one of them would make half of each glyph vanish.
        float x, y, tu, tv;
    } expected[6] = {
        {left, bottom, rect[0], rect[3]},  {left, top, rect[0], rect[1]},
        {right, bottom, rect[2], rect[3]}, {right, top, rect[2], rect[1]},
        {right, bottom, rect[2], rect[3]}, {left, top, rect[0], rect[1]},
    };
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i + 1);
        EXPECT_FLOAT_EQ(expected[i].x, vertices[i].x);
        EXPECT_FLOAT_EQ(expected[i].y, vertices[i].y);
        EXPECT_FLOAT_EQ(0.9f, vertices[i].z);
        EXPECT_FLOAT_EQ(1.0f, vertices[i].rhw);
        EXPECT_EQ(COLOUR, vertices[i].colour);
        EXPECT_FLOAT_EQ(expected[i].tu, vertices[i].tu);
        EXPECT_FLOAT_EQ(expected[i].tv, vertices[i].tv);
    }
    EXPECT_EQ(std::vector<UINT>{2}, DrawnTriangleCounts());
}

// A batch holds 50 glyphs, 300 vertices. The fiftieth draws it and locks again at once, so a text
// of exactly 50 ends with an empty second lock and no second draw; 51 leave one glyph, two
// triangles, for the draw after the loop.
TEST_F(FontTextDrawingTest, FiftyGlyphsMakeAFullBatchDrawnInsideTheLoop)
{
    struct Case
    {
        int glyphs;
        // The last space then comes after the batch is full, and must not bring about a draw of
        // its own.
        bool spaced; // a space after every glyph
        std::vector<UINT> draws;
        std::vector<std::string> sequence;
    } cases[] = {
        {0, false, {}, {"Lock", "Unlock"}},
        {1, false, {2}, {"Lock", "Unlock", "DrawPrimitive"}},
        {49, false, {98}, {"Lock", "Unlock", "DrawPrimitive"}},
        {50, false, {100}, {"Lock", "Unlock", "DrawPrimitive", "Lock", "Unlock"}},
        {50, true, {100}, {"Lock", "Unlock", "DrawPrimitive", "Lock", "Unlock"}},
        {51, false, {100, 2}, {"Lock", "Unlock", "DrawPrimitive", "Lock", "Unlock", "DrawPrimitive"}},
        {101,
         false,
         {100, 100, 2},
         {"Lock", "Unlock", "DrawPrimitive", "Lock", "Unlock", "DrawPrimitive", "Lock", "Unlock",
          "DrawPrimitive"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.glyphs << (c.spaced ? " spaced" : "") << " glyphs");
        FakeLog().Clear();
        drawn.clear();
        std::string strText;
        for (int i = 0; i < c.glyphs; ++i)
        {
            // Stays within 33 to 122, so each character is drawable and none is a space. Glyph 90
            // starts again at '!'.
            strText += static_cast<char>('!' + i % 90);
            if (c.spaced)
            {
                strText += ' ';
            }
        }
        const std::vector<ScreenTextVertex> vertices = DrawScreen(0.0f, 0.0f, strText.c_str());
        EXPECT_EQ(c.draws, DrawnTriangleCounts());
        EXPECT_EQ(c.sequence, FakeLog().NamesAmong({"Lock", "Unlock", "DrawPrimitive"}));
        for (const FakeCall& lock : FakeLog().Calls("Lock"))
        {
            // Offset and size 0 lock the whole buffer, and D3DLOCK_DISCARD hands out fresh
            // contents, so a batch already submitted is not overwritten while it may still be in
            // use.
            EXPECT_EQ((std::vector<double>{0, 0, D3DLOCK_DISCARD}), lock.args);
        }
        // Every glyph drawn once, in text order, the pen moving on across batches.
        ASSERT_EQ(static_cast<size_t>(6 * c.glyphs), vertices.size());
        // The text starts at x = 0, so the first edge is at -2 - 0.5 = -2.5. The pen is not set
        // back at glyph 50 or 100, which would show a batch that started again at the left.
        float pen = -static_cast<float>(MARGIN) - 0.5f;
        for (int i = 0; i < c.glyphs; ++i)
        {
            // Has to follow the same formula as the loop that built the text.
            const int code = '!' + i % 90;
            ASSERT_FLOAT_EQ(pen, QuadLeft(vertices, i)) << "glyph " << i;
            pen += Advance(code) + (c.spaced ? Advance(' ') : 0.0f);
        }
    }
}

TEST_F(FontTextDrawingTest, SpacesAdvanceWithoutTriangles)
{
    const std::vector<ScreenTextVertex> vertices = DrawScreen(100.0f, 50.0f, "A  B");
    ASSERT_EQ(12u, vertices.size());
    // From 97.5 the pen goes 6 for 'A' and 8 for each space, so B's quad starts at 119.5.
    EXPECT_FLOAT_EQ(QuadLeft(vertices, 0) + Advance('A') + 2 * Advance(' '), QuadLeft(vertices, 1));
    EXPECT_EQ(std::vector<UINT>{4}, DrawnTriangleCounts());
}

TEST_F(FontTextDrawingTest, ControlCharactersAndBytesAbove126NeitherDrawNorAdvance)
{
    const std::vector<ScreenTextVertex> reference = DrawScreen(100.0f, 50.0f, "AB");
    // The literals are split because B is a hexadecimal digit: "\x7fB" would be read as a single
    // escape. Bytes from 0x80 up are negative where char is signed, so they also try the lower end
    // of the range check.
    for (const char* strText : {"A\tB", "A\rB",
                                "A\x7f"
                                "B",
                                "A\x80"
                                "B",
                                "A\xff"
                                "B",
                                "\x01"
                                "A\x1f"
                                "B\x7f"})
    {
        SCOPED_TRACE(::testing::PrintToString(std::string(strText)));
        drawn.clear();
        FakeLog().Clear();
        const std::vector<ScreenTextVertex> vertices = DrawScreen(100.0f, 50.0f, strText);
        ASSERT_EQ(reference.size(), vertices.size());
        // The whole vertices are compared, positions included, so a byte that moved the pen
        // without drawing would show in B's place.
        EXPECT_EQ(0, memcmp(reference.data(), vertices.data(), reference.size() * sizeof(ScreenTextVertex)));
    }
}

TEST_F(FontTextDrawingTest, LineFeedReturnsToTheFirstLinesStart)
{
    struct Case
    {
        const char* name;
        DWORD flags;
        // Each later line goes back to this edge and is not centred on its own. Centred in x, the
        // first line is 6 + 7 = 13 wide, which gives (640 - 13) / 2 - 2.5 = 311; the second line,
        // 36 wide, would have given 299.5.
        float lineStart; // left edge of the first glyph's quad as written
        float top;
    } cases[] = {
        {"placed", 0, 100.0f - MARGIN - 0.5f, 50.0f - 0.5f},
        {"centred in x", TEXT_CENTER_X, (VIEWPORT_WIDTH - Advance('A') - Advance('B')) / 2.0f - MARGIN - 0.5f,
         50.0f - 0.5f},
        {"centred in y", TEXT_CENTER_Y, 100.0f - MARGIN - 0.5f,
         (VIEWPORT_HEIGHT - CELL_HEIGHT) / 2.0f - 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        drawn.clear();
        // Only the first line is measured for centring; the second is wider.
        const std::vector<ScreenTextVertex> vertices = DrawScreen(100.0f, 50.0f, "AB\nCDEFG\n\nH", c.flags);
        ASSERT_EQ(8u * 6, vertices.size());
        EXPECT_FLOAT_EQ(c.lineStart, QuadLeft(vertices, 0));
        EXPECT_FLOAT_EQ(c.top, QuadTop(vertices, 0));
        EXPECT_FLOAT_EQ(c.lineStart, QuadLeft(vertices, 2)); // C
        EXPECT_FLOAT_EQ(c.top + CELL_HEIGHT, QuadTop(vertices, 2));
        EXPECT_FLOAT_EQ(c.lineStart + Advance('C'), QuadLeft(vertices, 3));
        EXPECT_FLOAT_EQ(c.lineStart, QuadLeft(vertices, 7)); // H, after an empty line
        // Three line feeds lie before H, and the empty line counts in full: 3 * 16 = 48 pixels
        // down.
        EXPECT_FLOAT_EQ(c.top + 3 * CELL_HEIGHT, QuadTop(vertices, 7));
    }
}

TEST_F(FontTextDrawingTest, AReducedFontIsMagnifiedButLinesKeepTheirHeight)
{
    // The atlas is at half size, so quads are drawn at twice their cell. The margins are taken off
    // unscaled: B starts at 97.5 + 20 - 4 = 113.5. C's line starts only 16 lower, inside the 32
    // pixels of A's quad.
    pFont->textScale = 0.5f;
    const std::vector<ScreenTextVertex> vertices = DrawScreen(100.0f, 50.0f, "AB\nC");
    ASSERT_EQ(18u, vertices.size());
    const float left = 100.0f - MARGIN - 0.5f;
    EXPECT_FLOAT_EQ(left, QuadLeft(vertices, 0));
    EXPECT_FLOAT_EQ(left + 2 * CellWidth('A'), vertices[2].x);      // the quad is twice as wide
    EXPECT_FLOAT_EQ(50.0f - 0.5f + 2 * CELL_HEIGHT, vertices[0].y); // and twice as high
    EXPECT_FLOAT_EQ(left + 2 * CellWidth('A') - 2 * MARGIN, QuadLeft(vertices, 1));
    EXPECT_FLOAT_EQ(50.0f - 0.5f + CELL_HEIGHT, QuadTop(vertices, 2)); // one unscaled line down
}

TEST_F(FontTextDrawingTest, SwitchesStateOnceAroundTheDrawing)
{
    // The long text has 55 glyphs, so it takes two batches; the counts below show that the states
    // are still switched once for the text and not once for each batch.
    for (const char* strText :
         {"", "A", "The quick brown fox jumps over the lazy dog and on and on and on\nand on"})
    {
        SCOPED_TRACE(strText);
        FakeLog().Clear();
        drawn.clear();
        DrawScreen(10.0f, 10.0f, strText, TEXT_CENTER_X | TEXT_CENTER_Y);
        const void* pSaved = pFont->savedState;
        const void* pDraw = pFont->drawState;
        const std::vector<FakeCall>& calls = FakeLog().calls;
        ASSERT_GE(calls.size(), 5u);
        // The capture has to come before the font's own block is applied, or the saved block would
        // hold the font's states and the caller's would be lost.
        EXPECT_EQ("Capture", calls[0].name);
        EXPECT_EQ(pSaved, calls[0].target);
        EXPECT_EQ("Apply", calls[1].name);
        EXPECT_EQ(pDraw, calls[1].target);
        EXPECT_EQ("SetFVF", calls[2].name);
        EXPECT_EQ(std::vector<double>{SCREEN_TEXT_FVF}, calls[2].args);
        EXPECT_EQ("SetPixelShader", calls[3].name);
        EXPECT_EQ(std::vector<const void*>{nullptr}, calls[3].objects);
        EXPECT_EQ("SetStreamSource", calls[4].name);
        EXPECT_EQ((std::vector<double>{0, 0, 28}), calls[4].args);
        EXPECT_EQ(static_cast<const void*>(pFont->vertexBuffer), calls[4].objects.at(0));
        EXPECT_EQ("Apply", calls.back().name);
        // The restoring Apply is the very last call, so nothing the font sets can outlive it.
        EXPECT_EQ(pSaved, calls.back().target);
        EXPECT_EQ(1, FakeLog().Count("Capture"));
        EXPECT_EQ(2, FakeLog().Count("Apply"));
        // The viewport is needed for centring only, and asking once serves both axes.
        EXPECT_LE(FakeLog().Count("GetViewport"), 1);
    }
}

TEST_F(FontTextDrawingTest, EmptyTextLocksOnceAndDrawsNothing)
{
    // The buffer is locked before the text is looked at, so even an empty one costs a lock and its
    // unlock; with no triangles counted the draw is left out.
    DrawScreen(0.0f, 0.0f, "");
    EXPECT_EQ((std::vector<std::string>{"Capture", "Apply", "Lock", "Unlock", "Apply"}),
              FakeLog().NamesAmong({"Capture", "Apply", "Lock", "Unlock", "DrawPrimitive"}));
}

TEST_F(FontTextDrawingTest, PutsTheCallersStatesBackIncludingTheFilters)
{
    // The four values differ from those the font draws with, so a state that was not put back
    // cannot pass by chance. The second round of the loop also relies on the first having restored
    // them.
    pDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    pDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC);
    pDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_ANISOTROPIC);
    for (DWORD dwFlags : {static_cast<DWORD>(0), static_cast<DWORD>(TEXT_FILTERED)})
    {
        SCOPED_TRACE(dwFlags);
        DrawScreen(0.0f, 0.0f, "Ab", dwFlags);
        EXPECT_EQ((dwFlags & TEXT_FILTERED) ? static_cast<DWORD>(D3DTEXF_LINEAR)
                                            : static_cast<DWORD>(D3DTEXF_POINT),
                  samplerMinDuringDraw);
        EXPECT_EQ(static_cast<DWORD>(D3DZB_FALSE), zEnableDuringDraw);
        EXPECT_EQ(static_cast<DWORD>(D3DCULL_CCW), cullModeDuringDraw);
        EXPECT_EQ(static_cast<DWORD>(D3DZB_TRUE), pDevice->RenderState(D3DRS_ZENABLE));
        EXPECT_EQ(static_cast<DWORD>(D3DCULL_CW), pDevice->RenderState(D3DRS_CULLMODE));
        EXPECT_EQ(static_cast<DWORD>(D3DTEXF_ANISOTROPIC), pDevice->SamplerState(0, D3DSAMP_MINFILTER));
        EXPECT_EQ(static_cast<DWORD>(D3DTEXF_ANISOTROPIC), pDevice->SamplerState(0, D3DSAMP_MAGFILTER));
    }
}

TEST_F(FontTextDrawingTest, WithoutADeviceNothingIsTouched)
{
    pFont->FreeVolatileResources();
    pFont->device = NULL;
    FakeLog().Clear();
    SIZE size = {};
    EXPECT_EQ(E_FAIL, pFont->DrawScreenText(0.0f, 0.0f, COLOUR, "A", 0));
    EXPECT_EQ(E_FAIL, pFont->DrawViewportText(0.0f, 0.0f, 0.5f, 0.1f, 0.1f, COLOUR, "A", 0));
    EXPECT_EQ(E_FAIL, pFont->DrawWorldText("A", 0));
    // Measuring needs the glyph table alone, so it works with no device, unlike the three ways of
    // drawing.
    EXPECT_EQ(S_OK, pFont->MeasureText("A", &size));
    EXPECT_EQ(0u, FakeLog().calls.size()) << FakeLog().Dump();
}

TEST_F(FontTextDrawingTest, MissingBufferOrBlocksTouchNothing)
{
    struct Case
    {
        const char* name;
        // Pointers to members, so that one loop can take away a different resource each time;
        // nullptr leaves that kind in place. The resources are rebuilt for each case, so just one
        // is missing.
        IDirect3DVertexBuffer9* CTextureFont::*buffer;
        IDirect3DStateBlock9* CTextureFont::*block;
    } cases[] = {
        {"no vertex buffer", &CTextureFont::vertexBuffer, nullptr},
        {"no saved state", nullptr, &CTextureFont::savedState},
        {"no draw state", nullptr, &CTextureFont::drawState},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        pFont->FreeVolatileResources();
        ASSERT_EQ(S_OK, pFont->BuildVolatileResources());
        if (c.buffer)
        {
            (pFont->*c.buffer)->Release();
            // Set to NULL after the release, so that the font sees it as missing and does not
            // release it a second time.
            pFont->*c.buffer = NULL;
        }
        if (c.block)
        {
            (pFont->*c.block)->Release();
            pFont->*c.block = NULL;
        }
        FakeLog().Clear();
        EXPECT_EQ(E_FAIL, pFont->DrawScreenText(0.0f, 0.0f, COLOUR, "A", 0));
        EXPECT_EQ(E_FAIL, pFont->DrawViewportText(0.0f, 0.0f, 0.5f, 0.1f, 0.1f, COLOUR, "A", 0));
        EXPECT_EQ(E_FAIL, pFont->DrawWorldText("A", 0));
        EXPECT_EQ(0u, FakeLog().calls.size()) << FakeLog().Dump();
    }
    // And after the volatile resources are freed, as before a reset.
    pFont->FreeVolatileResources();
    FakeLog().Clear();
    EXPECT_EQ(E_FAIL, pFont->DrawScreenText(0.0f, 0.0f, COLOUR, "A", 0));
    EXPECT_EQ(0u, FakeLog().calls.size());
    // The buffer this pointed to went with the first FreeVolatileResources. No draw happens in
    // this test, so the hook never reads it.
    pBuffer = NULL;
}

TEST_F(FontTextDrawingTest, ANullTextTouchesNothing)
{
    // The device and the resources are all in place here, so it is the text alone that is refused,
    // before even the state capture.
    EXPECT_EQ(E_FAIL, pFont->DrawScreenText(0.0f, 0.0f, COLOUR, NULL, 0));
    EXPECT_EQ(E_FAIL, pFont->DrawViewportText(0.0f, 0.0f, 0.5f, 0.1f, 0.1f, COLOUR, NULL, 0));
    EXPECT_EQ(E_FAIL, pFont->DrawWorldText(NULL, 0));
    EXPECT_EQ(0u, FakeLog().calls.size());
}

TEST_F(FontTextDrawingTest, AFailedLockWritesNoVertexAndStopsTheText)
{
    struct Case
    {
        const char* name;
        // Counted from 1. Of the 60 glyphs 50 fill the first batch, so the second lock is the one
        // made inside the loop, after a draw and an unlock that succeeded. A lock that failed gets
        // no unlock.
        int failingLock;
        std::vector<UINT> draws;
        int unlocks;
    } cases[] = {
        {"first lock", 1, {}, 0},
        {"lock after the first batch", 2, {100}, 1},
    };
    const std::string strText(60, 'W');
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClearFailures();
        FakeLog().Clear();
        drawn.clear();
        // A pattern over the whole buffer, so that any byte written without a lock can be told
        // from one left alone.
        memset(pBuffer->bytes.data(), 0xCD, pBuffer->bytes.size());
        FailCall("Lock", D3DERR_INVALIDCALL, c.failingLock);
        EXPECT_EQ(D3DERR_INVALIDCALL, pFont->DrawScreenText(0.0f, 0.0f, COLOUR, strText.c_str(), 0));
        EXPECT_EQ(c.draws, DrawnTriangleCounts());
        EXPECT_EQ(c.unlocks, FakeLog().Count("Unlock"));
        // Nothing past the drawn batches was written.
        const size_t written = drawn.empty() ? 0 : drawn[0].size();
        for (size_t i = written; i < pBuffer->bytes.size(); ++i)
        {
            ASSERT_EQ(0xCD, pBuffer->bytes[i]) << "byte " << i;
        }
        // The caller's state still comes back.
        EXPECT_EQ(2, FakeLog().Count("Apply"));
        EXPECT_EQ(static_cast<const void*>(pFont->savedState), FakeLog().Last("Apply")->target);
    }
    ClearFailures();
}

TEST_F(FontTextDrawingTest, ViewportTextFollowsTheViewportAndTheCallersDepth)
{
    // kx = 480 x 0.05 / 16 = 1.5 and ky = 480 x 0.1 / 16 = 3.
    const float kx = 1.5f, ky = 3.0f;
    drawnStride = sizeof(ScreenTextVertex);
    ASSERT_EQ(S_OK, pFont->DrawViewportText(-0.5f, 0.25f, 0.3f, 0.05f, 0.1f, COLOUR, "AB\nC", 0));
    const std::vector<ScreenTextVertex> vertices = DrawnVertices<ScreenTextVertex>();
    ASSERT_EQ(18u, vertices.size());
    // Positions run from -1 to 1 across the viewport, with y downwards: x = -0.5 is pixel 160 and
    // y = 0.25 is pixel 300. The margin is scaled along with the glyph, so the edge lies at 160 -
    // 3 = 157 before the half pixel.
    const float left = 0.5f * VIEWPORT_WIDTH / 2 - MARGIN * kx;
    const float top = 1.25f * VIEWPORT_HEIGHT / 2;
    EXPECT_FLOAT_EQ(left - 0.5f, QuadLeft(vertices, 0));
    EXPECT_FLOAT_EQ(top - 0.5f, QuadTop(vertices, 0));
    // The sizes are fractions of the viewport's height in both directions, so the glyphs keep
    // their proportions when only the width changes. A's right edge is 157 + 10 * 1.5 - 0.5 =
    // 171.5.
    EXPECT_FLOAT_EQ(left + CellWidth('A') * kx - 0.5f, vertices[2].x);
    EXPECT_FLOAT_EQ(top + CELL_HEIGHT * ky - 0.5f, vertices[0].y);
    EXPECT_FLOAT_EQ(left + Advance('A') * kx - 0.5f, QuadLeft(vertices, 1));
    EXPECT_FLOAT_EQ(left - 0.5f, QuadLeft(vertices, 2));
    EXPECT_FLOAT_EQ(top + VIEWPORT_HEIGHT * 0.1f - 0.5f, QuadTop(vertices, 2));
    for (const ScreenTextVertex& vertex : vertices)
    {
        EXPECT_FLOAT_EQ(0.3f, vertex.z);
        EXPECT_FLOAT_EQ(1.0f, vertex.rhw);
        EXPECT_EQ(COLOUR, vertex.colour);
    }
}

TEST_F(FontTextDrawingTest, ViewportTextCentres)
{
    const float kx = 1.5f;
    drawnStride = sizeof(ScreenTextVertex);
    // The 0.7 for x and y plays no part once both axes are centred.
    ASSERT_EQ(S_OK, pFont->DrawViewportText(0.7f, 0.7f, 0.3f, 0.05f, 0.1f, COLOUR, "AB\nCDEFG",
                                            TEXT_CENTER_X | TEXT_CENTER_Y));
    const std::vector<ScreenTextVertex> vertices = DrawnVertices<ScreenTextVertex>();
    ASSERT_EQ(7u * 6, vertices.size());
    const float lineWidth = (Advance('A') + Advance('B')) * kx;
    const float x = -lineWidth / VIEWPORT_WIDTH;
    const float y = -CELL_HEIGHT / VIEWPORT_HEIGHT;
    // The first line is 13 * 1.5 = 19.5 pixels wide, so it begins at 320 - 9.75 = 310.25, and its
    // quad, less margin and half pixel, at 306.75.
    EXPECT_FLOAT_EQ((x + 1.0f) * VIEWPORT_WIDTH / 2 - MARGIN * kx - 0.5f, QuadLeft(vertices, 0));
    EXPECT_FLOAT_EQ((y + 1.0f) * VIEWPORT_HEIGHT / 2 - 0.5f, QuadTop(vertices, 0));
    EXPECT_FLOAT_EQ(QuadLeft(vertices, 0), QuadLeft(vertices, 2));
}

TEST_F(FontTextDrawingTest, WorldTextIsTenTexelsAUnitWithYUp)
{
    pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    FakeLog().Clear();
    drawnStride = sizeof(WorldTextVertex);
    ASSERT_EQ(S_OK, pFont->DrawWorldText("AB\nC", 0));
    EXPECT_TRUE(FakeLog().Contains("SetFVF", {WORLD_TEXT_FVF}));
    EXPECT_TRUE(FakeLog().Contains("SetStreamSource", {0, 0, 32}));
    EXPECT_EQ(static_cast<DWORD>(D3DCULL_CCW), cullModeDuringDraw);
    const std::vector<WorldTextVertex> vertices = DrawnVertices<WorldTextVertex>();
    ASSERT_EQ(18u, vertices.size());
    const float* rect = pFont->glyphRects['A' - 32];
    // Ten texels make one unit, so A's quad is 1 wide and 1.6 high and starts at -0.2. There is no
    // half-pixel shift, since these are world coordinates.
    const float x = -static_cast<float>(MARGIN) / 10.0f, w = CellWidth('A') / 10.0f, h = CELL_HEIGHT / 10.0f;
    const struct
    {
        float x, y, tu, tv;
    } expected[6] = {
        {x, 0.0f, rect[0], rect[3]},  {x, h, rect[0], rect[1]},        {x + w, 0.0f, rect[2], rect[3]},
        {x + w, h, rect[2], rect[1]}, {x + w, 0.0f, rect[2], rect[3]}, {x, h, rect[0], rect[1]},
    };
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i + 1);
        EXPECT_FLOAT_EQ(expected[i].x, vertices[i].x);
        EXPECT_FLOAT_EQ(expected[i].y, vertices[i].y);
        EXPECT_FLOAT_EQ(0.0f, vertices[i].z);
        EXPECT_FLOAT_EQ(0.0f, vertices[i].nx);
        EXPECT_FLOAT_EQ(0.0f, vertices[i].ny);
        EXPECT_FLOAT_EQ(-1.0f, vertices[i].nz);
        EXPECT_FLOAT_EQ(expected[i].tu, vertices[i].tu);
        EXPECT_FLOAT_EQ(expected[i].tv, vertices[i].tv);
    }
    EXPECT_FLOAT_EQ(x + Advance('A') / 10.0f, vertices[6].x); // B
    EXPECT_FLOAT_EQ(x, vertices[12].x);                       // C, one line lower
    // The first line stands on y = 0 and y grows upwards, so the next line's lower edge is at
    // -1.6.
    EXPECT_FLOAT_EQ(-CELL_HEIGHT / 10.0f, vertices[12].y);
    EXPECT_EQ(static_cast<DWORD>(D3DCULL_CW), pDevice->RenderState(D3DRS_CULLMODE));
}

TEST_F(FontTextDrawingTest, WorldTextCentresOnTheOriginAndCanShowBothSides)
{
    pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    drawnStride = sizeof(WorldTextVertex);
    ASSERT_EQ(S_OK, pFont->DrawWorldText("AB\nCDEFG", TEXT_CENTER_X | TEXT_CENTER_Y | TEXT_TWO_SIDED));
    // TEXT_TWO_SIDED turns culling off for the draw only; the caller's mode is back afterwards.
    EXPECT_EQ(static_cast<DWORD>(D3DCULL_NONE), cullModeDuringDraw);
    EXPECT_EQ(static_cast<DWORD>(D3DCULL_CW), pDevice->RenderState(D3DRS_CULLMODE));
    SIZE size = {};
    ASSERT_EQ(S_OK, pFont->MeasureText("AB\nCDEFG", &size));
    const std::vector<WorldTextVertex> vertices = DrawnVertices<WorldTextVertex>();
    ASSERT_EQ(7u * 6, vertices.size());
    // World text is centred by its widest line, CDEFG with 36 texels, where screen text goes by
    // its first: -3.6 / 2 - 0.2 = -2.
    EXPECT_FLOAT_EQ(-(size.cx / 10.0f) / 2.0f - MARGIN / 10.0f, vertices[0].x);
    EXPECT_FLOAT_EQ(-(size.cy / 10.0f) / 2.0f, vertices[0].y);
}

TEST_F(FontTextDrawingTest, MeasureTextGivesTheWidestLineAndAllLinesInTexels)
{
    struct Case
    {
        const char* text;
        float width;
        float height;
    } cases[] = {
        {"", 0.0f, CELL_HEIGHT},
        {"AB", Advance('A') + Advance('B'), CELL_HEIGHT},
        {"A B\t\x80", Advance('A') + Advance(' ') + Advance('B'), CELL_HEIGHT},
        {"AB\nCDEFG\n", Advance('C') + Advance('D') + Advance('E') + Advance('F') + Advance('G'),
         3 * CELL_HEIGHT},
        {"CDEFG\nAB", Advance('C') + Advance('D') + Advance('E') + Advance('F') + Advance('G'),
         2 * CELL_HEIGHT},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.text)));
        SIZE size = {};
        ASSERT_EQ(S_OK, pFont->MeasureText(c.text, &size));
        EXPECT_EQ(static_cast<LONG>(c.width), size.cx);
        EXPECT_EQ(static_cast<LONG>(c.height), size.cy);
    }
    // textScale plays no part in a measure.
    pFont->textScale = 0.5f;
    SIZE size = {};
    ASSERT_EQ(S_OK, pFont->MeasureText("AB", &size));
    EXPECT_EQ(static_cast<LONG>(Advance('A') + Advance('B')), size.cx);

    // Values a measure would not give by chance, to show that a refused call leaves the caller's
    // size as it was.
    SIZE untouched = {123, 456};
    EXPECT_EQ(E_FAIL, pFont->MeasureText(NULL, &untouched));
    EXPECT_EQ(123, untouched.cx);
    EXPECT_EQ(456, untouched.cy);
    EXPECT_EQ(E_FAIL, pFont->MeasureText("AB", NULL));
}

} // namespace
