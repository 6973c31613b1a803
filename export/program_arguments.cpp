#include "export/program_arguments.h"

#include <windows.h>

#include <shellapi.h>

#include "files/file_names.h"

bool CProgramArguments::Split(const wchar_t* strCommandLine)
{
    texts.clear();
    values.assign(1, NULL);
    int nCount = 0;
    wchar_t** pWide = CommandLineToArgvW(strCommandLine, &nCount);
    if (pWide == NULL)
    {
        return false;
    }
    for (int i = 0; i < nCount; ++i)
    {
        // Four bytes at most for every two units, three for one: an argument
        // longer than any path is converted whole rather than cut.
        std::vector<char> text(3 * wcslen(pWide[i]) + 1);
        WideToUtf8(pWide[i], text.data(), text.size());
        texts.push_back(text.data());
    }
    LocalFree(pWide);
    values.clear();
    for (const std::string& strText : texts)
    {
        values.push_back(strText.c_str());
    }
    values.push_back(NULL);
    return true;
}
