#include "cli/dialogue.hpp"

int main() { return brevot::dialogue(); }
