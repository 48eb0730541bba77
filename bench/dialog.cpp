// A full repaint of the framework's fixture dialog 101, as a ratio to a plain copy of its
// back buffer in the same run, and the bytes copied to the window when one control changes
// state (which must be that control's rectangle, not the dialog's).
#include "AppServices.h"
#include "WYNApplication.h"
#include "WYNControl.h"
#include "WYNControlFactory.h"
#include "WYNDialog.h"

#include "FixtureApp.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

class CountingDialog : public WYNDialog {
public:
    CountingDialog() : WYNDialog(nullptr, 101, 1) {}
    void DoBlit(WYNDC* dc, WYNRect* rect) override
    {
        bytes += int64_t(rect->Width()) * rect->Height() * 4;
        WYNDialog::DoBlit(dc, rect);
    }
    int64_t bytes = 0;
};

struct World : FixtureApp {
    World()
    {
        dialog = std::make_unique<CountingDialog>();
        dialog->Create(0, 0);
        dialog->UpdateWindow();
    }
    std::unique_ptr<CountingDialog> dialog;
};

World* gWorld = nullptr;

size_t BackBufferBytes()
{
    WYNRect r;
    gWorld->dialog->GetWindowRect(&r);
    return size_t(r.Width()) * size_t(r.Height()) * 4;
}

void CopyBackBuffer(benchmark::State& state)
{
    const size_t n = BackBufferBytes();
    std::vector<BYTE> to(n);
    for (auto _ : state) {
        std::memcpy(to.data(), gWorld->dialog->GetBackBuffer(), n);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

void FullRepaint(benchmark::State& state)
{
    for (auto _ : state) {
        gWorld->dialog->RedrawCompleteDialog();
        gWorld->dialog->UpdateWindow();
        benchmark::ClobberMemory();
    }
}

BENCHMARK(CopyBackBuffer);
BENCHMARK(FullRepaint);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    World world;
    gWorld = &world;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.seconds["CopyBackBuffer"] > 0)
        std::printf("\nfull repaint of dialog 101: %.1fx a copy of its %zu-byte back buffer (same run)\n",
                    reporter.seconds["FullRepaint"] / reporter.seconds["CopyBackBuffer"], BackBufferBytes());

    // One control changes state: only its rectangle goes to the window.
    CountingDialog& dialog = *world.dialog;
    dialog.UpdateWindow();
    dialog.bytes = 0;
    const int id = 110;
    dialog.EnableDlgItem(id, false);
    dialog.UpdateWindow();
    const WYNRect r = dialog.GetDlgItemRect(id);
    std::printf("bytes copied when control %d changes state: %lld (its rectangle %dx%d: %lld; the dialog: %zu)\n",
                id, static_cast<long long>(dialog.bytes), r.Width(), r.Height(),
                static_cast<long long>(r.Width()) * r.Height() * 4, BackBufferBytes());
    gWorld = nullptr;
    benchmark::Shutdown();
    return 0;
}
