// The test fakes themselves: reference counts, the call log, injected
// failures, lockable memory and the Direct3D rules the fakes enforce.
#include <d3dx9.h>

#include <gtest/gtest.h>

#include "framework/application_clock.h"
#include "framework/platform_seams.h"
#include "tests/support/fakes/fake_d3d9.h"
#include "tests/support/fakes/recording_application.h"
#include "tests/support/fakes/scoped_platform_seams.h"

namespace
{

// Zeroing the struct first leaves hDeviceWindow NULL, so the window has to come from
// CreateDevice's own argument. The size is a parameter so that a test can ask Reset for another
// one and see the back buffer follow, as with 400 by 300 below.
D3DPRESENT_PARAMETERS WindowedParams(UINT width = 320, UINT height = 240)
{
    D3DPRESENT_PARAMETERS params = {};
    params.BackBufferWidth = width;
    params.BackBufferHeight = height;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = TRUE;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D16;
    params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return params;
}

// Gives each test a fresh fake device that can be reached in two ways: through the Direct3D
// interface, as the program would call it, and through the fake type, whose fields show what the
// calls did.
class FakesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come before the first fake is made, because the tests compare whole logs and
        // exact error counts, which entries from an earlier test would upset.
        ResetFakes();
        direct3D = new FakeDirect3D9();
        D3DPRESENT_PARAMETERS params = WindowedParams();
        // Any non-NULL window will do: the fake never draws into it.
        HWND hWnd = GetDesktopWindow();
        // A fatal assertion in SetUp makes gtest skip the test body, so no test runs with a NULL
        // device.
        ASSERT_EQ(direct3D->CreateDevice(0, D3DDEVTYPE_HAL, hWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                         &params, &pDevice),
                  D3D_OK);
        // Takes no reference of its own: the device's count is still 1 after this line, as the
        // counts in the first test show.
        device = direct3D->LastDevice();
    }
    // Releases nothing and checks nothing. A test that cares about leaks, misuse or final counts
    // has to release its objects and assert that itself.
    void TearDown() override { ResetFakes(); }

    // The reference from new belongs to the test. The device holds a second one, so the object
    // outlives a Release made here.
    FakeDirect3D9* direct3D = nullptr;
    IDirect3DDevice9* pDevice = nullptr;
    // The same object as pDevice and covered by the same single reference, so release through one
    // of the two only.
    FakeDevice9* device = nullptr;
};

TEST_F(FakesTest, CountsReferencesAndReportsLeaksAndMisuse)
{
    EXPECT_EQ(static_cast<IDirect3DDevice9*>(device), pDevice);
    IDirect3DVertexBuffer9* pBuffer = nullptr;
    ASSERT_EQ(pDevice->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &pBuffer, NULL), D3D_OK);
    IDirect3DSurface9* pBackBuffer = nullptr;
    ASSERT_EQ(pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBackBuffer), D3D_OK);

    // The device holds the Direct3D object; the buffer and the back buffer
    // reference that is out hold the device.
    EXPECT_EQ(direct3D->Release(), 1u);
    // Creation gave the device one reference, and the buffer and the back buffer added one each.
    // Dropping the first of these three leaves 2.
    EXPECT_EQ(pDevice->Release(), 2u);
    // The test has given up its own references, yet nothing is gone: Direct3D object, device,
    // buffer and back buffer are all still held.
    EXPECT_EQ(FakeRegistry::LiveCount(), 4);
    EXPECT_EQ(pBuffer->Release(), 0u);
    // Its last release let go of the device, whose release is logged last.
    EXPECT_EQ(FakeLog().Last("Release")->target, static_cast<const void*>(pDevice));
    // The logged argument is the count left after the release: the buffer's end took the device
    // from 2 to 1, the one that remains for the back buffer.
    EXPECT_EQ(FakeLog().Last("Release")->args, std::vector<double>{1});
    // Sets off a chain: the last back buffer reference frees the device, which in turn frees the
    // Direct3D object. Both counts below reach 0 without another call from the test.
    EXPECT_EQ(pBackBuffer->Release(), 0u);
    EXPECT_EQ(device->refs, 0);
    EXPECT_EQ(direct3D->refs, 0);
    EXPECT_TRUE(FakeRegistry::Leaks().empty()) << ::testing::PrintToString(FakeRegistry::Leaks());

    // Zombies stay readable; using or over-releasing one is reported.
    EXPECT_TRUE(FakeRegistry::Errors().empty());
    pDevice->Clear(0, NULL, D3DCLEAR_TARGET, 0, 1.0f, 0);
    EXPECT_EQ(pDevice->Release(), 0u);
    // One error for the Clear on the dead device and one for the extra Release, which returned 0
    // instead of wrapping round to a huge count.
    EXPECT_EQ(FakeRegistry::Errors().size(), 2u);
}

TEST_F(FakesTest, LogsCallsInOrderAndKeepsTheCurrentState)
{
    // Drops what SetUp logged, such as the device's creation; otherwise the exact list of names
    // below could not match.
    FakeLog().Clear();
    D3DMATRIX mtxView = {};
    mtxView._11 = 2.0f;
    mtxView._44 = 1.0f;
    // Four different values, so a swapped or shifted component would show. The two read back
    // below, 42 and 0.5, are exact in a float and can be compared with plain equality.
    const float c1[4] = {1.0f / 42.0f, 42.0f, 1.0f, 0.5f};

    pDevice->BeginScene();
    pDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
    pDevice->SetTransform(D3DTS_VIEW, &mtxView);
    pDevice->SetVertexShaderConstantF(1, c1, 1);
    pDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 254);
    pDevice->SetRenderState(D3DRS_ZENABLE, TRUE);
    pDevice->EndScene();

    EXPECT_EQ(FakeLog().Names(), (std::vector<std::string>{"BeginScene", "SetRenderState", "SetTransform",
                                                           "SetVertexShaderConstantF", "DrawPrimitive",
                                                           "SetRenderState", "EndScene"}));
    EXPECT_TRUE(FakeLog().Contains("DrawPrimitive", {D3DPT_TRIANGLESTRIP, 0, 254}));
    // Arguments tell the two SetRenderState calls apart: switching depth off is entry 1 of the
    // list above, switching it on again is entry 5.
    EXPECT_LT(FakeLog().IndexOf("SetRenderState", {D3DRS_ZENABLE, 0}),
              FakeLog().IndexOf("SetRenderState", {D3DRS_ZENABLE, 1}));
    EXPECT_EQ(FakeLog().Last("SetTransform")->args[1], 2.0);
    EXPECT_EQ(device->RenderState(D3DRS_ZENABLE), 1u);
    EXPECT_EQ(device->transforms[D3DTS_VIEW]._11, 2.0f);
    EXPECT_EQ(device->VertexConstant(1)[1], 42.0f);
    EXPECT_EQ(device->VertexConstant(1)[3], 0.5f);
    EXPECT_TRUE(FakeRegistry::Errors().empty());

    // A draw outside a scene fails and is reported.
    EXPECT_EQ(pDevice->DrawPrimitive(D3DPT_POINTLIST, 0, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(FakeRegistry::Errors().size(), 1u);
}

TEST_F(FakesTest, InjectsFailuresByNameOccurrenceAndTarget)
{
    // Arms the second call from here only: the first and third creations succeed, so the failure
    // does not stick.
    FailCall("CreateVertexBuffer", E_OUTOFMEMORY, 2);
    IDirect3DVertexBuffer9* pBuffers[3] = {};
    EXPECT_EQ(pDevice->CreateVertexBuffer(16, 0, 0, D3DPOOL_MANAGED, &pBuffers[0], NULL), D3D_OK);
    EXPECT_EQ(pDevice->CreateVertexBuffer(16, 0, 0, D3DPOOL_MANAGED, &pBuffers[1], NULL), E_OUTOFMEMORY);
    EXPECT_EQ(pBuffers[1], nullptr);
    EXPECT_EQ(pDevice->CreateVertexBuffer(16, 0, 0, D3DPOOL_MANAGED, &pBuffers[2], NULL), D3D_OK);
    // A failed call is logged too, with the injected result. Index 1 is the second creation, as
    // SetUp makes no vertex buffers.
    EXPECT_EQ(FakeLog().Calls("CreateVertexBuffer")[1].result, E_OUTOFMEMORY);

    // Only the chosen buffer's locks fail.
    FailCall("Lock", D3DERR_INVALIDCALL, 0, pBuffers[2]);
    void* pData = nullptr;
    // Goes first on purpose: a failure matched by name alone would hit this lock instead of the
    // one on the chosen buffer.
    EXPECT_EQ(pBuffers[0]->Lock(0, 0, &pData, D3DLOCK_DISCARD), D3D_OK);
    EXPECT_EQ(pBuffers[2]->Lock(0, 0, &pData, 0), D3DERR_INVALIDCALL);

    FailCall("CreateDevice", D3DERR_NOTAVAILABLE);
    D3DPRESENT_PARAMETERS params = WindowedParams();
    IDirect3DDevice9* pSecond = nullptr;
    EXPECT_EQ(direct3D->CreateDevice(0, D3DDEVTYPE_REF, GetDesktopWindow(),
                                     D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &pSecond),
              D3DERR_NOTAVAILABLE);
    // The refused attempt is recorded as well, so a test can follow which device types were tried
    // and how each try ended.
    EXPECT_EQ(direct3D->createCalls.back().type, D3DDEVTYPE_REF);
    EXPECT_EQ(direct3D->createCalls.back().result, D3DERR_NOTAVAILABLE);
}

TEST_F(FakesTest, SurfacesHaveLockableMemoryAndFollowTheCopyRules)
{
    IDirect3DSurface9* pTarget = nullptr;
    IDirect3DSurface9* pSystem = nullptr;
    IDirect3DTexture9* pTexture = nullptr;
    ASSERT_EQ(
        pDevice->CreateRenderTarget(128, 128, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &pTarget, NULL),
        D3D_OK);
    ASSERT_EQ(
        pDevice->CreateOffscreenPlainSurface(128, 128, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &pSystem, NULL),
        D3D_OK);
    ASSERT_EQ(pDevice->CreateTexture(128, 128, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &pTexture, NULL),
              D3D_OK);

    D3DLOCKED_RECT lockedRect;
    ASSERT_EQ(pTarget->LockRect(&lockedRect, NULL, 0), D3D_OK);
    // 128 texels of 4 bytes each, with no padding at the end of a row.
    EXPECT_EQ(lockedRect.Pitch, 512);
    // Row 5, column 7: the pitch of 512 bytes is 128 DWORDs, so the index is 5 * 128 + 7 = 647.
    // Texel32 takes the column first, hence (7, 5) in the check further down.
    static_cast<DWORD*>(lockedRect.pBits)[5 * 128 + 7] = 0xFF00FF00;
    EXPECT_EQ(pTarget->LockRect(&lockedRect, NULL, 0), D3DERR_INVALIDCALL); // already locked
    pTarget->UnlockRect();

    IDirect3DSurface9* pLevel = nullptr;
    ASSERT_EQ(pTexture->GetSurfaceLevel(0, &pLevel), D3D_OK);
    // Only a system-memory source may be copied into the default pool.
    EXPECT_EQ(pDevice->UpdateSurface(pTarget, NULL, pLevel, NULL), D3DERR_INVALIDCALL);
    // The way round the refusal above takes two steps: render target to system memory, then system
    // memory to the texture level. The marked texel has to survive both.
    EXPECT_EQ(pDevice->GetRenderTargetData(pTarget, pSystem), D3D_OK);
    EXPECT_EQ(pDevice->UpdateSurface(pSystem, NULL, pLevel, NULL), D3D_OK);
    EXPECT_EQ(AsFake<FakeSurface9>(pLevel)->Texel32(7, 5), 0xFF00FF00u);
    // A default-pool texture that is not dynamic cannot be locked.
    EXPECT_EQ(pTexture->LockRect(0, &lockedRect, NULL, 0), D3DERR_INVALIDCALL);

    // A level shares its texture's count.
    EXPECT_EQ(pLevel->Release(), 1u);
    // GetSurfaceLevel had raised the shared count to 2; the level's release left 1, and this one
    // ends texture and level together.
    EXPECT_EQ(pTexture->Release(), 0u);
    EXPECT_EQ(pSystem->Release(), 0u);
    EXPECT_EQ(pTarget->Release(), 0u);
}

TEST_F(FakesTest, ResetNeedsDefaultPoolReleasedAndDiscardsState)
{
    IDirect3DVertexBuffer9* pBuffer = nullptr;
    // The pool is what matters here: Direct3D lets managed resources live through a Reset, but a
    // default-pool one blocks it until released.
    ASSERT_EQ(pDevice->CreateVertexBuffer(9600, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT,
                                          &pBuffer, NULL),
              D3D_OK);
    pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    D3DPRESENT_PARAMETERS params = WindowedParams(400, 300);

    EXPECT_EQ(pDevice->Reset(&params), D3DERR_INVALIDCALL);
    // The failed Reset has a lasting effect: the device stays in the not-reset state until a later
    // Reset succeeds.
    EXPECT_EQ(pDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    pBuffer->Release();
    EXPECT_EQ(pDevice->Reset(&params), D3D_OK);
    EXPECT_EQ(pDevice->TestCooperativeLevel(), D3D_OK);
    // Lighting was switched off before the Reset and is back at Direct3D's default, on. Code that
    // resets the device must set its states again.
    EXPECT_EQ(device->RenderState(D3DRS_LIGHTING), 1u);
    EXPECT_EQ(device->backBuffer->desc.Width, 400u);

    // Scripts the coming answers, one for each call. Once both are used up the device reports
    // D3D_OK again, here without any Reset.
    device->cooperativeSequence = {D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET};
    EXPECT_EQ(pDevice->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(pDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(pDevice->TestCooperativeLevel(), D3D_OK);
}

TEST_F(FakesTest, StateBlocksRecordWithoutChangingTheDeviceAndRestoreOnApply)
{
    ASSERT_EQ(pDevice->BeginStateBlock(), D3D_OK);
    pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    IDirect3DStateBlock9* pSaved = nullptr;
    ASSERT_EQ(pDevice->EndStateBlock(&pSaved), D3D_OK);
    // Between BeginStateBlock and EndStateBlock the setters write to the block only, so blending
    // still has its default on the device.
    EXPECT_EQ(device->RenderState(D3DRS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(AsFake<FakeStateBlock9>(pSaved)->entries.size(), 2u);

    pSaved->Capture(); // takes the current values: blending off, MODULATE
    pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
    // Puts back what Capture took, not what was recorded: blending goes off although the block was
    // recorded with TRUE, and the stage returns to MODULATE rather than SELECTARG1.
    pSaved->Apply();
    EXPECT_EQ(device->RenderState(D3DRS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(device->TextureStageState(0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_MODULATE));
    EXPECT_EQ(pSaved->Release(), 0u);
}

TEST_F(FakesTest, RenderToSurfaceRedirectsTheDeviceForOneScene)
{
    IDirect3DSurface9* pTarget = nullptr;
    ASSERT_EQ(
        pDevice->CreateRenderTarget(128, 128, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &pTarget, NULL),
        D3D_OK);
    IRenderToSurface* pRenderer = nullptr;
    ASSERT_EQ(FakeCreateRenderToSurface(pDevice, 128, 128, D3DFMT_A8R8G8B8, &pRenderer), D3D_OK);
    // Stands in for the pixels a real device would have drawn. The hook receives the surface given
    // to BeginScene and runs during EndScene, so the texel is there to read afterwards.
    AsFake<FakeRenderToSurface>(pRenderer)->onEndScene = [](FakeSurface9* pSurface) {
        pSurface->Texel32(0, 0) = 0x12345678;
    };

    ASSERT_EQ(pRenderer->BeginScene(pTarget, NULL), D3D_OK);
    EXPECT_EQ(device->renderTargets[0], pTarget);
    // Succeeds although the test never calls the device's own BeginScene: the renderer's
    // BeginScene opened the scene as well as switching the target.
    EXPECT_EQ(pDevice->DrawPrimitive(D3DPT_POINTLIST, 0, 128 * 128), D3D_OK);
    ASSERT_EQ(pRenderer->EndScene(), D3D_OK);
    EXPECT_EQ(device->renderTargets[0], static_cast<IDirect3DSurface9*>(device->backBuffer));
    EXPECT_EQ(AsFake<FakeSurface9>(pTarget)->Texel32(0, 0), 0x12345678u);

    EXPECT_EQ(pRenderer->Release(), 0u);
    EXPECT_EQ(pTarget->Release(), 0u);
    // Comes after the other releases because live resources hold the device; with one still out,
    // the count would not reach 0.
    EXPECT_EQ(pDevice->Release(), 0u);
}

// Runs the D3DX library's own object against the fake, to show that the fake answers the device
// calls D3DX makes by itself and that its references balance.
TEST_F(FakesTest, TheRealRenderToSurfaceRunsOnTheFakeDevice)
{
    IDirect3DSurface9* pTarget = nullptr;
    ASSERT_EQ(
        pDevice->CreateRenderTarget(64, 64, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &pTarget, NULL),
        D3D_OK);
    ID3DXRenderToSurface* pRenderer = nullptr;
    ASSERT_EQ(D3DXCreateRenderToSurface(pDevice, 64, 64, D3DFMT_A8R8G8B8, FALSE, D3DFMT_UNKNOWN, &pRenderer),
              D3D_OK);
    ASSERT_EQ(pRenderer->BeginScene(pTarget, NULL), D3D_OK);
    EXPECT_EQ(device->renderTargets[0], pTarget);
    EXPECT_TRUE(device->inScene);
    ASSERT_EQ(pRenderer->EndScene(D3DX_FILTER_NONE), D3D_OK);
    EXPECT_FALSE(device->inScene);
    EXPECT_EQ(pRenderer->Release(), 0u);
    EXPECT_EQ(pTarget->Release(), 0u);
    EXPECT_EQ(pDevice->Release(), 0u);
    EXPECT_TRUE(FakeRegistry::Errors().empty()) << ::testing::PrintToString(FakeRegistry::Errors());
}

TEST(RecordingApplicationTest, LogsHooksAmongDeviceCallsAndTakesInjectedResults)
{
    ResetFakes();
    RecordingApplication app;
    // Hooks can be made to fail by name just like device calls.
    FailCall("BuildVolatileResources", E_OUTOFMEMORY);
    int nBodies = 0;
    app.onHook = [&nBodies](const char*) {
        ++nBodies;
        return S_OK;
    };
    EXPECT_EQ(app.PrepareApp(), S_OK);
    EXPECT_EQ(app.BuildVolatileResources(), E_OUTOFMEMORY);
    app.onHook = nullptr;
    EXPECT_EQ(app.FinishApp(), S_OK); // the base class's default
    // Only PrepareApp ran the body: the injected failure returned before onHook was called, and
    // FinishApp came after it was cleared.
    EXPECT_EQ(nBodies, 1);
    EXPECT_EQ(RecordingApplication::HookNames(),
              (std::vector<std::string>{"PrepareApp", "BuildVolatileResources", "FinishApp"}));
    EXPECT_EQ(FakeLog().Last("BuildVolatileResources")->result, E_OUTOFMEMORY);
    ResetFakes();
}

// Uses no fixture, so it resets the fakes itself at both ends.
TEST(PlatformSeamsTest, HandOutTheFakeRecordBoxesAndDriveTheClock)
{
    ResetFakes();
    FakeDirect3D9* pFake = new FakeDirect3D9();
    {
        // The inner block ends the life of seams before the checks after it, which look at the
        // platform functions once the replacements are gone.
        ScopedPlatformSeams seams(pFake);
        seams.frequency = 0; // no performance counter: milliseconds
        seams.milliseconds = 2500;
        IDirect3D9* pDirect3D = platformSeams.createDirect3D(D3D_SDK_VERSION);
        EXPECT_EQ(pDirect3D, static_cast<IDirect3D9*>(pFake));
        EXPECT_EQ(seams.lastSdkVersion, 32u);
        EXPECT_EQ(platformSeams.messageBox(NULL, "text", "caption", MB_OK | MB_ICONERROR), IDOK);
        ASSERT_EQ(seams.messageBoxes.size(), 1u);
        EXPECT_EQ(seams.messageBoxes[0].caption, "caption");
        EXPECT_EQ(FakeLog().Last("MessageBox")->text, "text");
        // With a frequency of 0 the clock falls back to the millisecond counter: 2500 ms read as
        // 2.5 seconds.
        EXPECT_FLOAT_EQ(ApplicationClock(ClockAbsolute), 2.5f);
        // createDirect3D passed on the one reference from new without adding another, so this
        // release is the last and pFake must not be released again.
        EXPECT_EQ(pDirect3D->Release(), 0u);
    }
    EXPECT_NE(platformSeams.messageBox, nullptr);
    EXPECT_TRUE(FakeRegistry::Leaks().empty());
    ResetFakes();
}

} // namespace
