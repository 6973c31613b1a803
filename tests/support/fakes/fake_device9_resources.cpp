// The fake device's resources: creation, the copies between surfaces and
// the render targets.
#include <cstring>

#include "tests/support/fakes/fake_device9.h"

namespace
{

// Copies a rectangle of texels between two surfaces of the same format.
void CopyTexels(FakeSurface9* pSrc, const RECT& rcSrc, FakeSurface9* pDst, POINT ptDst)
{
    // Nothing here is bounds-checked, so callers must have proved that both rectangles lie inside
    // their surfaces. The texel size comes from the source alone, which holds only because callers
    // refuse differing formats. With 4-byte texels, rcSrc {2, 1, 6, 3} and ptDst {0, 5}, each row
    // is 16 bytes and source rows 1 and 2 land in rows 5 and 6.
    UINT bytesPerPixel = FakeBytesPerPixel(pSrc->desc.Format);
    size_t rowBytes = static_cast<size_t>(rcSrc.right - rcSrc.left) * bytesPerPixel;
    for (LONG y = rcSrc.top; y < rcSrc.bottom; ++y)
    {
        // Each surface steps by its own pitch, so two surfaces of different widths can still
        // exchange a rectangle. That is also why the copy goes row by row and not as one block.
        const BYTE* pFrom =
            pSrc->bits.data() + static_cast<size_t>(y) * pSrc->pitch + rcSrc.left * bytesPerPixel;
        BYTE* pTo = pDst->bits.data() + static_cast<size_t>(ptDst.y + (y - rcSrc.top)) * pDst->pitch +
                    ptDst.x * bytesPerPixel;
        memcpy(pTo, pFrom, rowBytes);
    }
}

// Accepts empty rectangles, for which the copy loops then do nothing. Right and bottom are
// exclusive: {0, 0, 64, 64} fits a 64x64 surface and {1, 0, 65, 64} does not.
bool FitsInside(const RECT& rc, const D3DSURFACE_DESC& desc)
{
    // The sign and order tests must come before the casts. Once left >= 0 and left <= right hold,
    // right cannot be negative, so converting it to UINT keeps its value.
    return rc.left >= 0 && rc.top >= 0 && rc.left <= rc.right && rc.top <= rc.bottom &&
           static_cast<UINT>(rc.right) <= desc.Width && static_cast<UINT>(rc.bottom) <= desc.Height;
}

} // namespace

// Builds the surface but neither checks the arguments nor registers the object. The Create methods
// below pass it as a factory to CreateResource together with their own validity test.
FakeSurface9* FakeDevice9::NewSurface(UINT width, UINT height, D3DFORMAT format, DWORD dwUsage, D3DPOOL pool,
                                      D3DMULTISAMPLE_TYPE multiSample, DWORD dwQuality, bool bLockable)
{
    D3DSURFACE_DESC surfaceDesc = {};
    surfaceDesc.Format = format;
    surfaceDesc.Type = D3DRTYPE_SURFACE;
    surfaceDesc.Usage = dwUsage;
    surfaceDesc.Pool = pool;
    surfaceDesc.MultiSampleType = multiSample;
    surfaceDesc.MultiSampleQuality = dwQuality;
    surfaceDesc.Width = width;
    surfaceDesc.Height = height;
    FakeSurface9* pSurface = new FakeSurface9(this, surfaceDesc);
    // Lockability is not part of D3DSURFACE_DESC, so it is set on the fake object after
    // construction.
    pSurface->lockable = bLockable;
    return pSurface;
}

// Collects the objects in the given pool that still hold references, in the order of the resources
// list. The pointers are borrowed: no reference is added, so a caller must not release them on
// account of this call.
std::vector<FakeObject*> FakeDevice9::LiveResources(D3DPOOL pool) const
{
    std::vector<FakeObject*> live;
    for (FakeObject* pObject : resources)
    {
        // The list can still hold objects whose count has dropped to zero, and those no longer
        // count as live.
        if (pObject->refs <= 0)
        {
            continue;
        }
        D3DPOOL objectPool = D3DPOOL_SCRATCH;
        bool bPooled = true;
        // The pool is a member of each concrete fake class and not of FakeObject, so the type has
        // to be found first. A new kind of pooled resource needs its own branch here, otherwise it
        // falls to the last else and is never reported.
        if (auto* pSurface = dynamic_cast<FakeSurface9*>(pObject))
        {
            objectPool = pSurface->pool;
        }
        else if (auto* pTexture = dynamic_cast<FakeTexture9*>(pObject))
        {
            objectPool = pTexture->pool;
        }
        else if (auto* pVertexBuffer = dynamic_cast<FakeVertexBuffer9*>(pObject))
        {
            objectPool = pVertexBuffer->pool;
        }
        else if (auto* pIndexBuffer = dynamic_cast<FakeIndexBuffer9*>(pObject))
        {
            objectPool = pIndexBuffer->pool;
        }
        else if (dynamic_cast<FakeStateBlock9*>(pObject))
        {
            // Reset also demands that state blocks be released first.
            objectPool = D3DPOOL_DEFAULT;
        }
        else
        {
            // Objects without a pool are left out whatever pool is asked for. The flag is needed
            // because objectPool still holds its D3DPOOL_SCRATCH start value here and would match
            // a query for that pool.
            bPooled = false;
        }
        if (bPooled && objectPool == pool)
        {
            live.push_back(pObject);
        }
    }
    return live;
}

HRESULT FakeDevice9::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                   D3DPOOL Pool, IDirect3DTexture9** ppTexture, HANDLE*)
{
    // Render targets and depth stencils may live only in the default pool. Usage
    // D3DUSAGE_RENDERTARGET with D3DPOOL_MANAGED, for instance, makes this true and bValid false.
    bool bTargetOutsideDefault =
        (Usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) && Pool != D3DPOOL_DEFAULT;
    bool bDynamicManaged = (Usage & D3DUSAGE_DYNAMIC) && Pool == D3DPOOL_MANAGED;
    const bool bValid = Width != 0 && Height != 0 && !bTargetOutsideDefault && !bDynamicManaged;
    // The numbers in braces are the arguments for the call record, in parameter order without the
    // output pointer and the shared handle. The factory captures the parameters by reference, so
    // it may run only during this call.
    return CreateResource(
        "CreateTexture",
        {double(Width), double(Height), double(Levels), double(Usage), double(Format), double(Pool)},
        ppTexture, bValid,
        [&] { return new FakeTexture9(this, Width, Height, Levels, Usage, Format, Pool); });
}

HRESULT FakeDevice9::CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage,
                                         D3DFORMAT Format, D3DPOOL Pool,
                                         IDirect3DVolumeTexture9** ppVolumeTexture, HANDLE*)
{
    // The output is cleared before anything else, so a caller that ignores the error finds null
    // and not a stale pointer.
    if (ppVolumeTexture)
    {
        *ppVolumeTexture = nullptr;
    }
    // The result of Note is dropped on purpose of the flow: volume textures are refused in each
    // case, and the answer is built from D3DERR_NOTAVAILABLE whether or not Note reported a
    // failure.
    Note("CreateVolumeTexture", {double(Width), double(Height), double(Depth), double(Levels), double(Usage),
                                 double(Format), double(Pool)});
    return Result(D3DERR_NOTAVAILABLE);
}

HRESULT FakeDevice9::CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                       D3DPOOL Pool, IDirect3DCubeTexture9** ppCubeTexture, HANDLE*)
{
    if (ppCubeTexture)
    {
        *ppCubeTexture = nullptr;
    }
    // Same pattern as CreateVolumeTexture: the attempt is noted, no object is made, and the answer
    // does not depend on the arguments.
    Note("CreateCubeTexture",
         {double(EdgeLength), double(Levels), double(Usage), double(Format), double(Pool)});
    return Result(D3DERR_NOTAVAILABLE);
}

HRESULT FakeDevice9::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                        IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE*)
{
    // A zero length is refused, and so is a dynamic buffer in the managed pool, the same pairing
    // that CreateTexture rejects. FVF is not checked; it is only carried into the description.
    const bool bValid = Length != 0 && !((Usage & D3DUSAGE_DYNAMIC) && Pool == D3DPOOL_MANAGED);
    D3DVERTEXBUFFER_DESC bufferDesc = {};
    bufferDesc.Format = D3DFMT_VERTEXDATA;
    bufferDesc.Type = D3DRTYPE_VERTEXBUFFER;
    bufferDesc.Usage = Usage;
    bufferDesc.Pool = Pool;
    bufferDesc.Size = Length;
    bufferDesc.FVF = FVF;
    return CreateResource("CreateVertexBuffer", {double(Length), double(Usage), double(FVF), double(Pool)},
                          ppVertexBuffer, bValid, [&] { return new FakeVertexBuffer9(this, bufferDesc); });
}

HRESULT FakeDevice9::CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                       IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE*)
{
    // Only the two index formats are accepted, so a call that passes a texture format by mistake
    // is marked invalid here.
    const bool bValid = Length != 0 && (Format == D3DFMT_INDEX16 || Format == D3DFMT_INDEX32);
    D3DINDEXBUFFER_DESC bufferDesc = {};
    bufferDesc.Format = Format;
    bufferDesc.Type = D3DRTYPE_INDEXBUFFER;
    bufferDesc.Usage = Usage;
    bufferDesc.Pool = Pool;
    bufferDesc.Size = Length;
    return CreateResource("CreateIndexBuffer", {double(Length), double(Usage), double(Format), double(Pool)},
                          ppIndexBuffer, bValid, [&] { return new FakeIndexBuffer9(this, bufferDesc); });
}

// The usage and pool are fixed and not taken from the caller. They are what SetRenderTarget,
// StretchRect and GetRenderTargetData later test, so a surface made here passes those usage and
// pool checks.
HRESULT FakeDevice9::CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format,
                                        D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality,
                                        WINBOOL Lockable, IDirect3DSurface9** ppSurface, HANDLE*)
{
    const auto makeSurface = [&] {
        // Comparing with FALSE turns any nonzero WINBOOL into true.
        return NewSurface(Width, Height, Format, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, MultiSample,
                          MultisampleQuality, Lockable != FALSE);
    };
    return CreateResource("CreateRenderTarget",
                          {double(Width), double(Height), double(Format), double(MultiSample),
                           double(MultisampleQuality), double(Lockable)},
                          ppSurface, Width != 0 && Height != 0, makeSurface);
}

HRESULT FakeDevice9::CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                               D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality,
                                               WINBOOL Discard, IDirect3DSurface9** ppSurface, HANDLE*)
{
    const auto makeSurface = [&] {
        // Lockability follows from the format, since this call has no parameter for it:
        // D3DFMT_D16_LOCKABLE gives a lockable surface and other formats do not. Discard goes into
        // the call record and has no further effect here.
        return NewSurface(Width, Height, Format, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, MultiSample,
                          MultisampleQuality, Format == D3DFMT_D16_LOCKABLE);
    };
    return CreateResource("CreateDepthStencilSurface",
                          {double(Width), double(Height), double(Format), double(MultiSample),
                           double(MultisampleQuality), double(Discard)},
                          ppSurface, Width != 0 && Height != 0, makeSurface);
}

// Copies texels from a system-memory surface into a default-pool one. The call is noted before any
// check, so a rejected call is noted as well, and a failure from Note is returned before either
// surface is looked at.
HRESULT FakeDevice9::UpdateSurface(IDirect3DSurface9* pSrc, const RECT* pSrcRect, IDirect3DSurface9* pDst,
                                   const POINT* pDstPoint)
{
    // Stays empty when no source rectangle was given, which lets a record of the whole surface be
    // told apart from an explicit {0, 0, 0, 0}. The destination point is not among the noted
    // numbers.
    std::vector<double> args;
    if (pSrcRect)
    {
        args = {double(pSrcRect->left), double(pSrcRect->top), double(pSrcRect->right),
                double(pSrcRect->bottom)};
    }
    if (HRESULT hr = Note("UpdateSurface", args, {pSrc, pDst}); FAILED(hr))
    {
        return hr;
    }
    FakeSurface9* pFrom = AsFake<FakeSurface9>(pSrc);
    FakeSurface9* pTo = AsFake<FakeSurface9>(pDst);
    // Direct3D 9 copies only from system memory into the default pool.
    if (!pFrom || !pTo || pFrom->desc.Pool != D3DPOOL_SYSTEMMEM || pTo->desc.Pool != D3DPOOL_DEFAULT ||
        pFrom->desc.Format != pTo->desc.Format || pFrom->locked || pTo->locked)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    RECT rcSrc = pSrcRect ? *pSrcRect : RECT{0, 0, LONG(pFrom->desc.Width), LONG(pFrom->desc.Height)};
    POINT ptDst = pDstPoint ? *pDstPoint : POINT{0, 0};
    // The destination takes its size from the source, as there is no scaling. A 16-wide source
    // placed at x = 24 gives a right edge of 40, which a 32-wide target refuses. A negative point
    // fails the left and top tests of FitsInside.
    RECT rcDst = {ptDst.x, ptDst.y, ptDst.x + (rcSrc.right - rcSrc.left),
                  ptDst.y + (rcSrc.bottom - rcSrc.top)};
    if (!FitsInside(rcSrc, pFrom->desc) || !FitsInside(rcDst, pTo->desc))
    {
        return Result(D3DERR_INVALIDCALL);
    }
    CopyTexels(pFrom, rcSrc, pTo, ptDst);
    return D3D_OK;
}

// Copies each level the destination has. The source may have more levels than that, and the extra
// ones are ignored.
HRESULT FakeDevice9::UpdateTexture(IDirect3DBaseTexture9* pSrc, IDirect3DBaseTexture9* pDst)
{
    if (HRESULT hr = Note("UpdateTexture", {}, {pSrc, pDst}); FAILED(hr))
    {
        return hr;
    }
    FakeTexture9* pFrom = AsFake<FakeTexture9>(pSrc);
    FakeTexture9* pTo = AsFake<FakeTexture9>(pDst);
    if (!pFrom || !pTo || pFrom->pool != D3DPOOL_SYSTEMMEM || pTo->pool != D3DPOOL_DEFAULT ||
        pFrom->format != pTo->format || pFrom->levels.size() < pTo->levels.size())
    {
        return Result(D3DERR_INVALIDCALL);
    }
    for (size_t level = 0; level < pTo->levels.size(); ++level)
    {
        // Levels are paired by index from the top, so level 0 goes to level 0.
        FakeSurface9* pFromLevel = pFrom->levels[level];
        FakeSurface9* pToLevel = pTo->levels[level];
        // Each pair is compared just before its own copy, not all of them up front. CopyTexels
        // relies on this test, since it gets the full source level without a FitsInside call. When
        // level 2 differs, levels 0 and 1 have already been copied.
        if (pFromLevel->desc.Width != pToLevel->desc.Width ||
            pFromLevel->desc.Height != pToLevel->desc.Height)
        {
            return Result(D3DERR_INVALIDCALL);
        }
        CopyTexels(pFromLevel, RECT{0, 0, LONG(pFromLevel->desc.Width), LONG(pFromLevel->desc.Height)},
                   pToLevel, POINT{0, 0});
    }
    return D3D_OK;
}

// Reads a whole render target back into system memory, the opposite direction to UpdateSurface.
// The demand for equal size and format replaces the rectangle checks, so loosening it would let
// CopyTexels run past the destination.
HRESULT FakeDevice9::GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface)
{
    if (HRESULT hr = Note("GetRenderTargetData", {}, {pRenderTarget, pDestSurface}); FAILED(hr))
    {
        return hr;
    }
    FakeSurface9* pFrom = AsFake<FakeSurface9>(pRenderTarget);
    FakeSurface9* pTo = AsFake<FakeSurface9>(pDestSurface);
    // From a render target (or a render-target texture level) into a
    // system-memory surface of the same size and format.
    if (!pFrom || !pTo || !(pFrom->desc.Usage & D3DUSAGE_RENDERTARGET) ||
        pFrom->desc.Pool != D3DPOOL_DEFAULT || pTo->desc.Pool != D3DPOOL_SYSTEMMEM ||
        pFrom->desc.Width != pTo->desc.Width || pFrom->desc.Height != pTo->desc.Height ||
        pFrom->desc.Format != pTo->desc.Format || pFrom->desc.MultiSampleType != D3DMULTISAMPLE_NONE ||
        pTo->locked)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    CopyTexels(pFrom, RECT{0, 0, LONG(pFrom->desc.Width), LONG(pFrom->desc.Height)}, pTo, POINT{0, 0});
    return D3D_OK;
}

HRESULT FakeDevice9::GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface)
{
    if (HRESULT hr = Note("GetFrontBufferData", {double(iSwapChain)}, {pDestSurface}); FAILED(hr))
    {
        return hr;
    }
    // Front buffer reads are refused for any swap chain, and the destination surface is left
    // untouched.
    return Result(D3DERR_INVALIDCALL);
}

// Copies between default-pool surfaces with scaling. The destination must have render target
// usage, while the source need not. Of the numeric arguments only the filter is noted, so neither
// rectangle can be found in the call record.
HRESULT FakeDevice9::StretchRect(IDirect3DSurface9* pSrc, const RECT* pSrcRect, IDirect3DSurface9* pDst,
                                 const RECT* pDstRect, D3DTEXTUREFILTERTYPE Filter)
{
    if (HRESULT hr = Note("StretchRect", {double(Filter)}, {pSrc, pDst}); FAILED(hr))
    {
        return hr;
    }
    FakeSurface9* pFrom = AsFake<FakeSurface9>(pSrc);
    FakeSurface9* pTo = AsFake<FakeSurface9>(pDst);
    if (!pFrom || !pTo || pFrom->desc.Pool != D3DPOOL_DEFAULT || pTo->desc.Pool != D3DPOOL_DEFAULT ||
        !(pTo->desc.Usage & D3DUSAGE_RENDERTARGET) || pFrom->desc.Format != pTo->desc.Format)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    RECT rcSrc = pSrcRect ? *pSrcRect : RECT{0, 0, LONG(pFrom->desc.Width), LONG(pFrom->desc.Height)};
    RECT rcDst = pDstRect ? *pDstRect : RECT{0, 0, LONG(pTo->desc.Width), LONG(pTo->desc.Height)};
    if (!FitsInside(rcSrc, pFrom->desc) || !FitsInside(rcDst, pTo->desc))
    {
        return Result(D3DERR_INVALIDCALL);
    }
    // Point sampling is enough for tests of who copies what where.
    UINT bytesPerPixel = FakeBytesPerPixel(pFrom->desc.Format);
    LONG srcWidth = rcSrc.right - rcSrc.left, srcHeight = rcSrc.bottom - rcSrc.top;
    LONG dstWidth = rcDst.right - rcDst.left, dstHeight = rcDst.bottom - rcDst.top;
    for (LONG y = 0; y < dstHeight; ++y)
    {
        for (LONG x = 0; x < dstWidth; ++x)
        {
            // Integer division picks the source texel at or before the scaled position. Stretching
            // 4 texels over 8 reads column 2 for both x = 4 and x = 5; shrinking 4 to 2 reads
            // columns 0 and 2. The divisor cannot be zero, because the loop body does not run for
            // an empty destination.
            LONG sx = rcSrc.left + x * srcWidth / dstWidth;
            LONG sy = rcSrc.top + y * srcHeight / dstHeight;
            memcpy(pTo->bits.data() + static_cast<size_t>(rcDst.top + y) * pTo->pitch +
                       (rcDst.left + x) * bytesPerPixel,
                   pFrom->bits.data() + static_cast<size_t>(sy) * pFrom->pitch + sx * bytesPerPixel,
                   bytesPerPixel);
        }
    }
    return D3D_OK;
}

HRESULT FakeDevice9::ColorFill(IDirect3DSurface9* pSurface, const RECT* pRect, D3DCOLOR color)
{
    if (HRESULT hr = Note("ColorFill", {double(color)}, {pSurface}); FAILED(hr))
    {
        return hr;
    }
    FakeSurface9* pTarget = AsFake<FakeSurface9>(pSurface);
    // Only formats of four bytes per texel are accepted, because the loop below writes through
    // Texel32. The colour is stored as given, with no conversion to the surface's channel order.
    if (!pTarget || pTarget->desc.Pool != D3DPOOL_DEFAULT || FakeBytesPerPixel(pTarget->desc.Format) != 4)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    RECT rc = pRect ? *pRect : RECT{0, 0, LONG(pTarget->desc.Width), LONG(pTarget->desc.Height)};
    if (!FitsInside(rc, pTarget->desc))
    {
        return Result(D3DERR_INVALIDCALL);
    }
    for (LONG y = rc.top; y < rc.bottom; ++y)
    {
        for (LONG x = rc.left; x < rc.right; ++x)
        {
            pTarget->Texel32(x, y) = color;
        }
    }
    return D3D_OK;
}

HRESULT FakeDevice9::CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                                 IDirect3DSurface9** ppSurface, HANDLE*)
{
    // The managed pool is the one refused. A surface made here in D3DPOOL_SYSTEMMEM is what
    // UpdateSurface takes as a source and GetRenderTargetData as a destination.
    const bool bValid = Width != 0 && Height != 0 && Pool != D3DPOOL_MANAGED;
    return CreateResource(
        "CreateOffscreenPlainSurface", {double(Width), double(Height), double(Format), double(Pool)},
        ppSurface, bValid,
        [&] { return NewSurface(Width, Height, Format, 0, Pool, D3DMULTISAMPLE_NONE, 0, true); });
}

HRESULT FakeDevice9::SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget)
{
    if (HRESULT hr = Note("SetRenderTarget", {double(RenderTargetIndex)}, {pRenderTarget}); FAILED(hr))
    {
        return hr;
    }
    FakeSurface9* pTarget = AsFake<FakeSurface9>(pRenderTarget);
    // Target 0 can be replaced but not removed, so null is refused there. Indices 1 to 3 accept
    // null, which switches the slot off. A surface that is given must be one of the fakes and have
    // render target usage.
    if (RenderTargetIndex >= 4 || (RenderTargetIndex == 0 && !pRenderTarget) ||
        (pRenderTarget && (!pTarget || !(pTarget->desc.Usage & D3DUSAGE_RENDERTARGET))))
    {
        return Result(D3DERR_INVALIDCALL);
    }
    // The slot keeps a plain pointer and no reference is added here. The checks above also
    // guarantee that pTarget is not null when the index is 0, which the viewport line below
    // depends on.
    renderTargets[RenderTargetIndex] = pRenderTarget;
    if (RenderTargetIndex == 0)
    {
        // Setting target 0 resets the viewport to the whole target.
        viewport = D3DVIEWPORT9{0, 0, pTarget->desc.Width, pTarget->desc.Height, 0.0f, 1.0f};
    }
    return D3D_OK;
}

HRESULT FakeDevice9::GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget)
{
    if (HRESULT hr = Note("GetRenderTarget", {double(RenderTargetIndex)}); FAILED(hr))
    {
        return hr;
    }
    if (!ppRenderTarget || RenderTargetIndex >= 4)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    *ppRenderTarget = renderTargets[RenderTargetIndex];
    // An empty slot is reported as D3DERR_NOTFOUND with the output already set to null. Otherwise
    // the caller gets a reference of its own and has to release it.
    if (!*ppRenderTarget)
    {
        return Result(D3DERR_NOTFOUND);
    }
    (*ppRenderTarget)->AddRef();
    return D3D_OK;
}

HRESULT FakeDevice9::SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil)
{
    if (HRESULT hr = Note("SetDepthStencilSurface", {}, {pNewZStencil}); FAILED(hr))
    {
        return hr;
    }
    // Null is valid and means drawing without a depth buffer. The surface's usage is not checked,
    // and as with the render targets no reference is added.
    depthStencil = pNewZStencil;
    return D3D_OK;
}

HRESULT FakeDevice9::GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface)
{
    if (HRESULT hr = Note("GetDepthStencilSurface"); FAILED(hr))
    {
        return hr;
    }
    if (!ppZStencilSurface)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    *ppZStencilSurface = depthStencil;
    // Answers as GetRenderTarget does: null with D3DERR_NOTFOUND when nothing is set, else the
    // surface with one added reference that belongs to the caller.
    if (!depthStencil)
    {
        return Result(D3DERR_NOTFOUND);
    }
    depthStencil->AddRef();
    return D3D_OK;
}

HRESULT FakeDevice9::CreateQuery(D3DQUERYTYPE Type, IDirect3DQuery9** ppQuery)
{
    if (ppQuery)
    {
        *ppQuery = nullptr;
    }
    // Queries are refused for each type, so callers have to take the path they keep for devices
    // without query support.
    Note("CreateQuery", {double(Type)});
    return Result(D3DERR_NOTAVAILABLE);
}
