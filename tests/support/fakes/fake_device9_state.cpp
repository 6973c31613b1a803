// The fake device's state: defaults, the values now, state blocks, transforms,
// lights, textures and the stage and sampler states.
#include <cstring>

#include "tests/support/fakes/fake_device9.h"

namespace
{

// Copies the raw bytes of a value, so that one FakeStateEntry layout can carry a matrix, a light,
// a material or a viewport. It suits only plain structs, which can be restored with memcpy. A
// D3DMATRIX becomes 64 bytes.
template <class T> std::vector<BYTE> Bytes(const T& value)
{
    const BYTE* pFirst = reinterpret_cast<const BYTE*>(&value);
    return std::vector<BYTE>(pFirst, pFirst + sizeof(T));
}

// The inverse of Bytes. The size test guards against an entry that was never filled or was made
// from another type: in that case the target keeps its value and no error is reported.
template <class T> void FromBytes(const std::vector<BYTE>& data, T* pValue)
{
    if (data.size() == sizeof(T))
    {
        memcpy(pValue, data.data(), sizeof(T));
    }
}

// Entries hold objects as const void*, and a cast from void* does not adjust the address. T must
// therefore be the same interface type the pointer had when it was stored, not a base or derived
// one.
template <class T> T* Unconst(const void* pObject)
{
    return static_cast<T*>(const_cast<void*>(pObject));
}

// Adds the 16 floats row by row from _11 to _44, relying on their being contiguous in D3DMATRIX. A
// null matrix adds nothing, so the noted call is then shorter.
void AppendMatrix(std::vector<double>* pArgs, const D3DMATRIX* pMatrix)
{
    if (pMatrix)
    {
        const float* pValues = &pMatrix->_11;
        pArgs->insert(pArgs->end(), pValues, pValues + 16);
    }
}

// These two limits only say how many stages and samplers get defaults. The setters do not check
// against them, and a stage beyond the limit reads as 0 until it is set.
const DWORD MAX_STAGES = 8;
const DWORD MAX_SAMPLERS = 16;

// Direct3D 9's documented defaults for the states the program touches.
const std::pair<D3DRENDERSTATETYPE, DWORD> DEFAULT_RENDER_STATES[] = {
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_ZWRITEENABLE, TRUE},
    {D3DRS_ALPHATESTENABLE, FALSE},
    {D3DRS_LASTPIXEL, TRUE},
    {D3DRS_SRCBLEND, D3DBLEND_ONE},
    {D3DRS_DESTBLEND, D3DBLEND_ZERO},
    {D3DRS_CULLMODE, D3DCULL_CCW},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
    {D3DRS_ALPHAREF, 0},
    {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
    {D3DRS_DITHERENABLE, FALSE},
    {D3DRS_ALPHABLENDENABLE, FALSE},
    {D3DRS_FOGENABLE, FALSE},
    {D3DRS_SPECULARENABLE, FALSE},
    {D3DRS_STENCILENABLE, FALSE},
    {D3DRS_CLIPPING, TRUE},
    {D3DRS_LIGHTING, TRUE},
    {D3DRS_AMBIENT, 0},
    {D3DRS_COLORVERTEX, TRUE},
    {D3DRS_NORMALIZENORMALS, FALSE},
    {D3DRS_VERTEXBLEND, D3DVBF_DISABLE},
    {D3DRS_CLIPPLANEENABLE, 0},
    {D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE},
    {D3DRS_COLORWRITEENABLE, 0x0F},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD},
};

} // namespace

// Puts every map and binding listed here back to its starting value. It reads presentParams,
// backBuffer and autoDepthStencil, so those must be up to date before the call. The bound objects
// are simply forgotten: no Release is called, as the setters here add no reference either.
void FakeDevice9::SetDefaultState()
{
    renderStates.clear();
    for (const auto& state : DEFAULT_RENDER_STATES)
    {
        renderStates[state.first] = state.second;
    }
    // Kept out of the table because its default depends on the device: depth testing starts on
    // only when the device was created with an automatic depth stencil.
    renderStates[D3DRS_ZENABLE] = presentParams.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;

    textureStageStates.clear();
    for (DWORD stage = 0; stage < MAX_STAGES; ++stage)
    {
        // Only stage 0 starts active. The first stage whose colour operation is D3DTOP_DISABLE
        // ends the texture cascade, so stages 1 to 7 have no effect until they are set.
        textureStageStates[{stage, D3DTSS_COLOROP}] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        textureStageStates[{stage, D3DTSS_COLORARG1}] = D3DTA_TEXTURE;
        textureStageStates[{stage, D3DTSS_COLORARG2}] = D3DTA_CURRENT;
        textureStageStates[{stage, D3DTSS_ALPHAOP}] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        textureStageStates[{stage, D3DTSS_ALPHAARG1}] = D3DTA_TEXTURE;
        textureStageStates[{stage, D3DTSS_ALPHAARG2}] = D3DTA_CURRENT;
        // Each stage starts with the texture coordinate set of its own number, so stage 3 reads
        // set 3.
        textureStageStates[{stage, D3DTSS_TEXCOORDINDEX}] = stage;
        textureStageStates[{stage, D3DTSS_TEXTURETRANSFORMFLAGS}] = D3DTTFF_DISABLE;
    }
    samplerStates.clear();
    for (DWORD sampler = 0; sampler < MAX_SAMPLERS; ++sampler)
    {
        samplerStates[{sampler, D3DSAMP_ADDRESSU}] = D3DTADDRESS_WRAP;
        samplerStates[{sampler, D3DSAMP_ADDRESSV}] = D3DTADDRESS_WRAP;
        samplerStates[{sampler, D3DSAMP_ADDRESSW}] = D3DTADDRESS_WRAP;
        samplerStates[{sampler, D3DSAMP_MAGFILTER}] = D3DTEXF_POINT;
        samplerStates[{sampler, D3DSAMP_MINFILTER}] = D3DTEXF_POINT;
        samplerStates[{sampler, D3DSAMP_MIPFILTER}] = D3DTEXF_NONE;
    }
    textures.clear();
    // Empty maps have a meaning of their own: GetTransform answers with the identity for a missing
    // transform, while GetLight and GetLightEnable fail for a missing index.
    transforms.clear();
    lights.clear();
    lightEnabled.clear();
    memset(vertexConstants, 0, sizeof(vertexConstants));
    memset(&material, 0, sizeof(material));
    viewport = D3DVIEWPORT9{0, 0, presentParams.BackBufferWidth, presentParams.BackBufferHeight, 0.0f, 1.0f};
    vertexShader = nullptr;
    pixelShader = nullptr;
    vertexDeclaration = nullptr;
    fvf = 0;
    streams.clear();
    indices = nullptr;
    // All slots are cleared first and slot 0 is filled after that; the other order would lose the
    // back buffer.
    memset(renderTargets, 0, sizeof(renderTargets));
    renderTargets[0] = backBuffer;
    depthStencil = autoDepthStencil;
    inScene = false;
}

// Uses find and not operator[], which would insert a zero entry and is not allowed in a const
// method. A state that was never set and has no default reads as 0.
DWORD FakeDevice9::RenderState(D3DRENDERSTATETYPE state) const
{
    auto it = renderStates.find(state);
    return it == renderStates.end() ? 0 : it->second;
}

DWORD FakeDevice9::TextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const
{
    // The maps are keyed by the pair of stage and type, both as DWORD, hence the cast from the
    // enum.
    auto it = textureStageStates.find({stage, static_cast<DWORD>(type)});
    return it == textureStageStates.end() ? 0 : it->second;
}

DWORD FakeDevice9::SamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type) const
{
    auto it = samplerStates.find({sampler, static_cast<DWORD>(type)});
    return it == samplerStates.end() ? 0 : it->second;
}

// Writes one entry into the device's live state. The kind decides which members of the entry
// count: index and type form the key, and value, extra, object or data carries the content.
// LoadState reads the same members back, so a change to one switch needs the same change in the
// other.
void FakeDevice9::StoreState(const FakeStateEntry& entry)
{
    switch (entry.kind)
    {
    case FakeStateEntry::RenderState:
        renderStates[entry.index] = entry.value;
        break;
    case FakeStateEntry::TextureStageState:
        textureStageStates[{entry.index, entry.type}] = entry.value;
        break;
    case FakeStateEntry::SamplerState:
        samplerStates[{entry.index, entry.type}] = entry.value;
        break;
    case FakeStateEntry::Texture:
        textures[entry.index] = Unconst<IDirect3DBaseTexture9>(entry.object);
        break;
    case FakeStateEntry::Transform:
        FromBytes(entry.data, &transforms[entry.index]);
        break;
    case FakeStateEntry::VertexShader:
        vertexShader = Unconst<IDirect3DVertexShader9>(entry.object);
        break;
    case FakeStateEntry::PixelShader:
        pixelShader = Unconst<IDirect3DPixelShader9>(entry.object);
        break;
    case FakeStateEntry::VertexDeclaration:
        vertexDeclaration = Unconst<IDirect3DVertexDeclaration9>(entry.object);
        // A vertex declaration and an FVF code replace each other, so setting either one clears
        // the other. Without this, both could appear to be active at once.
        fvf = 0;
        break;
    case FakeStateEntry::Fvf:
        fvf = entry.value;
        vertexDeclaration = nullptr;
        break;
    case FakeStateEntry::StreamSource:
        // For streams, value is the offset and extra is the stride. LoadState fills them in the
        // same order.
        streams[entry.index] =
            Stream{Unconst<IDirect3DVertexBuffer9>(entry.object), entry.value, entry.extra};
        break;
    case FakeStateEntry::VertexConstant:
        // An index past the 256 registers or data of the wrong length is ignored, which keeps the
        // memcpy inside the array. Each entry covers exactly one register.
        if (entry.index < 256 && entry.data.size() == sizeof(vertexConstants[0]))
        {
            memcpy(vertexConstants[entry.index], entry.data.data(), sizeof(vertexConstants[0]));
        }
        break;
    case FakeStateEntry::Light:
        FromBytes(entry.data, &lights[entry.index]);
        break;
    case FakeStateEntry::LightEnable:
        lightEnabled[entry.index] = entry.value;
        break;
    case FakeStateEntry::Material:
        FromBytes(entry.data, &material);
        break;
    case FakeStateEntry::Viewport:
        FromBytes(entry.data, &viewport);
        break;
    case FakeStateEntry::Indices:
        indices = Unconst<IDirect3DIndexBuffer9>(entry.object);
        break;
    }
}

// Fills an entry with the current value of the state that its kind, index and type name, so the
// caller must set those first. Missing objects come back as null and missing numbers as 0, while a
// missing transform or light leaves data as it was.
void FakeDevice9::LoadState(FakeStateEntry* pEntry) const
{
    FakeStateEntry& entry = *pEntry;
    switch (entry.kind)
    {
    case FakeStateEntry::RenderState:
        entry.value = RenderState(static_cast<D3DRENDERSTATETYPE>(entry.index));
        break;
    case FakeStateEntry::TextureStageState:
        entry.value = TextureStageState(entry.index, static_cast<D3DTEXTURESTAGESTATETYPE>(entry.type));
        break;
    case FakeStateEntry::SamplerState:
        entry.value = SamplerState(entry.index, static_cast<D3DSAMPLERSTATETYPE>(entry.type));
        break;
    case FakeStateEntry::Texture: {
        auto it = textures.find(entry.index);
        entry.object = it == textures.end() ? nullptr : it->second;
        break;
    }
    case FakeStateEntry::Transform: {
        auto it = transforms.find(entry.index);
        if (it != transforms.end())
        {
            entry.data = Bytes(it->second);
        }
        break;
    }
    case FakeStateEntry::VertexShader:
        entry.object = vertexShader;
        break;
    case FakeStateEntry::PixelShader:
        entry.object = pixelShader;
        break;
    case FakeStateEntry::VertexDeclaration:
        entry.object = vertexDeclaration;
        break;
    case FakeStateEntry::Fvf:
        entry.value = fvf;
        break;
    case FakeStateEntry::StreamSource: {
        auto it = streams.find(entry.index);
        // A stream that was never set is treated as one with no buffer, offset 0 and stride 0, so
        // the three assignments below need no special case.
        Stream stream = it == streams.end() ? Stream{nullptr, 0, 0} : it->second;
        entry.object = stream.buffer;
        entry.value = stream.offset;
        entry.extra = stream.stride;
        break;
    }
    case FakeStateEntry::VertexConstant:
        if (entry.index < 256)
        {
            const BYTE* pFirst = reinterpret_cast<const BYTE*>(vertexConstants[entry.index]);
            entry.data.assign(pFirst, pFirst + sizeof(vertexConstants[0]));
        }
        break;
    case FakeStateEntry::Light: {
        auto it = lights.find(entry.index);
        if (it != lights.end())
        {
            entry.data = Bytes(it->second);
        }
        break;
    }
    case FakeStateEntry::LightEnable: {
        auto it = lightEnabled.find(entry.index);
        entry.value = it == lightEnabled.end() ? FALSE : it->second;
        break;
    }
    case FakeStateEntry::Material:
        entry.data = Bytes(material);
        break;
    case FakeStateEntry::Viewport:
        entry.data = Bytes(viewport);
        break;
    case FakeStateEntry::Indices:
        entry.object = indices;
        break;
    }
}

// The one switch between the two modes. While a state block is being recorded the entry goes to
// that block alone and the live state stays as it was, so the getters still return the old values.
// Setters that should be recordable must come through here.
void FakeDevice9::SetState(const FakeStateEntry& entry)
{
    if (recording)
    {
        recording->Record(entry);
    }
    else
    {
        StoreState(entry);
    }
}

// The common path of the setters whose value fits straight into an entry. A failure from Note
// stops the call before SetState, so neither the device nor a recording block sees the new value.
HRESULT FakeDevice9::NoteThenSet(const char* name, std::vector<double> args, std::vector<const void*> objects,
                                 const FakeStateEntry& entry)
{
    if (HRESULT hr = Note(name, std::move(args), std::move(objects)); FAILED(hr))
    {
        return hr;
    }
    SetState(entry);
    return D3D_OK;
}

// Defined here, beside Bytes: only the methods of this file use it.
template <class T>
HRESULT FakeDevice9::NoteThenSetValue(const char* name, std::vector<double> args, FakeStateEntry::Kind kind,
                                      DWORD index, const T* pValue)
{
    // The counterpart of NoteThenSet for values passed by pointer. The call is noted before the
    // null test, so a null argument still shows up in the record, and then gives
    // D3DERR_INVALIDCALL.
    if (HRESULT hr = Note(name, std::move(args)); FAILED(hr))
    {
        return hr;
    }
    if (!pValue)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    FakeStateEntry entry(kind);
    entry.index = index;
    // The struct is copied into the entry, so the caller's own copy may go away as soon as the
    // call returns.
    entry.data = Bytes(*pValue);
    SetState(entry);
    return D3D_OK;
}

HRESULT FakeDevice9::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix)
{
    // The record starts with the transform's number, followed by the matrix: 17 numbers in all, or
    // just 1 when the matrix is null.
    std::vector<double> args = {double(State)};
    AppendMatrix(&args, pMatrix);
    return NoteThenSetValue("SetTransform", args, FakeStateEntry::Transform, State, pMatrix);
}

HRESULT FakeDevice9::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix)
{
    if (HRESULT hr = Note("GetTransform", {double(State)}); FAILED(hr))
    {
        return hr;
    }
    if (!pMatrix)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    // Reads the live transforms, so a matrix set while a block is being recorded does not show up
    // here.
    auto it = transforms.find(State);
    if (it != transforms.end())
    {
        *pMatrix = it->second;
    }
    else
    {
        // Every transform starts as the identity.
        memset(pMatrix, 0, sizeof(*pMatrix));
        pMatrix->_11 = pMatrix->_22 = pMatrix->_33 = pMatrix->_44 = 1.0f;
    }
    return D3D_OK;
}

// Multiplies and stores in one step. The product goes straight into transforms and not through
// SetState, so it changes the live state even while a block is being recorded.
HRESULT FakeDevice9::MultiplyTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix)
{
    std::vector<double> args = {double(State)};
    AppendMatrix(&args, pMatrix);
    if (HRESULT hr = Note("MultiplyTransform", args); FAILED(hr))
    {
        return hr;
    }
    if (!pMatrix)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    D3DMATRIX current;
    GetTransform(State, &current);
    // The given matrix times the current one.
    D3DMATRIX product;
    // Direct3D multiplies row vectors from the left, so the given matrix acts before the current
    // one. With a current scale of 2 and a given translation of 5, x = 1 becomes 6 and then 12.
    // The result needs its own matrix because current is read until the last cell is done.
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
            {
                sum += pMatrix->m[r][k] * current.m[k][c];
            }
            product.m[r][c] = sum;
        }
    }
    transforms[State] = product;
    return D3D_OK;
}

HRESULT FakeDevice9::SetViewport(const D3DVIEWPORT9* pViewport)
{
    std::vector<double> args;
    if (pViewport)
    {
        args = {double(pViewport->X),      double(pViewport->Y),    double(pViewport->Width),
                double(pViewport->Height), double(pViewport->MinZ), double(pViewport->MaxZ)};
    }
    // A device has one viewport, so the index is always 0. The rectangle is not compared with the
    // render target, and setting render target 0 afterwards overwrites it.
    return NoteThenSetValue("SetViewport", args, FakeStateEntry::Viewport, 0, pViewport);
}

HRESULT FakeDevice9::GetViewport(D3DVIEWPORT9* pViewport)
{
    return NoteThenCopyOut("GetViewport", {}, pViewport, [&] { return viewport; });
}

HRESULT FakeDevice9::SetMaterial(const D3DMATERIAL9* pMaterial)
{
    // Only the name of the call is noted. A test that needs the colours has to read them from the
    // device's material.
    return NoteThenSetValue("SetMaterial", {}, FakeStateEntry::Material, 0, pMaterial);
}

HRESULT FakeDevice9::GetMaterial(D3DMATERIAL9* pMaterial)
{
    return NoteThenCopyOut("GetMaterial", {}, pMaterial, [&] { return material; });
}

HRESULT FakeDevice9::SetLight(DWORD Index, const D3DLIGHT9* pLight)
{
    // The type is noted next to the index, with 0 standing in for a null light. The test is needed
    // because the arguments are built before NoteThenSetValue gets to check the pointer.
    return NoteThenSetValue("SetLight", {double(Index), pLight ? double(pLight->Type) : 0.0},
                            FakeStateEntry::Light, Index, pLight);
}

HRESULT FakeDevice9::GetLight(DWORD Index, D3DLIGHT9* pLight)
{
    if (HRESULT hr = Note("GetLight", {double(Index)}); FAILED(hr))
    {
        return hr;
    }
    // A light exists only once SetLight has stored it; enabling an index does not create one here.
    auto it = lights.find(Index);
    if (!pLight || it == lights.end())
    {
        return Result(D3DERR_INVALIDCALL);
    }
    *pLight = it->second;
    return D3D_OK;
}

HRESULT FakeDevice9::LightEnable(DWORD Index, WINBOOL Enable)
{
    FakeStateEntry entry(FakeStateEntry::LightEnable);
    entry.index = Index;
    // Kept as given and not reduced to TRUE or FALSE, so GetLightEnable returns the same number
    // that was passed in.
    entry.value = Enable;
    return NoteThenSet("LightEnable", {double(Index), double(Enable)}, {}, entry);
}

HRESULT FakeDevice9::GetLightEnable(DWORD Index, WINBOOL* pEnable)
{
    if (HRESULT hr = Note("GetLightEnable", {double(Index)}); FAILED(hr))
    {
        return hr;
    }
    // Fails for an index that was never passed to LightEnable, even if SetLight was called for it.
    // LoadState differs and takes such a light as FALSE.
    auto it = lightEnabled.find(Index);
    if (!pEnable || it == lightEnabled.end())
    {
        return Result(D3DERR_INVALIDCALL);
    }
    *pEnable = it->second;
    return D3D_OK;
}

HRESULT FakeDevice9::SetClipPlane(DWORD Index, const float* pPlane)
{
    // The plane's four numbers go into the record after the index, and nowhere else: the fake does
    // not keep clip planes, and GetClipPlane asks for zeros whatever was set.
    std::vector<double> args = {double(Index)};
    if (pPlane)
    {
        args.insert(args.end(), pPlane, pPlane + 4);
    }
    return Note("SetClipPlane", args);
}

HRESULT FakeDevice9::GetClipPlane(DWORD Index, float* pPlane)
{
    return NoteThenZero("GetClipPlane", {double(Index)}, pPlane, 4 * sizeof(float));
}

HRESULT FakeDevice9::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value)
{
    // Neither the state nor the value is checked, so an unknown state is stored like any other and
    // can be read back.
    FakeStateEntry entry(FakeStateEntry::RenderState);
    entry.index = State;
    entry.value = Value;
    return NoteThenSet("SetRenderState", {double(State), double(Value)}, {}, entry);
}

HRESULT FakeDevice9::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue)
{
    return NoteThenCopyOut("GetRenderState", {double(State)}, pValue, [&] { return RenderState(State); });
}

// Makes a block from a snapshot of the live state. It takes the render, texture stage and sampler
// maps in full, then the two shaders, the vertex declaration and the viewport. Type is handed to
// the block and does not narrow what is collected.
HRESULT FakeDevice9::CreateStateBlock(D3DSTATEBLOCKTYPE Type, IDirect3DStateBlock9** ppSB)
{
    if (ppSB)
    {
        *ppSB = nullptr;
    }
    if (HRESULT hr = Note("CreateStateBlock", {double(Type)}); FAILED(hr))
    {
        return hr;
    }
    // A snapshot cannot be taken between BeginStateBlock and EndStateBlock. The output was cleared
    // above, so the caller is left with null.
    if (!ppSB || recording)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    // Takes the current value of every state this fake keeps.
    FakeStateBlock9* pBlock = new FakeStateBlock9(this, Type);
    // The loops go over the maps themselves, so a state appears in the block only if it has a
    // default or has been set.
    for (const auto& state : renderStates)
    {
        FakeStateEntry entry(FakeStateEntry::RenderState);
        entry.index = state.first;
        entry.value = state.second;
        pBlock->entries.push_back(entry);
    }
    for (const auto& state : textureStageStates)
    {
        FakeStateEntry entry(FakeStateEntry::TextureStageState);
        entry.index = state.first.first;
        entry.type = state.first.second;
        entry.value = state.second;
        pBlock->entries.push_back(entry);
    }
    for (const auto& state : samplerStates)
    {
        FakeStateEntry entry(FakeStateEntry::SamplerState);
        entry.index = state.first.first;
        entry.type = state.first.second;
        entry.value = state.second;
        pBlock->entries.push_back(entry);
    }
    // These kinds have one value each and need no index, so LoadState can fill the entry from the
    // kind alone.
    for (FakeStateEntry::Kind kind : {FakeStateEntry::VertexShader, FakeStateEntry::PixelShader,
                                      FakeStateEntry::VertexDeclaration, FakeStateEntry::Viewport})
    {
        FakeStateEntry entry(kind);
        LoadState(&entry);
        pBlock->entries.push_back(entry);
    }
    TrackResource(pBlock);
    *ppSB = pBlock;
    return D3D_OK;
}

// Starts the recording that SetState looks for. From here until EndStateBlock, states set through
// SetState are collected and not applied. Recordings do not nest, so a second call fails and the
// first one goes on.
HRESULT FakeDevice9::BeginStateBlock()
{
    if (HRESULT hr = Note("BeginStateBlock"); FAILED(hr))
    {
        return hr;
    }
    if (recording)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    // Zero matches none of the D3DSTATEBLOCKTYPE values, which start at 1, since a recorded block
    // has no such type.
    recording = new FakeStateBlock9(this, static_cast<D3DSTATEBLOCKTYPE>(0));
    TrackResource(recording);
    return D3D_OK;
}

HRESULT FakeDevice9::EndStateBlock(IDirect3DStateBlock9** ppSB)
{
    if (ppSB)
    {
        *ppSB = nullptr;
    }
    // The failure is kept and not returned at once, unlike in most methods here. An early return
    // would leave recording set, and later setters would go on filling the block in place of the
    // device.
    HRESULT hr = Note("EndStateBlock");
    if (!recording)
    {
        // A failure from Note takes precedence over the error for a missing BeginStateBlock; the
        // same order is used below.
        return FAILED(hr) ? hr : Result(D3DERR_INVALIDCALL);
    }
    FakeStateBlock9* pBlock = recording;
    recording = nullptr;
    if (FAILED(hr) || !ppSB)
    {
        // Recording ends either way; the block is not handed out.
        pBlock->Release();
        return FAILED(hr) ? hr : Result(D3DERR_INVALIDCALL);
    }
    *ppSB = pBlock;
    return D3D_OK;
}

HRESULT FakeDevice9::SetClipStatus(const D3DCLIPSTATUS9*)
{
    return Note("SetClipStatus");
}

HRESULT FakeDevice9::GetClipStatus(D3DCLIPSTATUS9* pClipStatus)
{
    return NoteThenZero("GetClipStatus", {}, pClipStatus, sizeof(*pClipStatus));
}

HRESULT FakeDevice9::GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture)
{
    // Looks in the live map, so a texture set during recording is not returned. A stage without an
    // entry counts as holding no texture, which is not an error.
    return NoteThenHandOut("GetTexture", {double(Stage)}, ppTexture, [&]() -> IDirect3DBaseTexture9* {
        auto it = textures.find(Stage);
        return it == textures.end() ? nullptr : it->second;
    });
}

HRESULT FakeDevice9::SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture)
{
    FakeStateEntry entry(FakeStateEntry::Texture);
    entry.index = Stage;
    // The entry holds the bare pointer and no reference is added here, so the caller must keep the
    // texture alive while it is bound. Null is stored like any other value and unbinds the stage.
    entry.object = pTexture;
    return NoteThenSet("SetTexture", {double(Stage)}, {pTexture}, entry);
}

HRESULT FakeDevice9::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue)
{
    return NoteThenCopyOut("GetTextureStageState", {double(Stage), double(Type)}, pValue,
                           [&] { return TextureStageState(Stage, Type); });
}

HRESULT FakeDevice9::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value)
{
    FakeStateEntry entry(FakeStateEntry::TextureStageState);
    entry.index = Stage;
    entry.type = Type;
    entry.value = Value;
    // Stage and type together form the key in textureStageStates, so the same type can hold a
    // different value for each stage.
    return NoteThenSet("SetTextureStageState", {double(Stage), double(Type), double(Value)}, {}, entry);
}

HRESULT FakeDevice9::GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue)
{
    return NoteThenCopyOut("GetSamplerState", {double(Sampler), double(Type)}, pValue,
                           [&] { return SamplerState(Sampler, Type); });
}

HRESULT FakeDevice9::SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value)
{
    FakeStateEntry entry(FakeStateEntry::SamplerState);
    entry.index = Sampler;
    entry.type = Type;
    entry.value = Value;
    // Works as SetTextureStageState does but on a map of its own, so sampler 0 and stage 0 never
    // share an entry.
    return NoteThenSet("SetSamplerState", {double(Sampler), double(Type), double(Value)}, {}, entry);
}

HRESULT FakeDevice9::ValidateDevice(DWORD* pNumPasses)
{
    if (HRESULT hr = Note("ValidateDevice"); FAILED(hr))
    {
        return hr;
    }
    // Any combination of states is reported as drawable in one pass. A null output is tolerated
    // here and still gives D3D_OK.
    if (pNumPasses)
    {
        *pNumPasses = 1;
    }
    return D3D_OK;
}

HRESULT FakeDevice9::SetPaletteEntries(UINT PaletteNumber, const PALETTEENTRY*)
{
    return Note("SetPaletteEntries", {double(PaletteNumber)});
}

HRESULT FakeDevice9::GetPaletteEntries(UINT PaletteNumber, PALETTEENTRY*)
{
    // The buffer is not written and the answer is the same whether or not a palette was set, since
    // SetPaletteEntries only notes its call.
    Note("GetPaletteEntries", {double(PaletteNumber)});
    return Result(D3DERR_INVALIDCALL);
}

HRESULT FakeDevice9::SetCurrentTexturePalette(UINT PaletteNumber)
{
    return Note("SetCurrentTexturePalette", {double(PaletteNumber)});
}

HRESULT FakeDevice9::GetCurrentTexturePalette(UINT* PaletteNumber)
{
    if (HRESULT hr = Note("GetCurrentTexturePalette"); FAILED(hr))
    {
        return hr;
    }
    // A fixed answer: the number given to SetCurrentTexturePalette is noted but not stored, so it
    // cannot be read back here.
    if (PaletteNumber)
    {
        *PaletteNumber = 0xFFFF;
    }
    return D3D_OK;
}

HRESULT FakeDevice9::SetScissorRect(const RECT* pRect)
{
    std::vector<double> args;
    if (pRect)
    {
        args = {double(pRect->left), double(pRect->top), double(pRect->right), double(pRect->bottom)};
    }
    // The rectangle goes into the record only and does not become part of the device's state or of
    // a recorded block. A null rectangle is noted without numbers.
    return Note("SetScissorRect", args);
}

HRESULT FakeDevice9::GetScissorRect(RECT* pRect)
{
    if (HRESULT hr = Note("GetScissorRect"); FAILED(hr))
    {
        return hr;
    }
    // Gives the whole back buffer, whatever was passed to SetScissorRect. For an 800x600 back
    // buffer that is {0, 0, 800, 600}.
    if (pRect)
    {
        *pRect = RECT{0, 0, LONG(presentParams.BackBufferWidth), LONG(presentParams.BackBufferHeight)};
    }
    return D3D_OK;
}
