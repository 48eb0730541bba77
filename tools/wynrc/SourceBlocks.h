// The statements of a resource source that open blocks: dialogs with their controls,
// menus with their items. A statement that states a count (controls=, members=, tabs=,
// items=) is followed by that many statements and a line "end"; the count is checked, so
// a lost or extra line shows where it happened.
#pragma once

#include "AcceleratorResourceFile.h"
#include "DialogResourceFile.h"
#include "MenuResourceFile.h"

#include <string>
#include <vector>

namespace wynrc {

struct SourceLine {
    int number;
    std::vector<std::string> words;  // never empty
};

// A text the bitmap fonts draw, where the source gives it.
struct PlacedText {
    std::string source;
    int line;
    std::u16string text;
};

// Walks the statements of one source file; every message names the file and the line.
// The texts of dialogs and controls are added to `drawn` as they are read (menus are drawn
// by the system, not by the fonts).
class SourceCursor {
public:
    SourceCursor(const std::string& name, const std::vector<SourceLine>& lines, std::vector<PlacedText>& drawn)
        : name_(name), lines_(lines), drawn_(drawn)
    {
    }

    bool AtEnd() const { return at_ >= lines_.size(); }
    const SourceLine& Line() const { return lines_[at_]; }
    void Next() { ++at_; }
    bool Fail(int line, const std::string& message, std::string& error) const;

    // Each reads the statement at the cursor (and its block) and leaves the cursor after it.
    // Depths count as the record readers do: a dialog's controls 0, a container's members
    // one more, past ControlLimits::kMaxNesting refused.
    bool ReadDialog(uint32_t& id, DialogRecord& dialog, std::string& error);
    bool ReadMenu(uint32_t& id, MenuRecord& menu, std::string& error);
    bool ReadAccelerator(AcceleratorRecord& accelerator, std::string& error);
    bool ReadControl(ControlRecord& control, int depth, std::string& error);

private:
    bool ReadFields(const SourceLine& line, size_t first, const ControlLayout& layout, uint32_t flags,
                    ControlFields& fields, int depth, const std::string& what, std::string& error);
    bool ReadList(const ControlFieldSpec& field, ControlValue& value, uint32_t count, int openLine, int depth,
                  std::string& error);
    bool ReadMenuItems(std::vector<MenuItemRecord>& items, uint32_t count, int openLine, int depth,
                       std::string& error);
    void Drawn(int line, const std::u16string& text);

    const std::string& name_;
    const std::vector<SourceLine>& lines_;
    std::vector<PlacedText>& drawn_;
    size_t at_ = 0;
};

}  // namespace wynrc
