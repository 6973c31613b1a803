// Glyph quads gathered in the font's dynamic vertex buffer and drawn fifty
// glyphs at a time.
#pragma once

#include <d3d9.h>

class CTextBatch
{
public:
    CTextBatch(IDirect3DDevice9* pDevice, IDirect3DVertexBuffer9* pBuffer, UINT vertexStride);

    // Locks the whole buffer with discard.
    void Open();
    // Room for the six vertices of the next glyph; NULL once a lock failed,
    // and then the text stops there.
    void* NextGlyph();
    // Counts the glyph just written and draws the batch when it is full.
    void GlyphWritten();
    // Unlocks and draws what is left; the result of the first failed lock,
    // else S_OK.
    HRESULT Close();

private:
    void Lock();

    IDirect3DDevice9* device;
    IDirect3DVertexBuffer9* buffer;
    UINT stride;
    BYTE* pVertices; // NULL while not locked
    UINT triangleCount;
    HRESULT result;
};
