/*
 * Reads a process's state letter and its thread count from /proc, and polls the two together to
 * catch the moment worker threads appear.
 */
#include "program_threads.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

// The threads of the program before any work: its own and the one that takes the interrupt
// signals.
constexpr int threads_before_the_work = 2;

}  // namespace

bool has_ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    // The command name in parentheses may itself hold spaces or ")", so the state is sought after
    // the last one: "7 (a) b) Z 1" gives Z.
    const size_t name_end = line.rfind(')');
    return name_end == std::string::npos || name_end + 2 >= line.size() ||
           line[name_end + 2] == 'Z' || line[name_end + 2] == 'X';
}

int thread_count(pid_t pid) {
    // With an error code, a process that vanishes ends the count instead of throwing; one already
    // gone counts 0.
    std::error_code error;
    int count = 0;
    for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid) + "/task", error),
         end;
         !error && it != end; it.increment(error))
        ++count;
    return count;
}

bool saw_threads(pid_t pid) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // An unreaped child keeps its /proc entry, so its state must be checked or the loop would run
    // the full minute.
    while (!has_ended(pid) && std::chrono::steady_clock::now() < give_up) {
        if (thread_count(pid) > threads_before_the_work) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}
