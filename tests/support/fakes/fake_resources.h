// Fakes of the Direct3D 9 resource interfaces: surfaces and textures with
// real, lockable memory, vertex and index buffers, shaders, vertex
// declarations and state blocks.
#pragma once

#include <d3d9.h>

#include <string>
#include <vector>

#include "tests/support/fakes/fake_core.h"

class FakeDevice9;

// Bytes per texel of the formats the program uses (4 for the unknown rest).
UINT FakeBytesPerPixel(D3DFORMAT format);

// IUnknown and IDirect3DResource9 for a resource interface I. Every resource
// made by a device holds a reference to it, as Direct3D's do, so a device
// with live resources reports a count above zero when released.
template <class I> class FakeResource : public I, public FakeObject
{
public:
    FakeResource(const char* kindName, FakeDevice9* pOwner, D3DPOOL poolValue, bool bCounted = true);

    FakeDevice9* device;
    D3DPOOL pool;
    DWORD priority = 0;
    bool holdsDevice; // took a reference on device at creation

    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) override;
    STDMETHOD_(ULONG, AddRef)() override { return AddRefImpl(); }
    STDMETHOD_(ULONG, Release)() override { return ReleaseImpl(); }
    STDMETHOD(GetDevice)(IDirect3DDevice9** ppDevice) override;
    STDMETHOD(SetPrivateData)(REFGUID, const void*, DWORD, DWORD) override { return Note("SetPrivateData"); }
    STDMETHOD(GetPrivateData)(REFGUID, void*, DWORD*) override { return D3DERR_NOTFOUND; }
    STDMETHOD(FreePrivateData)(REFGUID) override { return D3DERR_NOTFOUND; }
    STDMETHOD_(DWORD, SetPriority)(DWORD dwPriority) override;
    STDMETHOD_(DWORD, GetPriority)() override { return priority; }
    STDMETHOD_(void, PreLoad)() override { Note("PreLoad"); }

protected:
    void OnFinalRelease() override;
    virtual bool Implements(REFIID riid) const = 0;
};

class FakeTexture9;

class FakeSurface9 : public FakeResource<IDirect3DSurface9>
{
public:
    // A texture's level passes its reference counting on to the texture.
    FakeSurface9(FakeDevice9* pOwner, const D3DSURFACE_DESC& surfaceDesc, FakeTexture9* pContainer = nullptr,
                 UINT levelIndex = 0);

    D3DSURFACE_DESC desc;
    UINT pitch;              // bytes per row; tests may widen it before the first lock
    std::vector<BYTE> bits;  // pitch * Height bytes
    FakeTexture9* container; // NULL for a stand-alone surface
    UINT level;
    bool lockable = true; // FALSE for a render target created not lockable
    // A swap-chain surface (back buffer, automatic depth buffer): owned by
    // the device, its count starts at 0, and while any reference to it is
    // out it holds the device, as in Direct3D.
    bool implicit = false;
    bool locked = false;
    DWORD lastLockFlags = 0;
    int lockCount = 0;

    // The texel at (x, y), read as a 32-bit value.
    DWORD& Texel32(UINT x, UINT y);
    // Sets width, height and format and clears the memory.
    void Resize(UINT width, UINT height, D3DFORMAT format);

    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    bool IsReleased() const override;
    STDMETHOD_(D3DRESOURCETYPE, GetType)() override { return D3DRTYPE_SURFACE; }
    STDMETHOD(GetContainer)(REFIID riid, void** ppContainer) override;
    STDMETHOD(GetDesc)(D3DSURFACE_DESC* pDesc) override;
    STDMETHOD(LockRect)(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD dwFlags) override;
    STDMETHOD(UnlockRect)() override;
    STDMETHOD(GetDC)(HDC* phdc) override;
    STDMETHOD(ReleaseDC)(HDC hdc) override;

protected:
    bool Implements(REFIID riid) const override;
};

class FakeTexture9 : public FakeResource<IDirect3DTexture9>
{
public:
    FakeTexture9(FakeDevice9* pOwner, UINT width, UINT height, UINT levelCount, DWORD dwUsage,
                 D3DFORMAT format, D3DPOOL poolValue);
    ~FakeTexture9() override;

    DWORD usage;
    D3DFORMAT format;
    std::vector<FakeSurface9*> levels; // owned; share this texture's count
    DWORD lod = 0;

    STDMETHOD_(D3DRESOURCETYPE, GetType)() override { return D3DRTYPE_TEXTURE; }
    STDMETHOD_(DWORD, SetLOD)(DWORD dwLod) override;
    STDMETHOD_(DWORD, GetLOD)() override { return lod; }
    STDMETHOD_(DWORD, GetLevelCount)() override { return static_cast<DWORD>(levels.size()); }
    STDMETHOD(SetAutoGenFilterType)(D3DTEXTUREFILTERTYPE) override { return Note("SetAutoGenFilterType"); }
    STDMETHOD_(D3DTEXTUREFILTERTYPE, GetAutoGenFilterType)() override { return D3DTEXF_LINEAR; }
    STDMETHOD_(void, GenerateMipSubLevels)() override { Note("GenerateMipSubLevels"); }
    STDMETHOD(GetLevelDesc)(UINT level, D3DSURFACE_DESC* pDesc) override;
    STDMETHOD(GetSurfaceLevel)(UINT level, IDirect3DSurface9** ppSurfaceLevel) override;
    STDMETHOD(LockRect)(UINT level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD dwFlags) override;
    STDMETHOD(UnlockRect)(UINT level) override;
    STDMETHOD(AddDirtyRect)(const RECT*) override { return Note("AddDirtyRect"); }

protected:
    bool Implements(REFIID riid) const override;
};

// Vertex and index buffers: real memory, every Lock and Unlock logged.
template <class I, class DESC> class FakeBuffer : public FakeResource<I>
{
public:
    FakeBuffer(const char* kindName, FakeDevice9* pOwner, const DESC& bufferDesc);

    DESC desc;
    std::vector<BYTE> bytes;
    int lockDepth = 0;
    int lockCount = 0;
    DWORD lastLockFlags = 0;

    STDMETHOD(Lock)(UINT offset, UINT size, void** ppData, DWORD dwFlags) override;
    STDMETHOD(Unlock)() override;
    STDMETHOD(GetDesc)(DESC* pDesc) override;
};

class FakeVertexBuffer9 : public FakeBuffer<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>
{
public:
    FakeVertexBuffer9(FakeDevice9* pOwner, const D3DVERTEXBUFFER_DESC& bufferDesc);
    STDMETHOD_(D3DRESOURCETYPE, GetType)() override { return D3DRTYPE_VERTEXBUFFER; }
    // The buffer's bytes as an array of T, for reading vertices back.
    template <class T> T* As() { return reinterpret_cast<T*>(bytes.data()); }

protected:
    bool Implements(REFIID riid) const override;
};

class FakeIndexBuffer9 : public FakeBuffer<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>
{
public:
    FakeIndexBuffer9(FakeDevice9* pOwner, const D3DINDEXBUFFER_DESC& bufferDesc);
    STDMETHOD_(D3DRESOURCETYPE, GetType)() override { return D3DRTYPE_INDEXBUFFER; }

protected:
    bool Implements(REFIID riid) const override;
};

// IUnknown plus GetDevice for the device-child interfaces that are not
// resources (shaders, declarations, state blocks).
template <class I> class FakeDeviceChild : public I, public FakeObject
{
public:
    FakeDeviceChild(const char* kindName, FakeDevice9* pOwner);

    FakeDevice9* device;

    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) override;
    STDMETHOD_(ULONG, AddRef)() override { return AddRefImpl(); }
    STDMETHOD_(ULONG, Release)() override { return ReleaseImpl(); }
    STDMETHOD(GetDevice)(IDirect3DDevice9** ppDevice) override;

protected:
    void OnFinalRelease() override;
    virtual const IID& OwnIid() const = 0;
};

// The byte code of a shader up to and including its end token.
template <class I> class FakeShader : public FakeDeviceChild<I>
{
public:
    FakeShader(const char* kindName, FakeDevice9* pOwner, const DWORD* pByteCode);

    std::vector<DWORD> code;

    STDMETHOD(GetFunction)(void* pData, UINT* pSizeOfData) override;
};

class FakeVertexShader9 : public FakeShader<IDirect3DVertexShader9>
{
public:
    FakeVertexShader9(FakeDevice9* pOwner, const DWORD* pByteCode);

protected:
    const IID& OwnIid() const override { return IID_IDirect3DVertexShader9; }
};

class FakePixelShader9 : public FakeShader<IDirect3DPixelShader9>
{
public:
    FakePixelShader9(FakeDevice9* pOwner, const DWORD* pByteCode);

protected:
    const IID& OwnIid() const override { return IID_IDirect3DPixelShader9; }
};

class FakeVertexDeclaration9 : public FakeDeviceChild<IDirect3DVertexDeclaration9>
{
public:
    FakeVertexDeclaration9(FakeDevice9* pOwner, const D3DVERTEXELEMENT9* pElements);

    std::vector<D3DVERTEXELEMENT9> elements; // including the D3DDECL_END entry

    STDMETHOD(GetDeclaration)(D3DVERTEXELEMENT9* pElements, UINT* pNumElements) override;

protected:
    const IID& OwnIid() const override { return IID_IDirect3DVertexDeclaration9; }
};

// One piece of device state, as a state block records it.
struct FakeStateEntry
{
    enum Kind
    {
        RenderState,
        TextureStageState,
        SamplerState,
        Texture,
        Transform,
        VertexShader,
        PixelShader,
        VertexDeclaration,
        Fvf,
        StreamSource,
        VertexConstant,
        Light,
        LightEnable,
        Material,
        Viewport,
        Indices,
    };
    explicit FakeStateEntry(Kind kindValue) : kind(kindValue) {}

    Kind kind;
    DWORD index = 0;              // stage, sampler, register, light or stream number; render state
    DWORD type = 0;               // stage or sampler state type
    DWORD value = 0;              // state value, FVF, enable flag, stream offset
    DWORD extra = 0;              // stream stride
    const void* object = nullptr; // texture, shader, declaration, buffer
    std::vector<BYTE> data;       // matrix, constant, light, material, viewport

    bool SameSlot(const FakeStateEntry& other) const
    {
        return kind == other.kind && index == other.index && type == other.type;
    }
};

class FakeStateBlock9 : public FakeDeviceChild<IDirect3DStateBlock9>
{
public:
    FakeStateBlock9(FakeDevice9* pOwner, D3DSTATEBLOCKTYPE blockType);

    D3DSTATEBLOCKTYPE type;              // 0 for a block recorded between Begin/EndStateBlock
    std::vector<FakeStateEntry> entries; // in first-recorded order
    int captureCount = 0;
    int applyCount = 0;

    // The recorded value of a render state; false when it is not in the block.
    bool FindRenderState(D3DRENDERSTATETYPE state, DWORD* pValue) const;
    void Record(const FakeStateEntry& entry);

    STDMETHOD(Capture)() override;
    STDMETHOD(Apply)() override;

protected:
    const IID& OwnIid() const override { return IID_IDirect3DStateBlock9; }
};
