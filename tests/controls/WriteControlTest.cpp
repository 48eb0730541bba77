// Every control the fixture dialogs build writes back the record it was built from: the
// base fields, the kind's own fields and, for containers, each member's record in turn.
#include "DialogTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>

using namespace dlgtest;

namespace {

void ExpectSameFields(const ControlFields& got, const ControlFields& want, const std::string& where);

void ExpectSameRecord(const ControlRecord& got, const ControlRecord& want, const std::string& where)
{
    SCOPED_TRACE(where);
    ASSERT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ((std::vector<int32_t>{got.left, got.top, got.right, got.bottom}),
              (std::vector<int32_t>{want.left, want.top, want.right, want.bottom}));
    EXPECT_EQ(got.flags, want.flags);
    EXPECT_EQ(got.style, want.style);
    EXPECT_EQ(got.font, want.font);
    EXPECT_TRUE(got.text == want.text);
    EXPECT_TRUE(got.tooltip == want.tooltip);
    ExpectSameFields(got.extra, want.extra, where);
}

void ExpectSameFields(const ControlFields& got, const ControlFields& want, const std::string& where)
{
    ASSERT_EQ(got.layout, want.layout) << where;
    ASSERT_EQ(got.values.size(), want.values.size()) << where;
    for (size_t i = 0; i < want.values.size(); ++i) {
        const std::string field = where + "." + (*want.layout)[i].name;
        const ControlValue& g = got.values[i];
        const ControlValue& w = want.values[i];
        EXPECT_EQ(g.word, w.word) << field;  // floats by their bits: exactly as read
        EXPECT_TRUE(g.text == w.text) << field;
        ASSERT_EQ(g.entries.size(), w.entries.size()) << field;
        for (size_t e = 0; e < w.entries.size(); ++e)
            ExpectSameFields(g.entries[e], w.entries[e], field + "[" + std::to_string(e) + "]");
        ASSERT_EQ(g.controls.size(), w.controls.size()) << field;
        for (size_t c = 0; c < w.controls.size(); ++c)
            ExpectSameRecord(g.controls[c], w.controls[c], field + "[" + std::to_string(c) + "]");
    }
}

// What a built control keeps differently from its record, kind by kind, and why; `built`
// is the control the record made. Every kind also stores its style completed with its
// class default (the control holds only the completed style, which reads back as the same
// control), and a container drops the members of kinds the factory does not build.
struct Departure {
    const char* why;
    std::function<void(ControlRecord& want, const WYNControl& built)> apply;
};

const std::map<uint32_t, Departure>& Departures()
{
    static const std::map<uint32_t, Departure> table{
        {4, {"a bump frame from a record joins the dialog's background, which marks its flags",
             [](ControlRecord& r, const WYNControl&) { r.flags |= WYNControl::kBackground; }}},
        {7, {"a picture from a record joins the dialog's background, which marks its flags",
             [](ControlRecord& r, const WYNControl&) { r.flags |= WYNControl::kBackground; }}},
        {25, {"a vertical bar is 14 pixels wide whatever its record says",
              [](ControlRecord& r, const WYNControl&) { r.right = r.left + 14; }}},
        {26, {"a horizontal bar is 14 pixels tall whatever its record says",
              [](ControlRecord& r, const WYNControl&) { r.bottom = r.top + 14; }}},
        {33, {"the bar trims its width to a whole number of segments, never widening it",
              [](ControlRecord& r, const WYNControl& built) {
                  EXPECT_LE(built.GetControlRect().right, r.right);
                  r.right = built.GetControlRect().right;
              }}},
        {35, {"the gauge is as tall as its frame picture",
              [](ControlRecord& r, const WYNControl& built) { r.bottom = built.GetControlRect().bottom; }}},
    };
    return table;
}

bool FactoryBuilds(uint32_t kind)
{
    static std::map<uint32_t, bool> builds;
    auto found = builds.find(kind);
    if (found != builds.end())
        return found->second;
    TestDialog scratch(-1);
    return builds[kind] = CreateControlFromResource(&scratch, ControlRecord::Make(kind)) != nullptr;
}

void ExpectedMembers(std::vector<ControlRecord>& members, const WYNDialog& dialog);

// The record the control built from `rec` in `dialog` writes back, members included.
ControlRecord Expected(const ControlRecord& rec, const WYNDialog& dialog)
{
    ControlRecord want = rec;
    want.style = rec.CompletedStyle();
    const WYNControl* built = dialog.GetControlFromID(rec.id);
    auto found = Departures().find(rec.kind);
    if (found != Departures().end() && built) {
        SCOPED_TRACE(found->second.why);
        found->second.apply(want, *built);
    }
    for (ControlValue& value : want.extra.values) {
        ExpectedMembers(value.controls, dialog);
        for (ControlFields& entry : value.entries)
            for (ControlValue& inner : entry.values)
                ExpectedMembers(inner.controls, dialog);
    }
    return want;
}

void ExpectedMembers(std::vector<ControlRecord>& members, const WYNDialog& dialog)
{
    std::vector<ControlRecord> kept;
    for (const ControlRecord& member : members)
        if (FactoryBuilds(member.kind))
            kept.push_back(Expected(member, dialog));
    members = kept;
}

// Records whose own fields the fixture leaves at zero or at their defaults, so that a
// writer that drops or mixes them up shows.
std::vector<ControlRecord> UnusualRecords()
{
    auto make = [](uint32_t kind, int id, std::initializer_list<std::pair<const char*, float>> floats,
                   std::initializer_list<std::pair<const char*, uint32_t>> words) {
        ControlRecord rec = ControlRecord::Make(kind);
        rec.id = id;
        rec.left = 10, rec.top = 20, rec.right = 90, rec.bottom = 60;
        rec.flags = 0x2;
        rec.style = 0x14;
        rec.font = 1;
        rec.text = u"Some text";
        rec.tooltip = u"Some tip";
        for (const auto& [name, value] : floats)
            std::memcpy(&rec.extra.Find(name)->word, &value, sizeof value);
        for (const auto& [name, value] : words)
            rec.extra.Find(name)->word = value;
        return rec;
    };
    return {
        make(2, 901, {{"opacity", 0.25f}}, {{"red", 1}, {"green", 2}, {"blue", 3}}),
        make(25, 902, {{"minimum", -5}, {"maximum", 50}, {"line", 2}, {"page", 7.5f}}, {}),
        make(26, 903, {{"minimum", -1.5f}, {"maximum", 3}, {"line", 0.5f}, {"page", 1}}, {}),
        make(34, 904, {}, {{"upper", 7}, {"lower", uint32_t(-1)}}),
        make(7, 905, {}, {{"picture", 191}}),
        [&] {
            ControlRecord rec = make(21, 906, {{"minimum", -20}, {"maximum", 0.5f}, {"line", 0.25f}, {"page", 4},
                                               {"increment", 0.125f}},
                                     {{"buddy1", 3}, {"buddy2", 4}});
            rec.flags |= 0x8;
            rec.extra.Find("format")->text = u"%.3f units";
            return rec;
        }(),
    };
}

}  // namespace

TEST_F(DialogTest, EveryBuiltFixtureControlWritesBackItsRecord)
{
    std::map<uint32_t, int> written;
    std::vector<std::pair<std::string, ControlRecord>> records;
    for (uint32_t dialogId : {101u, 102u, 103u})
        for (const ControlRecord& rec : FixtureDialog(dialogId).controls)
            records.push_back({"dialog " + std::to_string(dialogId), rec});
    for (const ControlRecord& rec : UnusualRecords())
        records.push_back({"unusual", rec});
    for (const auto& [source, rec] : records) {
        const std::string where = source + " control " + std::to_string(rec.id) + " kind " + std::to_string(rec.kind);
        TestDialog d(-1);
        WYNControl* control = CreateControlFromResource(&d, rec);
        if (!control)
            continue;
        ControlRecord got;
        EXPECT_EQ(control->WriteControl(got), rec.kind) << where;
        ExpectSameRecord(got, Expected(rec, d), where);
        ++written[rec.kind];
    }
    // The fixture holds every kind built so far; one it drops leaves its writer unchecked.
    for (uint32_t kind : {2u, 3u, 4u, 5u, 6u, 7u, 8u, 10u, 11u, 12u, 13u, 14u, 15u, 17u, 18u, 19u, 20u, 21u, 25u,
                          26u, 27u, 28u, 29u, 30u, 31u, 33u, 34u, 35u, 37u})
        EXPECT_GT(written[kind], 0) << "kind " << kind;
}
