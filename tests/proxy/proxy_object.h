// What all of the proxy's wrappers share: a reference count of their own,
// the system object released when the program's count reaches zero, and a
// life after that release, in which every call is recorded as one Windows
// would reject instead of reaching a released system object.
#pragma once

#include <windows.h>

#include "tests/proxy/proxy_log.h"

template <class Interface> class CProxyObject : public Interface
{
public:
    int Number() const { return number; }
    LONG References() const { return refs; }
    // What the system object's last Release returned; -1 while it lives.
    LONG SystemReferences() const { return systemRefs; }

    // The references the system object has now, for the report written at
    // exit: counted by the system itself while the proxy or an object it
    // handed out holds it; once neither does, what it had left at its last
    // release besides them (0: it is gone). The program's releases after
    // that one count, not those it made before.
    LONG SystemReferencesNow()
    {
        if (HoldsSystemObject())
        {
            system->AddRef();
            return static_cast<LONG>(system->Release());
        }
        return systemRefs < 0 ? 0 : HeldElsewhereAfterRelease();
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override
    {
        if (!ppvObject)
        {
            return E_POINTER;
        }
        *ppvObject = NULL;
        if (!IsAlive("QueryInterface"))
        {
            return E_NOINTERFACE;
        }
        // Only the interface wrapped and its bases: an object made by
        // Direct3DCreate9 is no IDirect3D9Ex on Windows either.
        if (IsEqualGUID(riid, __uuidof(IUnknown)) || Implements(riid))
        {
            AddRef();
            *ppvObject = static_cast<Interface*>(this);
            return S_OK;
        }
        return E_NOINTERFACE;
    }

    ULONG STDMETHODCALLTYPE AddRef() override
    {
        if (!IsAlive("AddRef"))
        {
            return 0;
        }
        return static_cast<ULONG>(InterlockedIncrement(&refs));
    }

    ULONG STDMETHODCALLTYPE Release() override
    {
        if (!IsAlive("Release"))
        {
            return 0;
        }
        LONG nLeft = InterlockedDecrement(&refs);
        if (nLeft > 0)
        {
            return static_cast<ULONG>(nLeft);
        }
        // What the system object still counts is what the program would see
        // without the proxy: a resource it leaked keeps the object alive.
        systemRefs = static_cast<LONG>(system->Release());
        AfterSystemRelease();
        return static_cast<ULONG>(systemRefs);
    }

protected:
    // strKind names the object in the report, followed by its number.
    CProxyObject(Interface* pSystem, const char* strKind, int nNumber)
        : system(pSystem), kind(strKind), number(nNumber)
    {
    }

    // Runs once the system object has been released.
    virtual void AfterSystemRelease() {}

    // Whether the system object is alive because the proxy holds it.
    virtual bool HoldsSystemObject() const { return refs > 0; }
    // What holds the system object once the proxy has let it go: what its
    // last Release returned, when nothing else of the proxy's held it.
    virtual LONG HeldElsewhereAfterRelease() const { return systemRefs; }

    // The interfaces QueryInterface answers besides IUnknown.
    virtual bool Implements(REFIID riid) const { return IsEqualGUID(riid, __uuidof(Interface)) != 0; }

    // The system object went with another (a texture's level with its
    // texture): from now on calls are recorded as after a release.
    void MarkReleased() { refs = 0; }

    // A released wrapper stands for a system object again, with the one
    // reference the program now holds.
    void TakeSystemObject(Interface* pSystem)
    {
        system = pSystem;
        refs = 1;
        systemRefs = -1;
    }

    // False, with the call recorded, once the program has released the object.
    bool IsAlive(const char* strMethod)
    {
        if (refs > 0)
        {
            return true;
        }
        RecordRejectedCall("%s %d: %s after its release", kind, number, strMethod);
        return false;
    }

    // The system's result; a call the system rejects is recorded.
    HRESULT Checked(const char* strMethod, HRESULT hr)
    {
        if (hr == D3DERR_INVALIDCALL)
        {
            RecordRejectedCall("%s %d: %s rejected by the system (D3DERR_INVALIDCALL)", kind, number,
                               strMethod);
        }
        return hr;
    }

    Interface* system;
    const char* kind;
    int number;

private:
    LONG refs = 1;
    LONG systemRefs = -1;
};
