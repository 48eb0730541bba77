/*
 * Reads the block statements of one source file (dialogs with their controls, menus with their
 * items, and accelerators) into records, moving a cursor over lines already split into words. The
 * words after a statement's fixed words go into a NamedWords, and Fields takes each one by name,
 * converting and checking it and leaving a message that names the field; a name nobody took is
 * refused. A control reads its base fields directly, then its kind's own fields through the shared
 * layout table in ReadFields. A count field there opens a block that ReadList reads by recursing
 * into ReadControl or ReadFields. Each reader moves the cursor past its own line before its block
 * is read, so the list reader consumes the "end" and checks the count afterwards. Dialog and
 * control texts are added to the shared drawn list as they are read.
 */
#include "SourceBlocks.h"

#include "SourceText.h"
#include "SourceWords.h"

namespace wynrc {

namespace {

using T = ControlFieldType;

// Reads the named values of one statement, each message naming its field.
class Fields {
public:
    // Holds a reference, so the NamedWords must outlive it; each statement builds a fresh pair.
    explicit Fields(NamedWords& words) : words_(words) {}

    // The number readers share one pattern: an absent field counts as success and leaves `value`
    // as it was, so the record's default stays; a present word must parse, or Bad records the
    // message and its false is returned.
    bool Int(const char* name, int32_t& value)
    {
        const std::string* word = words_.Take(name);
        return !word || ParseInt(*word, value) || Bad(name, "a number", *word);
    }
    bool Unsigned(const char* name, uint32_t& value)
    {
        const std::string* word = words_.Take(name);
        return !word || ParseUnsigned(*word, value) || Bad(name, "a number of 0 or more", *word);
    }
    bool Float(const char* name, uint32_t& bits)
    {
        const std::string* word = words_.Take(name);
        return !word || ParseFloatBits(*word, bits) || Bad(name, "a number", *word);
    }
    bool Byte(const char* name, uint32_t& value)
    {
        const std::string* word = words_.Take(name);
        // The range check follows the parse: "256" parses but fails with "expected 0 to 255", and
        // "-1" fails the parse itself.
        return !word || (ParseUnsigned(*word, value) && value <= 255) || Bad(name, "0 to 255", *word);
    }
    // A terminator the file stores counts against the limit.
    bool Text(const char* name, std::u16string& text, bool terminated)
    {
        // With the terminator counted, a text exactly at the limit fails because its stored size
        // is one more; formats store none, so they may reach the limit.
        const std::string* word = words_.Take(name);
        std::string why;
        if (!word)
            return true;
        if (!ToUnits(*word, text, why))
            return Fail(name, why);
        if (text.size() + (terminated ? 1 : 0) > ControlLimits::kMaxTextUnits)
            return Fail(name, std::to_string(text.size()) + " units, more than 10,000" +
                                  (terminated ? " with the terminator" : ""));
        return true;
    }
    bool Rect(const char* name, ControlRecord& c)
    {
        const std::string* word = words_.Take(name);
        if (!word)
            return true;
        // Splits on commas, starting from one empty part: "1,2,3,4" gives four parts, "1,2,3"
        // three, and "1,2,3,4," five, so both of the last are refused; "1,,3,4" fails because an
        // empty part is no number.
        std::vector<std::string> parts{""};
        for (char ch : *word)
            ch == ',' ? parts.push_back("") : void(parts.back() += ch);
        if (parts.size() != 4 || !ParseInt(parts[0], c.left) || !ParseInt(parts[1], c.top) ||
            !ParseInt(parts[2], c.right) || !ParseInt(parts[3], c.bottom))
            return Bad(name, "LEFT,TOP,RIGHT,BOTTOM", *word);
        return true;
    }
    // Unlike the other readers, an absent count is an error, because the block that follows cannot
    // be measured without it.
    bool Count(const char* name, uint32_t& count)
    {
        const std::string* word = words_.Take(name);
        if (!word)
            return Fail(name, "missing: it counts the statements of the block that follows");
        return ParseUnsigned(*word, count) || Bad(name, "a count", *word);
    }
    // Taking the word also marks it used, so a field refused for its flags is reported once with
    // its own reason rather than again as unused.
    bool Present(const char* name) { return words_.Take(name) != nullptr; }
    // Must run after every Take of the statement; it reports the first leftover name in source
    // order, for example a misspelt "widht".
    bool AllTaken(const std::string& what)
    {
        const std::string unused = words_.Unused();
        return unused.empty() || Fail(unused.c_str(), "not a field of " + what);
    }

    // Set only by Fail; callers read it after a false.
    std::string message;

private:
    bool Bad(const char* name, const std::string& expected, const std::string& word)
    {
        return Fail(name, "expected " + expected + ", found \"" + wyntool::Printable(word) + "\"");
    }
    bool Fail(const char* name, const std::string& why)
    {
        message = "field \"" + wyntool::Printable(name) + "\": " + why;
        return false;
    }

    NamedWords& words_;
};

}  // namespace

// Always returns false so callers can write "return Fail(...)"; the message reads like
// "menus.src:12: field \"items\": ...".
bool SourceCursor::Fail(int line, const std::string& message, std::string& error) const
{
    error = name_ + ":" + std::to_string(line) + ": " + message;
    return false;
}

// Empty texts are skipped, so an absent text= or tooltip= adds no entry.
void SourceCursor::Drawn(int line, const std::u16string& text)
{
    if (!text.empty())
        drawn_.push_back({name_, line, text});
}

// Walks the layout in order; fields.values must hold one slot per layout entry, at the same index.
// A field gated by onlyWithFlags is read only when all its bits are in `flags`: with onlyWithFlags
// 0x4, flags 0x6 reads it and flags 0x2 skips it, and giving it anyway is an error.
bool SourceCursor::ReadFields(const SourceLine& line, size_t first, const ControlLayout& layout, uint32_t flags,
                              ControlFields& fields, int depth, const std::string& what, std::string& error)
{
    NamedWords words;
    std::string why;
    if (!words.Parse(line.words, first, why))
        return Fail(line.number, why, error);
    Fields take(words);
    const ControlFieldSpec* list = nullptr;
    size_t listIndex = 0;
    uint32_t listCount = 0;
    for (size_t i = 0; i < layout.size(); ++i) {
        const ControlFieldSpec& field = layout[i];
        ControlValue& value = fields.values[i];
        if ((flags & field.onlyWithFlags) != field.onlyWithFlags) {
            if (take.Present(field.name))
                return Fail(line.number,
                            std::string("field \"") + field.name + "\": needs flags " + HexWord(field.onlyWithFlags),
                            error);
            continue;
        }
        bool ok = true;
        switch (field.type) {
        case T::Int: ok = take.Int(field.name, reinterpret_cast<int32_t&>(value.word)); break;
        case T::Unsigned: ok = take.Unsigned(field.name, value.word); break;
        case T::Float: ok = take.Float(field.name, value.word); break;
        case T::Byte: ok = take.Byte(field.name, value.word); break;
        case T::Text: ok = take.Text(field.name, value.text, true); break;
        case T::Format: ok = take.Text(field.name, value.text, false); break;
        // A count field does not read its block here; its spec and slot are kept so the block is
        // read only after the whole statement has passed its checks.
        case T::Entries:
        case T::Controls:
            ok = take.Count(field.name, listCount);
            list = &field;
            listIndex = i;
            break;
        }
        if (!ok)
            return Fail(line.number, take.message, error);
    }
    // Checked after the loop because the skipped gated fields have to be taken before anything can
    // count as unused.
    if (!take.AllTaken(what))
        return Fail(line.number, take.message, error);
    // Texts are recorded only once the statement has passed every check, so a refused line adds
    // none.
    for (size_t i = 0; i < layout.size(); ++i)
        if (layout[i].type == T::Text || layout[i].type == T::Format)
            Drawn(line.number, fields.values[i].text);
    // The cursor moves past this line first, so ReadList starts at the first member line.
    Next();
    // Members sit one level deeper than their container; entries (a tab) at its level.
    return !list || ReadList(*list, fields.values[listIndex], listCount, line.number,
                             list->type == T::Controls ? depth + 1 : depth, error);
}

// The depth is checked on opening, before any member is read, and the error names the opening
// line. Controls of a dialog are depth 0 and a group's members depth 1; a tab's entries stay at
// the tab's depth, and the controls inside a tab are one deeper.
bool SourceCursor::ReadList(const ControlFieldSpec& field, ControlValue& value, uint32_t count, int openLine,
                            int depth, std::string& error)
{
    if (depth > ControlLimits::kMaxNesting)
        return Fail(openLine, "containers nested deeper than " + std::to_string(ControlLimits::kMaxNesting), error);
    size_t found = 0;
    // The loop breaks on "end" before the increment, so `found` ends as the number of statements
    // read; a wrong count is reported only after the "end", as "says 2 but 3 follow".
    for (;; ++found) {
        if (AtEnd())
            return Fail(openLine, "the block of this statement has no \"end\"", error);
        const SourceLine& line = Line();
        // words[0] needs no size check because a source line never has an empty word list.
        if (line.words[0] == "end") {
            if (line.words.size() != 1)
                return Fail(line.number, "\"end\" stands alone on its line", error);
            Next();
            break;
        }
        // A control list accepts only control statements, and an entry list accepts only its entry
        // word, such as "tab"; either way the reader leaves the cursor after the member and its
        // own block.
        if (field.type == T::Controls) {
            if (line.words[0] != "control")
                return Fail(line.number, "expected a control statement or \"end\"", error);
            ControlRecord member;
            if (!ReadControl(member, depth, error))
                return false;
            value.controls.push_back(std::move(member));
        } else {
            if (line.words[0] != field.entry->word)
                return Fail(line.number, std::string("expected \"") + field.entry->word + "\" or \"end\"", error);
            ControlFields entry = ControlFields::For(field.entry->fields);
            // Entries are read from word 1 with no flags, at the list's depth; their own count
            // fields then recurse into ReadList.
            if (!ReadFields(line, 1, field.entry->fields, 0, entry, depth, std::string("a ") + field.entry->word,
                            error))
                return false;
            value.entries.push_back(std::move(entry));
        }
    }
    if (found != count)
        return Fail(openLine,
                    std::string("field \"") + field.name + "\": says " + std::to_string(count) + " but " +
                        std::to_string(found) + " follow",
                    error);
    return true;
}

bool SourceCursor::ReadControl(ControlRecord& control, int depth, std::string& error)
{
    const SourceLine& line = Line();
    if (line.words.size() < 2)
        return Fail(line.number, "expected: control KIND name=value...", error);
    // Looks the kind up by name first and only then by number, so both "control checkbox" and the
    // number that --help prints for it work.
    const ControlKindSpec* spec = FindControlKind(line.words[1]);
    uint32_t number = 0;
    if (!spec && ParseUnsigned(line.words[1], number))
        spec = FindControlKind(number);
    if (!spec)
        return Fail(line.number, "unknown control kind \"" + wyntool::Printable(line.words[1]) + "\"", error);
    // Resets the record for the kind, which also sizes `extra` for the kind's layout before
    // ReadFields fills it.
    control = ControlRecord::Make(spec->kind);

    // The base fields, then the kind's own through the shared table.
    NamedWords words;
    std::string why;
    if (!words.Parse(line.words, 2, why))
        return Fail(line.number, why, error);
    Fields take(words);
    if (!take.Int("id", control.id) || !take.Rect("rect", control) || !take.Unsigned("flags", control.flags) ||
        !take.Unsigned("style", control.style) || !take.Unsigned("font", control.font) ||
        !take.Text("text", control.text, true) || !take.Text("tooltip", control.tooltip, true))
        return Fail(line.number, take.message, error);
    // From 60000 on, the framework's windows keep the ids of their own timers.
    if (control.id < ControlLimits::kMinControlId || control.id > ControlLimits::kMaxControlId)
        return Fail(line.number,
                    "field \"id\": -1 (none) or 0 to " + std::to_string(ControlLimits::kMaxControlId) +
                        ", not " + std::to_string(control.id),
                    error);
    Drawn(line.number, control.text);
    Drawn(line.number, control.tooltip);
    // Rebuilds the line without the base fields, keeping "control" as word 0 so ReadFields can
    // start at 1; the kind's fields are then read by a second NamedWords, whose AllTaken check
    // sees only them. Words without "=" and repeated names were already refused at the first
    // parse, so cutting at '=' is enough.
    SourceLine rest{line.number, {line.words[0]}};
    for (const std::string& word : std::vector<std::string>(line.words.begin() + 2, line.words.end())) {
        const std::string name = word.substr(0, word.find('='));
        if (name != "id" && name != "rect" && name != "flags" && name != "style" && name != "font" &&
            name != "text" && name != "tooltip")
            rest.words.push_back(word);
    }
    // The control's own flags gate its kind fields, so flags= must be on the same line, anywhere
    // among the words.
    return ReadFields(rest, 1, spec->fields, control.flags, control.extra, depth, std::string("a ") + spec->name,
                      error);
}

bool SourceCursor::ReadDialog(uint32_t& id, DialogRecord& dialog, std::string& error)
{
    const SourceLine& line = Line();
    NamedWords words;
    std::string why;
    // `why` stays empty when the word is no number, which shows the usage message; a number past
    // the id tables shows ParseResourceId's message instead.
    if (line.words.size() < 2 || !ParseResourceId("dialog", line.words[1], id, why))
        return Fail(line.number, why.empty() ? "expected: dialog ID name=value... controls=N" : why, error);
    if (!words.Parse(line.words, 2, why))
        return Fail(line.number, why, error);
    Fields take(words);
    uint32_t count = 0;
    if (!take.Int("x", dialog.x) || !take.Int("y", dialog.y) || !take.Int("width", dialog.width) ||
        !take.Int("height", dialog.height) || !take.Int("minwidth", dialog.minWidth) ||
        !take.Int("minheight", dialog.minHeight) || !take.Unsigned("flags", dialog.flags) ||
        !take.Text("caption", dialog.caption, false) || !take.Count("controls", count) || !take.AllTaken("a dialog"))
        return Fail(line.number, take.message, error);
    Drawn(line.number, dialog.caption);
    Next();
    // A fixed count spec lets the dialog's body go through the same list reader as a container's
    // members, at depth 0; the controls are then moved into the dialog.
    static const ControlFieldSpec kControls{"controls", T::Controls};
    ControlValue controls;
    if (!ReadList(kControls, controls, count, line.number, 0, error))
        return false;
    dialog.controls = std::move(controls.controls);
    return true;
}

// `items` must be empty on entry, since its final size is what is compared with `count`; the size
// equals the statements read because each is appended.
bool SourceCursor::ReadMenuItems(std::vector<MenuItemRecord>& items, uint32_t count, int openLine, int depth,
                                 std::string& error)
{
    if (depth > ControlLimits::kMaxNesting)
        return Fail(openLine, "pop-ups nested deeper than " + std::to_string(ControlLimits::kMaxNesting), error);
    for (;;) {
        if (AtEnd())
            return Fail(openLine, "the block of this statement has no \"end\"", error);
        const SourceLine& line = Line();
        const std::string& word = line.words[0];
        if (word == "end") {
            if (line.words.size() != 1)
                return Fail(line.number, "\"end\" stands alone on its line", error);
            Next();
            break;
        }
        MenuItemRecord item;
        NamedWords words;
        std::string why;
        if (word != "item" && word != "popup" && word != "separator")
            return Fail(line.number, "expected \"item\", \"popup\", \"separator\" or \"end\"", error);
        if (!words.Parse(line.words, 1, why))
            return Fail(line.number, why, error);
        Fields take(words);
        uint32_t subCount = 0;
        bool ok = true;
        if (word == "item") {
            item.kind = MenuItemKind::kItem;
            ok = take.Int("command", item.command) && take.Text("text", item.text, true) &&
                 take.Unsigned("flags", item.flags) && take.AllTaken("an item");
        } else if (word == "popup") {
            item.kind = MenuItemKind::kPopup;
            ok = take.Text("text", item.text, true) && take.Count("items", subCount) && take.AllTaken("a popup");
        } else {
            item.kind = MenuItemKind::kSeparator;
            // A separator takes no fields, so any name=value on its line is refused.
            ok = take.AllTaken("a separator");
        }
        if (!ok)
            return Fail(line.number, take.message, error);
        // The cursor moves past the pop-up's line before its items are read into the pop-up's own
        // list at depth + 1; the pop-up is appended after them, keeping its place among its
        // siblings.
        Next();
        if (item.kind == MenuItemKind::kPopup && !ReadMenuItems(item.items, subCount, line.number, depth + 1, error))
            return false;
        items.push_back(std::move(item));
    }
    if (items.size() != count)
        return Fail(openLine,
                    "field \"items\": says " + std::to_string(count) + " but " + std::to_string(items.size()) +
                        " follow",
                    error);
    return true;
}

bool SourceCursor::ReadMenu(uint32_t& id, MenuRecord& menu, std::string& error)
{
    const SourceLine& line = Line();
    NamedWords words;
    std::string why;
    if (line.words.size() < 2 || !ParseResourceId("menu", line.words[1], id, why))
        return Fail(line.number, why.empty() ? "expected: menu ID items=N" : why, error);
    if (!words.Parse(line.words, 2, why))
        return Fail(line.number, why, error);
    Fields take(words);
    uint32_t count = 0;
    if (!take.Count("items", count) || !take.AllTaken("a menu"))
        return Fail(line.number, take.message, error);
    Next();
    // Top-level items start at depth 0, and the menu's own line is the one named on a missing
    // "end" or a wrong count.
    return ReadMenuItems(menu.items, count, line.number, 0, error);
}

bool SourceCursor::ReadAccelerator(AcceleratorRecord& accelerator, std::string& error)
{
    const SourceLine& line = Line();
    NamedWords words;
    std::string why;
    // An accelerator has no id word, so its fields start at word 1; absent fields keep what the
    // record already held.
    if (!words.Parse(line.words, 1, why))
        return Fail(line.number, why, error);
    Fields take(words);
    uint32_t editable = 0;
    if (!take.Int("key", accelerator.key) || !take.Int("modifiers", accelerator.modifiers) ||
        !take.Int("command", accelerator.command) || !take.Unsigned("editable", editable) ||
        !take.Int("menu", accelerator.menu) || !take.AllTaken("an accelerator"))
        return Fail(line.number, take.message, error);
    // Read as an unsigned number and then limited, so "2" fails with this message while "x" fails
    // as not a number.
    if (editable > 1)
        return Fail(line.number, "field \"editable\": expected 0 or 1", error);
    accelerator.editable = editable != 0;
    Next();
    return true;
}

}  // namespace wynrc
