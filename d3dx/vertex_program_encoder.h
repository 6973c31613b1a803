// The third step of the vertex-program assembler: line records into the
// token stream that CreateVertexShader takes.
#pragma once

#include <windows.h>

#include <vector>

#include "d3dx/vertex_program_parser.h"

// Collects the lines of one program. Declarations and definitions go ahead
// of the instructions wherever the text has them, as the reference puts
// them: first every dcl, then every def, each group in text order.
class CVertexProgramEncoder
{
public:
    void Add(const ProgramLine& line);
    // The version token, the three groups, the end token.
    void Finish(DWORD versionToken, std::vector<DWORD>* pTokens) const;

private:
    std::vector<DWORD> m_declarations;
    std::vector<DWORD> m_definitions;
    std::vector<DWORD> m_instructions;
};
