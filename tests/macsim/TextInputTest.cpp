// Inline input: text composed by an input method reaches the application as text-input
// events.
#include "EventFixture.h"

#include "EventLoop.h"
#include "TestApi.h"
#include "TextServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using TextServicesTest = macsimtest::EventFixture;

// What the application's inline-input handler reads from an "update active input area".
struct Composition {
    std::u16string text;
    // Stays -1 until an event supplies a fix length, so a missing parameter differs from a fix
    // length of 0.
    SInt32 fixedBytes = -1;
    std::vector<TextRange> ranges;
    bool fromInputMethod = false;
    static OSStatus Run(EventHandlerCallRef, EventRef event, void* data)
    {
        auto* self = static_cast<Composition*>(data);
        void* component = nullptr;
        GetEventParameter(event, kEventParamTextInputSendComponentInstance, typeComponentInstance, nullptr,
                          sizeof component, nullptr, &component);
        // A non-null component instance marks the event as sent for an input method.
        self->fromInputMethod = component != nullptr;
        char16_t buffer[1000];
        ByteCount size = 0;
        GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, sizeof buffer, &size, buffer);
        // The size comes back in bytes; halving it gives the UTF-16 unit count, at most the 1000
        // the buffer holds.
        self->text.assign(buffer, size / 2);
        GetEventParameter(event, kEventParamTextInputSendFixLen, typeLongInteger, nullptr, 4, nullptr,
                          &self->fixedBytes);
        // The range array is read as a 2-byte count followed by 10-byte entries, with room for
        // ten; each entry is copied by memcpy instead of being cast in place.
        UInt8 ranges[2 + 10 * 4] = {};
        GetEventParameter(event, kEventParamTextInputSendHiliteRng, typeTextRangeArray, nullptr, sizeof ranges,
                          nullptr, ranges);
        SInt16 count;
        std::memcpy(&count, ranges, 2);
        self->ranges.assign(size_t(count), TextRange{});
        for (SInt16 i = 0; i < count; ++i)
            std::memcpy(&self->ranges[size_t(i)], ranges + 2 + 10 * i, 10);
        return noErr;
    }
};

TEST_F(TextServicesTest, ComposedTextReachesTheApplicationWithRangesInBytes)
{
    TSMDocumentID doc;
    InterfaceTypeList types = {kUnicodeDocument};
    int owner;
    ASSERT_EQ(NewTSMDocument(1, types, &doc, &owner), noErr);
    // Passing false selects inline input, which UsesInputWindow confirms below.
    ASSERT_EQ(UseInputWindow(nullptr, false), noErr);
    ASSERT_EQ(ActivateTSMDocument(doc), noErr);
    EXPECT_EQ(macsim::TextServices::ActiveDocument(), doc);
    EXPECT_FALSE(macsim::TextServices::UsesInputWindow(doc));
    EXPECT_EQ(macsim::TextServices::DocumentRefCon(doc), &owner);

    Composition seen;
    const EventTypeSpec update = {kEventClassTextInput, kEventTextInputUpdateActiveInputArea};
    InstallApplicationEventHandler(Composition::Run, 1, &update, &seen, nullptr);

    // The range is given in characters, 0 to 2, but the event reports bytes, so two UTF-16 units
    // become fEnd 4.
    macsim::TextServices::Compose(u"\u306B\u307B", 0, {{0, 2, kSelectedRawText}});
    macsim::TestApi::DispatchPending();
    EXPECT_TRUE(seen.fromInputMethod);
    EXPECT_EQ(seen.text, u"\u306B\u307B");
    EXPECT_EQ(seen.fixedBytes, 0);
    ASSERT_EQ(seen.ranges.size(), 1u);
    EXPECT_EQ(seen.ranges[0].fEnd, 4);
    EXPECT_EQ(seen.ranges[0].fHiliteStyle, kSelectedRawText);

    // Two fixed characters become a fix length of 4 bytes, and an empty range list arrives with a
    // count of zero.
    macsim::TextServices::Compose(u"\u65E5\u672C", 2, {});
    macsim::TestApi::DispatchPending();
    EXPECT_EQ(seen.fixedBytes, 4);
    EXPECT_TRUE(seen.ranges.empty());

    EXPECT_EQ(DeleteTSMDocument(doc), noErr);
    // A deleted document can no longer be activated.
    EXPECT_EQ(ActivateTSMDocument(doc), tsmInvalidDocIDErr);
}

}  // namespace
