// Picture transfer speed on a 1024 × 768 surface, as ratios to memcpy of the same bytes:
// the plain copy should stay within 1.5× memcpy and the alpha transfer within 4×.
#include "WYNTrueColorDC.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr size_t kBytes = size_t(kWidth) * kHeight * 4;

// Every third pixel gets alpha 0 and the rest keep hashed bytes, so the same data serves both
// sides; only the transparency flag decides whether DrawPicture blends or copies.
WYNPicture MakeSource(bool transparency)
{
    std::vector<BYTE> px(kBytes);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = BYTE(i * 2654435761u >> 13);
    // A mix of opaque, clear and partly transparent pixels, as anti-aliased artwork has.
    for (size_t i = 3; i < px.size(); i += 4)
        px[i] = (i / 4) % 3 == 0 ? 0 : px[i];
    return WYNPicture(px.data(), kWidth, kHeight, transparency ? WYNPictureBits::kTransparency : 0, 1);
}

// The reference side: DoNotOptimize and ClobberMemory stop the compiler from dropping the copy,
// since its result is never read.
void Memcpy(benchmark::State& state)
{
    std::vector<BYTE> from(kBytes, 1), to(kBytes, 2);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void Transfer(benchmark::State& state, bool alpha)
{
    // InitGlobals runs before any drawing. Each iteration draws the whole picture at the origin at
    // full opacity, so it writes the same kBytes (3,145,728) as Memcpy.
    InitGlobals();
    const WYNPicture picture = MakeSource(alpha);
    const WYNRect area(0, 0, kWidth, kHeight);
    WYNTrueColorDC dc(&area, false);
    for (auto _ : state) {
        dc.DrawPicture(picture, WYNPoint(0, 0), WYNTrueColorDC::kNormal, 1.0f);
        benchmark::DoNotOptimize(dc.bits);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void PlainCopy(benchmark::State& state) { Transfer(state, false); }
void AlphaTransfer(benchmark::State& state) { Transfer(state, true); }

BENCHMARK(Memcpy);
BENCHMARK(PlainCopy);
BENCHMARK(AlphaTransfer);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // operator[] yields 0 when Memcpy was filtered out, and the check below then skips all ratios.
    const double reference = reporter.seconds["Memcpy"];
    if (reference > 0) {
        std::printf("\nratio to memcpy of the same %zu bytes (same run):\n", kBytes);
        const struct { const char* name; double target; } figures[] = {{"PlainCopy", 1.5}, {"AlphaTransfer", 4.0}};
        // Only figures that ran are printed; the count check keeps operator[] from adding empty
        // entries. A PlainCopy time 1.25 times Memcpy's prints 1.25x.
        for (const auto& f : figures)
            if (reporter.seconds.count(f.name))
                std::printf("  %-14s %5.2fx   (target %.1fx)\n", f.name, reporter.seconds[f.name] / reference,
                            f.target);
    }
    benchmark::Shutdown();
    // Targets are only printed; the exit status is 0 either way.
    return 0;
}
