// PLACEHOLDER until the scene lands.
#pragma once

#include "framework/d3d_application.h"

class CMyD3DApplication : public CD3DApplication
{
public:
    CMyD3DApplication();
};

extern CMyD3DApplication theApplication;
