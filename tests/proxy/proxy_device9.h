// The proxy's IDirect3DDevice9: every method goes to the system's device;
// the faults of proxy_log.h and the checks of the calls that Windows rejects
// are applied on the way. Its reference count is its own: the system device
// is released when the program's count reaches zero, and the object itself
// lives on, so that the report can tell its state and a call through it
// after its release is recorded rather than crashing somewhere else.
#pragma once

#include <d3d9.h>
#include <windows.h>

#include "tests/proxy/proxy_object.h"

// Declared by name only, which is enough because this header uses the class solely through
// pointers. Code that calls its methods needs the full definition.
class CProxyDirect3D9;

// Callers reach this object through an IDirect3DDevice9 pointer, so its virtual table has to match
// the one that d3d9.h lays out. QueryInterface, AddRef and Release are not declared here and so
// come from CProxyObject, as do the system pointer, IsAlive and References. What this class adds
// is the bookkeeping at its end: counters for the report, the simulated loss, the open scene, and
// the holds that decide when the system device and the parent may go.
class CProxyDevice9 : public CProxyObject<IDirect3DDevice9>
{
public:
    // pSystem is the device that calls are passed on to. The constructor has to store pParent and
    // deviceType, because parent and type are the only fields of this class without an initializer
    // of their own.
    CProxyDevice9(CProxyDirect3D9* pParent, IDirect3DDevice9* pSystem, D3DDEVTYPE deviceType, int nNumber);

    // For the report.
    D3DDEVTYPE Type() const { return type; }
    // This accessor and those after it return a copy of one counter, so the report gets a snapshot
    // and can't alter the count.
    LONG Presents() const { return presents; }
    // Returns resets, not resetCalls. The two are separate counters, and resetCalls has no
    // accessor, so the report can't see it.
    LONG Resets() const { return resets; }
    LONG FailedResets() const { return failedResets; }
    // Gives the total in lostAnswers; lostAnswersBeforeLoss stays private to the device.
    LONG LostAnswers() const { return lostAnswers; }
    // Objects made through the device that the program still holds.
    LONG ChildrenHeld() const { return childrenHeld; }

    // For the wrappers of proxy_children.h: an object made through the
    // device starts or stops holding it; GetDevice's reference; a swap
    // chain's Present, which goes through the same loss and rules.
    void ChildHeld();
    // Has to be paired one to one with ChildHeld. HoldsSystemObject tests childrenHeld > 0, so a
    // forgotten call would keep it true after the last object has gone, and one call too many
    // could turn it false while an object still holds the device.
    void ChildReleased();
    // In Direct3D 9, GetDevice adds a reference that the program must release later. The reference
    // therefore has to be counted on the proxy; handing out the system's device instead would let
    // later calls go round the proxy.
    IDirect3DDevice9* TakeReferenceForChild();
    // Takes the arguments of IDirect3DSwapChain9::Present, which has a dwFlags that the device's
    // own Present lacks, plus the swap chain to present.
    HRESULT PresentThrough(IDirect3DSwapChain9* pSwapChain, const RECT* pSrcRect, const RECT* pDstRect,
                           HWND hDstWindowOverride, const RGNDATA* pDirtyRegion, DWORD dwFlags);

    // IDirect3DDevice9, in table order.
    HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override;
    // Keep override on these methods: it makes the compiler refuse a signature that differs from
    // d3d9.h, where otherwise a new virtual function would appear beside the interface's.
    // STDMETHODCALLTYPE has to stay as well, since callers use that calling convention.
    UINT STDMETHODCALLTYPE GetAvailableTextureMem() override;
    HRESULT STDMETHODCALLTYPE EvictManagedResources() override;
    // By the rules of Direct3D 9 the caller receives an added reference and must release it. The
    // parent field is the proxy's counterpart of the object asked for here.
    HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D9** ppD3D9) override;
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS9* pCaps) override;
    HRESULT STDMETHODCALLTYPE GetDisplayMode(UINT uSwapChain, D3DDISPLAYMODE* pMode) override;
    HRESULT STDMETHODCALLTYPE GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* pParameters) override;
    HRESULT STDMETHODCALLTYPE SetCursorProperties(UINT uXHotSpot, UINT uYHotSpot,
                                                  IDirect3DSurface9* pCursorBitmap) override;
    void STDMETHODCALLTYPE SetCursorPosition(int nX, int nY, DWORD dwFlags) override;
    WINBOOL STDMETHODCALLTYPE ShowCursor(WINBOOL bShow) override;
    HRESULT STDMETHODCALLTYPE CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* pPresentationParameters,
                                                        IDirect3DSwapChain9** ppSwapChain) override;
    HRESULT STDMETHODCALLTYPE GetSwapChain(UINT uSwapChain, IDirect3DSwapChain9** ppSwapChain) override;
    UINT STDMETHODCALLTYPE GetNumberOfSwapChains() override;
    // Direct3D 9 refuses a Reset while the program still holds resources in D3DPOOL_DEFAULT. A
    // Reset that succeeds is what ends the NotReset state.
    HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
    // Keep its rules in step with PresentThrough, so that a program presenting through a swap
    // chain meets the same loss as one that presents here.
    HRESULT STDMETHODCALLTYPE Present(const RECT* pSrcRect, const RECT* pDstRect, HWND hDstWindowOverride,
                                      const RGNDATA* pDirtyRegion) override;
    // The parameter named type hides the field type inside this method, as it does in
    // CreateStateBlock, CreateQuery and the texture stage and sampler state methods. There, the
    // field is reached only as this->type.
    HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT uSwapChain, UINT uBackBuffer, D3DBACKBUFFER_TYPE type,
                                            IDirect3DSurface9** ppBackBuffer) override;
    HRESULT STDMETHODCALLTYPE GetRasterStatus(UINT uSwapChain, D3DRASTER_STATUS* pRasterStatus) override;
    HRESULT STDMETHODCALLTYPE SetDialogBoxMode(WINBOOL bEnableDialogs) override;
    void STDMETHODCALLTYPE SetGammaRamp(UINT uSwapchainIdx, DWORD dwFlags,
                                        const D3DGAMMARAMP* pRamp) override;
    void STDMETHODCALLTYPE GetGammaRamp(UINT uSwapChain, D3DGAMMARAMP* pRamp) override;
    HRESULT STDMETHODCALLTYPE CreateTexture(UINT uWidth, UINT uHeight, UINT uLevels, DWORD dwUsage,
                                            D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** ppTexture,
                                            HANDLE* pSharedHandle) override;
    // This and CreateCubeTexture give the program the system's own object rather than a wrapper,
    // so what they create is not counted in childrenHeld.
    HRESULT STDMETHODCALLTYPE CreateVolumeTexture(UINT uWidth, UINT uHeight, UINT uDepth, UINT uLevels,
                                                  DWORD dwUsage, D3DFORMAT format, D3DPOOL pool,
                                                  IDirect3DVolumeTexture9** ppVolumeTexture,
                                                  HANDLE* pSharedHandle) override;
    HRESULT STDMETHODCALLTYPE CreateCubeTexture(UINT uEdgeLength, UINT uLevels, DWORD dwUsage,
                                                D3DFORMAT format, D3DPOOL pool,
                                                IDirect3DCubeTexture9** ppCubeTexture,
                                                HANDLE* pSharedHandle) override;
    HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT uLength, DWORD dwUsage, DWORD dwFVF, D3DPOOL pool,
                                                 IDirect3DVertexBuffer9** ppVertexBuffer,
                                                 HANDLE* pSharedHandle) override;
    HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT uLength, DWORD dwUsage, D3DFORMAT format, D3DPOOL pool,
                                                IDirect3DIndexBuffer9** ppIndexBuffer,
                                                HANDLE* pSharedHandle) override;
    HRESULT STDMETHODCALLTYPE CreateRenderTarget(UINT uWidth, UINT uHeight, D3DFORMAT format,
                                                 D3DMULTISAMPLE_TYPE multiSample, DWORD dwMultisampleQuality,
                                                 WINBOOL bLockable, IDirect3DSurface9** ppSurface,
                                                 HANDLE* pSharedHandle) override;
    HRESULT STDMETHODCALLTYPE CreateDepthStencilSurface(UINT uWidth, UINT uHeight, D3DFORMAT format,
                                                        D3DMULTISAMPLE_TYPE multiSample,
                                                        DWORD dwMultisampleQuality, WINBOOL bDiscard,
                                                        IDirect3DSurface9** ppSurface,
                                                        HANDLE* pSharedHandle) override;
    // Direct3D 9 copies here from a D3DPOOL_SYSTEMMEM surface to a D3DPOOL_DEFAULT one, and
    // refuses other pools.
    HRESULT STDMETHODCALLTYPE UpdateSurface(IDirect3DSurface9* pSrcSurface, const RECT* pSrcRect,
                                            IDirect3DSurface9* pDstSurface, const POINT* pDstPoint) override;
    // Has the same pool rule as UpdateSurface but takes whole textures, so CheckSurfaceCopy, which
    // expects surfaces, doesn't fit its arguments.
    HRESULT STDMETHODCALLTYPE UpdateTexture(IDirect3DBaseTexture9* pSourceTexture,
                                            IDirect3DBaseTexture9* pDestinationTexture) override;
    // Copies the other way round from UpdateSurface: from a render target in the default pool to a
    // system memory surface of the same size and format.
    HRESULT STDMETHODCALLTYPE GetRenderTargetData(IDirect3DSurface9* pRenderTarget,
                                                  IDirect3DSurface9* pDestSurface) override;
    HRESULT STDMETHODCALLTYPE GetFrontBufferData(UINT uSwapChain, IDirect3DSurface9* pDestSurface) override;
    HRESULT STDMETHODCALLTYPE StretchRect(IDirect3DSurface9* pSrcSurface, const RECT* pSrcRect,
                                          IDirect3DSurface9* pDstSurface, const RECT* pDstRect,
                                          D3DTEXTUREFILTERTYPE filter) override;
    HRESULT STDMETHODCALLTYPE ColorFill(IDirect3DSurface9* pSurface, const RECT* pRect,
                                        D3DCOLOR color) override;
    HRESULT STDMETHODCALLTYPE CreateOffscreenPlainSurface(UINT uWidth, UINT uHeight, D3DFORMAT format,
                                                          D3DPOOL pool, IDirect3DSurface9** ppSurface,
                                                          HANDLE* pSharedHandle) override;
    HRESULT STDMETHODCALLTYPE SetRenderTarget(DWORD dwRenderTargetIndex,
                                              IDirect3DSurface9* pRenderTarget) override;
    HRESULT STDMETHODCALLTYPE GetRenderTarget(DWORD dwRenderTargetIndex,
                                              IDirect3DSurface9** ppRenderTarget) override;
    HRESULT STDMETHODCALLTYPE SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) override;
    HRESULT STDMETHODCALLTYPE GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) override;
    // Scenes don't nest in Direct3D 9: a second BeginScene before EndScene is refused, and so is
    // an EndScene with no scene open.
    HRESULT STDMETHODCALLTYPE BeginScene() override;
    HRESULT STDMETHODCALLTYPE EndScene() override;
    // With dwRectCount 0 and pRects null the whole viewport is cleared. Unlike the draw calls,
    // this is allowed outside a scene.
    HRESULT STDMETHODCALLTYPE Clear(DWORD dwRectCount, const D3DRECT* pRects, DWORD dwFlags, D3DCOLOR color,
                                    float fZ, DWORD dwStencil) override;
    HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* pMatrix) override;
    HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* pMatrix) override;
    HRESULT STDMETHODCALLTYPE MultiplyTransform(D3DTRANSFORMSTATETYPE state,
                                                const D3DMATRIX* pMatrix) override;
    HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT9* pViewport) override;
    HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT9* pViewport) override;
    HRESULT STDMETHODCALLTYPE SetMaterial(const D3DMATERIAL9* pMaterial) override;
    HRESULT STDMETHODCALLTYPE GetMaterial(D3DMATERIAL9* pMaterial) override;
    HRESULT STDMETHODCALLTYPE SetLight(DWORD dwIndex, const D3DLIGHT9* pLight) override;
    HRESULT STDMETHODCALLTYPE GetLight(DWORD dwIndex, D3DLIGHT9* pLight) override;
    HRESULT STDMETHODCALLTYPE LightEnable(DWORD dwIndex, WINBOOL bEnable) override;
    HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD dwIndex, WINBOOL* pEnable) override;
    HRESULT STDMETHODCALLTYPE SetClipPlane(DWORD dwIndex, const float* pPlane) override;
    HRESULT STDMETHODCALLTYPE GetClipPlane(DWORD dwIndex, float* pPlane) override;
    HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD dwValue) override;
    HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE state, DWORD* pValue) override;
    HRESULT STDMETHODCALLTYPE CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** ppSB) override;
    HRESULT STDMETHODCALLTYPE BeginStateBlock() override;
    HRESULT STDMETHODCALLTYPE EndStateBlock(IDirect3DStateBlock9** ppSB) override;
    HRESULT STDMETHODCALLTYPE SetClipStatus(const D3DCLIPSTATUS9* pClipStatus) override;
    HRESULT STDMETHODCALLTYPE GetClipStatus(D3DCLIPSTATUS9* pClipStatus) override;
    HRESULT STDMETHODCALLTYPE GetTexture(DWORD dwStage, IDirect3DBaseTexture9** ppTexture) override;
    HRESULT STDMETHODCALLTYPE SetTexture(DWORD dwStage, IDirect3DBaseTexture9* pTexture) override;
    HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD dwStage, D3DTEXTURESTAGESTATETYPE type,
                                                   DWORD* pValue) override;
    HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD dwStage, D3DTEXTURESTAGESTATETYPE type,
                                                   DWORD dwValue) override;
    HRESULT STDMETHODCALLTYPE GetSamplerState(DWORD dwSampler, D3DSAMPLERSTATETYPE type,
                                              DWORD* pValue) override;
    HRESULT STDMETHODCALLTYPE SetSamplerState(DWORD dwSampler, D3DSAMPLERSTATETYPE type,
                                              DWORD dwValue) override;
    HRESULT STDMETHODCALLTYPE ValidateDevice(DWORD* pNumPasses) override;
    HRESULT STDMETHODCALLTYPE SetPaletteEntries(UINT uPaletteIdx, const PALETTEENTRY* pEntries) override;
    HRESULT STDMETHODCALLTYPE GetPaletteEntries(UINT uPaletteNumber, PALETTEENTRY* pEntries) override;
    HRESULT STDMETHODCALLTYPE SetCurrentTexturePalette(UINT uPaletteNumber) override;
    HRESULT STDMETHODCALLTYPE GetCurrentTexturePalette(UINT* pPaletteNumber) override;
    HRESULT STDMETHODCALLTYPE SetScissorRect(const RECT* pRect) override;
    HRESULT STDMETHODCALLTYPE GetScissorRect(RECT* pRect) override;
    HRESULT STDMETHODCALLTYPE SetSoftwareVertexProcessing(WINBOOL bSoftware) override;
    WINBOOL STDMETHODCALLTYPE GetSoftwareVertexProcessing() override;
    HRESULT STDMETHODCALLTYPE SetNPatchMode(float fNSegments) override;
    float STDMETHODCALLTYPE GetNPatchMode() override;
    // uPrimitiveCount counts primitives, not vertices: 2 triangles read 6 vertices as a triangle
    // list but 4 as a triangle strip.
    HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT uStartVertex,
                                            UINT uPrimitiveCount) override;
    // nBaseVertexIndex is signed and is added to each index read: index 3 with base 100 fetches
    // vertex 103. uMinVertexIndex is given before that base is added.
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE primitiveType, INT nBaseVertexIndex,
                                                   UINT uMinVertexIndex, UINT uNumVertices, UINT uStartIndex,
                                                   UINT uPrimCount) override;
    // Vertices come from the program's memory instead of a buffer. Direct3D 9 leaves stream 0
    // unset afterwards, so a SetStreamSource made earlier for it has to be repeated.
    HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT uPrimitiveCount,
                                              const void* pData, UINT uStride) override;
    // Besides stream 0, this also leaves the index buffer unset, so both must be set again before
    // the next DrawIndexedPrimitive.
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT uMinVertexIdx,
                                                     UINT uVertexCount, UINT uPrimitiveCount,
                                                     const void* pIndexData, D3DFORMAT indexFormat,
                                                     const void* pData, UINT uStride) override;
    HRESULT STDMETHODCALLTYPE ProcessVertices(UINT uSrcStartIndex, UINT uDestIndex, UINT uVertexCount,
                                              IDirect3DVertexBuffer9* pDestBuffer,
                                              IDirect3DVertexDeclaration9* pVertexDecl,
                                              DWORD dwFlags) override;
    HRESULT STDMETHODCALLTYPE CreateVertexDeclaration(const D3DVERTEXELEMENT9* pElements,
                                                      IDirect3DVertexDeclaration9** ppDeclaration) override;
    HRESULT STDMETHODCALLTYPE SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) override;
    HRESULT STDMETHODCALLTYPE GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl) override;
    HRESULT STDMETHODCALLTYPE SetFVF(DWORD dwFVF) override;
    HRESULT STDMETHODCALLTYPE GetFVF(DWORD* pFVF) override;
    HRESULT STDMETHODCALLTYPE CreateVertexShader(const DWORD* pByteCode,
                                                 IDirect3DVertexShader9** ppShader) override;
    HRESULT STDMETHODCALLTYPE SetVertexShader(IDirect3DVertexShader9* pShader) override;
    HRESULT STDMETHODCALLTYPE GetVertexShader(IDirect3DVertexShader9** ppShader) override;
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantF(UINT uRegIdx, const float* pData,
                                                       UINT uCount) override;
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstantF(UINT uStartRegister, float* pConstantData,
                                                       UINT uVector4fCount) override;
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantI(UINT uRegIdx, const int* pData, UINT uCount) override;
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstantI(UINT uStartRegister, int* pConstantData,
                                                       UINT uVector4iCount) override;
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantB(UINT uRegIdx, const WINBOOL* pData,
                                                       UINT uCount) override;
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstantB(UINT uStartRegister, WINBOOL* pConstantData,
                                                       UINT uBoolCount) override;
    HRESULT STDMETHODCALLTYPE SetStreamSource(UINT uStreamNumber, IDirect3DVertexBuffer9* pStreamData,
                                              UINT uOffsetInBytes, UINT uStride) override;
    HRESULT STDMETHODCALLTYPE GetStreamSource(UINT uStreamNumber, IDirect3DVertexBuffer9** ppStreamData,
                                              UINT* pOffsetInBytes, UINT* pStride) override;
    HRESULT STDMETHODCALLTYPE SetStreamSourceFreq(UINT uStreamNumber, UINT uDivider) override;
    HRESULT STDMETHODCALLTYPE GetStreamSourceFreq(UINT uStreamNumber, UINT* pDivider) override;
    HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer9* pIndexData) override;
    HRESULT STDMETHODCALLTYPE GetIndices(IDirect3DIndexBuffer9** ppIndexData) override;
    HRESULT STDMETHODCALLTYPE CreatePixelShader(const DWORD* pByteCode,
                                                IDirect3DPixelShader9** ppShader) override;
    HRESULT STDMETHODCALLTYPE SetPixelShader(IDirect3DPixelShader9* pShader) override;
    HRESULT STDMETHODCALLTYPE GetPixelShader(IDirect3DPixelShader9** ppShader) override;
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantF(UINT uRegIdx, const float* pData, UINT uCount) override;
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstantF(UINT uStartRegister, float* pConstantData,
                                                      UINT uVector4fCount) override;
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantI(UINT uRegIdx, const int* pData, UINT uCount) override;
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstantI(UINT uStartRegister, int* pConstantData,
                                                      UINT uVector4iCount) override;
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantB(UINT uRegIdx, const WINBOOL* pData,
                                                      UINT uCount) override;
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstantB(UINT uStartRegister, WINBOOL* pConstantData,
                                                      UINT uBoolCount) override;
    HRESULT STDMETHODCALLTYPE DrawRectPatch(UINT uHandle, const float* pSegmentCount,
                                            const D3DRECTPATCH_INFO* pPatchInfo) override;
    HRESULT STDMETHODCALLTYPE DrawTriPatch(UINT uHandle, const float* pSegmentCount,
                                           const D3DTRIPATCH_INFO* pPatchInfo) override;
    HRESULT STDMETHODCALLTYPE DeletePatch(UINT uHandle) override;
    HRESULT STDMETHODCALLTYPE CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** ppQuery) override;

private:
    // The stages of a simulated loss, modelled on Direct3D 9: a lost device can't be reset at
    // once, and the program has to keep asking TestCooperativeLevel until the answer changes from
    // lost to not reset.
    enum LossState
    {
        // The value that lossState starts with; neither of the two loss answers applies.
        Usable,
        Lost,     // TestCooperativeLevel answers D3DERR_DEVICELOST
        NotReset, // it answers D3DERR_DEVICENOTRESET until a Reset succeeds
    };

    // The device holds its Direct3D object until the system device is gone.
    void AfterSystemRelease() override;
    // Each object made through the device holds the system device, as the
    // system's own objects do.
    bool HoldsSystemObject() const override { return References() > 0 || childrenHeld > 0; }
    // Returns 0 until the proxy's release has filled heldElsewhere, so a 0 read before that
    // doesn't show that nothing else holds the system device.
    LONG HeldElsewhereAfterRelease() const override { return heldElsewhere; }
    // The parent may go only when HoldsSystemObject is false. With References() at 0 and
    // childrenHeld at 1 it must stay; when that last object goes too, it can be released. The
    // final hold can thus end on either side, and bParentReleased marks that the release has been
    // done.
    void ReleaseParentOnceGone();
    // The two pools are parameters because the copies run in opposite directions: system memory to
    // default for UpdateSurface, default to system memory for GetRenderTargetData. bSameSize is
    // for a copy whose surfaces must match in size, and strMethod names the call being checked.
    bool CheckSurfaceCopy(const char* strMethod, IDirect3DSurface9* pSource, D3DPOOL sourcePool,
                          IDirect3DSurface9* pDestination, D3DPOOL destinationPool, bool bSameSize);
    // strMethod names the call being checked, so that one check can serve several methods and
    // still tell them apart.
    bool CheckInScene(const char* strMethod);
    void BeginLoss();

    // A plain pointer, so nothing gives the parent back by itself: the reference must be released
    // by hand, and once only.
    CProxyDirect3D9* parent;
    D3DDEVTYPE type;
    LONG presents = 0;
    // Kept apart from resets and failedResets, and not shown to the report.
    LONG resetCalls = 0;
    LONG resets = 0;
    LONG failedResets = 0;
    LONG lostAnswers = 0;
    LONG lostAnswersBeforeLoss = 0; // a device can be lost again on demand
    LossState lossState = Usable;
    // Needed beside lossState, which returns to Usable after a successful Reset and so can't tell
    // a device that has been through its loss from one that never was lost.
    bool bLossDone = false;
    // The proxy has to remember this itself, as Direct3D 9 offers no call that asks whether a
    // scene is open.
    bool bInScene = false;
    // Counts wrapped objects only. While it is above zero HoldsSystemObject stays true, even after
    // the program has released the device itself.
    LONG childrenHeld = 0;
    // What held the system device at the proxy's release besides the
    // objects made through it: objects the proxy does not wrap.
    LONG heldElsewhere = 0;
    // Guards the reference on parent: a second release would take away one that belongs to someone
    // else.
    bool bParentReleased = false;
};
