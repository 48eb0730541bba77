/*
 * Keeps the application's stream key text behind a mutex and derives 32-byte keys from it with
 * MD5, for writing and reading key information records. GenerateAndWriteKeyInfo writes an unsigned
 * record with counts taken from the tick count and derives its key. ReadAndInterpretKeyInfo reads
 * the same fields, verifies the signature of a signed record, derives the key with the record's
 * counts and compares the check byte. Both go through GenerateKey, which feeds the key text, its
 * reverse and extra text into the digest in numbers set by a, b and the WYNCryptSettings values.
 */
#include "WYNKeyInfo.h"

#include "TextEncoding.h"
#include "WYNCryptSettings.h"
#include "WYNSystemInfo.h"
#include "WYNSignature.h"
#include "WYNStream.h"

// Crypto++ declares MD5 in its Weak namespace only when this is defined before md5.h is included.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/md5.h>
#include <cryptopp/misc.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxText1 = 64;   // item 3 with its NUL
constexpr size_t kMaxText2 = 208;  // item 5 with its NUL
// Index of the derived key byte that is written last in a record and compared on reading.
constexpr int kCheckByte = 24;
// Room in bytes, NUL included, for each converted form of the key text in SignedDigest.
constexpr int kUTF8Room = 200;
constexpr size_t kDigestPiece = 1024;

// Guards streamKey; every read and write of it takes this lock.
std::mutex keyLock;
WYNString streamKey;

// The bytes of a memory stream, fed to the digest piece by piece.
void DigestStream(CryptoPP::Weak::MD5& md5, WYNStream& stream)
{
    // Switches the stream to reading back what was written. The loop ends when a read returns 0.
    stream.MakeMemoryRead();
    uint8_t piece[kDigestPiece];
    for (size_t got; (got = stream.Read(piece, sizeof piece)) > 0;)
        md5.Update(piece, got);
}

std::u16string Reversed(const WYNString& text)
{
    // Reverses UTF-16 units, not characters.
    std::u16string r(static_cast<const WCHAR*>(text), size_t(text.GetLength()));
    std::reverse(r.begin(), r.end());
    return r;
}

// Digests the key text written b times, its reverse written total - b times, then the key text a
// times, all in the memory stream's string encoding. For example, b = 2, total = 5 and a = 1 write
// k, k, r, r, r, k. Returns false when a write fails, and then nothing is digested.
bool UnsignedDigest(CryptoPP::Weak::MD5& md5, const WYNString& k, int32_t b, int32_t a,
                    int32_t total)
{
    const std::u16string r = Reversed(k);
    WYNStream stream(eStreamMemoryWrite, nullptr, 0, 0xFF);
    bool ok = true;
    for (int32_t i = 0; ok && i < b; ++i)
        ok = stream.WriteString(k);
    for (int32_t i = b; ok && i < total; ++i)
        ok = stream.WriteString(r.c_str());
    for (int32_t i = 0; ok && i < a; ++i)
        ok = stream.WriteString(k);
    if (ok)
        DigestStream(md5, stream);
    return ok;
}

// Digests the UnicodeToSBCS forms in three parts: b rounds of key text then message, secondTotal -
// b copies of the reversed text, and a rounds of pass phrase then key text. The reversed form is
// fed uLength bytes, the forward form's length. Both buffers are wiped before returning.
void SignedDigest(CryptoPP::Weak::MD5& md5, const WYNString& k, int32_t b, int32_t a,
                  const std::string& text1, const WYNCryptSettings::Values& settings)
{
    char u[kUTF8Room] = {}, v[kUTF8Room] = {};
    UnicodeToSBCS(k, u, kUTF8Room);
    UnicodeToSBCS(Reversed(k).c_str(), v, kUTF8Room);
    const size_t uLength = std::strlen(u);
    const auto* uBytes = reinterpret_cast<const uint8_t*>(u);
    const auto* text = reinterpret_cast<const uint8_t*>(text1.data());
    const auto* phrase = reinterpret_cast<const uint8_t*>(settings.passPhrase.data());
    for (int32_t i = 0; i < b; ++i) {
        md5.Update(uBytes, uLength);
        md5.Update(text, text1.size());
    }
    for (int32_t i = b; i < settings.secondTotal; ++i)
        md5.Update(reinterpret_cast<const uint8_t*>(v), uLength);
    for (int32_t i = 0; i < a; ++i) {
        md5.Update(phrase, settings.passPhrase.size());
        md5.Update(uBytes, uLength);
    }
    CryptoPP::SecureWipeBuffer(u, sizeof u);
    CryptoPP::SecureWipeBuffer(v, sizeof v);
}

// Reads n, then n + 1 bytes (the text and its NUL). A negative n, or one whose n + 1 exceeds
// maxBytes, fails before any bytes are read; with maxBytes 64, n may be at most 63.
bool ReadText(WYNStream& stream, size_t maxBytes, std::vector<uint8_t>& bytes, int32_t& n)
{
    if (!stream.ReadInt(n) || n < 0 || size_t(n) + 1 > maxBytes)
        return false;
    bytes.assign(size_t(n) + 1, 0);
    return stream.Read(bytes.data(), bytes.size()) == bytes.size();
}

}  // namespace

void WYNSetStreamKey(LPCWSTR keyText)
{
    std::lock_guard<std::mutex> hold(keyLock);
    // A null text clears the key just as an empty one does.
    streamKey = keyText ? keyText : u"";
}

WYNString WYNGetStreamKey()
{
    std::lock_guard<std::mutex> hold(keyLock);
    return WYNString(static_cast<const WCHAR*>(streamKey));  // a copy of its own
}

bool WYNHasStreamKey()
{
    return WYNGetStreamKey().GetLength() >= kMinStreamKeyText;
}

bool GenerateKey(uint8_t* key, int32_t b, int32_t a, bool signedKind, const char* passPhrase,
                 LPCWSTR keyText)
{
    // A given key text takes precedence over the application's. Either one must be at least
    // kMinStreamKeyText units.
    const WYNString k = keyText ? WYNString(keyText) : WYNGetStreamKey();
    const WYNCryptSettings::Values settings = WYNCryptSettings::Get();
    if (!key || k.GetLength() < kMinStreamKeyText || b < 0 || b >= settings.firstTotal ||
        a < 0 || a >= settings.countBound)
        return false;
    CryptoPP::Weak::MD5 md5;
    if (signedKind)
        SignedDigest(md5, k, b, a, passPhrase ? passPhrase : "", settings);
    else if (!UnsignedDigest(md5, k, b, a, settings.firstTotal))
        return false;
    uint8_t digest[CryptoPP::Weak::MD5::DIGESTSIZE];
    md5.Final(digest);
    // Interleaves the 16 digest bytes with the low bytes of key text units 15 down to 0: key[0] =
    // digest[0], key[1] = unit 15, key[2] = digest[1], key[3] = unit 14, and so on. The length
    // check above guarantees those 16 units exist.
    for (int i = 0; i < 16; ++i) {
        key[2 * i] = digest[i];
        key[2 * i + 1] = uint8_t(k[15 - i]);
    }
    CryptoPP::SecureWipeBuffer(digest, sizeof digest);
    return true;
}

bool GenerateAndWriteKeyInfo(WYNStream& stream, uint8_t* key, bool signedKind,
                             LPCWSTR keyText)
{
    // A given key text is checked for length below, the application's by WYNHasStreamKey.
    if (signedKind || (!keyText && !WYNHasStreamKey()))
        return false;
    if (keyText && WYNString::SafeStrlen(keyText) < kMinStreamKeyText)
        return false;
    const WYNCryptSettings::Values settings = WYNCryptSettings::Get();
    // Both counts are reduced below the bounds GenerateKey checks and are stored in the record, so
    // a reader derives with the same values.
    const int32_t a = int32_t(GetTickCount() % uint32_t(settings.countBound));
    const int32_t b = int32_t(GetTickCount() % uint32_t(settings.firstTotal));
    const std::string& label = settings.recordLabel;
    const size_t n1 = label.size() + 1;
    // Fields follow the record layout: kind 0, label length, label with NUL, 1, "0" with NUL, a,
    // b, and then, after derivation, the check byte key[24].
    return stream.WriteByte(0) && stream.WriteInt(int32_t(label.size())) &&
           stream.Write(label.c_str(), n1) == n1 && stream.WriteInt(1) &&
           stream.Write("0", 2) == 2 && stream.WriteInt(a) && stream.WriteInt(b) &&
           GenerateKey(key, b, a, false, label.c_str(), keyText) &&
           stream.WriteByte(key[kCheckByte]);
}

bool ReadAndInterpretKeyInfo(WYNStream& stream, uint8_t* key)
{
    if (!WYNHasStreamKey())
        return false;
    BYTE kind;
    int32_t n1, n2, a, b;
    std::vector<uint8_t> text1, text2;
    // Both texts are read before kind is acted on; their limits allow at most 63 and 207 bytes
    // before the NUL.
    if (!stream.ReadByte(kind) || !ReadText(stream, kMaxText1, text1, n1) ||
        !ReadText(stream, kMaxText2, text2, n2))
        return false;
    // Only a nonzero kind is verified; an unsigned record's second text is read and ignored.
    if (kind != 0 && !RSAVerifyMessage(text1.data(), size_t(n1), text2.data(), size_t(n2)))
        return false;
    // The message ends at the first NUL within n1 bytes. For an unsigned record it goes to
    // GenerateKey, whose unsigned path does not use the pass phrase.
    const std::string message(reinterpret_cast<const char*>(text1.data()),
                              strnlen(reinterpret_cast<const char*>(text1.data()), size_t(n1)));
    BYTE check;
    // When the check byte differs the read fails, but key already holds the derived bytes.
    return stream.ReadInt(a) && stream.ReadInt(b) &&
           GenerateKey(key, b, a, kind != 0, message.c_str(), nullptr) &&
           stream.ReadByte(check) && check == key[kCheckByte];
}
