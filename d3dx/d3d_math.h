// The matrix and vector operations of the camera and the lights, in
// Direct3D's left-handed convention: row vectors, multiplied on the left
// (v' = v M), so translation sits in the fourth row. Each function writes
// its result through pOut and returns pOut; pOut may be one of the inputs.
#pragma once

#include <d3d9.h>

D3DMATRIX* MatrixIdentity(D3DMATRIX* pOut);

// Projection with a vertical field of view of fovY radians and aspect =
// width / height; depth maps zNear to 0 and zFar to 1, and w takes z.
D3DMATRIX* MatrixPerspectiveFovLH(D3DMATRIX* pOut, float fovY, float aspect, float zNear, float zFar);

// View from pEye towards pAt: the eye's z axis points at pAt, its x axis is
// pUp x z and its y axis z x x, each of unit length.
D3DMATRIX* MatrixLookAtLH(D3DMATRIX* pOut, const D3DVECTOR* pEye, const D3DVECTOR* pAt, const D3DVECTOR* pUp);

// pM1 * pM2: a vector goes through pM1 first.
D3DMATRIX* MatrixMultiply(D3DMATRIX* pOut, const D3DMATRIX* pM1, const D3DMATRIX* pM2);

D3DMATRIX* MatrixTranspose(D3DMATRIX* pOut, const D3DMATRIX* pM);

// The vector scaled to unit length; the zero vector stays the zero vector.
D3DVECTOR* Vec3Normalize(D3DVECTOR* pOut, const D3DVECTOR* pV);

float Vec3Length(const D3DVECTOR* pV);
