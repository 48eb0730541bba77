/*
 * Checks the scrap calls against the one current scrap. A flavour put twice keeps only the last
 * data and flags. A read into a short buffer copies only the bytes asked for. Clearing the scrap
 * makes older references fail, and the new scrap starts empty.
 */
#include "Scrap.h"

#include <gtest/gtest.h>

namespace {

TEST(Scrap, FlavoursLiveUntilTheScrapIsCleared)
{
    ASSERT_EQ(ClearCurrentScrap(), noErr);
    ScrapRef scrap = nullptr;
    ASSERT_EQ(GetCurrentScrap(&scrap), noErr);
    const ScrapFlavorType text = MacFourCC("TEXT");
    ScrapFlavorFlags flags = 99;
    EXPECT_EQ(GetScrapFlavorFlags(scrap, text, &flags), noTypeErr);

    ASSERT_EQ(PutScrapFlavor(scrap, text, kScrapFlavorMaskSenderOnly, 5, "hello"), noErr);
    ASSERT_EQ(PutScrapFlavor(scrap, text, kScrapFlavorMaskNone, 3, "abc"), noErr);  // replaces
    EXPECT_EQ(GetScrapFlavorFlags(scrap, text, &flags), noErr);
    EXPECT_EQ(flags, kScrapFlavorMaskNone);
    Size size = 0;
    ASSERT_EQ(GetScrapFlavorSize(scrap, text, &size), noErr);
    EXPECT_EQ(size, 3);
    char buffer[8] = {};
    // GetScrapFlavorData takes the buffer's room in size and gives back the count copied: of the
    // three bytes "abc" only two arrive, and the zeroed buffer keeps them terminated.
    size = 2;  // room for two bytes only
    ASSERT_EQ(GetScrapFlavorData(scrap, text, &size, buffer), noErr);
    EXPECT_EQ(size, 2);
    EXPECT_EQ(std::string(buffer), "ab");

    // After a clear the old reference is stale, the new scrap empty.
    ASSERT_EQ(ClearCurrentScrap(), noErr);
    EXPECT_EQ(GetScrapFlavorSize(scrap, text, &size), badScrapRefErr);
    EXPECT_EQ(PutScrapFlavor(scrap, text, 0, 1, "x"), badScrapRefErr);
    ASSERT_EQ(GetCurrentScrap(&scrap), noErr);
    EXPECT_EQ(GetScrapFlavorSize(scrap, text, &size), noTypeErr);
    EXPECT_EQ(PutScrapFlavor(scrap, text, 0, -1, "x"), paramErr);
}

}  // namespace
