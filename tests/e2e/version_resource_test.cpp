// The built program's version resource, read back as Windows' file
// properties read it: the project's version in the numbers and the strings,
// and the other strings of the block.
#include <windows.h>

#include <gtest/gtest.h>
#include <stdio.h>
#include <string>
#include <vector>

#include "tests/support/e2e/e2e_harness.h"

#ifndef TESSALY_PROJECT_VERSION
// Lets the file compile when the build defines no version of its own.
#define TESSALY_PROJECT_VERSION ""
#endif

namespace
{

// Looks a string up under the 040904B0 language and code page alone, so one stored only under
// another pair counts as missing. The placeholder result then makes the caller's comparison fail
// with a readable value.
std::string VersionString(const std::vector<BYTE>& info, const char* strName)
{
    char strQuery[128];
    snprintf(strQuery, sizeof(strQuery), "\\StringFileInfo\\040904B0\\%s", strName);
    void* pValue = NULL;
    UINT uLength = 0;
    if (!VerQueryValueA(info.data(), strQuery, &pValue, &uLength) || !pValue)
    {
        return "(none)";
    }
    // VerQueryValueA returns a pointer into info's buffer, so the text is copied out to outlive
    // it.
    return std::string(static_cast<const char*>(pValue));
}

} // namespace

TEST(VersionResource, CarriesTheProjectVersionInItsNumbersAndStrings)
{
    unsigned uMajor = 0, uMinor = 0, uPatch = 0;
    ASSERT_EQ(3, sscanf(TESSALY_PROJECT_VERSION, "%u.%u.%u", &uMajor, &uMinor, &uPatch))
        << "the project's version \"" << TESSALY_PROJECT_VERSION << "\"";
    char strVersion[64];
    snprintf(strVersion, sizeof(strVersion), "%u.%u.%u.0", uMajor, uMinor, uPatch);

    const std::string strProgram = e2e::WindowsPath(E2E_BUILT_PROGRAM);
    DWORD dwHandle = 0;
    const DWORD dwSize = GetFileVersionInfoSizeA(strProgram.c_str(), &dwHandle);
    ASSERT_GT(dwSize, 0u) << strProgram << " has no version resource";
    std::vector<BYTE> info(dwSize);
    ASSERT_TRUE(GetFileVersionInfoA(strProgram.c_str(), 0, dwSize, info.data()));

    // The root query yields the fixed block inside info, which must stay alive and unresized while
    // pFixed is used.
    VS_FIXEDFILEINFO* pFixed = NULL;
    UINT uLength = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&pFixed), &uLength));
    ASSERT_GE(uLength, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(VS_FFI_SIGNATURE, pFixed->dwSignature);
    // MAKELONG takes the low word first, so 1.2.3 gives 0x00010002 here and 0x00030000 in the
    // lower half, whose low word is the fourth number, 0.
    const DWORD dwMostSignificant = MAKELONG(uMinor, uMajor);
    const DWORD dwLeastSignificant = MAKELONG(0, uPatch);
    EXPECT_EQ(dwMostSignificant, pFixed->dwFileVersionMS);
    EXPECT_EQ(dwLeastSignificant, pFixed->dwFileVersionLS);
    EXPECT_EQ(dwMostSignificant, pFixed->dwProductVersionMS);
    EXPECT_EQ(dwLeastSignificant, pFixed->dwProductVersionLS);
    EXPECT_EQ(static_cast<DWORD>(VFT_APP), pFixed->dwFileType);

    struct ExpectedString
    {
        const char* name;
        std::string value;
    };
    const ExpectedString strings[] = {
        {"FileVersion", strVersion}, {"ProductVersion", strVersion},
        {"CompanyName", "Tessaly"},  {"FileDescription", "Tessaly: Texture Generator"},
        {"InternalName", "tessaly"}, {"OriginalFilename", "tessaly.exe"},
        {"ProductName", "Tessaly"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every wrong string by
    // name.
    for (const ExpectedString& expected : strings)
    {
        EXPECT_EQ(expected.value, VersionString(info, expected.name)) << expected.name;
    }
}
