/*
 * Drives the text, private-format and bitmap clipboards against the system scrap. Each test checks
 * what a writer stores under its flavour, what a fresh clipboard reads back, and how closed or
 * mis-sized requests fail without touching the caller's output. Every test starts from a cleared
 * scrap, and ScrapBytes reads a flavour's raw bytes so that stored layouts can be compared
 * directly.
 */
#include "WYNBitmapClipboard.h"
#include "WYNTextClipboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The bytes the system scrap holds under a flavour; "<none>" when it holds none.
std::string ScrapBytes(const char (&flavor)[5])
{
    // A failure to get either the scrap or the flavour yields the marker, so an absent flavour
    // stays distinct from empty text, which reads as an empty string.
    ScrapRef scrap = nullptr;
    Size size = 0;
    if (GetCurrentScrap(&scrap) != noErr ||
        GetScrapFlavorSize(scrap, MacFourCC(flavor), &size) != noErr)
        return "<none>";
    std::string bytes(size_t(size), '\0');
    GetScrapFlavorData(scrap, MacFourCC(flavor), &size, &bytes[0]);
    return bytes;
}

class Clipboard : public testing::Test {
protected:
    // Clearing the scrap first keeps data left by one test from showing as available in the next.
    void SetUp() override { ClearCurrentScrap(); }
};

TEST_F(Clipboard, TextRoundTrips)
{
    struct Case {
        std::u16string text;
        std::string utf8;
    } cases[] = {
        {u"abc", "abc"},
        {u"", ""},
        {u"日本語のテキスト", "日本語のテキスト"},
        // Three UTF-8 bytes for every unit: nothing may be cut.
        {std::u16string(100, u'漢'), [] {
             std::string s;
             for (int i = 0; i < 100; ++i)
                 s += "漢";
             return s;
         }()},
        {u"a\U0001F600b", "a\xF0\x9F\x98\x80" "b"},
    };
    // Each case uses a fresh writer, because a writer closes after its first successful SetText,
    // and a fresh reader, so the text must come back from the scrap.
    for (const Case& c : cases) {
        WYNTextClipboard writer;
        ASSERT_TRUE(writer.SetText(c.text.c_str()));
        EXPECT_EQ(ScrapBytes("TEXT"), c.utf8);
        EXPECT_FALSE(writer.IsClipboardAvailable());  // a successful SetData closes

        WYNTextClipboard reader;
        EXPECT_TRUE(reader.IsDataAvailable());
        EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(reader.GetText())), c.text);
    }

    WYNTextClipboard reader;
    // The last case, a, U+1F600 and b, is four UTF-16 units because the emoji is a surrogate pair.
    // Four slots hold three units plus the terminator, so only b is dropped.
    WCHAR small[4];
    ASSERT_TRUE(reader.GetText(small, 4));  // the last text, cut to 3 units
    EXPECT_EQ(std::u16string(small), u"a\U0001F600");
}

TEST_F(Clipboard, NoTextAndClosedClipboards)
{
    // Over an empty scrap the clipboard reports no text and returns an empty string, and the
    // buffered GetText fails without writing to the caller's buffer.
    WYNTextClipboard empty;
    EXPECT_FALSE(empty.IsDataAvailable());
    EXPECT_TRUE(empty.GetText().IsEmpty());
    WCHAR buffer[8] = {u'x', 0};
    EXPECT_FALSE(empty.GetText(buffer, 8));
    EXPECT_EQ(buffer[0], u'x');

    WYNTextClipboard clipboard;
    ASSERT_TRUE(clipboard.SetText(u"first"));
    EXPECT_FALSE(clipboard.SetText(u"second"));  // closed by the first
    EXPECT_EQ(ScrapBytes("TEXT"), "first");

    // CloseClipboard returns 1 only when it closes an open clipboard. Once closed, the clipboard
    // neither reports data nor accepts text, and the scrap keeps the earlier text.
    WYNTextClipboard other;
    EXPECT_EQ(other.CloseClipboard(), 1);
    EXPECT_EQ(other.CloseClipboard(), 0);
    EXPECT_FALSE(other.IsDataAvailable());
    EXPECT_FALSE(other.SetText(u"refused"));
    EXPECT_EQ(ScrapBytes("TEXT"), "first");

    // A format with an empty name leaves the clipboard unavailable from the start.
    WYNClipboardFormat nameless(u"", false);
    WYNClipboard invalid(&nameless);
    EXPECT_FALSE(invalid.IsClipboardAvailable());
}

TEST_F(Clipboard, PrivateFormatsShareOneClipboardAndKeepTheirMode)
{
    // Both private names map to the single flavour WYN\0, so a reader built on either format sees
    // what the other wrote.
    WYNClipboardFormat colour(u"WYNc", true), other(u"WYNx", true);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(colour.GetFlavorBytes()), 4),
              std::string("WYN\0", 4));
    EXPECT_EQ(colour.GetFlavor(), other.GetFlavor());

    WYNClipboard privateBoard(&colour);
    EXPECT_TRUE(privateBoard.IsPrivate());
    WYNStream data(eStreamMemoryWrite, nullptr, 0, 1);
    ASSERT_TRUE(data.WriteInt(0x123456));
    ASSERT_TRUE(privateBoard.SetData(data));

    // A public clipboard made later leaves the older private one private.
    WYNTextClipboard text;
    EXPECT_FALSE(text.IsPrivate());
    EXPECT_TRUE(privateBoard.IsPrivate());
    ASSERT_TRUE(privateBoard.SetData(data));
    // Private data is not put on the system scrap, so neither the raw flavour nor the text
    // clipboard finds anything there.
    EXPECT_EQ(ScrapBytes("WYN\0"), "<none>");
    EXPECT_FALSE(text.IsDataAvailable());

    WYNClipboard reader(&other);
    ASSERT_TRUE(reader.IsDataAvailable());
    // GetData returns a stream the caller owns, and it holds the int written through the other
    // format.
    std::unique_ptr<WYNStream> got = reader.GetData();
    int32_t value = 0;
    EXPECT_TRUE(got->ReadInt(value));
    EXPECT_EQ(value, 0x123456);

    // What a reader got stays valid after the private clipboard is replaced.
    WYNStream empty(eStreamMemoryWrite, nullptr, 0, 1);
    // An empty stream is refused and leaves the shared private clipboard with no data. The stream
    // taken earlier can still be rewound and read.
    EXPECT_FALSE(reader.SetData(empty));
    EXPECT_FALSE(reader.IsDataAvailable());
    got->Seek(0, eSeekBegin);
    EXPECT_TRUE(got->ReadInt(value));
}

TEST_F(Clipboard, GreyScaleBitmapRoundTrip)
{
    // 5 x 3 pixels of one byte: rows of 8 stored bytes, the last 3 zero padding.
    const int width = 5, height = 3;
    // Pixel values run 10, 11 and so on, so every byte can be recognised. Row 1 starts at pixel 5,
    // whose value is 15 = 0x0F.
    std::vector<BYTE> pixels(width * height);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = BYTE(10 + i);
    WYNBitmapClipboard writer;
    ASSERT_TRUE(writer.SetGrayScaleData(width, height, pixels.data(), 8));

    std::string stored = ScrapBytes("BmpC");
    // Three 6-byte records come before the rows, so row 1 starts at offset 18 + 8.
    ASSERT_EQ(stored.size(), 3 * 6 + 3 * 8u);
    EXPECT_EQ(stored.substr(0, 6), std::string("\0\2\0\0\0\5", 6));
    EXPECT_EQ(stored.substr(18 + 8, 8), std::string("\x0F\x10\x11\x12\x13\0\0\0", 8));

    WYNBitmapClipboard reader;
    // The outputs start at -1, so a sum of -3 proves that the failed GetBitmapInfo wrote none of
    // them.
    int w = -1, h = -1, bits = -1;
    EXPECT_FALSE(reader.GetBitmapInfo(w, h, bits));
    EXPECT_EQ(w + h + bits, -3);
    std::vector<BYTE> back(pixels.size(), 0xEE);
    // A width or row stride that differs from what was stored is refused before any byte is
    // written, so the 0xEE fill stays.
    EXPECT_FALSE(reader.GetGrayScaleData(width + 1, height, back.data(), 8));
    EXPECT_FALSE(reader.GetGrayScaleData(width, height, back.data(), 16));
    EXPECT_EQ(back, std::vector<BYTE>(pixels.size(), 0xEE));
    ASSERT_TRUE(reader.GetGrayScaleData(width, height, back.data(), 8));
    EXPECT_EQ(back, pixels);

    // Zero, negative and oversized dimensions are refused. 100000 x 100000 is 10^10 pixels, which
    // is more than a 32-bit int can hold.
    EXPECT_FALSE(writer.SetGrayScaleData(0, 3, pixels.data(), 8));
    WYNBitmapClipboard sizes;
    EXPECT_FALSE(sizes.SetGrayScaleData(-5, 3, pixels.data(), 8));
    EXPECT_FALSE(sizes.SetGrayScaleData(100000, 100000, pixels.data(), 8));
}

TEST_F(Clipboard, ShortBitmapDataLeavesPixelsAlone)
{
    // Claims 3 rows of 4 bytes but holds 2.
    std::string data("\0\2\0\0\0\4\0\2\0\0\0\3\0\2\0\0\0\x08" "aaaabbbb", 26);
    // The flavour is written straight to the scrap so that the reader meets data shorter than its
    // header claims.
    ScrapRef scrap = nullptr;
    ASSERT_EQ(GetCurrentScrap(&scrap), noErr);
    ASSERT_EQ(PutScrapFlavor(scrap, MacFourCC("BmpC"), 0, Size(data.size()), data.data()),
              noErr);
    WYNBitmapClipboard reader;
    std::vector<BYTE> pixels(12, 0xEE);
    EXPECT_FALSE(reader.GetGrayScaleData(4, 3, pixels.data(), 8));
    EXPECT_EQ(pixels, std::vector<BYTE>(12, 0xEE));
    // Fewer rows asked than stored: the stored height is not compared.
    ASSERT_TRUE(reader.GetGrayScaleData(4, 2, pixels.data(), 8));
    EXPECT_EQ(std::string(pixels.begin(), pixels.begin() + 8), "aaaabbbb");
}

}  // namespace
