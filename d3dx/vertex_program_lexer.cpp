/*
 * Cuts one line of assembly text into tokens that point into the text instead of copying it, so
 * the text must outlive them. TokeniseLine picks a token's kind by its first character and lets
 * WordEnd or NumberEnd find where a longer one stops; whether a word means anything is not decided
 * here. Fail and QuoteText also serve the assembler's other error messages.
 */
#include "d3dx/vertex_program_lexer.h"

#include <stdarg.h>
#include <stdio.h>

namespace
{

// Longest quoted text in an error before it is cut.
const UINT QUOTE_LIMIT = 32;

// Taking the carriage return as a space lets text with CR LF line ends through.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The underscore counts as a letter, so "vs_1_1" is one word.
bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// A point inside a word belongs to it only before a digit, so "vs.1.1" is one
// word and "r0.xyz" is a register, a point and a swizzle.
UINT WordEnd(const char* pLine, UINT length, UINT i)
{
    while (i < length)
    {
        const char c = pLine[i];
        const bool bPointBeforeDigit = c == '.' && i + 1 < length && IsDigit(pLine[i + 1]);
        if (!IsLetter(c) && !IsDigit(c) && !bPointBeforeDigit)
        {
            break;
        }
        i++;
    }
    return i;
}

// Takes the longest run without checking that it is a valid number: "1.5.2" is one token, while
// "1e-3" becomes "1e", a minus and "3".
UINT NumberEnd(const char* pLine, UINT length, UINT i)
{
    while (i < length && (IsLetter(pLine[i]) || IsDigit(pLine[i]) || pLine[i] == '.'))
    {
        i++;
    }
    return i;
}

struct PunctuationRow
{
    char character;
    TokenKind kind;
};

const PunctuationRow PUNCTUATION[] = {
    {',', TokenKind::Comma}, {'-', TokenKind::Minus},       {'+', TokenKind::Plus},
    {'.', TokenKind::Point}, {'[', TokenKind::OpenBracket}, {']', TokenKind::CloseBracket},
};

bool FindPunctuation(char c, TokenKind* pKind)
{
    for (const PunctuationRow& row : PUNCTUATION)
    {
        if (row.character == c)
        {
            *pKind = row.kind;
            return true;
        }
    }
    return false;
}

} // namespace

bool Fail(AssemblyError* pError, UINT line, UINT column, const char* strFormat, ...)
{
    pError->line = line;
    pError->column = column;
    va_list args;
    va_start(args, strFormat);
    vsnprintf(pError->strWhat, sizeof(pError->strWhat), strFormat, args);
    va_end(args);
    return false;
}

void QuoteText(const char* pText, UINT length, char* strOut, size_t outSize)
{
    const bool bCut = length > QUOTE_LIMIT;
    // The precision bounds the read, so pText needs no NUL. A text of 40 characters shows its
    // first 32 and "...", which with quotes and NUL takes 38 bytes.
    snprintf(strOut, outSize, "\"%.*s%s\"", static_cast<int>(bCut ? QUOTE_LIMIT : length), pText,
             bCut ? "..." : "");
}

bool TokeniseLine(const char* pLine, UINT length, UINT line, LineTokens* pTokens, AssemblyError* pError)
{
    pTokens->line = line;
    // Starting the count afresh lets the caller reuse one LineTokens for all lines.
    pTokens->count = 0;
    UINT i = 0;
    while (i < length)
    {
        const char c = pLine[i];
        if (IsSpace(c))
        {
            i++;
            continue;
        }
        // A single slash does not match here and ends up as an unexpected character.
        if (c == ';' || (c == '/' && i + 1 < length && pLine[i + 1] == '/'))
        {
            break;
        }
        // Counts bytes, so a tab is one column.
        const UINT column = i + 1;
        // Starts as a word of one character; the branches below correct the kind or length, and
        // punctuation keeps the length of 1.
        Token token = {TokenKind::Word, pLine + i, 1, column};
        if (IsLetter(c))
        {
            token.length = WordEnd(pLine, length, i) - i;
        }
        else if (IsDigit(c) || (c == '.' && i + 1 < length && IsDigit(pLine[i + 1])))
        {
            // Letters and points run on, so "3." is a number and "1e3" or
            // "0x10" stays one token that the parser can name as a whole.
            token.kind = TokenKind::Number;
            token.length = NumberEnd(pLine, length, i) - i;
        }
        else if (!FindPunctuation(c, &token.kind))
        {
            // Where char is signed, byte 0xE9 would be -23 and print with leading F digits;
            // unsigned, it is 233.
            const unsigned char byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte >= 0x7F)
            {
                return Fail(pError, line, column, "unexpected byte 0x%02X", byte);
            }
            return Fail(pError, line, column, "unexpected character '%c'", c);
        }
        // Tested before storing, so 64 tokens fit and the 65th fails at its own column.
        if (pTokens->count == MAX_LINE_TOKENS)
        {
            return Fail(pError, line, column, "more than %u tokens on one line", MAX_LINE_TOKENS);
        }
        pTokens->tokens[pTokens->count++] = token;
        i += token.length;
    }
    return true;
}
