// The program's own vertex-program assembler against the reference, Wine's
// D3DXAssembleShader: the same tokens for the program's texts and for short
// programs that use every instruction, register kind and form; for bad text
// a failure, no tokens, and an error that names the line and the fault.
#include <d3dx9.h>

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

#include "d3dx/vertex_program_assembler.h"
#include "d3dx/vertex_program_lexer.h"
#include "d3dx/vertex_program_parser.h"
#include "render/vertex_programs.h"

namespace
{

// Runs a text through the program's own assembler with Assemble and through D3DX with Reference,
// and keeps both results in the same form so that status, tokens and error text can be compared.
// SameTokensAsReference joins the two for text that both must accept and says what differs. Bad
// text is held against a table of expected places and messages instead. Further tests cover the
// size of the error buffer, reads at the very end of the text, and the tokeniser and line parser
// called directly, without the assembler around them.
const size_t ERRORS_SIZE = 512;
const size_t MEGABYTE = 1 << 20;

// The outcome of either assembler. On failure the tokens should be empty and strErrors should hold
// the message; on success it is the other way round.
struct Assembled
{
    HRESULT hr;
    std::vector<DWORD> tokens;
    std::string strErrors;
};

Assembled Assemble(const std::string& strText)
{
    Assembled result;
    char strErrors[ERRORS_SIZE];
    result.tokens.assign(3, 0xDEADBEEFu); // a failure must not leave these
    // The length goes along with the pointer, so a NUL inside strText reaches the assembler as
    // part of the text instead of ending it.
    result.hr = AssembleVertexProgram(strText.data(), static_cast<UINT>(strText.size()), &result.tokens,
                                      strErrors, sizeof(strErrors));
    // The buffer is not initialised above, so this copy relies on the assembler ending it with a
    // NUL on success as well, where the message is the empty string.
    result.strErrors = strErrors;
    return result;
}

// D3DXAssembleShader with no macros, no include handler and no flags, as the
// program used to call it.
Assembled Reference(const std::string& strText)
{
    Assembled result;
    ID3DXBuffer* pCode = NULL;
    ID3DXBuffer* pErrors = NULL;
    result.hr = D3DXAssembleShader(strText.data(), static_cast<UINT>(strText.size()), NULL, NULL, 0, &pCode,
                                   &pErrors);
    // Either buffer may be absent, the code after a failure and the errors after a clean run. The
    // caller owns those it gets, so each is copied out and then released.
    if (pCode)
    {
        const DWORD* pTokens = static_cast<const DWORD*>(pCode->GetBufferPointer());
        // GetBufferSize counts bytes while the vector counts tokens of four bytes: a buffer of 12
        // bytes gives 3 tokens.
        result.tokens.assign(pTokens, pTokens + pCode->GetBufferSize() / sizeof(DWORD));
        pCode->Release();
    }
    if (pErrors)
    {
        result.strErrors.assign(static_cast<const char*>(pErrors->GetBufferPointer()),
                                pErrors->GetBufferSize());
        pErrors->Release();
    }
    return result;
}

// Writes each token as eight hex digits and a space, so the token 0xFFFF becomes "0000ffff " and
// two programs printed one above the other line up word by word. A word takes nine characters and
// its NUL, well within strWord.
std::string Hex(const std::vector<DWORD>& tokens)
{
    std::string strHex;
    char strWord[16];
    for (DWORD token : tokens)
    {
        snprintf(strWord, sizeof(strWord), "%08lx ", static_cast<unsigned long>(token));
        strHex += strWord;
    }
    return strHex;
}

// Gives an AssertionResult rather than a bool, so that EXPECT_TRUE prints which step failed and
// both token lists when they differ.
testing::AssertionResult SameTokensAsReference(const std::string& strText)
{
    const Assembled reference = Reference(strText);
    // The reference is judged first: if it refuses the text there is nothing to compare with, and
    // the test text itself is at fault, not the assembler.
    if (FAILED(reference.hr))
    {
        return testing::AssertionFailure() << "the reference fails: " << reference.strErrors;
    }
    const Assembled own = Assemble(strText);
    if (FAILED(own.hr))
    {
        return testing::AssertionFailure() << "fails: " << own.strErrors;
    }
    // A success must leave the message empty, so text left in the buffer counts as a failure even
    // when the tokens are right.
    if (!own.strErrors.empty())
    {
        return testing::AssertionFailure() << "error text on success: " << own.strErrors;
    }
    if (own.tokens != reference.tokens)
    {
        return testing::AssertionFailure()
               << "\n   own " << Hex(own.tokens) << "\n   ref " << Hex(reference.tokens);
    }
    return testing::AssertionSuccess();
}

TEST(VertexProgramAssembler, TheProgramsTextsGiveTheReferenceTokens)
{
    EXPECT_TRUE(SameTokensAsReference(std::string(NoiseVertexShader, NoiseVertexShaderLength)));
    EXPECT_TRUE(SameTokensAsReference(std::string(VertexShaderCOLOR, VertexShaderCOLORLength)));
}

TEST(VertexProgramAssembler, ShortProgramsGiveTheReferenceTokens)
{
    // Each entry is one whole program with a version line of its own. Neighbouring literals join
    // into one string, so only the commas at the ends of entries separate the programs; without
    // one, two programs would become a single text with two version lines, which is an error.
    const char* const programs[] = {
        // Every instruction.
        "vs.1.1\n"
        "add r0, v0, v1\ndp3 r0, v0, v1\ndp4 r0, v0, v1\ndst r0, v0, v1\nexp r0, v0.x\nexpp r0, v0.x\n"
        "frc r0, v0\nlit r0, v0\nlog r0, v0.x\nlogp r0, v0.x\nm3x2 r0, v0, c0\nm3x3 r0, v0, c0\n"
        "m3x4 r0, v0, c0\nm4x3 r0, v0, c0\nm4x4 r0, v0, c0\nmad r0, v0, v1, v2\nmax r0, v0, v1\n"
        "min r0, v0, v1\nmov r0, v0\nmul r0, v0, v1\nnop\nrcp r0, v0.x\nrsq r0, v0.x\nsge r0, v0, v1\n"
        "slt r0, v0, v1\nsub r0, v0, v1\n",
        // Every register kind, the first and the last of each.
        "vs.1.1\nmov r0, v0\nmov r11, v15\nmov r1, c0\nmov r2, c95\nmov a0.x, r0.x\nmov oPos, r0\n"
        "mov oD0, r1\nmov oD1, r2\nmov oT0, r0\nmov oT7, r0\nmov oFog, r0.x\nmov oPts, r0.y\n",
        // Fog and point size are written whole whatever their mask; oPos keeps its own.
        "vs.1.1\nmov oFog.x, v0.x\nmov oPts.x, v0.y\nmov oPos.xy, v0\nmov oT3.xyz, v0\n",
        // Indexed and bracketed constants.
        "vs.1.1\nmov a0.x, v0.x\nmov r0, c[a0.x+3].w\nmov r1, c[ a0.x + 95 ]\nmov r2, c[a0.x]\n"
        "mov r3, c[12+a0.x].zy\nmov r4, c[0]\nmov r5, c[95].x\nmov r6, -c[a0.x+3]\nmov a0, v1\nmov a0.y, "
        "v1\n",
        // Version spellings.
        "vs.1.0\nmov r0, v0\n",
        "vs_1_0\nmov r0, v0\n",
        "vs.1.1\nmov r0, v0\n",
        "vs_1_1\nmov r0, v0\n",
        "vs.1.1\n",
        // Negation and swizzles of one to four letters, both letter sets.
        "vs.1.1\nmov r0, -v0\nmov r0, - v0.x\nmov r0, v0.y\nmov r0, v0.xy\nmov r0, v0.zw\nmov r0, v0.xyz\n"
        "mov r0, v0.wzy\nmov r0, v0.xyzw\nmov r0, v0.wzyx\nmov r0, v0.xxxy\nmov r0, v0.ww\nmov r0, v0.rgba\n"
        "mov r0, v0.bgr\nmov r0, -r1.a\n",
        // Write masks, every one.
        "vs.1.1\nmov r0.x, v0\nmov r0.y, v0\nmov r0.z, v0\nmov r0.w, v0\nmov r0.xy, v0\nmov r0.xz, v0\n"
        "mov r0.xw, v0\nmov r0.yz, v0\nmov r0.yw, v0\nmov r0.zw, v0\nmov r0.xyz, v0\nmov r0.xyw, v0\n"
        "mov r0.xzw, v0\nmov r0.yzw, v0\nmov r0.xyzw, v0\nmov r0.rgb, v0\nmov r0.a, v0\n",
        // Definitions, the number forms the reference reads.
        "vs.1.1\ndef c0, 1, -2, .5, 3.\ndef c95, 1.5f, - 1, -0.0, 0.1\ndef c7, 0.333333333333333333, "
        "16777217, "
        "340282346638528859811704183484516925440.0, 0.000001\nmov r0, c0\n",
        // Declarations: every usage, indices, masks.
        "vs.1.1\ndcl_position v0\ndcl_position1 v1\ndcl_blendweight v2\ndcl_blendindices v3\ndcl_normal v4\n"
        "dcl_psize v5\ndcl_texcoord v6\ndcl_texcoord15 v7\ndcl_tangent v8\ndcl_binormal v9\n"
        "dcl_tessfactor v10\ndcl_positiont v11\ndcl_color1 v12\ndcl_fog v13\ndcl_depth v14.xyz\n"
        "dcl_sample v15.x\n",
        // Declarations and definitions go ahead of the instructions, dcl first.
        "vs.1.1\ndcl_position v0\nmov r0, v0\ndef c1, 1, 2, 3, 4\ndcl_normal v1\ndef c0, 4, 3, 2, 1\n"
        "mov r1, v1\n",
        // Comments, blank lines, white space, line ends.
        "vs.1.1 ; version\n; a whole line\n// another\n\n   \nmov r0, v0 // after\nmov\tr1 ,\tv1;x\n",
        "vs.1.1\r\nmov r0, v0\r\nmov r1, v1\r\n",
        "vs.1.1\nmov r0, v0",
        "\n\n; leading comments\nvs.1.1\nmov r0, v0\n",
    };
    for (const char* strProgram : programs)
    {
        SCOPED_TRACE(strProgram);
        EXPECT_TRUE(SameTokensAsReference(strProgram));
    }
}

TEST(VertexProgramAssembler, MegabyteCommentsAndSpacesGiveTheReferenceTokens)
{
    // A line may hold no more than 64 tokens, but comments and white space make none, so neither a
    // megabyte of comment nor one of trailing spaces may run into that limit or change the tokens
    // of the lines around it.
    EXPECT_TRUE(
        SameTokensAsReference("vs.1.1\nmov r0, v0 // " + std::string(MEGABYTE, 'x') + "\nmov r1, v1\n"));
    EXPECT_TRUE(SameTokensAsReference("vs.1.1\nmov r0, v0" + std::string(MEGABYTE, ' ') + "\n"));
}

// Many lines made from the model's parts by a fixed-seed generator: every
// instruction with destinations, masks, sources, negation, swizzles and
// indexing in combinations the hand-written table does not reach.
std::string GeneratedProgram(unsigned seed, int lines)
{
    // The second string is the number of sources, a single digit that the operand loop reads as a
    // character. The instruction nop is left out because it has no destination, and each generated
    // line writes one.
    const char* const instructions[][2] = {
        {"add", "2"},  {"dp3", "2"},  {"dp4", "2"},  {"dst", "2"},  {"exp", "1"},
        {"expp", "1"}, {"frc", "1"},  {"lit", "1"},  {"log", "1"},  {"logp", "1"},
        {"m3x2", "2"}, {"m3x3", "2"}, {"m3x4", "2"}, {"m4x3", "2"}, {"m4x4", "2"},
        {"mad", "3"},  {"max", "2"},  {"min", "2"},  {"mov", "1"},  {"mul", "2"},
        {"rcp", "1"},  {"rsq", "1"},  {"sge", "2"},  {"slt", "2"},  {"sub", "2"}};
    // These are formats for snprintf. Those without %u ignore the number passed to them, which is
    // allowed. As "r%u" stands here twice, a temporary register is picked in two cases out of
    // eight.
    const char* const destinations[] = {"r%u", "oPos", "oD%u", "oT%u", "r%u", "oFog", "oPts", "a0"};
    // Runs parallel to destinations and gives the number of registers of each kind: 12 lets next
    // give 0 to 11, so r0 to r11. Kinds without a number have 1 and not 0, because next divides by
    // its range.
    const UINT destinationCounts[] = {12, 1, 2, 8, 12, 1, 1, 1};
    // The letters keep the order x, y, z, w, since a mask such as "zx" is refused.
    const char* const masks[] = {"", ".x", ".y", ".z", ".w", ".xy", ".xz", ".yw", ".xyz", ".yzw", ".xyzw"};
    const char* const sources[] = {"v%u", "r%u", "c%u", "c[%u]", "c[a0.x+%u]", "c[a0.x]"};
    // Runs parallel to sources in the same way; 96 keeps the constant, or the offset added to
    // a0.x, within 0 to 95.
    const UINT sourceCounts[] = {16, 12, 96, 96, 96, 1};
    const char* const letters = "xyzw";
    unsigned state = seed;
    auto next = [&state](unsigned range) {
        // A linear congruential step whose unsigned overflow wraps by the rules of the language,
        // so a seed gives the same text on every run. The result is taken from the upper 16 bits
        // because the low bits of such a generator repeat quickly. Seed 1 makes the state
        // 1103527590, whose upper half is 16838; with a range of 25 that gives 13, so the first
        // instruction is m4x3.
        state = state * 1103515245u + 12345u;
        return (state >> 16) % range;
    };
    std::string strText = "vs.1.1\n";
    // The longest line is a mad with three sources like "-c[a0.x+95].wwww" and a destination like
    // "oPos.xyzw": 68 characters with the line end, so snprintf does not cut it. A longer operand
    // form needs this sum done again, as a cut line would lose its line end and run into the next.
    char strLine[160];
    for (int line = 0; line < lines; line++)
    {
        const auto& instruction = instructions[next(sizeof(instructions) / sizeof(instructions[0]))];
        const UINT destination = next(sizeof(destinations) / sizeof(destinations[0]));
        char strDestination[16];
        snprintf(strDestination, sizeof(strDestination), destinations[destination],
                 next(destinationCounts[destination]));
        std::string strOperands = std::string(strDestination) + masks[next(sizeof(masks) / sizeof(masks[0]))];
        // Subtracting '0' turns the digit into a count: "3" for mad gives three sources.
        for (int i = 0; i < instruction[1][0] - '0'; i++)
        {
            const UINT source = next(sizeof(sources) / sizeof(sources[0]));
            char strSource[32];
            snprintf(strSource, sizeof(strSource), sources[source], next(sourceCounts[source]));
            std::string strSwizzle;
            // Gives 0 to 4 letters. With 0 the swizzle stays empty and the point before it is left
            // out below, since a point with nothing after it is an error.
            const UINT swizzleLength = next(5);
            for (UINT k = 0; k < swizzleLength; k++)
            {
                strSwizzle += letters[next(4)];
            }
            // About one source in three is negated. The statements that build a line draw at most
            // one random number in each unsequenced part, so the order of the draws, and with it
            // the text, does not depend on how operands are evaluated.
            strOperands += std::string(", ") + (next(3) == 0 ? "-" : "") + strSource +
                           (strSwizzle.empty() ? "" : "." + strSwizzle);
        }
        snprintf(strLine, sizeof(strLine), "%s %s\n", instruction[0], strOperands.c_str());
        strText += strLine;
    }
    return strText;
}

TEST(VertexProgramAssembler, GeneratedProgramsGiveTheReferenceTokens)
{
    // Twenty programs of 100 instructions each. The ASSERT ends the test at the first program that
    // differs, so the log holds one long program text instead of up to twenty.
    for (unsigned seed = 1; seed <= 20; seed++)
    {
        const std::string strText = GeneratedProgram(seed, 100);
        SCOPED_TRACE(strText);
        ASSERT_TRUE(SameTokensAsReference(strText));
    }
}

// The reference takes only lower case; the assembler takes any case, and
// its tokens are those of the text in lower case.
TEST(VertexProgramAssembler, AnyCaseGivesTheTokensOfLowerCase)
{
    const char* const pairs[][2] = {
        {"VS.1.1\nMOV R0, V0.XYZW\nDP4 OPOS.X, V0, C[A0.X+3]\nMOV OD1, -C95.W\nMOV OT7.XY, V1\n",
         "vs.1.1\nmov r0, v0.xyzw\ndp4 oPos.x, v0, c[a0.x+3]\nmov oD1, -c95.w\nmov oT7.xy, v1\n"},
        {"Vs_1_1\nDcl_Position v0\nDEF c0, 1.5F, 2, 3, 4\nMov oFog, V0.X\nm4X4 oPts, v0, c0\n",
         "vs_1_1\ndcl_position v0\ndef c0, 1.5f, 2, 3, 4\nmov oFog, v0.x\nm4x4 oPts, v0, c0\n"},
    };
    for (const auto& pair : pairs)
    {
        SCOPED_TRACE(pair[0]);
        const Assembled own = Assemble(pair[0]);
        const Assembled reference = Reference(pair[1]);
        // Both must succeed before the tokens are compared, for two failures would give two empty
        // lists, which are equal.
        ASSERT_EQ(S_OK, own.hr) << own.strErrors;
        ASSERT_EQ(S_OK, reference.hr) << reference.strErrors;
        // Compared as hex text so that a failure prints the words in a readable form.
        EXPECT_EQ(Hex(reference.tokens), Hex(own.tokens));
    }
}

// One text that must be refused, with the two parts of the message that are checked. The rest of
// the wording is free to change.
struct BadText
{
    // A std::string and not a char pointer, because some cases hold a NUL byte and others a
    // megabyte built at run time.
    std::string strText;
    const char* strWhere; // "line L, column C" or "line L"
    const char* strWhat;  // a part of the error that names the fault
};

TEST(VertexProgramAssembler, BadTextFailsNamingTheLineAndTheFault)
{
    // Columns count from 1 and point at the start of the offending token, or just past the last
    // one when something is missing: in "add r0, v0" the source ends at column 10, so the missing
    // one is reported at 11. Cases with a NUL give their length, as the string would otherwise end
    // there. In the last case mov is the first token and the commas start at column 5, so 63 of
    // them fill the 64 tokens up to column 67 and the next, at 68, is too many.
    const BadText cases[] = {
        {"vs.1.1\nmovx r0, v0\n", "line 2, column 1:", "\"movx\" is no instruction"},
        {"vs.1.1\nmov_sat r0, v0\n", "line 2, column 1:", "\"mov_sat\" is no instruction"},
        {"vs.1.1\nadd r0, v0\n", "line 2, column 11:", "too few operands: \"add\" takes a destination and 2"},
        {"vs.1.1\nmov r0\n", "line 2, column 7:", "too few operands"},
        {"vs.1.1\nmov\n", "line 2, column 4:", "too few operands"},
        {"vs.1.1\nmov r0, v0, v1\n",
         "line 2, column 11:", "too many operands: \"mov\" takes a destination and 1"},
        {"vs.1.1\nnop r0\n", "line 2, column 5:", "too many operands: \"nop\" takes no operands"},
        {"vs.1.1\nmov r0, v0 mov r1, v1\n", "line 2, column 12:", "expected the end of the line"},
        {"vs.1.1\nmov r0 v0\n", "line 2, column 8:", "expected ','"},
        {"vs.1.1\nmov r0, b0\n", "line 2, column 9:", "\"b0\" is no register of vs_1_1"},
        {"vs.1.1\nmov r0, t0\n", "line 2, column 9:", "\"t0\" is no register"},
        {"vs.1.1\nmov oC0, r0\n", "line 2, column 5:", "\"oC0\" is no register"},
        {"vs.1.1\nmov r0, v16\n", "line 2, column 9:", "\"v16\" is out of range: vs_1_1 has v0 to v15"},
        {"vs.1.1\nmov r12, v0\n", "line 2, column 5:", "\"r12\" is out of range: vs_1_1 has r0 to r11"},
        {"vs.1.1\nmov r0, c96\n", "line 2, column 9:", "\"c96\" is out of range: vs_1_1 has c0 to c95"},
        {"vs.1.1\nmov r0, c[96]\n", "line 2, column 11:", "\"96\" is out of range"},
        {"vs.1.1\nmov r0, c[a0.x+96]\n", "line 2, column 16:", "\"96\" is out of range"},
        {"vs.1.1\nmov oT8, v0\n", "line 2, column 5:", "\"oT8\" is out of range: vs_1_1 has oT0 to oT7"},
        {"vs.1.1\nmov oD2, v0\n", "line 2, column 5:", "\"oD2\" is out of range"},
        {"vs.1.1\nmov a1.x, v0\n", "line 2, column 5:", "\"a1\" is out of range"},
        {"vs.1.1\nmov r0, v\n", "line 2, column 9:", "\"v\" needs a register number"},
        {"vs.1.1\nmov v0, r0\n", "line 2, column 5:", "\"v0\" cannot be written"},
        {"vs.1.1\nmov c0, r0\n", "line 2, column 5:", "\"c0\" cannot be written"},
        {"vs.1.1\nmov r0, oPos\n", "line 2, column 9:", "\"oPos\" cannot be read"},
        {"vs.1.1\nmov r0, a0.x\n", "line 2, column 9:", "\"a0\" cannot be read"},
        {"vs.1.1\nmov -r0, v0\n", "line 2, column 5:", "a destination takes no '-'"},
        {"vs.1.1\nmov r0, --v0\n", "line 2, column 10:", "expected a register"},
        {"vs.1.1\nmov r0, r1[a0.x]\n", "line 2, column 11:", "expected the end of the line"},
        {"vs.1.1\nmov r0, c[a0.y+3]\n", "line 2, column 14:", "expected x"},
        {"vs.1.1\nmov r0, c[r0.x+3]\n", "line 2, column 11:", "expected a0.x"},
        {"vs.1.1\nmov r0, c[a0.x-3]\n", "line 2, column 15:", "expected"},
        {"vs.1.1\nmov r0, r0.xyzwx\n", "line 2, column 12:", "\"xyzwx\" is no swizzle"},
        {"vs.1.1\nmov r0, r0.q\n", "line 2, column 12:", "\"q\" is no swizzle"},
        {"vs.1.1\nmov r0, v0.\n", "line 2, column 12:", "expected a swizzle"},
        {"vs.1.1\nmov r0.zx, v0\n", "line 2, column 8:", "\"zx\" is no write mask"},
        {"vs.1.1\nmov r0.xxy, v0\n", "line 2, column 8:", "\"xxy\" is no write mask"},
        {"vs.1.1\nmov r0.xyzwx, v0\n", "line 2, column 8:", "is no write mask"},
        {"vs.1.1\nmov r0.q, v0\n", "line 2, column 8:", "\"q\" is no write mask"},
        {"mov r0, v0\n", "line 1, column 1:", "expected the version line"},
        {"; comment\n\nmov r0, v0\nvs.1.1\n", "line 3, column 1:", "expected the version line"},
        {"vs.1.1\nvs.1.1\nmov r0, v0\n", "line 2, column 1:", "a second version line; the first is line 1"},
        {"vs.1.1\nmov r0, v0\nvs_1_0\n", "line 3, column 1:", "a second version line"},
        {"vs.1.1 mov r0, v0\n", "line 1, column 8:", "expected the end of the line after the version"},
        {"vs.2.0\nmov r0, v0\n", "line 1, column 1:", "\"vs.2.0\" is no instruction"},
        {"ps.1.1\nmov r0, v0\n", "line 1, column 1:", "\"ps.1.1\" is no instruction"},
        {"", "line 1:", "the text is empty"},
        {"; only a comment\n\n", "line 2:", "no version line"},
        {"vs.1.1\nmov r0, v0\nmov r1,",
         "line 3, column 8:", "expected a register, found the end of the line"},
        {"vs.1.1\nmov r0, c[a0.x+3", "line 2, column 17:", "expected ']'"},
        {"vs.1.1\nmov r0.", "line 2, column 8:", "expected a write mask"},
        {"vs.1.1\ndcl_", "line 2, column 1:", "\"dcl_\" is no instruction"},
        {"vs.1.1\ndef c0, 1, 2, 3", "line 2, column 16:", "expected ',' and the next of four values"},
        {std::string("vs.1.1\nmov r0, v0\0\nmov r1, v1\n", 29), "line 2, column 11:", "a NUL byte"},
        {std::string("vs.1.1\nmov r0, v0 // \0\n", 22), "line 2, column 15:", "a NUL byte"},
        {std::string("vs.1\0.1\n", 8), "line 1, column 5:", "a NUL byte"},
        {"vs.1.1\nmov r0, v0 @\n", "line 2, column 12:", "unexpected character '@'"},
        {"vs.1.1\nmov r0, v0 /\n", "line 2, column 12:", "unexpected character '/'"},
        {"vs.1.1\nmov r0, v0 /* c */\n", "line 2, column 12:", "unexpected character '/'"},
        {"vs.1.1\nmov r0, v0 \x80\n", "line 2, column 12:", "unexpected byte 0x80"},
        {"vs.1.1\nmov r0, v4294967296\n",
         "line 2, column 9:", "is too large for a register number (at most 2047)"},
        {"vs.1.1\nmov r0, c[a0.x+99999999999999999999]\n",
         "line 2, column 16:", "is too large for a register"},
        {"vs.1.1\ndcl_texcoord16 v0\n", "line 2, column 1:", "is too large for a usage index (at most 15)"},
        {"vs.1.1\ndef c0, 1e39, 0, 0, 0\n", "line 2, column 9:", "\"1e39\" is not a decimal number"},
        {"vs.1.1\ndef c0, 0x10, 0, 0, 0\n", "line 2, column 9:", "\"0x10\" is not a decimal number"},
        {"vs.1.1\ndef c0, 1.2.3, 0, 0, 0\n", "line 2, column 9:", "is not a decimal number"},
        {"vs.1.1\ndef c0, +1, 0, 0, 0\n", "line 2, column 9:", "expected a number, found \"+\""},
        {"vs.1.1\ndef c0, " + std::string(50, '9') + ".0, 0, 0, 0\n",
         "line 2, column 9:", "is too large for a 32-bit float"},
        {"vs.1.1\ndef c0, 1" + std::string(100, '0') + ", 0, 0, 0\n", "line 2, column 9:", "is too long"},
        {"vs.1.1\ndef c0, 1, 2, 3, 4, 5\n",
         "line 2, column 19:", "expected the end of the line after four values"},
        {"vs.1.1\ndef c0.x, 1, 2, 3, 4\n", "line 2, column 7:", "expected ',' after the constant"},
        {"vs.1.1\ndef r0, 1, 2, 3, 4\n", "line 2, column 5:", "\"r0\" cannot be defined"},
        {"vs.1.1\ndef c96, 1, 2, 3, 4\n", "line 2, column 5:", "\"c96\" is out of range"},
        {"vs.1.1\ndcl_foo v0\n", "line 2, column 1:", "\"dcl_foo\" names no declaration usage"},
        {"vs.1.1\ndcl v0\n", "line 2, column 1:", "\"dcl\" is no instruction"},
        {"vs.1.1\ndcl_position r0\n", "line 2, column 14:", "\"r0\" cannot be declared"},
        {"vs.1.1\ndcl_position v0, v1\n", "line 2, column 16:", "expected the end of the line"},
        {"vs.1.1\n" + std::string(MEGABYTE, 'x') + "\n", "line 2, column 1:", "is no instruction"},
        {"vs.1.1\nmov r0, v" + std::string(MEGABYTE, '1') + "\n", "line 2, column 9:", "is too large"},
        {"vs.1.1\nmov r0, v0." + std::string(MEGABYTE, 'x') + "\n",
         "line 2, column 12:", "\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" is no swizzle"},
        {"vs.1.1\nmov " + std::string(MEGABYTE / 2, ',') + "\n", "line 2, column 68:", "more than 64 tokens"},
    };
    for (const BadText& bad : cases)
    {
        // Cut to 80 characters because several cases are a megabyte long and would flood the log.
        SCOPED_TRACE(bad.strText.substr(0, 80));
        const Assembled own = Assemble(bad.strText);
        EXPECT_EQ(VERTEX_PROGRAM_E_INVALID_TEXT, own.hr);
        // Assemble puts three tokens into the vector beforehand, so an empty one shows that the
        // failure cleared it.
        EXPECT_TRUE(own.tokens.empty());
        // Position 0 and not merely found: the message has to begin with the place.
        EXPECT_EQ(0u, own.strErrors.find(bad.strWhere)) << own.strErrors;
        EXPECT_NE(std::string::npos, own.strErrors.find(bad.strWhat)) << own.strErrors;
        // Even a word of a megabyte must give a short message, which quotes only its start. The
        // limit lies below ERRORS_SIZE, so a message that was merely cut off by the buffer would
        // be 511 characters long and fail here.
        EXPECT_LT(own.strErrors.size(), 300u);
    }
}

// The failure code is the one D3DX gives for text it cannot assemble.
TEST(VertexProgramAssembler, BadTextGetsTheReferencesFailureCode)
{
    EXPECT_EQ(D3DXERR_INVALIDDATA, VERTEX_PROGRAM_E_INVALID_TEXT);
    // The check above compares two constants; this one shows that D3DX really returns that code
    // for a bad line.
    EXPECT_EQ(D3DXERR_INVALIDDATA, Reference("vs.1.1\nmovx r0, v0\n").hr);
}

TEST(VertexProgramAssembler, TheErrorBufferIsCutToFitAndMayBeAbsent)
{
    const std::string strText = "vs.1.1\nmov r0, v16\n";
    std::vector<DWORD> tokens;
    char strSmall[12];
    // Filled with a letter so that no NUL is there by chance; a missing terminator would make the
    // comparison below fail.
    memset(strSmall, 'z', sizeof(strSmall));
    EXPECT_EQ(VERTEX_PROGRAM_E_INVALID_TEXT,
              AssembleVertexProgram(strText.data(), static_cast<UINT>(strText.size()), &tokens, strSmall,
                                    sizeof(strSmall)));
    EXPECT_STREQ("line 2, col", strSmall);
    // Without a buffer the code alone reports the failure, and nothing may be written through the
    // null pointer.
    EXPECT_EQ(VERTEX_PROGRAM_E_INVALID_TEXT,
              AssembleVertexProgram(strText.data(), static_cast<UINT>(strText.size()), &tokens, NULL, 0));
    // The smallest real buffer: there is room for the terminator only, so the message becomes the
    // empty string.
    char strOne[1] = {'z'};
    EXPECT_EQ(VERTEX_PROGRAM_E_INVALID_TEXT,
              AssembleVertexProgram(strText.data(), static_cast<UINT>(strText.size()), &tokens, strOne, 1));
    EXPECT_EQ('\0', strOne[0]);
    // A missing token vector, or a null text with a length other than 0, is a wrong call and not a
    // wrong text, so it gets a code of its own.
    EXPECT_EQ(E_INVALIDARG, AssembleVertexProgram(strText.data(), 3, NULL, NULL, 0));
    EXPECT_EQ(E_INVALIDARG, AssembleVertexProgram(NULL, 3, &tokens, NULL, 0));
    // Null with length 0 counts as the empty text and fails as such, with the same code as any
    // other bad text.
    EXPECT_EQ(VERTEX_PROGRAM_E_INVALID_TEXT, AssembleVertexProgram(NULL, 0, &tokens, NULL, 0));
}

// Text that ends where the readable memory ends: a read past the given
// length would fault. Every prefix of both program texts is assembled this
// way; a prefix that ends a line must give the reference's tokens, and any
// other either assembles or fails cleanly.
class GuardedText
{
public:
    GuardedText()
    {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        m_pageSize = info.dwPageSize;
        // Both pages come from one allocation, so they are sure to be neighbours: the text goes
        // into the first and the second becomes the guard.
        m_pBase =
            static_cast<char*>(VirtualAlloc(NULL, 2 * m_pageSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD oldProtection = 0;
        // The address of oldProtection is needed although its value is not used, since
        // VirtualProtect fails without it and the second page would stay readable.
        VirtualProtect(m_pBase + m_pageSize, m_pageSize, PAGE_NOACCESS, &oldProtection);
    }
    // MEM_RELEASE takes a size of 0 and gives back the whole reservation, both pages together.
    ~GuardedText() { VirtualFree(m_pBase, 0, MEM_RELEASE); }
    // The bytes, placed so that the last one is followed by the guard page.
    const char* Place(const char* pText, UINT length)
    {
        // The length may be at most one page, or the start would lie before m_pBase. With pages of
        // 4096 bytes, a text of 10 starts at offset 4086 and its last byte is at 4095. A length of
        // 0 gives the guard page itself, where even a single read faults. Each call overwrites the
        // end of the same page, so an earlier pointer no longer shows its own text.
        char* pStart = m_pBase + m_pageSize - length;
        // No NUL is added, so code that looks for one instead of keeping to the length runs into
        // the guard page.
        memcpy(pStart, pText, length);
        return pStart;
    }
    DWORD PageSize() const { return m_pageSize; }

private:
    char* m_pBase;
    DWORD m_pageSize;
};

TEST(VertexProgramAssembler, EveryPrefixOfTheTextsIsReadOnlyUpToItsLength)
{
    GuardedText guarded;
    const struct
    {
        const char* text;
        UINT length;
    } programs[] = {{NoiseVertexShader, NoiseVertexShaderLength},
                    {VertexShaderCOLOR, VertexShaderCOLORLength}};
    for (const auto& program : programs)
    {
        // Place needs this: a text longer than one page would be copied to before the allocation.
        ASSERT_LE(program.length, guarded.PageSize());
        // Runs from the empty text up to and including the whole one, so each byte of the text is
        // once the last before the guard page.
        for (UINT length = 0; length <= program.length; length++)
        {
            SCOPED_TRACE(std::string(program.text, length));
            const char* pText = guarded.Place(program.text, length);
            std::vector<DWORD> tokens;
            char strErrors[ERRORS_SIZE];
            const HRESULT hr = AssembleVertexProgram(pText, length, &tokens, strErrors, sizeof(strErrors));
            if (SUCCEEDED(hr))
            {
                // Even a program without instructions has two tokens, the version and the end.
                ASSERT_GE(tokens.size(), 2u);
                EXPECT_EQ(D3DVS_END(), tokens.back());
                EXPECT_STREQ("", strErrors);
            }
            else
            {
                EXPECT_EQ(VERTEX_PROGRAM_E_INVALID_TEXT, hr);
                EXPECT_TRUE(tokens.empty());
                // Compares the first five characters only, as the line number after them changes
                // with the prefix.
                EXPECT_EQ(0, strncmp("line ", strErrors, 5)) << strErrors;
            }
            // Only at a line end is the prefix sure to hold whole lines. The test for 0 comes
            // first, as it keeps the index from going below the start. The version must stand on
            // the first line of both program texts, because a prefix of nothing but comment lines
            // has no version and would fail here.
            if (length > 0 && program.text[length - 1] == '\n')
            {
                EXPECT_TRUE(SameTokensAsReference(std::string(program.text, length)));
            }
        }
    }
}

} // namespace

namespace
{

// The first two steps alone: where the tokens are, and what a line says.
TEST(VertexProgramSteps, TokensKeepTheirColumnsUpToTheComment)
{
    // The tab in front counts as one column, so mov starts at column 2. The point in "3." belongs
    // to the number, while the one after "r0" or "]" is a token of its own.
    const char strLine[] = "\tmov r0.xy, -c[a0.x+3].w, 3. ; rest";
    LineTokens tokens;
    AssemblyError error = {};
    // The array's size less one leaves out the NUL, which would otherwise be reported as a bad
    // byte. The 7 is the number of the line, and it must come back in tokens.line.
    ASSERT_TRUE(TokeniseLine(strLine, sizeof(strLine) - 1, 7, &tokens, &error));
    const struct
    {
        TokenKind kind;
        const char* text;
        UINT column;
    } expected[] = {
        {TokenKind::Word, "mov", 2},  {TokenKind::Word, "r0", 6},         {TokenKind::Point, ".", 8},
        {TokenKind::Word, "xy", 9},   {TokenKind::Comma, ",", 11},        {TokenKind::Minus, "-", 13},
        {TokenKind::Word, "c", 14},   {TokenKind::OpenBracket, "[", 15},  {TokenKind::Word, "a0", 16},
        {TokenKind::Point, ".", 18},  {TokenKind::Word, "x", 19},         {TokenKind::Plus, "+", 20},
        {TokenKind::Number, "3", 21}, {TokenKind::CloseBracket, "]", 22}, {TokenKind::Point, ".", 23},
        {TokenKind::Word, "w", 24},   {TokenKind::Comma, ",", 25},        {TokenKind::Number, "3.", 27},
    };
    // An ASSERT because the loop indexes expected by tokens.count. It also shows that the comment
    // left no token behind.
    ASSERT_EQ(sizeof(expected) / sizeof(expected[0]), tokens.count);
    EXPECT_EQ(7u, tokens.line);
    for (UINT i = 0; i < tokens.count; i++)
    {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(expected[i].kind, tokens.tokens[i].kind);
        // The token is read by pointer and length, without counting on a NUL after its text.
        EXPECT_EQ(expected[i].text, std::string(tokens.tokens[i].pText, tokens.tokens[i].length));
        EXPECT_EQ(expected[i].column, tokens.tokens[i].column);
    }
    // Unlike "r0.xy", which makes three tokens, a version keeps its points and is one token of six
    // characters. The comment ends it although no space stands between them.
    const char strVersion[] = "vs.1.1//x";
    ASSERT_TRUE(TokeniseLine(strVersion, sizeof(strVersion) - 1, 1, &tokens, &error));
    ASSERT_EQ(1u, tokens.count);
    EXPECT_EQ(6u, tokens.tokens[0].length);
}

TEST(VertexProgramSteps, ALineBecomesItsRecord)
{
    // Takes in an output register with a mask that skips a letter, a negated and indexed constant
    // with spaces inside the brackets, a full swizzle, and a source with no swizzle at all.
    const char strLine[] = "mad oT3.xz, -c[a0.x + 7].y, v2.wzyx, r11";
    LineTokens tokens;
    AssemblyError error = {};
    ProgramLine record;
    ASSERT_TRUE(TokeniseLine(strLine, sizeof(strLine) - 1, 1, &tokens, &error));
    ASSERT_TRUE(ParseLine(tokens, &record, &error)) << error.strWhat;
    EXPECT_EQ(LineKind::Instruction, record.kind);
    EXPECT_EQ(D3DSIO_MAD, record.pInstruction->opcode);
    EXPECT_EQ(D3DSPR_TEXCRDOUT, record.destination.pKind->type);
    EXPECT_EQ(3u, record.destination.number);
    // The mask xz sets the bits for components 0 and 2 and leaves 1 and 3 clear.
    EXPECT_EQ(static_cast<DWORD>(D3DSP_WRITEMASK_0 | D3DSP_WRITEMASK_2), record.destination.writeMask);
    EXPECT_EQ(D3DSPR_CONST, record.sources[0].pKind->type);
    // For an indexed constant the number is the offset added to a0.x; bRelative tells it apart
    // from a plain c7.
    EXPECT_EQ(7u, record.sources[0].number);
    EXPECT_TRUE(record.sources[0].bNegate);
    EXPECT_TRUE(record.sources[0].bRelative);
    // A single letter stands for all four components, so .y makes x, y, z and w each read the
    // source's y.
    EXPECT_EQ(static_cast<DWORD>(D3DVS_X_Y | D3DVS_Y_Y | D3DVS_Z_Y | D3DVS_W_Y), record.sources[0].swizzle);
    // Position by position: x reads w, y reads z, z reads y and w reads x.
    EXPECT_EQ(static_cast<DWORD>(D3DVS_X_W | D3DVS_Y_Z | D3DVS_Z_Y | D3DVS_W_X), record.sources[1].swizzle);
    EXPECT_EQ(D3DSPR_TEMP, record.sources[2].pKind->type);
    EXPECT_EQ(11u, record.sources[2].number);
    // The minus sign of the first source must not carry over to a later one.
    EXPECT_FALSE(record.sources[2].bNegate);
}

} // namespace
