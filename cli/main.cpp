// tavix-cli: the core from a terminal.
#include "cli/program.h"

int main(int argc, char** argv) { return tavix::cli::RunProgram(argc, argv); }
