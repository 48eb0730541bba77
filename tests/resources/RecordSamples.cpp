/*
 * Builds sample control records whose fields, including the kind-specific extras described by each
 * kind's field layout, hold values derived from a salt, and compares two records to name the first
 * place they differ. Fill walks a layout and recurses into list entries with larger salts and into
 * nested controls through Filled. Compare follows the same walk, recursing into entries and
 * calling Difference for nested controls, so the returned path grows as it descends, as in
 * "name.field/place".
 */
#include "RecordSamples.h"

#include <cstring>

namespace restest {

namespace {

using T = ControlFieldType;

void Fill(const ControlLayout& layout, ControlFields& fields, int salt) {
    for (size_t i = 0; i < layout.size(); ++i) {
        ControlValue& v = fields.values[i];
        // For field i with salt s, n = s*10 + i + 1, so field 0 of salt 0 gets n = 1: an Int of
        // uint32_t(-1), an Unsigned of 1001, a Byte of 201, a Float of -0.75 and a Text of u"tbb".
        const int n = salt * 10 + int(i) + 1;
        float f = 0.25f * float(n) - 1.0f;
        switch (layout[i].type) {
        case T::Int: v.word = uint32_t(-n); break;
        case T::Unsigned: v.word = uint32_t(1000 + n); break;
        case T::Byte: v.word = uint32_t(200 + n % 50); break;
        // The float's bit pattern goes into the 32-bit word, so comparing words compares floats
        // bitwise.
        case T::Float: std::memcpy(&v.word, &f, 4); break;
        case T::Text: v.text = u"t" + std::u16string(size_t(n % 5 + 1), char16_t(u'a' + n % 26)); break;
        case T::Format: v.text = u"%.2f"; break;
        case T::Entries:
            // Each list gets two entries, filled with salts s+1 and s+2, so they differ from each
            // other and from their parent.
            for (int e = 0; e < 2; ++e) {
                ControlFields entry = ControlFields::For(layout[i].entry->fields);
                Fill(layout[i].entry->fields, entry, salt + e + 1);
                v.entries.push_back(entry);
            }
            break;
        // A nested control slot gets one record of kind 8, filled with the next salt.
        case T::Controls: v.controls.push_back(Filled(8, salt + 1)); break;
        }
    }
}

std::string Compare(const ControlLayout& layout, const ControlFields& a, const ControlFields& b,
                    const std::string& where) {
    for (size_t i = 0; i < layout.size(); ++i) {
        const ControlValue &x = a.values[i], &y = b.values[i];
        const std::string at = where + "." + layout[i].name;
        // Any mismatch in the word, the text or the counts of entries or controls stops here with
        // this field's path; contents are compared only once the counts agree, so the indexing
        // below stays in range.
        if (x.word != y.word || x.text != y.text || x.entries.size() != y.entries.size() ||
            x.controls.size() != y.controls.size())
            return at;
        for (size_t e = 0; e < x.entries.size(); ++e) {
            std::string d = Compare(layout[i].entry->fields, x.entries[e], y.entries[e], at);
            if (!d.empty()) return d;
        }
        for (size_t c = 0; c < x.controls.size(); ++c) {
            std::string d = Difference(x.controls[c], y.controls[c]);
            if (!d.empty()) return at + "/" + d;
        }
    }
    return "";
}

}  // namespace

ControlRecord Filled(uint32_t kind, int salt) {
    ControlRecord r = ControlRecord::Make(kind);
    // The id and left edge follow the salt, so records made with different salts differ in
    // placement.
    r.id = 100 + salt;
    r.left = 1 + salt, r.top = 2, r.right = 30, r.bottom = -4;
    r.flags = kind == 31 ? ControlLimits::kFrameCheckBoxMembers | 0x4 : 0x4;
    r.style = 3;
    r.font = 2;
    r.text = u"Text \u00e9";
    // Odd salts leave the tooltip empty, so both empty and non-empty tooltips appear in the
    // samples.
    r.tooltip = salt % 2 ? u"" : u"Tip";
    if (const ControlKindSpec* spec = r.Spec()) Fill(spec->fields, r.extra, salt);
    return r;
}

std::string Difference(const ControlRecord& a, const ControlRecord& b) {
    if (a.kind != b.kind) return "kind";
    if (a.id != b.id || a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom)
        return "place";
    if (a.flags != b.flags || a.style != b.style || a.font != b.font) return "flags";
    if (a.text != b.text || a.tooltip != b.tooltip) return "texts";
    if (a.unbuilt != b.unbuilt) return "unbuilt";
    const ControlKindSpec* spec = a.Spec();
    // The common fields report coarse group names; only the extra fields give a dotted path,
    // starting at the kind's spec name, and a kind without a spec compares equal once the common
    // fields match.
    return spec ? Compare(spec->fields, a.extra, b.extra, spec->name) : "";
}

}  // namespace restest
