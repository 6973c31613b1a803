// The one reading of a text that drawing and measuring share: a line feed
// starts the next line, a byte without a glyph is skipped, a blank advances
// the pen and every other code is a glyph.
#pragma once

#include "font/text_batch.h"
#include "font/texture_font.h"

// Calls onLineFeed() at every line feed and onCode(code) for every code from
// the blank to 126; either returns false to end the walk there.
template <typename OnLineFeed, typename OnCode>
void WalkText(const char* strText, OnLineFeed onLineFeed, OnCode onCode)
{
    for (const unsigned char* pChar = reinterpret_cast<const unsigned char*>(strText); *pChar != '\0';
         ++pChar)
    {
        const unsigned char code = *pChar;
        if (code == '\n')
        {
            if (!onLineFeed())
            {
                return;
            }
            continue;
        }
        if (IsDrawableCode(code) && !onCode(code))
        {
            return;
        }
    }
}

// A glyph's cell in the units of the drawing routine.
struct GlyphCell
{
    float w;
    float h;
};

// Where a drawing routine starts its pen (the first cell's corner, a margin
// left of the glyph), how far a line feed moves it in y, and how much each
// cell overlaps the next (the two margins between neighbouring glyphs).
struct TextPen
{
    float x;
    float y;
    float lineStep;
    float overlap;
};

// The width of the text's first line; cellOf(code) gives each cell.
template <typename CellOf> float FirstLineWidth(const char* strText, float overlap, CellOf cellOf)
{
    float lineWidth = 0.0f;
    WalkText(
        strText, [] { return false; },
        [&](unsigned char code) {
            lineWidth += cellOf(code).w - overlap;
            return true;
        });
    return lineWidth;
}

// Draws the text as quads of Vertex through the font's vertex buffer, fifty
// glyphs a batch: writeQuad(pQuad, x, y, cell, code) fills the six vertices
// of each glyph at the pen; a line feed puts the pen back to pen.x. A failed
// lock ends the text there and its code is returned.
template <typename Vertex, typename CellOf, typename WriteQuad>
HRESULT DrawTextQuads(IDirect3DDevice9* pDevice, IDirect3DVertexBuffer9* pBuffer, const char* strText,
                      const TextPen& pen, CellOf cellOf, WriteQuad writeQuad)
{
    float x = pen.x;
    float y = pen.y;
    CTextBatch batch(pDevice, pBuffer, sizeof(Vertex));
    batch.Open();
    WalkText(
        strText,
        [&] {
            x = pen.x;
            y = y + pen.lineStep;
            return true;
        },
        [&](unsigned char code) {
            const GlyphCell cell = cellOf(code);
            if (code != ' ')
            {
                Vertex* pQuad = static_cast<Vertex*>(batch.NextGlyph());
                if (!pQuad)
                {
                    return false;
                }
                writeQuad(pQuad, x, y, cell, code);
                batch.GlyphWritten();
            }
            x = x + cell.w - pen.overlap;
            return true;
        });
    return batch.Close();
}
