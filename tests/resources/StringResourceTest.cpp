/*
 * Tests the string resource table and its view against a file made by BuildStringResourceFile:
 * lookups of present, missing and out-of-range ids, copies that stop at the caller's limit,
 * records cut short by the end of the file, and files truncated at every length.
 */
#include "ResourceBytes.h"
#include "StringResourceFile.h"

#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> SampleFile() {
    // Language 1 with strings only in slots 0, 3 and 5; the 40-unit string in slot 3 is longer
    // than the 30-unit copy below.
    return BuildStringResourceFile(1, {{0, u"zero"}, {3, std::u16string(40, u'x')}, {5, u"five"}});
}

TEST(ResourceIdTableTest, FindsRecordsAndRefusesWhatIsNotThere) {
    std::vector<uint8_t> file = SampleFile();
    ResourceIdTable table(file.data(), file.size());
    ASSERT_TRUE(table.Valid());
    EXPECT_EQ(table.Language(), 1);
    // Six slots because the highest id given is 5, so slots 1, 2 and 4 are empty.
    EXPECT_EQ(table.SlotCount(), 6u);
    EXPECT_TRUE(table.RecordOffset(0));
    EXPECT_FALSE(table.RecordOffset(1));  // a hole in the table
    EXPECT_FALSE(table.RecordOffset(6));  // past the table: the first record's bytes
    EXPECT_FALSE(table.RecordOffset(0xFFFFFFFFu));

    std::vector<uint8_t> shortFile(file.begin(), file.begin() + 100);
    // Cut to its first 100 bytes, the file is refused as a whole.
    EXPECT_FALSE(ResourceIdTable(shortFile.data(), shortFile.size()).Valid());

    // A slot whose offset lies past the end of the file.
    file[256 + 4 * 5] = 0x7F;
    // Setting byte 256 + 4*5 to 0x7F moves slot 5's recorded offset past the end of the file, so
    // the lookup refuses it.
    EXPECT_FALSE(ResourceIdTable(file.data(), file.size()).RecordOffset(5));
}

TEST(StringResourceTest, CopiesAsStoredWithinTheBuffer) {
    std::vector<uint8_t> file = SampleFile();
    StringResourceView view(file.data(), file.size());

    std::u16string buffer(50, u'#');
    // With a limit of 30 units, exactly 30 of the 40 are written and buffer[30] keeps its '#'.
    ASSERT_TRUE(view.Copy(3, buffer.data(), 30));
    EXPECT_EQ(buffer.substr(0, 30), std::u16string(30, u'x'));
    EXPECT_EQ(buffer[30], u'#');  // nothing written after the 30 units

    buffer.assign(50, u'#');
    // A missing id fails, yet it still leaves an empty string in the buffer.
    EXPECT_FALSE(view.Copy(1, buffer.data(), 50));
    EXPECT_EQ(buffer[0], u'\0');

    std::u16string text;
    EXPECT_TRUE(view.Get(5, text));
    EXPECT_EQ(text, u"five");
    EXPECT_FALSE(view.Get(4, text));
    EXPECT_TRUE(text.empty());
}

TEST(StringResourceTest, RecordCutByTheEndOfTheFileIsTerminated) {
    std::vector<uint8_t> file = SampleFile();
    file.resize(file.size() - 4);  // "five" loses "e" and its terminator
    StringResourceView view(file.data(), file.size());

    std::u16string buffer(10, u'#');
    ASSERT_TRUE(view.Copy(5, buffer.data(), 10));
    EXPECT_EQ(buffer.substr(0, 4), std::u16string(u"fiv\0", 4));

    buffer.assign(10, u'#');
    // With room for 2 units, the cut record gives "f" and a terminator and writes nothing beyond
    // them.
    ASSERT_TRUE(view.Copy(5, buffer.data(), 2));
    EXPECT_EQ(buffer.substr(0, 3), std::u16string(u"f\0#", 3));

    std::u16string text;
    EXPECT_TRUE(view.Get(5, text));
    EXPECT_EQ(text, u"fiv");
}

TEST(StringResourceTest, DamagedFilesNeverReadOutside) {
    std::vector<uint8_t> file = SampleFile();
    // Every prefix length from 0 to the full size, and every id from 0 to 7 including missing
    // ones; the results are ignored, and only the reads matter.
    for (size_t cut = 0; cut <= file.size(); ++cut) {
        std::vector<uint8_t> part(file.begin(), file.begin() + cut);
        StringResourceView view(part.data(), part.size());
        std::u16string text;
        WCHAR buffer[64];
        for (uint32_t id = 0; id < 8; ++id) {
            view.Get(id, text);
            view.Copy(id, buffer, 64);
        }
    }
    // A count far larger than the file.
    std::vector<uint8_t> huge = file;
    ResourceIdTable table(huge.data(), huge.size());
    uint32_t at = *table.RecordOffset(0) + 4;
    // The byte 4 past record 0's offset is overwritten with 0xFF, which inflates that record's
    // stored count.
    huge[at] = 0xFF;
    StringResourceView view(huge.data(), huge.size());
    std::u16string text;
    EXPECT_TRUE(view.Get(0, text));
    // Each UTF-16 unit takes 2 bytes, so a text read within the file cannot exceed the file's size
    // in bytes.
    EXPECT_LE(text.size() * 2, huge.size());
}

}  // namespace
