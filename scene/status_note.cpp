// A note shortened in its middle: the longest one that fits is found by
// halving the count of characters kept, since each one more can only widen
// the text.
#include "scene/status_note.h"

#include <stdio.h>
#include <string.h>

const char* const NOTE_ELLIPSIS = "...";

namespace
{

bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

size_t CharacterCount(const char* strText)
{
    size_t nCount = 0;
    for (const char* p = strText; *p; ++p)
    {
        nCount += IsContinuationByte(*p) ? 0 : 1;
    }
    return nCount;
}

// The byte where character nCharacter begins (the text's end past its last).
size_t ByteOfCharacter(const char* strText, size_t nCharacter)
{
    size_t nByte = 0;
    for (size_t nSeen = 0; strText[nByte]; ++nByte)
    {
        if (!IsContinuationByte(strText[nByte]) && nSeen++ == nCharacter)
        {
            return nByte;
        }
    }
    return nByte;
}

// The first ceil(kept / 2) and the last floor(kept / 2) characters of a
// text of nCharacters, with the ellipsis between them.
void FormatKept(const char* strText, size_t nCharacters, size_t kept, char* strShort, size_t shortSize)
{
    const size_t headEnd = ByteOfCharacter(strText, (kept + 1) / 2);
    const size_t tailStart = ByteOfCharacter(strText, nCharacters - kept / 2);
    snprintf(strShort, shortSize, "%.*s%s%s", static_cast<int>(headEnd), strText, NOTE_ELLIPSIS,
             strText + tailStart);
}

} // namespace

void ShortenInMiddle(const char* strText, int maxWidth, TextWidthFunction measure, void* pContext,
                     char* strShort, size_t shortSize)
{
    if (shortSize == 0)
    {
        return;
    }
    if (measure(strText, pContext) <= maxWidth)
    {
        snprintf(strShort, shortSize, "%s", strText);
        return;
    }
    const size_t nCharacters = CharacterCount(strText);
    // The widest count known to fit, and the narrowest known not to: the
    // whole text does not.
    size_t fits = 0;
    size_t fitsNot = nCharacters;
    FormatKept(strText, nCharacters, 0, strShort, shortSize);
    if (measure(strShort, pContext) > maxWidth)
    {
        strShort[0] = '\0';
        return;
    }
    while (fitsNot - fits > 1)
    {
        const size_t kept = fits + (fitsNot - fits) / 2;
        FormatKept(strText, nCharacters, kept, strShort, shortSize);
        if (measure(strShort, pContext) <= maxWidth)
        {
            fits = kept;
        }
        else
        {
            fitsNot = kept;
        }
    }
    FormatKept(strText, nCharacters, fits, strShort, shortSize);
}
