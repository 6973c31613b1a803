// The program's arguments as UTF-8, the one form in which every name a user
// can type reaches the command line's parser intact: the C runtime's
// arguments are in the ANSI code page, which has no Chinese characters on
// a Western system and no accented letters on a Japanese one.
#pragma once

#include <string>
#include <vector>

class CProgramArguments
{
public:
    // Splits a wide command line, as GetCommandLineW gives it, by the rules
    // every C program's main gets its arguments by (CommandLineToArgvW), so
    // "C:\My textures\a.png" in quotes stays one argument. False, with no
    // arguments, when the platform cannot split it (out of memory).
    bool Split(const wchar_t* strCommandLine);

    // The arguments as main gets them: argv[0] the program, argv[argc] NULL.
    int Count() const { return static_cast<int>(texts.size()); }
    const char* const* Values() const { return values.data(); }

private:
    std::vector<std::string> texts;
    std::vector<const char*> values;
};
