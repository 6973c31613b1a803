// The program's message box, shown for real and read back as the user sees
// it: a UTF-8 text (a file's name in any language) shows as its characters,
// a text of the code page as it always did.
#include <windows.h>

#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>

#include "framework/platform_seams.h"
#include "tests/unit/dialog_driver.h"

namespace
{

// The box's text control, on Windows and under Wine.
const int BOX_TEXT_ID = 0xFFFF;

std::wstring WideOf(UINT codePage, const char* strText)
{
    std::vector<wchar_t> wide(strlen(strText) + 1);
    MultiByteToWideChar(codePage, 0, strText, -1, wide.data(), static_cast<int>(wide.size()));
    return wide.data();
}

TEST(MessageBoxUtf8, ShowsAUtf8TextAsItsCharactersAndACodePageTextAsBefore)
{
    const struct
    {
        const char* text;
        const char* caption;
        std::wstring shownText;
        std::wstring shownCaption;
    } cases[] = {
        {"\xE6\xBC\xA2\xE5\xAD\x97.png already exists.", "caf\xC3\xA9", L"\u6F22\u5B57.png already exists.",
         L"caf\u00E9"},
        {"The strength must be a number.", "Tessaly", L"The strength must be a number.", L"Tessaly"},
        // A preset's name as an ANSI field gives it: not UTF-8.
        {"Delete the preset Caf\xE9?", "Tessaly", WideOf(CP_ACP, "Delete the preset Caf\xE9?"), L"Tessaly"},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.text);
        std::wstring shownText, shownCaption;
        ScopedDialogDriver driver([&](HWND hBox) {
            wchar_t strText[256] = L"";
            GetDlgItemTextW(hBox, BOX_TEXT_ID, strText, 256);
            shownText = strText;
            GetWindowTextW(hBox, strText, 256);
            shownCaption = strText;
            PostMessageA(hBox, WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(IDOK, MessageBoxUtf8(NULL, testCase.text, testCase.caption, MB_OK));
        EXPECT_EQ(1, driver.dialogsSeen);
        EXPECT_TRUE(shownText == testCase.shownText);
        EXPECT_TRUE(shownCaption == testCase.shownCaption);
    }
}

} // namespace
