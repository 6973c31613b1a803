/*
 * Turns the tokens of one line of vertex-program text into a ProgramLine, or into an error that
 * points at a column. ParseLine makes a fresh CLineParser, whose Parse picks the kind of line from
 * its first word and hands the rest to a routine for that kind. Those routines descend over one
 * shared cursor, m_next, which moves forward only. The register kind that is found decides what
 * may follow it: brackets, a number, a mask. No state outlives a line, so rules that span lines
 * are not checked here. On failure the record is left partly filled.
 */
#include "d3dx/vertex_program_parser.h"

#include <float.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace
{

const char* const MODEL_NAME = "vs_1_1";
const char* const DECLARATION_PREFIX = "dcl_";
const UINT DECLARATION_PREFIX_LENGTH = 4;
const char* const DEFINITION_MNEMONIC = "def";
const UINT COMPONENTS = 4;
// The largest usage index a declaration token holds.
const UINT MAX_USAGE_INDEX = D3DSP_DCL_USAGEINDEX_MASK >> D3DSP_DCL_USAGEINDEX_SHIFT;
// Room for any decimal a float can be written with, and more.
const UINT MAX_NUMBER_LENGTH = 80;
// The quoted form of a token in an error.
const size_t QUOTED_SIZE = 48;

// The index of a letter is its component number, and the two strings run in parallel. Each letter
// is looked up on its own, so a mask such as .xg is taken as components 0 and 1.
const char COMPONENT_LETTERS[] = "xyzw";
const char COLOUR_LETTERS[] = "rgba";

bool DigitsOnly(const char* pText, UINT length)
{
    for (UINT i = 0; i < length; i++)
    {
        if (pText[i] < '0' || pText[i] > '9')
        {
            return false;
        }
    }
    return length > 0;
}

// The component (0 to 3) a swizzle or mask letter names, or -1.
int ComponentOf(char c)
{
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    for (UINT i = 0; i < COMPONENTS; i++)
    {
        if (lower == COMPONENT_LETTERS[i] || lower == COLOUR_LETTERS[i])
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

struct AccessFaultRow
{
    UINT access;
    const char* strWhat;
};

// Rows are matched by equality, so a request that combined two access bits would fall through to
// the general wording. The four rows are the four requests the parser makes of ParseRegister.
const AccessFaultRow ACCESS_FAULTS[] = {
    {REGISTER_READ, "cannot be read"},
    {REGISTER_WRITE, "cannot be written"},
    {REGISTER_DECLARED, "cannot be declared: only inputs v0 to v15 can"},
    {REGISTER_DEFINED, "cannot be defined: only constants c0 to c95 can"},
};

// What a register lacks that the operand needs.
const char* AccessFault(UINT neededAccess)
{
    for (const AccessFaultRow& row : ACCESS_FAULTS)
    {
        if (row.access == neededAccess)
        {
            return row.strWhat;
        }
    }
    return "cannot be used here";
}

// Walks one line's tokens; every failure names the token it stopped at.
class CLineParser
{
public:
    CLineParser(const LineTokens& tokens, AssemblyError* pError)
        : m_tokens(tokens), m_next(0), m_pError(pError)
    {
    }

    bool Parse(ProgramLine* pLine);

private:
    // NULL stands for the end of the line, so callers test for it before reading the kind. The
    // pointer goes into the caller's token array and stays good after the cursor moves on, which
    // ParseDefinition relies on.
    const Token* Peek() const { return m_next < m_tokens.count ? &m_tokens.tokens[m_next] : NULL; }
    bool Accept(TokenKind kind)
    {
        const Token* pToken = Peek();
        if (pToken && pToken->kind == kind)
        {
            m_next++;
            return true;
        }
        return false;
    }
    // Takes the next token if it is of the kind; else fails, expecting strWhat.
    bool Take(TokenKind kind, const char* strWhat, Token* pToken)
    {
        const Token* pNext = Peek();
        if (pNext == NULL || pNext->kind != kind)
        {
            return Expected(strWhat);
        }
        *pToken = *pNext;
        m_next++;
        return true;
    }
    // The column of the next token, or just past the last one.
    UINT Column() const
    {
        if (const Token* pToken = Peek())
        {
            return pToken->column;
        }
        if (m_tokens.count == 0)
        {
            return 1;
        }
        const Token& last = m_tokens.tokens[m_tokens.count - 1];
        return last.column + last.length;
    }
    void DescribeNext(char* strOut, size_t outSize) const
    {
        if (const Token* pToken = Peek())
        {
            QuoteText(pToken->pText, pToken->length, strOut, outSize);
        }
        else
        {
            snprintf(strOut, outSize, "the end of the line");
        }
    }
    // Blames the token still to be read, so it must be called before the cursor passes the
    // offending one. FailAt is for a token already taken.
    bool Expected(const char* strWhat)
    {
        char strFound[QUOTED_SIZE];
        DescribeNext(strFound, sizeof(strFound));
        return Fail(m_pError, m_tokens.line, Column(), "expected %s, found %s", strWhat, strFound);
    }
    bool FailAt(const Token& token, const char* strWhat)
    {
        char strQuoted[QUOTED_SIZE];
        QuoteText(token.pText, token.length, strQuoted, sizeof(strQuoted));
        return Fail(m_pError, m_tokens.line, token.column, "%s %s", strQuoted, strWhat);
    }
    bool ExpectEnd(const char* strWhat) { return Peek() == NULL || Expected(strWhat); }

    bool ParseDeclaration(const Token& mnemonic, ProgramLine* pLine);
    bool ParseDefinition(ProgramLine* pLine);
    bool ParseInstruction(const InstructionRow& row, const Token& mnemonic, ProgramLine* pLine);
    bool ParseNumber(const Token& token, const char* pDigits, UINT length, UINT limit, const char* strField,
                     UINT* pValue);
    bool ParseRegister(UINT neededAccess, RegisterOperand* pOperand);
    bool ParseRelative(RegisterOperand* pOperand);
    bool ParseAddressRegister();
    bool InRange(const Token& token, const RegisterOperand& operand);
    bool ParseWriteMask(RegisterOperand* pOperand);
    bool ParseSwizzle(RegisterOperand* pOperand);
    bool ParseValue(float* pValue);
    bool ParseDestination(UINT neededAccess, RegisterOperand* pOperand);
    bool ParseSource(RegisterOperand* pOperand);

    const LineTokens& m_tokens;
    UINT m_next;
    AssemblyError* m_pError;
};

bool CLineParser::Parse(ProgramLine* pLine)
{
    // The zeroes are meaningful defaults: a declaration without an index keeps usageIndex 0, and
    // operands start as neither negated nor relative.
    memset(pLine, 0, sizeof(*pLine));
    const Token* pFirst = Peek();
    if (pFirst == NULL)
    {
        pLine->kind = LineKind::Empty;
        return true;
    }
    pLine->column = pFirst->column;
    if (pFirst->kind != TokenKind::Word)
    {
        return Expected("an instruction");
    }
    const Token mnemonic = *pFirst;
    m_next++;
    if (const VersionRow* pVersion = FindVersion(mnemonic.pText, mnemonic.length))
    {
        pLine->kind = LineKind::Version;
        pLine->versionToken = pVersion->token;
        return ExpectEnd("the end of the line after the version");
    }
    if (mnemonic.length > DECLARATION_PREFIX_LENGTH &&
        EqualsIgnoringCase(mnemonic.pText, DECLARATION_PREFIX_LENGTH, DECLARATION_PREFIX))
    {
        return ParseDeclaration(mnemonic, pLine);
    }
    if (EqualsIgnoringCase(mnemonic.pText, mnemonic.length, DEFINITION_MNEMONIC))
    {
        return ParseDefinition(pLine);
    }
    const InstructionRow* pRow = FindInstruction(mnemonic.pText, mnemonic.length);
    if (pRow == NULL)
    {
        return FailAt(mnemonic, "is no instruction of vs_1_1");
    }
    return ParseInstruction(*pRow, mnemonic, pLine);
}

bool CLineParser::ParseDeclaration(const Token& mnemonic, ProgramLine* pLine)
{
    // dcl_texcoord3: a usage name, then the usage index if any.
    const char* pName = mnemonic.pText + DECLARATION_PREFIX_LENGTH;
    const UINT nameLength = mnemonic.length - DECLARATION_PREFIX_LENGTH;
    // For dcl_texcoord3 the name is texcoord3, nameLength is 9 and digits is 8: the first 8
    // characters go to FindUsage and the last one is read as the index.
    const UINT digits = TrailingDigitsStart(pName, nameLength);
    const UsageRow* pUsage = FindUsage(pName, digits);
    if (pUsage == NULL)
    {
        return FailAt(mnemonic, "names no declaration usage");
    }
    pLine->kind = LineKind::Declaration;
    pLine->usage = pUsage->usage;
    // When digits equals nameLength there is no index to read. MAX_USAGE_INDEX comes to 15, so
    // dcl_texcoord15 passes this step and dcl_texcoord16 fails.
    if (digits < nameLength && !ParseNumber(mnemonic, pName + digits, nameLength - digits, MAX_USAGE_INDEX,
                                            "a usage index", &pLine->usageIndex))
    {
        return false;
    }
    return ParseDestination(REGISTER_DECLARED, &pLine->destination) &&
           ExpectEnd("the end of the line after the declared register");
}

bool CLineParser::ParseDefinition(ProgramLine* pLine)
{
    pLine->kind = LineKind::Definition;
    // Kept for the a0.x message below, since ParseRegister moves the cursor past it. It is NULL
    // after a bare def, but ParseRegister then fails before it is used.
    const Token* pRegister = Peek();
    if (!ParseRegister(REGISTER_DEFINED, &pLine->destination))
    {
        return false;
    }
    // c[5] is accepted because ParseRelative leaves bRelative false for a plain number. c[a0.x +
    // 5] is refused, as its register depends on a value at run time.
    if (pLine->destination.bRelative)
    {
        return FailAt(*pRegister, "cannot be defined through a0.x");
    }
    pLine->destination.writeMask = D3DSP_WRITEMASK_ALL;
    for (UINT i = 0; i < DEFINITION_VALUES; i++)
    {
        if (!Accept(TokenKind::Comma))
        {
            return Expected(i == 0 ? "',' after the constant" : "',' and the next of four values");
        }
        if (!ParseValue(&pLine->values[i]))
        {
            return false;
        }
    }
    return ExpectEnd("the end of the line after four values");
}

bool CLineParser::ParseInstruction(const InstructionRow& row, const Token& mnemonic, ProgramLine* pLine)
{
    pLine->kind = LineKind::Instruction;
    pLine->pInstruction = &row;
    char strQuoted[QUOTED_SIZE];
    QuoteText(mnemonic.pText, mnemonic.length, strQuoted, sizeof(strQuoted));
    char strOperands[QUOTED_SIZE];
    if (row.writesDestination)
    {
        snprintf(strOperands, sizeof(strOperands), "a destination and %u source%s", row.sourceCount,
                 row.sourceCount == 1 ? "" : "s");
    }
    else
    {
        snprintf(strOperands, sizeof(strOperands), "no operands");
    }
    // The destination, when there is one, is operand 0 and shifts the sources by one. With a
    // destination and 2 sources the count is 3, and operand 2 lands in sources[1]. sourceCount
    // must not exceed MAX_SOURCES, the size of that array.
    const UINT operandCount = row.sourceCount + (row.writesDestination ? 1 : 0);
    for (UINT i = 0; i < operandCount; i++)
    {
        // Tested before the comma, so that "mov r0" is told it has too few operands. In "mov r0,"
        // the comma is there, and the message is that a register was expected.
        if (Peek() == NULL)
        {
            return Fail(m_pError, m_tokens.line, Column(), "too few operands: %s takes %s", strQuoted,
                        strOperands);
        }
        if (i > 0 && !Accept(TokenKind::Comma))
        {
            return Expected("','");
        }
        const bool bParsed = (i == 0 && row.writesDestination)
                                 ? ParseDestination(REGISTER_WRITE, &pLine->destination)
                                 : ParseSource(&pLine->sources[i - (row.writesDestination ? 1 : 0)]);
        if (!bParsed)
        {
            return false;
        }
    }
    // A further comma means an operand too many, and after an instruction without operands so does
    // any token. Anything else, such as the r2 in "mov r0, r1 r2", gets the plain end-of-line
    // message.
    if (Peek() && (Peek()->kind == TokenKind::Comma || operandCount == 0))
    {
        return Fail(m_pError, m_tokens.line, Column(), "too many operands: %s takes %s", strQuoted,
                    strOperands);
    }
    return ExpectEnd("the end of the line after the last operand");
}

bool CLineParser::ParseNumber(const Token& token, const char* pDigits, UINT length, UINT limit,
                              const char* strField, UINT* pValue)
{
    if (!DigitsOnly(pDigits, length))
    {
        return FailAt(token, "is not a decimal number");
    }
    UINT value = 0;
    for (UINT i = 0; i < length; i++)
    {
        value = value * 10 + static_cast<UINT>(pDigits[i] - '0');
        // Checked after each digit, so value cannot wrap, however long the text. With the register
        // limit of 2047 the largest value formed is 2047 * 10 + 9 = 20479.
        if (value > limit)
        {
            char strWhat[QUOTED_SIZE * 2];
            snprintf(strWhat, sizeof(strWhat), "is too large for %s (at most %u)", strField, limit);
            return FailAt(token, strWhat);
        }
    }
    *pValue = value;
    return true;
}

bool CLineParser::ParseRegister(UINT neededAccess, RegisterOperand* pOperand)
{
    Token token = {};
    if (!Take(TokenKind::Word, "a register", &token))
    {
        return false;
    }
    UINT digits = 0;
    const RegisterKindRow* pKind = FindRegisterKind(token.pText, token.length, &digits);
    if (pKind == NULL)
    {
        return FailAt(token, "is no register of vs_1_1");
    }
    pOperand->pKind = pKind;
    // Final for a kind without a number, and the value that c[a0.x] keeps when it gives no offset.
    pOperand->number = pKind->firstNumber;
    if ((pKind->access & neededAccess) != neededAccess)
    {
        return FailAt(token, AccessFault(neededAccess));
    }
    if (!pKind->numbered)
    {
        return true;
    }
    // Here a numbered kind came without a number. That is allowed only for an indexed kind with
    // '[' next, as in c[5].
    if (digits == token.length)
    {
        if ((pKind->access & REGISTER_INDEXED) && Peek() && Peek()->kind == TokenKind::OpenBracket)
        {
            return ParseRelative(pOperand);
        }
        return FailAt(token, "needs a register number");
    }
    // Any number beyond the register-number field is out of the model too.
    if (!ParseNumber(token, token.pText + digits, token.length - digits, D3DSP_REGNUM_MASK,
                     "a register number", &pOperand->number))
    {
        return false;
    }
    return InRange(token, *pOperand);
}

// After "c": [n], [a0.x], [a0.x + n] or [n + a0.x].
bool CLineParser::ParseRelative(RegisterOperand* pOperand)
{
    m_next++; // '['
    Token offset = {};
    bool bHaveOffset = false;
    // A number in front is either the whole index or the offset of [n + a0.x]; which one is known
    // only after the next token. For c[5] bRelative stays false, and the result is the same as for
    // c5.
    if (Peek() && Peek()->kind == TokenKind::Number)
    {
        Take(TokenKind::Number, "a register number", &offset);
        if (!ParseNumber(offset, offset.pText, offset.length, D3DSP_REGNUM_MASK, "a register number",
                         &pOperand->number))
        {
            return false;
        }
        bHaveOffset = true;
        if (Accept(TokenKind::CloseBracket))
        {
            return InRange(offset, *pOperand);
        }
        if (!Accept(TokenKind::Plus))
        {
            return Expected("']' or '+ a0.x'");
        }
    }
    pOperand->bRelative = true;
    if (!ParseAddressRegister())
    {
        return false;
    }
    // Only one offset is allowed: once c[5 + a0.x has given one, a second plus is left for the
    // bracket test to refuse.
    if (!bHaveOffset && Accept(TokenKind::Plus))
    {
        if (!Take(TokenKind::Number, "a register offset", &offset) ||
            !ParseNumber(offset, offset.pText, offset.length, D3DSP_REGNUM_MASK, "a register offset",
                         &pOperand->number))
        {
            return false;
        }
        bHaveOffset = true;
    }
    if (!Accept(TokenKind::CloseBracket))
    {
        return Expected(bHaveOffset ? "']'" : "'+', an offset or ']'");
    }
    // offset is filled in only when a number was read, so without one there is no token to name.
    // For a relative operand this bounds the offset alone; the sum with a0.x exists only at run
    // time.
    return !bHaveOffset || InRange(offset, *pOperand);
}

// Fails, naming the token, when the operand's number is past its kind's last.
bool CLineParser::InRange(const Token& token, const RegisterOperand& operand)
{
    // count is one more than the last number: with a count of 96, c95 passes and c96 fails with a
    // message naming c0 to c95.
    if (operand.number < operand.pKind->count)
    {
        return true;
    }
    char strWhat[QUOTED_SIZE * 2];
    snprintf(strWhat, sizeof(strWhat), "is out of range: %s has %s0 to %s%u", MODEL_NAME, operand.pKind->name,
             operand.pKind->name, operand.pKind->count - 1);
    return FailAt(token, strWhat);
}

// a0.x, the one register and component that can index the constants.
bool CLineParser::ParseAddressRegister()
{
    const Token* pToken = Peek();
    UINT digits = 0;
    const RegisterKindRow* pAddress = AddressRegisterKind();
    // The kind is compared by address, so both look-ups must return the same table row. The last
    // test refuses a bare name with no digits after it.
    if (pToken == NULL || pToken->kind != TokenKind::Word ||
        FindRegisterKind(pToken->pText, pToken->length, &digits) != pAddress || digits == pToken->length)
    {
        return Expected("a0.x or a constant number inside '[ ]'");
    }
    const Token address = *pToken;
    m_next++;
    UINT number = 0;
    if (!ParseNumber(address, address.pText + digits, address.length - digits, D3DSP_REGNUM_MASK,
                     "a register number", &number))
    {
        return false;
    }
    if (number >= pAddress->count)
    {
        return FailAt(address, "is out of range: vs_1_1 has a0 only");
    }
    if (!Accept(TokenKind::Point))
    {
        return Expected("'.x' after a0");
    }
    const Token* pComponent = Peek();
    // Component 0 is x or r, in either case, so a0.r is taken as well as a0.x. The length test
    // refuses longer words such as xx.
    if (pComponent == NULL || pComponent->kind != TokenKind::Word || pComponent->length != 1 ||
        ComponentOf(pComponent->pText[0]) != 0)
    {
        return Expected("x, the component of a0 that indexes");
    }
    m_next++;
    return true;
}

bool CLineParser::ParseWriteMask(RegisterOperand* pOperand)
{
    pOperand->writeMask = D3DSP_WRITEMASK_ALL;
    if (!Accept(TokenKind::Point))
    {
        return true;
    }
    Token mask = {};
    if (!Take(TokenKind::Word, "a write mask", &mask))
    {
        return false;
    }
    DWORD bits = 0;
    int previous = -1;
    for (UINT i = 0; i < mask.length; i++)
    {
        const int component = ComponentOf(mask.pText[i]);
        // Strictly rising components rule out repeats and wrong order in one test, and previous
        // starts at -1 so that a foreign letter, also -1, fails even in first place. The mask .xz
        // passes with 0 then 2; .zx fails because 0 is not above 2.
        if (component <= previous || i >= COMPONENTS)
        {
            return FailAt(mask,
                          "is no write mask: x, y, z, w (or r, g, b, a), each at most once, in that order");
        }
        bits |= D3DSP_WRITEMASK_0 << component;
        previous = component;
    }
    // Scalar outputs take the whole register, as the reference writes them.
    pOperand->writeMask = pOperand->pKind->wholeRegister ? D3DSP_WRITEMASK_ALL : bits;
    return true;
}

bool CLineParser::ParseSwizzle(RegisterOperand* pOperand)
{
    // No swizzle is .xyzw; a short one repeats its last letter (.xy is .xyyy).
    int components[COMPONENTS] = {0, 1, 2, 3};
    if (Accept(TokenKind::Point))
    {
        Token swizzle = {};
        if (!Take(TokenKind::Word, "a swizzle", &swizzle))
        {
            return false;
        }
        if (swizzle.length > COMPONENTS)
        {
            return FailAt(swizzle, "is no swizzle: one to four of x, y, z, w (or r, g, b, a)");
        }
        // Unlike in a write mask, the letters may repeat and come in any order; only a letter that
        // names no component fails.
        for (UINT i = 0; i < COMPONENTS; i++)
        {
            components[i] = ComponentOf(swizzle.pText[i < swizzle.length ? i : swizzle.length - 1]);
            if (components[i] < 0)
            {
                return FailAt(swizzle, "is no swizzle: one to four of x, y, z, w (or r, g, b, a)");
            }
        }
    }
    pOperand->swizzle = 0;
    for (UINT i = 0; i < COMPONENTS; i++)
    {
        // Two bits for each component, the first one lowest. The default 0, 1, 2, 3 packs to 0 + 4
        // + 32 + 192 = 0xE4, and .xy, read as 0, 1, 1, 1, to 0x54, before the shift by
        // D3DVS_SWIZZLE_SHIFT.
        pOperand->swizzle |= static_cast<DWORD>(components[i]) << (D3DVS_SWIZZLE_SHIFT + 2 * i);
    }
    return true;
}

// A decimal as the reference reads one: digits with an optional point and
// fraction and an optional 'f', after an optional minus.
bool CLineParser::ParseValue(float* pValue)
{
    const bool bNegate = Accept(TokenKind::Minus);
    Token number = {};
    if (!Take(TokenKind::Number, "a number", &number))
    {
        return false;
    }
    UINT length = number.length;
    if (length > 0 && (number.pText[length - 1] == 'f' || number.pText[length - 1] == 'F'))
    {
        length--;
    }
    UINT points = 0;
    UINT digits = 0;
    for (UINT i = 0; i < length; i++)
    {
        points += number.pText[i] == '.' ? 1 : 0;
        digits += (number.pText[i] >= '0' && number.pText[i] <= '9') ? 1 : 0;
    }
    // Each character must be a digit or a point, with at most one point and at least one digit:
    // ".5" and "5." pass, a lone point and "1e5" do not.
    if (points > 1 || digits + points != length || digits == 0)
    {
        return FailAt(number, "is not a decimal number");
    }
    if (length > MAX_NUMBER_LENGTH)
    {
        return FailAt(number, "is too long for a number");
    }
    char strNumber[MAX_NUMBER_LENGTH + 1];
    memcpy(strNumber, number.pText, length);
    strNumber[length] = '\0';
    // Read as a double and rounded to float once, as the reference does.
    const double value = strtod(strNumber, NULL);
    // Tested as a double, since converting a value beyond the float range is undefined. The minus
    // was taken as a separate token, so value is not negative and one bound is enough.
    if (value > FLT_MAX)
    {
        return FailAt(number, "is too large for a 32-bit float");
    }
    *pValue = static_cast<float>(bNegate ? -value : value);
    return true;
}

bool CLineParser::ParseDestination(UINT neededAccess, RegisterOperand* pOperand)
{
    if (Peek() && Peek()->kind == TokenKind::Minus)
    {
        return Expected("a destination register (a destination takes no '-')");
    }
    // The register comes first because ParseWriteMask reads the wholeRegister flag of the kind it
    // found.
    return ParseRegister(neededAccess, pOperand) && ParseWriteMask(pOperand);
}

bool CLineParser::ParseSource(RegisterOperand* pOperand)
{
    pOperand->bNegate = Accept(TokenKind::Minus);
    return ParseRegister(REGISTER_READ, pOperand) && ParseSwizzle(pOperand);
}

} // namespace

bool ParseLine(const LineTokens& tokens, ProgramLine* pLine, AssemblyError* pError)
{
    CLineParser parser(tokens, pError);
    return parser.Parse(pLine);
}
