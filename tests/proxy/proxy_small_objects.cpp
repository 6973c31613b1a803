// The proxy's vertex and index buffers, shaders, vertex declarations, state
// blocks and queries: each forwards to its system object.
#include "tests/proxy/proxy_children.h"
#include "tests/proxy/proxy_device9.h"
#include "tests/proxy/proxy_log.h"

// Every call is a check followed by a pass-through: the method asks IsAlive under its own name,
// and only if that holds does it reach the system object, with the arguments unchanged. HRESULTs
// go back through Checked, which is also given the method's name. GetType and GetDataSize return
// plain values, so they skip Checked and use 0 as their refusal. Implements only compares
// interface ids and works without the alive check.
template <class Interface, class Desc> bool CProxyBuffer<Interface, Desc>::Implements(REFIID riid) const
{
    return IsEqualGUID(riid, __uuidof(Interface)) || IsEqualGUID(riid, __uuidof(IDirect3DResource9));
}

template <class Interface, class Desc>
HRESULT STDMETHODCALLTYPE CProxyBuffer<Interface, Desc>::Lock(UINT uOffset, UINT uSize, void** ppData,
                                                              DWORD dwFlags)
{
    // This test has to come first: the call on system is an argument of Checked and therefore runs
    // before Checked is entered.
    if (!this->IsAlive("Lock"))
    {
        return D3DERR_INVALIDCALL;
    }
    return this->Checked("Lock", this->system->Lock(uOffset, uSize, ppData, dwFlags));
}

template <class Interface, class Desc> HRESULT STDMETHODCALLTYPE CProxyBuffer<Interface, Desc>::Unlock()
{
    if (!this->IsAlive("Unlock"))
    {
        return D3DERR_INVALIDCALL;
    }
    return this->Checked("Unlock", this->system->Unlock());
}

template <class Interface, class Desc>
HRESULT STDMETHODCALLTYPE CProxyBuffer<Interface, Desc>::GetDesc(Desc* pDesc)
{
    if (!this->IsAlive("GetDesc"))
    {
        return D3DERR_INVALIDCALL;
    }
    return this->Checked("GetDesc", this->system->GetDesc(pDesc));
}

// The template's member bodies stand in this .cpp, so other sources can link only to the
// instantiations named here. A further buffer interface needs its own line.
template class CProxyBuffer<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>;
template class CProxyBuffer<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>;

// Direct3D reports just the needed size when pData is null, so callers often call twice. Both
// forms pass through unchanged.
template <class Interface>
HRESULT STDMETHODCALLTYPE CProxyShader<Interface>::GetFunction(void* pData, UINT* puSize)
{
    if (!this->IsAlive("GetFunction"))
    {
        return D3DERR_INVALIDCALL;
    }
    return this->Checked("GetFunction", this->system->GetFunction(pData, puSize));
}

template class CProxyShader<IDirect3DVertexShader9>;
template class CProxyShader<IDirect3DPixelShader9>;

CProxyVertexDeclaration9::CProxyVertexDeclaration9(CProxyDevice9* pDevice,
                                                   IDirect3DVertexDeclaration9* pSystem)
    : CProxyChild<IDirect3DVertexDeclaration9>(pDevice, pSystem, "vertex declaration")
{
}

// As with a shader's code, a null pElements asks only for the count, which Direct3D gives with the
// end marker included.
HRESULT STDMETHODCALLTYPE CProxyVertexDeclaration9::GetDeclaration(D3DVERTEXELEMENT9* pElements,
                                                                   UINT* puCount)
{
    if (!IsAlive("GetDeclaration"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("GetDeclaration", system->GetDeclaration(pElements, puCount));
}

CProxyStateBlock9::CProxyStateBlock9(CProxyDevice9* pDevice, IDirect3DStateBlock9* pSystem)
    : CProxyChild<IDirect3DStateBlock9>(pDevice, pSystem, "state block")
{
}

HRESULT STDMETHODCALLTYPE CProxyStateBlock9::Capture()
{
    if (!IsAlive("Capture"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("Capture", system->Capture());
}

HRESULT STDMETHODCALLTYPE CProxyStateBlock9::Apply()
{
    if (!IsAlive("Apply"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("Apply", system->Apply());
}

CProxyQuery9::CProxyQuery9(CProxyDevice9* pDevice, IDirect3DQuery9* pSystem)
    : CProxyChild<IDirect3DQuery9>(pDevice, pSystem, "query")
{
}

D3DQUERYTYPE STDMETHODCALLTYPE CProxyQuery9::GetType()
{
    if (!IsAlive("GetType"))
    {
        // The return type has no room for an error code. 0 is no D3DQUERYTYPE value, so a caller
        // can tell it from a real type.
        return static_cast<D3DQUERYTYPE>(0);
    }
    return system->GetType();
}

DWORD STDMETHODCALLTYPE CProxyQuery9::GetDataSize()
{
    if (!IsAlive("GetDataSize"))
    {
        return 0;
    }
    return system->GetDataSize();
}

HRESULT STDMETHODCALLTYPE CProxyQuery9::Issue(DWORD dwIssueFlags)
{
    if (!IsAlive("Issue"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("Issue", system->Issue(dwIssueFlags));
}

HRESULT STDMETHODCALLTYPE CProxyQuery9::GetData(void* pData, DWORD dwSize, DWORD dwGetDataFlags)
{
    if (!IsAlive("GetData"))
    {
        return D3DERR_INVALIDCALL;
    }
    // While the result is pending, Direct3D answers S_FALSE, which SUCCEEDED accepts. A polling
    // caller must compare with S_OK.
    return Checked("GetData", system->GetData(pData, dwSize, dwGetDataFlags));
}
