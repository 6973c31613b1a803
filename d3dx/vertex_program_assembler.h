// The program's own assembler of vertex programs for the vs.1.0 and vs.1.1
// models: assembly text in, the token stream that CreateVertexShader takes
// out, the same tokens as D3DXAssembleShader makes of the same text.
#pragma once

#include <d3d9.h>
#include <windows.h>

#include <stddef.h>
#include <vector>

// The code D3DX answers for text it cannot assemble.
const HRESULT VERTEX_PROGRAM_E_INVALID_TEXT = MAKE_D3DHRESULT(2905);

// Assembles the textLength bytes at pText (no NUL needed, none read past).
// On success *pTokens holds the program, from the version token to the end
// token, and strErrors is empty. On failure *pTokens is empty and strErrors
// holds the first fault, as "line L, column C: what is wrong", cut to fit
// errorsSize and NUL-terminated; the result is VERTEX_PROGRAM_E_INVALID_TEXT
// for bad text, E_OUTOFMEMORY when memory runs out, E_INVALIDARG for a
// missing text or token vector.
HRESULT AssembleVertexProgram(const char* pText, UINT textLength, std::vector<DWORD>* pTokens,
                              char* strErrors, size_t errorsSize);
