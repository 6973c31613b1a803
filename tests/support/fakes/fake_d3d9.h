// Fakes of Direct3D 9 for unit tests.
//
//   ResetFakes();                                   // start of every test
//   FakeDirect3D9* pD3D = new FakeDirect3D9();      // 1 adapter, HAL + REF
//   pD3D->AddMode(0, D3DFMT_X8R8G8B8, 1280, 1024);  // edit the table freely
//   ScopedPlatformSeams seams(pD3D);                // Direct3DCreate9 returns it
//   RecordingApplication app;                       // hooks log themselves
//   FailCall("CreateDevice", D3DERR_NOTAVAILABLE, 1);  // first one fails
//   ... run the code under test ...
//   FakeDevice9* pDevice = pD3D->LastDevice();
//   EXPECT_EQ(pDevice->RenderState(D3DRS_ZENABLE), 1u);       // value now
//   EXPECT_TRUE(FakeLog().Contains("SetRenderState", {D3DRS_ZENABLE, 1}));
//   EXPECT_EQ(FakeLog().NamesAmong({"CreateDevice", "BuildDeviceResources"}), ...);
//   EXPECT_EQ(FakeRegistry::Leaks(), std::vector<std::string>{});  // all released
//   EXPECT_EQ(FakeRegistry::Errors(), std::vector<std::string>{}); // no misuse
//
// Every fake starts with one reference; Release returns what remains, and a
// fake whose count reached zero is kept (as a zombie) until ResetFakes, so
// tests can still read it and calls on it are reported in Errors. As in
// Direct3D, every resource holds its device and every device its Direct3D
// object, so a device with a leaked resource releases to a count above 0.
// The back buffer and the automatic depth buffer belong to the device: their
// count starts at 0 and they hold the device while a reference is out.
// A texture's level surfaces share the texture's count.
//
// The log (FakeLog) holds every call of every fake in order: kind ("Device",
// "Texture", "App", "Platform", ...), method name, numeric arguments
// (matrices and constants spelled out), interface arguments, result; each
// Release is logged too, with the count that remains.
// FailCall(name, hr, occurrence, target) makes a call fail by name, on any
// fake, in RecordingApplication's hooks and in FakeCreateRenderToSurface.
#pragma once

#include "tests/support/fakes/fake_core.h"
#include "tests/support/fakes/fake_device9.h"
#include "tests/support/fakes/fake_direct3d9.h"
#include "tests/support/fakes/fake_render_to_surface.h"
#include "tests/support/fakes/fake_resources.h"
