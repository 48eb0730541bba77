#include "DestinationCheck.h"

#include "InstallFolders.h"
#include "InstallPaths.h"
#include "InstallText.h"
#include "KeptFiles.h"
#include "Posix.h"
#include "TextEncoding.h"
#include "WYNInstallApp.h"
#include "WYNWnd.h"

#include <string>
#include <sys/stat.h>

namespace {

enum : int { kTooSmall = 122, kSpaceUnknown = 123, kNotWritable = 125 };
constexpr UINT kErrorStyle = 0x10001, kQuestionStyle = 0x4000C;
constexpr int kAnswerNo = 7;

bool IsSeparator(WCHAR c) { return c == u'/' || c == u'\\'; }

}  // namespace

bool IsDestinationPath(const WYNString& path)
{
    const int length = path.GetLength();
    if (length == 0 || length >= kFolderBufferSize || !IsSeparator(path[0]))
        return false;
    int start = 0;
    for (int i = 0; i <= length; ++i) {
        if (i < length && (path[i] < 0x20 || path[i] == 0x7F))
            return false;
        if (i < length && !IsSeparator(path[i]))
            continue;
        const WYNString component = path.Mid(start, i - start);
        if (component == WYNString(".") || component == WYNString(".."))
            return false;
        start = i + 1;
    }
    return true;
}

WYNString SlashFolder(const WYNString& folder)
{
    std::u16string path(static_cast<const WCHAR*>(folder), size_t(folder.GetLength()));
    ReplaceAntiW(path.data());
    RemoveTooManyAntiSlashW(path.data(), u'/');
    path.resize(std::char_traits<char16_t>::length(path.c_str()));
    return WYNString(path.empty() && !folder.IsEmpty() ? u"/" : path.c_str());
}

WYNString FormatSizeText(const WYNInstallApp& app, double bytes)
{
    WCHAR units[4][kSizeUnitSize];
    for (int i = 0; i < 4; ++i)
        SBCSToUnicode(app.szSizeUnits[i], units[i], kSizeUnitSize);
    // Only a single byte needs the singular, so its text is looked up only then.
    WYNString oneByte;
    if (bytes >= 1 && bytes < 2)
        oneByte.LoadString(kOneByteUnit);
    WCHAR text[kFolderBufferSize] = {};
    FormatSize(bytes, text, kFolderBufferSize, units[0], units[1], units[2], units[3], oneByte);
    return WYNString(text);
}

int ConfirmDestination(WYNWnd& page, WYNInstallApp& app)
{
    if (!IsDestinationPath(app.strDestination)) {
        page.Message(UINT(kNotWritable), kErrorStyle);
        return 0;
    }
    // Taken before anything is made or cleared in the destination, and held until the run
    // has ended: a run refused here has touched nothing.
    WYNString busy;
    if (!app.LockInstall(&busy)) {
        if (busy.IsEmpty())
            return 0;  // stopped as it set a killed run right: the page's cancel
        app.ShowMessage(busy, kErrorStyle, &page);
        return kPageFailed;
    }
    if (!app.TestDestination(app.strDestination)) {
        app.UnlockInstall();
        page.Message(UINT(kNotWritable), kErrorStyle);
        return 0;
    }
    // The folder chooser gives the folder in the backslash form, and the user may type it
    // so: the install, its undo and its log work on the slash form.
    app.strDestination = SlashFolder(app.strDestination);
    app.PrepareInstall();
    // What a killed install over it kept aside goes first: it holds room this one needs.
    if (!KeptFiles::RemoveLeftovers(app.strDestination.ToString())) {
        // Stopped: the stop is served as the page's cancel, and the rest is the next run's.
        app.UnlockInstall();
        return 0;
    }
    char freeText[kFolderBufferSize] = {};
    double freeBytes = 0;
    int answer = 0;
    if (!app.GetFreeSpaceFromPath(app.strDestination, freeText, sizeof freeText, &freeBytes)) {
        answer = page.Message(UINT(kSpaceUnknown), kQuestionStyle);
    } else if (double(app.nInstallSize) > freeBytes) {
        WCHAR room[kFolderBufferSize] = {};
        SBCSToUnicode(freeText, room, kFolderBufferSize);
        const WYNString needed = FormatSizeText(app, double(app.nInstallSize));
        answer = page.Message(UINT(kTooSmall), room, needed, kQuestionStyle);
    }
    if (answer != kAnswerNo)
        return kPageNext;
    // The user stays to choose again: another run may have the folder meanwhile.
    app.UnlockInstall();
    return 0;
}
