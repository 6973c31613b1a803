// The fake device's scenes, drawing, vertex and pixel shaders, vertex
// declarations, streams and shader constants.
#include <cstring>

#include "tests/support/fakes/fake_device9.h"

// Drawing is only legal inside a scene; a draw outside one is recorded as a
// misuse as well as failed, so a test notices it even if the code ignores
// the result.
#define FAKE_REQUIRE_SCENE(name)                                                                             \
    if (!inScene)                                                                                            \
    {                                                                                                        \
        FakeRegistry::AddError(std::string(name) + " outside a scene on " + Label());                        \
        return Result(D3DERR_INVALIDCALL);                                                                   \
    }

namespace
{

// The register counts the fake enforces.
const UINT VERTEX_FLOAT_REGISTERS = 256;
// Bounds how many values SetPixelShaderConstantF adds to the log: with a count of 224 all 896
// floats are logged, with 225 only the register and the count.
const UINT PIXEL_FLOAT_REGISTERS = 224;
const UINT INT_OR_BOOL_REGISTERS = 16;

// The first token of shader byte code: 0xFFFEmmnn for a vertex shader,
// 0xFFFFmmnn for a pixel shader.
const DWORD VERTEX_SHADER_VERSION = 0xFFFE0000;
const DWORD PIXEL_SHADER_VERSION = 0xFFFF0000;

// Only the upper half of the first token is compared, so the shader model does not matter:
// 0xFFFE0300 masks to 0xFFFE0000 and is accepted as a vertex shader. NULL gives false before the
// token is read.
bool HasVersionToken(const DWORD* pFunction, DWORD dwVersion)
{
    return pFunction && (pFunction[0] & 0xFFFF0000) == dwVersion;
}

// The logged arguments of a Set...ShaderConstant call: the first register,
// the count, then every value given when the count is within maxCount.
template <class T>
std::vector<double> ConstantArgs(UINT startRegister, const T* pData, UINT count, UINT valuesPerRegister,
                                 UINT maxCount)
{
    // The braces matter: they make a list of two elements, whereas parentheses would call the
    // constructor that takes a size and a fill value.
    std::vector<double> args = {double(startRegister), double(count)};
    // An oversized count must not be used to read from pData, so such a call is logged with its
    // register and count alone. The start register plays no part: register 250 with count 10 logs
    // all 40 floats, although SetVertexShaderConstantF then refuses it.
    if (pData && count <= maxCount)
    {
        args.insert(args.end(), pData, pData + valuesPerRegister * count);
    }
    return args;
}

} // namespace

HRESULT FakeDevice9::BeginScene()
{
    // The call is logged before the scene check, so refused calls show up in the log too, and an
    // injected failure leaves inScene as it was.
    if (HRESULT hr = Note("BeginScene"); FAILED(hr))
    {
        return hr;
    }
    // Scenes do not nest. The refused second call leaves the first scene open, so one EndScene
    // still closes it.
    if (inScene)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    inScene = true;
    return D3D_OK;
}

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

HRESULT FakeDevice9::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                           DWORD Stencil)
{
    if (HRESULT hr = Note("Clear", {double(Count), double(Flags), double(Color), double(Z), double(Stencil)});
        FAILED(hr))
    {
        return hr;
    }
    // Either flag alone is enough to need a depth buffer. The check comes before any texel is
    // written, so a combined colour and depth clear that is refused leaves the target untouched.
    if ((Flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depthStencil)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    FakeSurface9* pTarget = AsFake<FakeSurface9>(renderTargets[0]);
    // Texels are painted only for a clear of the whole target in a four-byte format. Other colour
    // clears, such as one with a single rectangle or on a 16-bit target, still return D3D_OK but
    // leave the old texels, so a test cannot check those by reading pixels back. The viewport is
    // not consulted.
    if ((Flags & D3DCLEAR_TARGET) && Count == 0 && !pRects && pTarget &&
        FakeBytesPerPixel(pTarget->desc.Format) == 4)
    {
        // Row by row, since extraPitch can leave unused bytes between the end of one row and the
        // start of the next.
        for (UINT y = 0; y < pTarget->desc.Height; ++y)
        {
            for (UINT x = 0; x < pTarget->desc.Width; ++x)
            {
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

WINBOOL FakeDevice9::GetSoftwareVertexProcessing()
{
    Note("GetSoftwareVertexProcessing");
    return (creation.BehaviorFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0;
}

HRESULT FakeDevice9::SetNPatchMode(float nSegments)
{
    return Note("SetNPatchMode", {double(nSegments)});
}

float FakeDevice9::GetNPatchMode()
{
    Note("GetNPatchMode");
    // Zero means N-patches are off in Direct3D, whatever SetNPatchMode was given.
    return 0.0f;
}

// Success means only that the call came inside a scene; no vertex is read and no texel changes,
// and nothing here looks at whether a stream or shader is bound.
HRESULT FakeDevice9::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount)
{
    if (HRESULT hr =
            Note("DrawPrimitive", {double(PrimitiveType), double(StartVertex), double(PrimitiveCount)});
        FAILED(hr))
    {
        return hr;
    }
    // Follows the log call, so a draw that the test made fail on purpose is not also recorded as a
    // misuse.
    FAKE_REQUIRE_SCENE("DrawPrimitive");
    return D3D_OK;
}

HRESULT FakeDevice9::DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex,
                                          UINT MinVertexIndex, UINT NumVertices, UINT StartIndex,
                                          UINT PrimCount)
{
    // A double holds every 32-bit integer exactly, so a negative BaseVertexIndex such as -4 is
    // passed to the log as -4.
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
    // Direct3D unsets the index buffer as well as stream 0 here, so buffers must be bound again
    // before the next ordinary indexed draw. Both fields are changed directly and not through
    // SetState: this is an effect of drawing, not state that belongs in a block being recorded.
    streams.erase(0);
    indices = nullptr;
    return D3D_OK;
}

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
    // The lambda captures by reference, which holds because CreateResource calls it before
    // returning. Only a NULL array is refused; the elements themselves are not examined here.
    return CreateResource("CreateVertexDeclaration", {}, ppDecl, pElements != nullptr,
                          [&] { return new FakeVertexDeclaration9(this, pElements); });
}

HRESULT FakeDevice9::SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl)
{
    FakeStateEntry entry(FakeStateEntry::VertexDeclaration);
    entry.object = pDecl;
    return NoteThenSet("SetVertexDeclaration", {}, {pDecl}, entry);
}

HRESULT FakeDevice9::GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl)
{
    return NoteThenHandOut("GetVertexDeclaration", {}, ppDecl, [&] { return vertexDeclaration; });
}

HRESULT FakeDevice9::SetFVF(DWORD FVF)
{
    FakeStateEntry entry(FakeStateEntry::Fvf);
    entry.value = FVF;
    return NoteThenSet("SetFVF", {double(FVF)}, {}, entry);
}

HRESULT FakeDevice9::GetFVF(DWORD* pFVF)
{
    return NoteThenCopyOut("GetFVF", {}, pFVF, [&] { return fvf; });
}

HRESULT FakeDevice9::CreateVertexShader(const DWORD* pFunction, IDirect3DVertexShader9** ppShader)
{
    return CreateResource("CreateVertexShader", {}, ppShader,
                          HasVersionToken(pFunction, VERTEX_SHADER_VERSION),
                          [&] { return new FakeVertexShader9(this, pFunction); });
}

HRESULT FakeDevice9::SetVertexShader(IDirect3DVertexShader9* pShader)
{
    FakeStateEntry entry(FakeStateEntry::VertexShader);
    // NULL is passed on like any other pointer and means fixed-function vertex processing.
    entry.object = pShader;
    return NoteThenSet("SetVertexShader", {}, {pShader}, entry);
}

HRESULT FakeDevice9::GetVertexShader(IDirect3DVertexShader9** ppShader)
{
    return NoteThenHandOut("GetVertexShader", {}, ppShader, [&] { return vertexShader; });
}

HRESULT FakeDevice9::SetVertexShaderConstantF(UINT StartRegister, const float* pConstantData,
                                              UINT Vector4fCount)
{
    if (HRESULT hr = Note("SetVertexShaderConstantF", ConstantArgs(StartRegister, pConstantData,
                                                                   Vector4fCount, 4, VERTEX_FLOAT_REGISTERS));
        FAILED(hr))
    {
        return hr;
    }
    // The sum may equal the limit: register 252 with count 4 ends at c255 and passes, while 253
    // with count 4 gives 257 and is refused as a whole, with no register written. A count of 0
    // passes and sets nothing.
    if (!pConstantData || StartRegister + Vector4fCount > VERTEX_FLOAT_REGISTERS)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    // One entry for each register, so a call for c8 to c11 makes four entries, each with its own
    // index.
    for (UINT i = 0; i < Vector4fCount; ++i)
    {
        FakeStateEntry entry(FakeStateEntry::VertexConstant);
        entry.index = StartRegister + i;
        const BYTE* pFirst = reinterpret_cast<const BYTE*>(pConstantData + 4 * i);
        // The 16 bytes are copied, so a recorded block does not depend on the caller's array after
        // the call returns.
        entry.data.assign(pFirst, pFirst + 4 * sizeof(float));
        // SetState, not NoteThenSet, which would log the call again for each register.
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
    if (!pConstantData || StartRegister + Vector4fCount > VERTEX_FLOAT_REGISTERS)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    // Each row is 16 bytes, so register 8 with count 4 copies 64 bytes, running from row 8 through
    // row 11. The check above keeps the copy within the array.
    memcpy(pConstantData, vertexConstants[StartRegister], Vector4fCount * sizeof(vertexConstants[0]));
    return D3D_OK;
}

HRESULT FakeDevice9::SetVertexShaderConstantI(UINT StartRegister, const int* pConstantData,
                                              UINT Vector4iCount)
{
    return Note("SetVertexShaderConstantI",
                ConstantArgs(StartRegister, pConstantData, Vector4iCount, 4, INT_OR_BOOL_REGISTERS));
}

HRESULT FakeDevice9::GetVertexShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount)
{
    // The getter answers zeros, not what SetVertexShaderConstantI was given. The size is in bytes:
    // two registers are 2 * 4 * 4 = 32.
    return NoteThenZero("GetVertexShaderConstantI", {double(StartRegister), double(Vector4iCount)},
                        pConstantData, Vector4iCount * 4 * sizeof(int));
}

HRESULT FakeDevice9::SetVertexShaderConstantB(UINT StartRegister, const WINBOOL* pConstantData,
                                              UINT BoolCount)
{
    return Note("SetVertexShaderConstantB",
                ConstantArgs(StartRegister, pConstantData, BoolCount, 1, INT_OR_BOOL_REGISTERS));
}

HRESULT FakeDevice9::GetVertexShaderConstantB(UINT StartRegister, WINBOOL* pConstantData, UINT BoolCount)
{
    return NoteThenZero("GetVertexShaderConstantB", {double(StartRegister), double(BoolCount)}, pConstantData,
                        BoolCount * sizeof(WINBOOL));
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
    if (StreamNumber >= 16)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    FakeStateEntry entry(FakeStateEntry::StreamSource);
    entry.index = StreamNumber;
    entry.object = pStreamData;
    // The entry has no fields of its own for a stream: value carries the offset and extra the
    // stride, and code that reads such an entry must keep to the same pairing.
    entry.value = OffsetInBytes;
    entry.extra = Stride;
    // The range check has to fall between logging and storing, which NoteThenSet leaves no room
    // for.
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
    // All three out pointers are required, and they are tested together before the first write, so
    // a refused call changes none of them.
    if (!ppStreamData || !pOffsetInBytes || !pStride)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    // find is used because streams[StreamNumber] would add an entry for a stream that was only
    // asked about.
    auto it = streams.find(StreamNumber);
    Stream stream = it == streams.end() ? Stream{nullptr, 0, 0} : it->second;
    *ppStreamData = stream.buffer;
    *pOffsetInBytes = stream.offset;
    *pStride = stream.stride;
    // The caller owns the reference added here and must release it, as with other Direct3D getters
    // that hand out an interface.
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

HRESULT FakeDevice9::GetStreamSourceFreq(UINT StreamNumber, UINT* Divider)
{
    if (HRESULT hr = Note("GetStreamSourceFreq", {double(StreamNumber)}); FAILED(hr))
    {
        return hr;
    }
    // 1 is Direct3D's default divider. The value given to SetStreamSourceFreq is not kept, so
    // setting 4 and reading back gives 1; a NULL pointer still returns D3D_OK.
    if (Divider)
    {
        *Divider = 1;
    }
    return D3D_OK;
}

HRESULT FakeDevice9::SetIndices(IDirect3DIndexBuffer9* pIndexData)
{
    FakeStateEntry entry(FakeStateEntry::Indices);
    entry.object = pIndexData;
    return NoteThenSet("SetIndices", {}, {pIndexData}, entry);
}

HRESULT FakeDevice9::GetIndices(IDirect3DIndexBuffer9** ppIndexData)
{
    return NoteThenHandOut("GetIndices", {}, ppIndexData, [&] { return indices; });
}

HRESULT FakeDevice9::CreatePixelShader(const DWORD* pFunction, IDirect3DPixelShader9** ppShader)
{
    return CreateResource("CreatePixelShader", {}, ppShader, HasVersionToken(pFunction, PIXEL_SHADER_VERSION),
                          [&] { return new FakePixelShader9(this, pFunction); });
}

HRESULT FakeDevice9::SetPixelShader(IDirect3DPixelShader9* pShader)
{
    FakeStateEntry entry(FakeStateEntry::PixelShader);
    entry.object = pShader;
    return NoteThenSet("SetPixelShader", {}, {pShader}, entry);
}

HRESULT FakeDevice9::GetPixelShader(IDirect3DPixelShader9** ppShader)
{
    return NoteThenHandOut("GetPixelShader", {}, ppShader, [&] { return pixelShader; });
}

HRESULT FakeDevice9::SetPixelShaderConstantF(UINT StartRegister, const float* pConstantData,
                                             UINT Vector4fCount)
{
    return Note("SetPixelShaderConstantF",
                ConstantArgs(StartRegister, pConstantData, Vector4fCount, 4, PIXEL_FLOAT_REGISTERS));
}

HRESULT FakeDevice9::GetPixelShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount)
{
    return NoteThenZero("GetPixelShaderConstantF", {double(StartRegister), double(Vector4fCount)},
                        pConstantData, Vector4fCount * 4 * sizeof(float));
}

HRESULT FakeDevice9::SetPixelShaderConstantI(UINT StartRegister, const int*, UINT Vector4iCount)
{
    // The values are not logged, unlike those of SetVertexShaderConstantI, so a test can check
    // just the register and the count.
    return Note("SetPixelShaderConstantI", {double(StartRegister), double(Vector4iCount)});
}

HRESULT FakeDevice9::GetPixelShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount)
{
    return NoteThenZero("GetPixelShaderConstantI", {double(StartRegister), double(Vector4iCount)},
                        pConstantData, Vector4iCount * 4 * sizeof(int));
}

HRESULT FakeDevice9::SetPixelShaderConstantB(UINT StartRegister, const WINBOOL*, UINT BoolCount)
{
    return Note("SetPixelShaderConstantB", {double(StartRegister), double(BoolCount)});
}

HRESULT FakeDevice9::GetPixelShaderConstantB(UINT StartRegister, WINBOOL* pConstantData, UINT BoolCount)
{
    return NoteThenZero("GetPixelShaderConstantB", {double(StartRegister), double(BoolCount)}, pConstantData,
                        BoolCount * sizeof(WINBOOL));
}

HRESULT FakeDevice9::DrawRectPatch(UINT Handle, const float*, const D3DRECTPATCH_INFO*)
{
    // The result of Note is dropped: patches are not offered by this device, so the refusal is
    // D3DERR_NOTAVAILABLE even when the test injected another failure.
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
