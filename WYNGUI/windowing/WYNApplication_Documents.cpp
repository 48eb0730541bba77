// The application's document side: files handed over for loading, the close-file command
// and the recent-files lists with their commands.
#include "WYNApplication.h"

#include "WYNCmdUI.h"
#include "WYNFindFile.h"
#include "WYNFrameWnd.h"
#include "WYNMRUFiles.h"
#include "WYNMenu.h"

#include "QuickDraw.h"

// A menu command runs the action; an update request enables the item through the WYNCmdUI in
// param. Every handled case returns 1, anything else 0.
int WYNApplication::OnWYNCommand(int message, int id, void* param)
{
    if (id == kCloseFileCommand) {
        if (message == eMsgMenuCommand) {
            OnCloseFile();
            return 1;
        }
        if (message == eMsgUpdateCmdUI) {
            if (param)
                static_cast<WYNCmdUI*>(param)->Enable(true);
            return 1;
        }
    }
    // The first list holding id decides: any other message for that id returns 0 without trying
    // later lists.
    for (WYNMRUFiles* list : m_aMRUFiles) {
        if (!list->HoldsCommand(id))
            continue;
        if (message == eMsgMenuCommand) {
            LoadMRUFile(id);
            return 1;
        }
        if (message == eMsgUpdateCmdUI) {
            // The first slot stands in the menu even when the list is empty.
            bool enable = id != list->GetFirstCommandID() || !list->GetMRUItemFilename(0).IsEmpty();
            if (param)
                static_cast<WYNCmdUI*>(param)->Enable(enable);
            return 1;
        }
        return 0;
    }
    return 0;
}

void WYNApplication::OnCloseFile()
{
    if (!CloseFile())
        return;
    WYNFrameWnd* frame = GetMainWnd();
    if (!frame)
        return;
    WYNRect client;
    frame->GetClientRect(&client);
    // The client area is invalidated and also erased at once on the window's own port, so the
    // closed document's pixels go before the next update. The caller's port is restored
    // afterwards.
    frame->InvalidateRect(&client);
    if (WindowRef window = frame->GetHWND()) {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortWindowPort(window);
        Rect area{SInt16(client.top), SInt16(client.left), SInt16(client.bottom), SInt16(client.right)};
        EraseRect(&area);
        SetPort(saved);
    }
    frame->Resized(nullptr);
}

void WYNApplication::SetFrameWnd(WYNFrameWnd* frame)
{
    m_pFrameWnd = frame;
    // Create runs only for a non-null frame; passing null just forgets the current one.
    if (frame)
        frame->Create(nullptr, 0, WYNFrameWnd::rectDefault);
}

void WYNApplication::SetTitle(const WCHAR* text) const
{
    if (!m_pFrameWnd || !m_pFrameWnd->GetHWND() || !text)
        return;
    // The copy gives the unit count that the title call needs.
    std::u16string units(text);
    SetWindowTitleWithUnicode(m_pFrameWnd->GetHWND(), reinterpret_cast<const UniChar*>(units.data()), units.size());
}

void WYNApplication::AddMRU(WYNMRUFiles* list)
{
    if (list)
        m_aMRUFiles.push_back(list);
}

void WYNApplication::UpdateMRUMenu()
{
    if (WYNMenu* menu = m_pFrameWnd ? m_pFrameWnd->GetMenu() : nullptr)
        menu->SetMenu(m_pFrameWnd, true);
}

void WYNApplication::AddToMRUFiles(int firstCommand, const WCHAR* path)
{
    // Every list with that first command changes, and the menu is rebuilt after each one.
    for (WYNMRUFiles* list : m_aMRUFiles)
        if (list->GetFirstCommandID() == firstCommand) {
            list->AddToMRUFiles(path);
            UpdateMRUMenu();
        }
}

void WYNApplication::RemoveFromMRUFiles(int firstCommand, int index)
{
    for (WYNMRUFiles* list : m_aMRUFiles)
        if (list->GetFirstCommandID() == firstCommand) {
            list->RemoveFromMRUFiles(index);
            UpdateMRUMenu();
        }
}

void WYNApplication::SetMaxMRUFileNumber(int firstCommand, int count)
{
    for (WYNMRUFiles* list : m_aMRUFiles)
        if (list->GetFirstCommandID() == firstCommand) {
            list->SetCount(count);
            UpdateMRUMenu();
        }
}

void WYNApplication::LoadMRUFile(int command)
{
    for (WYNMRUFiles* list : m_aMRUFiles)
        if (list->HoldsCommand(command)) {
            // The item index is the command's offset from the list's first command; command 103
            // with first 100 loads item 3.
            list->LoadFile(list->GetMRUItemFilename(command - list->GetFirstCommandID()));
            return;
        }
}

int WYNApplication::LoadWYNModules(const WCHAR* pattern, bool (*loader)(const WCHAR* path))
{
    // A missing pattern or loader loads nothing and returns 0.
    if (!pattern || !loader)
        return 0;
    WYNFindFile finder{WYNString(pattern)};
    WYNString path;
    int loaded = 0;
    // Only files for which the loader returns true are counted, so a pattern with no match gives
    // 0.
    while (finder.GetNextFile(&path, nullptr))
        if (loader(path))
            ++loaded;
    return loaded;
}
