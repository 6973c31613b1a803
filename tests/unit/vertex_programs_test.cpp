// The vertex programs and their objects on the fakes: texts, declarations,
// buffers, c0, the debug output of failures, and the matrix upload.
#include <d3d9.h>
#include <dxerr9.h>

#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>

#include "d3dx/vertex_program_assembler.h"
#include "picture/noise_tables.h"
#include "render/vertex_programs.h"
#include "tests/unit/fake_scene_fixture.h"

namespace
{

// Collects what the code under test writes to the debug output: the
// platform raises DBG_PRINTEXCEPTION_C for every OutputDebugStringA, and a
// vectored handler sees it before any debugger would.
class DebugOutputCapture
{
public:
    // The text outlives each capture because it is static, so it is emptied here before the
    // handler goes in. Captures must not overlap: a second one would clear the first one's text,
    // and then both handlers would share one string.
    DebugOutputCapture()
    {
        captured().clear();
        handler = AddVectoredExceptionHandler(1, OnException);
    }
    ~DebugOutputCapture() { RemoveVectoredExceptionHandler(handler); }
    const std::string& Text() const { return captured(); }

private:
    // A vectored handler is a plain callback with no argument for an object, so the text has to
    // sit where a static function can reach it.
    static std::string& captured()
    {
        static std::string strText;
        return strText;
    }
    static LONG CALLBACK OnException(EXCEPTION_POINTERS* pInfo)
    {
        // The handler sees exceptions raised anywhere in the process while it is installed, so it
        // passes on whatever is not debug output for its usual handler to deal with.
        if (pInfo->ExceptionRecord->ExceptionCode != DBG_PRINTEXCEPTION_C)
        {
            return EXCEPTION_CONTINUE_SEARCH;
        }
        // For this exception the first parameter is the length and the second the address of the
        // ANSI string. Appending keeps several writes in order as one text.
        captured() += reinterpret_cast<const char*>(pInfo->ExceptionRecord->ExceptionInformation[1]);
        // This marks the exception as handled, so OutputDebugStringA returns normally and the code
        // under test runs on.
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    void* handler;
};

// Counts newline characters, so a last line without one is left out: "a\nb" gives 1.
int CountLines(const char* strText, UINT length)
{
    int lines = 0;
    for (UINT i = 0; i < length; i++)
    {
        lines += strText[i] == '\n' ? 1 : 0;
    }
    return lines;
}

TEST(VertexProgramTexts, BothAssembleForVs11WithoutMessages)
{
    const struct
    {
        const char* text;
        UINT length;
        int lines;
    } programs[] = {{NoiseVertexShader, NoiseVertexShaderLength, 84},
                    {VertexShaderCOLOR, VertexShaderCOLORLength, 10}};
    for (const auto& program : programs)
    {
        // Equality shows that the stated length leaves out the terminating zero and that no zero
        // byte cuts the text short.
        EXPECT_EQ(strlen(program.text), program.length);
        EXPECT_EQ(program.lines, CountLines(program.text, program.length));
        std::vector<DWORD> code;
        char strErrors[256];
        EXPECT_EQ(S_OK,
                  AssembleVertexProgram(program.text, program.length, &code, strErrors, sizeof(strErrors)));
        // A fatal check, because reading code[0] of an empty vector on the next line would be
        // undefined.
        ASSERT_FALSE(code.empty());
        EXPECT_EQ(D3DVS_VERSION(1, 1), code[0]);
        EXPECT_STREQ("", strErrors);
    }
    // The literal is 29 characters with its newline, so this compares exactly the first line of
    // the text.
    EXPECT_EQ(0, strncmp(VertexShaderCOLOR, "vs.1.1 // Shader version 1.1\n", 29));
    EXPECT_NE(nullptr, strstr(VertexShaderCOLOR, "mov oD0, v5 // Diffuse color = vertex color\n"));
    EXPECT_NE(nullptr, strstr(NoiseVertexShader, "mov r11.w, c[a0.x+3].w\n"));
}

TEST(VertexProgramTexts, NoiseGridCoversItsTexels)
{
    // One vertex per texel, 16384 in all, stored row by row: row j, column k is at j * 128 + k.
    std::vector<NoiseGridVertex> vertices(128 * 128);
    FillNoiseGridVertices(vertices.data(), 128);
    const NoiseGridVertex& first = vertices[0];
    // The x positions start on -1 while the y positions start half a step of 1/64 further in: (0 -
    // 64) / 64 = -1 and (0 - 63.5) / 64 = -0.9921875. These are exact binary fractions, so plain
    // equality is enough.
    EXPECT_EQ(-1.0f, first.position[0]);
    EXPECT_EQ(-0.9921875f, first.position[1]);
    EXPECT_EQ(0.0f, first.position[2]);
    EXPECT_EQ(-0.6666667f, first.noisePoint[0]);
    EXPECT_EQ(-0.6666667f, first.noisePoint[1]);
    EXPECT_EQ(0.0f, first.noisePoint[2]);
    const NoiseGridVertex& last = vertices[16383];
    EXPECT_EQ(0.984375f, last.position[0]);
    EXPECT_EQ(0.9921875f, last.position[1]);
    // Noise coordinates advance by 1/64 per texel on both axes: from -2/3, 127 steps add 1.984375
    // and give about 1.3177084.
    EXPECT_EQ(1.3177084f, last.noisePoint[0]);
    EXPECT_EQ(1.3177084f, last.noisePoint[1]);
    // Row j, column k sits at clip ((k - 64) / 64, (j - 63.5) / 64).
    const NoiseGridVertex& inner = vertices[90 * 128 + 37];
    // Row and column differ here so that swapped axes would show, which the two corners cannot
    // reveal for the noise point. Column 37 gives -27/64 and row 90 gives 26.5/64.
    EXPECT_EQ((37 - 64) / 64.0f, inner.position[0]);
    EXPECT_EQ((90 - 63.5f) / 64.0f, inner.position[1]);
}

class VertexProgramsTest : public SceneOnFakeDeviceTest
{
protected:
    // The base fixture has to run first, as it provides the app and the fake device. The log is
    // cleared last, so the counts and positions the tests read start after this preparation.
    void SetUp() override
    {
        SceneOnFakeDeviceTest::SetUp();
        ASSERT_EQ(S_OK, app.PrepareApp());
        app.renderer.BuildDeviceResources(app.device, app.direct3D);
        FakeLog().Clear();
    }
};

TEST_F(VertexProgramsTest, CreatesDeclarationsBuffersAndPrograms)
{
    DebugOutputCapture debugOutput;
    ASSERT_EQ(S_OK, app.renderer.CreateVertexPrograms());
    EXPECT_EQ("", debugOutput.Text());

    const FakeVertexDeclaration9* pNoise =
        AsFake<FakeVertexDeclaration9>(app.renderer.Objects().noiseDeclaration);
    const FakeVertexDeclaration9* pScene =
        AsFake<FakeVertexDeclaration9>(app.renderer.Objects().sceneDeclaration);
    ASSERT_NE(nullptr, pNoise);
    ASSERT_NE(nullptr, pScene);
    // The element counts are fatal checks because the lines after them index into the vectors.
    ASSERT_EQ(3u, pNoise->elements.size());
    EXPECT_EQ(12, pNoise->elements[1].Offset);
    EXPECT_EQ(D3DDECLUSAGE_NORMAL, pNoise->elements[1].Usage);
    ASSERT_EQ(5u, pScene->elements.size());
    EXPECT_EQ(24, pScene->elements[2].Offset);
    EXPECT_EQ(D3DDECLTYPE_D3DCOLOR, pScene->elements[2].Type);
    EXPECT_EQ(28, pScene->elements[3].Offset);
    EXPECT_EQ(D3DDECLUSAGE_TEXCOORD, pScene->elements[3].Usage);
    // The declarations must be made before the constant upload, and the log positions of the two
    // calls show that order.
    EXPECT_LT(FakeLog().IndexOf("CreateVertexDeclaration"), FakeLog().IndexOf("SetVertexShaderConstantF"));

    const float* c0 = pDevice->VertexConstant(0);
    // The extra parentheses keep the commas inside the braces from being read as separators of
    // macro arguments.
    EXPECT_EQ((std::vector<float>{0, 1, 2, 3}), std::vector<float>(c0, c0 + 4));

    const FakeVertexBuffer9* pNoiseGrid = NoiseGrid();
    const FakeVertexBuffer9* pSceneGrid = SceneGrid();
    ASSERT_NE(nullptr, pNoiseGrid);
    ASSERT_NE(nullptr, pSceneGrid);
    // 128 * 128 vertices of 24 bytes each make 393216.
    EXPECT_EQ(393216u, pNoiseGrid->desc.Size);
    EXPECT_EQ(0x248u, pNoiseGrid->desc.Usage);
    EXPECT_EQ(0x12u, pNoiseGrid->desc.FVF);
    EXPECT_EQ(D3DPOOL_DEFAULT, pNoiseGrid->desc.Pool);
    EXPECT_EQ(1179648u, pSceneGrid->desc.Size);
    EXPECT_EQ(0x8u, pSceneGrid->desc.Usage);
    EXPECT_EQ(0x52u, pSceneGrid->desc.FVF);
    EXPECT_EQ(D3DPOOL_DEFAULT, pSceneGrid->desc.Pool);
    EXPECT_EQ(0, memcmp(pNoiseGrid->bytes.data(), noiseGridVertices, 393216));
    // Creation fills the noise grid alone; the scene grid is made but not locked, so nothing has
    // been written into it yet.
    EXPECT_EQ(0, pSceneGrid->lockCount);

    ASSERT_NE(nullptr, app.renderer.Objects().noiseShader);
    ASSERT_NE(nullptr, app.renderer.Objects().colourShader);
    EXPECT_EQ(2, FakeLog().Count("CreateVertexShader"));
}

TEST_F(VertexProgramsTest, ABufferThatCannotBeMadeLeavesThePrograms)
{
    struct
    {
        // The call to fail and which occurrence of it: the first or second buffer creation, or the
        // first lock.
        const char* call;
        int occurrence;
    } failures[] = {{"CreateVertexBuffer", 1}, {"CreateVertexBuffer", 2}, {"Lock", 1}};
    for (const auto& failure : failures)
    {
        SCOPED_TRACE(std::string(failure.call) + " " + std::to_string(failure.occurrence));
        ClearFailures();
        FailCall(failure.call, E_OUTOFMEMORY, failure.occurrence);
        // The device's own code, E_OUTOFMEMORY, is not passed on: each of these failures comes
        // back as E_FAIL, before either program exists.
        EXPECT_EQ(E_FAIL, app.renderer.CreateVertexPrograms());
        EXPECT_EQ(nullptr, app.renderer.Objects().noiseShader);
        EXPECT_EQ(nullptr, app.renderer.Objects().colourShader);
        // Frees what the round did manage to create, so the next one starts without leftovers.
        EXPECT_EQ(S_OK, app.FreeVolatileResources());
    }
}

TEST_F(VertexProgramsTest, AFailedNoiseProgramShowsOnlyInTheDebugOutput)
{
    DebugOutputCapture debugOutput;
    // The noise program is created first, so occurrence 1 hits it and occurrence 2 the colour
    // program. Losing the noise program still gives S_OK, and the colour program is made all the
    // same.
    FailCall("CreateVertexShader", E_OUTOFMEMORY, 1);
    EXPECT_EQ(S_OK, app.renderer.CreateVertexPrograms());
    EXPECT_EQ(nullptr, app.renderer.Objects().noiseShader);
    EXPECT_NE(nullptr, app.renderer.Objects().colourShader);
    EXPECT_EQ(std::string("Failed to create NoiseVertexShader, errors:\n") +
                  "Error: E_OUTOFMEMORY error description: " + DXGetErrorDescription9A(E_OUTOFMEMORY) +
                  "\n\n",
              debugOutput.Text());
}

TEST_F(VertexProgramsTest, AFailedColourProgramIsTheResult)
{
    DebugOutputCapture debugOutput;
    FailCall("CreateVertexShader", D3DERR_OUTOFVIDEOMEMORY, 2);
    // Unlike a failed noise program, a failed colour program decides the return value, and the
    // device's code comes through unchanged. The noise program made before it stays.
    EXPECT_EQ(D3DERR_OUTOFVIDEOMEMORY, app.renderer.CreateVertexPrograms());
    EXPECT_NE(nullptr, app.renderer.Objects().noiseShader);
    EXPECT_EQ(nullptr, app.renderer.Objects().colourShader);
    const std::string strText = debugOutput.Text();
    EXPECT_EQ(0u, strText.find("Failed to create VertexShaderCOLOR, errors:\nError: D3DERR_OUTOFVIDEOMEMORY "
                               "error description: "))
        << strText;
    EXPECT_EQ("\n\n", strText.substr(strText.size() - 2));
    // After the heading line there may be at most 127 characters of message and one closing
    // newline, however long the error description is.
    EXPECT_LE(strText.size(), strlen("Failed to create VertexShaderCOLOR, errors:\n") + 127 + 1);
}

TEST_F(VertexProgramsTest, TextThatDoesNotAssembleShowsItsErrorInTheDebugOutput)
{
    DebugOutputCapture debugOutput;
    // The register v16 starts at column 9 of the second line, counting from 1, which is the
    // position the expected message names. The length passed below leaves out the terminating
    // zero.
    const char strText[] = "vs.1.1\nmov r0, v16\n";
    IDirect3DVertexShader9* pShader = NULL;
    EXPECT_EQ(VERTEX_PROGRAM_E_INVALID_TEXT,
              AssembleAndCreateVertexProgram(app.device, "NoiseVertexShader", strText, sizeof(strText) - 1,
                                             &pShader));
    EXPECT_EQ(nullptr, pShader);
    // Assembly failed, so the device was never asked to create a shader.
    EXPECT_EQ(0, FakeLog().Count("CreateVertexShader"));
    EXPECT_EQ("Failed to assemble NoiseVertexShader, errors:\n"
              "line 2, column 9: \"v16\" is out of range: vs_1_1 has v0 to v15\n",
              debugOutput.Text());
}

TEST_F(VertexProgramsTest, ReleasingTwiceReleasesOnce)
{
    ASSERT_EQ(S_OK, app.renderer.CreateVertexPrograms());
    // The addresses are noted now because the renderer's pointers are null after the release. They
    // serve for comparison and are not dereferenced.
    const void* pNoise = app.renderer.Objects().noiseShader;
    const void* pColour = app.renderer.Objects().colourShader;
    FakeLog().Clear();
    EXPECT_EQ(S_OK, app.renderer.FreeVolatileResources());
    EXPECT_EQ(S_OK, app.renderer.FreeVolatileResources());
    EXPECT_EQ(nullptr, app.renderer.Objects().noiseShader);
    EXPECT_EQ(nullptr, app.renderer.Objects().colourShader);
    // Each program once, the noise program first (the rest are the device
    // references the programs held).
    std::vector<const void*> released;
    for (const FakeCall& call : FakeLog().Calls("Release"))
    {
        if (call.target == pNoise || call.target == pColour)
        {
            released.push_back(call.target);
        }
    }
    EXPECT_EQ((std::vector<const void*>{pNoise, pColour}), released);
}

TEST_F(VertexProgramsTest, MatrixGoesInTransposedInOneCall)
{
    D3DMATRIX matrix;
    for (int i = 0; i < 16; i++)
    {
        // Fills the rows with 1 to 16. As all values differ, an element in the wrong place cannot
        // go unnoticed.
        matrix.m[i / 4][i % 4] = static_cast<float>(i + 1);
    }
    EXPECT_EQ(D3D_OK, SetTransposedMatrixConstants(app.device, 90, &matrix));
    const std::vector<FakeCall> calls = FakeLog().Calls("SetVertexShaderConstantF");
    ASSERT_EQ(1u, calls.size());
    // The call's first argument is the start register and its second the number of four-float
    // registers, so one call covers c90 to c93.
    EXPECT_EQ(90.0, calls[0].args[0]);
    EXPECT_EQ(4.0, calls[0].args[1]);
    for (int row = 0; row < 4; row++)
    {
        for (int column = 0; column < 4; column++)
        {
            // Each register holds a column of the matrix: c90 receives 1, 5, 9, 13 and c91
            // receives 2, 6, 10, 14.
            EXPECT_EQ(matrix.m[column][row], pDevice->VertexConstant(90 + row)[column]);
        }
    }
}

} // namespace
