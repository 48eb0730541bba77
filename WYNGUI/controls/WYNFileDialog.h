// The open and save dialogs over Navigation Services, with the framework's calling
// conventions: backslash paths, a filter list of string pairs and an optional custom area
// that a subclass fills with WYNFileDialControls.
#pragma once

#include "Navigation.h"
#include "WYNArray.h"
#include "WYNFileDialControl.h"
#include "WYNFileFilters.h"
#include "WYNPath.h"
#include "WYNRect.h"
#include "WYNString.h"

#include <vector>

class WYNWnd;
class WYNFileDialog;

struct FileDialPointer {
    WindowRef window;
    WYNFileDialog* dialog;
};

class WYNFileDialog {
public:
    // fileName is the caller's in/out buffer of MAX_PATH units.
    WYNFileDialog(WYNWnd* parent, bool open, const WCHAR* title, const WCHAR* filters, WCHAR* fileName,
                  const WCHAR* initialFolder, const WCHAR* extraText, WYNRect customRect, bool confirmReplace,
                  std::vector<WYNString>* selections);
    virtual ~WYNFileDialog();

    virtual void CreateControls() {}
    virtual void NewFileSelected(const WCHAR*) {}
    virtual void ControlAction(WYNFileDialControl*) {}
    virtual int OnOK() { return 1; }
    virtual void DynamicInit() {}
    virtual int ResizableControls() { return 0; }

    // 1 accepted (OnOK's answer), 2 cancelled.
    int DoModal();
    void AddControl(WYNFileDialControl* control) { m_aControls.Add(control); }

    void AddControlsCB(NavCBRec* rec);
    void NewFileSelectedCB(NavCBRec* rec);
    void ControlActionCB(NavCBRec* rec, ControlRef control);
    void RefreshControls();

    static void MyNavEventCallback(NavEventCallbackMessage message, NavCBRec* rec, void* dialog);
    static Boolean MyNavObjectFilterCallback(AEDesc* item, NavFileOrFolderInfo* info, void* dialog,
                                             NavFilterModes mode);
    static Boolean MyNavPreviewCallback(NavCBRec*, void*) { return true; }
    static void RegisterDialog(WindowRef window, WYNFileDialog* dialog);
    static WYNFileDialog* GetRegisteredDialog(WindowRef window);
    static void RemoveRegisteredDialog(WYNFileDialog* dialog);
    static WYNArray<FileDialPointer> aDialogs;

    int m_bConfirmReplace;
    int m_bOpen;
    const WCHAR* m_pTitle;
    WCHAR m_filters[kFilterListUnits];
    WCHAR m_initialFolder[MAX_PATH];
    const WCHAR* m_pExtraText;
    WCHAR* m_pFileName;
    std::vector<WYNString>* m_pSelections;
    WYNWnd* m_pParent;
    WYNRect m_customRect;
    WYNArray<WYNFileDialControl*> m_aControls;
    int m_nFilterIndex = 0;
    int m_bIgnoreFilterSelection = 0;
    int m_bCustomizePending = 0;
    int m_bStarting = 0;
    int m_nCustomWidth, m_nCustomHeight;
    Point m_areaTopLeft{0, 0}, m_areaBottomRight{0, 0};
    NavDialogRef m_dialog = nullptr;
    NavDialogCreationOptions m_options{};

private:
    std::u16string CurrentPattern() const;
    void ProposeSaveName();
    void SetStartLocation();
    // The reply turned into the dialog's answer; reopen set when the user wants the dialog again.
    int Answer(NavReplyRecord& reply, bool& reopen);
    int ConfirmReplace(bool& reopen);
    void LayOut(WYNFileDialControl* control, WYNRect& rect, const Rect& area, bool fromArea) const;
    void AdjustControls(NavCBRec* rec);
    void FilterChosen(NavCBRec* rec);
    bool ClickControl(NavCBRec* rec);
};

class WYNFileDialGetOpenFileName : public WYNFileDialog {
public:
    using WYNFileDialog::WYNFileDialog;
    void CreateControls() override {}
    void NewFileSelected(const WCHAR*) override {}
    void ControlAction(WYNFileDialControl*) override {}
    void DynamicInit() override {}
};

class WYNFileDialGetSaveFileName : public WYNFileDialog {
public:
    using WYNFileDialog::WYNFileDialog;
    void CreateControls() override {}
    void NewFileSelected(const WCHAR*) override {}
    void ControlAction(WYNFileDialControl*) override {}
    void DynamicInit() override {}
};

// Reads an item descriptor as a file reference, coercing it when needed; noErr on success.
OSStatus GetFSRefFromAEDesc(FSRef* out, AEDesc* desc);
// The item's Finder file type from its catalog information; 0 when it cannot be read.
OSType GetTypeFromFSRef(const FSRef* ref);
OSType GetTypeFromName(const WCHAR* path);

// The buffer (MAX_PATH units) names the folder the chooser opens in and receives the one
// chosen; 1 when one was chosen, 0 otherwise (the buffer untouched).
int WYNSelectFolder(const WCHAR* unused, WCHAR* path);
int WYNGetOpenFileName(WYNWnd* parent, const WCHAR* title, const WCHAR* filters, WCHAR* fileName,
                       const WCHAR* initialFolder, const WCHAR* extraText, std::vector<WYNString>* selections);
int WYNGetSaveFileName(WYNWnd* parent, const WCHAR* title, const WCHAR* filters, WCHAR* fileName,
                       const WCHAR* initialFolder, const WCHAR* extraText, bool confirmReplace);
