/*
 * Keeps the vertex buffer locked while glyphs are written, and unlocks it for each draw. Calls run
 * Open, then NextGlyph and GlyphWritten in pairs, then Close. A failed lock leaves pVertices NULL,
 * which stops the writing, and its code waits in result until Close.
 */
#include "font/text_batch.h"

#include "font/texture_font.h"

CTextBatch::CTextBatch(IDirect3DDevice9* pDevice, IDirect3DVertexBuffer9* pBuffer, UINT vertexStride)
    : device(pDevice), buffer(pBuffer), stride(vertexStride), pVertices(NULL), triangleCount(0), result(S_OK)
{
}

void CTextBatch::Lock()
{
    void* pLocked = NULL;
    const HRESULT hr = buffer->Lock(0, 0, &pLocked, D3DLOCK_DISCARD);
    if (FAILED(hr))
    {
        result = hr;
        return;
    }
    if (!pLocked)
    {
        buffer->Unlock();
        result = E_FAIL;
        return;
    }
    pVertices = static_cast<BYTE*>(pLocked);
}

void CTextBatch::Open()
{
    triangleCount = 0;
    Lock();
}

void* CTextBatch::NextGlyph()
{
    if (!pVertices)
    {
        return NULL;
    }
    // Three vertices a triangle, all written so far.
    return pVertices + static_cast<size_t>(triangleCount) * 3 * stride;
}

void CTextBatch::GlyphWritten()
{
    triangleCount += 2;
    // Asks whether another glyph would still fit. After 49 glyphs 98 * 3 = 294 does not exceed 300
    // - 6, so one more goes in; after 50 the 300 vertices are drawn.
    if (triangleCount * 3 > TEXT_BATCH_VERTICES - TEXT_VERTICES_PER_GLYPH)
    {
        buffer->Unlock();
        pVertices = NULL;
        device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangleCount);
        triangleCount = 0;
        Lock();
    }
}

HRESULT CTextBatch::Close()
{
    if (pVertices)
    {
        buffer->Unlock();
        pVertices = NULL;
        if (triangleCount > 0)
        {
            device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangleCount);
        }
    }
    triangleCount = 0;
    return result;
}
