// The test API of the window server: it stands in for the user. It injects mouse and key
// input, answers alerts, folder choices, file dialogs and pop-up menus, and reads what is
// on screen.
// MACSIM_SCRIPT (Script.h) drives the same calls from a text file. Every call is safe from
// any thread; injected input is queued for the main thread's event loop.
#pragma once

#include "Display.h"
#include "Menus.h"
#include "Navigation.h"
#include "Windows.h"

#include <string>
#include <vector>

namespace macsim {

class TestApi {
public:
    // Back to a fresh process: no windows, menus, timers, queued events, handlers of the
    // application target or Apple-event handlers, no beeps, opened URLs or exit handler; the
    // host clock; nothing pressed; a headless screen.
    static void Reset();

    // The mouse, at global points. A move while the button is down is a drag.
    static void MouseDown(Point where, UInt32 modifiers = 0, EventMouseButton button = kEventMouseButtonPrimary);
    static void MouseUp(Point where, UInt32 modifiers = 0, EventMouseButton button = kEventMouseButtonPrimary);
    static void MouseMove(Point where, UInt32 modifiers = 0);
    static void Click(Point where, UInt32 modifiers = 0, EventMouseButton button = kEventMouseButtonPrimary);
    // Press at from, move in steps to to, release there.
    static void Drag(Point from, Point to, UInt32 modifiers = 0, int steps = 4);
    static void Wheel(Point where, SInt32 delta, UInt32 modifiers = 0);

    // A named key (MacKeys.h) pressed and released, with the modifier keys pressed before
    // and released after it; false for an unknown name.
    static bool PressKey(const std::string& name, UInt32 modifiers = 0);
    // Types UTF-8 text: ASCII through the keys of the keyboard (Shift where needed), other
    // characters as keys that type them.
    static void Type(const std::string& text);

    // The user brings the application to the front or another one in front of it: posts
    // "application activated" or "deactivated".
    static void SetApplicationActive(bool active);

    // Answers for what the application will ask. A queued alert answer answers the next
    // alert without showing it.
    static void AnswerAlert(SInt16 item);
    // The alert window on screen (Alerts.h), null when none; and a click on its button for
    // the item, false when no alert is shown or it has no such button.
    static WindowRef ShownAlert();
    static bool ClickAlertButton(SInt16 item);
    static void AnswerPopUp(const PopUpAnswer& answer, PopUpAnswerUnusable unusable = nullptr);
    // The folder the next choose-folder dialog answers (a simulated path; empty: cancel).
    static void AnswerChooseFolder(const std::string& macPath);
    // For the choose-folder dialog: the next queued answer; false when none is queued.
    static bool TakeChooseFolderAnswer(std::string& macPath);
    // What the user does with the next get or put file dialog (Navigation.h).
    static void AnswerFileDialog(const NavFileAnswer& answer);

    struct WindowInfo {
        WindowRef window = nullptr;
        std::string title;
        WindowClass windowClass = 0;
        Rect bounds{};     // content, global
        Rect structure{};  // with the title bar
        SInt32 level = 0;
        bool visible = false;
        bool collapsed = false;
        bool hilited = false;
    };
    // Every window, front to back.
    static std::vector<WindowInfo> Windows();
    // The front visible window with this title; null when none.
    static WindowRef FindWindow(const std::string& title);
    // The front visible window of the dialog with this resource id, which the framework's
    // dialogs keep as the window property kDialogIdCreator/kDialogIdTag (an SInt32); null
    // when none. Pages sharing one title are told apart by it.
    static constexpr PropertyCreator kDialogIdCreator = MacFourCC("WYN ");
    static constexpr PropertyTag kDialogIdTag = MacFourCC("dlid");
    static WindowRef FindDialog(SInt32 id);
    // The text a window says to the user (a message box's or an alert's message), which
    // such windows keep as the window property kDialogIdCreator/kWindowTextTag in UTF-8;
    // empty when the window keeps none.
    static constexpr PropertyTag kWindowTextTag = MacFourCC("text");
    static std::string WindowText(WindowRef window);
    // The window a person has to answer now, the front visible one, as messages name it:
    // "the window \"Title\"", with " (dialog N)" when it keeps a dialog id; empty when no
    // window is up. What it says (WindowText) goes to said.
    static std::string FrontWindow(std::string& said);
    // A copy of a window's content pixels, and of the composed screen.
    static ScreenImage WindowPixels(WindowRef window);
    static ScreenImage Screen();
    static bool WriteScreenshot(const std::string& hostPath);

    // On the main thread: receives and dispatches events until none is waiting; answers how
    // many were dispatched. A window's update is dispatched again only once its update
    // region changed, so a window nobody validates does not keep the call going.
    static int DispatchPending();
};

}  // namespace macsim
