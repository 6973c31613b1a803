// The GUI entry point: start the one application object and run its loop.
#include "scene/my_application.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int)
{
    if (FAILED(theApplication.Startup(hInstance)))
    {
        return 0;
    }
    return theApplication.RunMessageLoop();
}
