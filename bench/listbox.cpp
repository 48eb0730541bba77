// Scrolling a list box by one line and painting it, for a list of 1,000 lines (the
// reference, same run) and of 100,000 lines: the work must follow the lines in view, so the
// ratio stays near 1.
#include "WYNApplication.h"
#include "WYNControlFactory.h"
#include "WYNDialog.h"
#include "WYNListBoxCtrl.h"

#include "FixtureApp.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

struct World : FixtureApp {
    World()
    {
        dialog = std::make_unique<WYNDialog>(nullptr, -1, 1);
        dialog->Create(0, 0);
        dialog->SetWindowPos(nullptr, 0, 0, 300, 300, 0, false);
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
