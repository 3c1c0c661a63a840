// The engine process: serves the front end through "flag.txt" in the working
// directory until it reads "Z". It takes no arguments and prints nothing on
// standard output.
#include "control/command_loop.h"

int main() { return control::run_command_loop(); }
