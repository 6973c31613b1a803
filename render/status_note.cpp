// A note shortened in its middle, and lines broken to fit: the longest text
// that fits is found by halving the count of characters kept, since each one
// more can only widen it.
#include "render/status_note.h"

#include <stdio.h>
#include <string.h>
#include <vector>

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

// Appends length bytes of pPart to the text of size textSize; false once
// it is full.
bool Append(char* strText, size_t textSize, size_t* pUsed, const char* pPart, size_t length)
{
    const size_t room = *pUsed + 1 < textSize ? textSize - *pUsed - 1 : 0;
    const size_t taken = length < room ? length : room;
    memcpy(strText + *pUsed, pPart, taken);
    *pUsed += taken;
    strText[*pUsed] = '\0';
    return taken == length;
}

// The width of length bytes of pText, measured through a copy of them.
int WidthOf(const char* pText, size_t length, TextWidthFunction measure, void* pContext,
            std::vector<char>& scratch)
{
    scratch.assign(pText, pText + length);
    scratch.push_back('\0');
    return measure(scratch.data(), pContext);
}

// How many bytes of the line (length bytes, no line feed) go on its first
// row: up to its last blanks that let them fit, else as many whole
// characters as fit, at least one. *pSkip counts the blanks that end the
// row, which the next one does not start with.
size_t RowLength(const char* pLine, size_t length, int maxWidth, TextWidthFunction measure, void* pContext,
                 std::vector<char>& scratch, size_t* pSkip)
{
    *pSkip = 0;
    size_t atBlank = 0;
    for (size_t i = 1; i < length; ++i)
    {
        if (pLine[i] == ' ' && pLine[i - 1] != ' ' &&
            WidthOf(pLine, i, measure, pContext, scratch) <= maxWidth)
        {
            atBlank = i;
        }
    }
    if (atBlank > 0)
    {
        while (atBlank + *pSkip < length && pLine[atBlank + *pSkip] == ' ')
        {
            ++*pSkip;
        }
        return atBlank;
    }
    size_t fits = 0;
    for (size_t i = 1; i <= length; ++i)
    {
        if (i < length && IsContinuationByte(pLine[i]))
        {
            continue;
        }
        if (WidthOf(pLine, i, measure, pContext, scratch) > maxWidth)
        {
            break;
        }
        fits = i;
    }
    if (fits == 0)
    {
        fits = 1;
        while (fits < length && IsContinuationByte(pLine[fits]))
        {
            ++fits;
        }
    }
    return fits;
}

} // namespace

void WrapToWidth(const char* strText, int maxWidth, TextWidthFunction measure, void* pContext,
                 char* strWrapped, size_t wrappedSize)
{
    if (wrappedSize == 0)
    {
        return;
    }
    strWrapped[0] = '\0';
    size_t used = 0;
    std::vector<char> scratch;
    const char* pLine = strText;
    for (;;)
    {
        const char* pEnd = strchr(pLine, '\n');
        size_t length = pEnd ? static_cast<size_t>(pEnd - pLine) : strlen(pLine);
        while (maxWidth > 0 && length > 0 && WidthOf(pLine, length, measure, pContext, scratch) > maxWidth)
        {
            size_t skip = 0;
            const size_t row = RowLength(pLine, length, maxWidth, measure, pContext, scratch, &skip);
            // A last row, of a character too wide for any, or before blanks.
            if (row + skip >= length)
            {
                length = row;
                break;
            }
            if (!Append(strWrapped, wrappedSize, &used, pLine, row) ||
                !Append(strWrapped, wrappedSize, &used, "\n", 1))
            {
                return;
            }
            pLine += row + skip;
            length -= row + skip;
        }
        if (!Append(strWrapped, wrappedSize, &used, pLine, length) || pEnd == NULL ||
            !Append(strWrapped, wrappedSize, &used, "\n", 1))
        {
            return;
        }
        pLine = pEnd + 1;
    }
}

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

void CStatusNote::SetProgress(const char* strProgress)
{
    snprintf(text, sizeof(text), "%s", strProgress ? strProgress : "");
}

void CStatusNote::Show(const char* strNote, DWORD dwNow)
{
    SetProgress(strNote);
    snprintf(last, sizeof(last), "%s", text);
    shownAt = dwNow;
}

void CStatusNote::Expire(DWORD dwNow, bool bJobRunning)
{
    if (!bJobRunning && text[0] != '\0' && dwNow - shownAt >= NOTE_SHOWN_MS)
    {
        text[0] = '\0';
    }
}
