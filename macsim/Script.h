// The script runner: MACSIM_SCRIPT names a text file of user actions that drive a whole run
// headless. It runs on a thread of its own, as a user would, while the application runs
// its event loop; RunApplicationEventLoop starts it. One action a line; words are
// separated by blanks, texts are in double quotes (\" and \\ inside). A '#' starts a
// comment at the start of a line, and at the start of a later word unless a digit follows
// it: "popup #12  # the command 12" takes #12 and leaves the rest.
//
//   wait-window "Title" [seconds]    until a visible window has the title (default 10 s)
//   click X Y [mods]                 press and release at a global point
//   click-in "Title" X Y [mods]      the pointer moved to a point of the window's content,
//                                    then a click there
//   wait-gone "Title" [seconds]      until no visible window has the title (default 10 s)
//   read-text "Title" [seconds]      waits as wait-window, then journals what the window
//                                    says (TestApi::WindowText; Journal.h)
//   wait-dialog ID [seconds]         until a visible window is the dialog with that
//                                    resource id (TestApi::FindDialog; default 10 s)
//   click-in-dialog ID X Y [mods]    a click at a point of that dialog's content
//   down X Y [mods] | up X Y [mods] | move X Y [mods]
//   drag X1 Y1 X2 Y2 [mods]
//   wheel X Y DELTA
//   key NAME [mods]                  a named key (MacKeys.h): key Return, key c cmd
//   type "text"
//   alert ITEM [seconds]             once an alert window is up (default 10 s), a click
//                                    on its button ITEM (1 OK, 2 Cancel, 3 the other)
//   popup "Item" | popup #COMMAND | popup none
//                                    the next pop-up's answer: the item with that text, or
//                                    with that command number (popup #12); one whose item
//                                    the pop-up lacks or has disabled fails the step when
//                                    it opens
//   choose-folder "/path" | choose-folder cancel
//                                    the next folder chooser's answer: a folder that is
//                                    there
//   file-dialog open "/item"... [steps] | file-dialog save "/folder" "name" [steps] |
//   file-dialog cancel [steps]       the next open or save dialog's answer: the items it
//                                    opens, or the folder it saves into under the name, all
//                                    there; before it, the steps taken in the dialog:
//                                    filter N (the file kinds' item N, from 0), click
//                                    "control", text "control" "text" (a custom control by
//                                    its title, or #N, the Nth the dialog added)
//   mount "DEVICE" "/Volumes/NAME" [removable|fixed] ["/folder"]
//                                    a disc goes into a drive (MountTable::Mount)
//   room "/MOUNTPOINT" BYTES         the volume fills once BYTES more are written to it
//                                    (MountTable::SetCapacity); BYTES at most
//                                    9223372036854775807
//   shot "name.png"                  a screenshot into the MACSIM_SHOTS folder
//   sleep MILLISECONDS               at most an hour (3600000)
//   quit                             the "quit" Apple event
//
// Modifiers are the words shift, cmd, option and control. Paths are the simulated Mac's,
// from the top (/Volumes/Disc/Folder); the framework's backslash form is refused.
//
// A script that cannot be read or parsed stops the program before main, with its file,
// line and reason and status 3. A step that cannot be taken fails the script, which says
// its line and why on standard error, and, for a step about windows, which window is on
// screen and what it says; in a headless run the run then ends (RunWatch.h). Without a
// person at a screen only the script answers a box: a wait for a window to appear
// (wait-window, read-text, wait-dialog) fails once a box waiting for its answer, a message
// box or an alert, has stayed in front for 2 seconds, as nothing behind it can come. A stop
// signal the program takes (RunWatch.h) cuts the step under way short, a sleep or a wait,
// and the script takes no further step.
#pragma once

#include "MacTypes.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace macsim {

class Script {
public:
    struct Action {
        std::string verb;
        std::vector<std::string> words;  // the arguments, quotes removed
        int line = 0;
    };

    // Parses a script; on an error answers false with the line and reason in error.
    static bool Parse(const std::string& text, std::vector<Action>& actions, std::string& error);

    // Ends the process with the reason and status 3 when MACSIM_SCRIPT names a script that
    // cannot be read (a folder included) or parsed; it runs once before main.
    static void RefuseUnusable();

    // Starts the script that MACSIM_SCRIPT names, when it is set and that file has not been
    // started yet; RunApplicationEventLoop calls it.
    static void StartFromEnvironment();
    // Stops that script, waiting for its thread: the process handed its run over to
    // another program, which the script drives from its first line.
    static void StopFromEnvironment();
    // Cuts that script short: a stop signal ends the run, and the script answers it no more.
    static void CutShortFromEnvironment();

    // Runs actions on a thread of their own.
    explicit Script(std::vector<Action> actions);
    ~Script();
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    // Waits for the end of the script; answers false when an action failed (error says
    // which and why).
    bool Wait(std::string& error);
    // The step under way ends now and no further step is taken; Wait then answers false.
    void CutShort();

private:
    // A failure found after its step was taken (a pop-up answer that names no item, once
    // the pop-up opens): the script stops there as if the step had failed; once the script
    // has ended, it fails all the same.
    struct Late {
        std::mutex mutex;
        bool running = true;
        std::string error;
        void Fail(int line, const std::string& reason);
        bool Take(std::string& error);
    };

    void Run();
    bool Perform(const Action& action, std::string& error);
    // Waits for the time; false, at once, when the script is cut short.
    bool Pause(std::chrono::milliseconds time);

    std::vector<Action> actions_;
    std::shared_ptr<Late> late_ = std::make_shared<Late>();
    // Set when the script is cut short or destroyed (the process ends): a sleep or a wait
    // stops at once.
    std::atomic<bool> stop_{false};
    std::mutex stopMutex_;
    std::condition_variable stopped_;
    std::thread thread_;
    bool ok_ = true;
    std::string error_;
};

}  // namespace macsim
