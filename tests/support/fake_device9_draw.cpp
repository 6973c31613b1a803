// The fake device's scenes, drawing, vertex and pixel shaders, vertex
// declarations, streams and shader constants.
#include <cstring>

#include "tests/support/fake_device9.h"

// Drawing is only legal inside a scene; a draw outside one is recorded as a
// misuse as well as failed, so a test notices it even if the code ignores
// the result.
#define FAKE_REQUIRE_SCENE(name)                                                                             \
    if (!inScene)                                                                                            \
    {                                                                                                        \
        FakeRegistry::AddError(std::string(name) + " outside a scene on " + Label());                        \
        return Result(D3DERR_INVALIDCALL);                                                                   \
    }

// Opens the device-wide scene that the four draw calls check through FAKE_REQUIRE_SCENE. Scenes
// don't nest: a second BeginScene without an EndScene in between gets D3DERR_INVALIDCALL and
// leaves the open scene as it was.
HRESULT FakeDevice9::BeginScene()
{
    if (HRESULT hr = Note("BeginScene"); FAILED(hr))
    {
        return hr;
    }
    if (inScene)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    // Set only after both early returns, so a call that Note fails leaves the scene closed and
    // later draws count as misuse.
    inScene = true;
    return D3D_OK;
}

// Closes the scene that BeginScene opened, and rejects a call when none is open. If Note reports a
// failure, inScene stays true, so draws remain legal and another BeginScene is still refused until
// an EndScene succeeds.
HRESULT FakeDevice9::EndScene()
{
    if (HRESULT hr = Note("EndScene"); FAILED(hr))
    {
        return hr;
    }
    if (!inScene)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    inScene = false;
    return D3D_OK;
}

// Logs the numeric arguments but not the rectangles, and needs no open scene. Pixels change only
// for a full clear of a four-byte colour target. Other accepted clears return D3D_OK without
// touching the surface, and the depth and stencil values are only logged.
HRESULT FakeDevice9::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                           DWORD Stencil)
{
    if (HRESULT hr = Note("Clear", {double(Count), double(Flags), double(Color), double(Z), double(Stencil)});
        FAILED(hr))
    {
        return hr;
    }
    // Asking for depth or stencil with no depth surface bound fails the whole call, so the colour
    // target isn't filled either, even when D3DCLEAR_TARGET is also set.
    if ((Flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depthStencil)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    FakeSurface9* pTarget = AsFake<FakeSurface9>(renderTargets[0]);
    // The fill writes whole 32-bit texels across the surface, so partial clears and formats of
    // another size are skipped rather than failed. The null test on pTarget has to come before its
    // format is read.
    if ((Flags & D3DCLEAR_TARGET) && Count == 0 && !pRects && pTarget &&
        FakeBytesPerPixel(pTarget->desc.Format) == 4)
    {
        for (UINT y = 0; y < pTarget->desc.Height; ++y)
        {
            for (UINT x = 0; x < pTarget->desc.Width; ++x)
            {
                // The D3DCOLOR goes in bit for bit with no conversion to the surface format:
                // clearing with 0xFF102030 leaves exactly 0xFF102030 in each texel.
                pTarget->Texel32(x, y) = Color;
            }
        }
    }
    return D3D_OK;
}

HRESULT FakeDevice9::SetSoftwareVertexProcessing(WINBOOL bSoftware)
{
    return Note("SetSoftwareVertexProcessing", {double(bSoftware)});
}

// The answer comes from the creation flags alone, so a SetSoftwareVertexProcessing call, which is
// just logged, doesn't change it. The comparison with zero turns the flag bit into 1 or 0. Note's
// result is dropped because this method has no HRESULT to return it in.
WINBOOL FakeDevice9::GetSoftwareVertexProcessing()
{
    Note("GetSoftwareVertexProcessing");
    return (creation.BehaviorFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0;
}

HRESULT FakeDevice9::SetNPatchMode(float nSegments)
{
    return Note("SetNPatchMode", {double(nSegments)});
}

// Reports 0 whatever was passed to SetNPatchMode, since that method stores nothing.
float FakeDevice9::GetNPatchMode()
{
    Note("GetNPatchMode");
    return 0.0f;
}

// Renders nothing: a draw is its log entry plus the scene check. Tests therefore look at the
// recorded arguments, not at pixels.
HRESULT FakeDevice9::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount)
{
    if (HRESULT hr =
            Note("DrawPrimitive", {double(PrimitiveType), double(StartVertex), double(PrimitiveCount)});
        FAILED(hr))
    {
        return hr;
    }
    // Comes after Note, so an illegal draw still appears in the call log. It also means that a
    // draw Note has already failed returns early and adds no misuse error.
    FAKE_REQUIRE_SCENE("DrawPrimitive");
    return D3D_OK;
}

HRESULT FakeDevice9::DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex,
                                          UINT MinVertexIndex, UINT NumVertices, UINT StartIndex,
                                          UINT PrimCount)
{
    if (HRESULT hr = Note("DrawIndexedPrimitive",
                          {double(PrimitiveType), double(BaseVertexIndex), double(MinVertexIndex),
                           double(NumVertices), double(StartIndex), double(PrimCount)});
        FAILED(hr))
    {
        return hr;
    }
    FAKE_REQUIRE_SCENE("DrawIndexedPrimitive");
    return D3D_OK;
}

// The vertex data is tested for null but neither read nor logged. Only a draw that passes the
// scene and null checks unbinds stream 0; a rejected one leaves the bindings alone.
HRESULT FakeDevice9::DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount, const void* pData,
                                     UINT Stride)
{
    if (HRESULT hr = Note("DrawPrimitiveUP", {double(PrimitiveType), double(PrimitiveCount), double(Stride)});
        FAILED(hr))
    {
        return hr;
    }
    FAKE_REQUIRE_SCENE("DrawPrimitiveUP");
    if (!pData)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    // Direct3D leaves stream 0 unset after a user-pointer draw.
    streams.erase(0);
    return D3D_OK;
}

HRESULT FakeDevice9::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex,
                                            UINT NumVertices, UINT PrimitiveCount, const void* pIndexData,
                                            D3DFORMAT IndexDataFormat, const void* pVertexData, UINT Stride)
{
    if (HRESULT hr = Note("DrawIndexedPrimitiveUP",
                          {double(PrimitiveType), double(MinVertexIndex), double(NumVertices),
                           double(PrimitiveCount), double(IndexDataFormat), double(Stride)});
        FAILED(hr))
    {
        return hr;
    }
    FAKE_REQUIRE_SCENE("DrawIndexedPrimitiveUP");
    if (!pIndexData || !pVertexData)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    // An indexed user-pointer draw drops the index buffer as well as stream 0, as Direct3D does.
    // Code that draws from buffers afterwards must bind both again, and GetIndices then returns
    // null until it does.
    streams.erase(0);
    indices = nullptr;
    return D3D_OK;
}

// Log only: no vertices are transformed and the destination buffer isn't written. Both interface
// pointers are passed to Note as objects, separate from the numeric arguments.
HRESULT FakeDevice9::ProcessVertices(UINT SrcStartIndex, UINT DestIndex, UINT VertexCount,
                                     IDirect3DVertexBuffer9* pDestBuffer,
                                     IDirect3DVertexDeclaration9* pVertexDecl, DWORD Flags)
{
    return Note("ProcessVertices",
                {double(SrcStartIndex), double(DestIndex), double(VertexCount), double(Flags)},
                {pDestBuffer, pVertexDecl});
}

HRESULT FakeDevice9::CreateVertexDeclaration(const D3DVERTEXELEMENT9* pElements,
                                             IDirect3DVertexDeclaration9** ppDecl)
{
    // The output is cleared before anything can fail, so the caller never keeps a stale pointer
    // after an error. The other Create methods here follow the same order.
    if (ppDecl)
    {
        *ppDecl = nullptr;
    }
    if (HRESULT hr = Note("CreateVertexDeclaration"); FAILED(hr))
    {
        return hr;
    }
    if (!pElements || !ppDecl)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    // The new object is given this device and the element array, then registered through
    // TrackResource before the caller sees it. Keep that order for new resource types so that none
    // is handed out untracked.
    FakeVertexDeclaration9* pDecl = new FakeVertexDeclaration9(this, pElements);
    TrackResource(pDecl);
    *ppDecl = pDecl;
    return D3D_OK;
}

// State setters here don't write the device's members themselves. They describe the change in a
// FakeStateEntry and pass it to SetState, so that one function decides what happens to it. A new
// setter should take the same route.
HRESULT FakeDevice9::SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl)
{
    if (HRESULT hr = Note("SetVertexDeclaration", {}, {pDecl}); FAILED(hr))
    {
        return hr;
    }
    FakeStateEntry entry(FakeStateEntry::VertexDeclaration);
    entry.object = pDecl;
    SetState(entry);
    return D3D_OK;
}

// Hands out the bound declaration with an extra reference, which the caller must release. With
// nothing bound it still succeeds and returns null. The shader, stream and index getters follow
// the same ownership rule.
HRESULT FakeDevice9::GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl)
{
    if (HRESULT hr = Note("GetVertexDeclaration"); FAILED(hr))
    {
        return hr;
    }
    if (!ppDecl)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    *ppDecl = vertexDeclaration;
    if (*ppDecl)
    {
        (*ppDecl)->AddRef();
    }
    return D3D_OK;
}

HRESULT FakeDevice9::SetFVF(DWORD FVF)
{
    if (HRESULT hr = Note("SetFVF", {double(FVF)}); FAILED(hr))
    {
        return hr;
    }
    // An FVF is a plain number, so it travels in the entry's value field, while bound interfaces
    // travel in object.
    FakeStateEntry entry(FakeStateEntry::Fvf);
    entry.value = FVF;
    SetState(entry);
    return D3D_OK;
}

HRESULT FakeDevice9::GetFVF(DWORD* pFVF)
{
    if (HRESULT hr = Note("GetFVF"); FAILED(hr))
    {
        return hr;
    }
    if (!pFVF)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    *pFVF = fvf;
    return D3D_OK;
}

HRESULT FakeDevice9::CreateVertexShader(const DWORD* pFunction, IDirect3DVertexShader9** ppShader)
{
    if (ppShader)
    {
        *ppShader = nullptr;
    }
    if (HRESULT hr = Note("CreateVertexShader"); FAILED(hr))
    {
        return hr;
    }
    // The first token must be a vertex shader version (0xFFFEmmnn).
    if (!pFunction || !ppShader || (pFunction[0] & 0xFFFF0000) != 0xFFFE0000)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    FakeVertexShader9* pShader = new FakeVertexShader9(this, pFunction);
    TrackResource(pShader);
    *ppShader = pShader;
    return D3D_OK;
}

HRESULT FakeDevice9::SetVertexShader(IDirect3DVertexShader9* pShader)
{
    if (HRESULT hr = Note("SetVertexShader", {}, {pShader}); FAILED(hr))
    {
        return hr;
    }
    FakeStateEntry entry(FakeStateEntry::VertexShader);
    entry.object = pShader;
    SetState(entry);
    return D3D_OK;
}

HRESULT FakeDevice9::GetVertexShader(IDirect3DVertexShader9** ppShader)
{
    if (HRESULT hr = Note("GetVertexShader"); FAILED(hr))
    {
        return hr;
    }
    if (!ppShader)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    *ppShader = vertexShader;
    if (*ppShader)
    {
        (*ppShader)->AddRef();
    }
    return D3D_OK;
}

// Logs the register range followed by the floats, then stores one state entry per register. Two
// registers give ten logged arguments: start, count and eight floats.
HRESULT FakeDevice9::SetVertexShaderConstantF(UINT StartRegister, const float* pConstantData,
                                              UINT Vector4fCount)
{
    std::vector<double> args = {double(StartRegister), double(Vector4fCount)};
    // The log is built before the range is validated, so this bound limits how much caller memory
    // is read. A larger count is logged with just the start and count.
    if (pConstantData && Vector4fCount <= 256)
    {
        args.insert(args.end(), pConstantData, pConstantData + 4 * Vector4fCount);
    }
    if (HRESULT hr = Note("SetVertexShaderConstantF", args); FAILED(hr))
    {
        return hr;
    }
    // The end of the range is exclusive: start 250 with 6 registers reaches 256 and passes, with 7
    // it fails. Nothing is stored on failure, because the check comes before the loop.
    if (!pConstantData || StartRegister + Vector4fCount > 256)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    for (UINT i = 0; i < Vector4fCount; ++i)
    {
        FakeStateEntry entry(FakeStateEntry::VertexConstant);
        // With start 10, the pass for i = 1 targets register 11 and takes floats 4 to 7, stored as
        // 16 raw bytes. Copying bytes keeps exact bit patterns, which a conversion might not.
        entry.index = StartRegister + i;
        const BYTE* pFirst = reinterpret_cast<const BYTE*>(pConstantData + 4 * i);
        entry.data.assign(pFirst, pFirst + 4 * sizeof(float));
        SetState(entry);
    }
    return D3D_OK;
}

HRESULT FakeDevice9::GetVertexShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount)
{
    if (HRESULT hr = Note("GetVertexShaderConstantF", {double(StartRegister), double(Vector4fCount)});
        FAILED(hr))
    {
        return hr;
    }
    if (!pConstantData || StartRegister + Vector4fCount > 256)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    // Copies whole registers straight from the device's array. This is the one constant getter
    // here that reads stored values; the others fill the buffer with zeros.
    memcpy(pConstantData, vertexConstants[StartRegister], Vector4fCount * sizeof(vertexConstants[0]));
    return D3D_OK;
}

// Integer constants are logged, not stored, so tests check them through the call log. Each
// register holds four ints; above 16 registers the values are left out of the log but the call
// isn't rejected.
HRESULT FakeDevice9::SetVertexShaderConstantI(UINT StartRegister, const int* pConstantData,
                                              UINT Vector4iCount)
{
    std::vector<double> args = {double(StartRegister), double(Vector4iCount)};
    if (pConstantData && Vector4iCount <= 16)
    {
        args.insert(args.end(), pConstantData, pConstantData + 4 * Vector4iCount);
    }
    return Note("SetVertexShaderConstantI", args);
}

// Fills the caller's buffer with zeros whatever was set before, so it can't be used to read a
// constant back. A null buffer is accepted.
HRESULT FakeDevice9::GetVertexShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount)
{
    if (HRESULT hr = Note("GetVertexShaderConstantI", {double(StartRegister), double(Vector4iCount)});
        FAILED(hr))
    {
        return hr;
    }
    if (pConstantData)
    {
        memset(pConstantData, 0, Vector4iCount * 4 * sizeof(int));
    }
    return D3D_OK;
}

HRESULT FakeDevice9::SetVertexShaderConstantB(UINT StartRegister, const WINBOOL* pConstantData,
                                              UINT BoolCount)
{
    std::vector<double> args = {double(StartRegister), double(BoolCount)};
    if (pConstantData && BoolCount <= 16)
    {
        // A boolean register is a single WINBOOL, so there is no factor of four as there is for
        // the float and integer constants.
        args.insert(args.end(), pConstantData, pConstantData + BoolCount);
    }
    return Note("SetVertexShaderConstantB", args);
}

HRESULT FakeDevice9::GetVertexShaderConstantB(UINT StartRegister, WINBOOL* pConstantData, UINT BoolCount)
{
    if (HRESULT hr = Note("GetVertexShaderConstantB", {double(StartRegister), double(BoolCount)}); FAILED(hr))
    {
        return hr;
    }
    if (pConstantData)
    {
        memset(pConstantData, 0, BoolCount * sizeof(WINBOOL));
    }
    return D3D_OK;
}

HRESULT FakeDevice9::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData,
                                     UINT OffsetInBytes, UINT Stride)
{
    if (HRESULT hr = Note("SetStreamSource", {double(StreamNumber), double(OffsetInBytes), double(Stride)},
                          {pStreamData});
        FAILED(hr))
    {
        return hr;
    }
    // Streams 0 to 15 are accepted. The call is already logged by now, so an out-of-range attempt
    // remains visible to a test.
    if (StreamNumber >= 16)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    FakeStateEntry entry(FakeStateEntry::StreamSource);
    entry.index = StreamNumber;
    entry.object = pStreamData;
    // The generic entry carries the offset in value and the stride in extra: stream 1 with offset
    // 64 and stride 32 becomes index 1, value 64, extra 32. Swapping them here would misplace
    // both.
    entry.value = OffsetInBytes;
    entry.extra = Stride;
    SetState(entry);
    return D3D_OK;
}

HRESULT FakeDevice9::GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData,
                                     UINT* pOffsetInBytes, UINT* pStride)
{
    if (HRESULT hr = Note("GetStreamSource", {double(StreamNumber)}); FAILED(hr))
    {
        return hr;
    }
    if (!ppStreamData || !pOffsetInBytes || !pStride)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    // Using find rather than operator[] keeps a query from adding an empty stream to the map. An
    // unset stream, including one cleared by a user-pointer draw, reads as a null buffer with
    // offset and stride 0.
    auto it = streams.find(StreamNumber);
    Stream stream = it == streams.end() ? Stream{nullptr, 0, 0} : it->second;
    *ppStreamData = stream.buffer;
    *pOffsetInBytes = stream.offset;
    *pStride = stream.stride;
    if (stream.buffer)
    {
        stream.buffer->AddRef();
    }
    return D3D_OK;
}

HRESULT FakeDevice9::SetStreamSourceFreq(UINT StreamNumber, UINT Divider)
{
    return Note("SetStreamSourceFreq", {double(StreamNumber), double(Divider)});
}

// Reports a divider of 1, the non-instanced default, even after SetStreamSourceFreq, which only
// logs its arguments.
HRESULT FakeDevice9::GetStreamSourceFreq(UINT StreamNumber, UINT* Divider)
{
    if (HRESULT hr = Note("GetStreamSourceFreq", {double(StreamNumber)}); FAILED(hr))
    {
        return hr;
    }
    if (Divider)
    {
        *Divider = 1;
    }
    return D3D_OK;
}

HRESULT FakeDevice9::SetIndices(IDirect3DIndexBuffer9* pIndexData)
{
    if (HRESULT hr = Note("SetIndices", {}, {pIndexData}); FAILED(hr))
    {
        return hr;
    }
    FakeStateEntry entry(FakeStateEntry::Indices);
    entry.object = pIndexData;
    SetState(entry);
    return D3D_OK;
}

HRESULT FakeDevice9::GetIndices(IDirect3DIndexBuffer9** ppIndexData)
{
    if (HRESULT hr = Note("GetIndices"); FAILED(hr))
    {
        return hr;
    }
    if (!ppIndexData)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    *ppIndexData = indices;
    if (indices)
    {
        indices->AddRef();
    }
    return D3D_OK;
}

HRESULT FakeDevice9::CreatePixelShader(const DWORD* pFunction, IDirect3DPixelShader9** ppShader)
{
    if (ppShader)
    {
        *ppShader = nullptr;
    }
    if (HRESULT hr = Note("CreatePixelShader"); FAILED(hr))
    {
        return hr;
    }
    // The first token must be a pixel shader version (0xFFFFmmnn).
    if (!pFunction || !ppShader || (pFunction[0] & 0xFFFF0000) != 0xFFFF0000)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    FakePixelShader9* pShader = new FakePixelShader9(this, pFunction);
    TrackResource(pShader);
    *ppShader = pShader;
    return D3D_OK;
}

HRESULT FakeDevice9::SetPixelShader(IDirect3DPixelShader9* pShader)
{
    if (HRESULT hr = Note("SetPixelShader", {}, {pShader}); FAILED(hr))
    {
        return hr;
    }
    FakeStateEntry entry(FakeStateEntry::PixelShader);
    entry.object = pShader;
    SetState(entry);
    return D3D_OK;
}

HRESULT FakeDevice9::GetPixelShader(IDirect3DPixelShader9** ppShader)
{
    if (HRESULT hr = Note("GetPixelShader"); FAILED(hr))
    {
        return hr;
    }
    if (!ppShader)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    *ppShader = pixelShader;
    if (*ppShader)
    {
        (*ppShader)->AddRef();
    }
    return D3D_OK;
}

// Unlike the vertex version, this keeps nothing in device state: the values exist only in the log,
// and counts above 224 are logged without them. GetPixelShaderConstantF therefore returns zeros.
HRESULT FakeDevice9::SetPixelShaderConstantF(UINT StartRegister, const float* pConstantData,
                                             UINT Vector4fCount)
{
    std::vector<double> args = {double(StartRegister), double(Vector4fCount)};
    if (pConstantData && Vector4fCount <= 224)
    {
        args.insert(args.end(), pConstantData, pConstantData + 4 * Vector4fCount);
    }
    return Note("SetPixelShaderConstantF", args);
}

HRESULT FakeDevice9::GetPixelShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount)
{
    if (HRESULT hr = Note("GetPixelShaderConstantF", {double(StartRegister), double(Vector4fCount)});
        FAILED(hr))
    {
        return hr;
    }
    if (pConstantData)
    {
        memset(pConstantData, 0, Vector4fCount * 4 * sizeof(float));
    }
    return D3D_OK;
}

// The data pointer is unnamed because the values aren't even logged, just the register range. The
// boolean setter below does the same.
HRESULT FakeDevice9::SetPixelShaderConstantI(UINT StartRegister, const int*, UINT Vector4iCount)
{
    return Note("SetPixelShaderConstantI", {double(StartRegister), double(Vector4iCount)});
}

HRESULT FakeDevice9::GetPixelShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount)
{
    if (HRESULT hr = Note("GetPixelShaderConstantI", {double(StartRegister), double(Vector4iCount)});
        FAILED(hr))
    {
        return hr;
    }
    if (pConstantData)
    {
        memset(pConstantData, 0, Vector4iCount * 4 * sizeof(int));
    }
    return D3D_OK;
}

HRESULT FakeDevice9::SetPixelShaderConstantB(UINT StartRegister, const WINBOOL*, UINT BoolCount)
{
    return Note("SetPixelShaderConstantB", {double(StartRegister), double(BoolCount)});
}

HRESULT FakeDevice9::GetPixelShaderConstantB(UINT StartRegister, WINBOOL* pConstantData, UINT BoolCount)
{
    if (HRESULT hr = Note("GetPixelShaderConstantB", {double(StartRegister), double(BoolCount)}); FAILED(hr))
    {
        return hr;
    }
    if (pConstantData)
    {
        memset(pConstantData, 0, BoolCount * sizeof(WINBOOL));
    }
    return D3D_OK;
}

// Patches are reported as unavailable whatever Note returns, so a failure code from Note never
// reaches the caller. DrawTriPatch and DeletePatch behave alike.
HRESULT FakeDevice9::DrawRectPatch(UINT Handle, const float*, const D3DRECTPATCH_INFO*)
{
    Note("DrawRectPatch", {double(Handle)});
    return Result(D3DERR_NOTAVAILABLE);
}

HRESULT FakeDevice9::DrawTriPatch(UINT Handle, const float*, const D3DTRIPATCH_INFO*)
{
    Note("DrawTriPatch", {double(Handle)});
    return Result(D3DERR_NOTAVAILABLE);
}

HRESULT FakeDevice9::DeletePatch(UINT Handle)
{
    Note("DeletePatch", {double(Handle)});
    return Result(D3DERR_NOTAVAILABLE);
}
