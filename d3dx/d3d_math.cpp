/*
 * Builds the matrices and vectors of a left-handed Direct3D camera in plain float arithmetic. The
 * look-at matrix rests on the three local helpers and on Vec3Normalize, which takes its divisor
 * from Vec3Length. Multiplication and transposition finish their result in a local matrix before
 * they store it.
 */
#include "d3dx/d3d_math.h"

#include <math.h>

namespace
{

D3DVECTOR Subtract(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return D3DVECTOR{a.x - b.x, a.y - b.y, a.z - b.z};
}

D3DVECTOR Cross(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return D3DVECTOR{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

} // namespace

D3DMATRIX* MatrixIdentity(D3DMATRIX* pOut)
{
    for (int row = 0; row < 4; row++)
    {
        for (int column = 0; column < 4; column++)
        {
            pOut->m[row][column] = row == column ? 1.0f : 0.0f;
        }
    }
    return pOut;
}

// Divides by aspect, by the tangent and by the depth range, so none of them may be zero. With
// zNear 1 and zFar 101 the depth terms are 1.01 and -1.01: z = 1 gives 0 / 1 = 0 and z = 101 gives
// 101 / 101 = 1.
D3DMATRIX* MatrixPerspectiveFovLH(D3DMATRIX* pOut, float fovY, float aspect, float zNear, float zFar)
{
    const float tangent = tanf(fovY / 2.0f);
    MatrixIdentity(pOut);
    pOut->m[0][0] = 1.0f / (aspect * tangent);
    pOut->m[1][1] = 1.0f / tangent;
    pOut->m[2][2] = zFar / (zFar - zNear);
    pOut->m[2][3] = 1.0f;
    pOut->m[3][2] = (zFar * zNear) / (zNear - zFar);
    // Clears the 1 that MatrixIdentity left here; otherwise w would be z + 1.
    pOut->m[3][3] = 0.0f;
    return pOut;
}

// If the eye equals the target, or the up vector's cross product with the view direction is zero,
// Vec3Normalize leaves zero axes and the matrix cannot be inverted.
D3DMATRIX* MatrixLookAtLH(D3DMATRIX* pOut, const D3DVECTOR* pEye, const D3DVECTOR* pAt, const D3DVECTOR* pUp)
{
    const D3DVECTOR eye = *pEye;
    D3DVECTOR zAxis = Subtract(*pAt, eye);
    Vec3Normalize(&zAxis, &zAxis);
    D3DVECTOR xAxis = Cross(*pUp, zAxis);
    D3DVECTOR yAxis = Cross(zAxis, xAxis);
    Vec3Normalize(&xAxis, &xAxis);
    Vec3Normalize(&yAxis, &yAxis);

    pOut->m[0][0] = xAxis.x;
    pOut->m[1][0] = xAxis.y;
    pOut->m[2][0] = xAxis.z;
    pOut->m[3][0] = -Dot(xAxis, eye);
    pOut->m[0][1] = yAxis.x;
    pOut->m[1][1] = yAxis.y;
    pOut->m[2][1] = yAxis.z;
    pOut->m[3][1] = -Dot(yAxis, eye);
    pOut->m[0][2] = zAxis.x;
    pOut->m[1][2] = zAxis.y;
    pOut->m[2][2] = zAxis.z;
    // For an eye at (0, 0, -5) looking at the origin this is 5, the origin's depth in view space.
    pOut->m[3][2] = -Dot(zAxis, eye);
    pOut->m[0][3] = 0.0f;
    pOut->m[1][3] = 0.0f;
    pOut->m[2][3] = 0.0f;
    pOut->m[3][3] = 1.0f;
    return pOut;
}

D3DMATRIX* MatrixMultiply(D3DMATRIX* pOut, const D3DMATRIX* pM1, const D3DMATRIX* pM2)
{
    // Later sums still read elements that writing straight into an aliased pOut would have
    // replaced.
    D3DMATRIX product;
    for (int row = 0; row < 4; row++)
    {
        for (int column = 0; column < 4; column++)
        {
            product.m[row][column] = pM1->m[row][0] * pM2->m[0][column] + pM1->m[row][1] * pM2->m[1][column] +
                                     pM1->m[row][2] * pM2->m[2][column] + pM1->m[row][3] * pM2->m[3][column];
        }
    }
    *pOut = product;
    return pOut;
}

D3DMATRIX* MatrixTranspose(D3DMATRIX* pOut, const D3DMATRIX* pM)
{
    D3DMATRIX transposed;
    for (int row = 0; row < 4; row++)
    {
        for (int column = 0; column < 4; column++)
        {
            transposed.m[row][column] = pM->m[column][row];
        }
    }
    *pOut = transposed;
    return pOut;
}

D3DVECTOR* Vec3Normalize(D3DVECTOR* pOut, const D3DVECTOR* pV)
{
    const float length = Vec3Length(pV);
    // Keeps the division below from producing NaN.
    if (length == 0.0f)
    {
        *pOut = D3DVECTOR{0.0f, 0.0f, 0.0f};
        return pOut;
    }
    *pOut = D3DVECTOR{pV->x / length, pV->y / length, pV->z / length};
    return pOut;
}

float Vec3Length(const D3DVECTOR* pV)
{
    return sqrtf(pV->x * pV->x + pV->y * pV->y + pV->z * pV->z);
}
