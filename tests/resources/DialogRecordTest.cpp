/*
 * Tests the dialog resource reader against its writer and against bytes laid out by hand. Every
 * control kind must round-trip, fields must sit where the layout places them, dialogs must be
 * found by id, and damaged files must fail with a message instead of reading outside the bytes.
 * Bytes builds big-endian payloads without the writer, Read requires the reader to consume exactly
 * one record, and PutWord overwrites one word of a built file to damage it.
 */
#include "DialogResourceFile.h"
#include "RecordSamples.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using restest::Difference;
using restest::Filled;

// Appends big-endian words, laid out by hand from the record layout, independently of
// the writer under test.
struct Bytes {
    std::vector<uint8_t> b;
    // Most significant byte first: W(0x01020304) appends 01 02 03 04.
    Bytes& W(uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
        return *this;
    }
    // Writes the float's bit pattern as a word, so 0.5f goes in as 0x3F000000.
    Bytes& F(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        return W(v);
    }
    // Appends each UTF-16 unit high byte first, with no count and no terminator; callers write the
    // count themselves with W.
    Bytes& U(std::u16string units) {
        for (char16_t u : units) b.push_back(uint8_t(u >> 8)), b.push_back(uint8_t(u));
        return *this;
    }
    Bytes& B(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    Bytes& Add(const Bytes& more) {
        b.insert(b.end(), more.b.begin(), more.b.end());
        return *this;
    }
    // The base payload with id 9, rectangle 1,2,3,4, flags, style 0, font 0, text "A"
    // stored as the framework's writers store it (two zero units), no tooltip.
    static Bytes Base(uint32_t flags = 0) {
        Bytes p;
        // Eight words (id, four rectangle words, flags, style, font), then the text count 3 and
        // its three units, then a zero tooltip count: 46 bytes.
        p.W(9).W(1).W(2).W(3).W(4).W(flags).W(0).W(0).W(3).U(std::u16string(u"A\0\0", 3)).W(0);
        return p;
    }
    static Bytes Record(uint32_t kind, const Bytes& payload) {
        Bytes r;
        // A record is a kind word and a payload length word followed by the payload, so its
        // payload starts 8 bytes in.
        r.W(kind).W(uint32_t(payload.b.size())).Add(payload);
        return r;
    }
};

bool Read(const std::vector<uint8_t>& bytes, ControlRecord& r, std::string& error) {
    ResourceReader in(bytes.data(), bytes.size());
    // Requiring nothing left over means the reader has moved to the record's declared end, even
    // when the payload holds bytes it does not parse.
    return ReadControlRecord(in, r, error) && in.Remaining() == 0;
}

TEST(ControlRecordTest, EveryKindReadsBackWhatWasWritten) {
    // Kinds that do not build are written as a bare record carrying raw bytes {1, 2, 3}, and their
    // text must come back empty.
    for (uint32_t kind = 0; kind <= 40; ++kind) {
        ControlRecord written = Filled(kind);
        if (!written.Builds()) {
            written = ControlRecord::Make(kind);  // kept as bytes, base fields and all
            written.unbuilt = {1, 2, 3};
        }
        ResourceWriter out;
        WriteControlRecord(out, written);
        ControlRecord read;
        std::string error;
        ASSERT_TRUE(Read(out.Bytes(), read, error)) << kind << ": " << error;
        EXPECT_EQ(Difference(written, read), "") << "kind " << kind;
        EXPECT_EQ(read.text, written.Builds() ? u"Text \u00e9" : u"");
    }
}

TEST(ControlRecordTest, FieldsLieWhereTheLayoutSays) {
    const struct {
        const char* what;
        uint32_t kind;
        Bytes payload;
        std::function<void(const ControlRecord&)> check;
    } cases[] = {
        {"label: a float and three single bytes", 2, Bytes::Base().F(0.5f).B(45).B(47).B(62),
         [](const ControlRecord& r) {
             // Opacity is the float right after the base fields, and blue is the third single
             // byte, 62.
             EXPECT_EQ(r.extra.Float("opacity"), 0.5f);
             EXPECT_EQ(r.extra.Unsigned("blue"), 62u);
         }},
        {"spin edit: the format has no terminator", 21,
         Bytes::Base().F(0).F(10).F(1).F(5).W(uint32_t(-1)).W(7).W(2).U(u"%g").F(0.5f),
         [](const ControlRecord& r) {
             // A count of 2 followed by the two units gives "%g" with nothing after it.
             EXPECT_EQ(r.extra.Text("format"), u"%g");
             EXPECT_EQ(r.extra.Int("buddy1"), -1);
             EXPECT_EQ(r.extra.Float("increment"), 0.5f);
         }},
        {"frame check box without its flag reads no members", 31, Bytes::Base().W(1).W(2),
         [](const ControlRecord& r) { EXPECT_TRUE(r.extra.Controls("members").empty()); }},
        {"frame check box with its flag", 31,
         Bytes::Base(0x8000000).W(1).Add(Bytes::Record(15, Bytes::Base())),
         [](const ControlRecord& r) {
             // The 0x8000000 flag makes the reader take the word 1 as a member count and read one
             // nested kind 15 record.
             ASSERT_EQ(r.extra.Controls("members").size(), 1u);
             EXPECT_EQ(r.extra.Controls("members")[0].kind, 15u);
         }},
        {"tab: names with two zero units, a member per tab", 29,
         Bytes::Base().W(2).W(80).W(2).W(4).U(std::u16string(u"Ab\0\0", 4)).W(1).Add(Bytes::Record(19, Bytes::Base()))
             .W(0).W(0),
         [](const ControlRecord& r) {
             const auto& tabs = r.extra.Entries("tabs");
             ASSERT_EQ(tabs.size(), 2u);
             // Stored with its two zero units and a count of 4, the name reads back as "Ab".
             EXPECT_EQ(tabs[0].Text("name"), u"Ab");
             EXPECT_EQ(tabs[0].Controls("controls")[0].kind, 19u);
             // The second tab has zero name units and zero members.
             EXPECT_EQ(tabs[1].Text("name"), u"");
             EXPECT_EQ(r.extra.Int("tabwidth"), 80);
         }},
        {"palette items: command and tooltip", 12,
         Bytes::Base().W(5).W(uint32_t(-1)).W(uint32_t(-1)).W(1).W(300).W(3).U(std::u16string(u"Go\0", 3)),
         [](const ControlRecord& r) {
             ASSERT_EQ(r.extra.Entries("items").size(), 1u);
             EXPECT_EQ(r.extra.Entries("items")[0].Int("command"), 300);
             EXPECT_EQ(r.extra.Entries("items")[0].Text("tooltip"), u"Go");
             EXPECT_EQ(r.extra.Int("partpicture"), -1);
         }},
        {"a payload longer than its fields", 8, Bytes::Base().W(0xDEAD).W(0xBEEF),
         [](const ControlRecord& r) { EXPECT_EQ(r.id, 9); }},
    };
    for (const auto& c : cases) {
        ControlRecord r;
        std::string error;
        ASSERT_TRUE(Read(Bytes::Record(c.kind, c.payload).b, r, error)) << c.what << ": " << error;
        EXPECT_EQ(r.text, u"A") << c.what;
        // right reads the third rectangle word.
        EXPECT_EQ(r.right, 3) << c.what;
        c.check(r);
    }
    // Style completion: the alignment bits alone take the default's other bits.
    EXPECT_EQ(CompleteTextStyle(8, 0), 2u);
    EXPECT_EQ(CompleteTextStyle(2, 4), 4u);
    EXPECT_EQ(CompleteTextStyle(8, 3), 3u);
}

DialogRecord SampleDialog() {
    DialogRecord d;
    // A negative x checks that coordinates keep their sign.
    d.x = -5, d.y = 7, d.width = 320, d.height = 200, d.flags = 0x2003;
    d.caption = u"Caption";
    // Each control's id equals its kind, so a failing index points at one kind.
    for (const ControlKindSpec& spec : ControlKinds()) d.controls.push_back(Filled(spec.kind, int(spec.kind)));
    return d;
}

TEST(DialogRecordTest, ReadsBackEveryKindAndSkipsKindsWithoutAClass) {
    DialogRecord written = SampleDialog();
    ControlRecord skipped = ControlRecord::Make(16);
    skipped.unbuilt = {9, 9, 9, 9, 9};
    // An unbuilt kind 16 control is inserted at index 1; it must be read back in place as raw
    // bytes.
    written.controls.insert(written.controls.begin() + 1, skipped);
    std::vector<uint8_t> file = BuildDialogResourceFile(2, {{4, written}, {0, DialogRecord()}});

    DialogRecord read;
    std::string error;
    ASSERT_EQ(ReadDialogResource(file.data(), file.size(), 4, read, error), ResourceFind::Found) << error;
    EXPECT_EQ(read.caption, u"Caption");
    EXPECT_EQ(read.minWidth, -1);
    EXPECT_EQ(read.flags, 0x2003u);
    ASSERT_EQ(read.controls.size(), written.controls.size());
    for (size_t i = 0; i < read.controls.size(); ++i)
        EXPECT_EQ(Difference(read.controls[i], written.controls[i]), "") << i;
    EXPECT_FALSE(read.controls[1].Builds());
    // Only ids 4 and 0 are in the file, so id 3 is absent rather than damaged.
    EXPECT_EQ(ReadDialogResource(file.data(), file.size(), 3, read, error), ResourceFind::Absent);
    EXPECT_EQ(ReadDialogResource(file.data(), file.size(), 0, read, error), ResourceFind::Found);
}

// Offsets of a one-dialog file written from `d` (id 0).
std::vector<uint8_t> OneDialog(const DialogRecord& d) { return BuildDialogResourceFile(0, {{0, d}}); }
// 256 header bytes and one 4-byte offset slot at 256, so the single dialog starts at 260.
constexpr size_t kRecord = 260;  // header and one slot

void PutWord(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    // Overwrites the big-endian word at at; the caller keeps at + 4 within the file.
    for (int i = 0; i < 4; ++i) f[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

TEST(DialogRecordTest, DamagedRecordsFailWithAMessage) {
    DialogRecord plain;
    plain.caption = u"C";
    plain.controls.push_back(Filled(8));
    DialogRecord group;
    group.controls.push_back(Filled(28));
    // Groups nested one deeper than a reader follows.
    DialogRecord deep;
    ControlRecord inner = Filled(8);
    // kMaxNesting + 1 kind 28 groups wrap one kind 8 control.
    for (int i = 0; i <= ControlLimits::kMaxNesting; ++i) {
        ControlRecord outer = ControlRecord::Make(28);
        outer.extra.Find("members")->controls.push_back(inner);
        inner = outer;
    }
    deep.controls.push_back(inner);
    // Caption count at +32, the one unit of "C" at +36 and the control count at +38 put the first
    // control at +42.
    const size_t control = kRecord + 42;  // the first control record of `plain` (caption "C")
    // After the 8-byte record header come the eight base words (32 bytes), and then the text
    // count.
    const size_t text = control + 8 + 32;
    // With no caption the control count sits at +36 and the controls start at +40; 18 and 12 are
    // the count-prefixed text and tooltip.
    const size_t members = kRecord + 40 + 8 + 32 + 18 + 12;  // after "Text é" and "Tip"
    const struct {
        const char* what;
        DialogRecord dialog;
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"offset past the end", plain, [](auto& f) { PutWord(f, 256, uint32_t(f.size())); }},
        {"size that does not match the caption", plain, [](auto& f) { PutWord(f, kRecord, 40); }},
        {"caption count past the end", plain, [](auto& f) { PutWord(f, kRecord + 32, 5000); }},
        {"control count past the end", plain, [](auto& f) { PutWord(f, kRecord + 38, 1000); }},
        {"payload length past the end", plain, [=](auto& f) { PutWord(f, control + 4, 0x7FFFFFF0); }},
        {"text over 10,000 units", plain, [=](auto& f) { PutWord(f, text, 10001); }},
        {"text count past its payload", plain, [=](auto& f) { PutWord(f, text, 200); }},
        {"member count that does not match", group, [=](auto& f) { PutWord(f, members, 2); }},
        {"control id near the lowest int", plain, [=](auto& f) { PutWord(f, control + 8, 0x80000010); }},
        {"control id among the windows' timer ids", plain, [=](auto& f) { PutWord(f, control + 8, 60000); }},
        {"cut short", plain, [](auto& f) { f.resize(f.size() - 3); }},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> file = OneDialog(c.dialog);
        DialogRecord read;
        std::string error;
        // Each file must read before it is damaged, so a later failure comes from the damage
        // alone.
        ASSERT_EQ(ReadDialogResource(file.data(), file.size(), 0, read, error), ResourceFind::Found) << c.what;
        c.damage(file);
        error.clear();
        EXPECT_NE(ReadDialogResource(file.data(), file.size(), 0, read, error), ResourceFind::Found) << c.what;
        // Every failure must leave a message.
        EXPECT_NE(error, "") << c.what;
    }
    std::vector<uint8_t> file = OneDialog(deep);
    DialogRecord read;
    std::string error;
    EXPECT_EQ(ReadDialogResource(file.data(), file.size(), 0, read, error), ResourceFind::Damaged);
    EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
}

// Every cut and every word set to a hostile value: each read ends with an answer, never
// outside the bytes (the sanitizers watch).
TEST(DialogRecordTest, ReplayOfDamagedFilesNeverCrashes) {
    const std::vector<uint8_t> good = OneDialog(SampleDialog());
    int failed = 0, runs = 0;
    auto run = [&](const std::vector<uint8_t>& file) {
        DialogRecord read;
        std::string error;
        ++runs;
        failed += ReadDialogResource(file.data(), file.size(), 0, read, error) != ResourceFind::Found;
    };
    // Every third length from 0, each a prefix cut short of the whole file.
    for (size_t cut = 0; cut < good.size(); cut += 3) run(std::vector<uint8_t>(good.begin(), good.begin() + long(cut)));
    // Starts at the offset slot and overwrites each aligned word in turn with 0, all ones, the
    // largest int, one past the text cap and a small count.
    for (size_t at = 256; at + 4 <= good.size(); at += 4) {
        for (uint32_t value : {0u, 0xFFFFFFFFu, 0x7FFFFFFFu, 10001u, 3u}) {
            std::vector<uint8_t> file = good;
            PutWord(file, at, value);
            run(file);
        }
    }
    // More than a third must fail, so the damage reaches fields the reader checks; no crash and no
    // read outside the bytes is the main check.
    EXPECT_GT(failed, runs / 3);
}

}  // namespace
