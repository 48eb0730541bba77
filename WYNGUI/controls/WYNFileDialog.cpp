/*
 * Runs the open and save dialogs modally over Navigation Services. The constructor copies the
 * filter list and the start folder, and builds creation options whose pop-up lists the filter
 * names in pair order. DoModal loops, each pass creating, running and disposing a dialog. Answer
 * turns the reply into the caller's path and the return value, and it may ask for another pass
 * when the user declines to replace a file. Every failure path runs ConvertToWinFS on the caller's
 * buffer before returning 2.
 */
#include "WYNFileDialog.h"

#include "WYNApplication.h"
#include "WYNMessageBoxHook.h"
#include "WYNStream.h"
#include "WYNWnd.h"

#include <algorithm>

// Shared by every dialog. Lookups scan in order and take the first match.
WYNArray<FileDialPointer> WYNFileDialog::aDialogs;

namespace {

constexpr OSType kAnyType = MacFourCC("****");
// The string id that ConfirmReplace asks the application for.
constexpr UINT kReplaceMessage = 69;
constexpr UINT kReplaceFlags = 0x2000E;  // Yes / No / Cancel, warning
// These are the message box answers that ConfirmReplace compares. DoModal also returns
// eAnswerCancel when the dialog fails.
enum { eAnswerOK = 1, eAnswerCancel = 2, eAnswerYes = 6, eAnswerNo = 7 };

// Copies text into size units, refusing (empty result, false) what does not fit.
bool CopyBounded(WCHAR* dest, size_t size, const std::u16string& text)
{
    // A text of 259 units fits a size of 260 (259 + 1), while one of 260 units is refused.
    if (text.size() + 1 > size) {
        dest[0] = 0;
        return false;
    }
    std::copy(text.begin(), text.end(), dest);
    dest[text.size()] = 0;
    return true;
}

// Returns false on any failure, and desc is then left as the caller set it.
bool FolderDescriptor(const WCHAR* path, AEDesc* desc)
{
    FSRef ref;
    FSSpec spec;
    if (FSRefFromFullPathName(path, &ref) != noErr ||
        FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr) != noErr)
        return false;
    return AECreateDesc(typeFSS, &spec, sizeof spec, desc) == noErr;
}

}  // namespace

// Tries three routes in turn: the descriptor as an FSRef, a coercion to FSRef, then a coercion
// through FSSpec. Each coerced copy is disposed before returning.
OSStatus GetFSRefFromAEDesc(FSRef* out, AEDesc* desc)
{
    if (desc->descriptorType == typeFSRef)
        return AEGetDescData(desc, out, sizeof *out);
    AEDesc coerced{typeNull, nullptr};
    OSStatus status = AECoerceDesc(desc, typeFSRef, &coerced);
    if (status == noErr) {
        status = AEGetDescData(&coerced, out, sizeof *out);
        AEDisposeDesc(&coerced);
        return status;
    }
    status = AECoerceDesc(desc, typeFSS, &coerced);
    if (status != noErr)
        return status;
    FSSpec spec;
    status = AEGetDescData(&coerced, &spec, sizeof spec);
    AEDisposeDesc(&coerced);
    return status == noErr ? FSpMakeFSRef(&spec, out) : status;
}

WYNFileDialog::WYNFileDialog(WYNWnd* parent, bool open, const WCHAR* title, const WCHAR* filters, WCHAR* fileName,
                             const WCHAR* initialFolder, const WCHAR* extraText, WYNRect customRect,
                             bool confirmReplace, std::vector<WYNString>* selections)
    : m_bConfirmReplace(confirmReplace),
      m_bOpen(open),
      m_pTitle(title),
      m_pExtraText(extraText),
      m_pFileName(fileName),
      m_pSelections(selections),
      m_pParent(parent),
      m_customRect(customRect),
      m_nCustomWidth(customRect.Width() * 2),
      m_nCustomHeight(customRect.Height() * 2)
{
    // Two zeros make an empty list, so a null filters argument gives a list with no pairs.
    static const WCHAR kNoFilters[2] = {0, 0};
    fltcpy(m_filters, kFilterListUnits, filters ? filters : kNoFilters);
    // Stays empty when initialFolder is null or too long, and SetStartLocation then leaves the
    // location alone.
    m_initialFolder[0] = 0;
    if (initialFolder && CopyBounded(m_initialFolder, MAX_PATH, initialFolder))
        ConvertToMacFS(m_initialFolder);
    ConvertToMacFS(m_pFileName);

    NavGetDefaultDialogCreationOptions(&m_options);
    if (parent)
        m_options.parentWindow = parent->GetHWND();
    // The array keeps its own reference to each name, so each name is released once appended. The
    // destructor releases the array. Pop-up item i is filter pair i, which FilterChosen and
    // ProposeSaveName rely on.
    CFMutableArrayRef names = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (const WYNFilterPair& pair : WYNParseFilterList(m_filters)) {
        CFStringRef name = WYNCreateCFString(WYNFilterPopupName(pair.first).c_str());
        CFArrayAppendValue(names, name);
        CFRelease(name);
    }
    m_options.popupExtension = names;
    m_options.modality = kWindowModalityAppModal;
    m_options.optionFlags ^= kNavAllowPreviews;
    // Answer does its own confirmation through ConfirmReplace.
    m_options.optionFlags |= kNavDontConfirmReplacement;
    if (title)
        m_options.windowTitle = WYNCreateCFString(title);
}

WYNFileDialog::~WYNFileDialog()
{
    // The dialog deletes every control given to AddControl.
    for (int i = 0; i < m_aControls.GetSize(); ++i)
        delete m_aControls[i];
    m_aControls.RemoveAll();
    if (m_options.popupExtension)
        CFRelease(m_options.popupExtension);
    if (m_options.windowTitle)
        CFRelease(m_options.windowTitle);
}

std::u16string WYNFileDialog::CurrentPattern() const
{
    std::vector<WYNFilterPair> pairs = WYNParseFilterList(m_filters);
    // Bit 30 asks for the list's first string in place of a pair's pattern.
    if (m_nFilterIndex & (1 << 30))
        return pairs.empty() ? std::u16string() : pairs[0].first;
    // An index that is negative without bit 30 converts to a huge size_t and yields an empty
    // pattern.
    size_t index = size_t(m_nFilterIndex);
    return index < pairs.size() ? pairs[index].second : std::u16string();
}

void WYNFileDialog::ProposeSaveName()
{
    std::u16string path = m_pFileName;
    if (path.empty())
        return;
    // The name is what follows the last '/', or the whole buffer when there is none.
    size_t slash = path.rfind(u'/');
    CFStringRef name = WYNCreateCFString(path.substr(slash == std::u16string::npos ? 0 : slash + 1).c_str());
    NavDialogSetSaveFileName(m_dialog, name);
    CFRelease(name);
    std::u16string ext = WYNPathExtension(path);
    if (ext.empty())
        return;
    std::vector<WYNFilterPair> pairs = WYNParseFilterList(m_filters);
    // Picks the first pair whose pattern contains the extension. For example, ".txt" from "a.txt"
    // matches "*.txt;*.text" at index 0.
    for (size_t i = 0; i < pairs.size(); ++i)
        if (pairs[i].second.find(ext) != std::u16string::npos) {
            m_nFilterIndex = int(i);
            NavMenuItemSpec item{};
            item.menuCreator = kNavPopupExtensionCreator;
            // The pop-up item is named by the pair index, the same numbering the pop-up was built
            // with.
            item.menuType = OSType(i);
            NavCustomControl(m_dialog, kNavCtlSelectCustomType, &item);
            break;
        }
}

void WYNFileDialog::SetStartLocation()
{
    AEDesc location{typeNull, nullptr};
    if (m_initialFolder[0] && FolderDescriptor(m_initialFolder, &location))
        NavCustomControl(m_dialog, kNavCtlSetLocation, &location);
    // The descriptor is disposed whether or not it was filled.
    AEDisposeDesc(&location);
}

int WYNFileDialog::DoModal()
{
    // Controls are created once. Each pass's kNavCBStart makes new platform controls for them.
    CreateControls();
    for (;;) {
        ConvertToMacFS(m_pFileName);
        // The flags are reset for each new dialog. The first pop-up message is ignored, the custom
        // area is sized only once, and selection messages wait for kNavCBStart.
        m_bIgnoreFilterSelection = m_bCustomizePending = m_bStarting = 1;
        // Both callbacks receive this as user data, and they cast it back.
        OSStatus made = m_bOpen ? NavCreateGetFileDialog(&m_options, nullptr, MyNavEventCallback, nullptr,
                                                         MyNavObjectFilterCallback, this, &m_dialog)
                                : NavCreatePutFileDialog(&m_options, kAnyType, kAnyType, MyNavEventCallback, this,
                                                         &m_dialog);
        if (made != noErr) {
            ConvertToWinFS(m_pFileName);
            return eAnswerCancel;
        }
        if (!m_bOpen)
            ProposeSaveName();
        SetStartLocation();

        WYNApplication* app = pWYNApplication;
        // The modal state is restored to its earlier value after the run.
        const int savedState = app ? app->m_nModalState : 0;
        if (app)
            app->m_nModalState = 1;
        NavDialogRun(m_dialog);
        if (app)
            app->m_nModalState = savedState;
        NavReplyRecord reply{};
        NavDialogGetReply(m_dialog, &reply);
        bool reopen = false;
        // Answer runs before NavDialogDispose because it reads the typed save name from m_dialog.
        int result = Answer(reply, reopen);
        NavDisposeReply(&reply);
        for (int i = 0; i < m_aControls.GetSize(); ++i)
            m_aControls[i]->m_control = nullptr;  // disposed with the dialog's window
        NavDialogDispose(m_dialog);
        m_dialog = nullptr;
        // Only ConfirmReplace's No sets reopen. The next pass reopens with the chosen path in the
        // buffer.
        if (!reopen)
            return result;
    }
}

int WYNFileDialog::Answer(NavReplyRecord& reply, bool& reopen)
{
    if (!reply.validRecord) {
        ConvertToWinFS(m_pFileName);
        return eAnswerCancel;
    }
    FSRef ref;
    // When the selection cannot be read as a file and there is a selections list, each stored path
    // has '/' turned into '\\' and OnOK decides the answer.
    if (GetFSRefFromAEDesc(&ref, &reply.selection) != noErr) {
        ConvertToWinFS(m_pFileName);
        if (!m_pSelections)
            return eAnswerCancel;
        for (WYNString& path : *m_pSelections) {
            std::u16string units = static_cast<const WCHAR*>(path);
            std::replace(units.begin(), units.end(), u'/', u'\\');
            path = units.c_str();
        }
        return OnOK();
    }
    if (m_bOpen) {
        WCHAR chosen[MAX_PATH];
        if (FSFullPathNameFromRef(&ref, chosen) != noErr) {
            ConvertToWinFS(m_pFileName);
            return eAnswerCancel;
        }
        CopyBounded(m_pFileName, MAX_PATH, chosen);
        return OnOK();
    }
    WCHAR folder[MAX_PATH];
    CFStringRef typed = NavDialogGetSaveFileName(m_dialog);
    WYNString name = WYNStringFromCF(typed);
    // The typed name names an item of the chosen folder, never one elsewhere.
    const std::u16string typedName = static_cast<const WCHAR*>(name);
    // Refuses names such as "a/b", "." and "..".
    const bool leavesFolder = typedName.find_first_of(u"\\/") != std::u16string::npos || typedName == u"." ||
                              typedName == u"..";
    if (!typed || typedName.empty() || leavesFolder || FSFullPathNameFromRef(&ref, folder) != noErr) {
        ConvertToWinFS(m_pFileName);
        return eAnswerCancel;
    }
    std::u16string path = folder;
    // For example, a folder "X\\Docs" with "report" typed and the pattern "*.txt" gives
    // "X\\Docs\\report.txt".
    if (path.empty() || path.back() != u'\\')
        path += u'\\';
    path = WYNApplySaveExtension(path + typedName, CurrentPattern());
    // A name that does not fit the caller's buffer is refused, never cut into another name.
    if (path.size() + 1 > MAX_PATH) {
        ConvertToWinFS(m_pFileName);
        return eAnswerCancel;
    }
    CopyBounded(m_pFileName, MAX_PATH, path);
    // The replacement check runs on the final path, with its extension added.
    if (m_bConfirmReplace && TestFileExists(m_pFileName))
        return ConfirmReplace(reopen);
    return OnOK();
}

// Yes or OK run OnOK. No asks for the dialog again and returns 2. Cancel returns 2. Any other
// answer returns 1 without calling OnOK.
int WYNFileDialog::ConfirmReplace(bool& reopen)
{
    WYNString format = pWYNApplication ? pWYNApplication->GetString(kReplaceMessage) : WYNString();
    WYNString caption = pWYNApplication ? pWYNApplication->GetAppName() : WYNString();
    int answer = WYNShowMessageBox(m_pParent, WYNFormatMessageText(format, m_pFileName, nullptr), caption,
                                   kReplaceFlags, -1);
    switch (answer) {
    case eAnswerCancel:
        return eAnswerCancel;
    case eAnswerOK:
    case eAnswerYes:
        return OnOK();
    case eAnswerNo:
        reopen = true;
        return eAnswerCancel;
    default:
        return eAnswerOK;
    }
}

// Appends without checking for duplicates. Removal drops only the first entry for a dialog.
void WYNFileDialog::RegisterDialog(WindowRef window, WYNFileDialog* dialog) { aDialogs.Add(FileDialPointer{window, dialog}); }

WYNFileDialog* WYNFileDialog::GetRegisteredDialog(WindowRef window)
{
    for (int i = 0; i < aDialogs.GetSize(); ++i)
        if (aDialogs[i].window == window)
            return aDialogs[i].dialog;
    return nullptr;
}

void WYNFileDialog::RemoveRegisteredDialog(WYNFileDialog* dialog)
{
    for (int i = 0; i < aDialogs.GetSize(); ++i)
        if (aDialogs[i].dialog == dialog) {
            aDialogs.RemoveAt(i);
            return;
        }
}
