/*
 * Exercises the desktop side of installing on the simulated volume: probing and creating folders,
 * finding the Applications folder, opening documents through an Apple event, and adding login
 * items. The Apple event and login item checks use macsim helpers to read back what the calls
 * recorded. The Apple event test resets that record before and after, so other tests start clean.
 */
#include "AppleEvents.h"
#include "InstallDesktop.h"
#include "InstallFolders.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

TEST(InstallFolders, TestAccessProbesAndCleansUp)
{
    // Backslash separators are accepted, and the missing folders are created and left empty.
    EXPECT_EQ(TestAccess(u"\\Applications\\New\\Product"), 1);
    EXPECT_TRUE(fs::is_directory(wyntest::HostPath("/Applications/New/Product")));
    EXPECT_TRUE(fs::is_empty(wyntest::HostPath("/Applications/New/Product")));

    wyntest::WriteFile("/Volumes/Disc/File", "a file where a folder is wanted");
    // A file standing where a folder is needed makes the probe fail.
    EXPECT_EQ(TestAccess(u"/Volumes/Disc/File/Sub"), 0);
}

TEST(InstallFolders, ApplicationsFolder)
{
    char path[260];
    ASSERT_EQ(GetUserAppPath(sizeof path, path), 1);
    EXPECT_STREQ(path, "/Applications");
    EXPECT_TRUE(fs::is_directory(wyntest::HostPath("/Applications")));
    char small[4];
    // Four bytes cannot hold "/Applications", so the call fails instead of cutting the path short.
    EXPECT_EQ(GetUserAppPath(sizeof small, small), 0);
}

TEST(InstallDesktop, FinderLaunchSendsOneOpenDocumentsEvent)
{
    macsim::ResetAppleEvents();
    wyntest::WriteFile("/Applications/Demo/Read Me", "x");
    wyntest::WriteFile("/Applications/Demo/Caf\xC3\xA9", "y");
    FSRef refs[2];
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>("/Applications/Demo/Read Me"), &refs[0], nullptr), noErr);
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>("/Applications/Demo/Caf\xC3\xA9"), &refs[1], nullptr), noErr);

    // An empty list and a null list are rejected before anything is sent, so only the third call
    // adds an event.
    EXPECT_EQ(FinderLaunch(0, refs), paramErr);
    EXPECT_EQ(FinderLaunch(1, static_cast<const FSRef*>(nullptr)), paramErr);
    EXPECT_EQ(FinderLaunch(2, refs), noErr);
    std::vector<macsim::SentAppleEvent> sent = macsim::SentAppleEvents();
    // Both files go in a single event, in the order given, with the space and the UTF-8 bytes kept
    // as they are.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].eventClass, kCoreEventClass);
    EXPECT_EQ(sent[0].eventID, kAEOpenDocuments);
    EXPECT_EQ(sent[0].targetType, typeApplSignature);
    EXPECT_EQ(sent[0].target, "MACS");
    EXPECT_EQ(sent[0].documents, (std::vector<std::string>{"/Applications/Demo/Read Me",
                                                           "/Applications/Demo/Caf\xC3\xA9"}));
    macsim::ResetAppleEvents();
}

TEST(InstallDesktop, LoginItemsReplaceTheSamePathInAnyCase)
{
    const char* kApp = "/Applications/Wyn D\xC3\xA9mo.app";
    EXPECT_EQ(AddLoginItemWithPropertiesToUser(kCFPreferencesCurrentUser, "/Applications/Other.app", 0), 1);
    // Same path as kApp in different case. The next call replaces this entry, keeping its place
    // and taking the hide flag.
    EXPECT_EQ(AddLoginItemWithPropertiesToUser(kCFPreferencesCurrentUser, "/applications/WYN D\xC3\xA9MO.APP", 0), 1);
    EXPECT_EQ(AddLoginItemWithPropertiesToUser(kCFPreferencesCurrentUser, kApp, 1), 1);
    // The any-user list is kept separately, and a newline and a percent sign in the path are
    // stored and read back unchanged.
    EXPECT_EQ(AddLoginItemWithPropertiesToUser(kCFPreferencesAnyUser, "/Applications/Line\nBreak%.app", 0), 1);
    // An unknown domain value fails.
    EXPECT_EQ(AddLoginItemWithPropertiesToUser(99, kApp, 0), 0);

    std::vector<macsim::LoginItem> items;
    ASSERT_TRUE(macsim::ReadLoginItems(kCFPreferencesCurrentUser, items));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].path, "/Applications/Other.app");
    EXPECT_FALSE(items[0].hide);
    EXPECT_EQ(items[1].path, kApp);  // UTF-8 kept as it is
    EXPECT_TRUE(items[1].hide);

    ASSERT_TRUE(macsim::ReadLoginItems(kCFPreferencesAnyUser, items));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].path, "/Applications/Line\nBreak%.app");
    // The key appears in the stored file followed by a line break.
    EXPECT_NE(wyntest::ReadFile(macsim::LoginItemsPath(kCFPreferencesAnyUser))
                  .find("AutoLaunchedApplicationDictionary\n"),
              std::string::npos);
}
