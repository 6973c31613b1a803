// PLACEHOLDER until the scene lands.
#include "scene/my_application.h"

CMyD3DApplication::CMyD3DApplication()
{
    windowTitle = "Tessaly: Texture Generator ";
    wantDepthBuffer = TRUE;
    startWidth = 800;
    startHeight = 600;
}
