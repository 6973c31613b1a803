// The settings line on the clipboard as Unicode text (CF_UNICODETEXT), which
// every editor pastes and the platform also offers as CF_TEXT.
#pragma once

#include <windows.h>

#include <stddef.h>

// strLine as CF_UNICODETEXT in movable memory, ready for the clipboard; NULL
// when the memory cannot be had.
HGLOBAL MakeSettingsText(const char* strLine);

enum SettingsTextResult
{
    SETTINGS_TEXT_READ,
    SETTINGS_TEXT_BUSY, // another program holds the clipboard open past the tries
    SETTINGS_TEXT_NONE, // no text on the clipboard
};

// Opens the clipboard for hOwner, with the short retries of Copy
// (OpenClipboardWithRetries), and copies its text into strText, at most
// textSize - 1 characters, each beyond ASCII as '?'; *pLength is the number
// copied. A text that does not fit is cut, so that a reader can tell it was
// longer than textSize - 2. Nothing past the clipboard's memory is read,
// whether or not it ends with a NUL.
SettingsTextResult ReadSettingsText(HWND hOwner, char* strText, size_t textSize, size_t* pLength);

// The beep on a refused paste; a test counts it.
struct SettingsPasteSeams
{
    BOOL(WINAPI* messageBeep)(UINT uType);
};
extern SettingsPasteSeams settingsPasteSeams;
