// The floor the benchmark measures the timer against: a program that only
// sleeps to each whole second of the clock and prints it.
#include <time.h>

#include <cerrno>
#include <cstdio>

int main() {
    for (;;) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        const timespec next{now.tv_sec + 1, 0};
        while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &next, nullptr) == EINTR) {
        }
        tm local{};
        localtime_r(&next.tv_sec, &local);
        std::printf("%02d:%02d:%02d\n", local.tm_hour, local.tm_min, local.tm_sec);
        std::fflush(stdout);
    }
}
