// The "Select Device" dialog, opened with F2 and worked through its controls
// as the user works them.
#include <d3d9.h>
#include <windows.h>

#include <gtest/gtest.h>
#include <stdio.h>
#include <string>
#include <vector>

#include "tests/e2e/device_dialog_driver.h"
#include "tests/e2e/scene_fixture.h"

namespace
{

using namespace e2e;

const int ADAPTER_LIST = 1002;
const int DEVICE_LIST = 1000;
const int MODE_LIST = 1003;
const int MULTI_SAMPLE_LIST = 1005;
const int WINDOWED_RADIO = 1016;
const int FULLSCREEN_RADIO = 1018;

const DWORD DIALOG_TIMEOUT_MS = 15000;
// The framework's windowed style, and the full-screen one without caption
// and frame; the platform adds WS_CLIPSIBLINGS to both.
const DWORD WINDOWED_STYLE = 0x90CE0000;
const DWORD FULLSCREEN_STYLE = 0x90080000;

DWORD StyleOf(HWND hWnd)
{
    return static_cast<DWORD>(GetWindowLongA(hWnd, GWL_STYLE)) & ~static_cast<DWORD>(WS_CLIPSIBLINGS);
}

BOOL CALLBACK CollectText(HWND hWnd, LPARAM lParam)
{
    reinterpret_cast<std::vector<std::string>*>(lParam)->push_back(WindowText(hWnd));
    return TRUE;
}

std::vector<std::string> ChildTexts(HWND hDialog)
{
    std::vector<std::string> texts;
    EnumChildWindows(hDialog, CollectText, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

std::string ClassOf(HWND hWnd)
{
    char strClass[64] = "";
    GetClassNameA(hWnd, strClass, sizeof(strClass));
    return strClass;
}

bool IsChecked(HWND hButton)
{
    return SendWithTimeout(hButton, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// The multisample entries the dialog must offer for this choice, asked of the
// platform directly: "none" for type 0, "N samples" for every other supported
// type from 2 to 16.
std::vector<std::string> SupportedMultiSampleEntries(D3DDEVTYPE deviceType, D3DFORMAT format, BOOL bWindowed)
{
    std::vector<std::string> entries;
    IDirect3D9* pDirect3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (!pDirect3D)
    {
        return entries;
    }
    for (int nType = 0; nType <= 16; ++nType)
    {
        if (nType == 1)
        {
            continue;
        }
        if (SUCCEEDED(pDirect3D->CheckDeviceMultiSampleType(0, deviceType, format, bWindowed,
                                                            static_cast<D3DMULTISAMPLE_TYPE>(nType), NULL)))
        {
            char strEntry[32] = "none";
            if (nType != 0)
            {
                snprintf(strEntry, sizeof(strEntry), "%d samples", nType);
            }
            entries.push_back(strEntry);
        }
    }
    pDirect3D->Release();
    return entries;
}

std::vector<std::string> AdapterDescriptions()
{
    std::vector<std::string> descriptions;
    IDirect3D9* pDirect3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (!pDirect3D)
    {
        return descriptions;
    }
    for (UINT uAdapter = 0; uAdapter < pDirect3D->GetAdapterCount(); ++uAdapter)
    {
        D3DADAPTER_IDENTIFIER9 identifier = {};
        pDirect3D->GetAdapterIdentifier(uAdapter, 0, &identifier);
        descriptions.push_back(identifier.Description);
    }
    pDirect3D->Release();
    return descriptions;
}

D3DFORMAT DesktopFormat()
{
    D3DFORMAT format = D3DFMT_X8R8G8B8;
    IDirect3D9* pDirect3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (pDirect3D)
    {
        D3DDISPLAYMODE mode = {};
        if (SUCCEEDED(pDirect3D->GetAdapterDisplayMode(0, &mode)))
        {
            format = mode.Format;
        }
        pDirect3D->Release();
    }
    return format;
}

class DeviceDialog : public SceneTest
{
protected:
    HWND OpenDialog() { return OpenDeviceDialog(program); }

    // Presses a button of the dialog and waits until the dialog is gone.
    bool Press(HWND hDialog, int nButton)
    {
        return PressButtonAndWaitUntilGone(hDialog, nButton, DIALOG_TIMEOUT_MS);
    }

    // Selects an entry of a list as a choice with the mouse does: the
    // selection, then the notification that it was made.
    void Choose(HWND hDialog, int nList, int nEntry) { ChooseDialogEntry(hDialog, nList, nEntry); }

    void ChooseRadio(HWND hDialog, int nRadio)
    {
        HWND hWindowed = GetDlgItem(hDialog, WINDOWED_RADIO);
        HWND hFullscreen = GetDlgItem(hDialog, FULLSCREEN_RADIO);
        SendWithTimeout(hWindowed, BM_SETCHECK, nRadio == WINDOWED_RADIO ? BST_CHECKED : BST_UNCHECKED, 0);
        SendWithTimeout(hFullscreen, BM_SETCHECK, nRadio == FULLSCREEN_RADIO ? BST_CHECKED : BST_UNCHECKED,
                        0);
        SendWithTimeout(hDialog, WM_COMMAND, MAKEWPARAM(nRadio, BN_CLICKED),
                        reinterpret_cast<LPARAM>(GetDlgItem(hDialog, nRadio)));
    }

    // Stops the scene and presses a key whose new image then waits for the
    // next step: a rebuilt device makes that step, a dialog that rebuilt
    // nothing does not, so the picture tells whether the device was rebuilt.
    void StopWithAChangePending()
    {
        program.PostKey(VK_RETURN);
        program.PostKey('9');
        stopped = SettledPicture();
    }

    // The picture once everything handed to the program has been handled:
    // still the stopped one when nothing was rebuilt.
    bool StillAsStopped()
    {
        CScreenImage now = SettledPicture();
        return SameInRect(stopped, now, PictureCentre(START_WIDTH, START_HEIGHT));
    }

    // Waits for the step that a rebuild makes; false when it never comes.
    // A frame's picture: until the first frame on the new device the window
    // shows what the dialog left, which differs from the stopped picture too.
    bool SteppedSinceStopped()
    {
        RECT rcCentre = PictureCentre(START_WIDTH, START_HEIGHT);
        CScreenImage now = SettledPicture();
        return now.Width() == START_WIDTH && !SameInRect(stopped, now, rcCentre);
    }

    CScreenImage stopped;
};

TEST_F(DeviceDialog, ShowsItsControlsAndListsAndSuspendsRendering)
{
    HWND hDialog = OpenDialog();
    ASSERT_NE(nullptr, hDialog) << "F2 opens \"Select Device\";" << program.DescribeMessageBoxes();

    struct Control
    {
        int nId;
        const char* strClass;
        const char* strText; // NULL: not compared
    };
    const Control controls[] = {
        {ADAPTER_LIST, "ComboBox", NULL},
        {DEVICE_LIST, "ComboBox", NULL},
        {MODE_LIST, "ComboBox", NULL},
        {MULTI_SAMPLE_LIST, "ComboBox", NULL},
        {WINDOWED_RADIO, "Button", "Use desktop &window"},
        {FULLSCREEN_RADIO, "Button", "&Fullscreen mode:"},
        {IDOK, "Button", "OK"},
        {IDCANCEL, "Button", "Cancel"},
    };
    for (const Control& control : controls)
    {
        SCOPED_TRACE(control.nId);
        HWND hControl = GetDlgItem(hDialog, control.nId);
        ASSERT_NE(nullptr, hControl);
        EXPECT_STRCASEEQ(control.strClass, ClassOf(hControl).c_str());
        if (control.strText)
        {
            EXPECT_EQ(control.strText, WindowText(hControl));
        }
    }
    std::vector<std::string> texts = ChildTexts(hDialog);
    for (const char* strLabel :
         {"Rendering device", "&Adapter:", "&Device:", "Rendering mode", "Multisample", "&Multisample Type:"})
    {
        EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), strLabel)) << strLabel;
    }

    // The adapters in the platform's order, the one in use selected.
    std::vector<std::string> adapters = ComboEntries(GetDlgItem(hDialog, ADAPTER_LIST));
    std::vector<std::string> expectedAdapters = AdapterDescriptions();
    ASSERT_FALSE(adapters.empty());
    ASSERT_FALSE(expectedAdapters.empty());
    EXPECT_EQ(expectedAdapters[0], adapters[0]);
    EXPECT_EQ(0, ComboSelection(GetDlgItem(hDialog, ADAPTER_LIST)));

    // Device types by their names, the hardware one in use.
    HWND hDeviceList = GetDlgItem(hDialog, DEVICE_LIST);
    std::vector<std::string> devices = ComboEntries(hDeviceList);
    ASSERT_FALSE(devices.empty());
    for (const std::string& strDevice : devices)
    {
        EXPECT_TRUE(strDevice == "HAL" || strDevice == "REF") << strDevice;
    }
    int nDevice = ComboSelection(hDeviceList);
    ASSERT_GE(nDevice, 0);
    EXPECT_EQ("HAL", devices[nDevice]);

    // Full-screen modes as "width x height x depth", the desktop's among
    // them; the list is disabled while the desktop window is chosen.
    HWND hModeList = GetDlgItem(hDialog, MODE_LIST);
    std::vector<std::string> modes = ComboEntries(hModeList);
    ASSERT_FALSE(modes.empty());
    for (const std::string& strMode : modes)
    {
        long nWidth = 0, nHeight = 0, nDepth = 0;
        char strRest[8] = "";
        EXPECT_EQ(3, sscanf(strMode.c_str(), "%ld x %ld x %ld%7s", &nWidth, &nHeight, &nDepth, strRest))
            << strMode;
        EXPECT_TRUE(nDepth == 16 || nDepth == 32) << strMode;
    }
    char strDesktop[80] = "";
    snprintf(strDesktop, sizeof(strDesktop), "%d x %d x 32", GetSystemMetrics(SM_CXSCREEN),
             GetSystemMetrics(SM_CYSCREEN));
    EXPECT_NE(modes.end(), std::find(modes.begin(), modes.end(), strDesktop)) << strDesktop;
    EXPECT_FALSE(IsWindowEnabled(hModeList));
    EXPECT_TRUE(IsChecked(GetDlgItem(hDialog, WINDOWED_RADIO)));
    EXPECT_FALSE(IsChecked(GetDlgItem(hDialog, FULLSCREEN_RADIO)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hDialog, WINDOWED_RADIO)));

    // Multisample types that the platform supports for the desktop window,
    // "none" selected; the list is enabled only with a choice to make.
    HWND hMultiSampleList = GetDlgItem(hDialog, MULTI_SAMPLE_LIST);
    std::vector<std::string> expectedTypes = SupportedMultiSampleEntries(
        devices[nDevice] == "HAL" ? D3DDEVTYPE_HAL : D3DDEVTYPE_REF, DesktopFormat(), TRUE);
    EXPECT_EQ(expectedTypes, ComboEntries(hMultiSampleList));
    EXPECT_EQ(0, ComboSelection(hMultiSampleList));
    EXPECT_EQ(expectedTypes.size() > 1, IsWindowEnabled(hMultiSampleList) != FALSE);

    // No frames while the dialog is open: the statistics line, refreshed
    // every second while frames run, stays as it is.
    Sleep(300);
    CScreenImage early = program.Capture();
    Sleep(1600);
    CScreenImage late = program.Capture();
    EXPECT_TRUE(SameInRect(early, late, STATISTICS_LINE))
        << "rendering is suspended while the dialog is open";

    ASSERT_TRUE(Press(hDialog, IDCANCEL));
    CScreenImage resumed = program.WaitForChange(late, STATISTICS_LINE);
    EXPECT_FALSE(SameInRect(late, resumed, STATISTICS_LINE)) << "frames run again after the dialog";
}

TEST_F(DeviceDialog, CancelAndAnUnchangedOkRebuildNothingAnotherMultisampleTypeRebuilds)
{
    StopWithAChangePending();

    HWND hDialog = OpenDialog();
    ASSERT_NE(nullptr, hDialog);
    ASSERT_TRUE(Press(hDialog, IDCANCEL));
    EXPECT_TRUE(StillAsStopped()) << "Cancel rebuilds nothing";

    hDialog = OpenDialog();
    ASSERT_NE(nullptr, hDialog);
    ASSERT_TRUE(Press(hDialog, IDOK));
    EXPECT_TRUE(StillAsStopped()) << "OK without a change ends as cancelled";

    // Another multisample type, when the platform offers one.
    hDialog = OpenDialog();
    ASSERT_NE(nullptr, hDialog);
    std::vector<std::string> types = ComboEntries(GetDlgItem(hDialog, MULTI_SAMPLE_LIST));
    if (types.size() < 2)
    {
        Press(hDialog, IDCANCEL);
        GTEST_SKIP() << "the platform offers a single multisample type";
    }
    Choose(hDialog, MULTI_SAMPLE_LIST, static_cast<int>(types.size()) - 1);
    EXPECT_EQ(static_cast<int>(types.size()) - 1, ComboSelection(GetDlgItem(hDialog, MULTI_SAMPLE_LIST)));
    ASSERT_TRUE(Press(hDialog, IDOK));
    EXPECT_TRUE(SteppedSinceStopped()) << "the device was rebuilt and the scene stepped once";
    ASSERT_TRUE(program.IsRunning());
    EXPECT_EQ(WINDOWED_STYLE, StyleOf(program.Window())) << "still in the desktop window";

    // The program goes on, and the dialog shows the new choice.
    program.PostKey(VK_RETURN);
    CScreenImage running = program.WaitForChange(shown, STATISTICS_LINE);
    EXPECT_FALSE(SameInRect(shown, running, STATISTICS_LINE)) << "frames run on the new device";
    EXPECT_GE(FractionOfPixels(running, PictureCentre(START_WIDTH, START_HEIGHT), IsNotBlack), 0.98);
    hDialog = OpenDialog();
    ASSERT_NE(nullptr, hDialog);
    EXPECT_EQ(types.back(),
              ComboEntries(GetDlgItem(
                  hDialog, MULTI_SAMPLE_LIST))[ComboSelection(GetDlgItem(hDialog, MULTI_SAMPLE_LIST))]);
    ASSERT_TRUE(Press(hDialog, IDCANCEL));
}

TEST_F(DeviceDialog, AFullScreenModeRebuildsFullScreenAndTheDialogReturnsToTheWindowFirst)
{
    CScreenImage start = shown;
    HWND hWnd = program.Window();
    RECT rcWindowed;
    GetWindowRect(hWnd, &rcWindowed);

    HWND hDialog = OpenDialog();
    ASSERT_NE(nullptr, hDialog);
    ChooseRadio(hDialog, FULLSCREEN_RADIO);
    HWND hModeList = GetDlgItem(hDialog, MODE_LIST);
    EXPECT_TRUE(IsWindowEnabled(hModeList)) << "the mode list is enabled for full screen";
    std::vector<std::string> modes = ComboEntries(hModeList);
    int nMode = ComboSelection(hModeList);
    ASSERT_GE(nMode, 0);
    long nWidth = 0, nHeight = 0, nDepth = 0;
    ASSERT_EQ(3, sscanf(modes[nMode].c_str(), "%ld x %ld x %ld", &nWidth, &nHeight, &nDepth));
    ASSERT_TRUE(Press(hDialog, IDOK));

    // Full screen: no caption, no frame, the window covers the mode.
    DWORD dwStart = GetTickCount();
    while (StyleOf(hWnd) != FULLSCREEN_STYLE && GetTickCount() - dwStart < DIALOG_TIMEOUT_MS)
    {
        Sleep(20);
    }
    EXPECT_EQ(FULLSCREEN_STYLE, StyleOf(hWnd)) << std::hex << StyleOf(hWnd);
    // The style changes first, the window's rectangle after it.
    const RECT rcMode = {0, 0, nWidth, nHeight};
    EXPECT_TRUE(WaitForWindowRect(hWnd, rcMode, DIALOG_TIMEOUT_MS)) << "the window covers the mode";
    CScreenImage fullscreen = program.WaitForPicture([](const CScreenImage& image) {
        return FractionOfPixels(image, PictureCentre(image.Width(), image.Height()), IsNotBlack) >= 0.98;
    });
    EXPECT_GE(
        FractionOfPixels(fullscreen, PictureCentre(fullscreen.Width(), fullscreen.Height()), IsNotBlack),
        0.98)
        << "the program goes on drawing in full screen";

    // F2 in full screen returns to the desktop window before the dialog, and
    // Cancel leaves it there.
    hDialog = OpenDialog();
    ASSERT_NE(nullptr, hDialog);
    // The modal dialog disables its owner while it is open.
    EXPECT_EQ(WINDOWED_STYLE, StyleOf(hWnd) & ~static_cast<DWORD>(WS_DISABLED)) << std::hex << StyleOf(hWnd);
    EXPECT_TRUE(IsChecked(GetDlgItem(hDialog, WINDOWED_RADIO)));
    ASSERT_TRUE(Press(hDialog, IDCANCEL));
    ASSERT_TRUE(program.Sync());
    EXPECT_EQ(WINDOWED_STYLE, StyleOf(hWnd)) << std::hex << StyleOf(hWnd);
    RECT rcAfter;
    GetWindowRect(hWnd, &rcAfter);
    EXPECT_TRUE(EqualRect(&rcWindowed, &rcAfter)) << "back in the window's earlier rectangle";
    RECT rcClient;
    GetClientRect(hWnd, &rcClient);
    EXPECT_EQ(START_WIDTH, rcClient.right);
    EXPECT_EQ(START_HEIGHT, rcClient.bottom);
    shown = program.WaitForSame(start, BelowStatistics(start));
    EXPECT_TRUE(SameInRect(start, shown, BelowStatistics(start))) << "the same picture as before";
}

} // namespace
