// What the program relies on from the real Direct3D 9, through its own
// assembler and render-to-surface object, and the D3DX 9 that the tests take
// as their reference.
#include <d3dx9.h>

#include <gtest/gtest.h>
#include <string.h>
#include <vector>

#include "d3dx/render_to_surface.h"
#include "d3dx/vertex_program_assembler.h"
#include "tests/support/device/real_device.h"

namespace
{

// The point's formula and the expected row use 64, 63.5 and 127 as literals derived from this
// size, so they must change together with it.
const UINT TARGET_SIZE = 128;

// Position in, colour out: the smallest program that places a point.
const char POINT_PROGRAM[] = "vs.1.1\n"
                             "dcl_position v0\n"
                             "mov oPos, v0\n"
                             "mov oD0, c0\n";

// Must match the vertex declaration, one FLOAT3 at offset 0. Direct3D fills the missing w of v0
// with 1, so x and y reach the viewport undivided.
struct PointVertex
{
    float x, y, z;
};

TEST(PlatformSmoke, Direct3DListsAnAdapter)
{
    IDirect3D9* pDirect3D = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(nullptr, pDirect3D);
    EXPECT_GE(pDirect3D->GetAdapterCount(), 1u);
    D3DADAPTER_IDENTIFIER9 identifier = {};
    EXPECT_EQ(D3D_OK, pDirect3D->GetAdapterIdentifier(0, 0, &identifier));
    EXPECT_GT(strlen(identifier.Description), 0u);
    // Release returns the references left, so 0 shows that the calls above kept none.
    EXPECT_EQ(0u, pDirect3D->Release());
}

TEST(PlatformSmoke, AssemblesAVertexProgram)
{
    ID3DXBuffer* pCode = NULL;
    ID3DXBuffer* pErrors = NULL;
    // The length leaves out the string's terminating zero.
    ASSERT_EQ(D3D_OK,
              D3DXAssembleShader(POINT_PROGRAM, sizeof(POINT_PROGRAM) - 1, NULL, NULL, 0, &pCode, &pErrors));
    ASSERT_NE(nullptr, pCode);
    EXPECT_GT(pCode->GetBufferSize(), 0u);
    pCode->Release();
    // The assembler may leave this null when it has no messages, even on success.
    if (pErrors)
    {
        pErrors->Release();
    }
}

// A point drawn at clip position ((k - 64) / 64, (j - 63.5) / 64) into the
// 128-square target lights exactly texel (k, 127 - j): pixel centres sit at
// integer coordinates, so the mapping is exact, not a rounding accident.
TEST(PlatformSmoke, PointThroughRenderToSurfaceLandsOnItsTexel)
{
    RealDevice real;
    ASSERT_TRUE(real.Create());
    IDirect3DDevice9* pDevice = real.device;

    std::vector<DWORD> code;
    char strErrors[256];
    ASSERT_EQ(D3D_OK, AssembleVertexProgram(POINT_PROGRAM, sizeof(POINT_PROGRAM) - 1, &code, strErrors,
                                            sizeof(strErrors)))
        << strErrors;
    IDirect3DVertexShader9* pShader = NULL;
    // CreateVertexShader takes no length: it reads tokens up to the end token, which the assembled
    // code must therefore include.
    ASSERT_EQ(D3D_OK, pDevice->CreateVertexShader(code.data(), &pShader));

    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        D3DDECL_END(),
    };
    IDirect3DVertexDeclaration9* pDeclaration = NULL;
    ASSERT_EQ(D3D_OK, pDevice->CreateVertexDeclaration(elements, &pDeclaration));

    IRenderToSurface* pRenderer = NULL;
    ASSERT_EQ(D3D_OK, CreateRenderToSurface(pDevice, TARGET_SIZE, TARGET_SIZE, D3DFMT_A8R8G8B8, &pRenderer));
    IDirect3DSurface9* pTarget = NULL;
    // TRUE makes the target lockable; without it the LockRect below would fail.
    ASSERT_EQ(D3D_OK, pDevice->CreateRenderTarget(TARGET_SIZE, TARGET_SIZE, D3DFMT_A8R8G8B8,
                                                  D3DMULTISAMPLE_NONE, 0, TRUE, &pTarget, NULL));

    const int k = 37;
    const int j = 90;
    // For k = 37, x is -27/64, which the viewport maps to (1 - 27/64) * 64 = 37. For j = 90, y is
    // 26.5/64, which maps to (1 - 26.5/64) * 64 = 37.5. A point one pixel high then spans 37 to
    // 38, and the top-left fill rule gives it row 37 = 127 - j.
    const PointVertex point = {(k - 64) / 64.0f, (j - 63.5f) / 64.0f, 0.5f};
    const float colour[4] = {0.0f, 1.0f, 0.0f, 1.0f};

    ASSERT_EQ(D3D_OK, pRenderer->BeginScene(pTarget, NULL));
    // Comes after BeginScene so that it clears pTarget. Zero in every channel lets the scan below
    // count any non-zero colour as drawn.
    pDevice->Clear(0, NULL, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
    pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    pDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    // Stage 0 passes on the diffuse colour alone, here oD0, as no texture is set.
    pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    pDevice->SetVertexShader(pShader);
    pDevice->SetVertexDeclaration(pDeclaration);
    // Fills c0, which the program copies to oD0.
    pDevice->SetVertexShaderConstantF(0, colour, 1);
    EXPECT_EQ(D3D_OK, pDevice->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof(point)));
    ASSERT_EQ(D3D_OK, pRenderer->EndScene());

    // The target is lockable: read it directly, as the program does.
    D3DLOCKED_RECT lockedRect = {};
    ASSERT_EQ(D3D_OK, pTarget->LockRect(&lockedRect, NULL, D3DLOCK_READONLY));
    int litTexels = 0;
    for (UINT y = 0; y < TARGET_SIZE; ++y)
    {
        // Pitch is in bytes and may exceed 128 * 4 = 512, so rows are stepped through a BYTE
        // pointer.
        const DWORD* pRow =
            reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(lockedRect.pBits) + y * lockedRect.Pitch);
        for (UINT x = 0; x < TARGET_SIZE; ++x)
        {
            if ((pRow[x] & 0x00FFFFFF) != 0)
            {
                ++litTexels;
                EXPECT_EQ(static_cast<UINT>(k), x);
                EXPECT_EQ(static_cast<UINT>(127 - j), y);
                EXPECT_EQ(0x0000FF00u, pRow[x] & 0x00FFFFFF);
            }
        }
    }
    pTarget->UnlockRect();
    // The checks in the loop run only for lit texels, so an empty target would pass them; this
    // count catches it.
    EXPECT_EQ(1, litTexels);

    // The device holds references to what is bound, so both are unbound before their release.
    pDevice->SetVertexShader(NULL);
    pDevice->SetVertexDeclaration(NULL);
    pTarget->Release();
    pRenderer->Release();
    pDeclaration->Release();
    pShader->Release();
}

} // namespace
