// StringPrintF formats each conversion itself (for its "%p"); this compares
// it with one vsnprintf call on the kind of line the log writes most.

#include "Vorpa/StringWork.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

int object = 0;

void BM_StringPrintF_CreationLine(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            StringPrintF("Creating %s object '%s' at %p with eid %d\n", "CXX11Mutex", "VorpaLogMutex", static_cast<void*>(&object), 1));
    }
}
BENCHMARK(BM_StringPrintF_CreationLine);

void BM_snprintf_CreationLine(benchmark::State& state)
{
    char buffer[1024];
    for (auto _ : state) {
        std::snprintf(buffer, sizeof buffer, "Creating %s object '%s' at %p with eid %d\n", "CXX11Mutex",
                      "VorpaLogMutex", static_cast<void*>(&object), 1);
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(BM_snprintf_CreationLine);

void BM_StringPrintF_PlainText(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(StringPrintF("Rectangle (x,y,brx,bry,w,h) = (%i,%i,%i,%i,%i,%i)", 1, 2, 3, 4, 5, 6));
    }
}
BENCHMARK(BM_StringPrintF_PlainText);

} // namespace
