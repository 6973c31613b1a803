// Standard error of the command line with a file's name outside the code
// page: a pipe or file gets the UTF-8 bytes as they are, a console shows the
// characters.
#include <windows.h>

#include <gtest/gtest.h>
#include <string>

#include "export/parent_console.h"

namespace
{

const char LINE[] = "tessaly: C:\\\xE6\xBC\xA2\xE5\xAD\x97\\caf\xC3\xA9.png could not be written\n";
const wchar_t WIDE_LINE[] = L"tessaly: C:\\\u6F22\u5B57\\caf\u00E9.png could not be written";

// Standard error replaced for the life of one object.
class ScopedStandardError
{
public:
    explicit ScopedStandardError(HANDLE hError) : hOld(GetStdHandle(STD_ERROR_HANDLE))
    {
        SetStdHandle(STD_ERROR_HANDLE, hError);
    }
    ~ScopedStandardError() { SetStdHandle(STD_ERROR_HANDLE, hOld); }

private:
    HANDLE hOld;
};

TEST(ParentConsole, APipeGetsTheUtf8BytesAsTheyAre)
{
    HANDLE hRead = NULL, hWrite = NULL;
    ASSERT_TRUE(CreatePipe(&hRead, &hWrite, NULL, 4096));
    {
        ScopedStandardError scoped(hWrite);
        WriteToParentConsole(true, LINE);
    }
    CloseHandle(hWrite);
    char buffer[256];
    DWORD dwRead = 0;
    ASSERT_TRUE(ReadFile(hRead, buffer, sizeof(buffer), &dwRead, NULL));
    CloseHandle(hRead);
    EXPECT_EQ(std::string(LINE), std::string(buffer, dwRead));
}

TEST(ParentConsole, AConsoleShowsTheCharacters)
{
    // A console of the test's own, so that what it shows can be read back.
    FreeConsole();
    ASSERT_TRUE(AllocConsole());
    HANDLE hConsole = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, hConsole);
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    ASSERT_TRUE(GetConsoleScreenBufferInfo(hConsole, &info));
    {
        ScopedStandardError scoped(hConsole);
        WriteToParentConsole(true, LINE);
    }
    wchar_t strShown[128] = L"";
    DWORD dwRead = 0;
    const DWORD dwLength = static_cast<DWORD>(wcslen(WIDE_LINE));
    ASSERT_TRUE(ReadConsoleOutputCharacterW(hConsole, strShown, dwLength, info.dwCursorPosition, &dwRead));
    CloseHandle(hConsole);
    FreeConsole();
    EXPECT_EQ(std::wstring(WIDE_LINE), std::wstring(strShown, dwRead));
}

} // namespace
