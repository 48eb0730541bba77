/*
 * Provides the frame shared by the wizard pages. SetupWindow swaps in the application's left
 * picture and places the page at the application's shared rectangle, which the first page creates
 * from its own window. EndDialog writes the page's final rectangle back, so the next page opens
 * where this one closed. Cancel ends with 2 only after a Yes to a question formatted with the
 * product's name. browse hands the destination edit's text to BrowseFolder, the system folder
 * chooser, and writes a chosen folder back to both the application and the edit.
 */
#include "WYNDialogConfirmCancel.h"

#include "AppleEvents.h"
#include "Files.h"
#include "Navigation.h"
#include "WYNInstallApp.h"
#include "WYNPath.h"
#include "WYNPictureCtrl.h"

#include <cstring>

namespace {

constexpr int kCancelQuestion = 121;
constexpr int kAnswerYes = 6;
constexpr UINT kYesNoQuestion = 0x2000C;  // Yes and No, the question's icon
constexpr int kEdgeMargin = 20;

}  // namespace

BEGIN_WYN_MESSAGE_MAP(WYNDialogConfirmCancel, WYNDialog)
    ON_WYN_MESSAGE(eMsgCommand, kPageNextButton, OnNext)
    ON_WYN_MESSAGE(eMsgCommand, kPageBackButton, OnBack)
    ON_WYN_MESSAGE(eMsgCommand, kPageCancelButton, OnCancel)
END_WYN_MESSAGE_MAP()

WYNDialogConfirmCancel::WYNDialogConfirmCancel(WYNWnd* parent, int resourceId)
    : WYNDialog(parent, resourceId, -1, nullptr)
{
}

void WYNDialogConfirmCancel::SetupWindow()
{
    WYNRect window;
    GetWindowRect(&window);
    const int w = window.Width(), h = window.Height();
    application = dynamic_cast<WYNInstallApp*>(pWYNApplication);
    if (!application)
        return;
    WYNInstallApp& a = *application;
    if (a.pLeftPicture) {
        if (WYNControl* old = GetControlFromID(kPageLeftPicture)) {
            // The picture takes the old control's rectangle and ID; the old control is deleted
            // once it has been replaced.
            auto* picture = new WYNPictureCtrl(this, kPageLeftPicture, old->GetControlRect(), a.pLeftPicture);
            ReplaceControl(picture, old);
            delete old;
            picture->Invalidate();
        }
    }
    // Only the first page shown seeds the rectangle; later pages keep its corner and take only
    // their own size below.
    if (!a.pPageRect) {
        a.pPageRect = new WYNRect(window);
        if (a.config.centerPages) {
            int x = (a.nScreenWidth - w) / 2, y = (a.nScreenHeight - h) / 2;
            // A top above the menu margin plus 20 moves down to that line if the page still fits
            // 20 above the bottom, else to 20 above the bottom. For example, with a screen 600
            // high, a page 580 high and a top margin of 22, y is 10 and t is 42; 42+580+20=642
            // exceeds 600, so y becomes 0.
            const int t = a.nTopMargin + kEdgeMargin;
            if (y < t)
                y = t + h + kEdgeMargin <= a.nScreenHeight ? t : a.nScreenHeight - h - kEdgeMargin;
            a.pPageRect->left = x;
            a.pPageRect->top = y;
        }
    }
    a.pPageRect->right = a.pPageRect->left + w;
    a.pPageRect->bottom = a.pPageRect->top + h;
    SetWindowPos(nullptr, a.pPageRect->left, a.pPageRect->top, w, h, 4, false);
}

void WYNDialogConfirmCancel::EndDialog(int result)
{
    if (application && application->pPageRect)
        GetWindowRect(application->pPageRect);
    WYNDialog::EndDialog(result);
}

void WYNDialogConfirmCancel::OnCancel()
{
    // Without the application, the question is formatted with an empty name.
    WYNString name = application ? application->strLongAppName : WYNString();
    WYNString question;
    question.Format(UINT(kCancelQuestion), static_cast<const WCHAR*>(name));
    if (Message(question, kYesNoQuestion) == kAnswerYes)
        EndDialog(2);
}

void WYNDialogConfirmCancel::browse()
{
    if (!application)
        return;
    application->strDestination = GetDlgItemText(kPageDestinationEdit);
    WCHAR path[kFolderBufferSize] = {};
    const WYNString& current = application->strDestination;
    // The copy stops one unit short of the buffer, so a longer destination is cut and the zeroed
    // buffer stays terminated.
    for (int i = 0; i < current.GetLength() && i < kFolderBufferSize - 1; ++i)
        path[i] = current[i];
    if (BrowseFolder(path, WYNString("Select folder..."))) {
        application->strDestination = path;
        SetDlgItemText(kPageDestinationEdit, path);
    }
}

int BrowseFolder(WCHAR* path, const WCHAR*)
{
    FSRef ref;
    FSSpec spec;
    AEDesc location = {};
    const AEDesc* start = nullptr;
    // A path that names no folder opens the chooser at its own place.
    if (FSRefFromFullPathName(path, &ref) == noErr &&
        FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr) == noErr &&
        AECreateDesc(typeFSS, &spec, sizeof spec, &location) == noErr)
        start = &location;
    NavReplyRecord reply = {};
    const OSErr err = NavChooseFolder(start, &reply, nullptr, nullptr, nullptr, nullptr);
    // The start descriptor is freed whatever the chooser returned.
    if (start)
        AEDisposeDesc(&location);
    if (err != noErr || !reply.validRecord)
        return 0;
    int chosen = 0;
    SInt32 count = 0;
    FSSpec item;
    Size size = 0;
    FSRef folder;
    WCHAR full[kFolderBufferSize] = {};
    // Only the first selected item is taken; any failure on the way leaves path untouched.
    if (AECountItems(&reply.selection, &count) == noErr && count >= 1 &&
        AEGetNthPtr(&reply.selection, 1, typeFSS, nullptr, nullptr, &item, sizeof item, &size) == noErr &&
        FSpMakeFSRef(&item, &folder) == noErr && FSFullPathNameFromRef(&folder, full) == noErr) {
        // Copies the whole buffer, trailing zeros included, so path must hold kFolderBufferSize
        // units.
        std::memcpy(path, full, sizeof full);
        chosen = 1;
    }
    // The reply is disposed on both the chosen and the failed path.
    NavDisposeReply(&reply);
    return chosen;
}
