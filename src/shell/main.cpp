/*
 * Passes the command line to gf_programMain and returns its result as the exit code.
 */
#include "shell/program_entry.h"

int main(int argc, char** argv) {
    return zeb::gf_programMain(argc, argv);
}
