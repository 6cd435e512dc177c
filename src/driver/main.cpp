/*
 * Runs the dialogue and returns its result as the exit status.
 */
#include "driver/dialogue.hpp"

int main() { return brevot::dialogue(); }
