// Scrolling a list box by one line and painting it, for a list of 1,000 lines (the
// reference, same run) and of 100,000 lines: the work must follow the lines in view, so the
// ratio stays near 1.
#include "ProcessInfo.h"
#include "WYNApplication.h"
#include "WYNControlFactory.h"
#include "WYNDialog.h"
#include "WYNListBoxCtrl.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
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

// A simulated volume of its own under /tmp with the fixture resources, removed at the end.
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
        dialog = std::make_unique<WYNDialog>(nullptr, -1, 1);
        dialog->Create(0, 0);
        dialog->SetWindowPos(nullptr, 0, 0, 300, 300, 0, false);
    }
    ~World()
    {
        dialog.reset();
        app.reset();
        fs::remove_all(root);
    }
    WYNListBoxCtrl* MakeList(int id, int lines)
    {
        auto* list = new WYNListBoxCtrl(dialog.get(), id, WYNRect(10, 10, 260, 280), 0, 1, 0);
        dialog->AddControl(list);
        for (int i = 0; i < lines; ++i)
            list->AddItem(WYNString((u"line " + std::u16string(1, char16_t(u'a' + i % 26))).c_str()), 0);
        list->Show(false);
        return list;
    }
    std::string root;
    std::unique_ptr<BenchApp> app;
    std::unique_ptr<WYNDialog> dialog;
};

World* gWorld = nullptr;
std::map<int, WYNListBoxCtrl*> gLists;

void ScrollOneLineAndPaint(benchmark::State& state)
{
    WYNListBoxCtrl* list = gLists[int(state.range(0))];
    list->Show(true);
    gWorld->dialog->UpdateWindow();
    int step = 1;
    for (auto _ : state) {
        // Back and forth in the middle of the list.
        list->OnMouseWheel(0, short(-step), WYNPoint(50, 50));
        step = -step;
        gWorld->dialog->UpdateWindow();
        benchmark::ClobberMemory();
    }
    list->Show(false);
}

BENCHMARK(ScrollOneLineAndPaint)->Arg(1000)->Arg(100000);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    World world;
    gWorld = &world;
    for (const int n : {1000, 100000}) {
        gLists[n] = world.MakeList(500 + n % 7, n);
        gLists[n]->Show(true);
        gLists[n]->SetTopIndex(n / 2);
        gLists[n]->Show(false);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double small = reporter.seconds["ScrollOneLineAndPaint/1000"];
    if (small > 0)
        std::printf("\nscrolling one line and painting, 100,000 lines: %.2fx the same on 1,000 lines (same run)\n",
                    reporter.seconds["ScrollOneLineAndPaint/100000"] / small);
    gWorld = nullptr;
    benchmark::Shutdown();
    return 0;
}
