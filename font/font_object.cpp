// The font object itself: its name, size and style, and the glyph metrics
// that every drawing operation reads.
#include "font/texture_font.h"

CTextureFont::CTextureFont(const char* pFaceName, DWORD dwPointSize, DWORD dwStyleFlags)
    : pointSize(dwPointSize), styleFlags(dwStyleFlags), device(NULL), atlas(NULL), vertexBuffer(NULL),
      atlasWidth(0), atlasHeight(0), textScale(1.0f), glyphMargin(0), savedState(NULL), drawState(NULL)
{
    // At most 79 characters survive, so the name always ends in a NUL.
    size_t i = 0;
    for (; pFaceName && i + 1 < FACE_NAME_SIZE && pFaceName[i] != '\0'; ++i)
    {
        faceName[i] = pFaceName[i];
    }
    for (; i < FACE_NAME_SIZE; ++i)
    {
        faceName[i] = '\0';
    }
    ZeroMemory(glyphRects, sizeof(glyphRects));
}

CTextureFont::~CTextureFont()
{
    FreeVolatileResources();
    FreeDeviceResources();
}

float CTextureFont::CellWidthTexels(int code) const
{
    const float* rect = glyphRects[code - FIRST_GLYPH_CODE];
    return (rect[2] - rect[0]) * static_cast<float>(atlasWidth);
}

float CTextureFont::CellHeightTexels(int code) const
{
    const float* rect = glyphRects[code - FIRST_GLYPH_CODE];
    return (rect[3] - rect[1]) * static_cast<float>(atlasHeight);
}

bool CTextureFont::ReadyToDraw() const
{
    return device && vertexBuffer && savedState && drawState;
}
