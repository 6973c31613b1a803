// The built program run from a command line with its output redirected, as a
// batch script runs it: --help prints the usage on standard output and ends
// with 0, bad arguments give one line on standard error and 2, and neither
// opens a window (the run would not end by itself then). The arguments come
// through the C runtime's own splitting, quoted paths with blanks included.
#include <windows.h>

#include <gtest/gtest.h>
#include <string>

#include "export/export_request.h"
#include "tests/support/e2e/e2e_harness.h"

namespace
{

using namespace e2e;

// A run normally ends within a second; a busy machine under Wine may take
// many times that.
const DWORD RUN_TIMEOUT_MS = 60000;

struct CommandLineCase
{
    const char* arguments;
    // As README and --help give them, written out here so that a change of
    // the program's own constants cannot move the test along with them.
    DWORD exitCode;
    const char* standardOutput;
    const char* standardError;
};

TEST(CommandLine, AnswersOnItsStandardHandlesWithTheExitCodeOfEachOutcome)
{
    const CommandLineCase cases[] = {
        {"--help", 0, EXPORT_USAGE_TEXT, ""},
        {"-h", 0, EXPORT_USAGE_TEXT, ""},
        {"/?", 0, EXPORT_USAGE_TEXT, ""},
        {"export a.png look=granite", 2, "", "tessaly: unknown look 'granite'\n"},
        {"export a.png size=300", 2, "", "tessaly: size: '300' is not 128, 256, 512, 1024, 2048 or 4096\n"},
        {"frob", 2, "", "tessaly: 'frob' is not a command (tessaly --help lists them)\n"},
        {"export a.png strength=1e-50", 2, "",
         "tessaly: strength: '1e-50' is too small for single precision\n"},
        // Each quoted path is one argument, blanks and all: the second one is
        // named whole.
        {"export \"C:\\My textures\\a.png\" \"C:\\My textures\\b.png\"", 2, "",
         "tessaly: 'C:\\My textures\\b.png' is a second file: an export names one FILE\n"},
        {"EXPORT \"C:\\My textures\\a.jpg\"", 2, "",
         "tessaly: 'C:\\My textures\\a.jpg' is not a .png file\n"},
        // Good arguments reach the export, which finds no folder to write
        // the maps in before it draws them.
        {"export \"C:\\No such folder\\a.png\" look=wood size=128 maps=colour,normal", 1, "",
         "tessaly: Could not write C:\\No such folder\\a.png: the folder does not exist.\n"},
    };
    for (const CommandLineCase& test : cases)
    {
        SCOPED_TRACE(test.arguments);
        ProgramRun run;
        ASSERT_TRUE(RunToExit(test.arguments, &run, RUN_TIMEOUT_MS));
        EXPECT_EQ(test.exitCode, run.exitCode);
        EXPECT_EQ(test.standardOutput, run.standardOutput);
        EXPECT_EQ(test.standardError, run.standardError);
    }
}

} // namespace
