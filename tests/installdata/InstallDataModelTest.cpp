/*
 * Checks the install data model: the defaults of a fresh LoadFileParams and its records, the
 * FixedText buffer, removal of folders, groups and setup types, deep copies and a few helpers.
 * Groups and setup types hold pointers to folders and groups that the params also list. The
 * removal and copy tests therefore look at both ends of each link.
 */
#include "LoadFileParams.h"

#include <gtest/gtest.h>

#include <string>

TEST(InstallDataModel, FreshModelHasTenShippedPartsAndTheDefaultDisc)
{
    LoadFileParams params;
    // Each of the kDefaultArchiveParts starts shipped, not needed and with no URL.
    ASSERT_EQ(params.parts.GetSize(), kDefaultArchiveParts);
    for (const Zipinfo* part : params.parts) {
        EXPECT_EQ(part->shipped, 1);
        EXPECT_EQ(part->needed, 0);
        EXPECT_TRUE(part->url.IsEmpty());
    }
    ASSERT_EQ(params.discs.GetSize(), 1);
    EXPECT_STREQ(params.discs[0].name, "Default CD");
    EXPECT_STREQ(params.archiveBaseName, "archive");
    EXPECT_STREQ(params.option16Text, ".");
    EXPECT_STREQ(params.sourceSubPath, ".");
    EXPECT_STREQ(params.option32Text, "Win");
    EXPECT_STREQ(params.option33Text, "Mac");
    EXPECT_EQ(params.line10Flag, 1);
    EXPECT_EQ(params.setupTypeLayout, 1);
    EXPECT_EQ(params.prefillDestination, 0);
}

TEST(InstallDataModel, RecordDefaultsAndIconNumbers)
{
    Dossier folder;
    EXPECT_EQ(folder.platform, kPlatformBoth);
    EXPECT_EQ(folder.windowsGroupMode, 1);
    EXPECT_EQ(folder.part, 1);
    EXPECT_EQ(folder.disc, 1);
    // The flags are set cumulatively here: 7 with none, then 6, 5 and 4 as inclusionList, runAfter
    // and predecompressed are added in turn.
    EXPECT_EQ(folder.GetIconNum(), 7);
    folder.inclusionList = 1;
    EXPECT_EQ(folder.GetIconNum(), 6);
    folder.runAfter = 1;
    EXPECT_EQ(folder.GetIconNum(), 5);
    folder.predecompressed = 1;
    EXPECT_EQ(folder.GetIconNum(), 4);

    Groupe group;
    EXPECT_EQ(group.languageMask, kLangAll);
    EXPECT_EQ(group.selected + group.enabled + group.selectedByDefault, 3);
}

TEST(InstallDataModel, FixedTextNeverOverflowsAndCutsBetweenCharacters)
{
    // Holds at most 7 bytes plus the terminator.
    FixedText<8> text;
    text = "abcdefghijkl";
    EXPECT_STREQ(text, "abcdefg");
    text = "abcde\xC3\xA9z";  // "é" would straddle the last byte
    // 5 ASCII bytes plus the 2-byte character fill all 7, so only the z is dropped.
    EXPECT_STREQ(text, "abcde\xC3\xA9");
    text = "abcdef\xC3\xA9";
    // 6 bytes plus 2 would need 8, so the whole character is dropped rather than half of it.
    EXPECT_STREQ(text, "abcdef");
    text = nullptr;
    EXPECT_TRUE(text.IsEmpty());
}

TEST(InstallDataModel, RemoveDossierTakesTheFolderOutOfEveryGroupAndKeepsItAlive)
{
    LoadFileParams params;
    // Only removed is deleted by the test itself; RemoveDossier leaves it alive, as the
    // displayName check below shows.
    Dossier* kept = new Dossier;
    Dossier* removed = new Dossier;
    removed->displayName = "shared";
    params.folders.Add(kept);
    params.folders.Add(removed);
    for (int i = 0; i < 2; ++i) {
        Groupe* group = new Groupe;
        group->folders.Add(removed);
        group->folders.Add(kept);
        params.groups.Add(group);
    }

    // Both groups hold the folder, and the first one in the list is returned.
    EXPECT_EQ(params.GetGroupeWithDossier(removed), params.groups[0]);
    // Takes the folder out of params.folders and out of every group's list.
    params.RemoveDossier(removed);
    EXPECT_EQ(params.ObjectToIndex(removed), -1);
    EXPECT_EQ(params.folders.GetSize(), 1);
    for (const Groupe* group : params.groups) {
        ASSERT_EQ(group->folders.GetSize(), 1);
        EXPECT_EQ(group->folders[0], kept);
    }
    EXPECT_EQ(params.GetGroupeWithDossier(removed), nullptr);
    EXPECT_STREQ(removed->displayName, "shared");
    delete removed;

    InstallType* setupType = new InstallType;
    setupType->groups.Add(params.groups[1]);
    params.setupTypes.Add(setupType);
    // Removing a group also unlinks it from each setup type that listed it.
    params.RemoveGroupe(params.groups[1]);
    EXPECT_EQ(params.groups.GetSize(), 1);
    EXPECT_TRUE(setupType->groups.IsEmpty());
    params.RemoveSetup(setupType);
    EXPECT_EQ(params.ObjectToIndexInstallType(setupType), -1);
}

TEST(InstallDataModel, CopiesAreDeepAndCompareEqual)
{
    LoadFileParams params;
    Dossier* folder = new Dossier;
    folder->names.Add(FilePath("ReadMe"));
    ShortCut* shortcut = new ShortCut;
    shortcut->name = "Link";
    folder->shortcuts.Add(shortcut);
    params.folders.Add(folder);
    Groupe* group = new Groupe;
    group->folders.Add(folder);
    params.groups.Add(group);
    Registre* key = new Registre;
    key->values.Add(new RegData);
    params.registryKeys.Add(key);

    // The copy must rebuild the links: its group points at its own folder, and its shortcuts and
    // registry values are new objects.
    LoadFileParams copy(params);
    EXPECT_TRUE(copy == params);
    ASSERT_EQ(copy.groups[0]->folders.GetSize(), 1);
    EXPECT_EQ(copy.groups[0]->folders[0], copy.folders[0]);  // points into its own list
    EXPECT_NE(copy.folders[0]->shortcuts[0], shortcut);
    EXPECT_NE(copy.registryKeys[0]->values[0], key->values[0]);

    // operator== compares contents, so changing only a copied shortcut's name makes the two
    // unequal.
    copy.folders[0]->shortcuts[0]->name = "Other";
    EXPECT_FALSE(copy == params);
}

TEST(InstallDataModel, NameListHelpers)
{
    Dossier folder;
    // Name comparison ignores case: README counts as a duplicate and returns 0, and readme
    // matches.
    EXPECT_EQ(folder.AddToForbidden("ReadMe"), 1);
    EXPECT_EQ(folder.AddToForbidden("README"), 0);
    EXPECT_TRUE(folder.IsForbidden("readme"));
    EXPECT_EQ(folder.RemoveFromForbidden("ReadMe"), 1);
    EXPECT_EQ(folder.RemoveFromForbidden("ReadMe"), 0);
    // The forbidden names are kept in the folder's names list.
    EXPECT_TRUE(folder.names.IsEmpty());
}

TEST(InstallDataModel, LangToISO)
{
    const struct {
        int bit;
        const char* name;
    } cases[] = {{1, "English"}, {2, "French"}, {4, "German"}, {8, "Japanese"},
                 {3, "untouched"}, {0, "untouched"}, {16, "untouched"}};
    for (const auto& c : cases) {
        char out[16] = "untouched";
        // Only a single known bit writes a name; combined bits, zero and an unknown bit leave the
        // buffer as it was.
        LangToISO(c.bit, out);
        EXPECT_STREQ(out, c.name) << c.bit;
    }
}
