/*
 * Translates parsed line records into Direct3D 9 shader tokens. Add sorts each record's tokens
 * into one of three lists, and Finish joins them, which is how declarations and definitions get
 * ahead of instructions. It checks nothing itself: the register and instruction rows a record
 * points to must be set for the kinds that use them.
 */
#include "d3dx/vertex_program_encoder.h"

#include <string.h>

namespace
{

// Bit 31 tells a parameter token from an instruction token.
const DWORD PARAMETER_TOKEN = 0x80000000u;

// The register type is split over two fields of the token: its low three bits go near the top, the
// rest lower down. The masks matter, since type 6 shifted for the second field would otherwise
// spill into the register number. Type 6 with number 2 gives 0xE0000002.
DWORD RegisterBits(const RegisterOperand& operand)
{
    const DWORD type = static_cast<DWORD>(operand.pKind->type);
    return PARAMETER_TOKEN | ((type << D3DSP_REGTYPE_SHIFT) & D3DSP_REGTYPE_MASK) |
           ((type << D3DSP_REGTYPE_SHIFT2) & D3DSP_REGTYPE_MASK2) | (operand.number & D3DSP_REGNUM_MASK);
}

// The write mask already sits at its token position, so it needs no shift.
DWORD DestinationToken(const RegisterOperand& operand)
{
    return RegisterBits(operand) | operand.writeMask;
}

// In vs.1.x a0.x is the only index, so the relative bit needs no further
// token naming it.
DWORD SourceToken(const RegisterOperand& operand)
{
    return RegisterBits(operand) | operand.swizzle | (operand.bNegate ? D3DSPSM_NEG : 0) |
           (operand.bRelative ? D3DVS_ADDRMODE_RELATIVE : 0);
}

} // namespace

void CVertexProgramEncoder::Add(const ProgramLine& line)
{
    switch (line.kind)
    {
    case LineKind::Declaration:
        m_declarations.push_back(D3DSIO_DCL);
        // Usage and index have separate fields: texcoord, which is 5, with index 1 gives
        // 0x80010005.
        m_declarations.push_back(PARAMETER_TOKEN | (static_cast<DWORD>(line.usage) << D3DSP_DCL_USAGE_SHIFT) |
                                 (line.usageIndex << D3DSP_DCL_USAGEINDEX_SHIFT));
        m_declarations.push_back(DestinationToken(line.destination));
        break;
    case LineKind::Definition:
        m_definitions.push_back(D3DSIO_DEF);
        m_definitions.push_back(DestinationToken(line.destination));
        for (float value : line.values)
        {
            DWORD bits = 0;
            // Copies the bit pattern instead of converting the number: 1.0f becomes 0x3F800000.
            memcpy(&bits, &value, sizeof(bits));
            m_definitions.push_back(bits);
        }
        break;
    case LineKind::Instruction:
        // vs.1.x opcode tokens carry no instruction length.
        m_instructions.push_back(line.pInstruction->opcode);
        // An instruction with no destination and no sources, such as nop, is its opcode token
        // alone.
        if (line.pInstruction->writesDestination)
        {
            m_instructions.push_back(DestinationToken(line.destination));
        }
        for (UINT i = 0; i < line.pInstruction->sourceCount; i++)
        {
            m_instructions.push_back(SourceToken(line.sources[i]));
        }
        break;
    case LineKind::Empty:
    case LineKind::Version:
        break;
    }
}

void CVertexProgramEncoder::Finish(DWORD versionToken, std::vector<DWORD>* pTokens) const
{
    pTokens->clear();
    // The 2 counts the version token and the end token.
    pTokens->reserve(2 + m_declarations.size() + m_definitions.size() + m_instructions.size());
    pTokens->push_back(versionToken);
    pTokens->insert(pTokens->end(), m_declarations.begin(), m_declarations.end());
    pTokens->insert(pTokens->end(), m_definitions.begin(), m_definitions.end());
    pTokens->insert(pTokens->end(), m_instructions.begin(), m_instructions.end());
    pTokens->push_back(D3DVS_END());
}
