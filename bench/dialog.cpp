// A full repaint of the framework's fixture dialog 101, as a ratio to a plain copy of its
// back buffer in the same run, and the bytes copied to the window when one control changes
// state (which must be that control's rectangle, not the dialog's).
#include "AppServices.h"
#include "ProcessInfo.h"
#include "WYNApplication.h"
#include "WYNControl.h"
#include "WYNControlFactory.h"
#include "WYNDialog.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

class BenchApp : public WYNApplication {
public:
    using WYNApplication::WYNApplication;
    bool LoadFile(const WCHAR*, bool) override { return false; }
    bool CloseFile() override { return true; }
    bool CanClose() override { return true; }
};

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

// A simulated volume of its own under /tmp holding the fixture resource set beside a
// program bundle, removed at the end.
struct World {
    World()
    {
        char folder[] = "/tmp/wynbench-XXXXXX";
        root = mkdtemp(folder);
        setenv("MACSIM_ROOT", root.c_str(), 1);
        setenv("MACSIM_DISPLAY", "headless", 1);
        fs::create_directories(root + "/Applications/Setup.app/Contents/MacOS");
        std::FILE* program = std::fopen((root + "/Applications/Setup.app/Contents/MacOS/Setup").c_str(), "w");
        if (program)
            std::fclose(program);
        for (const char* ext : {".erf", ".erb", ".erd", ".erm", ".era", ".ers"})
            fs::copy_file(std::string(WYN_FIXTURES "/resources/Test") + ext, root + "/Applications/Res" + ext);
        macsim::SetOwnExecutablePath("/Applications/Setup.app/Contents/MacOS/Setup");
        app = std::make_unique<BenchApp>("Wyn installer", "1.0", "Res", nullptr, false);
        InstallControlFactory();
        dialog = std::make_unique<CountingDialog>();
        dialog->Create(0, 0);
        dialog->UpdateWindow();
    }
    ~World()
    {
        dialog.reset();
        app.reset();
        fs::remove_all(root);
    }
    std::string root;
    std::unique_ptr<BenchApp> app;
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
