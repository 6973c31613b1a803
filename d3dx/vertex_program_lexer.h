// The first step of the vertex-program assembler: one line of text into
// tokens, each with its column, up to the line's comment.
#pragma once

#include <windows.h>

#include <stddef.h>

enum class TokenKind
{
    Word,   // a mnemonic, register, swizzle or version: "mov", "oT0", "xyz", "vs.1.1"
    Number, // starts with a digit, or a point and a digit: "3", "1.5f", ".5"
    Comma,
    Minus,
    Plus,
    Point,
    OpenBracket,
    CloseBracket,
};

struct Token
{
    TokenKind kind;
    const char* pText;
    UINT length;
    UINT column; // from 1
};

// More than the longest line of the model (mad with three negated, indexed
// and swizzled sources) takes.
const UINT MAX_LINE_TOKENS = 64;

struct LineTokens
{
    UINT line; // from 1
    UINT count;
    Token tokens[MAX_LINE_TOKENS];
};

// Where the assembly stopped and why; strWhat is NUL-terminated.
struct AssemblyError
{
    UINT line;
    UINT column; // 0 when the fault is the line as a whole
    char strWhat[256];
};

// Fills strWhat from the format, cut to fit; always returns false, so a
// step can fail with `return Fail(...)`.
bool Fail(AssemblyError* pError, UINT line, UINT column, const char* strFormat, ...);

// Writes a token's text in quotes into strOut, shortened with "..." when it
// is long, so an error never quotes a whole megabyte.
void QuoteText(const char* pText, UINT length, char* strOut, size_t outSize);

// Splits the line (its bytes without the line feed) into tokens; a ';' or
// "//" ends them. Fails on a byte no token can begin with or more tokens
// than a line can hold.
bool TokeniseLine(const char* pLine, UINT length, UINT line, LineTokens* pTokens, AssemblyError* pError);
