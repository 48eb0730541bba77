// Fixed values the encryption layer's writer and reader must share: the label of unsigned
// key records, the pass phrase mixed into keys of signed records, the totals and bound of
// the key derivation, and the RSA public key that signed records are checked against.
//
// They are kept here and nowhere else, and never written to a log. The first use reads
// them from the settings file named by the environment variable WYN_CRYPT_SETTINGS (a
// framework path), when it is set; otherwise the defaults below hold. Lines of the file:
//   record-label = <text, at most 63 bytes>
//   pass-phrase = <text>
//   first-total = <T1>      second-total = <T2 >= T1>      count-bound = <bound of a>
//   rsa-public-key = <the public key's word encoding: decimal words, blank-separated>
// Blank lines and lines starting with '#' are skipped.
#pragma once

#include "WYNTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class WYNCryptSettings {
public:
    struct Values {
        std::string recordLabel;
        std::string passPhrase;
        int32_t firstTotal;   // T1, also the modulus of the count b
        int32_t secondTotal;  // T2
        int32_t countBound;   // the bound of the count a
        // Empty: no public key, so no signed record verifies.
        std::vector<int32_t> rsaPublicKey;
    };

    static const char* const kEnvironmentVariable;

    static Values Defaults();
    // The values in force (loaded on first use).
    static Values Get();
    // Replaces the values in force; false (nothing changed) when they are not usable.
    static bool Set(const Values& values);
    // Reads a settings file over the values in force; false (nothing changed) when the
    // file cannot be read or holds a line that is not understood or not usable.
    static bool LoadFile(LPCWSTR path);

    static bool IsUsable(const Values& values);
};
