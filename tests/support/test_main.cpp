// The test programs' entry point. The program binds D3DX in its start-up;
// most tests run the scene's code without one, so the binding is made here
// first, from the same library the program uses.
#include <gmock/gmock.h>
#include <stdio.h>

#include "framework/d3dx_binding.h"

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    if (FAILED(BindD3DX()))
    {
        fprintf(stderr, "%s cannot be bound; no test can run the scene's code\n", D3DX_LIBRARY_NAME);
        return 1;
    }
    return RUN_ALL_TESTS();
}
