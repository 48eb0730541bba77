// Before the wizard: the billboard pictures of the user's language unpacked into the
// temporary "Jpegs" folder, and the wizard's left picture read from there.
#include "WYNInstallApp.h"

#include <cstdio>
#include "LireJPEG.h"
#include "SafePath.h"
#include "WYNPicture.h"

#include <cstring>
#include <string>

namespace {

// The left picture's expected size in pixels. The read starts from these values and reports the
// picture's own size back, which the end of PreInstall compares against them.
constexpr int kLeftWidth = 113;
constexpr int kLeftHeight = 353;

}  // namespace

// Returns 1 in every case: each failure shows a message, and none stops the run.
int WYNInstallApp::PreInstall()
{
    // Both flags are cleared first so that a stop or pause left from earlier does not halt
    // extraction. ExtractFolder watches them by address.
    bPause = false;
    bCancel = false;
    archive.SetMultiPart(config.multiPart);
    const WYNString jpegs = strTempFiles + u"/Jpegs";
    std::u16string folder(static_cast<const WCHAR*>(jpegs));
    CreateDirs(folder.data());
    for (int g = 0; g < config.groups.GetSize(); ++g) {
        const Groupe* group = config.groups[g];
        // Only groups named with the "BillBo" prefix whose language mask includes the user's
        // language are unpacked.
        if (std::strncmp(group->name.c_str(), "BillBo", 6) != 0 || !(group->languageMask & nLanguage))
            continue;
        for (int f = 0; f < group->folders.GetSize(); ++f) {
            const Dossier* billboard = group->folders[f];
            if (!billboard->inArchive)
                continue;
            WYNString target;
            std::u16string destination;
            const bool placed = JoinUnder(jpegs, billboard->destSubPath.c_str(), target);
            if (placed)
                destination.assign(static_cast<const WCHAR*>(target));
            // A target that JoinUnder cannot place under Jpegs, or a part below 1, yields -1
            // without extracting. Parts count from 1 here and from 0 for ExtractFolder, so part 1
            // becomes 0.
            const int result = placed && billboard->part >= 1
                                   ? archive.ExtractFolder(destination.data(), UInt32(billboard->archiveOffset),
                                                           nullptr, nullptr, &bCancel, &bPause, nullptr,
                                                           billboard->part - 1)
                                   : -1;
            if (result == 0)
                continue;
            // The failure is reported for this folder, and the loop goes on with the rest.
            SayExtractionFailed(result, placed ? target : jpegs);
            ShowMessage(u"Can't extract images.", 0x40001);
        }
    }

    // The earlier picture is freed before it is replaced, so a repeated call does not keep two.
    delete pLeftPicture;
    int width = kLeftWidth, height = kLeftHeight;
    std::string warning, error;
    pLeftPicture = ReadJpegImage(jpegs + u"/Resources/leftimage", &width, &height, &warning, &error);
    // Notes go to stderr only. A null picture gets no message, since the size check needs a
    // picture.
    for (const std::string& note : {warning, error})
        if (!note.empty())
            std::fprintf(stderr, "%s: left picture: %s\n", m_szAppName, note.c_str());
    if (pLeftPicture && (width != kLeftWidth || height != kLeftHeight))
        ShowMessage(u"Left image size has a wrong size (must have 113*353)", 1);
    return 1;
}
