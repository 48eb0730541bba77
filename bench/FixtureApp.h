// The application the dialog benchmarks run in: a simulated volume of its own under /tmp
// holding a resource set (the framework's fixture set unless told otherwise) beside a
// program bundle, headless, with the control factory installed; removed at the end.
#pragma once

#include "ProcessInfo.h"
#include "WYNApplication.h"
#include "WYNControlFactory.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

class BenchApp : public WYNApplication {
public:
    using WYNApplication::WYNApplication;
    bool LoadFile(const WCHAR*, bool) override { return false; }
    bool CloseFile() override { return true; }
    bool CanClose() override { return true; }
};

// Members of a derived world (its dialogs) go before the application does.
struct FixtureApp {
    // resources: the resource files' host path without their extension.
    explicit FixtureApp(const std::string& resources = WYN_FIXTURES "/resources/Test")
    {
        namespace fs = std::filesystem;
        char folder[] = "/tmp/wynbench-XXXXXX";
        root = mkdtemp(folder);
        setenv("MACSIM_ROOT", root.c_str(), 1);
        setenv("MACSIM_DISPLAY", "headless", 1);
        fs::create_directories(root + "/Applications/Setup.app/Contents/MacOS");
        std::FILE* program = std::fopen((root + "/Applications/Setup.app/Contents/MacOS/Setup").c_str(), "w");
        if (program)
            std::fclose(program);
        for (const char* ext : {".erf", ".erb", ".erd", ".erm", ".era", ".ers"})
            fs::copy_file(resources + ext, root + "/Applications/Res" + ext);
        macsim::SetOwnExecutablePath("/Applications/Setup.app/Contents/MacOS/Setup");
        app = std::make_unique<BenchApp>("Wyn installer", "1.0", "Res", nullptr, false);
        InstallControlFactory();
    }
    ~FixtureApp()
    {
        app.reset();
        std::filesystem::remove_all(root);
    }
    FixtureApp(const FixtureApp&) = delete;
    FixtureApp& operator=(const FixtureApp&) = delete;
    std::string root;
    std::unique_ptr<BenchApp> app;
};
