/*
 * Hands the command line to run_program and exits with its result.
 */
#include "driver/run.h"

int main(int argc, char** argv) { return tumbril::driver::run_program(argc, argv); }
