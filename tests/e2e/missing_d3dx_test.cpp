// The built program on a machine that never had the DirectX End-User
// Runtime: Wine hides d3dx9_43.dll as Windows would lack it
// (WINEDLLOVERRIDES=d3dx9_43=d, set by ctest).
#include "tests/e2e/d3dx_box.h"

TEST(MissingD3DX, TheProgramSaysDirect3DCannotBeUsedAndEndsWithCodeZero)
{
    if (!e2e::RunsUnderWine())
    {
        GTEST_SKIP() << "only Wine can hide a library the system has";
    }
    ASSERT_TRUE(e2e::HasDllOverride("d3dx9_43=d"));

    e2e::CProgramUnderTest program;
    ASSERT_TRUE(program.Launch());
    e2e::ExpectUnavailableBoxThenCleanEnd(program);
}
