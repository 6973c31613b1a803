// The noise renderer's own promises on the fakes: its device objects go as
// one, each once and in their order, and the screen's picture stays locked
// only while a regeneration reads it.
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

#include "render/noise_renderer.h"
#include "tests/unit/fake_scene_fixture.h"

namespace
{

class NoiseRendererTest : public SceneOnFakeDeviceTest
{
};

TEST_F(NoiseRendererTest, FreeingReleasesEveryObjectOnceInItsOrder)
{
    BringUp();
    ASSERT_EQ(S_OK, app.renderer.CreateNoiseHeightObjects(D3DFMT_A32B32G32R32F, 64));
    const NoiseDeviceObjects made = app.renderer.Objects();
    const std::vector<const void*> owned = {
        made.noiseShader,     made.colourShader,     made.noiseRenderer,   made.sceneDeclaration,
        made.sceneGridBuffer, made.noiseDeclaration, made.noiseGridBuffer, made.noiseTarget,
        made.noiseTexture,    made.heights.renderer, made.heights.target,  made.heights.readback};
    for (const void* pObject : owned)
    {
        ASSERT_NE(nullptr, pObject);
    }
    FakeLog().Clear();
    EXPECT_EQ(S_OK, app.renderer.FreeVolatileResources());
    EXPECT_EQ(S_OK, app.renderer.FreeVolatileResources());

    EXPECT_EQ(owned, ReleasedAmong(owned));
    const NoiseDeviceObjects& left = app.renderer.Objects();
    const void* fields[] = {left.noiseShader,      left.colourShader,    left.noiseRenderer,
                            left.sceneDeclaration, left.sceneGridBuffer, left.noiseDeclaration,
                            left.noiseGridBuffer,  left.noiseTarget,     left.noiseTexture,
                            left.heights.renderer, left.heights.target,  left.heights.readback};
    for (const void* pField : fields)
    {
        EXPECT_EQ(nullptr, pField);
    }
    EXPECT_EQ(0u, left.heights.size);
}

TEST_F(NoiseRendererTest, TheScreenPictureIsLockedOnlyUntilItIsReleased)
{
    BringUp();
    for (bool bSeamless : {false, true})
    {
        SCOPED_TRACE(bSeamless ? "seamless" : "plain");
        SceneSettings settings = app.settings;
        settings.seamless = bSeamless;
        ScreenImage image = {};
        ASSERT_TRUE(app.renderer.DrawScreenImage(settings, &image));
        EXPECT_NE(nullptr, image.pTexels);
        // A seamless picture is blended in memory, the target let go after
        // each of its passes.
        EXPECT_EQ(!bSeamless, Target()->locked);
        FakeLog().Clear();
        app.renderer.ReleaseScreenImage();
        app.renderer.ReleaseScreenImage();
        EXPECT_FALSE(Target()->locked);
        EXPECT_EQ(bSeamless ? 0 : 1, FakeLog().Count("UnlockRect"));
    }
}

} // namespace
