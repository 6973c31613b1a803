/*
 * Turns vertex-program text into a token stream in one pass, sending each line through the lexer,
 * the parser and the encoder in turn. AssembleLines cuts the text at line feeds and enforces what
 * a single line cannot show: exactly one version line, ahead of every other line with content.
 * AssembleVertexProgram checks the arguments and turns the outcome into an HRESULT and a message.
 */
#include "d3dx/vertex_program_assembler.h"

#include <new>
#include <stdio.h>
#include <string.h>

#include "d3dx/vertex_program_encoder.h"
#include "d3dx/vertex_program_lexer.h"
#include "d3dx/vertex_program_parser.h"

namespace
{

const char* const VERSION_SPELLINGS = "vs.1.0, vs.1.1, vs_1_0 or vs_1_1";

void WriteError(const AssemblyError& error, char* strErrors, size_t errorsSize)
{
    if (strErrors == NULL || errorsSize == 0)
    {
        return;
    }
    if (error.column > 0)
    {
        snprintf(strErrors, errorsSize, "line %u, column %u: %s", error.line, error.column, error.strWhat);
    }
    else
    {
        snprintf(strErrors, errorsSize, "line %u: %s", error.line, error.strWhat);
    }
}

// Runs the three steps over every line; the first fault ends the run.
bool AssembleLines(const char* pText, UINT textLength, std::vector<DWORD>* pTokens, AssemblyError* pError)
{
    CVertexProgramEncoder encoder;
    LineTokens tokens;
    ProgramLine record;
    // Zero stands for "no version line yet"; a token made by D3DVS_VERSION has its high word set
    // and so is not zero.
    DWORD versionToken = 0;
    UINT versionLine = 0;
    UINT line = 0;
    for (UINT start = 0; start < textLength;)
    {
        line++;
        const char* pLine = pText + start;
        const char* pFeed = static_cast<const char*>(memchr(pLine, '\n', textLength - start));
        // The line feed is left out, and a last line without one runs to the end of the text.
        const UINT length = pFeed ? static_cast<UINT>(pFeed - pLine) : textLength - start;
        // A NUL ends a C string, so even one in a comment means the text is
        // not what its writer sees.
        if (const char* pNul = static_cast<const char*>(memchr(pLine, '\0', length)))
        {
            return Fail(pError, line, static_cast<UINT>(pNul - pLine) + 1, "a NUL byte inside the text");
        }
        if (!TokeniseLine(pLine, length, line, &tokens, pError) || !ParseLine(tokens, &record, pError))
        {
            return false;
        }
        if (record.kind == LineKind::Version)
        {
            if (versionToken != 0)
            {
                return Fail(pError, line, record.column, "a second version line; the first is line %u",
                            versionLine);
            }
            versionToken = record.versionToken;
            versionLine = line;
        }
        else if (record.kind != LineKind::Empty && versionToken == 0)
        {
            char strFound[48];
            QuoteText(tokens.tokens[0].pText, tokens.tokens[0].length, strFound, sizeof(strFound));
            return Fail(pError, line, record.column, "expected the version line (%s) before %s",
                        VERSION_SPELLINGS, strFound);
        }
        // Empty and version records go in too; the encoder ignores them.
        encoder.Add(record);
        // Steps over the line feed as well. For the three bytes of "a\nb" start goes 0, 2, 4, and
        // a text that ends in a line feed yields no extra empty line.
        start += length + 1;
    }
    if (versionToken == 0)
    {
        return Fail(pError, line > 0 ? line : 1, 0, "%s: a program starts with its version line (%s)",
                    line > 0 ? "no instruction and no version line" : "the text is empty", VERSION_SPELLINGS);
    }
    encoder.Finish(versionToken, pTokens);
    return true;
}

} // namespace

HRESULT AssembleVertexProgram(const char* pText, UINT textLength, std::vector<DWORD>* pTokens,
                              char* strErrors, size_t errorsSize)
{
    // Done before the argument check, so the buffer holds an empty string for E_INVALIDARG too.
    if (strErrors && errorsSize > 0)
    {
        strErrors[0] = '\0';
    }
    if (pTokens == NULL || (pText == NULL && textLength > 0))
    {
        return E_INVALIDARG;
    }
    pTokens->clear();
    AssemblyError error = {};
    // The growing vectors report lack of memory by throwing; the exception is turned into a result
    // code here.
    try
    {
        if (AssembleLines(pText, textLength, pTokens, &error))
        {
            return S_OK;
        }
    }
    catch (const std::bad_alloc&)
    {
        pTokens->clear();
        return E_OUTOFMEMORY;
    }
    pTokens->clear();
    WriteError(error, strErrors, errorsSize);
    return VERTEX_PROGRAM_E_INVALID_TEXT;
}
