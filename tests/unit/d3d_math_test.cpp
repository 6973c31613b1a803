// The program's matrix and vector functions against D3DX's own (the
// library's exports, loaded by the tests only), bit for bit: every element
// is compared as a 32-bit pattern, so a result that differs in its last bit
// fails. The arguments are those the program passes (the camera at every
// window size, the lights) and a few more that reach other paths.
#include <d3dx9.h>

#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <string.h>
#include <string>
#include <vector>

#include "d3dx/d3d_math.h"
#include "render/scene_drawing.h"

namespace
{

uint32_t Bits(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Every element that differs, with both values and bit patterns.
testing::AssertionResult SameBits(const float* pOurs, const float* pReference, int count)
{
    std::string strDifferences;
    for (int i = 0; i < count; i++)
    {
        if (Bits(pOurs[i]) != Bits(pReference[i]))
        {
            char strLine[160];
            snprintf(strLine, sizeof(strLine), "\n  element %d: %.9g (0x%08x), D3DX %.9g (0x%08x)", i,
                     pOurs[i], Bits(pOurs[i]), pReference[i], Bits(pReference[i]));
            strDifferences += strLine;
        }
    }
    if (strDifferences.empty())
    {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "differs from D3DX in" << strDifferences;
}

testing::AssertionResult SameMatrix(const D3DMATRIX& ours, const D3DXMATRIX& reference)
{
    return SameBits(&ours.m[0][0], &reference.m[0][0], 16);
}

testing::AssertionResult SameVector(const D3DVECTOR& ours, const D3DXVECTOR3& reference)
{
    const float referenceElements[3] = {reference.x, reference.y, reference.z};
    const float ourElements[3] = {ours.x, ours.y, ours.z};
    return SameBits(ourElements, referenceElements, 3);
}

D3DXVECTOR3 AsD3DX(const D3DVECTOR& v)
{
    return D3DXVECTOR3(v.x, v.y, v.z);
}

// The aspect as the camera forms it from a back buffer of that size.
float AspectOf(UINT width, UINT height)
{
    return static_cast<float>(width) / static_cast<float>(height);
}

struct WindowSize
{
    UINT width, height;
};

// The program's start size, the modes a display commonly offers, sizes a
// user can drag the window to, and the extremes of one pixel.
const WindowSize WINDOW_SIZES[] = {
    {800, 600},   {640, 480},  {1024, 768},  {1152, 864},  {1280, 720},  {1280, 800},  {1280, 1024},
    {1366, 768},  {1440, 900}, {1600, 1200}, {1680, 1050}, {1920, 1080}, {1920, 1200}, {2560, 1440},
    {3840, 2160}, {400, 300},  {300, 400},   {801, 601},   {123, 457},   {1, 1},       {1, 600},
    {800, 1},     {1017, 745}, {640, 1},     {2, 3},
};

struct Perspective
{
    float fovY, aspect, zNear, zFar;
};

std::vector<Perspective> PerspectiveCases()
{
    std::vector<Perspective> cases;
    for (const WindowSize& size : WINDOW_SIZES)
    {
        cases.push_back(
            {CAMERA_FIELD_OF_VIEW, AspectOf(size.width, size.height), CAMERA_NEAR_PLANE, CAMERA_FAR_PLANE});
    }
    // The camera's fallback for a back buffer without height.
    cases.push_back({CAMERA_FIELD_OF_VIEW, 1.0f, CAMERA_NEAR_PLANE, CAMERA_FAR_PLANE});
    // Other fields of view and depth ranges.
    const float fields[] = {0.7853982f, 1.0471976f, 1.0f, 0.1f, 2.5f, 3.0f};
    for (float fovY : fields)
    {
        cases.push_back({fovY, 4.0f / 3.0f, CAMERA_NEAR_PLANE, CAMERA_FAR_PLANE});
        cases.push_back({fovY, 16.0f / 9.0f, 0.1f, 1000.0f});
        cases.push_back({fovY, 1.0f, 1.0f, 10.0f});
        cases.push_back({fovY, 0.75f, 0.5f, 2.0f});
        cases.push_back({fovY, 1.6f, 0.3f, 12345.678f});
    }
    return cases;
}

struct LookAt
{
    D3DVECTOR eye, at, up;
};

const LookAt LOOK_AT_CASES[] = {
    // The camera: straight down from a height of 1, screen up along +z.
    {{0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
    {{0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
    {{3.0f, 4.0f, 5.0f}, {1.0f, -2.0f, 0.5f}, {0.0f, 1.0f, 0.0f}},
    {{-10.0f, 2.0f, 7.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
    {{0.3f, 1.7f, -2.2f}, {0.1f, 0.2f, 0.3f}, {0.0f, 0.0f, 1.0f}},
    {{0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.3f, 0.2f, 0.9f}},
    {{100.0f, 50.0f, -25.0f}, {-3.0f, 0.25f, 8.0f}, {0.1f, 0.9f, -0.2f}},
    // Up along the line of sight, and the eye on the target: D3DX's zero
    // vectors rather than NaN.
    {{0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
    {{1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}, {0.0f, 1.0f, 0.0f}},
};

// The vectors the lights take: the rebuild light's direction, and the
// cursor light's position at cursor points across and beyond the desktop.
std::vector<D3DVECTOR> LightVectors()
{
    std::vector<D3DVECTOR> vectors = {{0.0f, 0.0f, -1.0f}};
    const LONG xs[] = {-1, 0, 1, 100, 511, 512, 513, 799, 800, 1023, 1024, 1919, 2559, 5000};
    const LONG ys[] = {-1, 0, 1, 75, 383, 384, 385, 599, 600, 767, 768, 1199, 1439};
    for (LONG x : xs)
    {
        for (LONG y : ys)
        {
            const D3DLIGHT9 light = MakeCursorLight(POINT{x, y});
            vectors.push_back(light.Position);
        }
    }
    return vectors;
}

// A few more: the zero vector (which stays zero), both signs of zero,
// squares that underflow or overflow, and plain ones.
const D3DVECTOR OTHER_VECTORS[] = {
    {0.0f, 0.0f, 0.0f},           {-0.0f, 0.0f, -0.0f}, {1.0f, 2.0f, 3.0f},
    {-0.3f, 0.7f, 1e-3f},         {1e-30f, 0.0f, 0.0f}, {1e-20f, 2e-20f, 0.0f},
    {3e19f, 4e19f, 0.0f},         {1e30f, 0.0f, 0.0f},  {0.57735f, 0.57735f, 0.57735f},
    {123456.78f, -0.001f, 42.0f},
};

} // namespace

TEST(D3DMath, PerspectiveMatchesD3DXBitForBit)
{
    for (const Perspective& c : PerspectiveCases())
    {
        SCOPED_TRACE(testing::Message() << "fov " << c.fovY << ", aspect " << c.aspect << ", near " << c.zNear
                                        << ", far " << c.zFar);
        D3DMATRIX ours;
        D3DXMATRIX reference;
        MatrixPerspectiveFovLH(&ours, c.fovY, c.aspect, c.zNear, c.zFar);
        D3DXMatrixPerspectiveFovLH(&reference, c.fovY, c.aspect, c.zNear, c.zFar);
        EXPECT_TRUE(SameMatrix(ours, reference));
    }
}

TEST(D3DMath, LookAtMatchesD3DXBitForBit)
{
    for (const LookAt& c : LOOK_AT_CASES)
    {
        SCOPED_TRACE(testing::Message() << "eye (" << c.eye.x << ", " << c.eye.y << ", " << c.eye.z
                                        << "), at (" << c.at.x << ", " << c.at.y << ", " << c.at.z << ")");
        D3DMATRIX ours;
        D3DXMATRIX reference;
        MatrixLookAtLH(&ours, &c.eye, &c.at, &c.up);
        const D3DXVECTOR3 eye = AsD3DX(c.eye), at = AsD3DX(c.at), up = AsD3DX(c.up);
        D3DXMatrixLookAtLH(&reference, &eye, &at, &up);
        EXPECT_TRUE(SameMatrix(ours, reference));
    }
}

// The camera's view times its projection at every window size, as the
// colour program's constants take it, and its transpose; then general
// matrices, also written over one of their own inputs.
TEST(D3DMath, MultiplyAndTransposeMatchD3DXBitForBit)
{
    const LookAt& camera = LOOK_AT_CASES[0];
    for (const WindowSize& size : WINDOW_SIZES)
    {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        D3DXMATRIX view, projection, product, transposed;
        const D3DXVECTOR3 eye = AsD3DX(camera.eye), at = AsD3DX(camera.at), up = AsD3DX(camera.up);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&projection, CAMERA_FIELD_OF_VIEW, AspectOf(size.width, size.height),
                                   CAMERA_NEAR_PLANE, CAMERA_FAR_PLANE);
        D3DXMatrixMultiply(&product, &view, &projection);
        D3DXMatrixTranspose(&transposed, &product);

        D3DMATRIX ourProduct, ourTransposed;
        MatrixMultiply(&ourProduct, &view, &projection);
        MatrixTranspose(&ourTransposed, &ourProduct);
        EXPECT_TRUE(SameMatrix(ourProduct, product));
        EXPECT_TRUE(SameMatrix(ourTransposed, transposed));
    }

    D3DXMATRIX first, second;
    for (int i = 0; i < 16; i++)
    {
        (&first.m[0][0])[i] = sinf(0.37f * static_cast<float>(i) + 0.1f) * 3.0f;
        (&second.m[0][0])[i] = cosf(1.3f * static_cast<float>(i)) / (1.0f + static_cast<float>(i));
    }
    D3DXMATRIX product, transposed;
    D3DXMatrixMultiply(&product, &first, &second);
    D3DXMatrixTranspose(&transposed, &first);

    D3DMATRIX ours;
    EXPECT_TRUE(SameMatrix(*MatrixMultiply(&ours, &first, &second), product));
    EXPECT_TRUE(SameMatrix(*MatrixTranspose(&ours, &first), transposed));
    D3DMATRIX inPlace = first;
    EXPECT_TRUE(SameMatrix(*MatrixMultiply(&inPlace, &inPlace, &second), product));
    inPlace = second;
    D3DXMatrixMultiply(&product, &first, &second);
    EXPECT_TRUE(SameMatrix(*MatrixMultiply(&inPlace, &first, &inPlace), product));
    inPlace = first;
    EXPECT_TRUE(SameMatrix(*MatrixTranspose(&inPlace, &inPlace), transposed));
}

TEST(D3DMath, NormalizeAndLengthMatchD3DXBitForBit)
{
    std::vector<D3DVECTOR> vectors = LightVectors();
    vectors.insert(vectors.end(), std::begin(OTHER_VECTORS), std::end(OTHER_VECTORS));
    for (const D3DVECTOR& v : vectors)
    {
        SCOPED_TRACE(testing::Message() << "(" << v.x << ", " << v.y << ", " << v.z << ")");
        const D3DXVECTOR3 input = AsD3DX(v);
        D3DXVECTOR3 reference;
        D3DXVec3Normalize(&reference, &input);
        D3DVECTOR ours;
        EXPECT_TRUE(SameVector(*Vec3Normalize(&ours, &v), reference));
        D3DVECTOR inPlace = v;
        EXPECT_TRUE(SameVector(*Vec3Normalize(&inPlace, &inPlace), reference));

        const float length = Vec3Length(&v);
        const float referenceLength = D3DXVec3Length(&input);
        EXPECT_TRUE(SameBits(&length, &referenceLength, 1));
    }
}

TEST(D3DMath, TheZeroVectorNormalisesToZero)
{
    const D3DVECTOR zero = {0.0f, 0.0f, 0.0f};
    D3DVECTOR normalised = {1.0f, 1.0f, 1.0f};
    Vec3Normalize(&normalised, &zero);
    EXPECT_EQ(0.0f, normalised.x);
    EXPECT_EQ(0.0f, normalised.y);
    EXPECT_EQ(0.0f, normalised.z);
}

TEST(D3DMath, IdentityMatchesD3DX)
{
    D3DXMATRIX reference;
    D3DXMatrixIdentity(&reference);
    D3DMATRIX ours;
    memset(&ours, 0xCD, sizeof(ours));
    EXPECT_TRUE(SameMatrix(*MatrixIdentity(&ours), reference));
}
