// The second step of the vertex-program assembler: the tokens of one line
// into a record of what the line says, checked against the model's tables.
#pragma once

#include <d3d9.h>
#include <windows.h>

#include "d3dx/vertex_program_lexer.h"
#include "d3dx/vertex_program_model.h"

const UINT MAX_SOURCES = 3;
const UINT DEFINITION_VALUES = 4;

struct RegisterOperand
{
    const RegisterKindRow* pKind;
    UINT number;
    DWORD writeMask; // D3DSP_WRITEMASK_ bits of a destination
    DWORD swizzle;   // of a source, already shifted by D3DVS_SWIZZLE_SHIFT
    bool bNegate;
    bool bRelative; // c[a0.x + number]
};

enum class LineKind
{
    Empty,
    Version,
    Declaration, // dcl_usage[index] vN[.mask]
    Definition,  // def cN, x, y, z, w
    Instruction,
};

struct ProgramLine
{
    LineKind kind;
    UINT column; // of the line's first token
    DWORD versionToken;
    const InstructionRow* pInstruction;
    RegisterOperand destination;
    RegisterOperand sources[MAX_SOURCES];
    D3DDECLUSAGE usage;
    UINT usageIndex;
    float values[DEFINITION_VALUES];
};

// Reads one line's tokens into *pLine. Fails, naming the token, on anything
// the vs.1.x models do not have or do not allow there.
bool ParseLine(const LineTokens& tokens, ProgramLine* pLine, AssemblyError* pError);
