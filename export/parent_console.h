// Text for whoever started the program from a command line. The program is
// a window program, which Windows gives no console of its own.
#pragma once

// Writes strText to standard error (bError) or standard output: to the
// handle the program was given when that is usable (a pipe, a file, or the
// console a shell shares with it), otherwise to the console of the process
// that started it, attached for the purpose. Without either nothing is
// written and nothing is shown. A UTF-8 text (a file name of any language)
// stays UTF-8 in a pipe or file and shows as its characters in a console.
void WriteToParentConsole(bool bError, const char* strText);
