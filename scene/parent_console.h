// Text for whoever started the program from a command line. The program is
// a window program, which Windows gives no console of its own.
#pragma once

// Writes strText to standard error (bError) or standard output: to the
// handle the program was given when that is usable (a pipe, a file, or the
// console a shell shares with it), otherwise to the console of the process
// that started it, attached for the purpose. Without either nothing is
// written and nothing is shown.
void WriteToParentConsole(bool bError, const char* strText);
