/*
 * Describes the vertex shader model in constant tables of instructions, registers, usages and
 * versions, and looks names up in them without regard to case. The searched names are slices of
 * source text given by pointer and length, while the table names end in a NUL; EqualsIgnoringCase
 * compares the two forms. A hit is a pointer into a static table, which stays valid and must not
 * be freed, and a miss is NULL.
 */
#include "d3dx/vertex_program_model.h"

#include <string.h>

namespace
{

// Every vs_1_1 instruction besides dcl_ and def, which take other operands.
const InstructionRow INSTRUCTIONS[] = {
    {"add", D3DSIO_ADD, true, 2},   {"dp3", D3DSIO_DP3, true, 2},   {"dp4", D3DSIO_DP4, true, 2},
    {"dst", D3DSIO_DST, true, 2},   {"exp", D3DSIO_EXP, true, 1},   {"expp", D3DSIO_EXPP, true, 1},
    {"frc", D3DSIO_FRC, true, 1},   {"lit", D3DSIO_LIT, true, 1},   {"log", D3DSIO_LOG, true, 1},
    {"logp", D3DSIO_LOGP, true, 1}, {"m3x2", D3DSIO_M3x2, true, 2}, {"m3x3", D3DSIO_M3x3, true, 2},
    {"m3x4", D3DSIO_M3x4, true, 2}, {"m4x3", D3DSIO_M4x3, true, 2}, {"m4x4", D3DSIO_M4x4, true, 2},
    {"mad", D3DSIO_MAD, true, 3},   {"max", D3DSIO_MAX, true, 2},   {"min", D3DSIO_MIN, true, 2},
    {"mov", D3DSIO_MOV, true, 1},   {"mul", D3DSIO_MUL, true, 2},   {"nop", D3DSIO_NOP, false, 0},
    {"rcp", D3DSIO_RCP, true, 1},   {"rsq", D3DSIO_RSQ, true, 1},   {"sge", D3DSIO_SGE, true, 2},
    {"slt", D3DSIO_SLT, true, 2},   {"sub", D3DSIO_SUB, true, 2},
};

// The registers of vs_1_1: 16 inputs, 12 temporaries, 96 constants, one
// address register, and the outputs.
const RegisterKindRow REGISTER_KINDS[] = {
    {"v", true, D3DSPR_INPUT, 0, 16, REGISTER_READ | REGISTER_DECLARED, false},
    {"r", true, D3DSPR_TEMP, 0, 12, REGISTER_READ | REGISTER_WRITE, false},
    {"c", true, D3DSPR_CONST, 0, 96, REGISTER_READ | REGISTER_INDEXED | REGISTER_DEFINED, false},
    {"a", true, D3DSPR_ADDR, 0, 1, REGISTER_WRITE, false},
    {"oPos", false, D3DSPR_RASTOUT, D3DSRO_POSITION, 1, REGISTER_WRITE, false},
    // Fog and point size are scalars; the reference encodes them whole.
    {"oFog", false, D3DSPR_RASTOUT, D3DSRO_FOG, 1, REGISTER_WRITE, true},
    {"oPts", false, D3DSPR_RASTOUT, D3DSRO_POINT_SIZE, 1, REGISTER_WRITE, true},
    {"oD", true, D3DSPR_ATTROUT, 0, 2, REGISTER_WRITE, false},
    {"oT", true, D3DSPR_TEXCRDOUT, 0, 8, REGISTER_WRITE, false},
};

// The names stand without an index, so "texcoord1" has to be cut at its digits before it can
// match.
const UsageRow USAGES[] = {
    {"position", D3DDECLUSAGE_POSITION},
    {"blendweight", D3DDECLUSAGE_BLENDWEIGHT},
    {"blendindices", D3DDECLUSAGE_BLENDINDICES},
    {"normal", D3DDECLUSAGE_NORMAL},
    {"psize", D3DDECLUSAGE_PSIZE},
    {"texcoord", D3DDECLUSAGE_TEXCOORD},
    {"tangent", D3DDECLUSAGE_TANGENT},
    {"binormal", D3DDECLUSAGE_BINORMAL},
    {"tessfactor", D3DDECLUSAGE_TESSFACTOR},
    {"positiont", D3DDECLUSAGE_POSITIONT},
    {"color", D3DDECLUSAGE_COLOR},
    {"fog", D3DDECLUSAGE_FOG},
    {"depth", D3DDECLUSAGE_DEPTH},
    {"sample", D3DDECLUSAGE_SAMPLE},
};

// Both spellings of a version give the same token, so the output does not depend on which one the
// text uses.
const VersionRow VERSIONS[] = {
    {"vs.1.0", D3DVS_VERSION(1, 0)},
    {"vs_1_0", D3DVS_VERSION(1, 0)},
    {"vs.1.1", D3DVS_VERSION(1, 1)},
    {"vs_1_1", D3DVS_VERSION(1, 1)},
};

// Converts A to Z only and does not consult the locale, so names match alike everywhere.
char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// pNameField tells which member of the row holds the name, so one loop serves tables of different
// row types. The table's size is deduced, so rows can be added without changing a count.
template <class Row, size_t N>
const Row* FindRow(const Row (&rows)[N], const char* const Row::*pNameField, const char* pName, UINT length)
{
    for (const Row& row : rows)
    {
        if (EqualsIgnoringCase(pName, length, row.*pNameField))
        {
            return &row;
        }
    }
    return NULL;
}

} // namespace

// Answers the index of the first digit of the trailing run: 2 for "oT7", 3 for "m4x4", the length
// itself if the name does not end in a digit, and 0 if it is all digits.
UINT TrailingDigitsStart(const char* pName, UINT length)
{
    while (length > 0 && pName[length - 1] >= '0' && pName[length - 1] <= '9')
    {
        length--;
    }
    return length;
}

bool EqualsIgnoringCase(const char* pText, UINT length, const char* strName)
{
    UINT i = 0;
    for (; i < length && strName[i] != '\0'; i++)
    {
        if (LowerAscii(pText[i]) != LowerAscii(strName[i]))
        {
            return false;
        }
    }
    // Both names must end together. Without the second test "exp" would match "expp", and without
    // the first "movx" would match "mov".
    return i == length && strName[i] == '\0';
}

// Gives NULL for def and the dcl_ forms as well as for unknown names, so a caller has to recognise
// those separately.
const InstructionRow* FindInstruction(const char* pName, UINT length)
{
    return FindRow(INSTRUCTIONS, &InstructionRow::mnemonic, pName, length);
}

const UsageRow* FindUsage(const char* pName, UINT length)
{
    return FindRow(USAGES, &UsageRow::name, pName, length);
}

const VersionRow* FindVersion(const char* pName, UINT length)
{
    return FindRow(VERSIONS, &VersionRow::spelling, pName, length);
}

// Compares a numbered kind by the part before the digits and other kinds by the whole word, so
// "r11" is looked up as "r" while "oPos1" finds nothing. *pDigits is where the number begins; it
// equals length when there is none, as for "oPos" or a bare "r", and is left unset on a miss. The
// number's range is not checked: "r99" still finds the temporaries' row.
const RegisterKindRow* FindRegisterKind(const char* pWord, UINT length, UINT* pDigits)
{
    const UINT digits = TrailingDigitsStart(pWord, length);
    for (const RegisterKindRow& row : REGISTER_KINDS)
    {
        if (EqualsIgnoringCase(pWord, row.numbered ? digits : length, row.name))
        {
            *pDigits = row.numbered ? digits : length;
            return &row;
        }
    }
    return NULL;
}

// Searches by type instead of position, so the rows can be reordered. The NULL at the end is not
// reached while the table keeps its address register row.
const RegisterKindRow* AddressRegisterKind()
{
    for (const RegisterKindRow& row : REGISTER_KINDS)
    {
        if (row.type == D3DSPR_ADDR)
        {
            return &row;
        }
    }
    return NULL;
}
