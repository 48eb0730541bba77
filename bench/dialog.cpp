// A full repaint of the sample product's setup-type page, as a ratio to a plain copy of its
// back buffer in the same run (target 15x), and the bytes copied to the window when one
// control changes state (which must be that control's rectangle, not the dialog's).
#include "AppServices.h"
#include "WYNApplication.h"
#include "WYNControl.h"
#include "WYNControlFactory.h"
#include "WYNDialog.h"

#include "FixtureApp.h"
#include "Rounds.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The page's resource id, and its controls the installer sets up before showing it.
enum : int {
    kSetupTypePage = 13,
    kTypical = 1002,
    kCustom = 1001,
    kFull = 1003,
    kFullNote = 1009,
    kDestination = 1302,
};
constexpr double kTarget = 15.0;

class CountingDialog : public WYNDialog {
public:
    CountingDialog() : WYNDialog(nullptr, kSetupTypePage, 1) {}
    void DoBlit(WYNDC* dc, WYNRect* rect) override
    {
        bytes += int64_t(rect->Width()) * rect->Height() * 4;
        WYNDialog::DoBlit(dc, rect);
    }
    int64_t bytes = 0;
};

// The page as the sample's installer shows it: the Compact layout, Full not offered,
// Typical checked and a destination filled in.
struct World : FixtureApp {
    World() : FixtureApp(WYN_SAMPLE_DATA "/Languages/English/Setup")
    {
        dialog = std::make_unique<CountingDialog>();
        dialog->Create(0, 0);
        dialog->ShowDlgItem(kFull, false);
        dialog->ShowDlgItem(kFullNote, false);
        dialog->EnableDlgItem(kFull, false);
        dialog->CheckDlgButton(kTypical, 1);
        dialog->SetDlgItemText(kDestination, u"/Applications/Wyn Sample");
        dialog->UpdateWindow();
    }
    std::unique_ptr<CountingDialog> dialog;
};

size_t BackBufferBytes(CountingDialog& dialog)
{
    WYNRect r;
    dialog.GetWindowRect(&r);
    return size_t(r.Width()) * size_t(r.Height()) * 4;
}

// Seconds per run of work, over count runs.
double PerRun(int count, const std::function<void()>& work)
{
    return benchrounds::Rounds::Time([&] {
               for (int i = 0; i < count; ++i)
                   work();
           }) /
           count;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    World world;
    CountingDialog& dialog = *world.dialog;
    const size_t n = BackBufferBytes(dialog);
    std::vector<BYTE> to(n);
    // A round of each side lasts about a tenth of a second.
    benchrounds::Rounds r;
    r.Add("CopyBackBuffer", [&] {
        return PerRun(2000, [&] {
            std::memcpy(to.data(), dialog.GetBackBuffer(), n);
            asm volatile("" : : "r"(to.data()) : "memory");
        });
    });
    r.Add("FullRepaint", [&] {
        return PerRun(100, [&] {
            dialog.RedrawCompleteDialog();
            dialog.UpdateWindow();
        });
    });
    r.Run(rounds);
    std::printf("%d rounds, min / median / max:\n", rounds);
    r.PrintTimes(1e6, "us");
    r.PrintRatio("full repaint of the setup-type page / copy of its " + std::to_string(n) + "-byte back buffer",
                 "FullRepaint", "CopyBackBuffer", kTarget);

    // One control changes state: only its rectangle goes to the window.
    dialog.UpdateWindow();
    dialog.bytes = 0;
    const int id = kCustom;
    dialog.EnableDlgItem(id, false);
    dialog.UpdateWindow();
    const WYNRect c = dialog.GetDlgItemRect(id);
    std::printf("bytes copied when control %d changes state: %lld (its rectangle %dx%d: %lld; the dialog: %zu)\n",
                id, static_cast<long long>(dialog.bytes), c.Width(), c.Height(),
                static_cast<long long>(c.Width()) * c.Height() * 4, n);
    return 0;
}
