/*
 * Reads a process's state and thread count from /proc, and runs a program once to its first prompt
 * to learn its idle thread count. That count is the baseline a caller hands to the polling loop,
 * which takes any thread above it as a sign of work.
 */
#include "program_threads.h"

#include "program_run.h"
#include "program_texts.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

bool has_ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    // The name in parentheses may itself hold spaces or ")", so the last ")" is sought: in "42 (a)
    // b) Z" it is at 8 and the state letter at 10.
    const size_t name_end = line.rfind(')');
    return name_end == std::string::npos || name_end + 2 >= line.size() ||
           line[name_end + 2] == 'Z' || line[name_end + 2] == 'X';
}

int thread_count(pid_t pid) {
    std::error_code error;
    int count = 0;
    for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid) + "/task", error),
         end;
         !error && it != end; it.increment(error))
        ++count;
    // 0 when the task directory cannot be opened, so a vanished process never exceeds a baseline.
    return count;
}

int threads_before_the_work(const std::string& program) {
    static std::map<std::string, int> known;
    if (const auto it = known.find(program); it != known.end()) return it->second;
    int count = 0;
    RunOptions options;
    options.program = program;
    options.keep_input_open = true;
    options.inspect_after = mode_prompt;
    // The thread that takes signals may still be starting when the prompt is out.
    options.inspect = [&](pid_t pid) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while ((count = thread_count(pid)) < 2 && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Leaves time for threads that start after the second; the recount replaces the loop's
        // value.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        count = thread_count(pid);
    };
    options.signal_number = SIGTERM;
    options.signal_after = mode_prompt;
    TempDir dir;
    options.directory = dir.path;
    run_program_binary(options);
    return known[program] = count;
}

bool saw_threads(pid_t pid, int before_the_work) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!has_ended(pid) && std::chrono::steady_clock::now() < give_up) {
        // Strictly more: with a baseline of 2, the third thread counts.
        if (thread_count(pid) > before_the_work) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}
