/*
 * Prints a labelled monotonic time in milliseconds to stderr if OMBRISA_TEMPOS is set, checked
 * once per process.
 */
#pragma once
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>
inline void marcaTempo(const char* o) {
    static const bool ligado = std::getenv("OMBRISA_TEMPOS") != nullptr;
    if (!ligado) return;
    timespec t; clock_gettime(CLOCK_MONOTONIC, &t);
    std::fprintf(stderr, "T %.1f %s\n", t.tv_sec * 1e3 + t.tv_nsec / 1e6, o);
}
