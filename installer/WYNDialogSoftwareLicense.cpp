/*
 * Runs the licence page. SetupWindow turns Next off. InitDone fills in the licence text and a
 * heading formatted with the product's folder name. LicenceText reads the configured file from
 * strLangPath through ReadLicenceFile and decodes it with DecodeLicenceText. When there is no
 * name, JoinUnder refuses the path, or the read fails, it builds the text from string resources
 * formatted with the long product name instead. Both choice buttons turn Next on and set bAgreed,
 * which alone decides what Next and Return do.
 */
#include "WYNDialogSoftwareLicense.h"

#include "InstallerGlobals.h"
#include "SafePath.h"
#include "TextEncoding.h"
#include "WYNInstallApp.h"
#include "Posix.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

enum : int { kHeading = 1500, kAgree = 1501, kDisagree = 1502, kText = 1600 };
// A licence is a few pages; a file far beyond that is cut rather than read whole.
constexpr size_t kMaxLicenceBytes = size_t(16) << 20;

// The licence file's bytes; false when there is no such file.
bool ReadLicenceFile(const WYNString& path, std::vector<unsigned char>& bytes)
{
    FILE* file = macsim::fopen(path.ToString().c_str(), "rb");
    if (!file)
        return false;
    // The file is read in 64 KiB chunks until the cap is reached or fread returns nothing.
    unsigned char chunk[65536];
    size_t n = 0;
    bool read = true;
    while (bytes.size() < kMaxLicenceBytes && (n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    // After a read error the function reports false even though bytes may hold part of the file,
    // so the caller falls back to the built-in text.
    if (std::ferror(file))
        read = false;
    std::fclose(file);
    // A short chunk can carry the total past the cap; the excess is cut off here.
    if (bytes.size() > kMaxLicenceBytes)
        bytes.resize(kMaxLicenceBytes);
    return read;
}

WYNString Resource(UINT id)
{
    WYNString text;
    text.LoadString(id);
    return text;
}

}  // namespace

WYNString DecodeLicenceText(const unsigned char* bytes, size_t size)
{
    if (size >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        // The mark FF FE means little-endian units and FE FF means big-endian.
        const bool bigEndian = bytes[0] == 0xFE;
        std::u16string units;
        // The loop needs two bytes per unit, so an odd last byte is never read. Example: FF FE 41
        // 00 42 yields the single unit 0x0041.
        for (size_t i = 2; i + 1 < size; i += 2) {
            const WCHAR unit = bigEndian ? WCHAR(bytes[i] << 8 | bytes[i + 1]) : WCHAR(bytes[i] | bytes[i + 1] << 8);
            if (!unit)
                break;
            units.push_back(unit);
        }
        return WYNString(units.c_str(), int(units.size()));
    }
    // Only a UTF-8 mark is skipped; any other start is kept as text.
    const size_t start = size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
    std::string text(reinterpret_cast<const char*>(bytes) + start, size - start);
    // The string is cut at its first zero byte, so any bytes after it are dropped.
    text.resize(std::char_traits<char>::length(text.c_str()));
    WYNString decoded;
    if (decoded.SetFromSBCS(text.c_str()))
        return decoded;
    // When SetFromSBCS refuses the text, the fallback converter gets a buffer of one unit per byte
    // plus the terminator.
    std::vector<WCHAR> wide(text.size() + 1);
    PCSBCSToUnicode(text.c_str(), wide.data(), int(wide.size()));
    return WYNString(wide.data());
}

BEGIN_WYN_MESSAGE_MAP(WYNDialogSoftwareLicense, WYNDialogConfirmCancel)
    ON_WYN_MESSAGE(eMsgCommand, kAgree, OnYesAgree)
    ON_WYN_MESSAGE(eMsgCommand, kDisagree, OnNoDontAgree)
END_WYN_MESSAGE_MAP()

void WYNDialogSoftwareLicense::SetupWindow()
{
    WYNDialogConfirmCancel::SetupWindow();
    EnableDlgItem(kPageNextButton, false);
}

void WYNDialogSoftwareLicense::InitDone()
{
    if (!application)
        return;
    SetDlgItemText(kText, LicenceText());
    WYNString heading;
    heading.Format(UINT(101), static_cast<const WCHAR*>(application->strFolderName));
    SetDlgItemText(kHeading, heading);
}

WYNString WYNDialogSoftwareLicense::LicenceText() const
{
    // The file's name comes from the product's configuration: it is looked for in the
    // language's folder and nowhere else.
    const char* name = application->config.licenceFile.c_str();
    WYNString path;
    std::vector<unsigned char> bytes;
    // An empty configured name skips the file and goes straight to the built-in text.
    if (name[0] && JoinUnder(strLangPath, name, path) && ReadLicenceFile(path, bytes))
        return DecodeLicenceText(bytes.data(), bytes.size());

    const WCHAR* product = application->strLongAppName;
    WYNString text;
    if (!application->config.altLicenceIntro) {
        // The two resources are joined into one format that takes the product name twice.
        text.FormatChecked(Resource(131) + Resource(132), product, product);
        return text;
    }
    WYNString format;
    // Seven resources are joined into one format that takes the product name four times.
    for (UINT id = 144; id <= 150; ++id)
        format += Resource(id);
    text.FormatChecked(format, product, product, product, product);
    return text;
}

void WYNDialogSoftwareLicense::OnYesAgree()
{
    EnableDlgItem(kPageNextButton, true);
    // Either choice turns Next on; bAgreed then decides whether Next goes on or quits.
    bAgreed = 1;
}

void WYNDialogSoftwareLicense::OnNoDontAgree()
{
    EnableDlgItem(kPageNextButton, true);
    bAgreed = 0;
}

void WYNDialogSoftwareLicense::OnOK()
{
    // Until the user has agreed, Return does nothing, so it can never quit the installer.
    if (bAgreed)
        OnNext();
}

void WYNDialogSoftwareLicense::OnNext()
{
    if (bAgreed) {
        EndDialog(15);
        return;
    }
    // Not agreeing ends the installer here, as quitting does.
    if (application)
        application->Quit(kExitCancelled);
}
