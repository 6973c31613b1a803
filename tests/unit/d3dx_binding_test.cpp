// The run-time binding of d3dx9_43.dll: each slot of the table holds the
// export of its own name, and a binding that fails changes nothing.
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>

#include "framework/d3dx_binding.h"
#include "framework/error_codes.h"
#include "tests/support/scoped_platform_seams.h"

namespace
{

// Pairs an export's name with the pointer its table slot held when the list was built.
struct BoundExport
{
    const char* name;
    void (*bound)();
};

// Casts any function pointer to one common type, so slots with different signatures can share a
// list and be compared with GetProcAddress. The result serves for comparison; calling through it
// would use the wrong signature.
template <class F> void (*Generic(F pFunction))()
{
    return reinterpret_cast<void (*)()>(pFunction);
}

// Reads g_d3dx at the time of the call, so pointers are those of the latest binding; a list built
// before BindD3DX would show the earlier contents. The order here is also the order in which the
// first test expects the exports to be asked for.
std::vector<BoundExport> BoundExports()
{
    return {
        {"D3DXAssembleShader", Generic(g_d3dx.assembleShader)},
    };
}

} // namespace

TEST(D3DXBinding, EverySlotHoldsTheLibrarysExportOfItsName)
{
    ScopedPlatformSeams seams;
    ASSERT_EQ(S_OK, BindD3DX());

    EXPECT_EQ(seams.loadedLibraries, std::vector<std::string>{"d3dx9_43.dll"});
    ASSERT_NE(nullptr, g_d3dx.module);
    EXPECT_EQ(GetModuleHandleA("d3dx9_43.dll"), g_d3dx.module);
    std::vector<std::string> names;
    for (const BoundExport& entry : BoundExports())
    {
        SCOPED_TRACE(entry.name);
        EXPECT_NE(nullptr, entry.bound);
        EXPECT_EQ(Generic(GetProcAddress(g_d3dx.module, entry.name)), entry.bound);
        names.push_back(entry.name);
    }
    EXPECT_EQ(seams.askedExports, names) << "every function the program calls, each asked for once";
}

TEST(D3DXBinding, AMissingLibraryOrExportFailsAndLeavesTheTableAsItWas)
{
    std::vector<std::string> missingExports;
    for (const BoundExport& entry : BoundExports())
    {
        missingExports.push_back(entry.name);
    }
    // A byte copy taken before any failing attempt; comparing the whole struct also catches a
    // module handle or a single slot changed by a partial binding.
    const D3DXFunctions bound = g_d3dx;
    // The library missing, then each export in turn.
    missingExports.insert(missingExports.begin(), "");
    for (const std::string& strMissingExport : missingExports)
    {
        SCOPED_TRACE(strMissingExport.empty() ? "no library" : strMissingExport);
        ScopedPlatformSeams seams;
        seams.missingLibrary = strMissingExport.empty() ? "d3dx9_43.dll" : "";
        seams.missingExport = strMissingExport;

        EXPECT_EQ(FW_E_DIRECT3D_UNAVAILABLE, BindD3DX());

        EXPECT_EQ(0, memcmp(&g_d3dx, &bound, sizeof(bound)));
        if (strMissingExport.empty())
        {
            // Without a module there is nothing to look exports up in, so the binding must stop
            // first.
            EXPECT_TRUE(seams.askedExports.empty());
        }
    }
}
