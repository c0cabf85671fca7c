#pragma once

// Text placed into a command line for the interpreter that runCommandCapturingOutput uses.

#include "os.h"

namespace os {

// The text as one word for the command interpreter (cmd.exe; /bin/sh), taken literally: no
// wildcard, redirection or command separator inside it has any effect, nor, for sh, any
// variable or substitution (cmd.exe still expands %NAME% of a defined variable).
Text quoteForCommandInterpreter(const Text& text);

} // namespace os
