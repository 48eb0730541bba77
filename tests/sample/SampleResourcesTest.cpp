// The sample product's resources hold what the installer and the framework's dialogs ask
// of them, in every language that ships: the dialogs with their control ids and kinds, the
// strings with the placeholders their callers pass, and texts that fit their controls.
#include "SampleFiles.h"

#include "DialogResourceFile.h"
#include "MenuResourceFile.h"
#include "StringResourceFile.h"
#include "TestRoot.h"
#include "WYNFont.h"
#include "WYNPictureFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {

using namespace sampletest;

// Control kinds of dialog records; 0 takes any kind.
enum Kind : uint32_t {
    // Kind numbers as they appear in a control record's kind field; kAny skips only the kind
    // check, while the control must still be present and build.
    kAny = 0, kLabel = 2, kPicture = 7, kButton = 8, kCheckBox = 15, kRadio = 17, kUserDisplay = 18,
    kEdit = 19, kMultiLineEdit = 20, kSpinEdit = 21, kListBox = 27, kProgressBar = 33, kColour = 37,
};

// A dialog resource id with the controls its windows look up; the order of the list does not
// matter, since each control is found by id.
struct DialogExpectation {
    uint32_t dialog;
    std::vector<std::pair<int32_t, uint32_t>> controls;  // id, kind
};

// Every dialog the installer and the colour dialog load, with the controls they look up.
const std::vector<DialogExpectation> kDialogs = {
    {10, {{1200, kPicture}, {1100, kButton}, {1101, kButton}, {1102, kButton}, {1000, kAny}, {1002, kLabel}}},
    {11, {{1200, kPicture}, {1100, kButton}, {1101, kButton}, {1102, kButton}, {1500, kLabel}, {1501, kRadio},
          {1502, kRadio}, {1600, kMultiLineEdit}}},
    {12, {{1200, kPicture}, {1100, kButton}, {1101, kButton}, {1102, kButton}, {1000, kEdit}, {1001, kEdit},
          {1003, kLabel}, {1005, kAny}, {1006, kAny}}},
    {13, {{1200, kPicture}, {1100, kButton}, {1101, kButton}, {1102, kButton}, {1300, kButton}, {1302, kEdit},
          {1002, kRadio}, {1000, kRadio}, {1001, kRadio}, {1003, kRadio}, {1006, kAny}, {1009, kAny}}},
    {14, {{1200, kPicture}, {1100, kButton}, {1101, kButton}, {1102, kButton}, {1300, kButton}, {1302, kEdit},
          {1001, kLabel}, {1002, kLabel}, {1006, kAny}}},
    {15, {{1200, kPicture}, {1100, kButton}, {1101, kButton}, {1102, kButton}, {1000, kCheckBox}, {1003, kAny},
          {1004, kCheckBox}, {1005, kAny}, {1007, kCheckBox}, {1006, kAny}}},
    {16, {{1000, kProgressBar}, {1001, kLabel}, {1102, kButton}}},
    {17, {{1200, kPicture}, {1100, kButton}, {1101, kButton}, {1102, kButton}, {1000, kLabel}, {1002, kListBox}}},
    {18, {{1000, kLabel}, {1002, kButton}, {1003, kButton}, {1102, kButton}}},
    {2, {{100, kUserDisplay}, {101, kColour}, {102, kUserDisplay}, {103, kAny}, {106, kSpinEdit}, {108, kSpinEdit},
         {110, kSpinEdit}, {112, kSpinEdit}, {114, kSpinEdit}, {116, kSpinEdit}, {1, kButton}, {2, kButton}}},
};

// The radio groups the pages read: a group is the run of radio buttons around a button in
// the control list, so each must stand together and alone.
const std::map<uint32_t, std::vector<std::set<int32_t>>> kRadioGroups = {
    {11, {{1501, 1502}}},
    {13, {{1002, 1000, 1001, 1003}}},
};

// The left picture's size in pixels; both control 1200 in each dialog and picture 205 must match
// it.
constexpr int kLeftPictureWidth = 113, kLeftPictureHeight = 353;

// Reads each id from the language's .erd file. A failed read is a non-fatal failure that still
// stores a default DialogRecord, so later lookups on it find no controls instead of reading past
// the map.
std::map<uint32_t, DialogRecord> ReadDialogs(const Language& language, const std::vector<uint32_t>& ids)
{
    // The file is read once per call and shared by every id.
    const std::string file = ResourceFile(language, "erd");
    std::map<uint32_t, DialogRecord> out;
    for (uint32_t id : ids) {
        std::string error;
        DialogRecord record;
        EXPECT_EQ(ReadDialogResource(reinterpret_cast<const uint8_t*>(file.data()), file.size(), id, record, error),
                  ResourceFind::Found)
            << language.folder << " dialog " << id << " " << error;
        out[id] = record;
    }
    return out;
}

std::vector<uint32_t> DialogIds()
{
    std::vector<uint32_t> ids;
    for (const DialogExpectation& d : kDialogs)
        ids.push_back(d.dialog);
    return ids;
}

// Returns the first control with the id, or nullptr; the pointer points into dialog.controls and
// is valid only while that record lives.
const ControlRecord* FindControl(const DialogRecord& dialog, int32_t id)
{
    for (const ControlRecord& c : dialog.controls)
        if (c.id == id)
            return &c;
    return nullptr;
}

TEST(SampleResources, DialogsHoldTheControlsTheirWindowsLookUp)
{
    for (const Language& language : kLanguages) {
        std::map<uint32_t, DialogRecord> dialogs = ReadDialogs(language, DialogIds());
        for (const DialogExpectation& expected : kDialogs) {
            // The map is non-const, so operator[] also covers a dialog that failed to read, by
            // inserting an empty record.
            const DialogRecord& dialog = dialogs[expected.dialog];
            std::set<int32_t> seen;
            for (const ControlRecord& c : dialog.controls) {
                // insert returns false for an id already seen, so each repeated id is reported
                // once for every extra copy.
                EXPECT_TRUE(seen.insert(c.id).second)
                    << language.folder << " dialog " << expected.dialog << ": id " << c.id << " twice";
            }
            for (const auto& [id, kind] : expected.controls) {
                const ControlRecord* c = FindControl(dialog, id);
                // An ASSERT here ends the whole test at the first missing control, so later
                // dialogs and languages go unchecked.
                ASSERT_NE(c, nullptr) << language.folder << " dialog " << expected.dialog << " control " << id;
                if (kind != kAny) {
                    EXPECT_EQ(c->kind, kind) << language.folder << " dialog " << expected.dialog << " control " << id;
                }
                EXPECT_TRUE(c->Builds()) << language.folder << " dialog " << expected.dialog << " control " << id;
            }
            // Every dialog that has control 1200 must size it exactly to the left picture, 113 by
            // 353.
            if (const ControlRecord* left = FindControl(dialog, 1200)) {
                EXPECT_EQ(left->right - left->left, kLeftPictureWidth) << expected.dialog;
                EXPECT_EQ(left->bottom - left->top, kLeftPictureHeight) << expected.dialog;
            }
        }
        // The licence scrolls and cannot be edited.
        const ControlRecord* licence = FindControl(dialogs[11], 1600);
        ASSERT_NE(licence, nullptr);
        // Flag 0x800 must be set on the licence control 1600 of dialog 11 in every language.
        EXPECT_TRUE(licence->flags & 0x800) << language.folder;
    }
}

TEST(SampleResources, ControlsLieInsideTheirDialogsClientArea)
{
    for (const Language& language : kLanguages) {
        for (const auto& [id, dialog] : ReadDialogs(language, DialogIds())) {
            // Controls sit in the window's own coordinates, so the frame and the caption
            // band come before the client area and a control must stay clear of both.
            const int inset = (dialog.flags & 0x1) ? 6 : 0;
            const int caption = (dialog.flags & 0x2) ? 14 : 0;
            const int left = inset, top = inset + caption;
            const int right = dialog.width - inset, bottom = dialog.height - inset;
            for (const ControlRecord& c : dialog.controls) {
                // The strict left < right and top < bottom also rule out empty or inverted
                // rectangles.
                EXPECT_TRUE(c.left >= left && c.top >= top && c.left < c.right && c.top < c.bottom &&
                            c.right <= right && c.bottom <= bottom)
                    << language.folder << " dialog " << id << " control " << c.id << " (" << c.left << "," << c.top
                    << "," << c.right << "," << c.bottom << ") outside (" << left << "," << top << "," << right << ","
                    << bottom << ")";
            }
        }
    }
}

TEST(SampleResources, RadioButtonsFormTheGroupsThePagesRead)
{
    for (const Language& language : kLanguages) {
        // Only the dialogs that have radio groups are read.
        std::vector<uint32_t> ids;
        for (const auto& entry : kRadioGroups)
            ids.push_back(entry.first);
        std::map<uint32_t, DialogRecord> dialogs = ReadDialogs(language, ids);
        for (const auto& [id, groups] : kRadioGroups) {
            std::vector<std::set<int32_t>> runs;
            bool inRun = false;
            for (const ControlRecord& c : dialogs[id].controls) {
                // A new run starts at each radio button that follows a non-radio control. For
                // example label, 1501, 1502, edit gives {{1501,1502}}, while a label between the
                // two buttons would give {{1501},{1502}} and fail.
                if (c.kind == kRadio) {
                    if (!inRun)
                        runs.emplace_back();
                    runs.back().insert(c.id);
                }
                inRun = c.kind == kRadio;
            }
            // The runs must match in number and in order of appearance; within a run, the order of
            // ids does not matter.
            EXPECT_EQ(runs, groups) << language.folder << " dialog " << id;
        }
    }
}

// Strings the installer loads, with the conversions of the ones it formats ("s" a text,
// "d" a number, "f" a fraction) in order. Strings shown one after the other and formatted
// once are listed together.
struct StringExpectation {
    // Ids whose texts are joined in order before their conversions are counted, so a placeholder
    // may sit in any one of them.
    std::vector<uint32_t> ids;
    const char* conversions;
};

// For example {131, 132} with "ss" means the two texts together hold two %s, in that order.
const std::vector<StringExpectation> kStrings = {
    {{100}, "s"}, {{101}, "s"}, {{103}, ""}, {{104}, "s"}, {{105}, "s"}, {{106}, ""}, {{107}, ""}, {{108}, ""},
    {{109}, ""}, {{110}, ""}, {{111}, ""}, {{112}, ""}, {{113}, ""}, {{114}, ""}, {{115}, ""}, {{116}, ""},
    {{117}, ""}, {{118}, ""}, {{121}, "s"}, {{122}, "ss"}, {{123}, ""}, {{125}, ""}, {{126}, ""}, {{127}, "ss"},
    {{129}, ""}, {{131, 132}, "ss"}, {{144, 145, 146, 147, 148, 149, 150}, "ssss"}, {{151}, "s"}, {{152}, "s"},
    {{154}, "sss"}, {{155}, "s"},
    // The framework's: the close box, key names, progress labels, the replace question,
    // a message box's check text, the remaining time.
    {{16}, ""}, {{60}, ""}, {{61}, ""}, {{69}, "s"}, {{70}, ""}, {{76}, "fdd"},
};

// For each '%', skips flag, width and precision characters, then records the next character unless
// it is another '%'. For example "%d of %5.1f%%" gives "df", and a '%' at the very end adds
// nothing.
std::string Conversions(const std::u16string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'%')
            continue;
        size_t j = i + 1;
        while (j < text.size() && std::u16string(u"-+ #0123456789.").find(text[j]) != std::u16string::npos)
            ++j;
        if (j < text.size() && text[j] != u'%')
            out += char(text[j]);
        // i moves to the conversion character, so the loop's increment resumes after it and the
        // second '%' of "%%" never starts a new conversion.
        i = j;
    }
    return out;
}

TEST(SampleResources, StringsAreThereWithThePlaceholdersTheirCallersPass)
{
    for (const Language& language : kLanguages) {
        const std::string file = ResourceFile(language, "ers");
        StringResourceView view(reinterpret_cast<const uint8_t*>(file.data()), file.size());
        ASSERT_TRUE(view.Valid()) << language.folder;
        // The language word stored in the file must equal the kLanguages entry: 0 for English, 1
        // for French.
        EXPECT_EQ(view.Language(), language.word);
        for (const StringExpectation& expected : kStrings) {
            std::u16string joined;
            for (uint32_t id : expected.ids) {
                std::u16string text;
                // A missing or empty string fails here and adds nothing to joined, so the
                // conversion check below usually fails as well.
                EXPECT_TRUE(view.Get(id, text) && !text.empty()) << language.folder << " string " << id;
                joined += text;
            }
            EXPECT_EQ(Conversions(joined), expected.conversions) << language.folder << " string " << expected.ids[0];
        }
        // Ids 20 through 57, 38 key names, must each be present and non-empty.
        for (uint32_t key = 20; key <= 57; ++key) {
            std::u16string text;
            EXPECT_TRUE(view.Get(key, text) && !text.empty()) << language.folder << " key name " << key;
        }
    }
}

// The fonts hold Latin-1 only (a Japanese set adds its CJK blocks): a typographic quote or
// dash would show as "?". And a French text that equals the English one was not translated.
TEST(SampleResources, TextsUseTheFontsCharactersAndAreTranslated)
{
    // English is filled while the first language is read; kLanguages lists English (word 0) first,
    // so the map is complete before French is compared. Ids that exist only in French are not
    // compared.
    std::map<uint32_t, std::u16string> english;
    for (const Language& language : kLanguages) {
        const std::string file = ResourceFile(language, "ers");
        StringResourceView view(reinterpret_cast<const uint8_t*>(file.data()), file.size());
        std::vector<std::u16string> texts;
        // Probes ids 0 to 999 and skips those the file lacks.
        for (uint32_t id = 0; id < 1000; ++id) {
            std::u16string text;
            if (!view.Get(id, text))
                continue;
            texts.push_back(text);
            if (language.word == 0) {
                english[id] = text;
            } else if (english.count(id)) {
                EXPECT_NE(text, english[id]) << language.folder << " string " << id;
            }
        }
        // Dialog captions and control texts are checked for Latin-1 as well, but not for
        // translation.
        for (const auto& [id, dialog] : ReadDialogs(language, DialogIds())) {
            texts.push_back(dialog.caption);
            for (const ControlRecord& c : dialog.controls)
                texts.push_back(c.text);
        }
        for (const std::u16string& text : texts) {
            // Latin-1 here means every UTF-16 unit is below 0x100.
            const bool latin1 = std::all_of(text.begin(), text.end(), [](char16_t u) { return u < 0x100; });
            EXPECT_TRUE(latin1) << language.folder << ": " << std::string(text.begin(), text.end());
        }
    }
}

TEST(SampleResources, MenuOneOffersTheColourCommands)
{
    for (const Language& language : kLanguages) {
        const std::string file = ResourceFile(language, "erm");
        MenuRecord menu;
        std::string error;
        ASSERT_EQ(ReadMenuResource(reinterpret_cast<const uint8_t*>(file.data()), file.size(), 1, menu, error),
                  ResourceFind::Found)
            << error;
        std::vector<int32_t> commands;
        // Only ordinary items count, so the ids of other item kinds are left out; the commands
        // must be exactly 100 to 103, in that order.
        for (const MenuItemRecord& item : menu.items)
            if (item.kind == MenuItemKind::kItem)
                commands.push_back(item.command);
        EXPECT_EQ(commands, (std::vector<int32_t>{100, 101, 102, 103})) << language.folder;
        // The .era file only needs to exist and be non-empty.
        EXPECT_FALSE(ResourceFile(language, "era").empty()) << language.folder;
    }
}

// Pictures the controls, the dialogs and the installer's pages draw, by family: ids from
// first to last, each with at least the parts its painting picks from (states, looks).
struct PictureRange {
    // The family label appears only in failure messages; first and last bound an inclusive id
    // range, and parts is the least number of parts each picture must have.
    const char* family;
    uint32_t first, last, parts;
};

// Some ranges overlap on purpose: scroll bars 32 to 51 need one part, while the thumbs within
// them, 35 to 37 and 45 to 47, need three.
const PictureRange kPictures[] = {
    {"push button", 1, 3, 4},        {"button shade", 4, 6, 1},        {"small button", 75, 77, 4},
    {"slider fill", 7, 8, 3},        {"slider knob", 9, 9, 3},         {"slider track", 10, 12, 1},
    {"radio", 13, 13, 1},            {"radio interior", 14, 14, 3},    {"radio mark", 15, 15, 1},
    {"check box", 72, 72, 1},        {"check interior", 73, 73, 3},    {"check mark", 74, 74, 1},
    {"tab strip", 16, 29, 1},        {"stepper", 31, 31, 3},           {"drop button", 70, 70, 3},
    {"scroll bars", 32, 51, 1},      {"scroll thumbs", 35, 37, 3},     {"scroll thumbs", 45, 47, 3},
    {"dialog bar", 52, 63, 1},       {"dialog bar", 66, 68, 1},        {"bump frame", 78, 85, 1},
    {"message icons", 86, 89, 1},    {"icon states", 90, 97, 4},       {"icon parts", 98, 106, 1},
    {"palette", 107, 113, 1},        {"frame", 114, 122, 1},           {"status bar", 125, 127, 1},
    {"progress bar", 128, 135, 1},   {"tooltip marks", 136, 136, 2},   {"cursors", 138, 145, 1},
    {"sort arrows", 151, 152, 1},    {"gauge", 154, 160, 1},           {"menu arrow", 161, 162, 1},
    {"list shadow", 163, 172, 1},    {"ring", 173, 175, 1},            {"size grip", 180, 180, 1},
    {"second knob", 181, 181, 3},    {"language flags", 201, 204, 1},  {"left picture", 205, 205, 1},
};

TEST(SampleResources, PicturesTheControlsDrawAreThere)
{
    for (const Language& language : kLanguages) {
        // Each language's picture file is laid at its own path, /Res/<folder>.erb.
        const std::string path = std::string("/Res/") + language.folder + ".erb";
        wyntest::LayHostFile(std::string(WYN_SAMPLE_DATA) + "/Languages/" + language.folder + "/Setup.erb", path);
        for (const PictureRange& range : kPictures) {
            for (uint32_t id = range.first; id <= range.last; ++id) {
                WYNPictureHeader header;
                std::vector<BYTE> block;
                // Only the last required part is read, with a zero-based index; push buttons with
                // 4 parts read part 3.
                EXPECT_TRUE(WYNPictureFile::ReadPart(path, id, range.parts - 1, header, block))
                    << language.folder << " " << range.family << " picture " << id << " part " << range.parts - 1;
            }
        }
        WYNPictureHeader left;
        std::vector<BYTE> block;
        // Picture 205's header must carry the same size as control 1200.
        ASSERT_TRUE(WYNPictureFile::ReadPart(path, 205, 0, left, block));
        EXPECT_EQ(left.width, kLeftPictureWidth);
        EXPECT_EQ(left.height, kLeftPictureHeight);
    }
}

// Lines a label needs for text at width, wrapping as a label paints.
int WrappedLines(const WYNFont& font, const std::u16string& text, int width)
{
    // Counts the lines a label needs at width. GetMaxWordOffset gives how many units fit from p; a
    // non-positive result takes the rest of the text as one line, and empty text gives 0 lines.
    int lines = 0;
    size_t p = 0;
    while (p < text.size()) {
        int n = font.GetMaxWordOffset(width, text.c_str() + p, 0);
        size_t take = n > 0 ? size_t(n) : text.size() - p;
        ++lines;
        // A line that ended at '\n' is not a wrap, so spaces and tabs at the start of the next
        // line are kept; after a real wrap they are skipped.
        const bool wrapped = n > 0 && text[p + take - 1] != u'\n';
        p += take;
        while (wrapped && p < text.size() && (text[p] == u' ' || text[p] == u'\t'))
            ++p;
    }
    return lines;
}

int TextWidth(const WYNFont& font, const std::u16string& text)
{
    // Sums the width of each unit on a single line, with no wrapping.
    int width = 0;
    for (char16_t unit : text)
        width += font.GetCharWidth(unit);
    return width;
}

// Room a control kind keeps beside its caption: a button's edges, a box and its gap.
int CaptionMargin(uint32_t kind) { return kind == kButton ? 10 : kind == kCheckBox || kind == kRadio ? 22 : 0; }

// Whether text shows whole in the control (a label wraps when two lines fit its height).
::testing::AssertionResult Fits(const ControlRecord& c, const std::u16string& text)
{
    // The control's font number picks the font from the file set by WYNFont::SetFontFile.
    WYNFont font(c.font);
    const int width = c.right - c.left, height = c.bottom - c.top;
    // Labels at least two font lines tall are measured wrapped, with a strict <: with a font
    // height of 12 in a 36 px label, 2 lines (24) fit but 3 (36) do not.
    if (c.kind == kLabel && height >= 2 * font.height) {
        const int lines = WrappedLines(font, text, width);
        if (lines * font.height < height)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << lines << " lines of " << font.height << " px in " << height;
    }
    // Every other case needs a single line: a button whose text is 80 px wide needs a width of at
    // least 90 px and a height of at least one font line.
    const int needed = TextWidth(font, text) + CaptionMargin(c.kind);
    if (needed <= width && font.height <= height)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << needed << " px wide in " << width << ", " << font.height << " high in "
                                         << height;
}

// Widens each byte to one UTF-16 unit, which holds only for ASCII text.
std::u16string Utf16(const char* ascii) { return std::u16string(ascii, ascii + std::char_traits<char>::length(ascii)); }

// Replaces each %s in turn by argument.
std::u16string FormatText(std::u16string format, const std::u16string& argument)
{
    // The search resumes after the inserted argument, so a %s inside the argument is never
    // replaced again; "Install %s?" with "Wyn Sample" gives "Install Wyn Sample?".
    for (size_t at = format.find(u"%s"); at != std::u16string::npos; at = format.find(u"%s", at + argument.size()))
        format.replace(at, 2, argument);
    return format;
}

TEST(SampleResources, TextsFitTheirControls)
{
    // Texts the installer puts into labels, formatted with the sample's own values.
    struct Placed {
        uint32_t dialog;
        int32_t control;
        uint32_t string;
        const char* argument;
    };
    // Each entry names a dialog, a label in it, the string placed in that label and the argument
    // its %s receives; string 129 takes no argument.
    const Placed placed[] = {
        {10, 1002, 100, "Wyn Sample"}, {17, 1000, 100, "Wyn Sample"}, {11, 1500, 101, "Wyn Sample"},
        {12, 1003, 129, ""},           {18, 1000, 151, "Wyn Sample Disc 2"},
    };
    for (const Language& language : kLanguages) {
        const std::string fonts = ResourceFile(language, "erf");
        ASSERT_FALSE(fonts.empty());
        // The language's .erf file becomes the font source for the fonts made below, until it is
        // cleared at the end of the loop.
        WYNFont::SetFontFile(reinterpret_cast<const BYTE*>(fonts.data()), fonts.size(), false);
        const std::string strings = ResourceFile(language, "ers");
        StringResourceView view(reinterpret_cast<const uint8_t*>(strings.data()), strings.size());
        std::map<uint32_t, DialogRecord> dialogs = ReadDialogs(language, DialogIds());
        for (const auto& [id, dialog] : dialogs) {
            for (const ControlRecord& c : dialog.controls) {
                // Only visible controls of the captioned kinds are measured, against their own
                // stored text.
                const bool captioned = c.kind == kLabel || c.kind == kButton || c.kind == kCheckBox || c.kind == kRadio;
                if (c.Visible() && captioned) {
                    EXPECT_TRUE(Fits(c, c.text)) << language.folder << " dialog " << id << " control " << c.id;
                }
            }
        }
        for (const Placed& p : placed) {
            std::u16string format;
            ASSERT_TRUE(view.Get(p.string, format));
            const ControlRecord* c = FindControl(dialogs[p.dialog], p.control);
            ASSERT_NE(c, nullptr);
            // The formatted text must fit the label it is placed in, which is found in the dialogs
            // read above.
            EXPECT_TRUE(Fits(*c, FormatText(format, Utf16(p.argument))))
                << language.folder << " string " << p.string << " in dialog " << p.dialog;
        }
        // The language page lists each language's name beside its flag.
        const ControlRecord* list = FindControl(dialogs[17], 1002);
        // Font 2 measures the language names in the list of dialog 17.
        WYNFont listFont(2);
        for (uint32_t name = 106; name <= 109; ++name) {
            std::u16string text;
            ASSERT_TRUE(view.Get(name, text));
            // Each of names 106 to 109, plus a fixed 35 px (6 + 24 + 5), must fit within the
            // list's width.
            EXPECT_LE(6 + 24 + 5 + TextWidth(listFont, text), list->right - list->left) << language.folder;
        }
        // Clears the font file, so the next language starts from its own.
        WYNFont::SetFontFile(nullptr, 0, false);
    }
}

}  // namespace
