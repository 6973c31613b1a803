// Times the assembly of both vertex-program texts with the program's own
// assembler and with D3DXAssembleShader, side by side in one run. Prints
// the first call of each and the medians of many.
#include <d3dx9.h>
#include <windows.h>

#include <stdio.h>
#include <vector>

#include "bench/bench_clock.h"
#include "d3dx/vertex_program_assembler.h"
#include "render/vertex_programs.h"

namespace
{

// An odd count gives the median a true middle: MedianMilliseconds sorts the times and takes index
// 201 / 2 = 100, with 100 samples on either side.
const int RUNS = 201;
const size_t ERRORS_SIZE = 512;

struct ProgramText
{
    const char* text;
    UINT length;
};

const ProgramText PROGRAMS[] = {{NoiseVertexShader, NoiseVertexShaderLength},
                                {VertexShaderCOLOR, VertexShaderCOLORLength}};
const size_t PROGRAM_COUNT = sizeof(PROGRAMS) / sizeof(PROGRAMS[0]);

// An array type, one token vector per text in the order of PROGRAMS; it is passed by pointer so
// that the element count stays part of the type.
typedef std::vector<DWORD> ProgramTokens[PROGRAM_COUNT];

bool AssembleOwn(ProgramTokens* pTokens)
{
    char strErrors[ERRORS_SIZE];
    bool bOk = true;
    for (size_t i = 0; i < PROGRAM_COUNT; i++)
    {
        // The call stands left of && so that the second text is still assembled, and timed, after
        // the first has failed.
        bOk = SUCCEEDED(AssembleVertexProgram(PROGRAMS[i].text, PROGRAMS[i].length, &(*pTokens)[i], strErrors,
                                              sizeof(strErrors))) &&
              bOk;
    }
    return bOk;
}

bool AssembleReference(ProgramTokens* pTokens)
{
    bool bOk = true;
    for (size_t i = 0; i < PROGRAM_COUNT; i++)
    {
        const ProgramText& program = PROGRAMS[i];
        ID3DXBuffer* pCode = NULL;
        ID3DXBuffer* pErrors = NULL;
        bOk = SUCCEEDED(D3DXAssembleShader(program.text, program.length, NULL, NULL, 0, &pCode, &pErrors)) &&
              pCode && bOk;
        // Both buffers are released whatever the result was, so repeated runs do not pile them up.
        if (pCode)
        {
            // GetBufferSize counts bytes, so 40 bytes become 10 tokens.
            const DWORD* pWords = static_cast<const DWORD*>(pCode->GetBufferPointer());
            (*pTokens)[i].assign(pWords, pWords + pCode->GetBufferSize() / sizeof(DWORD));
            pCode->Release();
        }
        if (pErrors)
        {
            pErrors->Release();
        }
    }
    return bOk;
}

void Print(const char* strWhat, double milliseconds)
{
    printf("%-52s %9.4f ms\n", strWhat, milliseconds);
}

} // namespace

int main()
{
    ProgramTokens own;
    ProgramTokens reference;
    double start = Seconds();
    // The first calls are timed before the medians' loops, which would otherwise have warmed both
    // assemblers up.
    const bool bOwn = AssembleOwn(&own);
    const double firstOwn = (Seconds() - start) * 1000.0;
    start = Seconds();
    const bool bReference = AssembleReference(&reference);
    const double firstReference = (Seconds() - start) * 1000.0;
    if (!bOwn || !bReference)
    {
        fprintf(stderr, "a text did not assemble (own %d, D3DX %d)\n", bOwn, bReference);
        return 1;
    }
    bool bSame = true;
    for (size_t i = 0; i < PROGRAM_COUNT; i++)
    {
        // Vector equality covers the length as well as each token.
        bSame = bSame && own[i] == reference[i];
    }
    printf("Both texts, %d runs each; tokens %s\n", RUNS, bSame ? "the same" : "DIFFERENT");

    Print("First call, own assembler", firstOwn);
    Print("First call, D3DXAssembleShader", firstReference);
    // The results are ignored here because both texts have already assembled once above.
    const double medianOwn = MedianMilliseconds(RUNS, [&] { AssembleOwn(&own); });
    const double medianReference = MedianMilliseconds(RUNS, [&] { AssembleReference(&reference); });
    Print("Median, own assembler", medianOwn);
    Print("Median, D3DXAssembleShader", medianReference);
    // Above 1 the own assembler is the faster: medians of 0.5 ms and 0.1 ms print 5.0 x.
    printf("%-52s %9.1f x\n", "D3DXAssembleShader / own assembler (medians)", medianReference / medianOwn);
    // Differing tokens still let the timings print, but the exit code reports them.
    return bSame ? 0 : 1;
}
