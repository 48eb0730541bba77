/*
 * Tests the stream encryption helpers end to end: the repeating XOR mask, the framed block bodies
 * that DoEncryptAES writes and DoDecryptAES reads, key derivation by GenerateKey, the
 * key-information record that GenerateAndWriteKeyInfo writes and ReadAndInterpretKeyInfo checks,
 * RSA-signed records, the word encoding of key material, and the settings file. Each test builds
 * input in memory streams, writes it through one function and reads it back through its partner.
 * It then damages single fields of the good output to show that each one is checked. The CryptTest
 * fixture resets the settings and the stream key around every test, and SignedRecords adds one RSA
 * key pair for the suite and installs its public half in the settings.
 */
#include "CryptTestSupport.h"
#include "StreamTestSupport.h"
#include "WYNBlockTransform.h"
#include "WYNKeyMaterial.h"
#include "WYNSignature.h"
#include "WYNStream.h"
#include "WYNStreamXORCrypter.h"

#include "TestRoot.h"

#include <cryptopp/oids.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using crypttest::CryptTest;
using streamtest::Hex;
using streamtest::Written;

// Holds one derived stream key of kStreamKeyLength bytes; std::array lets whole keys be compared
// with EXPECT_EQ.
typedef std::array<uint8_t, kStreamKeyLength> Key;

// Copies n raw bytes into a string so that buffers compare and print as whole values.
std::string Bytes(const void* p, size_t n)
{
    return std::string(static_cast<const char*>(p), n);
}

// Sets byte i to i * 7 + 1 truncated to 8 bits, so bytes 0, 1 and 2 are 1, 8 and 15, giving a
// fixed key with a different value at each neighbouring position.
Key TestKey()
{
    Key key;
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = uint8_t(i * 7 + 1);
    return key;
}

// ---- mask --------------------------------------------------------------------------------

TEST(StreamXORCrypter, PatternFromTheGenerator)
{
    // Uses seed 1 and a mask length of 4, so the pattern repeats every 4 bytes of the stream.
    WYNStreamXORCrypter mask(1, 4);
    // state 1 * 22695477 + 1 = 22695478 = 0x015A4D36: bits 16 to 23 are 0x5A.
    ASSERT_EQ(mask.GetPattern().size(), 4u);
    EXPECT_EQ(mask.GetPattern()[0], 0x5A);
    const uint8_t plain[5] = {1, 2, 3, 4, 5};
    uint8_t masked[5];
    // Output byte i is input byte i XOR pattern[(offset + i) % 4]; with offset 0 the fifth byte
    // wraps back to pattern[0].
    mask.Encrypt(plain, masked, 5, 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(masked[i], plain[i] ^ mask.GetPattern()[i % 4]) << i;
    uint8_t back[5];
    // XOR undoes itself, so decrypting at the same offset restores the plain bytes.
    mask.Decrypt(masked, back, 5, 0);
    EXPECT_EQ(Bytes(back, 5), Bytes(plain, 5));
    // Offsets carry on the pattern.
    mask.Encrypt(plain, masked, 1, 6);
    // Offset 6 selects pattern index 6 % 4 = 2.
    EXPECT_EQ(masked[0], plain[0] ^ mask.GetPattern()[2]);

    int32_t seed = 0, length = 0;
    WYNStreamXORCrypter other;
    EXPECT_TRUE(other.Init(-1, 4));  // the tick count
    other.GetSeedAndMaskSize(seed, length);
    // The seed reported afterwards is the one actually used, so it is no longer the -1 that asked
    // for it.
    EXPECT_NE(seed, -1);
    EXPECT_EQ(length, 4);
    // Init refuses a length of zero, a negative length, and one byte past kMaxMaskLength.
    for (int32_t bad : {0, -5, WYNStreamXORCrypter::kMaxMaskLength + 1})
        EXPECT_FALSE(other.Init(7, bad)) << bad;
}

// ---- block transforms --------------------------------------------------------------------

struct BodyCase {
    // Number of plain bytes handed to DoEncryptAES.
    size_t length;
    // Expected count of 16-byte cipher blocks, which is the length rounded up to a multiple of 16.
    size_t blocks;
    // Expected bytes used in the last block, from 1 to 16: 32 gives 16 rather than 0, and 5000 =
    // 312 * 16 + 8 gives 8 in block 313.
    int32_t lastBytes;
};

TEST(BlockTransform, BodiesRoundTripWithTheirFraming)
{
    const Key key = TestKey();
    for (const BodyCase& c : {BodyCase{13, 1, 13}, BodyCase{32, 2, 16}, BodyCase{1, 1, 1},
                              BodyCase{33, 3, 1}, BodyCase{5000, 313, 8}}) {
        SCOPED_TRACE(c.length);
        // Byte i is i * 31 + 5 truncated to a char, so neighbouring bytes always differ and a
        // misplaced block shows up.
        std::string plain(c.length, '\0');
        for (size_t i = 0; i < plain.size(); ++i)
            plain[i] = char(i * 31 + 5);
        WYNStream in(eStreamMemoryRead, plain.data(), int64_t(plain.size()), 1);
        WYNStream body(eStreamMemoryWrite, nullptr, 0, 1);
        // The return value is the number of plain bytes consumed.
        ASSERT_EQ(DoEncryptAES(in, body, key.data(), int64_t(c.length)), int64_t(c.length));
        std::string bytes = Written(body);
        // The body is a 6-byte head, the blocks, then a 6-byte trailer; for example, 33 bytes give
        // 6 + 48 + 6 = 60.
        ASSERT_EQ(bytes.size(), 6 + 16 * c.blocks + 6);
        // The head is a 6-byte int field, "\0\2" followed by the value big-endian, holding the
        // length minus 512; a length of 13 is stored as -499, bytes FF FF FE 0D.
        int32_t biased = int32_t(c.length) - 512;
        std::string head("\0\2", 2);
        for (int s = 24; s >= 0; s -= 8)
            head += char(uint32_t(biased) >> s);
        EXPECT_EQ(Hex(bytes.substr(0, 6)), Hex(head));
        // The trailer uses the same int layout and holds the number of bytes used in the last
        // block.
        EXPECT_EQ(Hex(bytes.substr(bytes.size() - 6)),
                  Hex(std::string("\0\2\0\0\0", 5) + char(c.lastBytes)));

        WYNStream cipher(eStreamMemoryRead, bytes.data(), int64_t(bytes.size()), 1);
        WYNStream back(eStreamMemoryWrite, nullptr, 0, 1);
        // Decryption reads both fields back, returns the original length and writes exactly the
        // plain bytes.
        ASSERT_EQ(DoDecryptAES(cipher, back, key.data()), int64_t(c.length));
        EXPECT_EQ(Written(back), plain);
    }
    WYNStream empty(eStreamMemoryRead, "", 0, 1);
    WYNStream body(eStreamMemoryWrite, nullptr, 0, 1);
    // An empty input with length 0 encrypts nothing and returns 0.
    EXPECT_EQ(DoEncryptAES(empty, body, key.data(), 0), 0);
}

TEST(BlockTransform, DamagedBodiesFail)
{
    const Key key = TestKey();
    std::string plain(20, 'p');
    WYNStream in(eStreamMemoryRead, plain.data(), 20, 1);
    WYNStream body(eStreamMemoryWrite, nullptr, 0, 1);
    ASSERT_EQ(DoEncryptAES(in, body, key.data(), 20), 20);
    // The 20 plain bytes fill one block and use 20 - 16 = 4 bytes of the second.
    const std::string good = Written(body);  // 6 + 32 + 6 bytes, r = 4

    // Overwrites only the final byte, which is the bytes-used count r in the trailer.
    auto withLastCount = [&](int r) {
        std::string b = good;
        b[b.size() - 1] = char(r);
        return b;
    };
    // Overwrites the stored length after the two prefix bytes, big-endian; stored values carry the
    // -512 bias, so -512 means a length of 0.
    auto withLength = [&](int32_t stored) {
        std::string b = good;
        for (int i = 0; i < 4; ++i)
            b[2 + i] = char(uint32_t(stored) >> (24 - 8 * i));
        return b;
    };
    // Each case changes one thing: r outside 1 to 16; an r of 5 that disagrees with L = 20, which
    // needs 4; a length of 0, a negative one, or one far past the 32 cipher bytes; the trailer cut
    // off; or the input cut inside the head.
    const std::pair<const char*, std::string> cases[] = {
        {"r of 0", withLastCount(0)},
        {"r of 17", withLastCount(17)},
        {"r that does not fit L", withLastCount(5)},
        {"L of 0", withLength(-512)},
        {"L below 0", withLength(INT32_MIN)},
        {"L past the data", withLength(INT32_MAX)},
        {"truncated", good.substr(0, good.size() - 7)},
        {"no count", good.substr(0, 3)},
    };
    for (const auto& c : cases) {
        WYNStream cipher(eStreamMemoryRead, c.second.data(), int64_t(c.second.size()), 1);
        WYNStream back(eStreamMemoryWrite, nullptr, 0, 1);
        // A rejected body yields 0.
        EXPECT_EQ(DoDecryptAES(cipher, back, key.data()), 0) << c.first;
    }
}

// ---- key derivation and key information ------------------------------------------------

TEST_F(CryptTest, KeyDerivation)
{
    Key unsignedKey, again, signedKey, other;
    // GenerateKey(key, b, a, signed, message, text) is called with no text here, so it uses the
    // stream key that the fixture set, kStreamKey.
    ASSERT_TRUE(GenerateKey(unsignedKey.data(), 10, 3, false, "wextrol!", nullptr));
    // An unsigned key ignores the message, and passing kStreamKey explicitly gives the same result
    // as the null default, so both calls derive the same key.
    ASSERT_TRUE(GenerateKey(again.data(), 10, 3, false, "ignored", crypttest::kStreamKey));
    EXPECT_EQ(unsignedKey, again);
    // A signed key also depends on the message, so it differs from the unsigned one.
    ASSERT_TRUE(GenerateKey(signedKey.data(), 10, 3, true, "message", nullptr));
    EXPECT_NE(signedKey, unsignedKey);
    // Changing b from 10 to 11, and nothing else, changes the key.
    ASSERT_TRUE(GenerateKey(other.data(), 11, 3, false, "", nullptr));
    EXPECT_NE(other, unsignedKey);
    // The odd bytes are the low bytes of the key text's units 15 down to 0.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(unsignedKey[2 * i + 1], uint8_t(crypttest::kStreamKey[15 - i])) << i;

    // The refusals mark the accepted ranges: b from 0 up to but not including firstTotal, and a
    // from 0 up to but not including countBound; a 15-unit key text is also refused, although the
    // 19-unit kStreamKey is accepted.
    const WYNCryptSettings::Values s = WYNCryptSettings::Defaults();
    const struct {
        int32_t b, a;
        LPCWSTR text;
    } refused[] = {
        {0, 0, u"fifteen units!!"}, {-1, 0, nullptr},      {s.firstTotal, 0, nullptr},
        {0, -1, nullptr},           {0, s.countBound, nullptr},
    };
    for (const auto& r : refused)
        EXPECT_FALSE(GenerateKey(other.data(), r.b, r.a, false, "", r.text)) << r.b << "," << r.a;
}

TEST_F(CryptTest, KeyInformationRoundTrip)
{
    // Uses byte orders 1 and 0xFF, and reads each record back with the order it was written in.
    for (BYTE order : {BYTE(1), BYTE(0xFF)}) {
        WYNStream record(eStreamMemoryWrite, nullptr, 0, order);
        Key written{}, read{};
        ASSERT_TRUE(GenerateAndWriteKeyInfo(record, written.data(), false, nullptr));
        const std::string bytes = Written(record);
        // The record carries the default settings' record label with its NUL.
        EXPECT_NE(bytes.find(std::string("wextrol!\0", 9)), std::string::npos);
        WYNStream in(eStreamMemoryRead, bytes.data(), int64_t(bytes.size()), order);
        ASSERT_TRUE(ReadAndInterpretKeyInfo(in, read.data()));
        EXPECT_EQ(read, written);
        // Reading consumes the whole record and leaves nothing after it.
        EXPECT_TRUE(in.EndOfFile());
    }

    Key key{};
    WYNStream out(eStreamMemoryWrite, nullptr, 0, 1);
    EXPECT_FALSE(GenerateAndWriteKeyInfo(out, key.data(), true, nullptr));  // cannot sign
    EXPECT_FALSE(GenerateAndWriteKeyInfo(out, key.data(), false, u"fifteen units!!"));
    // Refused calls write nothing, so a failure leaves no partial record in the stream.
    EXPECT_TRUE(Written(out).empty());
}

TEST_F(CryptTest, KeyInformationRefusals)
{
    WYNStream record(eStreamMemoryWrite, nullptr, 0, 1);
    Key key{};
    ASSERT_TRUE(GenerateAndWriteKeyInfo(record, key.data(), false, nullptr));
    const std::string good = Written(record);
    // Layout: kind (3), N1 (6), label + NUL (9), N2 (6), "0" + NUL (2), a (6), b (6),
    // check (3).
    ASSERT_EQ(good.size(), 41u);
    // Writes v over the int field that starts at offset at, skipping its two prefix bytes; from
    // the layout, N1 is at 3, a at 26 and b at 32.
    auto setInt = [](std::string b, size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + 2 + i] = char(uint32_t(v) >> (24 - 8 * i));
        return b;
    };
    // Flipping the low bit of the last byte changes only the check byte.
    std::string badCheck = good;
    badCheck.back() ^= 0x01;
    const WYNCryptSettings::Values s = WYNCryptSettings::Defaults();
    // The "label too long" case stores 64 where the label is 8 characters plus NUL; "truncated"
    // drops only the check byte.
    const std::pair<const char*, std::string> cases[] = {
        {"check byte", badCheck},
        {"label too long", setInt(good, 3, 64)},
        {"negative label length", setInt(good, 3, -1)},
        {"count b past the total", setInt(good, 32, s.firstTotal)},
        {"count a past the bound", setInt(good, 26, INT32_MAX)},
        {"truncated", good.substr(0, 40)},
    };
    for (const auto& c : cases) {
        WYNStream in(eStreamMemoryRead, c.second.data(), int64_t(c.second.size()), 1);
        EXPECT_FALSE(ReadAndInterpretKeyInfo(in, key.data())) << c.first;
    }

    // A stream key of 15 units, or none, makes every record fail.
    for (LPCWSTR streamKey : {u"fifteen units!!", u""}) {
        // Replaces the fixture's stream key; TearDown clears it again.
        WYNSetStreamKey(streamKey);
        WYNStream in(eStreamMemoryRead, good.data(), int64_t(good.size()), 1);
        EXPECT_FALSE(ReadAndInterpretKeyInfo(in, key.data()));
        WYNStream out(eStreamMemoryWrite, nullptr, 0, 1);
        EXPECT_FALSE(GenerateAndWriteKeyInfo(out, key.data(), false, nullptr));
    }
}

// ---- signatures and key material -------------------------------------------------------

class SignedRecords : public CryptTest {
protected:
    // Generates one 1024-bit RSA key pair per suite, shared by every test; TearDownTestSuite frees
    // it.
    static void SetUpTestSuite()
    {
        CryptoPP::InvertibleRSAFunction key;
        key.Initialize(GlobalRNG(), 1024);
        privateKey = new CryptoPP::InvertibleRSAFunction(key);
    }
    static void TearDownTestSuite()
    {
        delete privateKey;
        privateKey = nullptr;
    }
    void SetUp() override
    {
        CryptTest::SetUp();
        WYNCryptSettings::Values s = WYNCryptSettings::Defaults();
        // The cast selects the RSAFunction form of LongEncode, so the settings receive only the
        // public half, which is what verification reads.
        ASSERT_TRUE(LongEncode(static_cast<const CryptoPP::RSAFunction&>(*privateKey),
                               s.rsaPublicKey));
        // Installing the public key lets ReadAndInterpretKeyInfo verify records signed with
        // privateKey.
        ASSERT_TRUE(WYNCryptSettings::Set(s));
    }

    // A signed record as another program writes it: kind 1, the message, its signature.
    static std::string SignedRecord(const std::string& message, Key& key)
    {
        WYNRSASigner signer(*privateKey);
        // Allocates the largest signature the signer can produce, then shrinks it to the length
        // SignMessage returns.
        std::string signature(signer.MaxSignatureLength(), '\0');
        signature.resize(signer.SignMessage(GlobalRNG(),
                                            reinterpret_cast<const uint8_t*>(message.data()),
                                            message.size(),
                                            reinterpret_cast<uint8_t*>(&signature[0])));
        // GenerateKey must accept a = 17 and b = 900; the key it derives from them and the message
        // is what a reader has to reproduce.
        const int32_t a = 17, b = 900;
        EXPECT_TRUE(GenerateKey(key.data(), b, a, true, message.c_str(), nullptr));
        WYNStream s(eStreamMemoryWrite, nullptr, 0, 1);
        s.WriteByte(1);
        s.WriteInt(int32_t(message.size()));
        // The message is written with its NUL, one byte more than the count stored before it.
        s.Write(message.c_str(), message.size() + 1);
        s.WriteInt(int32_t(signature.size()));
        s.Write(signature.data(), signature.size());
        // Writes a NUL after the signature, in the place where the unsigned record has the NUL
        // after its "0".
        s.Write("\0", 1);
        s.WriteInt(a);
        s.WriteInt(b);
        // The check byte is byte 24 of the derived key.
        s.WriteByte(key[24]);
        return Written(s);
    }

    static CryptoPP::InvertibleRSAFunction* privateKey;
};

CryptoPP::InvertibleRSAFunction* SignedRecords::privateKey = nullptr;

TEST_F(SignedRecords, VerifiedAgainstThePublicKeySetting)
{
    Key expected, read;
    const std::string good = SignedRecord("licensed to the test", expected);
    {
        WYNStream in(eStreamMemoryRead, good.data(), int64_t(good.size()), 1);
        ASSERT_TRUE(ReadAndInterpretKeyInfo(in, read.data()));
        EXPECT_EQ(read, expected);
    }

    // messageAt = 3 + 6 = 9 skips the kind field and the message length; signatureAt = 9 + 21 + 6
    // = 36 skips the 20-character message with its NUL and the signature length.
    const size_t messageAt = 3 + 6, signatureAt = messageAt + 21 + 6;
    std::string message = good, signature = good;
    // XOR with 0x20 flips the case of the message's first letter.
    message[messageAt] ^= 0x20;
    signature[signatureAt + 10] ^= 0x01;
    for (const std::string& bad : {message, signature}) {
        WYNStream in(eStreamMemoryRead, bad.data(), int64_t(bad.size()), 1);
        EXPECT_FALSE(ReadAndInterpretKeyInfo(in, read.data()));
    }

    // Another key pair's public key, or none, verifies nothing.
    CryptoPP::InvertibleRSAFunction stranger;
    stranger.Initialize(GlobalRNG(), 1024);
    WYNCryptSettings::Values s = WYNCryptSettings::Defaults();
    LongEncode(static_cast<const CryptoPP::RSAFunction&>(stranger), s.rsaPublicKey);
    // With another pair's public key, and then with an empty rsaPublicKey, the good record fails
    // to verify; GetRSAPublicKey returns null only in the empty case.
    for (bool withKey : {true, false}) {
        if (!withKey)
            s.rsaPublicKey.clear();
        ASSERT_TRUE(WYNCryptSettings::Set(s));
        WYNStream in(eStreamMemoryRead, good.data(), int64_t(good.size()), 1);
        EXPECT_FALSE(ReadAndInterpretKeyInfo(in, read.data()));
        EXPECT_EQ(GetRSAPublicKey() == nullptr, !withKey);
    }
}

TEST_F(SignedRecords, KeyMaterialWords)
{
    // Integers: sign, count, words least significant first.
    const struct {
        CryptoPP::Integer value;
        WYNLongVector words;
    } integers[] = {
        {CryptoPP::Integer::Zero(), {1, 1, 0}},
        {CryptoPP::Integer(5), {1, 1, 5}},
        {CryptoPP::Integer(-5), {-1, 1, 5}},
        {CryptoPP::Integer("0x123456789ABCDEF0"), {1, 2, int32_t(0x9ABCDEF0), 0x12345678}},
    };
    for (const auto& c : integers) {
        WYNLongVector words;
        // 0x123456789ABCDEF0 spans two 32-bit words: 0x9ABCDEF0 comes first, cast to int32_t, then
        // 0x12345678.
        ASSERT_TRUE(LongEncode(c.value, words));
        EXPECT_EQ(words, c.words);
        CryptoPP::Integer back;
        size_t position = 0;
        ASSERT_TRUE(LongDecode(back, words, position));
        EXPECT_EQ(back, c.value);
        // Decoding moves position past exactly the words it used.
        EXPECT_EQ(position, words.size());
    }
    // High zero words and a sign word of 0 are accepted; short vectors are not.
    CryptoPP::Integer v;
    size_t position = 0;
    // Count 3 with words 7, 0, 0 keeps the zero high words without complaint, and sign word 0
    // decodes as negative, giving -7.
    ASSERT_TRUE(LongDecode(v, {0, 3, 7, 0, 0}, position));
    EXPECT_EQ(v, CryptoPP::Integer(-7));
    // Each bad vector is refused: no count at all, a count of 2 with only one word, a negative
    // count, or a count far past the vector's end.
    for (const WYNLongVector& bad : {WYNLongVector{1}, WYNLongVector{1, 2, 7},
                                     WYNLongVector{1, -1}, WYNLongVector{1, INT32_MAX}}) {
        position = 0;
        EXPECT_FALSE(LongDecode(v, bad, position));
        // A refused decode leaves position where it was.
        EXPECT_EQ(position, 0u);
    }

    // The private key goes through the words and a stream, and still signs what the
    // public key verifies.
    WYNLongVector words;
    ASSERT_TRUE(LongEncode(*privateKey, words));
    // Byte order 0xFF checks that the word vector survives the other stream order.
    WYNStream out(eStreamMemoryWrite, nullptr, 0, 0xFF);
    ASSERT_TRUE(WriteVectorLongs(words, out));
    const std::string stored = Written(out);
    WYNStream in(eStreamMemoryRead, stored.data(), int64_t(stored.size()), 0xFF);
    // ReadVectorLongs appends, so the leading 42 stays in place and decoding starts at position 1.
    WYNLongVector read{42};
    ASSERT_TRUE(ReadVectorLongs(read, in));
    ASSERT_EQ(read.size(), words.size() + 1);  // appended
    CryptoPP::InvertibleRSAFunction decoded;
    position = 1;
    ASSERT_TRUE(LongDecode(decoded, read, position));
    // Comparing the first prime and the CRT coefficient confirms that the private parts survived,
    // not only the public modulus.
    EXPECT_EQ(decoded.GetPrime1(), privateKey->GetPrime1());
    EXPECT_EQ(decoded.GetMultiplicativeInverseOfPrime2ModPrime1(),
              privateKey->GetMultiplicativeInverseOfPrime2ModPrime1());

    // The verifier is built from the public key that SetUp installed in the settings.
    std::unique_ptr<WYNRSAVerifier> verifier = GetRSAPublicKey();
    ASSERT_TRUE(verifier);
    WYNStream keyOut(eStreamMemoryWrite, nullptr, 0, 1);
    ASSERT_TRUE(WriteRSAPublicKey(*verifier, keyOut));
    const std::string keyBytes = Written(keyOut);
    WYNStream keyIn(eStreamMemoryRead, keyBytes.data(), int64_t(keyBytes.size()), 1);
    WYNLongVector publicWords;
    ASSERT_TRUE(ReadVectorLongs(publicWords, keyIn));
    // Writing the verifier's key produces the same words that the settings hold.
    EXPECT_EQ(publicWords, WYNCryptSettings::Get().rsaPublicKey);
    // The OID comes first: rsaEncryption has 7 arcs.
    EXPECT_EQ(publicWords[0], 7);

    // Counts that the stream cannot hold fail before anything is read.
    for (int32_t count : {-1, 1000}) {
        WYNStream s(eStreamMemoryWrite, nullptr, 0, 1);
        s.WriteInt(count);
        s.WriteInt(1);
        const std::string b = Written(s);
        WYNStream r(eStreamMemoryRead, b.data(), int64_t(b.size()), 1);
        WYNLongVector none;
        EXPECT_FALSE(ReadVectorLongs(none, r)) << count;
        EXPECT_TRUE(none.empty());
    }
}

// ---- settings ----------------------------------------------------------------------------

TEST_F(CryptTest, SettingsFile)
{
    // The '#' line is a comment, every other line is name = value, and rsa-public-key takes words
    // separated by spaces.
    wyntest::WriteFile("/settings.txt",
                       "# encryption settings\n"
                       "record-label = another\n"
                       "pass-phrase = abcdefghijklmnop\n"
                       "first-total = 300\n"
                       "second-total = 400\n"
                       "count-bound = 50\n"
                       "rsa-public-key = 1 2 -3\n");
    // Paths are Windows-style relative to the test root, so "\\settings.txt" names
    // "/settings.txt".
    ASSERT_TRUE(WYNCryptSettings::LoadFile(u"\\settings.txt"));
    WYNCryptSettings::Values s = WYNCryptSettings::Get();
    EXPECT_EQ(s.recordLabel, "another");
    EXPECT_EQ(s.passPhrase, "abcdefghijklmnop");
    EXPECT_EQ(s.firstTotal, 300);
    EXPECT_EQ(s.secondTotal, 400);
    EXPECT_EQ(s.countBound, 50);
    EXPECT_EQ(s.rsaPublicKey, (WYNLongVector{1, 2, -3}));

    // The record carries the label in force.
    WYNStream record(eStreamMemoryWrite, nullptr, 0, 1);
    Key key{};
    ASSERT_TRUE(GenerateAndWriteKeyInfo(record, key.data(), false, nullptr));
    EXPECT_NE(Written(record).find("another"), std::string::npos);

    // Each refused text is loaded on its own: second-total below first-total, a count bound of
    // zero, an empty label, a line without '=', an unknown name, or a number with trailing
    // characters.
    const char* refused[] = {
        "first-total = 10\nsecond-total = 5\n",  // T2 below T1
        "count-bound = 0\n",
        "record-label = \n",
        "no equals sign\n",
        "unknown-name = 1\n",
        "first-total = 12abc\n",
    };
    for (const char* text : refused) {
        wyntest::WriteFile("/bad.txt", text);
        EXPECT_FALSE(WYNCryptSettings::LoadFile(u"\\bad.txt")) << text;
    }
    // A failed load leaves the settings from the last good load in force.
    EXPECT_EQ(WYNCryptSettings::Get().recordLabel, "another");  // unchanged
    EXPECT_FALSE(WYNCryptSettings::LoadFile(u"\\missing.txt"));
    WYNCryptSettings::Values longLabel = WYNCryptSettings::Defaults();
    longLabel.recordLabel = std::string(64, 'x');
    // Set refuses a 64-character label, the same length that the record reader refuses.
    EXPECT_FALSE(WYNCryptSettings::Set(longLabel));
}

}  // namespace
