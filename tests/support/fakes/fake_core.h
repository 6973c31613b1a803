// Bookkeeping shared by every fake: the ordered call log, the registry of
// live fake objects and the table of injected failures.
#pragma once

#include <d3d9.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// One recorded call. Numeric arguments (integers, enums, floats, and the
// contents of matrices and constant arrays) go into args in call order;
// interface pointers handed to the call go into objects.
struct FakeCall
{
    std::string kind;             // "Direct3D", "Device", "Surface", "Texture", "App", "Platform", ...
    std::string name;             // the method name, e.g. "SetRenderState"
    const void* target = nullptr; // the interface the call was made on
    std::vector<double> args;
    std::vector<const void*> objects;
    std::string text;      // a message box's text
    HRESULT result = S_OK; // the code the call returned (HRESULT methods)
};

class FakeCallLog
{
public:
    std::vector<FakeCall> calls;
    // Runs for every call as it is recorded, before the fake acts on it;
    // not for "Release" entries.
    std::function<void(const FakeCall&)> onCall;

    void Clear() { calls.clear(); }
    void Add(const FakeCall& call);

    // Names in call order; only those of one kind when kind is given.
    std::vector<std::string> Names(const char* kind = nullptr) const;
    // Names in call order, keeping only the names listed.
    std::vector<std::string> NamesAmong(const std::vector<std::string>& names) const;
    int Count(const char* name) const;
    int Count(const char* name, const std::vector<double>& argsPrefix) const;
    std::vector<FakeCall> Calls(const char* name) const;
    // The last call of that name, or NULL.
    const FakeCall* Last(const char* name) const;
    // Position of the first call of that name (whose args start with
    // argsPrefix) at or after from; -1 when there is none.
    int IndexOf(const char* name, size_t from = 0) const;
    int IndexOf(const char* name, const std::vector<double>& argsPrefix, size_t from = 0) const;
    bool Contains(const char* name, const std::vector<double>& argsPrefix = {}) const;
    // One line per call, for failure messages.
    std::string Dump() const;
};

// The one log every fake and the recording application write into.
FakeCallLog& FakeLog();

// Makes calls named name fail with hr: the occurrence-th matching call
// (1-based) or, with occurrence 0, every matching call. With a target only
// calls made on that interface count.
void FailCall(const char* name, HRESULT hr, int occurrence = 0, const void* target = nullptr);
void ClearFailures();
// The injected result for this call, or S_OK; counts the call.
HRESULT InjectedResult(const char* name, const void* target);

// Reference counting and registration common to every fake.
class FakeObject
{
public:
    FakeObject(const char* kind, const void* iface, bool counted = true);
    virtual ~FakeObject();
    FakeObject(const FakeObject&) = delete;
    FakeObject& operator=(const FakeObject&) = delete;

    const char* kind;
    const void* iface; // the interface pointer code sees
    int id;
    LONG refs = 1;
    // Counted objects appear in LiveCount and Leaks; parts owned by another
    // fake (a texture's level surfaces) are not.
    bool counted;

    ULONG AddRefImpl();
    // Logs "Release" with the count that remains (AddRef is not logged).
    ULONG ReleaseImpl();
    void LogRelease();
    virtual bool IsReleased() const { return refs <= 0; }
    std::string Label() const; // "Texture#7"

    // Logs the call and returns the injected failure, or S_OK.
    HRESULT Note(const char* name, std::vector<double> args = {}, std::vector<const void*> objects = {});
    // Stores hr as the result of this object's last logged call and returns it.
    HRESULT Result(HRESULT hr);

    // The shapes most Get methods share. Each logs the call and returns an
    // injected failure before it reads anything; a NULL out pointer is then
    // refused with D3DERR_INVALIDCALL.
    // Copies what read() gives into *pOut.
    template <class T, class Read>
    HRESULT NoteThenCopyOut(const char* name, std::vector<double> args, T* pOut, Read read);
    // Hands out what read() gives, with a reference for the caller; NULL is
    // handed out as it is.
    template <class T, class Read>
    HRESULT NoteThenHandOut(const char* name, std::vector<double> args, T** ppOut, Read read);
    // GetDevice and GetDirect3D: the owner with a reference for the caller;
    // without an owner the call is refused too.
    template <class T, class Owner> HRESULT NoteThenHandOutOwner(const char* name, Owner* pOwner, T** ppOut);
    // Fills bytes of the caller's buffer with zeros when there is one; a NULL
    // buffer is accepted.
    HRESULT NoteThenZero(const char* name, std::vector<double> args, void* pOut, size_t bytes);

protected:
    // Runs when the count reaches zero: release what this object holds.
    virtual void OnFinalRelease() {}
};

class FakeRegistry
{
public:
    // Counted fakes whose reference count is above zero.
    static int LiveCount();
    // "Texture#7 (2 refs)" for every live counted fake.
    static std::vector<std::string> Leaks();
    // Misuse seen: calls on released objects, releases past zero.
    static std::vector<std::string> Errors();
    static void AddError(const std::string& strError);
    // Finds the fake behind an interface pointer; NULL for anything else.
    static FakeObject* Find(const void* iface);
    // Frees released fakes and forgets the live ones (left alive, so code
    // still holding them does not crash).
    static void Reset();

    static void Add(FakeObject* pObject);
    static void Remove(FakeObject* pObject);
};

template <class T, class Read>
HRESULT FakeObject::NoteThenCopyOut(const char* name, std::vector<double> args, T* pOut, Read read)
{
    if (HRESULT hr = Note(name, std::move(args)); FAILED(hr))
    {
        return hr;
    }
    if (!pOut)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    *pOut = read();
    return D3D_OK;
}

template <class T, class Read>
HRESULT FakeObject::NoteThenHandOut(const char* name, std::vector<double> args, T** ppOut, Read read)
{
    if (HRESULT hr = Note(name, std::move(args)); FAILED(hr))
    {
        return hr;
    }
    if (!ppOut)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    *ppOut = read();
    if (*ppOut)
    {
        (*ppOut)->AddRef();
    }
    return D3D_OK;
}

template <class T, class Owner>
HRESULT FakeObject::NoteThenHandOutOwner(const char* name, Owner* pOwner, T** ppOut)
{
    if (HRESULT hr = Note(name); FAILED(hr))
    {
        return hr;
    }
    if (!ppOut || !pOwner)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    pOwner->AddRef();
    *ppOut = pOwner;
    return D3D_OK;
}

template <class T> T* AsFake(const void* iface)
{
    return dynamic_cast<T*>(FakeRegistry::Find(iface));
}

// Clears the log, the failures and the registry: call at the start of a test.
void ResetFakes();
