// The built program on a machine that never had the DirectX End-User
// Runtime: Wine hides every D3DX 9 and D3DCompiler library as a stock
// Windows lacks them (WINEDLLOVERRIDES, set by ctest, disables them all).
// The program still starts, draws every look and ends normally; its file
// names none of those libraries, neither as an import nor as a name to load.
#include <windows.h>

#include <algorithm>
#include <ctype.h>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <tlhelp32.h>
#include <vector>

#include "tests/e2e/scene_fixture.h"

namespace
{

using namespace e2e;

// Libraries of every Windows from 7 on; the program may import nothing else.
// The imaging component (WIC, windowscodecs and ole32) writes the PNG files,
// comdlg32 gives the Save As and Open boxes and shell32 the dropped files.
const char* const SYSTEM_LIBRARIES[] = {"d3d9.dll",     "user32.dll",  "gdi32.dll",        "kernel32.dll",
                                        "comctl32.dll", "winmm.dll",   "msvcrt.dll",       "comdlg32.dll",
                                        "ole32.dll",    "shell32.dll", "windowscodecs.dll"};

std::string Lower(std::string strText)
{
    std::transform(strText.begin(), strText.end(), strText.begin(),
                   [](char c) { return static_cast<char>(tolower(static_cast<unsigned char>(c))); });
    return strText;
}

// D3DX 9 (d3dx9_24 to d3dx9_43), D3DX 10 and 11 and every D3DCompiler.
bool IsD3DXName(const std::string& strName)
{
    const std::string strLower = Lower(strName);
    return strLower.find("d3dx") != std::string::npos || strLower.find("d3dcompiler") != std::string::npos;
}

// The names of the libraries in a 64-bit PE file's import and delay-import
// tables, read from the file as the loader would; false when the file is not
// such a PE file or a table lies outside it.
class CImportTable
{
public:
    explicit CImportTable(const std::string& fileBytes) : bytes(fileBytes) {}

    bool Read(std::vector<std::string>* pImports, std::vector<std::string>* pDelayImports)
    {
        const IMAGE_DOS_HEADER* pDos = At<IMAGE_DOS_HEADER>(0);
        if (!pDos || pDos->e_magic != IMAGE_DOS_SIGNATURE)
        {
            return false;
        }
        const IMAGE_NT_HEADERS64* pNt = At<IMAGE_NT_HEADERS64>(static_cast<size_t>(pDos->e_lfanew));
        if (!pNt || pNt->Signature != IMAGE_NT_SIGNATURE ||
            pNt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC)
        {
            return false;
        }
        const size_t sectionsOffset = static_cast<size_t>(pDos->e_lfanew) +
                                      offsetof(IMAGE_NT_HEADERS64, OptionalHeader) +
                                      pNt->FileHeader.SizeOfOptionalHeader;
        for (WORD i = 0; i < pNt->FileHeader.NumberOfSections; i++)
        {
            const IMAGE_SECTION_HEADER* pSection =
                At<IMAGE_SECTION_HEADER>(sectionsOffset + i * sizeof(IMAGE_SECTION_HEADER));
            if (!pSection)
            {
                return false;
            }
            sections.push_back(*pSection);
        }
        const IMAGE_DATA_DIRECTORY* pDirectories = pNt->OptionalHeader.DataDirectory;
        const DWORD dwDirectories = pNt->OptionalHeader.NumberOfRvaAndSizes;
        if (dwDirectories > IMAGE_DIRECTORY_ENTRY_IMPORT &&
            !ReadNames<IMAGE_IMPORT_DESCRIPTOR>(pDirectories[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress,
                                                pImports))
        {
            return false;
        }
        return dwDirectories <= IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT ||
               ReadNames<IMAGE_DELAYLOAD_DESCRIPTOR>(
                   pDirectories[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT].VirtualAddress, pDelayImports);
    }

private:
    template <class T> const T* At(size_t offset) const
    {
        return offset <= bytes.size() && bytes.size() - offset >= sizeof(T)
                   ? reinterpret_cast<const T*>(bytes.data() + offset)
                   : nullptr;
    }

    // The file offset of an address in the loaded image, or 0.
    size_t OffsetOf(DWORD dwRva) const
    {
        for (const IMAGE_SECTION_HEADER& section : sections)
        {
            const DWORD dwSize = std::max(section.Misc.VirtualSize, section.SizeOfRawData);
            if (dwRva >= section.VirtualAddress && dwRva - section.VirtualAddress < dwSize)
            {
                return section.PointerToRawData + (dwRva - section.VirtualAddress);
            }
        }
        return 0;
    }

    bool NameAt(DWORD dwRva, std::string* pName) const
    {
        const size_t offset = OffsetOf(dwRva);
        if (offset == 0)
        {
            return false;
        }
        pName->clear();
        for (size_t i = offset; i < bytes.size(); i++)
        {
            if (bytes[i] == '\0')
            {
                return true;
            }
            pName->push_back(bytes[i]);
        }
        return false;
    }

    // A table of descriptors that ends in one of zeros; each names its
    // library by DllNameRVA (delay imports) or Name (imports).
    template <class Descriptor> bool ReadNames(DWORD dwTableRva, std::vector<std::string>* pNames) const
    {
        if (dwTableRva == 0)
        {
            return true;
        }
        size_t offset = OffsetOf(dwTableRva);
        for (;; offset += sizeof(Descriptor))
        {
            const Descriptor* pDescriptor = At<Descriptor>(offset);
            if (offset == 0 || !pDescriptor)
            {
                return false;
            }
            const DWORD dwName = NameRva(*pDescriptor);
            if (dwName == 0)
            {
                return true;
            }
            std::string strName;
            if (!NameAt(dwName, &strName))
            {
                return false;
            }
            pNames->push_back(strName);
        }
    }

    static DWORD NameRva(const IMAGE_IMPORT_DESCRIPTOR& descriptor) { return descriptor.Name; }
    static DWORD NameRva(const IMAGE_DELAYLOAD_DESCRIPTOR& descriptor) { return descriptor.DllNameRVA; }

    const std::string& bytes;
    std::vector<IMAGE_SECTION_HEADER> sections;
};

// The modules loaded in another process now, by file name.
std::vector<std::string> LoadedModules(DWORD dwProcessId)
{
    std::vector<std::string> names;
    HANDLE hSnapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, dwProcessId);
    if (hSnapshot == INVALID_HANDLE_VALUE)
    {
        return names;
    }
    MODULEENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL bMore = Module32First(hSnapshot, &entry); bMore; bMore = Module32Next(hSnapshot, &entry))
    {
        names.push_back(entry.szModule);
    }
    CloseHandle(hSnapshot);
    return names;
}

class WithoutD3DX : public SceneTest
{
};

} // namespace

TEST(ProgramFile, ImportsOnlySystemLibrariesAndNamesNoD3DXLibrary)
{
    const std::string bytes = ReadWholeFile(WindowsPath(E2E_BUILT_PROGRAM));
    ASSERT_FALSE(bytes.empty()) << "cannot read " << E2E_BUILT_PROGRAM;

    std::vector<std::string> imports, delayImports;
    ASSERT_TRUE(CImportTable(bytes).Read(&imports, &delayImports)) << "not a 64-bit PE file";
    EXPECT_TRUE(delayImports.empty()) << "delay-loads " << testing::PrintToString(delayImports);
    std::set<std::string> system;
    for (const char* strLibrary : SYSTEM_LIBRARIES)
    {
        system.insert(strLibrary);
    }
    EXPECT_TRUE(std::find(imports.begin(), imports.end(), "d3d9.dll") != imports.end());
    for (const std::string& strImport : imports)
    {
        EXPECT_EQ(1u, system.count(Lower(strImport))) << strImport << " is not part of every Windows";
    }

    // Nor is such a library's name anywhere in the file for a LoadLibrary to
    // take. (D3DXERR_ names may be there: the error texts of the platform's
    // DxErr library name every D3D code.)
    const std::string strContents = Lower(bytes);
    for (const char* strName : {"d3dx9_", "d3dx10", "d3dx11", "d3dcompiler"})
    {
        EXPECT_EQ(std::string::npos, strContents.find(strName)) << strName;
    }
}

TEST_F(WithoutD3DX, ShowsTheFirstPictureAndEveryLookAndEndsWithCodeZeroOnEscape)
{
    if (RunsUnderWine())
    {
        char strOverrides[1024] = "";
        GetEnvironmentVariableA("WINEDLLOVERRIDES", strOverrides, sizeof(strOverrides));
        for (const char* strName : {"d3dx9_24", "d3dx9_43", "d3dcompiler_43", "d3dcompiler_47"})
        {
            ASSERT_NE(nullptr, strstr(strOverrides, strName))
                << "WINEDLLOVERRIDES is \"" << strOverrides << "\", without " << strName
                << "; run the test through ctest, which disables them";
        }
    }
    const std::vector<std::string> modules = LoadedModules(program.ProcessId());
    EXPECT_TRUE(std::any_of(modules.begin(), modules.end(),
                            [](const std::string& strModule) { return Lower(strModule) == "d3d9.dll"; }))
        << "the program's modules cannot be listed: " << testing::PrintToString(modules);
    for (const std::string& strModule : modules)
    {
        EXPECT_FALSE(IsD3DXName(strModule)) << "the program loaded " << strModule;
    }

    const RECT rcCentre = PictureCentre(START_WIDTH, START_HEIGHT);
    const CScreenImage stone = shown;
    ASSERT_GE(FractionOfPixels(stone, rcCentre, IsNotBlack), 0.98) << "the height field covers the middle";
    ASSERT_GE(FractionOfPixels(stone, rcCentre, IsGrey), 0.99) << "Stone is the starting look";
    EXPECT_GT(CountPixels(stone, STATISTICS_LINE, IsOverlayYellow), 0) << "the overlay is drawn";

    struct Look
    {
        const char* name;
        UINT uCommand;
        bool (*isColour)(DWORD);
    };
    const Look looks[] = {
        {"Clouds", COMMAND_CLOUDS, IsGrey},
        {"Marble", COMMAND_MARBLE, IsMarbleColour},
        {"Wood", COMMAND_WOOD, IsWoodColour},
    };
    for (const Look& look : looks)
    {
        SCOPED_TRACE(look.name);
        const CScreenImage picture = CommandAndWaitForChange(look.uCommand, rcCentre);
        EXPECT_FALSE(SameInRect(stone, picture, rcCentre));
        EXPECT_GE(FractionOfPixels(picture, rcCentre, look.isColour), 0.98);
    }
    program.PostCommand(COMMAND_STONE);
    shown = program.WaitForSame(stone, BelowStatistics(stone));
    EXPECT_TRUE(SameInRect(stone, shown, BelowStatistics(stone))) << "Stone brings the first picture back";

    program.PostKey(VK_ESCAPE);
    DWORD dwExitCode = 0xDEAD;
    ASSERT_TRUE(program.WaitForExit(EXIT_TIMEOUT_MS, &dwExitCode)) << "the program did not end on Escape";
    EXPECT_EQ(0u, dwExitCode);
    // Ended as it should; nothing for the fixture to close.
    program.End();
}
