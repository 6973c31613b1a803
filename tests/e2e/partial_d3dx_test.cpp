// A copy of the program beside a d3dx9_43.dll that loads but lacks some of
// the functions the program calls (tests/stand_in), which the loader takes
// before the system's (WINEDLLOVERRIDES=d3dx9_43=n,b under Wine, set by
// ctest): the program turns the library down, never calling into it.
#include "tests/e2e/d3dx_box.h"

#ifndef TESSALY_PARTIAL_D3DX_PATH
#define TESSALY_PARTIAL_D3DX_PATH ""
#endif

namespace
{

// A folder of this test's own with a copy of the program and the stand-in
// beside it; returns the copy's path, or an empty string.
std::string CopyBesideStandIn()
{
    const std::string strProgram = e2e::WindowsPath(E2E_BUILT_PROGRAM);
    const std::string strFolder = strProgram.substr(0, strProgram.find_last_of('\\')) + "\\e2e_partial_d3dx";
    const std::string strCopy = strFolder + "\\tessaly.exe";
    CreateDirectoryA(strFolder.c_str(), NULL);
    const bool bCopied = CopyFileA(strProgram.c_str(), strCopy.c_str(), FALSE) &&
                         CopyFileA(e2e::WindowsPath(TESSALY_PARTIAL_D3DX_PATH).c_str(),
                                   (strFolder + "\\d3dx9_43.dll").c_str(), FALSE);
    return bCopied ? strCopy : std::string();
}

} // namespace

TEST(PartialD3DX, TheProgramSaysDirect3DCannotBeUsedAndEndsWithCodeZero)
{
    if (e2e::RunsUnderWine())
    {
        ASSERT_TRUE(e2e::HasDllOverride("d3dx9_43=n,b"));
    }
    const std::string strCopy = CopyBesideStandIn();
    ASSERT_FALSE(strCopy.empty()) << "cannot copy the program and the stand-in library";

    e2e::CProgramUnderTest program;
    ASSERT_TRUE(program.Launch(strCopy.c_str()));
    e2e::ExpectUnavailableBoxThenCleanEnd(program);
}
