// The program's render-to-surface object on the fake device: what a scene
// into a surface changes and what its end puts back, the references it
// holds in between, and a device left exactly as it was by every failure.
#include <d3d9.h>

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "d3dx/render_to_surface.h"
#include "tests/support/fakes/fake_d3d9.h"

namespace
{

// Differs from both sides of the 320x240 back buffer, so the two can't be mistaken for each other.
const UINT TARGET_SIZE = 128;

// What the object may touch on the device, and the references that show
// whether it still holds a surface.
struct DeviceTargetsSnapshot
{
    // The pointers are only compared. No reference is taken for them, as that would change the
    // very counts recorded below.
    IDirect3DSurface9* renderTarget;
    IDirect3DSurface9* depthStencil;
    D3DVIEWPORT9 viewport;
    bool inScene;
    LONG backBufferRefs;
    LONG depthStencilRefs;
    LONG targetRefs;
    LONG deviceRefs;
};

// Exact comparison of the floats is fine here, since depth ranges are handed through and not
// computed. Being in the unnamed namespace, the operator is not found from inside gtest's own
// templates, so the tests compare within EXPECT_TRUE and not with EXPECT_EQ.
bool operator==(const D3DVIEWPORT9& a, const D3DVIEWPORT9& b)
{
    return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height && a.MinZ == b.MinZ &&
           a.MaxZ == b.MaxZ;
}

// The four counts at the end stand in the order back buffer, depth-stencil surface, target,
// device.
std::string Describe(const DeviceTargetsSnapshot& s)
{
    return testing::PrintToString(s.renderTarget) + " " + testing::PrintToString(s.depthStencil) +
           " viewport " + std::to_string(s.viewport.X) + "," + std::to_string(s.viewport.Y) + " " +
           std::to_string(s.viewport.Width) + "x" + std::to_string(s.viewport.Height) + " z " +
           std::to_string(s.viewport.MinZ) + ".." + std::to_string(s.viewport.MaxZ) +
           (s.inScene ? " in scene" : "") + " refs " + std::to_string(s.backBufferRefs) + "/" +
           std::to_string(s.depthStencilRefs) + "/" + std::to_string(s.targetRefs) + "/" +
           std::to_string(s.deviceRefs);
}

// Returns an AssertionResult and not a bool, so that a failed EXPECT_TRUE prints both states in
// full. A field added to the snapshot has to be added here and in Describe as well, or a
// difference in it goes unnoticed.
testing::AssertionResult SameTargets(const DeviceTargetsSnapshot& now, const DeviceTargetsSnapshot& before)
{
    if (now.renderTarget == before.renderTarget && now.depthStencil == before.depthStencil &&
        now.viewport == before.viewport && now.inScene == before.inScene &&
        now.backBufferRefs == before.backBufferRefs && now.depthStencilRefs == before.depthStencilRefs &&
        now.targetRefs == before.targetRefs && now.deviceRefs == before.deviceRefs)
    {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "now " << Describe(now) << "\nbefore " << Describe(before);
}

// Gives each test a device with a depth-stencil surface, a target and a renderer that fits the
// target. The test starts with an empty call log, and TearDown demands that the last references
// really are the last.
class RenderToSurfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetFakes();
        pDirect3D = new FakeDirect3D9();
        MakeDevice(TRUE);
    }

    void TearDown() override
    {
        // A failure still set up by a test must not strike during the releases.
        ClearFailures();
        // The renderer goes first because it holds a reference to the device, whose own Release
        // would otherwise not return 0. It is null if its creation was never reached.
        if (pRenderer)
        {
            EXPECT_EQ(0u, pRenderer->Release());
        }
        EXPECT_EQ(0u, pTarget->Release());
        EXPECT_EQ(0u, pDevice->Release());
        EXPECT_EQ(0u, pDirect3D->Release());
        // Read only after the releases, when whatever is still registered is a leak.
        EXPECT_EQ(std::vector<std::string>{}, FakeRegistry::Leaks());
        EXPECT_EQ(std::vector<std::string>{}, FakeRegistry::Errors());
        ResetFakes();
    }

    // Overwrites the pointers to device, target and renderer, so a test that calls it again must
    // release the old ones first. An ASSERT failing in here leaves only this function; the caller
    // runs on.
    void MakeDevice(BOOL bDepthStencil)
    {
        D3DPRESENT_PARAMETERS params = FakeWindowedParams(320, 240);
        params.EnableAutoDepthStencil = bDepthStencil;
        params.AutoDepthStencilFormat = D3DFMT_D16;
        params.hDeviceWindow = GetDesktopWindow();
        IDirect3DDevice9* pNewDevice = nullptr;
        ASSERT_EQ(D3D_OK, pDirect3D->CreateDevice(0, D3DDEVTYPE_HAL, NULL,
                                                  D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &pNewDevice));
        // The same device by its fake type, which gives the tests its fields. There is one
        // reference, and TearDown gives it up through this pointer.
        pDevice = pDirect3D->LastDevice();
        ASSERT_EQ(D3D_OK, pDevice->CreateRenderTarget(TARGET_SIZE, TARGET_SIZE, D3DFMT_A8R8G8B8,
                                                      D3DMULTISAMPLE_NONE, 0, TRUE, &pTarget, NULL));
        // A viewport of the back buffer's that no target change would give.
        const D3DVIEWPORT9 viewport = {10, 20, 300, 200, 0.25f, 0.75f};
        // It lies within the back buffer: 10 + 300 is 310 of 320, 20 + 200 is 220 of 240. Direct3D
        // 9 resets the viewport to the whole surface on SetRenderTarget, so putting back the
        // target alone would not bring these numbers back.
        ASSERT_EQ(D3D_OK, pDevice->SetViewport(&viewport));
        ASSERT_EQ(D3D_OK,
                  CreateRenderToSurface(pDevice, TARGET_SIZE, TARGET_SIZE, D3DFMT_A8R8G8B8, &pRenderer));
        // The calls made for setting up must not show up in what a test counts.
        FakeLog().Clear();
    }

    // Reads the fake's fields instead of calling its getters, which would add references and
    // entries in the log. A device made without a depth-stencil surface counts 0 references for
    // it.
    DeviceTargetsSnapshot Snapshot() const
    {
        return {pDevice->renderTargets[0],
                pDevice->depthStencil,
                pDevice->viewport,
                pDevice->inScene,
                pDevice->backBuffer->refs,
                pDevice->autoDepthStencil ? pDevice->autoDepthStencil->refs : 0,
                AsFake<FakeSurface9>(pTarget)->refs,
                pDevice->refs};
    }

    FakeDirect3D9* pDirect3D = nullptr;
    FakeDevice9* pDevice = nullptr;
    IDirect3DSurface9* pTarget = nullptr;
    IRenderToSurface* pRenderer = nullptr;
};

} // namespace

TEST_F(RenderToSurfaceTest, ASceneGoesIntoTheWholeSurfaceWithoutDepthAndItsEndPutsTheDeviceBack)
{
    const DeviceTargetsSnapshot before = Snapshot();

    ASSERT_EQ(D3D_OK, pRenderer->BeginScene(pTarget, NULL));
    EXPECT_EQ(pTarget, pDevice->renderTargets[0]);
    EXPECT_EQ(nullptr, pDevice->depthStencil);
    EXPECT_TRUE(pDevice->viewport == (D3DVIEWPORT9{0, 0, TARGET_SIZE, TARGET_SIZE, 0.0f, 1.0f}));
    EXPECT_TRUE(pDevice->inScene);
    // What it will put back, it holds meanwhile.
    EXPECT_EQ(before.backBufferRefs + 1, pDevice->backBuffer->refs);
    // The device itself lets go of this surface when none is set, so the renderer's own reference
    // is what keeps it for the way back.
    EXPECT_EQ(before.depthStencilRefs + 1, pDevice->autoDepthStencil->refs);
    // The order matters: all three old values are read before the first is changed, since
    // SetRenderTarget would already have replaced the viewport.
    EXPECT_EQ(
        std::vector<std::string>({"GetRenderTarget", "GetDepthStencilSurface", "GetViewport",
                                  "SetRenderTarget", "SetDepthStencilSurface", "SetViewport", "BeginScene"}),
        FakeLog().NamesAmong({"GetRenderTarget", "GetDepthStencilSurface", "GetViewport", "SetRenderTarget",
                              "SetDepthStencilSurface", "SetViewport", "BeginScene"}));

    FakeLog().Clear();
    ASSERT_EQ(D3D_OK, pRenderer->EndScene());
    EXPECT_TRUE(SameTargets(Snapshot(), before));
    // The viewport comes after the target for the same reason: set earlier, it would be lost
    // again.
    EXPECT_EQ(
        std::vector<std::string>({"EndScene", "SetRenderTarget", "SetDepthStencilSurface", "SetViewport"}),
        FakeLog().NamesAmong({"EndScene", "SetRenderTarget", "SetDepthStencilSurface", "SetViewport"}));

    // And once more: nothing of the first scene is left over.
    ASSERT_EQ(D3D_OK, pRenderer->BeginScene(pTarget, NULL));
    ASSERT_EQ(D3D_OK, pRenderer->EndScene());
    EXPECT_TRUE(SameTargets(Snapshot(), before));
}

TEST_F(RenderToSurfaceTest, AViewportGivenIsUsedAndOneBeyondTheSurfaceIsRefused)
{
    const DeviceTargetsSnapshot before = Snapshot();
    // Ends exactly on the lower edge, 16 + 112 = 128, which still counts as inside.
    const D3DVIEWPORT9 inside = {8, 16, 32, 112, 0.1f, 0.9f};
    ASSERT_EQ(D3D_OK, pRenderer->BeginScene(pTarget, &inside));
    EXPECT_TRUE(pDevice->viewport == inside);
    ASSERT_EQ(D3D_OK, pRenderer->EndScene());
    EXPECT_TRUE(SameTargets(Snapshot(), before));

    // One too wide; one moved down so that 1 + 128 is 129; an empty one that starts past the edge;
    // and one whose sum wraps: 1 + 0xFFFFFFFF is 0 in 32 bits, so a check that merely adds X and
    // Width would let it through.
    const D3DVIEWPORT9 beyond[] = {
        {0, 0, TARGET_SIZE + 1, TARGET_SIZE, 0.0f, 1.0f},
        {0, 1, TARGET_SIZE, TARGET_SIZE, 0.0f, 1.0f},
        {TARGET_SIZE + 1, 0, 0, 0, 0.0f, 1.0f},
        {1, 0, 0xFFFFFFFFu, 1, 0.0f, 1.0f},
    };
    for (const D3DVIEWPORT9& viewport : beyond)
    {
        FakeLog().Clear();
        EXPECT_EQ(D3DERR_INVALIDCALL, pRenderer->BeginScene(pTarget, &viewport));
        EXPECT_TRUE(SameTargets(Snapshot(), before));
        EXPECT_EQ(0, FakeLog().Count("SetRenderTarget"));
    }
}

TEST_F(RenderToSurfaceTest, ADeviceWithoutDepthStencilSurfaceGetsNoneBack)
{
    // Everything SetUp made on its device is released, renderer first, so that each count reaches
    // 0 before MakeDevice fills the pointers anew. pDirect3D stays and creates the second device.
    EXPECT_EQ(0u, pRenderer->Release());
    pRenderer = nullptr;
    EXPECT_EQ(0u, pTarget->Release());
    EXPECT_EQ(0u, pDevice->Release());
    MakeDevice(FALSE);
    const DeviceTargetsSnapshot before = Snapshot();
    ASSERT_EQ(nullptr, before.depthStencil);

    // Direct3D 9 answers GetDepthStencilSurface with D3DERR_NOTFOUND when there is none.
    // BeginScene has to take that as "nothing to put back" and not as a failure.
    ASSERT_EQ(D3D_OK, pRenderer->BeginScene(pTarget, NULL));
    EXPECT_EQ(nullptr, pDevice->depthStencil);
    ASSERT_EQ(D3D_OK, pRenderer->EndScene());
    EXPECT_TRUE(SameTargets(Snapshot(), before));
}

// Each step of BeginScene failing in turn: the failure is returned, the
// device keeps its target, depth-stencil surface and viewport, no scene is
// open and no reference is kept; the object still works afterwards.
TEST_F(RenderToSurfaceTest, AFailureAtEachStepOfBeginSceneLeavesTheDeviceAsItWas)
{
    struct FailingStep
    {
        const char* name;
        bool onTarget; // the call is made on the surface, not the device
    };
    // Listed in the order in which BeginScene makes the calls, so each later row has more to undo:
    // a failing GetDesc nothing, a failing BeginScene the target, the depth-stencil surface and
    // the viewport.
    const FailingStep steps[] = {
        {"GetDesc", true},      {"GetRenderTarget", false}, {"GetDepthStencilSurface", false},
        {"GetViewport", false}, {"SetRenderTarget", false}, {"SetDepthStencilSurface", false},
        {"SetViewport", false}, {"BeginScene", false},
    };
    // Not the D3DERR_INVALIDCALL the object returns for its own refusals, so getting it back shows
    // that the device's error was passed on.
    const HRESULT hrInjected = D3DERR_DRIVERINTERNALERROR;
    const DeviceTargetsSnapshot before = Snapshot();
    for (const FailingStep& step : steps)
    {
        SCOPED_TRACE(step.name);
        ClearFailures();
        FakeLog().Clear();
        // The device is cast to its interface first, so that the address is the one belonging to
        // IDirect3DDevice9; the conditional then makes both sides const void*.
        FailCall(step.name, hrInjected, 1,
                 step.onTarget ? static_cast<const void*>(pTarget) : static_cast<IDirect3DDevice9*>(pDevice));

        EXPECT_EQ(hrInjected, pRenderer->BeginScene(pTarget, NULL));
        EXPECT_TRUE(SameTargets(Snapshot(), before));
        // The step was reached and failed (putting the device back may make
        // the same call again).
        ASSERT_GE(FakeLog().Count(step.name), 1);
        // The first call is the one that was to fail; later ones may come from the undoing and
        // succeed. The ASSERT above keeps the index valid.
        EXPECT_EQ(hrInjected, FakeLog().Calls(step.name)[0].result);

        // A full scene afterwards also shows that the object doesn't believe itself still in one,
        // as it would then refuse to begin.
        ClearFailures();
        ASSERT_EQ(D3D_OK, pRenderer->BeginScene(pTarget, NULL));
        ASSERT_EQ(D3D_OK, pRenderer->EndScene());
        EXPECT_TRUE(SameTargets(Snapshot(), before));
    }
}

TEST_F(RenderToSurfaceTest, SurfacesItCannotDrawIntoAreRefusedBeforeTheDeviceIsTouched)
{
    IDirect3DSurface9* pSmaller = nullptr;
    IDirect3DSurface9* pOtherFormat = nullptr;
    IDirect3DSurface9* pPlain = nullptr;
    // Each of the three surfaces is wrong in one way for a renderer of 128x128 A8R8G8B8: half the
    // width, a format without alpha, and the right size and format but no render target.
    ASSERT_EQ(D3D_OK, pDevice->CreateRenderTarget(TARGET_SIZE / 2, TARGET_SIZE, D3DFMT_A8R8G8B8,
                                                  D3DMULTISAMPLE_NONE, 0, TRUE, &pSmaller, NULL));
    ASSERT_EQ(D3D_OK, pDevice->CreateRenderTarget(TARGET_SIZE, TARGET_SIZE, D3DFMT_X8R8G8B8,
                                                  D3DMULTISAMPLE_NONE, 0, TRUE, &pOtherFormat, NULL));
    ASSERT_EQ(D3D_OK, pDevice->CreateOffscreenPlainSurface(TARGET_SIZE, TARGET_SIZE, D3DFMT_A8R8G8B8,
                                                           D3DPOOL_SYSTEMMEM, &pPlain, NULL));
    // Taken after the surfaces are made, so whatever their creation does to the counts is part of
    // the comparison.
    const DeviceTargetsSnapshot before = Snapshot();
    IDirect3DSurface9* const refused[] = {nullptr, pSmaller, pOtherFormat, pPlain};
    for (IDirect3DSurface9* pSurface : refused)
    {
        FakeLog().Clear();
        EXPECT_EQ(D3DERR_INVALIDCALL, pRenderer->BeginScene(pSurface, NULL));
        EXPECT_TRUE(SameTargets(Snapshot(), before));
        // Stricter than a look at the state: not even a getter may be called on the device. Asking
        // the surface for its description is allowed.
        EXPECT_TRUE(FakeLog().Names("Device").empty()) << FakeLog().Dump();
    }
    EXPECT_EQ(0u, pSmaller->Release());
    EXPECT_EQ(0u, pOtherFormat->Release());
    EXPECT_EQ(0u, pPlain->Release());
}

TEST_F(RenderToSurfaceTest, ScenesDoNotNestAndAnEndNeedsABeginning)
{
    const DeviceTargetsSnapshot before = Snapshot();
    EXPECT_EQ(D3DERR_INVALIDCALL, pRenderer->EndScene());
    EXPECT_TRUE(FakeLog().calls.empty()) << FakeLog().Dump();

    ASSERT_EQ(D3D_OK, pRenderer->BeginScene(pTarget, NULL));
    // Compared with the state inside the scene: the refused second beginning must neither add
    // references nor replace the saved targets by the ones now set. Otherwise the end below would
    // put back pTarget instead of the back buffer.
    const DeviceTargetsSnapshot inScene = Snapshot();
    EXPECT_EQ(D3DERR_INVALIDCALL, pRenderer->BeginScene(pTarget, NULL));
    EXPECT_TRUE(SameTargets(Snapshot(), inScene));
    ASSERT_EQ(D3D_OK, pRenderer->EndScene());
    EXPECT_TRUE(SameTargets(Snapshot(), before));
    // A successful end closes the scene for the object too, so a second end is refused like one
    // without a beginning.
    EXPECT_EQ(D3DERR_INVALIDCALL, pRenderer->EndScene());
}

TEST_F(RenderToSurfaceTest, AFailedEndOfTheDevicesSceneStillPutsTheDeviceBack)
{
    const DeviceTargetsSnapshot before = Snapshot();
    ASSERT_EQ(D3D_OK, pRenderer->BeginScene(pTarget, NULL));
    FailCall("EndScene", D3DERR_DRIVERINTERNALERROR, 1, static_cast<IDirect3DDevice9*>(pDevice));
    // The error is returned, but only after the target, the depth-stencil surface and the viewport
    // have been put back.
    EXPECT_EQ(D3DERR_DRIVERINTERNALERROR, pRenderer->EndScene());
    // The fake's scene stays open after a failed EndScene; the rest is back.
    DeviceTargetsSnapshot now = Snapshot();
    EXPECT_TRUE(now.inScene);
    // Evened out in the copy only, so that SameTargets can judge all the other fields.
    now.inScene = before.inScene;
    EXPECT_TRUE(SameTargets(now, before));
    pDevice->inScene = false;
}

TEST_F(RenderToSurfaceTest, ItHoldsTheDeviceWhileItLivesAndLetsGoOfEverythingWhenReleased)
{
    const LONG deviceRefs = pDevice->refs;
    IRenderToSurface* pSecond = nullptr;
    // A second renderer on the same device, so the test can let go of it while the fixture's own
    // lives on. Each holds one device reference.
    ASSERT_EQ(D3D_OK, CreateRenderToSurface(pDevice, TARGET_SIZE, TARGET_SIZE, D3DFMT_A8R8G8B8, &pSecond));
    EXPECT_EQ(deviceRefs + 1, pDevice->refs);
    EXPECT_EQ(2u, pSecond->AddRef());
    EXPECT_EQ(1u, pSecond->Release());

    // Released in the middle of a scene: the surfaces it held go with it.
    ASSERT_EQ(D3D_OK, pSecond->BeginScene(pTarget, NULL));
    // The last Release must drop the device and both saved surfaces even though EndScene was never
    // called.
    EXPECT_EQ(0u, pSecond->Release());
    EXPECT_EQ(deviceRefs, pDevice->refs);
    // Zero because the fake's count leaves out the device's own hold on its surfaces; only outside
    // holders show up here.
    EXPECT_EQ(0, pDevice->backBuffer->refs);
    EXPECT_EQ(0, pDevice->autoDepthStencil->refs);
    ASSERT_EQ(D3D_OK, pDevice->EndScene());
    // Nothing is left that remembers the old targets, so the test puts them back itself before
    // TearDown releases pTarget and the device.
    ASSERT_EQ(D3D_OK, pDevice->SetRenderTarget(0, pDevice->backBuffer));
    ASSERT_EQ(D3D_OK, pDevice->SetDepthStencilSurface(pDevice->autoDepthStencil));
}

TEST_F(RenderToSurfaceTest, CreationWantsADeviceAndASize)
{
    // A value that is neither null nor a real object, never dereferenced: it shows that a failed
    // creation sets the result to null and doesn't just leave it alone.
    IRenderToSurface* pMade = reinterpret_cast<IRenderToSurface*>(1);
    EXPECT_EQ(D3DERR_INVALIDCALL,
              CreateRenderToSurface(NULL, TARGET_SIZE, TARGET_SIZE, D3DFMT_A8R8G8B8, &pMade));
    EXPECT_EQ(nullptr, pMade);
    pMade = reinterpret_cast<IRenderToSurface*>(1);
    EXPECT_EQ(D3DERR_INVALIDCALL, CreateRenderToSurface(pDevice, 0, TARGET_SIZE, D3DFMT_A8R8G8B8, &pMade));
    EXPECT_EQ(nullptr, pMade);
    EXPECT_EQ(D3DERR_INVALIDCALL, CreateRenderToSurface(pDevice, TARGET_SIZE, 0, D3DFMT_A8R8G8B8, &pMade));
    // With no place for the result, creation is refused as well instead of writing through the
    // null pointer.
    EXPECT_EQ(D3DERR_INVALIDCALL,
              CreateRenderToSurface(pDevice, TARGET_SIZE, TARGET_SIZE, D3DFMT_A8R8G8B8, NULL));
}
