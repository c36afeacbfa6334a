// Once the handlers are installed, a thread of its own takes the interrupt signals: the main
// thread then blocks them, which it does only once that thread has started (where none can
// start, it takes them itself, unblocked). Held on every system the program is built for,
// under emulation too: a system whose least thread stack is above what the thread asks for
// must still start it.
#include "core/interrupts.h"

#include <gtest/gtest.h>

#include <csignal>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tumbril::core;

namespace {

TEST(InterruptHandlers, StartTheThreadThatTakesTheSignals) {
    const pid_t child = fork();
    if (child == 0) {
        for (const int s : {SIGINT, SIGQUIT, SIGHUP, SIGTERM}) signal(s, SIG_DFL);
        install_interrupt_handlers();
        sigset_t mask;
        pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        int blocked = 0;
        for (const int s : {SIGINT, SIGQUIT, SIGHUP, SIGTERM}) blocked += sigismember(&mask, s);
        _exit(blocked == 4 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "no thread takes the signals: the main thread does";
}

}  // namespace
