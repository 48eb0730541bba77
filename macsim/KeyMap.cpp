/*
 * Keeps the 128-key map in four atomic words. The event layer sets and clears them bit by bit, and
 * GetKeys copies them word by word.
 */
#include "KeyMap.h"

#include <atomic>

namespace {

std::atomic<UInt32> gWords[4];

}  // namespace

void GetKeys(KeyMap keys)
{
    for (int i = 0; i < 4; ++i)
        keys[i] = gWords[i].load();
}

namespace macsim {

void SetKeyDown(UInt32 keyCode, bool down)
{
    if (keyCode >= 128)
        return;
    UInt32 byteInWord = (keyCode % 32) / 8;
    // Key code 55 lies in word 1, byte 2 of that word, so its bit is (3 - 2) * 8 + 7 = 15.
    UInt32 bit = UInt32(1) << ((3 - byteInWord) * 8 + keyCode % 8);
    if (down)
        gWords[keyCode / 32] |= bit;
    else
        gWords[keyCode / 32] &= ~bit;
}

void ReleaseAllKeys()
{
    for (std::atomic<UInt32>& word : gWords)
        word = 0;
}

}  // namespace macsim
