// The program with one more lane path, "avx512_emulated": the AVX-512 kernels over an
// emulation of their intrinsics, which any x86-64 processor runs. For the tests only.
#include "driver/run.h"
#include "engine/lane_path.h"
#include "lanes/targets.h"

#include <vector>

int main(int argc, char** argv) {
    using namespace tumbril::engine;
    std::vector<const LanePath*> paths(lane_paths().begin(), lane_paths().end());
    paths.push_back(&avx512_emulated::lane_path);
    return tumbril::driver::run_program(argc, argv, paths);
}
