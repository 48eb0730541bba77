// The choose-folder dialog as a window of macsim's own, for a user at the X11 display:
// the current folder's path at the top, its sub-folders in a list ("..", first, goes up),
// and the buttons Cancel, Open and Choose. A click selects a folder, a double click or
// Open enters it, Choose answers the selected folder (the current one when none is
// selected); Return chooses and Escape cancels. It runs a modal loop of its own on the
// main thread, handling the input meant for it and dispatching every other event.
#pragma once

#include "Windows.h"

#include <string>
#include <vector>

namespace macsim {

class FolderChooser {
public:
    enum class Button { cancel, open, choose };

    // Opens at the folder start (a simulated path; "" or a missing folder: the volume's
    // top). An empty title gives "Choose a Folder".
    FolderChooser(const std::string& start, const std::string& title, const std::string& message);
    ~FolderChooser();
    FolderChooser(const FolderChooser&) = delete;
    FolderChooser& operator=(const FolderChooser&) = delete;

    // Shows the window and runs until the user answers: the chosen folder, or "" when the
    // user cancelled (or the application was told to quit).
    std::string Run();

    // Where the parts lie in the window's content, for a test that clicks them.
    static Rect RowBounds(int visibleRow);
    static Rect ButtonBounds(Button button);
    static constexpr const char* kDefaultTitle = "Choose a Folder";

private:
    void Enter(const std::string& folder);
    void Paint();
    // A press at a local point of the content; true once the user has answered.
    bool Press(Point local, UInt32 clicks);
    bool Key(char code);
    int VisibleRows() const;

    WindowRef window_ = nullptr;
    std::string message_;
    std::string folder_;
    std::vector<std::string> names_;  // ".." first when the folder has a parent
    int selected_ = -1;
    int scroll_ = 0;
    std::string answer_;
};

}  // namespace macsim
