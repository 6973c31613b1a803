#include "tests/support/fakes/fake_core.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

namespace
{

struct FailureRule
{
    std::string name;
    HRESULT hr;
    int occurrence;
    const void* target;
    int seen;
};

std::vector<FailureRule>& Rules()
{
    static std::vector<FailureRule> rules;
    return rules;
}

struct RegistryState
{
    std::vector<FakeObject*> objects; // in creation order
    std::map<const void*, FakeObject*> byInterface;
    std::vector<std::string> errors;
    int nextId = 1;
};

RegistryState& Registry()
{
    static RegistryState state;
    return state;
}

bool StartsWith(const std::vector<double>& args, const std::vector<double>& prefix)
{
    return args.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), args.begin());
}

} // namespace

FakeCallLog& FakeLog()
{
    static FakeCallLog log;
    return log;
}

void FakeCallLog::Add(const FakeCall& call)
{
    calls.push_back(call);
    if (onCall)
    {
        // A copy: the handler may call fakes, which grows the log.
        onCall(call);
    }
}

std::vector<std::string> FakeCallLog::Names(const char* kind) const
{
    std::vector<std::string> names;
    for (const FakeCall& call : calls)
    {
        if (!kind || call.kind == kind)
        {
            names.push_back(call.name);
        }
    }
    return names;
}

std::vector<std::string> FakeCallLog::NamesAmong(const std::vector<std::string>& names) const
{
    std::vector<std::string> kept;
    for (const FakeCall& call : calls)
    {
        if (std::find(names.begin(), names.end(), call.name) != names.end())
        {
            kept.push_back(call.name);
        }
    }
    return kept;
}

int FakeCallLog::Count(const char* name) const
{
    return Count(name, {});
}

int FakeCallLog::Count(const char* name, const std::vector<double>& argsPrefix) const
{
    int count = 0;
    for (const FakeCall& call : calls)
    {
        if (call.name == name && StartsWith(call.args, argsPrefix))
        {
            ++count;
        }
    }
    return count;
}

std::vector<FakeCall> FakeCallLog::Calls(const char* name) const
{
    std::vector<FakeCall> found;
    for (const FakeCall& call : calls)
    {
        if (call.name == name)
        {
            found.push_back(call);
        }
    }
    return found;
}

const FakeCall* FakeCallLog::Last(const char* name) const
{
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
    {
        if (it->name == name)
        {
            return &*it;
        }
    }
    return nullptr;
}

int FakeCallLog::IndexOf(const char* name, size_t from) const
{
    return IndexOf(name, {}, from);
}

int FakeCallLog::IndexOf(const char* name, const std::vector<double>& argsPrefix, size_t from) const
{
    for (size_t i = from; i < calls.size(); ++i)
    {
        if (calls[i].name == name && StartsWith(calls[i].args, argsPrefix))
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool FakeCallLog::Contains(const char* name, const std::vector<double>& argsPrefix) const
{
    return IndexOf(name, argsPrefix) >= 0;
}

std::string FakeCallLog::Dump() const
{
    std::ostringstream out;
    for (size_t i = 0; i < calls.size(); ++i)
    {
        const FakeCall& call = calls[i];
        out << i << ": " << call.kind << "." << call.name << "(";
        for (size_t a = 0; a < call.args.size(); ++a)
        {
            out << (a ? ", " : "") << call.args[a];
        }
        out << ")";
        if (FAILED(call.result))
        {
            char szCode[16];
            snprintf(szCode, sizeof(szCode), "%08lx", static_cast<unsigned long>(call.result));
            out << " -> 0x" << szCode;
        }
        out << "\n";
    }
    return out.str();
}

void FailCall(const char* name, HRESULT hr, int occurrence, const void* target)
{
    Rules().push_back(FailureRule{name, hr, occurrence, target, 0});
}

void ClearFailures()
{
    Rules().clear();
}

HRESULT InjectedResult(const char* name, const void* target)
{
    HRESULT hrResult = S_OK;
    for (FailureRule& rule : Rules())
    {
        if (rule.name != name || (rule.target && rule.target != target))
        {
            continue;
        }
        ++rule.seen;
        if (SUCCEEDED(hrResult) && (rule.occurrence == 0 || rule.occurrence == rule.seen))
        {
            hrResult = rule.hr;
        }
    }
    return hrResult;
}

FakeObject::FakeObject(const char* kindName, const void* pInterface, bool bCounted)
    : kind(kindName), iface(pInterface), id(Registry().nextId++), counted(bCounted)
{
    FakeRegistry::Add(this);
}

FakeObject::~FakeObject()
{
    FakeRegistry::Remove(this);
}

ULONG FakeObject::AddRefImpl()
{
    if (refs <= 0)
    {
        FakeRegistry::AddError("AddRef on released " + Label());
    }
    return static_cast<ULONG>(++refs);
}

ULONG FakeObject::ReleaseImpl()
{
    if (refs <= 0)
    {
        FakeRegistry::AddError("Release past zero on " + Label());
        return 0;
    }
    --refs;
    LogRelease();
    if (refs == 0)
    {
        // Kept as a zombie until ResetFakes, so tests can still inspect it.
        OnFinalRelease();
    }
    return static_cast<ULONG>(refs);
}

void FakeObject::LogRelease()
{
    FakeCall call;
    call.kind = kind;
    call.name = "Release";
    call.target = iface;
    call.args = {double(refs)};
    // Logged for reading afterwards, but not passed to onCall: handlers
    // that watch counts would otherwise run in the middle of a release.
    FakeLog().calls.push_back(call);
}

std::string FakeObject::Label() const
{
    return std::string(kind) + "#" + std::to_string(id);
}

HRESULT FakeObject::Note(const char* name, std::vector<double> args, std::vector<const void*> objects)
{
    if (IsReleased())
    {
        FakeRegistry::AddError(std::string(name) + " on released " + Label());
    }
    FakeCall call;
    call.kind = kind;
    call.name = name;
    call.target = iface;
    call.args = std::move(args);
    call.objects = std::move(objects);
    call.result = InjectedResult(name, iface);
    HRESULT hrResult = call.result;
    FakeLog().Add(call);
    return hrResult;
}

HRESULT FakeObject::NoteThenZero(const char* name, std::vector<double> args, void* pOut, size_t bytes)
{
    if (HRESULT hr = Note(name, std::move(args)); FAILED(hr))
    {
        return hr;
    }
    if (pOut)
    {
        memset(pOut, 0, bytes);
    }
    return D3D_OK;
}

HRESULT FakeObject::Result(HRESULT hr)
{
    std::vector<FakeCall>& calls = FakeLog().calls;
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
    {
        if (it->target == iface)
        {
            it->result = hr;
            break;
        }
    }
    return hr;
}

int FakeRegistry::LiveCount()
{
    return static_cast<int>(Leaks().size());
}

std::vector<std::string> FakeRegistry::Leaks()
{
    std::vector<std::string> leaks;
    for (FakeObject* pObject : Registry().objects)
    {
        if (pObject->counted && pObject->refs > 0)
        {
            leaks.push_back(pObject->Label() + " (" + std::to_string(pObject->refs) + " refs)");
        }
    }
    return leaks;
}

std::vector<std::string> FakeRegistry::Errors()
{
    return Registry().errors;
}

void FakeRegistry::AddError(const std::string& strError)
{
    Registry().errors.push_back(strError);
}

FakeObject* FakeRegistry::Find(const void* iface)
{
    if (!iface)
    {
        return nullptr;
    }
    auto it = Registry().byInterface.find(iface);
    return it == Registry().byInterface.end() ? nullptr : it->second;
}

void FakeRegistry::Add(FakeObject* pObject)
{
    Registry().objects.push_back(pObject);
    Registry().byInterface[pObject->iface] = pObject;
}

void FakeRegistry::Remove(FakeObject* pObject)
{
    RegistryState& state = Registry();
    state.objects.erase(std::remove(state.objects.begin(), state.objects.end(), pObject),
                        state.objects.end());
    auto it = state.byInterface.find(pObject->iface);
    if (it != state.byInterface.end() && it->second == pObject)
    {
        state.byInterface.erase(it);
    }
}

void FakeRegistry::Reset()
{
    RegistryState& state = Registry();
    std::vector<FakeObject*> zombies;
    for (FakeObject* pObject : state.objects)
    {
        if (pObject->counted && pObject->IsReleased())
        {
            zombies.push_back(pObject);
        }
    }
    for (FakeObject* pObject : zombies)
    {
        delete pObject;
    }
    // Live objects stay valid but are no longer tracked.
    state.objects.clear();
    state.byInterface.clear();
    state.errors.clear();
}

void ResetFakes()
{
    FakeLog().Clear();
    FakeLog().onCall = nullptr;
    ClearFailures();
    FakeRegistry::Reset();
}
