// The application's Carbon handlers, Apple events, accelerators and inline input.
#include "WYNApplication.h"

#include "AppServices.h"
#include "ConvertReceivedCharToUINT.h"
#include "Gestalt.h"
#include "InputEvents.h"
#include "Locale.h"
#include "Menus.h"
#include "WYNAcceleratorCmdUI.h"
#include "WYNDialog.h"
#include "WYNFrameWnd.h"
#include "WYNPath.h"
#include "WYNWnd.h"

#include <cstring>

// These three are filled in by InitMacApplication.
int gMoreCSSystemVersion = 0;
int systemLanguage = 0;
int hasAltiVec = 0;

namespace {

constexpr OSType kProcessorFeatures = MacFourCC("ppcf");
constexpr EventParamName kEventParamTextInputReplyPoint = MacFourCC("trpt");
constexpr EventParamName kEventParamTextInputReplyTextOffset = MacFourCC("trof");
// How long a menu title stays highlighted after an accelerator fires, before UnhiliteMenuBar
// clears it.
constexpr EventTimerInterval kMenuFlashSeconds = 0.2;
// Upper bound, in bytes, on the text taken from one text-input event; 2000 bytes hold 1000 UTF-16
// units.
constexpr ByteCount kMaxTextBytes = 2000;

const EventTypeSpec kSysEvents[] = {
    {kEventClassCommand, kEventCommandProcess},
    {kEventClassApplication, kEventAppActivated},
    {kEventClassApplication, kEventAppDeactivated},
    {kEventClassTextInput, kEventTextInputUnicodeForKeyEvent},
    {kEventClassTextInput, kEventTextInputUpdateActiveInputArea},
    {kEventClassTextInput, kEventTextInputOffsetToPos},
    {kEventClassTextInput, kEventTextInputPosToOffset},
};
const EventTypeSpec kMouseEvents[] = {
    {kEventClassMouse, kEventMouseDown},  {kEventClassMouse, kEventMouseUp},
    {kEventClassMouse, kEventMouseMoved}, {kEventClassMouse, kEventMouseDragged},
    {kEventClassMouse, kEventMouseWheelMoved},
};
const EventTypeSpec kKeyboardEvents[] = {
    {kEventClassKeyboard, kEventRawKeyDown},
    {kEventClassKeyboard, kEventRawKeyRepeat},
    {kEventClassKeyboard, kEventRawKeyUp},
    {kEventClassKeyboard, kEventRawKeyModifiersChanged},
};

// Reads the event's Unicode text into a 1000-unit buffer. The reported byte size is capped at 2000
// and halved to units, so 14 bytes give 7 units. A failed read gives an empty string.
std::u16string TextParameter(EventRef event)
{
    std::u16string text(kMaxTextBytes / 2, u'\0');
    ByteCount size = 0;
    if (GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, kMaxTextBytes, &size,
                          &text[0]) != noErr)
        return std::u16string();
    text.resize(std::min<ByteCount>(size, kMaxTextBytes) / 2);
    return text;
}

// Clears the inline input window's content and takes it as painted, so the window server
// asks no update of it.
void EraseInlineWindow(WindowRef window)
{
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window);
    Rect all;
    GetWindowPortBounds(window, &all);
    EraseRect(&all);
    ValidWindowRect(window, &all);
    SetPort(saved);
}

// One-shot timer callback: it clears the menu highlight, removes its own timer and arms the idle
// loop again.
void UnhiliteMenuBar(EventLoopTimerRef timer, void*)
{
    HiliteMenu(0);
    RemoveEventLoopTimer(timer);
    if (pWYNApplication)
        pWYNApplication->RunApplication();
}

}  // namespace

// Installs the standard handler and the three Carbon handlers on the application target, then sets
// up a Unicode TSM document with the floating input window off. It registers the three Apple-event
// handlers and fills the processor, system-version and language globals. It enables Quit,
// Preferences and About, and returns the program's InitWYNApplication result.
bool WYNApplication::InitMacApplication()
{
    EventTargetRef target = GetApplicationEventTarget();
    InstallStandardEventHandler(target);
    InstallEventHandler(target, NewEventHandlerUPP(AppSysMessage), UInt32(std::size(kSysEvents)), kSysEvents, nullptr,
                        &m_hSysHandler);
    InstallEventHandler(target, NewEventHandlerUPP(AppMouseMessage), UInt32(std::size(kMouseEvents)), kMouseEvents,
                        nullptr, &m_hMouseHandler);
    InstallEventHandler(target, NewEventHandlerUPP(AppKeyboardMessage), UInt32(std::size(kKeyboardEvents)),
                        kKeyboardEvents, nullptr, &m_hKeyboardHandler);

    InterfaceTypeList types = {kUnicodeDocument};
    // Without a TSM document, inline input has no document to bind, but the rest of the set-up
    // still runs.
    if (NewTSMDocument(1, types, &m_pTextInputDocument, this) == noErr) {
        UseInputWindow(nullptr, false);
        ActivateTSMDocument(m_pTextInputDocument);
    }

    AEInstallEventHandler(kCoreEventClass, kAEOpenApplication, NewAEEventHandlerUPP(AEOpenHandler), nullptr, false);
    AEInstallEventHandler(kCoreEventClass, kAEOpenDocuments, NewAEEventHandlerUPP(AEOpenDocHandler), nullptr, false);
    AEInstallEventHandler(kCoreEventClass, kAEQuitApplication, NewAEEventHandlerUPP(AEQuitHandler), nullptr, false);

    hasAltiVec = 0;
    SInt32 features = 0;
    OSErr processor = Gestalt(kProcessorFeatures, &features);
    // The system version is read only while it is still 0, so a value set beforehand is kept.
    if (gMoreCSSystemVersion == 0) {
        SInt32 version = 0;
        if (Gestalt(gestaltSystemVersion, &version) == noErr)
            gMoreCSSystemVersion = version;
    }
    if (processor == noErr)
        hasAltiVec = features & 0x10;

    char language[200] = {};
    LocaleRef locale = nullptr;
    // An empty locale string selects the current locale. If that lookup fails, language stays
    // empty and systemLanguage becomes 0.
    if (LocaleRefFromLocaleString("", &locale) == noErr)
        LocaleRefGetPartString(locale, kLocaleLanguageMask, sizeof language, language);
    systemLanguage = !std::strcmp(language, "fr") ? 1 : !std::strcmp(language, "de") ? 2
                   : !std::strcmp(language, "ja") ? 3 : 0;

    EnableMenuCommand(nullptr, kHICommandQuit);
    EnableMenuCommand(nullptr, kHICommandPreferences);
    EnableMenuCommand(nullptr, kHICommandAbout);
    return InitWYNApplication();
}

// Dispatches system events to the application. Most paths end by arming the idle loop through
// RunApplication, so framework idle work follows each event.
OSStatus WYNApplication::AppSysMessage(EventHandlerCallRef call, EventRef event, void*)
{
    WYNApplication* app = pWYNApplication;
    if (!app)
        return eventNotHandledErr;
    switch (GetEventClass(event)) {
    case kEventClassCommand: {
        HICommand command{};
        GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
        // QuitApplication's int result is returned as the event status.
        if (command.commandID == kHICommandQuit)
            return app->QuitApplication();
        if (command.commandID == kHICommandPreferences || command.commandID == kHICommandAbout) {
            if (command.commandID == kHICommandPreferences)
                app->OnPreferences();
            else
                app->OnAbout();
            app->RunApplication();
            return noErr;
        }
        // Commands of the framework's own menus reach their windows through the menus;
        // anything else is the system's.
        return CallNextEventHandler(call, event);
    }
    case kEventClassApplication: {
        WindowRef frame = app->m_pFrameWnd ? app->m_pFrameWnd->GetHWND() : nullptr;
        if (GetEventKind(event) == kEventAppActivated) {
            app->ActivateApp(true);
            ProcessSerialNumber self{0, kCurrentProcess};
            // Activation also brings the process forward and highlights the frame window;
            // deactivation only removes the highlight.
            SetFrontProcess(&self);
            if (frame)
                HiliteWindow(frame, true);
        } else if (GetEventKind(event) == kEventAppDeactivated) {
            app->ActivateApp(false);
            if (frame)
                HiliteWindow(frame, false);
        }
        app->RunApplication();
        return noErr;
    }
    case kEventClassTextInput:
        switch (GetEventKind(event)) {
        case kEventTextInputUnicodeForKeyEvent:
            return app->OnTextInput(call, event);
        case kEventTextInputUpdateActiveInputArea:
            return app->OnUpdateActiveInputArea(call, event);
        case kEventTextInputOffsetToPos: {
            WYNRect area;
            int height = 0;
            if (app->m_pFocusWnd && app->m_pFocusWnd->GetInlineInputArea(&area, &height)) {
                // The point is the inline area's left edge, one font height plus 3 below its top;
                // top 20 with height 12 gives vertical 35.
                Point where{SInt16(area.top + height + 3), SInt16(area.left)};
                SetEventParameter(event, kEventParamTextInputReplyPoint, typeQDPoint, sizeof where, &where);
            }
            break;
        }
        case kEventTextInputPosToOffset: {
            SInt32 offset = 0;
            // Every position is answered with offset 0.
            SetEventParameter(event, kEventParamTextInputReplyTextOffset, typeLongInteger, sizeof offset, &offset);
            break;
        }
        }
        app->RunApplication();
        return noErr;
    default:
        app->RunApplication();
        return noErr;
    }
}

// Sends each UTF-16 unit as a character to the focus window, or else to the frame. Units the
// converter does not mark as text are dropped, and a textChar of 0 falls back to the key code.
void WYNApplication::SendTextToFocus(const std::u16string& text)
{
    WYNWnd* target = m_pFocusWnd ? m_pFocusWnd : m_pFrameWnd;
    if (!target)
        return;
    UInt32 modifiers = GetCurrentKeyModifiers();
    for (char16_t unit : text) {
        ReceivedKey received = ConvertReceivedCharToUINT(unit, unit, modifiers);
        if (received.isText)
            target->OnWYNChar(received.textChar ? received.textChar : received.key, 0, 0);
    }
}

OSStatus WYNApplication::OnTextInput(EventHandlerCallRef, EventRef event)
{
    // After an active-input-area update with a component, the next Unicode-for-key event is
    // swallowed once, then the flag is cleared.
    if (m_bSkipNextKeyText) {
        m_bSkipNextKeyText = 0;
        return eventNotHandledErr;
    }
    SendTextToFocus(TextParameter(event));
    // Not-handled is returned even after sending, so the following handlers also see the event.
    return eventNotHandledErr;
}

// Runs only when the focus window reports an inline input area and the event names an input
// component. It creates the inline input window on first use, then either ends composition and
// sends the confirmed text, or clears the window for text still being composed.
OSStatus WYNApplication::OnUpdateActiveInputArea(EventHandlerCallRef call, EventRef event)
{
    WYNWnd* focus = m_pFocusWnd;
    WYNRect area;
    int fontHeight = 0;
    if (!focus || !focus->GetInlineInputArea(&area, &fontHeight))
        return eventNotHandledErr;
    void* component = nullptr;
    GetEventParameter(event, kEventParamTextInputSendComponentInstance, typeComponentInstance, nullptr,
                      sizeof component, nullptr, &component);
    if (!component)
        return CallNextEventHandler(call, event);
    m_bSkipNextKeyText = 1;

    // Focus is cleared while the inline window is made and the text handled; both exits below
    // restore it.
    m_pFocusWnd = nullptr;
    if (!m_pInlineInputWnd) {
        // The window sits 2 down and 3 right of the control's area and is one font height plus 3
        // tall. Area top 10, left 20, right 120 with height 14 gives top 12, left 23, bottom 29,
        // right 123.
        Rect input{SInt16(area.top + 2), SInt16(area.left + 3), SInt16(area.top + fontHeight + 5),
                   SInt16(area.right + 3)};
        auto* window = new WYNWnd(nullptr, -1);
        if (CreateNewWindow(kPlainWindowClass, kWindowNoShadowAttribute, &input, &window->m_hWnd) == noErr) {
            ShowWindow(window->m_hWnd);
            if (!m_hInputRgn)
                m_hInputRgn = NewRgn();
            // The region is in window-local coordinates and covers the whole new window.
            SetRectRgn(m_hInputRgn, 0, 0, SInt16(input.right - input.left), SInt16(input.bottom - input.top));
            TSMSetInlineInputRegion(m_pTextInputDocument, window->m_hWnd, m_hInputRgn);
        }
        // The WYNWnd is kept even when creation failed; the later uses check m_hWnd first.
        m_pInlineInputWnd = window;
    }

    std::u16string text = TextParameter(event);
    SInt32 fixedBytes = 0;
    GetEventParameter(event, kEventParamTextInputSendFixLen, typeLongInteger, nullptr, sizeof fixedBytes, nullptr,
                      &fixedBytes);
    // A nonzero fixed length or an empty text ends composition. Clearing m_bKeyToApplication lets
    // AppKeyboardMessage forward keys to the frame again.
    if (fixedBytes != 0 || text.empty()) {
        DeleteInlineInputWindow();
        m_bKeyToApplication = 0;
        m_pFocusWnd = focus;
        SendTextToFocus(text);
        return CallNextEventHandler(call, event);
    }
    // The composing text shows in the inline window; the control takes part only once the
    // text is confirmed.
    if (m_pInlineInputWnd->m_hWnd)
        EraseInlineWindow(m_pInlineInputWnd->m_hWnd);
    m_pFocusWnd = focus;
    focus->RestoreInlineInputFocus();
    return CallNextEventHandler(call, event);
}

// Unbinds the TSM inline region before disposing the window, then deletes the WYNWnd. It does
// nothing when no inline window exists.
void WYNApplication::DeleteInlineInputWindow()
{
    if (!m_pInlineInputWnd)
        return;
    if (m_pInlineInputWnd->m_hWnd) {
        TSMSetInlineInputRegion(m_pTextInputDocument, nullptr, nullptr);
        DisposeWindow(m_pInlineInputWnd->m_hWnd);
    }
    delete m_pInlineInputWnd;
    m_pInlineInputWnd = nullptr;
}

// The standard handling runs first. Outside a modal state, the event goes on to an open popup's
// window, or, with no popup, the idle loop is armed. A popup without a window gets neither.
OSStatus WYNApplication::AppMouseMessage(EventHandlerCallRef call, EventRef event, void*)
{
    OSStatus result = CallNextEventHandler(call, event);
    WYNApplication* app = pWYNApplication;
    if (!app || app->m_nModalState)
        return result;
    if (app->m_pOpenPopup && app->m_pOpenPopup->GetHWND())
        SendEventToEventTarget(event, GetWindowEventTarget(app->m_pOpenPopup->GetHWND()));
    else if (!app->m_pOpenPopup)
        app->RunApplication();
    return result;
}

OSStatus WYNApplication::AppKeyboardMessage(EventHandlerCallRef call, EventRef event, void*)
{
    OSStatus result = CallNextEventHandler(call, event);
    WYNApplication* app = pWYNApplication;
    // An event this handler forwarded comes back up from the frame window when the frame
    // leaves it: it is not forwarded again.
    if (!app || app->m_nModalState || app->m_bKeyToFrame)
        return result;
    // Set around the forward so that the frame's copy of the event, coming back here, passes
    // through untouched.
    app->m_bKeyToFrame = 1;
    WindowRef frame = app->m_pFrameWnd ? app->m_pFrameWnd->GetHWND() : nullptr;
    // The event is forwarded only when earlier handlers left it unhandled and keys are not held
    // for the application.
    if (!app->m_bKeyToApplication && result != noErr && frame)
        SendEventToEventTarget(event, GetWindowEventTarget(frame));
    app->m_bKeyToFrame = 0;
    app->RunApplication();
    return result;
}

OSErr WYNApplication::AEOpenHandler(const AppleEvent*, AppleEvent*, SRefCon) { return noErr; }

// Only the first document in the list is converted to a full path and queued for the idle loop;
// any others are ignored. Every case returns not-handled.
OSErr WYNApplication::AEOpenDocHandler(const AppleEvent* event, AppleEvent*, SRefCon)
{
    AEDescList documents{typeNull, nullptr};
    SInt32 count = 0;
    if (AEGetParamDesc(event, keyDirectObject, typeAEList, &documents) == noErr &&
        AECountItems(&documents, &count) == noErr && count >= 1) {
        FSRef file;
        AEKeyword keyword = 0;
        DescType type = 0;
        Size size = 0;
        WCHAR path[MAX_PATH] = {};
        if (AEGetNthPtr(&documents, 1, typeFSRef, &keyword, &type, &file, sizeof file, &size) == noErr &&
            FSFullPathNameFromRef(&file, path) == noErr && pWYNApplication)
            pWYNApplication->DelayedLoadFile(path);
    }
    AEDisposeDesc(&documents);
    return errAEEventNotHandled;
}

OSErr WYNApplication::AEQuitHandler(const AppleEvent*, AppleEvent*, SRefCon)
{
    // Without an application object, quitting is allowed.
    return pWYNApplication ? OSErr(pWYNApplication->QuitApplication()) : OSErr(noErr);
}

// Finds the command for key with the held modifiers, where Command and Control count as the same
// modifier. It asks the frame to update the command's state, then posts the command to the frame.
// A disabled command still returns true, so the key goes no further.
bool WYNApplication::ProcessAccelerators(UINT key, UINT)
{
    UInt32 held = GetCurrentKeyModifiers();
    int command = m_pAccelerators ? m_pAccelerators->FindCommand(int(key), (held & shiftKey) != 0,
                                                                 (held & (cmdKey | controlKey)) != 0,
                                                                 (held & optionKey) != 0)
                                  : -1;
    // Commands go to the frame window; a program without one has no accelerators.
    if (command < 0 || !m_pFrameWnd)
        return false;
    WYNAcceleratorCmdUI state(command, m_pFrameWnd);
    // When neither the update request nor a command handler answers, the command stays disabled.
    if (!m_pFrameWnd->ProcessWYNMessage(eMsgUpdateCmdUI, command, &state, true) &&
        !state.FindCommandHandler(m_pFrameWnd))
        state.Enable(false);
    if (!state.m_bEnabled)
        return true;
    MenuRef menu = nullptr;
    MenuItemIndex item = 0;
    // When a menu item carries the command, its menu title is highlighted for 0.2 seconds.
    if (GetIndMenuItemWithCommandID(nullptr, MenuCommand(command), 1, &menu, &item) == noErr && menu) {
        HiliteMenu(GetMenuID(menu));
        EventLoopTimerRef timer = nullptr;
        InstallEventLoopTimer(GetMainEventLoop(), kMenuFlashSeconds, 0, NewEventLoopTimerUPP(UnhiliteMenuBar),
                              nullptr, &timer);
    }
    // The command is posted rather than sent, so it runs from the notification queue after this
    // key event returns.
    m_pFrameWnd->PostDelayedNotification(eMsgMenuCommand, command, nullptr);
    return true;
}

bool WYNApplication::GetAcceleratorFromCommandID(int command, int* key, int* modifiers)
{
    // Returns false when there is no table or the command has no accelerator; null output pointers
    // are skipped.
    int index = m_pAccelerators ? m_pAccelerators->FindAccelerator(command) : -1;
    if (index < 0)
        return false;
    const WYNAccelerator& accelerator = m_pAccelerators->AcceleratorAt(index);
    if (key)
        *key = accelerator.Key();
    if (modifiers)
        *modifiers = accelerator.Modifiers();
    return true;
}

bool WYNApplication::IsOverMinimizeButton(Point where) const
{
    WindowRef window = nullptr;
    // The point must be in a collapse box, and the window found there must be the frame's own.
    return FindWindow(where, &window) == inCollapseBox && m_pFrameWnd && window &&
           window == m_pFrameWnd->GetHWND();
}

void WYNApplication::ActivateApp(bool active)
{
    m_bActive = active ? 1 : 0;
    if (!active) {
        m_Tooltip.HideTooltip(nullptr);
        m_Tooltip.PreventFastTooltipPopup();
        // An open drop-down list closes unchosen when another application comes forward.
        if (WYNDialog* popup = m_pOpenPopup ? m_pOpenPopup->AsDialog() : nullptr)
            popup->OnCancel();
    }
    // The frame hears of both activation and deactivation, after the tooltip and popup are dealt
    // with.
    if (m_pFrameWnd)
        m_pFrameWnd->OnWYNActivate(active);
}

bool ReleaseCapture()
{
    // Always returns true, with or without an application object.
    if (pWYNApplication)
        pWYNApplication->m_pCaptureWnd = nullptr;
    return true;
}
