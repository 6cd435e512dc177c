// \brief Message texts of the heuristics' allocation points.
#pragma once

/// "Out of memory -- MODULE, *VAR\nProgram terminated - NUM\n"
#define BREVOT_SITE(module, var, num) "Out of memory -- " module ", *" var "\nProgram terminated - " #num "\n"
