/*
 * Holds the single table of control kinds, built once on first use, and the lookups over it. Small
 * builders compose shared field lists: Range gives four floats, Slider adds two buddy ints, Icon
 * puts three picture ints before any extra fields, and With appends one list to another. The
 * lookups scan the table linearly by kind number or by source word. CompleteTextStyle merges a
 * kind's default style into a stored style.
 */
#include "ControlKinds.h"

namespace {

using T = ControlFieldType;

// Each item of an expandable icon button carries a command int and then a tooltip text, in that
// order.
const ControlEntryLayout kPaletteItem{"item", {{"command", T::Int}, {"tooltip", T::Text}}};

// The tab's controls are its own list; the tab control's payload holds one per tab.
const ControlEntryLayout kTab{"tab", {{"name", T::Text}, {"controls", T::Controls}}};

// The order of this list is the order of the floats in the payload, so reordering it changes the
// byte format for every kind built on it.
ControlLayout Range() {
    return {{"minimum", T::Float}, {"maximum", T::Float}, {"line", T::Float}, {"page", T::Float}};
}

// Starting from a copy of Range, a slider's fields are the four range floats followed by buddy1
// and buddy2, six words in all.
ControlLayout Slider() {
    ControlLayout fields = Range();
    fields.push_back({"buddy1", T::Int});
    fields.push_back({"buddy2", T::Int});
    return fields;
}

// Extra fields go after the three picture ints. For example, Icon({{"menu", T::Int}}) gives
// picture, partpicture, iconpart, menu.
ControlLayout Icon(ControlLayout more = {}) {
    ControlLayout fields{{"picture", T::Int}, {"partpicture", T::Int}, {"iconpart", T::Int}};
    fields.insert(fields.end(), more.begin(), more.end());
    return fields;
}

// Both lists are taken by value and the second is appended. Updownedit's layout is therefore the
// six slider fields followed by format and increment.
ControlLayout With(ControlLayout fields, ControlLayout more) {
    fields.insert(fields.end(), more.begin(), more.end());
    return fields;
}

// Entries stay in ascending kind order, and 16 and 32 are absent. The fourth value is the default
// style that CompleteTextStyle merges in. A field's position in its list is its position in the
// payload.
std::vector<ControlKindSpec> MakeKinds() {
    return {
        {1, "control", "WYNControl", 1, {}},
        {2, "label", "WYNLabelCtrl", 1,
         {{"opacity", T::Float}, {"red", T::Byte}, {"green", T::Byte}, {"blue", T::Byte}}},
        {3, "frame", "WYNFrameCtrl", 1, {}},
        {4, "bumpframe", "WYNBumpFrameCtrl", 1, {}},
        {5, "vseparator", "WYNVSeparatorCtrl", 1, {}},
        {6, "hseparator", "WYNHSeparatorCtrl", 1, {}},
        {7, "picture", "WYNPictureCtrl", 1, {{"picture", T::Unsigned}}},
        {8, "textbutton", "WYNTextButtonCtrl", 2, {}},
        {9, "updownbutton", "WYNUpDownButtonCtrl", 2, Slider()},
        {10, "iconbutton", "WYNIconButtonCtrl", 2, Icon()},
        {11, "doubleiconbutton", "WYNDoubleIconButtonCtrl", 2, Icon({{"command2", T::Int}})},
        {12, "expandableiconbutton", "WYNExpandableIconButtonCtrl", 2,
         Icon({{"items", T::Entries, &kPaletteItem}})},
        {13, "menuiconbutton", "WYNMenuIconButtonCtrl", 2, Icon({{"menu", T::Int}})},
        {14, "autorepeatbutton", "WYNAutoRepeatButtonCtrl", 2, {}},
        {15, "checkbox", "WYNCheckBoxCtrl", 1, {}},
        {17, "radiobutton", "WYNRadioButtonCtrl", 1, {}},
        {18, "userdisplay", "WYNUserDisplayCtrl", 1, {}},
        {19, "edit", "WYNEditCtrl", 2, {}},
        {20, "multilineedit", "WYNMultiLineEditCtrl", 2, {}},
        {21, "updownedit", "WYNUpDownEditCtrl", 1,
         With(Slider(), {{"format", T::Format}, {"increment", T::Float}})},
        {22, "combobox", "WYNComboBoxCtrl", 1, {}},
        {23, "slider", "WYNSliderCtrl", 1, Slider()},
        {24, "pictureslider", "WYNPictureSliderCtrl", 1, With(Slider(), {{"picture", T::Unsigned}})},
        {25, "vscrollbar", "WYNVScrollBarCtrl", 1, Range()},
        {26, "hscrollbar", "WYNHScrollBarCtrl", 1, Range()},
        {27, "listbox", "WYNListBoxCtrl", 1, {}},
        {28, "group", "WYNGroupCtrl", 1, {{"members", T::Controls}}},
        {29, "tab", "WYNTabCtrl", 1,
         {{"mode", T::Int}, {"tabwidth", T::Int}, {"tabs", T::Entries, &kTab}}},
        {30, "expandablemenuiconbutton", "WYNExpandableMenuIconButtonCtrl", 2, Icon({{"menu", T::Int}})},
        {31, "framecheckbox", "WYNFrameCheckBoxCtrl", 1,
         {{"members", T::Controls, nullptr, ControlLimits::kFrameCheckBoxMembers}}},
        {33, "progressbar", "WYNProgressBarCtrl", 1, {}},
        {34, "hresizebuddies", "WYNHResizeBuddiesCtrl", 1, {{"upper", T::Int}, {"lower", T::Int}}},
        {35, "gauge", "WYNGaugeCtrl", 1, {}},
        {36, "ring", "WYNRingCtrl", 1, Slider()},
        {37, "color", "WYNColorCtrl", 1, {}},
        {38, "dualslider", "WYNDualSliderCtrl", 1, Slider()},
    };
}

}  // namespace

// A function-local static is built on the first call, safely across threads under C++11, and is
// never rebuilt. Pointers into it from the lookups therefore stay valid.
const std::vector<ControlKindSpec>& ControlKinds() {
    static const std::vector<ControlKindSpec> kinds = MakeKinds();
    return kinds;
}

// This is a linear search returning the address of the entry in the static table, or null for any
// kind number not listed.
const ControlKindSpec* FindControlKind(uint32_t kind) {
    for (const ControlKindSpec& spec : ControlKinds())
        if (spec.kind == kind) return &spec;
    return nullptr;
}

const ControlKindSpec* FindControlKind(const std::string& name) {
    for (const ControlKindSpec& spec : ControlKinds())
        if (name == spec.name) return &spec;
    return nullptr;
}

// Kind 2 has default 1. A style of 0x12 has alignment 2, so only the default's bits above bit 2
// are added; there are none, giving 0x12. A style of 0x10 has alignment 0, so the whole default is
// ORed in, giving 0x11. Alignments 3, 5, 6 and 7 also take the whole default.
uint32_t CompleteTextStyle(uint32_t kind, uint32_t style) {
    const ControlKindSpec* spec = FindControlKind(kind);
    // A kind without a spec keeps its stored style unchanged.
    if (!spec) return style;
    uint32_t align = style & 7;
    if (align == 1 || align == 2 || align == 4) return style | (spec->defaultStyle & ~7u);
    return style | spec->defaultStyle;
}
