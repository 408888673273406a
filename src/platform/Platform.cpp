#include "platform/Platform.h"

#include <ctime>

uint32_t PlatformTickCount()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
    return uint32_t(ms);
}

static uint32_t s_randState = 1;

void ProjectSrand(uint32_t seed) { s_randState = seed; }

int ProjectRand()
{
    s_randState = s_randState * 214013u + 2531011u;
    return int((s_randState >> 16) & 0x7fff);
}
