// The scene brought up on Wine's real Direct3D 9 as the program brings it
// up, for the device tests that set its settings from the processor model's
// and read its passes back.
#pragma once

#include <gtest/gtest.h>

#include "app/my_application.h"
#include "tests/device/noise_program_model.h"
#include "tests/support/device/real_device.h"

class SceneOnDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(real.Create());
        app.device = real.device;
        app.direct3D = real.direct3D;
        app.backBufferDesc.Width = 256;
        app.backBufferDesc.Height = 256;
        ASSERT_EQ(S_OK, app.PrepareApp());
        ASSERT_EQ(S_OK, app.BuildDeviceResources());
        ASSERT_EQ(S_OK, app.BuildVolatileResources());
    }

    void TearDown() override
    {
        app.FreeVolatileResources();
        app.FreeDeviceResources();
        app.FinishApp();
        app.device = NULL;
        app.direct3D = NULL;
    }

    // The model's settings as the scene's, seamless off, due for a new image.
    void Apply(const noise_model::Settings& settings)
    {
        for (int k = 0; k < 9; k++)
        {
            app.settings.octaveEnabled[k] = settings.octaveEnabled[k];
        }
        for (int axis = 0; axis < 3; axis++)
        {
            app.settings.noiseOffset[axis] = settings.offset[axis];
        }
        app.settings.noiseScale = settings.scale;
        app.settings.lacunarity = settings.lacunarity;
        app.settings.seamless = false;
        app.regenerateTexture = true;
    }

    RealDevice real;
    CMyD3DApplication app;
};
