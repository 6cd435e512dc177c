// \brief The program: the dialogue without arguments, the batch command line with them.
#include "cli/command_line.hpp"
#include "cli/dialogue.hpp"

int main(int argc, char** argv) { return argc > 1 ? brevot::command_line(argc, argv) : brevot::dialogue(); }
