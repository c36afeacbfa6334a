/*
 * The driver gets the engine's lane paths; its result becomes the exit status.
 */
#include "driver/run.h"
#include "engine/lane_path.h"

int main(int argc, char** argv) {
    return tumbril::driver::run_program(argc, argv, tumbril::engine::lane_paths());
}
