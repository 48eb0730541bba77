// String resources, the font cache, help and the opening of web pages.
#include "WYNApplication.h"

#include "AppServices.h"
#include "CSingleLock.h"
#include "Posix.h"
#include "StringResourceFile.h"
#include "WYNDialog.h"
#include "WYNFont.h"
#include "WYNFrameWnd.h"
#include "WYNMessageBoxHook.h"
#include "WYNPath.h"
#include "WYNStatusBar.h"
#include "WYNSystemFolders.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool StartsWith(const std::u16string& text, const char16_t* prefix)
{
    // True only when the text begins with the whole prefix; a shorter text compares unequal.
    return text.compare(0, std::char_traits<char16_t>::length(prefix), prefix) == 0;
}

// The target as a script string literal: anything but plain URL characters is written as a
// \u escape, so no address can end the string or the script element it sits in.
std::string ScriptLiteral(const std::u16string& target)
{
    static const char kPlain[] = "-_.~:/?#[]@!$&()*+,;=%";
    std::string out;
    for (char16_t unit : target) {
        bool plain = unit < 0x80 && (std::isalnum(int(unit)) || (unit && std::strchr(kPlain, int(unit))));
        if (plain) {
            out += char(unit);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", unsigned(unit));
            out += escape;
        }
    }
    return out;
}

// Percent escapes for a file URL; "#" stays so an anchor reaches the page.
std::string UrlEscaped(const std::string& text)
{
    static const char kKept[] = "-_.~/:#";
    std::string out;
    // The bytes are read as unsigned char, so isalnum gets values in range for UTF-8 bytes above
    // 0x7F. Each byte of a multi-byte sequence is escaped on its own, and a space becomes %20.
    for (unsigned char c : text) {
        if (std::isalnum(c) || std::strchr(kKept, c)) {
            out += char(c);
        } else {
            char escape[4];
            // "%XX" plus the terminator is 4 bytes.
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            out += escape;
        }
    }
    return out;
}

}  // namespace

bool WYNApplication::GetString(UINT id, WCHAR* buffer, int max)
{
    CSingleLock lock(&m_csResource);
    lock.Lock();
    // Returns false when no string file is mapped, the buffer is null or the size is not positive.
    if (!m_StringFile.IsMapped() || !buffer || max <= 0)
        return false;
    return StringResourceView(m_StringFile.Data(), m_StringFile.Size()).Copy(id, buffer, size_t(max));
}

WYNString WYNApplication::GetString(UINT id)
{
    // The buffer is zero-filled and one unit longer than the limit, so a failed lookup gives an
    // empty string and the result is always terminated.
    std::vector<WCHAR> buffer(kStringUnits + 1, 0);
    GetString(id, buffer.data(), kStringUnits);
    return WYNString(buffer.data());
}

WYNFont* WYNApplication::GetFont(UINT id)
{
    // A linear search. An id not yet cached gets a new font, which later calls return.
    for (WYNFont* font : m_aFonts)
        if (font->id == id)
            return font;
    m_aFonts.push_back(new WYNFont(id));
    return m_aFonts.back();
}

void WYNApplication::SetHelpPath(const char* path)
{
    // strncpy leaves no terminator when it truncates; the next line adds one.
    std::strncpy(m_szHelpPath, path ? path : "", kPathSize - 1);
    m_szHelpPath[kPathSize - 1] = 0;
}

void WYNApplication::ShowHelp(int topic)
{
    FSRef ref;
    // Topic -1, or a help path that does not resolve to a file, shows nothing.
    if (topic == -1 || FSRefFromFullPathName(WYNString(m_szHelpPath), &ref) != noErr)
        return;
    char address[272];
    // For example, path /Help/index.htm and topic 12 give /Help/index.htm#12. Longer results are
    // cut to fit the buffer.
    std::snprintf(address, sizeof address, "%s#%d", m_szHelpPath, topic);
    OpenURL(WYNString(address));
}

bool WYNApplication::OpenURL(const WCHAR* address)
{
    std::u16string given = address ? address : u"";
    given.resize(std::min<size_t>(given.size(), kPathSize));
    std::u16string target = StartsWith(given, u"http://") || StartsWith(given, u"https://")
                                ? given
                                : u"file://localhost" + given;
    for (char16_t& c : target)
        if (c == u'\\')
            c = u'/';

    WCHAR folder[MAX_PATH] = {};
    WYNGetTempDirectory(folder, MAX_PATH);
    // The target is not opened directly: a page in the temporary folder redirects to it by script,
    // and that page is what gets launched.
    std::u16string page = std::u16string(folder) + u"filetolaunch.htm";
    for (char16_t& c : page)
        if (c == u'\\')
            c = u'/';
    std::string pagePath;
    WYNPathToUTF8(page, pagePath);

    std::string content = "<script type=\"text/javascript\">\n\tlocation.href = \"" + ScriptLiteral(target) +
                          "\"\n</script>\n";
    // Failed opens or writes are ignored: the page URL is opened anyway and the result is always
    // true.
    int fd = macsim::open(pagePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        ssize_t written = macsim::write(fd, content.data(), content.size());
        (void)written;
        macsim::close(fd);
    }
    // Only the page's own file URL is percent-escaped; the target inside it is escaped by
    // ScriptLiteral.
    std::string url = UrlEscaped("file://localhost" + pagePath);
    if (CFURLRef ref = CFURLCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(url.data()),
                                            CFIndex(url.size()), kCFStringEncodingUTF8, nullptr)) {
        LSOpenCFURLRef(ref, nullptr);
        CFRelease(ref);
    }
    return true;
}

void WYNApplication::ShowHint(UINT id)
{
    if (WYNStatusBar* status = GetStatusBar())
        status->SetHintText(GetString(id));
}

WYNStatusBar* WYNApplication::GetStatusBar() const
{
    WYNFrameWnd* frame = GetFrameWnd();
    WYNControlBar* first = frame ? frame->GetControlBarFromRank(0) : nullptr;
    // Only the frame's first bar, rank 0, counts, and only when its format is the status bar's.
    return first && first->GetFormat() == WYNStatusBar::kFormat ? static_cast<WYNStatusBar*>(first) : nullptr;
}

// ---- Message boxes ----

WYNWnd* WYNApplication::WndForMessage() const
{
    // An open modal dialog owns the box in preference to the frame.
    if (m_pModalDialog)
        return m_pModalDialog;
    return m_pFrameWnd;
}

int WYNApplication::Message(const WCHAR* text, UINT flags, int helpId)
{
    return WYNShowMessageBox(WndForMessage(), text, GetAppName(), flags, helpId);
}

int WYNApplication::Message(UINT stringId, UINT flags, int helpId)
{
    return Message(GetString(stringId), flags, helpId);
}

int WYNApplication::Message(UINT stringId, const WCHAR* argument, UINT flags, int helpId)
{
    // The argument fills the string's first slot, with no second.
    return Message(WYNFormatMessageText(GetString(stringId), argument, nullptr), flags, helpId);
}

int WYNApplication::Message(UINT stringId, const WCHAR* first, const WCHAR* second, UINT flags, int helpId)
{
    return Message(WYNFormatMessageText(GetString(stringId), first, second), flags, helpId);
}

int WYNApplication::MessageCheck(const char* key, const WCHAR* text, UINT flags, int helpId, int extra)
{
    // The check box's label is string kCheckTextString; the key is passed through with the other
    // arguments.
    return WYNShowMessageBoxCheck(key, WndForMessage(), text, GetAppName(), GetString(kCheckTextString), flags,
                                  helpId, extra);
}

int WYNApplication::MessageCheck(const char* key, UINT stringId, UINT flags, int helpId, int extra)
{
    return MessageCheck(key, GetString(stringId), flags, helpId, extra);
}

int WYNApplication::MessageCheck(const char* key, UINT stringId, const WCHAR* argument, UINT flags, int helpId,
                                 int extra)
{
    return MessageCheck(key, WYNFormatMessageText(GetString(stringId), argument, nullptr), flags, helpId, extra);
}

int WYNApplication::MessageCheck(const char* key, UINT stringId, const WCHAR* first, const WCHAR* second, UINT flags,
                                 int helpId, int extra)
{
    return MessageCheck(key, WYNFormatMessageText(GetString(stringId), first, second), flags, helpId, extra);
}
