// Writing and reading the settings line on the clipboard.
#include "export/settings_clipboard.h"

#include <string.h>

#include "export/texture_clipboard.h"

// Turns a settings line into a clipboard text block and reads one back into a char buffer.
// MakeSettingsText does not open the clipboard and leaves its block to the caller;
// ReadSettingsText opens, copies and closes within one call.
SettingsPasteSeams settingsPasteSeams = {MessageBeep};

namespace
{

const WCHAR NOT_ASCII = L'?';
const WCHAR LAST_ASCII = 0x7F;

} // namespace

HGLOBAL MakeSettingsText(const char* strLine)
{
    const size_t length = strlen(strLine);
    HGLOBAL hText = GlobalAlloc(GMEM_MOVEABLE, (length + 1) * sizeof(WCHAR));
    if (hText == NULL)
    {
        return NULL;
    }
    WCHAR* pText = static_cast<WCHAR*>(GlobalLock(hText));
    if (pText == NULL)
    {
        GlobalFree(hText);
        return NULL;
    }
    // The line is ASCII, so each character widens as it is.
    for (size_t i = 0; i < length; ++i)
    {
        pText[i] = static_cast<WCHAR>(static_cast<unsigned char>(strLine[i]));
    }
    pText[length] = L'\0';
    GlobalUnlock(hText);
    return hText;
}

SettingsTextResult ReadSettingsText(HWND hOwner, char* strText, size_t textSize, size_t* pLength)
{
    *pLength = 0;
    if (textSize > 0)
    {
        strText[0] = '\0';
    }
    if (!OpenClipboardWithRetries(hOwner))
    {
        return SETTINGS_TEXT_BUSY;
    }
    SettingsTextResult result = SETTINGS_TEXT_NONE;
    HANDLE hText = GetClipboardData(CF_UNICODETEXT);
    const WCHAR* pText = hText ? static_cast<const WCHAR*>(GlobalLock(hText)) : NULL;
    if (pText != NULL && textSize > 0)
    {
        const size_t available = GlobalSize(hText) / sizeof(WCHAR);
        size_t n = 0;
        // With a textSize of 4, "abcdef" stops at n = 3, which leaves the last place for the NUL.
        while (n < available && n + 1 < textSize && pText[n] != L'\0')
        {
            // Each UTF-16 unit is judged alone, so a character stored as a surrogate pair becomes
            // two question marks.
            strText[n] = pText[n] <= LAST_ASCII ? static_cast<char>(pText[n]) : static_cast<char>(NOT_ASCII);
            ++n;
        }
        strText[n] = '\0';
        *pLength = n;
        result = SETTINGS_TEXT_READ;
    }
    // Tested apart from textSize, since a textSize of 0 skips the copy with the block still
    // locked. The handle remains the clipboard's and is not freed.
    if (pText != NULL)
    {
        GlobalUnlock(hText);
    }
    CloseClipboard();
    return result;
}
