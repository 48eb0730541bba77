/*
 * Entry points of the message boxes. WYNDrainKeyboard discards pending key events. WYNMessageBox
 * drains, switches the cursor, runs the dialog modally and restores the cursor.
 * InstallMessageBoxes registers this box and the check box variant with the window layer.
 */
#include "WYNMessageBox.h"

#include "EventLoop.h"
#include "WYNApplication.h"
#include "WYNCursor.h"
#include "WYNMessageBoxCheck.h"
#include "WYNMessageBoxDlg.h"
#include "WYNMessageBoxHook.h"

void WYNDrainKeyboard()
{
    WYNApplication* app = pWYNApplication;
    // Both flags are saved and restored, so a caller already blocking timers or inside event
    // processing keeps that state.
    const int savedBlock = bBlockTimers;
    const int savedInEvent = app ? app->m_bInEventProcessing : 0;
    bBlockTimers = 1;
    if (app)
        app->m_bInEventProcessing = 1;
    static const EventTypeSpec keys[] = {{kEventClassKeyboard, kEventRawKeyDown},
                                         {kEventClassKeyboard, kEventRawKeyRepeat},
                                         {kEventClassKeyboard, kEventRawKeyUp},
                                         {kEventClassKeyboard, kEventRawKeyModifiersChanged}};
    const EventTime start = GetCurrentEventTime();
    for (;;) {
        EventRef event = nullptr;
        // Pulling the event removes it from the queue. The loop ends when no key event arrives
        // within the wait or the receive fails.
        if (ReceiveNextEvent(4, keys, kKeyDrainWaitSeconds, true, &event) != noErr || !event)
            break;
        // Releasing each pulled event is what discards it.
        ReleaseEvent(event);
        if (GetCurrentEventTime() - start >= kMaxKeyDrainSeconds)
            break;
    }
    bBlockTimers = savedBlock;
    if (app)
        app->m_bInEventProcessing = savedInEvent;
}

int WYNMessageBox(WYNWnd* parent, const WCHAR* text, const WCHAR* caption, UINT flags, int helpId)
{
    WYNDrainKeyboard();
    const int previous = WYNSetCursor(1);
    if ((flags & 0xFFFF) == 0)
        flags = 1;
    int result = 0;
    {
        WYNMessageBoxDlg box(parent, text, caption, flags, &result, helpId);
        // The dialog writes its answer through &result before DoModal returns.
        box.DoModal(int(0x80000000), 0);
    }
    WYNSetCursor(previous);
    return result;
}

void InstallMessageBoxes()
{
    WYNMessageBoxFunctions functions;
    functions.box = &WYNMessageBox;
    functions.check = &WYNMessageBoxCheck;
    WYNSetMessageBoxFunctions(functions);
}
