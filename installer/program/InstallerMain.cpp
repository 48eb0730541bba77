// The installer program: finds its bundle, data folder and language, then runs the
// application, whose first idle call does the install and ends the process.
#include "AppServices.h"
#include "InstallerGlobals.h"
#include "InstallerStartup.h"
#include "RunWatch.h"
#include "WYNInstallApp.h"
#include "Windows.h"

#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <string>

namespace {

// The end of a run that the install never began: the application's own folders go, and
// the status is a cancel's (or the watch's, for a run nobody answered or one that failed).
int Ended(WYNInstallApp* installer)
{
    const int status = macsim::RunWatch::ExitStatus(kExitCancelled);
    installer->SayWhyStopped(kExitCancelled);
    delete installer;
    std::fflush(nullptr);
    return status;
}

}  // namespace

int main()
{
    // The stop signals first: from here on a stop ends the run the program's way, never by
    // the default action halfway through writing a file. The end handlers come below, as
    // there is something to end.
    macsim::RunWatch::EndOnSignals();
    // The install's threads make tens of thousands of small blocks (paths, queued entries,
    // the lists of what was written); their heaps grow in steps of 16 MB instead of 128 KB,
    // which took one system call for every few hundred files.
    mallopt(M_TOP_PAD, 16 << 20);
    // The screen first: without one nobody could answer the installer, and a display that
    // does not answer ends the program here, before it has made anything.
    CGDisplayBounds(CGMainDisplayID());
    std::string error;
    if (!Initialize(&error)) {
        std::fprintf(stderr, "Wyn installer: %s\n", error.c_str());
        return kExitFailed;
    }
    WYNString rel;
    const int language = ChooseLanguage(rel);
    if (!language) {
        std::fprintf(stderr, "Wyn installer: no language folder has its resource files (looked for %s.era)\n",
                     (strLangPath.ToString() + "/" + strAppName.ToString()).c_str());
        return kExitFailed;
    }
    // Nothing made yet: a stop taken so far ends the run here.
    if (macsim::RunWatch::StopServed()) {
        WYNInstallApp::SayStopped("Wyn installer", kExitCancelled);
        return macsim::RunWatch::ExitStatus(kExitCancelled);
    }
    // A resource set the application object cannot use ends the process inside its
    // constructor, after its alert; that is a failed start, not a quiet end. A stop, or a
    // run nobody answers, answers that alert as its OK does.
    macsim::RunWatch::SetEndHandler([] { QuitApplicationEventLoop(); });
    macsim::SetExitHandler([] {
        std::fprintf(stderr, "Wyn installer: the resource files of the language cannot be used\n");
        WYNInstallApp::SayStopped("Wyn installer", kExitFailed);
        std::fflush(nullptr);
        std::exit(macsim::RunWatch::ExitStatus(kExitFailed));
    });
    WYNInstallApp* installer = new WYNInstallApp(ResourceBaseOf(rel).c_str());
    macsim::SetExitHandler(nullptr);
    installer->nLanguage = language;
    // A headless run that nothing can answer any more ends as a cancel does, and so do a
    // run stopped by SIGTERM, SIGINT or SIGHUP and one whose display went away: what is on
    // screen is cancelled.
    macsim::RunWatch::SetEndHandler([installer] { installer->CancelRun(); });
    if (macsim::RunWatch::StopServed())
        return Ended(installer);
    char none[] = "";
    if (installer->Start(nullptr, nullptr, none, 0) != 0) {
        std::fprintf(stderr, "Wyn installer: the backdrop window cannot be created\n");
        return kExitFailed;
    }
    // The install ends the process itself; an event loop that ended first (a quit asked
    // for before the install began) installed nothing.
    return Ended(installer);
}
