// The installer's dialogs over the sample product's own resources (the dialogs the
// installer ships), laid as the installer bundle's English language before the
// application object opens them, with the control factory installed.
#pragma once

#include "EventClock.h"
#include "InstallTestSupport.h"
#include "WYNControlFactory.h"

#include <memory>

struct ProgressDialogTest : ::testing::Test {
    std::unique_ptr<WYNInstallApp> install;

    void SetUp() override
    {
        const std::string base = wyntest::InstallerBundle();
        for (const char* ext : {".erf", ".erb", ".erd", ".erm", ".era", ".ers"})
            wyntest::LayHostFile(std::string(WYN_SAMPLE_DATA) + "/Languages/English/Setup" + ext,
                                 "/Installer/" + base + ext);
        WYNString::SetResourceLoader(wyntest::TestStrings);
        install = std::make_unique<WYNInstallApp>(base.c_str());
        InstallControlFactory();
    }
    void TearDown() override
    {
        install.reset();
        wyntest::EndTheProcessRun();
        WYNString::SetResourceLoader(nullptr);
        macsim::SetOwnExecutablePath("");
        macsim::SetExitHandler(nullptr);
    }
};
