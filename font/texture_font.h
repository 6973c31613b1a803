// The overlay font: the printable ASCII glyphs of one typeface painted once
// per device into a texture, and text drawn as textured quads cut out of it.
#pragma once

#include <d3d9.h>
#include <windows.h>

enum : DWORD
{
    FONT_STYLE_BOLD = 0x1,
    FONT_STYLE_ITALIC = 0x2,
    FONT_STYLE_DEPTH_TEST = 0x4,
};

// Draw flags, the last argument of every drawing operation.
enum : DWORD
{
    TEXT_CENTER_X = 0x1,
    TEXT_CENTER_Y = 0x2,
    TEXT_TWO_SIDED = 0x4,
    TEXT_FILTERED = 0x8,
};

// Text placed in render-target pixels.
struct ScreenTextVertex
{
    float x, y, z;
    float rhw;
    DWORD colour;
    float tu, tv;
};

// Text placed in world units, facing -z.
struct WorldTextVertex
{
    float x, y, z;
    float nx, ny, nz;
    float tu, tv;
};

const DWORD SCREEN_TEXT_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
const DWORD WORLD_TEXT_FVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

// The glyph table covers codes 32 to 127; 127 is never filled or read.
const int FIRST_GLYPH_CODE = 32;
const int LAST_DRAWABLE_CODE = 126;
const int GLYPH_TABLE_SIZE = 96;
const size_t FACE_NAME_SIZE = 80;

// Six vertices a glyph, fifty glyphs a batch.
const UINT TEXT_VERTICES_PER_GLYPH = 6;
const UINT TEXT_BATCH_VERTICES = 300;
const UINT TEXT_VERTEX_BUFFER_BYTES = TEXT_BATCH_VERTICES * sizeof(WorldTextVertex);

// One texel of the A4R4G4B4 atlas from one pixel of the white-on-black
// painting: the blue byte's upper four bits become the alpha nibble.
inline WORD AtlasTexelFromPixel(DWORD dwPixel)
{
    const WORD coverage = static_cast<WORD>((dwPixel & 0xFF) >> 4);
    return coverage > 0 ? static_cast<WORD>((coverage << 12) | 0x0FFF) : static_cast<WORD>(0x0000);
}

class CTextureFont
{
public:
    CTextureFont(const char* pFaceName, DWORD dwPointSize, DWORD dwStyleFlags);
    ~CTextureFont();
    CTextureFont(const CTextureFont&) = delete;
    CTextureFont& operator=(const CTextureFont&) = delete;

    // The atlas, once per device (glyph_atlas.cpp).
    HRESULT BuildDeviceResources(IDirect3DDevice9* pDevice);
    HRESULT FreeDeviceResources();

    // The vertex buffer and the state blocks, around every reset
    // (font_resources.cpp).
    HRESULT BuildVolatileResources();
    HRESULT FreeVolatileResources();

    // Drawing, inside the caller's scene (text_drawing.cpp, world_text.cpp).
    HRESULT DrawScreenText(float x, float y, DWORD dwColor, const char* strText, DWORD dwFlags);
    HRESULT DrawViewportText(float x, float y, float z, float widthScale, float heightScale, DWORD dwColor,
                             const char* strText, DWORD dwFlags);
    HRESULT DrawWorldText(const char* strText, DWORD dwFlags);
    HRESULT MeasureText(const char* strText, SIZE* pSize);

    // Steps of the atlas build, open to tests.
    HRESULT MakeGdiFont(HDC hDC, HFONT* phFont);
    HRESULT LayOutGlyphs(HDC hDC, BOOL measureOnly);

    // Fields, in declaration order.
    char faceName[FACE_NAME_SIZE];
    DWORD pointSize;
    DWORD styleFlags;
    IDirect3DDevice9* device; // borrowed
    IDirect3DTexture9* atlas;
    IDirect3DVertexBuffer9* vertexBuffer;
    DWORD atlasWidth;
    DWORD atlasHeight;
    float textScale;
    float glyphRects[GLYPH_TABLE_SIZE][4]; // left, top, right, bottom in 0..1
    DWORD glyphMargin;
    IDirect3DStateBlock9* savedState;
    IDirect3DStateBlock9* drawState;

private:
    // Drawing needs the device and every volatile resource.
    bool ReadyToDraw() const;
    // Switches the device into text state for one drawing operation.
    void BeginTextState(DWORD dwFvf, UINT stride, DWORD dwFlags);
    void RecordTextState(IDirect3DStateBlock9** ppBlock, BOOL bBlending);
    float CellWidthTexels(int code) const;
    float CellHeightTexels(int code) const;
    float LineHeightTexels() const { return CellHeightTexels(' '); }
};

// A byte of text that draws or advances: codes 32 (space) to 126.
inline bool IsDrawableCode(unsigned char code)
{
    return code >= FIRST_GLYPH_CODE && code <= LAST_DRAWABLE_CODE;
}
