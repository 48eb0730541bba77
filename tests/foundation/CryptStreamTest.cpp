/*
 * Checks the stream encryption layer in several forms: whole files and memory streams encrypted
 * through AddCryptAdapter, alone or under compression, and encrypted chunks embedded in a plain
 * stream. It also checks how a missing or wrong key, tampering and truncation fail. WriteValues
 * writes one int, one string and one double; ExpectValues reads them back and also demands end of
 * stream, so a read that stops early or runs on fails. A key set by WYNSetStreamKey, or settings
 * set by WYNCryptSettings::Set, take effect for the streams created after the call.
 */
#include "CryptTestSupport.h"
#include "StreamTestSupport.h"
#include "WYNReadEncryptedChunk.h"
#include "WYNStream.h"
#include "WYNStreamCryptAdapter.h"
#include "WYNStreamMemoryBuf.h"
#include "WYNStreamReadAdapter.h"
#include "WYNWriteEncryptedChunk.h"

#include "TestRoot.h"

#include <string>

namespace {

using crypttest::CryptTest;
using streamtest::Written;

const WCHAR kPath[] = u"\\secret.str";

void WriteValues(WYNStream& s)
{
    ASSERT_TRUE(s.WriteInt(0x01020304));
    // The non-ASCII text checks that the string encoding survives. Its ASCII prefix lets the tests
    // search the raw bytes for anything left in the clear.
    ASSERT_TRUE(s.WriteString(u"chiffré 暗号"));
    ASSERT_TRUE(s.WriteDouble(2.5));
}

void ExpectValues(WYNStream& s)
{
    int32_t i = 0;
    std::u16string text;
    double d = 0;
    EXPECT_TRUE(s.ReadInt(i));
    EXPECT_TRUE(s.ReadString(text));
    EXPECT_TRUE(s.ReadDouble(d));
    EXPECT_EQ(i, 0x01020304);
    EXPECT_EQ(text, u"chiffré 暗号");
    EXPECT_EQ(d, 2.5);
    EXPECT_TRUE(s.EndOfFile());
}

TEST_F(CryptTest, WholeFileRoundTripsInBothByteOrders)
{
    // For the two byte orders the first byte reads 0x02 or 0xFE, whereas the unencrypted file in a
    // later test starts with 0x01.
    for (BYTE order : {BYTE(1), BYTE(0xFF)}) {
        {
            WYNStream s(eStreamFileWriteHeader, kPath, order);
            ASSERT_TRUE(s.AddCryptAdapter(true, true));
            WriteValues(s);
            ASSERT_TRUE(s.Close());
        }
        const std::string file = wyntest::ReadFile("/secret.str");
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(BYTE(file[0]), order == 1 ? 0x02 : 0xFE);
        EXPECT_EQ(file.find("chiffr"), std::string::npos);  // nothing in the clear

        // The reader is given no byte order; it learns both the order and the layer from the first
        // byte.
        WYNStream in(eStreamFileReadHeader, kPath, 0);
        EXPECT_EQ(in.IsBigEndian(), order == 1);
        EXPECT_TRUE(in.GetBuffer()->IsEncrypted());
        EXPECT_EQ(in.Tell(), 1);  // past the plain byte
        ExpectValues(in);
    }
}

TEST_F(CryptTest, EncryptedThenCompressedFile)
{
    {
        WYNStream s(eStreamFileWriteHeader, kPath, 1);
        ASSERT_TRUE(s.AddCryptAdapter(true, true));
        // With the compressor added after the crypt adapter, both flags show on the reading
        // buffer. The thousand ints give the compressor something to shrink.
        ASSERT_TRUE(s.AddZCompresser(true, 9));
        WriteValues(s);
        for (int i = 0; i < 1000; ++i)
            ASSERT_TRUE(s.WriteInt(i));
        ASSERT_TRUE(s.Close());
    }
    WYNStream in(eStreamFileReadHeader, kPath, 0);
    EXPECT_TRUE(in.GetBuffer()->IsCompressed());
    EXPECT_TRUE(in.GetBuffer()->IsEncrypted());
    int32_t first = 0;
    ASSERT_TRUE(in.ReadInt(first));
    EXPECT_EQ(first, 0x01020304);
}

TEST_F(CryptTest, WholeMemoryStreamRoundTrip)
{
    WYNStream s(eStreamMemoryWrite, nullptr, 0, 1);
    // A memory stream writes no header of its own, so the big-endian header byte is written by
    // hand before the layer is added.
    s.Write(&WYNStream::kHeaderBigEndian, 1);
    ASSERT_TRUE(s.AddCryptAdapter(true, true));
    WriteValues(s);
    ASSERT_TRUE(s.Close());
    const std::string bytes = Written(s);
    ASSERT_EQ(BYTE(bytes[0]), 0x02);

    bool bigEndian = false;
    // The read adapter reports the byte order it found through bigEndian, and that value is then
    // passed to the stream built on the adapter.
    auto* adapter = new WYNStreamReadAdapter(
        new WYNStreamMemoryBuf(eStreamMemoryRead, bytes.data(), int64_t(bytes.size())),
        &bigEndian);
    ASSERT_TRUE(adapter->IsOK());
    WYNStream in(adapter, bigEndian);
    ExpectValues(in);

    // A memory stream read from its start takes the layer explicitly.
    WYNStream raw(eStreamMemoryRead, bytes.data() + 1, int64_t(bytes.size()) - 1, 1);
    // Starting after the header byte, the stream does not detect the layer, so decryption is
    // switched on and off explicitly. The first byte deciphered is 0x01.
    ASSERT_TRUE(raw.AddCryptAdapter(false, false));
    ASSERT_TRUE(raw.BeginDecryption());
    BYTE plain = 0;
    ASSERT_EQ(raw.Read(&plain, 1), 1u);
    EXPECT_EQ(plain, 0x01);
    ExpectValues(raw);
    EXPECT_TRUE(raw.EndDecryption());
    EXPECT_TRUE(raw.RemoveCryptAdapter());
}

TEST_F(CryptTest, WithoutAStreamKeyNothingIsEncryptedOrRead)
{
    {
        WYNStream s(eStreamFileWriteHeader, kPath, 1);
        ASSERT_TRUE(s.AddCryptAdapter(true, true));
        WriteValues(s);
    }  // closed by the destructor: the layer is written all the same
    const std::string encrypted = wyntest::ReadFile("/secret.str");

    // From here on the key in force has fifteen units. The file below is written unencrypted, and
    // its first byte is 0x01.
    WYNSetStreamKey(u"fifteen units!!");
    {
        // Refused when it is added, so the caller knows before writing anything.
        WYNStream s(eStreamFileWriteHeader, u"\\plain.str", 1);
        EXPECT_FALSE(s.AddCryptAdapter(true, true));
        EXPECT_FALSE(s.GetBuffer()->IsEncrypted());
        WriteValues(s);
    }
    EXPECT_EQ(BYTE(wyntest::ReadFile("/plain.str")[0]), 0x01);

    // An encrypted file that cannot be deciphered reads nothing at all.
    for (LPCWSTR key : {u"fifteen units!!", u"another key of sixteen+"}) {
        // Neither key can decipher the file written earlier, so the buffer reports an error and no
        // byte comes through.
        WYNSetStreamKey(key);
        WYNStream in(eStreamFileReadHeader, kPath, 0);
        EXPECT_FALSE(in.GetBuffer()->IsOK());
        BYTE b;
        EXPECT_EQ(in.Read(&b, 1), 0u);
        int32_t v = 0;
        EXPECT_FALSE(in.ReadInt(v));
    }
    EXPECT_FALSE(encrypted.empty());
}

TEST_F(CryptTest, TamperedFilesAreRefused)
{
    {
        WYNStream s(eStreamFileWriteHeader, kPath, 1);
        ASSERT_TRUE(s.AddCryptAdapter(true, true));
        WriteValues(s);
        ASSERT_TRUE(s.Close());
    }
    const std::string good = wyntest::ReadFile("/secret.str");
    // The record ends 41 bytes after the layer byte; the body's last block and count
    // close the file.
    const size_t checkByte = 41, lastBlock = good.size() - 10, count = good.size() - 1;
    // One bit is flipped at each of four offsets: the check byte, the last body block, the count,
    // and offset 20. Each flip makes the first read return nothing.
    for (size_t at : {checkByte, lastBlock, count, size_t(20)}) {
        std::string bad = good;
        bad[at] ^= 0x10;
        wyntest::WriteFile("/bad.str", bad);
        WYNStream in(eStreamFileReadHeader, u"\\bad.str", 0);
        BYTE b;
        EXPECT_EQ(in.Read(&b, 1), 0u) << at;
    }
    // Dropping the last byte, cutting at 45, past the record, or keeping only the header byte all
    // fail the same way.
    for (size_t cut : {good.size() - 1, size_t(45), size_t(1)}) {
        wyntest::WriteFile("/short.str", good.substr(0, cut));
        WYNStream in(eStreamFileReadHeader, u"\\short.str", 0);
        BYTE b;
        EXPECT_EQ(in.Read(&b, 1), 0u) << cut;
    }
}

TEST_F(CryptTest, EncryptedChunksRoundTrip)
{
    // The test runs on a memory stream and, through Init, on the same stream reopened as a file
    // with a header. The file's bytes are compared after that header byte is dropped.
    for (bool file : {false, true}) {
        SCOPED_TRACE(file ? "file" : "memory");
        std::string bytes;
        {
            WYNStream s(eStreamMemoryWrite, nullptr, 0, 1);
            if (file)
                s.Init(eStreamFileWriteHeader, kPath, 1);
            ASSERT_TRUE(s.WriteInt(7));
            for (int chunk = 0; chunk < 2; ++chunk) {
                // Everything written between construction and End is encrypted, and End returns
                // the stream to plain writing. The IDs 20 and 21 must be read back in that order.
                WYNWriteEncryptedChunk c(s, uint16_t(20 + chunk));
                WriteValues(s);
                ASSERT_TRUE(c.End());
                EXPECT_FALSE(s.IsCryptAdapterActivated());
            }
            ASSERT_TRUE(s.WriteInt(8));  // after the chunks, in the clear
            if (!file)
                bytes = Written(s);
            ASSERT_TRUE(s.Close());
        }
        if (file)
            bytes = wyntest::ReadFile("/secret.str").substr(1);
        EXPECT_EQ(bytes.find("chiffr"), std::string::npos);

        // The bytes are read as a plain memory stream in both cases: the plain ints 7 and 8 sit on
        // either side of the two chunks.
        WYNStream in(eStreamMemoryRead, bytes.data(), int64_t(bytes.size()), 1);
        int32_t v = 0;
        ASSERT_TRUE(in.ReadInt(v));
        EXPECT_EQ(v, 7);
        for (int chunk = 0; chunk < 2; ++chunk) {
            WYNReadEncryptedChunk c(in);
            ASSERT_TRUE(c.IsValid());
            EXPECT_EQ(c.GetID(), 20 + chunk);
            ExpectValues(in);
        }
        ASSERT_TRUE(in.ReadInt(v));
        EXPECT_EQ(v, 8);
        EXPECT_TRUE(in.EndOfFile());
    }
}

TEST_F(CryptTest, ChunkThatCannotBeDecipheredIsSkipped)
{
    WYNStream s(eStreamMemoryWrite, nullptr, 0, 1);
    {
        WYNWriteEncryptedChunk c(s, 30);
        WriteValues(s);
    }
    ASSERT_TRUE(s.WriteInt(9));
    const std::string bytes = Written(s);

    // With either key the chunk is invalid and nothing reads inside its scope. Once the chunk
    // reader is destroyed, the stream stands past the chunk at the 9 written after it.
    for (LPCWSTR key : {u"another key of sixteen+", u""}) {
        WYNSetStreamKey(key);
        WYNStream in(eStreamMemoryRead, bytes.data(), int64_t(bytes.size()), 1);
        {
            WYNReadEncryptedChunk c(in);
            EXPECT_FALSE(c.IsValid());
            BYTE b;
            EXPECT_EQ(in.Read(&b, 1), 0u);  // nothing of the raw body
        }
        int32_t v = 0;
        ASSERT_TRUE(in.ReadInt(v));
        EXPECT_EQ(v, 9);
    }
}

TEST_F(CryptTest, ChunkWithoutAKeyLeavesNothingForTheNext)
{
    WYNStream s(eStreamMemoryWrite, nullptr, 0, 1);
    // With no key set, End fails. The reader then finds an invalid first chunk and a valid second
    // one holding only 222, so nothing of 111 spills into it.
    WYNSetStreamKey(nullptr);
    {
        WYNWriteEncryptedChunk c(s, 40);
        ASSERT_TRUE(s.WriteInt(111));
        EXPECT_FALSE(c.End());
    }
    WYNSetStreamKey(crypttest::kStreamKey);
    {
        WYNWriteEncryptedChunk c(s, 41);
        ASSERT_TRUE(s.WriteInt(222));
        EXPECT_TRUE(c.End());
    }
    const std::string bytes = Written(s);
    WYNStream in(eStreamMemoryRead, bytes.data(), int64_t(bytes.size()), 1);
    {
        WYNReadEncryptedChunk first(in);
        EXPECT_FALSE(first.IsValid());
    }
    WYNReadEncryptedChunk second(in);
    ASSERT_TRUE(second.IsValid());
    int32_t v = 0;
    ASSERT_TRUE(in.ReadInt(v));
    EXPECT_EQ(v, 222);
    EXPECT_TRUE(in.EndOfFile());
}

// Every truncation of an encrypted stream fails; no damaged byte crashes the reader.
TEST_F(CryptTest, DamagedLayersReplay)
{
    WYNStream s(eStreamMemoryWrite, nullptr, 0, 1);
    s.Write(&WYNStream::kHeaderBigEndian, 1);
    ASSERT_TRUE(s.AddCryptAdapter(true, true));
    WriteValues(s);
    ASSERT_TRUE(s.Close());
    const std::string good = Written(s);

    // Reads everything the stream yields, so that damage past the header is reached, and returns
    // whether the adapter accepted the layer.
    auto readAll = [](const std::string& bytes) {
        bool bigEndian = false;
        auto* adapter = new WYNStreamReadAdapter(
            new WYNStreamMemoryBuf(eStreamMemoryRead, bytes.data(), int64_t(bytes.size())),
            &bigEndian);
        bool ok = adapter->IsOK();
        WYNStream in(adapter, bigEndian);
        char sink[64];
        while (in.Read(sink, sizeof sink) > 0) {
        }
        return ok;
    };
    ASSERT_TRUE(readAll(good));
    // Every prefix, from empty up to one byte short, must be rejected.
    for (size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_FALSE(readAll(good.substr(0, cut))) << cut;
    for (size_t at = 0; at < good.size(); ++at) {
        std::string bad = good;
        bad[at] ^= 0xA5;
        // A flipped byte may or may not be detected, so the result is ignored and the loop fails
        // only if reading crashes.
        readAll(bad);
    }
}

TEST_F(CryptTest, SettingsSharedByWriterAndReader)
{
    {
        WYNStream s(eStreamFileWriteHeader, kPath, 1);
        ASSERT_TRUE(s.AddCryptAdapter(true, true));
        WriteValues(s);
        ASSERT_TRUE(s.Close());
    }
    // A reader with other derivation totals derives another key.
    WYNCryptSettings::Values other = WYNCryptSettings::Defaults();
    // Raising both totals changes the derived key, so the file written under the defaults no
    // longer reads.
    other.firstTotal += 1;
    other.secondTotal += 1;
    ASSERT_TRUE(WYNCryptSettings::Set(other));
    {
        WYNStream in(eStreamFileReadHeader, kPath, 0);
        int32_t v;
        EXPECT_FALSE(in.ReadInt(v));
    }
    // Restoring the defaults lets the same file read again, which shows the failure came from the
    // settings alone.
    ASSERT_TRUE(WYNCryptSettings::Set(WYNCryptSettings::Defaults()));
    WYNStream in(eStreamFileReadHeader, kPath, 0);
    ExpectValues(in);
}

}  // namespace
