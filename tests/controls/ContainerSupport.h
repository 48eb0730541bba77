// Records of containers built in code, for the group and tab control tests.
#pragma once

#include "ControlRecord.h"
#include "WYNRect.h"

#include <string>
#include <utility>
#include <vector>

namespace ctest {

// Starts from ControlRecord::Make(kind), so the extra fields that kind defines are in place, then
// overwrites id, the four edges of r (10,10,40,30 when none is given), flags and text.
inline ControlRecord Rec(uint32_t kind, int id, const WYNRect& r = WYNRect(10, 10, 40, 30), uint32_t flags = 0,
                         const std::u16string& text = u"")
{
    ControlRecord rec = ControlRecord::Make(kind);
    rec.id = id;
    rec.left = r.left;
    rec.top = r.top;
    rec.right = r.right;
    rec.bottom = r.bottom;
    rec.flags = flags;
    rec.text = text;
    return rec;
}

inline ControlRecord GroupRec(int id, std::vector<ControlRecord> members, uint32_t flags = 0)
{
    // The group's own record gets the empty rect (0,0,0,0); each member keeps the rect of its own
    // record.
    ControlRecord rec = Rec(28, id, WYNRect(0, 0, 0, 0), flags);
    // Relies on this kind's record having a "members" field; the vector is moved in, so the
    // caller's copy is left empty.
    rec.extra.Find("members")->controls = std::move(members);
    return rec;
}

using Tabs = std::vector<std::pair<std::u16string, std::vector<ControlRecord>>>;

inline ControlRecord TabRec(int id, const WYNRect& r, int mode, int fixedWidth, const Tabs& tabs)
{
    ControlRecord rec = Rec(29, id, r);
    rec.extra.Find("mode")->word = uint32_t(mode);
    rec.extra.Find("tabwidth")->word = uint32_t(fixedWidth);
    // The layout of one tab entry is read from the spec's last field.
    const ControlEntryLayout* layout = rec.Spec()->fields.back().entry;
    for (const auto& [name, members] : tabs) {
        // Each entry starts from the layout's fields before its name and controls are set, so no
        // data carries over from the previous tab.
        ControlFields entry = ControlFields::For(layout->fields);
        entry.Find("name")->text = name;
        entry.Find("controls")->controls = members;
        // Entries are appended in the order of tabs, so tab index 0 is the first pair given.
        rec.extra.Find("tabs")->entries.push_back(entry);
    }
    return rec;
}

}  // namespace ctest
