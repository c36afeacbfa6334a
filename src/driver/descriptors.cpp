// The program's own descriptors stay clear of 0, 1 and 2: when the program is started with a
// standard stream closed, the system hands out that number first, and the console would then
// read from or write into one of our files.
#include "driver/driver.h"

#include <fcntl.h>
#include <unistd.h>

int away_from_standard_streams(int fd) {
    if (fd < 0 || fd > 2) return fd;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (moved < 0) return fd;
    close(fd);
    return moved;
}
