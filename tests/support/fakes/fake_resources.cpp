/*
 * Keeps Direct3D 9 surfaces, textures, buffers, shaders, declarations and state blocks in plain
 * memory, so that code can create, lock, query and release them without a real device. The usual
 * shape of a method is Note first, whose failure is returned before any state changes, then the
 * argument checks, then the work. FakeResource and FakeDeviceChild supply the COM part: the
 * constructor takes a reference on the device and OnFinalRelease gives it back. Texture levels
 * differ, as they count on their texture and hold no device reference. State blocks move values
 * between their entries and the device through LoadState and StoreState.
 */
#include "tests/support/fakes/fake_resources.h"

#include <cstring>

#include "tests/support/fakes/fake_device9.h"

// Row pitch and lock offsets are both computed from this, so a format missing from the list is
// laid out at 4 bytes per texel. A 100 texel row takes 200 bytes in D3DFMT_R5G6B5 and 800 in
// D3DFMT_A16B16G16R16F.
UINT FakeBytesPerPixel(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_A8:
    case D3DFMT_L8:
    case D3DFMT_P8:
        return 1;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8L8:
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D15S1:
        return 2;
    case D3DFMT_A16B16G16R16F:
        return 8;
    case D3DFMT_A32B32G32R32F:
        return 16;
    default:
        return 4;
    }
}

// --- FakeResource ----------------------------------------------------------

template <class I>
FakeResource<I>::FakeResource(const char* kindName, FakeDevice9* pOwner, D3DPOOL poolValue, bool bCounted)
    : FakeObject(kindName, static_cast<I*>(this), bCounted), device(pOwner), pool(poolValue),
      holdsDevice(pOwner && bCounted)
{
    // False without an owner, and for texture levels, which are created uncounted because the
    // texture's own reference already keeps the device alive.
    if (holdsDevice)
    {
        device->AddRef();
    }
}

template <class I> HRESULT FakeResource<I>::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject)
    {
        return E_POINTER;
    }
    if (IsEqualGUID(riid, __uuidof(IUnknown)) || IsEqualGUID(riid, IID_IDirect3DResource9) ||
        Implements(riid))
    {
        *ppvObject = static_cast<I*>(this);
        // AddRef is virtual, so a query on a texture level raises the texture's count.
        this->AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

template <class I> HRESULT FakeResource<I>::GetDevice(IDirect3DDevice9** ppDevice)
{
    return NoteThenHandOutOwner("GetDevice", device, ppDevice);
}

template <class I> DWORD FakeResource<I>::SetPriority(DWORD dwPriority)
{
    // The return type is a priority, not an HRESULT, so a failure from Note has no way out and the
    // new value is stored regardless.
    Note("SetPriority", {double(dwPriority)});
    DWORD dwOld = priority;
    priority = dwPriority;
    return dwOld;
}

template <class I> void FakeResource<I>::OnFinalRelease()
{
    // Tests holdsDevice rather than device: an uncounted object has a device pointer but no
    // reference to give back.
    if (holdsDevice)
    {
        device->Release();
    }
}

// The template bodies are in this source file, so each interface used elsewhere needs its
// instantiation here, or linking fails.
template class FakeResource<IDirect3DSurface9>;
template class FakeResource<IDirect3DTexture9>;
template class FakeResource<IDirect3DVertexBuffer9>;
template class FakeResource<IDirect3DIndexBuffer9>;

// --- FakeSurface9 ----------------------------------------------------------

FakeSurface9::FakeSurface9(FakeDevice9* pOwner, const D3DSURFACE_DESC& surfaceDesc, FakeTexture9* pContainer,
                           UINT levelIndex)
    : FakeResource<IDirect3DSurface9>("Surface", pOwner, surfaceDesc.Pool, pContainer == nullptr),
      desc(surfaceDesc), pitch(0), container(pContainer), level(levelIndex)
{
    desc.Type = D3DRTYPE_SURFACE;
    // Direct3D locks a default-pool texture only when it is dynamic.
    lockable = !pContainer || surfaceDesc.Pool != D3DPOOL_DEFAULT || (surfaceDesc.Usage & D3DUSAGE_DYNAMIC);
    // Sets pitch and allocates the memory, which the initializer list left at 0 and empty.
    Resize(desc.Width, desc.Height, desc.Format);
}

// The column step is fixed at 4 bytes, so the coordinates fit only formats of that size. With a
// pitch of 64, texel (3, 2) starts at byte 2 * 64 + 3 * 4 = 140. The coordinates are not checked.
DWORD& FakeSurface9::Texel32(UINT x, UINT y)
{
    return *reinterpret_cast<DWORD*>(bits.data() + static_cast<size_t>(y) * pitch + x * 4);
}

void FakeSurface9::Resize(UINT width, UINT height, D3DFORMAT format)
{
    desc.Width = width;
    desc.Height = height;
    desc.Format = format;
    // Extra bytes at the end of each row expose code that assumes rows are packed. A 10 texel
    // D3DFMT_R5G6B5 row with an extraPitch of 12 gets a pitch of 32, not 20.
    UINT extra = device ? device->extraPitch : 0;
    pitch = width * FakeBytesPerPixel(format) + extra;
    // May reallocate, so pointers handed out by an earlier lock must not be used after a resize.
    bits.assign(static_cast<size_t>(pitch) * height, 0);
}

// Counts in one of three places: a level on its texture, an ordinary surface in FakeObject, and an
// implicit surface in refs here, with the device held while refs is above zero.
ULONG FakeSurface9::AddRef()
{
    if (container)
    {
        return container->AddRef();
    }
    if (!implicit)
    {
        return AddRefImpl();
    }
    if (IsReleased())
    {
        FakeRegistry::AddError("AddRef on " + Label() + " of a released device");
    }
    // Only the step from 0 to 1 takes the device reference, and only the step from 1 to 0 in
    // Release returns it. Two AddRefs and two Releases therefore touch the device's count once
    // each way.
    if (++refs == 1)
    {
        device->AddRef();
    }
    return static_cast<ULONG>(refs);
}

ULONG FakeSurface9::Release()
{
    if (container)
    {
        return container->Release();
    }
    if (!implicit)
    {
        return ReleaseImpl();
    }
    // An extra Release is recorded as an error and leaves the count at 0, so the device is not
    // released a second time.
    if (refs <= 0)
    {
        FakeRegistry::AddError("Release past zero on " + Label());
        return 0;
    }
    --refs;
    // Implicit surfaces bypass ReleaseImpl, so the release is logged by hand.
    LogRelease();
    if (refs == 0)
    {
        device->Release();
    }
    return static_cast<ULONG>(refs);
}

// An implicit surface with a count of 0 is not released: it lives as long as its device, just as a
// level lives as long as its texture.
bool FakeSurface9::IsReleased() const
{
    if (container)
    {
        return container->IsReleased();
    }
    return implicit ? device->IsReleased() : FakeObject::IsReleased();
}

bool FakeSurface9::Implements(REFIID riid) const
{
    return IsEqualGUID(riid, IID_IDirect3DSurface9);
}

// A level answers with its texture and a stand-alone surface with its device. Either way
// QueryInterface decides whether the requested interface fits and takes the reference the caller
// must release.
HRESULT FakeSurface9::GetContainer(REFIID riid, void** ppContainer)
{
    if (HRESULT hr = Note("GetContainer"); FAILED(hr))
    {
        return hr;
    }
    if (container)
    {
        return container->QueryInterface(riid, ppContainer);
    }
    return device ? device->QueryInterface(riid, ppContainer) : E_NOINTERFACE;
}

HRESULT FakeSurface9::GetDesc(D3DSURFACE_DESC* pDesc)
{
    return NoteThenCopyOut("GetDesc", {}, pDesc, [&] { return desc; });
}

HRESULT FakeSurface9::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD dwFlags)
{
    // Logs one number for a full lock, or five with a rectangle: the flags, then left, top, right
    // and bottom.
    std::vector<double> args = {double(dwFlags)};
    if (pRect)
    {
        args.insert(args.end(),
                    {double(pRect->left), double(pRect->top), double(pRect->right), double(pRect->bottom)});
    }
    if (HRESULT hr = Note("LockRect", args); FAILED(hr))
    {
        return hr;
    }
    // One lock at a time: a second LockRect is refused until UnlockRect clears the flag.
    if (!pLockedRect || locked || !lockable)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    // Only the left and top edges move the returned pointer; right and bottom are just logged. At
    // 4 bytes per texel and a pitch of 256, a rectangle starting at (8, 2) gives offset 2 * 256 +
    // 8 * 4 = 544.
    UINT left = pRect ? static_cast<UINT>(pRect->left) : 0;
    UINT top = pRect ? static_cast<UINT>(pRect->top) : 0;
    pLockedRect->Pitch = static_cast<INT>(pitch);
    pLockedRect->pBits =
        bits.data() + static_cast<size_t>(top) * pitch + left * FakeBytesPerPixel(desc.Format);
    locked = true;
    // Updated only by locks that succeed, so refused calls do not show in the flags or the count.
    lastLockFlags = dwFlags;
    ++lockCount;
    return D3D_OK;
}

HRESULT FakeSurface9::UnlockRect()
{
    if (HRESULT hr = Note("UnlockRect"); FAILED(hr))
    {
        return hr;
    }
    if (!locked)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    locked = false;
    return D3D_OK;
}

// No device context is ever handed out: the output is cleared and the call fails, whatever Note
// returned.
HRESULT FakeSurface9::GetDC(HDC* phdc)
{
    if (phdc)
    {
        *phdc = nullptr;
    }
    Note("GetDC");
    return Result(D3DERR_INVALIDCALL);
}

HRESULT FakeSurface9::ReleaseDC(HDC)
{
    Note("ReleaseDC");
    return Result(D3DERR_INVALIDCALL);
}

// --- FakeTexture9 ----------------------------------------------------------

FakeTexture9::FakeTexture9(FakeDevice9* pOwner, UINT width, UINT height, UINT levelCount, DWORD dwUsage,
                           D3DFORMAT formatValue, D3DPOOL poolValue)
    : FakeResource<IDirect3DTexture9>("Texture", pOwner, poolValue), usage(dwUsage), format(formatValue)
{
    if (levelCount == 0)
    {
        // A full chain down to 1 by 1.
        UINT size = width > height ? width : height;
        // Counts the halvings of the longer side: 64 by 16 goes 64, 32, 16, 8, 4, 2, 1 and gets 7
        // levels. Odd sizes round down, so 5 goes 5, 2, 1 and gets 3.
        for (levelCount = 1; size > 1; size /= 2)
        {
            ++levelCount;
        }
    }
    for (UINT level = 0; level < levelCount; ++level)
    {
        D3DSURFACE_DESC levelDesc = {};
        levelDesc.Format = formatValue;
        levelDesc.Usage = dwUsage;
        levelDesc.Pool = poolValue;
        // The shorter side shifts down to 0 first and is held at 1: level 5 of a 64 by 16 texture
        // is 2 by 1.
        levelDesc.Width = (width >> level) ? (width >> level) : 1;
        levelDesc.Height = (height >> level) ? (height >> level) : 1;
        // Passing this as the container is what makes the level count on the texture and take no
        // device reference.
        levels.push_back(new FakeSurface9(pOwner, levelDesc, this, level));
    }
}

// Levels are deleted directly because they have no count of their own that could reach zero.
FakeTexture9::~FakeTexture9()
{
    for (FakeSurface9* pLevel : levels)
    {
        delete pLevel;
    }
}

bool FakeTexture9::Implements(REFIID riid) const
{
    return IsEqualGUID(riid, IID_IDirect3DBaseTexture9) || IsEqualGUID(riid, IID_IDirect3DTexture9);
}

DWORD FakeTexture9::SetLOD(DWORD dwLod)
{
    Note("SetLOD", {double(dwLod)});
    DWORD dwOld = lod;
    lod = dwLod;
    return dwOld;
}

HRESULT FakeTexture9::GetLevelDesc(UINT level, D3DSURFACE_DESC* pDesc)
{
    if (HRESULT hr = Note("GetLevelDesc", {double(level)}); FAILED(hr))
    {
        return hr;
    }
    if (!pDesc || level >= levels.size())
    {
        return Result(D3DERR_INVALIDCALL);
    }
    *pDesc = levels[level]->desc;
    return D3D_OK;
}

HRESULT FakeTexture9::GetSurfaceLevel(UINT level, IDirect3DSurface9** ppSurfaceLevel)
{
    if (HRESULT hr = Note("GetSurfaceLevel", {double(level)}); FAILED(hr))
    {
        return hr;
    }
    if (!ppSurfaceLevel || level >= levels.size())
    {
        return Result(D3DERR_INVALIDCALL);
    }
    // Lands on the texture's count, so a caller holding just one level keeps the whole texture
    // alive.
    levels[level]->AddRef();
    *ppSurfaceLevel = levels[level];
    return D3D_OK;
}

// Works on the level's fields directly rather than through its LockRect, which would log a second
// call. Both routes share the level's locked flag, so a level locked through its surface is
// refused here, and the other way round.
HRESULT FakeTexture9::LockRect(UINT level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD dwFlags)
{
    if (HRESULT hr = Note("LockRect", {double(level), double(dwFlags)}); FAILED(hr))
    {
        return hr;
    }
    // Must come before levels is indexed below.
    if (level >= levels.size())
    {
        return Result(D3DERR_INVALIDCALL);
    }
    FakeSurface9* pLevel = levels[level];
    if (!pLockedRect || pLevel->locked || !pLevel->lockable)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    UINT left = pRect ? static_cast<UINT>(pRect->left) : 0;
    UINT top = pRect ? static_cast<UINT>(pRect->top) : 0;
    pLockedRect->Pitch = static_cast<INT>(pLevel->pitch);
    pLockedRect->pBits =
        pLevel->bits.data() + static_cast<size_t>(top) * pLevel->pitch + left * FakeBytesPerPixel(format);
    pLevel->locked = true;
    pLevel->lastLockFlags = dwFlags;
    ++pLevel->lockCount;
    return D3D_OK;
}

HRESULT FakeTexture9::UnlockRect(UINT level)
{
    if (HRESULT hr = Note("UnlockRect", {double(level)}); FAILED(hr))
    {
        return hr;
    }
    // The range test comes first, so an invalid level is never used as an index.
    if (level >= levels.size() || !levels[level]->locked)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    levels[level]->locked = false;
    return D3D_OK;
}

// --- Buffers ----------------------------------------------------------------

template <class I, class DESC>
FakeBuffer<I, DESC>::FakeBuffer(const char* kindName, FakeDevice9* pOwner, const DESC& bufferDesc)
    : FakeResource<I>(kindName, pOwner, bufferDesc.Pool), desc(bufferDesc), bytes(bufferDesc.Size, 0)
{
}

template <class I, class DESC>
HRESULT FakeBuffer<I, DESC>::Lock(UINT offset, UINT size, void** ppData, DWORD dwFlags)
{
    // Note and Result belong to a base class that depends on the template parameter, so they are
    // found only through this->.
    if (HRESULT hr = this->Note("Lock", {double(offset), double(size), double(dwFlags)}); FAILED(hr))
    {
        return hr;
    }
    // A size of 0 skips the length test, and the offset may then equal the buffer size. In a 100
    // byte buffer, offset 60 with size 40 passes and with size 41 is refused.
    if (!ppData || offset > desc.Size || (size && offset + size > desc.Size))
    {
        return this->Result(D3DERR_INVALIDCALL);
    }
    *ppData = bytes.data() + offset;
    // Unlike surfaces, buffers may be locked again while locked; each successful Lock needs its
    // own Unlock.
    ++lockDepth;
    ++lockCount;
    lastLockFlags = dwFlags;
    return D3D_OK;
}

template <class I, class DESC> HRESULT FakeBuffer<I, DESC>::Unlock()
{
    if (HRESULT hr = this->Note("Unlock"); FAILED(hr))
    {
        return hr;
    }
    if (lockDepth == 0)
    {
        return this->Result(D3DERR_INVALIDCALL);
    }
    --lockDepth;
    return D3D_OK;
}

template <class I, class DESC> HRESULT FakeBuffer<I, DESC>::GetDesc(DESC* pDesc)
{
    return this->NoteThenCopyOut("GetDesc", {}, pDesc, [&] { return desc; });
}

template class FakeBuffer<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>;
template class FakeBuffer<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>;

FakeVertexBuffer9::FakeVertexBuffer9(FakeDevice9* pOwner, const D3DVERTEXBUFFER_DESC& bufferDesc)
    : FakeBuffer<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>("VertexBuffer", pOwner, bufferDesc)
{
}

bool FakeVertexBuffer9::Implements(REFIID riid) const
{
    return IsEqualGUID(riid, IID_IDirect3DVertexBuffer9);
}

FakeIndexBuffer9::FakeIndexBuffer9(FakeDevice9* pOwner, const D3DINDEXBUFFER_DESC& bufferDesc)
    : FakeBuffer<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>("IndexBuffer", pOwner, bufferDesc)
{
}

bool FakeIndexBuffer9::Implements(REFIID riid) const
{
    return IsEqualGUID(riid, IID_IDirect3DIndexBuffer9);
}

// --- Device children ----------------------------------------------------------

template <class I>
FakeDeviceChild<I>::FakeDeviceChild(const char* kindName, FakeDevice9* pOwner)
    : FakeObject(kindName, static_cast<I*>(this)), device(pOwner)
{
    // There is no uncounted case here: a child with a device always holds it, which is why
    // OnFinalRelease need only test the pointer.
    if (device)
    {
        device->AddRef();
    }
}

template <class I> HRESULT FakeDeviceChild<I>::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject)
    {
        return E_POINTER;
    }
    // Answers to just two identifiers, IUnknown and the one the derived class returns from OwnIid.
    if (IsEqualGUID(riid, __uuidof(IUnknown)) || IsEqualGUID(riid, OwnIid()))
    {
        *ppvObject = static_cast<I*>(this);
        AddRefImpl();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

template <class I> HRESULT FakeDeviceChild<I>::GetDevice(IDirect3DDevice9** ppDevice)
{
    return NoteThenHandOutOwner("GetDevice", device, ppDevice);
}

template <class I> void FakeDeviceChild<I>::OnFinalRelease()
{
    if (device)
    {
        device->Release();
    }
}

template class FakeDeviceChild<IDirect3DVertexShader9>;
template class FakeDeviceChild<IDirect3DPixelShader9>;
template class FakeDeviceChild<IDirect3DVertexDeclaration9>;
template class FakeDeviceChild<IDirect3DStateBlock9>;

template <class I>
FakeShader<I>::FakeShader(const char* kindName, FakeDevice9* pOwner, const DWORD* pByteCode)
    : FakeDeviceChild<I>(kindName, pOwner)
{
    // Version token, instructions, end token 0x0000FFFF; bounded so a
    // malformed program cannot run the copy away.
    const size_t MAX_TOKENS = 1u << 16;
    // Null byte code leaves code empty, and GetFunction then reports 0 bytes.
    for (size_t i = 0; pByteCode && i < MAX_TOKENS; ++i)
    {
        // Stored before the test so the end token is kept and counted: five tokens and the end
        // token make 24 bytes.
        code.push_back(pByteCode[i]);
        if (pByteCode[i] == 0x0000FFFF)
        {
            break;
        }
    }
}

// Serves the usual two calls: with a null pData it reports the size in bytes, then with a buffer
// it copies the code. A buffer that is too small is refused with nothing copied and the caller's
// size unchanged.
template <class I> HRESULT FakeShader<I>::GetFunction(void* pData, UINT* pSizeOfData)
{
    if (HRESULT hr = this->Note("GetFunction"); FAILED(hr))
    {
        return hr;
    }
    if (!pSizeOfData)
    {
        return this->Result(D3DERR_INVALIDCALL);
    }
    UINT size = static_cast<UINT>(code.size() * sizeof(DWORD));
    if (pData)
    {
        if (*pSizeOfData < size)
        {
            return this->Result(D3DERR_INVALIDCALL);
        }
        memcpy(pData, code.data(), size);
    }
    *pSizeOfData = size;
    return D3D_OK;
}

template class FakeShader<IDirect3DVertexShader9>;
template class FakeShader<IDirect3DPixelShader9>;

FakeVertexShader9::FakeVertexShader9(FakeDevice9* pOwner, const DWORD* pByteCode)
    : FakeShader<IDirect3DVertexShader9>("VertexShader", pOwner, pByteCode)
{
}

FakePixelShader9::FakePixelShader9(FakeDevice9* pOwner, const DWORD* pByteCode)
    : FakeShader<IDirect3DPixelShader9>("PixelShader", pOwner, pByteCode)
{
}

FakeVertexDeclaration9::FakeVertexDeclaration9(FakeDevice9* pOwner, const D3DVERTEXELEMENT9* pElements)
    : FakeDeviceChild<IDirect3DVertexDeclaration9>("VertexDeclaration", pOwner)
{
    // MAXD3DDECLLENGTH elements plus the end marker at most.
    for (UINT i = 0; pElements && i <= MAXD3DDECLLENGTH; ++i)
    {
        // Stored before the test, so the end marker, recognised by its Stream of 0xFF, is part of
        // the array.
        elements.push_back(pElements[i]);
        if (pElements[i].Stream == 0xFF)
        {
            break;
        }
    }
}

HRESULT FakeVertexDeclaration9::GetDeclaration(D3DVERTEXELEMENT9* pElements, UINT* pNumElements)
{
    if (HRESULT hr = Note("GetDeclaration"); FAILED(hr))
    {
        return hr;
    }
    if (!pNumElements)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    // The incoming count is not read, so pElements needs room for every stored entry, end marker
    // included: 3 for a declaration of two elements. Callers can pass null first to learn the
    // number.
    if (pElements)
    {
        memcpy(pElements, elements.data(), elements.size() * sizeof(D3DVERTEXELEMENT9));
    }
    *pNumElements = static_cast<UINT>(elements.size());
    return D3D_OK;
}

// --- FakeStateBlock9 ----------------------------------------------------------

FakeStateBlock9::FakeStateBlock9(FakeDevice9* pOwner, D3DSTATEBLOCKTYPE blockType)
    : FakeDeviceChild<IDirect3DStateBlock9>("StateBlock", pOwner), type(blockType)
{
}

bool FakeStateBlock9::FindRenderState(D3DRENDERSTATETYPE state, DWORD* pValue) const
{
    for (const FakeStateEntry& entry : entries)
    {
        // The kind has to match too, because other kinds use the same index field for stages,
        // registers or streams.
        if (entry.kind == FakeStateEntry::RenderState && entry.index == static_cast<DWORD>(state))
        {
            // A null pValue simply asks whether the state is present. When it is not, the caller's
            // value is left untouched.
            if (pValue)
            {
                *pValue = entry.value;
            }
            return true;
        }
    }
    return false;
}

// Keeps one entry per slot, as compared by SameSlot. Recording a render state as 1 and later as 0
// leaves a single entry with 0, still at its first position.
void FakeStateBlock9::Record(const FakeStateEntry& entry)
{
    for (FakeStateEntry& existing : entries)
    {
        if (existing.SameSlot(entry))
        {
            existing = entry;
            return;
        }
    }
    entries.push_back(entry);
}

// Refreshes the entries already recorded and adds none, so the set of states a block covers is
// fixed by Record. Entries are passed by address for LoadState to fill in.
HRESULT FakeStateBlock9::Capture()
{
    if (HRESULT hr = Note("Capture"); FAILED(hr))
    {
        return hr;
    }
    ++captureCount;
    for (FakeStateEntry& entry : entries)
    {
        device->LoadState(&entry);
    }
    return D3D_OK;
}

// Writes the entries to the device in first-recorded order. A block that has entries needs a
// device, here and in Capture, as the pointer is used unchecked.
HRESULT FakeStateBlock9::Apply()
{
    if (HRESULT hr = Note("Apply"); FAILED(hr))
    {
        return hr;
    }
    // Calls that Note fails are not counted, and the device state is left as it was.
    ++applyCount;
    for (const FakeStateEntry& entry : entries)
    {
        device->StoreState(entry);
    }
    return D3D_OK;
}
