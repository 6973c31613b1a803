// A fake IDirect3DDevice9: logs every call with its arguments, keeps the
// current value of every piece of state, hands out fake resources and
// follows the Direct3D 9 rules that the program's sequences depend on
// (Reset fails while default-pool resources live; Reset discards state;
// state set between BeginStateBlock and EndStateBlock goes into the block,
// not into the device; UpdateSurface takes only a system-memory source).
#pragma once

#include <d3d9.h>

#include <deque>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "tests/support/fakes/fake_resources.h"

// Stands in for a Direct3D 9 device under test: its entry points log the call, may return a
// failure the test has injected, check their arguments and only then act. Setters pack the new
// value into a FakeStateEntry, which goes either into the state block being recorded or into the
// public fields, where tests can read it. Creators go through CreateResource, which builds a fake
// object and lists it in the device, so that the live ones of a pool can be found. Draws need
// BeginScene first, and state has to be set again after a successful Reset.
class FakeDirect3D9;

// What most tests make a fake device with: a windowed X8R8G8B8 back buffer
// of that size, discarded at each present, and no depth buffer.
D3DPRESENT_PARAMETERS FakeWindowedParams(UINT width, UINT height);

class FakeDevice9 : public IDirect3DDevice9, public FakeObject
{
public:
    // Holds a reference to direct3D (may be NULL) while it lives.
    FakeDevice9(FakeDirect3D9* pDirect3D, UINT adapterOrdinal, D3DDEVTYPE type, HWND hFocus, DWORD dwBehavior,
                const D3DPRESENT_PARAMETERS& params, const D3DCAPS9& deviceCaps);

    // --- Set by the test ---------------------------------------------------
    // Answer of TestCooperativeLevel; the queued answers are used first.
    HRESULT cooperativeLevel = D3D_OK;
    std::deque<HRESULT> cooperativeSequence;
    // Reset fails with D3DERR_INVALIDCALL while default-pool resources live.
    bool resetChecksDefaultPool = true;
    // Added to the row pitch of every surface made from now on.
    UINT extraPitch = 0;
    // The shift makes this 256 * 1,048,576 = 268,435,456 bytes, that is 256 MiB.
    // GetAvailableTextureMem counts in bytes, so a test that wants 64 MiB writes 64u << 20.
    UINT availableTextureMem = 256u << 20;

    // --- Creation ------------------------------------------------------------
    FakeDirect3D9* direct3D;
    // Its BehaviorFlags are what GetSoftwareVertexProcessing answers from, so that answer depends
    // on how the device was made and not on later SetSoftwareVertexProcessing calls.
    D3DDEVICE_CREATION_PARAMETERS creation;
    D3DPRESENT_PARAMETERS presentParams; // from CreateDevice, then from each successful Reset
    D3DCAPS9 caps;
    FakeSurface9* backBuffer;       // owned; see FakeSurface9::implicit
    FakeSurface9* autoDepthStencil; // owned; NULL without EnableAutoDepthStencil

    // --- Current state ("the value now") ----------------------------------
    std::map<DWORD, DWORD> renderStates;
    std::map<std::pair<DWORD, DWORD>, DWORD> textureStageStates; // (stage, type)
    std::map<std::pair<DWORD, DWORD>, DWORD> samplerStates;      // (sampler, type)
    std::map<DWORD, IDirect3DBaseTexture9*> textures;
    // Keyed by the D3DTRANSFORMSTATETYPE number. These are sparse (view is 2, projection 3, the
    // first texture matrix 16, the first world matrix 256), so a map holds the few in use where an
    // array would need hundreds of slots.
    std::map<DWORD, D3DMATRIX> transforms;
    std::map<DWORD, D3DLIGHT9> lights;
    std::map<DWORD, BOOL> lightEnabled;
    // One row of four floats for each register, c0 to c255. The row count has to agree with
    // VERTEX_FLOAT_REGISTERS in the draw code, since the range checks there are what keep Set and
    // Get inside this array. Rows lie back to back, which lets several registers be copied out at
    // once.
    float vertexConstants[256][4];
    D3DMATERIAL9 material;
    D3DVIEWPORT9 viewport;
    IDirect3DVertexShader9* vertexShader = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
    IDirect3DVertexDeclaration9* vertexDeclaration = nullptr;
    DWORD fvf = 0;
    struct Stream
    {
        // A plain pointer: copying a Stream moves no reference count, so GetStreamSource has to
        // call AddRef itself before it hands the buffer out.
        IDirect3DVertexBuffer9* buffer;
        UINT offset;
        // Bytes from one vertex to the next, as offset is bytes to the first one. With offset 64
        // and stride 32, vertex 0 of a draw is the third vertex in the buffer.
        UINT stride;
    };
    // A stream that is not bound may simply have no entry, and GetStreamSource then reports NULL,
    // 0 and 0. SetStreamSource admits stream numbers 0 to 15.
    std::map<UINT, Stream> streams;
    IDirect3DIndexBuffer9* indices = nullptr;
    // The empty braces make all four slots NULL. Clear paints slot 0 alone, so a test cannot
    // expect it to change surfaces in slots 1 to 3.
    IDirect3DSurface9* renderTargets[4] = {};
    IDirect3DSurface9* depthStencil = nullptr;
    // A successful BeginScene sets this and a successful EndScene clears it; the primitive draws
    // fail and record a misuse while it is false.
    bool inScene = false;
    // While this is set, new values go into the block and the fields above keep their old ones. A
    // getter that reads a field, such as GetVertexShaderConstantF, therefore still answers with
    // the value from before BeginStateBlock.
    FakeStateBlock9* recording = nullptr;          // between BeginStateBlock and EndStateBlock
    bool resetPending = false;                     // a Reset failed; the next must succeed first
    std::vector<D3DPRESENT_PARAMETERS> resetCalls; // what every Reset was given
    // resetCalls counts tries, this counts successes: two refused Resets and then a good one leave
    // three entries there and 1 here.
    int resetCount = 0;                            // successful resets
    int presentCount = 0;
    struct CursorState
    {
        UINT hotSpotX, hotSpotY;
        IDirect3DSurface9* bitmap;
        int x, y;
        BOOL shown;
    } cursor = {};

    // Convenience readers; a render state never set reads Direct3D's default.
    DWORD RenderState(D3DRENDERSTATETYPE state) const;
    DWORD TextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const;
    DWORD SamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type) const;
    // Points at the four floats inside the device, not at a copy, so a later
    // SetVertexShaderConstantF for that register changes what the caller sees. reg is used
    // directly as the row index and must be 0 to 255.
    const float* VertexConstant(UINT reg) const { return vertexConstants[reg]; }
    // The device's own resources (not its back buffer) created in that pool
    // and still alive.
    std::vector<FakeObject*> LiveResources(D3DPOOL pool) const;
    std::vector<FakeObject*> resources; // every resource this device made

    // State as a block records it: store into the device or read from it.
    void StoreState(const FakeStateEntry& entry);
    // pEntry goes in naming the state to read and comes back with its value; const because a
    // capture must leave the device as it is.
    void LoadState(FakeStateEntry* pEntry) const;

    // --- IUnknown ---------------------------------------------------------------
    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) override;
    STDMETHOD_(ULONG, AddRef)() override { return AddRefImpl(); }
    STDMETHOD_(ULONG, Release)() override { return ReleaseImpl(); }

    // --- IDirect3DDevice9, in table order -------------------------------------
    STDMETHOD(TestCooperativeLevel)() override;
    STDMETHOD_(UINT, GetAvailableTextureMem)() override;
    STDMETHOD(EvictManagedResources)() override;
    STDMETHOD(GetDirect3D)(IDirect3D9** ppD3D9) override;
    STDMETHOD(GetDeviceCaps)(D3DCAPS9* pCaps) override;
    STDMETHOD(GetDisplayMode)(UINT iSwapChain, D3DDISPLAYMODE* pMode) override;
    STDMETHOD(GetCreationParameters)(D3DDEVICE_CREATION_PARAMETERS* pParameters) override;
    STDMETHOD(SetCursorProperties)(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface9* pCursorBitmap) override;
    STDMETHOD_(void, SetCursorPosition)(int X, int Y, DWORD Flags) override;
    STDMETHOD_(WINBOOL, ShowCursor)(WINBOOL bShow) override;
    STDMETHOD(CreateAdditionalSwapChain)
    (D3DPRESENT_PARAMETERS* pParams, IDirect3DSwapChain9** ppSwapChain) override;
    STDMETHOD(GetSwapChain)(UINT iSwapChain, IDirect3DSwapChain9** ppSwapChain) override;
    STDMETHOD_(UINT, GetNumberOfSwapChains)() override;
    // The order a program has to keep is: release what it made in the default pool, Reset, then
    // set its state anew. With resetChecksDefaultPool on, one default-pool texture left alive
    // makes the call answer D3DERR_INVALIDCALL, and resetPending stays set until a later Reset
    // succeeds.
    STDMETHOD(Reset)(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
    STDMETHOD(Present)(const RECT* pSrc, const RECT* pDst, HWND hOverride, const RGNDATA* pDirty) override;
    STDMETHOD(GetBackBuffer)
    (UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type, IDirect3DSurface9** ppBackBuffer) override;
    STDMETHOD(GetRasterStatus)(UINT iSwapChain, D3DRASTER_STATUS* pRasterStatus) override;
    STDMETHOD(SetDialogBoxMode)(WINBOOL bEnableDialogs) override;
    STDMETHOD_(void, SetGammaRamp)(UINT iSwapChain, DWORD Flags, const D3DGAMMARAMP* pRamp) override;
    STDMETHOD_(void, GetGammaRamp)(UINT iSwapChain, D3DGAMMARAMP* pRamp) override;
    STDMETHOD(CreateTexture)
    (UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
     IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) override;
    STDMETHOD(CreateVolumeTexture)
    (UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
     IDirect3DVolumeTexture9** ppVolumeTexture, HANDLE* pSharedHandle) override;
    STDMETHOD(CreateCubeTexture)
    (UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
     IDirect3DCubeTexture9** ppCubeTexture, HANDLE* pSharedHandle) override;
    STDMETHOD(CreateVertexBuffer)
    (UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool, IDirect3DVertexBuffer9** ppVertexBuffer,
     HANDLE* pSharedHandle) override;
    STDMETHOD(CreateIndexBuffer)
    (UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DIndexBuffer9** ppIndexBuffer,
     HANDLE* pSharedHandle) override;
    STDMETHOD(CreateRenderTarget)
    (UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality,
     WINBOOL Lockable, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override;
    STDMETHOD(CreateDepthStencilSurface)
    (UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality,
     WINBOOL Discard, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override;
    STDMETHOD(UpdateSurface)
    (IDirect3DSurface9* pSrc, const RECT* pSrcRect, IDirect3DSurface9* pDst, const POINT* pDstPoint) override;
    STDMETHOD(UpdateTexture)(IDirect3DBaseTexture9* pSrc, IDirect3DBaseTexture9* pDst) override;
    STDMETHOD(GetRenderTargetData)
    (IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) override;
    STDMETHOD(GetFrontBufferData)(UINT iSwapChain, IDirect3DSurface9* pDestSurface) override;
    STDMETHOD(StretchRect)
    (IDirect3DSurface9* pSrc, const RECT* pSrcRect, IDirect3DSurface9* pDst, const RECT* pDstRect,
     D3DTEXTUREFILTERTYPE Filter) override;
    STDMETHOD(ColorFill)(IDirect3DSurface9* pSurface, const RECT* pRect, D3DCOLOR color) override;
    STDMETHOD(CreateOffscreenPlainSurface)
    (UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool, IDirect3DSurface9** ppSurface,
     HANDLE* pSharedHandle) override;
    STDMETHOD(SetRenderTarget)(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) override;
    STDMETHOD(GetRenderTarget)(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) override;
    STDMETHOD(SetDepthStencilSurface)(IDirect3DSurface9* pNewZStencil) override;
    STDMETHOD(GetDepthStencilSurface)(IDirect3DSurface9** ppZStencilSurface) override;
    STDMETHOD(BeginScene)() override;
    STDMETHOD(EndScene)() override;
    STDMETHOD(Clear)
    (DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil) override;
    STDMETHOD(SetTransform)(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
    STDMETHOD(GetTransform)(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override;
    STDMETHOD(MultiplyTransform)(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
    STDMETHOD(SetViewport)(const D3DVIEWPORT9* pViewport) override;
    STDMETHOD(GetViewport)(D3DVIEWPORT9* pViewport) override;
    STDMETHOD(SetMaterial)(const D3DMATERIAL9* pMaterial) override;
    STDMETHOD(GetMaterial)(D3DMATERIAL9* pMaterial) override;
    STDMETHOD(SetLight)(DWORD Index, const D3DLIGHT9* pLight) override;
    STDMETHOD(GetLight)(DWORD Index, D3DLIGHT9* pLight) override;
    STDMETHOD(LightEnable)(DWORD Index, WINBOOL Enable) override;
    STDMETHOD(GetLightEnable)(DWORD Index, WINBOOL* pEnable) override;
    STDMETHOD(SetClipPlane)(DWORD Index, const float* pPlane) override;
    STDMETHOD(GetClipPlane)(DWORD Index, float* pPlane) override;
    STDMETHOD(SetRenderState)(D3DRENDERSTATETYPE State, DWORD Value) override;
    STDMETHOD(GetRenderState)(D3DRENDERSTATETYPE State, DWORD* pValue) override;
    STDMETHOD(CreateStateBlock)(D3DSTATEBLOCKTYPE Type, IDirect3DStateBlock9** ppSB) override;
    // Starts the recording that EndStateBlock ends and hands out; setters called in between do not
    // change what the device currently has set.
    STDMETHOD(BeginStateBlock)() override;
    STDMETHOD(EndStateBlock)(IDirect3DStateBlock9** ppSB) override;
    STDMETHOD(SetClipStatus)(const D3DCLIPSTATUS9* pClipStatus) override;
    STDMETHOD(GetClipStatus)(D3DCLIPSTATUS9* pClipStatus) override;
    STDMETHOD(GetTexture)(DWORD Stage, IDirect3DBaseTexture9** ppTexture) override;
    STDMETHOD(SetTexture)(DWORD Stage, IDirect3DBaseTexture9* pTexture) override;
    STDMETHOD(GetTextureStageState)(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override;
    STDMETHOD(SetTextureStageState)(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override;
    STDMETHOD(GetSamplerState)(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) override;
    STDMETHOD(SetSamplerState)(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) override;
    STDMETHOD(ValidateDevice)(DWORD* pNumPasses) override;
    STDMETHOD(SetPaletteEntries)(UINT PaletteNumber, const PALETTEENTRY* pEntries) override;
    STDMETHOD(GetPaletteEntries)(UINT PaletteNumber, PALETTEENTRY* pEntries) override;
    STDMETHOD(SetCurrentTexturePalette)(UINT PaletteNumber) override;
    STDMETHOD(GetCurrentTexturePalette)(UINT* PaletteNumber) override;
    STDMETHOD(SetScissorRect)(const RECT* pRect) override;
    STDMETHOD(GetScissorRect)(RECT* pRect) override;
    STDMETHOD(SetSoftwareVertexProcessing)(WINBOOL bSoftware) override;
    STDMETHOD_(WINBOOL, GetSoftwareVertexProcessing)() override;
    STDMETHOD(SetNPatchMode)(float nSegments) override;
    STDMETHOD_(float, GetNPatchMode)() override;
    STDMETHOD(DrawPrimitive)(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) override;
    STDMETHOD(DrawIndexedPrimitive)
    (D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex, UINT MinVertexIndex, UINT NumVertices,
     UINT StartIndex, UINT PrimCount) override;
    STDMETHOD(DrawPrimitiveUP)
    (D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount, const void* pData, UINT Stride) override;
    STDMETHOD(DrawIndexedPrimitiveUP)
    (D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertices, UINT PrimitiveCount,
     const void* pIndexData, D3DFORMAT IndexDataFormat, const void* pVertexData, UINT Stride) override;
    STDMETHOD(ProcessVertices)
    (UINT SrcStartIndex, UINT DestIndex, UINT VertexCount, IDirect3DVertexBuffer9* pDestBuffer,
     IDirect3DVertexDeclaration9* pVertexDecl, DWORD Flags) override;
    STDMETHOD(CreateVertexDeclaration)
    (const D3DVERTEXELEMENT9* pElements, IDirect3DVertexDeclaration9** ppDecl) override;
    STDMETHOD(SetVertexDeclaration)(IDirect3DVertexDeclaration9* pDecl) override;
    STDMETHOD(GetVertexDeclaration)(IDirect3DVertexDeclaration9** ppDecl) override;
    STDMETHOD(SetFVF)(DWORD FVF) override;
    STDMETHOD(GetFVF)(DWORD* pFVF) override;
    STDMETHOD(CreateVertexShader)(const DWORD* pFunction, IDirect3DVertexShader9** ppShader) override;
    STDMETHOD(SetVertexShader)(IDirect3DVertexShader9* pShader) override;
    STDMETHOD(GetVertexShader)(IDirect3DVertexShader9** ppShader) override;
    // Counts are in registers of four floats, not in floats: a 4x4 matrix at register 8 is count
    // 4, reads 16 floats and fills c8 to c11.
    STDMETHOD(SetVertexShaderConstantF)
    (UINT StartRegister, const float* pConstantData, UINT Vector4fCount) override;
    STDMETHOD(GetVertexShaderConstantF)
    (UINT StartRegister, float* pConstantData, UINT Vector4fCount) override;
    STDMETHOD(SetVertexShaderConstantI)
    (UINT StartRegister, const int* pConstantData, UINT Vector4iCount) override;
    STDMETHOD(GetVertexShaderConstantI)(UINT StartRegister, int* pConstantData, UINT Vector4iCount) override;
    // A boolean register holds one value, so BoolCount is also the number of elements read, where
    // the integer and float calls read four for each register.
    STDMETHOD(SetVertexShaderConstantB)
    (UINT StartRegister, const WINBOOL* pConstantData, UINT BoolCount) override;
    STDMETHOD(GetVertexShaderConstantB)(UINT StartRegister, WINBOOL* pConstantData, UINT BoolCount) override;
    STDMETHOD(SetStreamSource)
    (UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes, UINT Stride) override;
    STDMETHOD(GetStreamSource)
    (UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData, UINT* pOffsetInBytes, UINT* pStride) override;
    STDMETHOD(SetStreamSourceFreq)(UINT StreamNumber, UINT Divider) override;
    STDMETHOD(GetStreamSourceFreq)(UINT StreamNumber, UINT* Divider) override;
    STDMETHOD(SetIndices)(IDirect3DIndexBuffer9* pIndexData) override;
    STDMETHOD(GetIndices)(IDirect3DIndexBuffer9** ppIndexData) override;
    STDMETHOD(CreatePixelShader)(const DWORD* pFunction, IDirect3DPixelShader9** ppShader) override;
    STDMETHOD(SetPixelShader)(IDirect3DPixelShader9* pShader) override;
    STDMETHOD(GetPixelShader)(IDirect3DPixelShader9** ppShader) override;
    // Logged but not kept: unlike vertex constants there is no field for these values, so a test
    // checks them through the call log.
    STDMETHOD(SetPixelShaderConstantF)
    (UINT StartRegister, const float* pConstantData, UINT Vector4fCount) override;
    STDMETHOD(GetPixelShaderConstantF)(UINT StartRegister, float* pConstantData, UINT Vector4fCount) override;
    STDMETHOD(SetPixelShaderConstantI)
    (UINT StartRegister, const int* pConstantData, UINT Vector4iCount) override;
    STDMETHOD(GetPixelShaderConstantI)(UINT StartRegister, int* pConstantData, UINT Vector4iCount) override;
    STDMETHOD(SetPixelShaderConstantB)
    (UINT StartRegister, const WINBOOL* pConstantData, UINT BoolCount) override;
    STDMETHOD(GetPixelShaderConstantB)(UINT StartRegister, WINBOOL* pConstantData, UINT BoolCount) override;
    STDMETHOD(DrawRectPatch)(UINT Handle, const float* pNumSegs, const D3DRECTPATCH_INFO* pInfo) override;
    STDMETHOD(DrawTriPatch)(UINT Handle, const float* pNumSegs, const D3DTRIPATCH_INFO* pInfo) override;
    STDMETHOD(DeletePatch)(UINT Handle) override;
    STDMETHOD(CreateQuery)(D3DQUERYTYPE Type, IDirect3DQuery9** ppQuery) override;

protected:
    void OnFinalRelease() override;

private:
    void SetDefaultState();
    // Records into the open state block, or stores into the device.
    void SetState(const FakeStateEntry& entry);
    // Stores a plain pointer and takes no reference, so being listed does not keep a resource
    // alive or alter the count that the program's Release calls work on.
    void TrackResource(FakeObject* pResource) { resources.push_back(pResource); }
    FakeSurface9* NewSurface(UINT width, UINT height, D3DFORMAT format, DWORD dwUsage, D3DPOOL pool,
                             D3DMULTISAMPLE_TYPE multiSample, DWORD dwQuality, bool bLockable);
    FakeSurface9* NewImplicitSurface(UINT width, UINT height, D3DFORMAT format, DWORD dwUsage);
    void SizeImplicitSurfaces();

    // The shapes most Set and Create methods share; each logs the call and
    // returns an injected failure before it acts.
    // Records entry into the open state block, or stores it into the device.
    HRESULT NoteThenSet(const char* name, std::vector<double> args, std::vector<const void*> objects,
                        const FakeStateEntry& entry);
    // The same for state given as a structure (matrix, viewport, material,
    // light): a NULL one is refused, else its bytes are recorded.
    template <class T>
    HRESULT NoteThenSetValue(const char* name, std::vector<double> args, FakeStateEntry::Kind kind,
                             DWORD index, const T* pValue);
    // Clears *ppOut first; refuses a NULL out pointer or arguments that are
    // not valid; else hands out the resource make() returns and keeps it in
    // the device's list.
    template <class Interface, class Make>
    HRESULT CreateResource(const char* name, std::vector<double> args, Interface** ppOut, bool bValid,
                           Make make);
};

// Defined in the header because each caller passes its own lambda type, and the compiler needs the
// body at hand to build the matching version. make() must return a new object whose type converts
// to both FakeObject* and Interface*.
template <class Interface, class Make>
HRESULT FakeDevice9::CreateResource(const char* name, std::vector<double> args, Interface** ppOut,
                                    bool bValid, Make make)
{
    // This comes ahead of the log call so that the caller's pointer is NULL after an injected
    // failure as well, and a caller that ignores the result finds no stale pointer.
    if (ppOut)
    {
        *ppOut = nullptr;
    }
    // args is moved from here, so nothing below may use it.
    if (HRESULT hr = Note(name, std::move(args)); FAILED(hr))
    {
        return hr;
    }
    // A refused call has already been logged, so a test can still see it. make() is not reached,
    // which lets the lambdas use pointers such as a shader's byte code without testing them again.
    if (!ppOut || !bValid)
    {
        // Refusals that the fake decides on itself pass through Result; an injected failure is
        // returned just as Note gave it.
        return Result(D3DERR_INVALIDCALL);
    }
    // auto keeps the concrete fake type. The object has more than one base class, so the
    // FakeObject* stored in the list and the Interface* given to the caller can be different
    // addresses, and both must be converted from the full type.
    auto* pResource = make();
    TrackResource(pResource);
    *ppOut = pResource;
    return D3D_OK;
}
