// The inside of a get or put file dialog, shared by its running (NavDialog.cpp) and its
// window (NavDialogWindow.cpp): the record, the layout of the window, and the steps the
// user's actions become.
#pragma once

#include "Navigation.h"

#include <string>
#include <vector>

struct __NavDialog {
    bool save = false;
    NavEventUPP eventProc = nullptr;
    NavObjectFilterUPP filterProc = nullptr;
    void* userData = nullptr;
    WindowRef window = nullptr;
    macsim::ShownFileDialog shown;  // what it was asked and what became of it
    SInt32 filter = 0;
    std::string folder;             // the folder listed
    CFStringRef saveName = nullptr;
    std::vector<ControlRef> added;  // the custom controls, in the order added
    int selectedRow = -1;           // the user's selection in the window's list (".." counted)
    int scroll = 0;                 // the first row shown
    NavUserAction action = kNavUserActionNone;
    bool replacing = false;
};

namespace macsim {
namespace navdialog {

// Where the window's parts lie, in its port coordinates; the custom area starts below the
// list and the window grows to hold it.
constexpr SInt16 kWidth = 560;
constexpr SInt16 kMargin = 16;
constexpr SInt16 kListTop = 36;
constexpr SInt16 kCustomTop = 300;
constexpr SInt16 kButtonsHeight = 50;
constexpr SInt16 kRow = 18;

std::string ParentOf(const std::string& path);
std::string Join(const std::string& folder, const std::string& name);
// The simulated path as the volume spells it; "" when nothing is there.
std::string Existing(const std::string& path, bool* isFolder = nullptr);

// A callback record of the dialog as it stands, and the message sent with it.
NavCBRec Record(NavDialogRef d);
void Send(NavDialogRef d, NavEventCallbackMessage message, NavCBRec& rec);
void Send(NavDialogRef d, NavEventCallbackMessage message);
// Lists a folder, asking the object filter of a get dialog about every item.
void List(NavDialogRef d, const std::string& folder);
void ListFolderOf(NavDialogRef d, const std::string& path);
// The user selects items (sends the selection) or a pop-up item (sends it).
void SelectItems(NavDialogRef d, std::vector<std::string> paths);
void SelectFilter(NavDialogRef d, SInt32 index);
AEDescList FileList(const std::vector<std::string>& paths);
ControlRef FindAdded(NavDialogRef d, const std::string& name);

// Painting: the folder and its list above the custom area; the whole window, with the
// custom controls when asked (they are the event procedure's to draw otherwise).
void PaintList(NavDialogRef d);
void Paint(NavDialogRef d, bool withControls);

// The user at the screen works the shown window until accepting (the choice in
// d->shown.chosen, a put dialog's name set) or cancelling: true when accepted.
bool RunWithUser(NavDialogRef d);

}  // namespace navdialog
}  // namespace macsim
