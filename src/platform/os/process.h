#pragma once

// Text placed into a command line for the interpreter that runCommandCapturingOutput uses.

#include "os.h"

namespace os {

// The text as one word for the command interpreter (cmd.exe; /bin/sh), taken literally: no
// variable, wildcard, redirection or command separator inside it has any effect.
Text quoteForCommandInterpreter(const Text& text);

} // namespace os
