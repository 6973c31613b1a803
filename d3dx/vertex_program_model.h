// What the vs.1.0 and vs.1.1 models offer, as tables the assembler looks
// rows up in: the instructions, the register kinds, the declaration usages
// and the version lines. The numbers are Direct3D 9's own token values.
#pragma once

#include <d3d9.h>
#include <windows.h>

struct InstructionRow
{
    const char* mnemonic;
    D3DSHADER_INSTRUCTION_OPCODE_TYPE opcode;
    bool writesDestination;
    UINT sourceCount;
};

// What a program may do with a register kind.
enum RegisterAccess : UINT
{
    REGISTER_READ = 1,
    REGISTER_WRITE = 2,
    REGISTER_INDEXED = 4,  // c[a0.x + n]
    REGISTER_DECLARED = 8, // the register of a dcl_ line
    REGISTER_DEFINED = 16, // the register of a def line
};

struct RegisterKindRow
{
    const char* name; // the prefix before the number, or the whole name
    bool numbered;    // "r5", as against "oPos"
    D3DSHADER_PARAM_REGISTER_TYPE type;
    UINT firstNumber;   // the register number of a name without one (D3DSRO_...)
    UINT count;         // numbered kinds: how many there are
    UINT access;        // RegisterAccess bits
    bool wholeRegister; // written whole, whatever mask the text gives
};

struct UsageRow
{
    const char* name; // after "dcl_"
    D3DDECLUSAGE usage;
};

struct VersionRow
{
    const char* spelling;
    DWORD token;
};

// Case-insensitive look-ups of a name of the given length; NULL when the
// model has none.
const InstructionRow* FindInstruction(const char* pName, UINT length);
const UsageRow* FindUsage(const char* pName, UINT length);
const VersionRow* FindVersion(const char* pName, UINT length);

// Finds the kind whose name the word is ("oPos") or starts with, the rest
// all digits ("r5", "oT7"). *pDigits gets the offset of the digits within
// the word (length when there are none). NULL when no kind fits.
const RegisterKindRow* FindRegisterKind(const char* pWord, UINT length, UINT* pDigits);

// The kind of the address register, the one register that indexes c[].
const RegisterKindRow* AddressRegisterKind();

// Where the digits that end the name begin: length when it ends in none.
UINT TrailingDigitsStart(const char* pName, UINT length);

// Byte compare that ignores ASCII case; the assembler takes mnemonics and
// register names in any case.
bool EqualsIgnoringCase(const char* pText, UINT length, const char* strName);
