#include "DialogPictures.h"

namespace wynrc {

namespace {

std::vector<uint32_t> Range(uint32_t first, uint32_t last)
{
    std::vector<uint32_t> ids;
    for (uint32_t id = first; id <= last; ++id)
        ids.push_back(id);
    return ids;
}

void CheckControl(uint32_t dialog, const ControlRecord& control, const std::set<uint32_t>& pictures,
                  std::vector<std::string>& missing);

// Controls held in a record's fields: group members, a tab's pages.
void CheckNested(uint32_t dialog, const ControlFields& fields, const std::set<uint32_t>& pictures,
                 std::vector<std::string>& missing)
{
    if (!fields.layout)
        return;
    for (size_t i = 0; i < fields.layout->size() && i < fields.values.size(); ++i) {
        for (const ControlRecord& inner : fields.values[i].controls)
            CheckControl(dialog, inner, pictures, missing);
        for (const ControlFields& entry : fields.values[i].entries)
            CheckNested(dialog, entry, pictures, missing);
    }
}

void CheckControl(uint32_t dialog, const ControlRecord& control, const std::set<uint32_t>& pictures,
                  std::vector<std::string>& missing)
{
    std::vector<uint32_t> needed = SkinPictures(control.kind);
    // A picture control and the icon buttons show the picture their record names.
    if (const ControlValue* named = control.extra.Find("picture"); named && int32_t(named->word) > 0)
        needed.push_back(named->word);
    const ControlKindSpec* spec = control.Spec();
    for (uint32_t id : needed)
        if (!pictures.count(id))
            missing.push_back("dialog " + std::to_string(dialog) + ": control " + std::to_string(control.id) + " (" +
                              (spec ? spec->name : "kind " + std::to_string(control.kind)) + ") draws picture " +
                              std::to_string(id) + ", which the picture set lacks");
    CheckNested(dialog, control.extra, pictures, missing);
}

}  // namespace

const std::vector<uint32_t>& SkinPictures(uint32_t kind)
{
    static const std::map<uint32_t, std::vector<uint32_t>> kByKind{
        {8, Range(1, 6)},                       // text button: faces and the layer under them
        {9, {31}},                              // up-down button
        {15, {72, 73, 74}},                     // check box: frame, interior, tick
        {17, {13, 14, 15}},                     // radio button: ring, interior, mark
        {21, {31}},                             // up-down edit's stepper
        {22, {70}},                             // combo box's drop button
        {23, Range(7, 12)},                     // slider: fill, knob, track
        {25, Range(42, 51)},                    // vertical scroll bar
        {26, Range(32, 41)},                    // horizontal scroll bar
        {27, {72, 73, 74}},                     // list box: its lines' check boxes
        {29, {16, 17, 18, 20, 21, 22, 23}},     // tab strip: selected tab's bands, separator
        {33, Range(128, 135)},                  // progress bar
        {35, Range(154, 160)},                  // gauge
    };
    static const std::vector<uint32_t> kNone;
    const auto found = kByKind.find(kind);
    return found == kByKind.end() ? kNone : found->second;
}

std::vector<std::string> MissingDialogPictures(const std::map<uint32_t, DialogRecord>& dialogs,
                                               const std::set<uint32_t>& pictures)
{
    std::vector<std::string> missing;
    for (const auto& [id, dialog] : dialogs)
        for (const ControlRecord& control : dialog.controls)
            CheckControl(id, control, pictures, missing);
    return missing;
}

}  // namespace wynrc
