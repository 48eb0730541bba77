#include "MountTable.h"
#include "RegBaseFile.h"
#include "RunWatch.h"
#include "TestRoot.h"
#include "WYNRegistry.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <thread>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

const std::string kFile = "/Library/Preferences/WYN.reg";

std::string RegText() { return wyntest::ReadFile(kFile); }

LONG Set(HKEY key, const char* name, const char* data, const WCHAR* base = nullptr)
{
    return WYNRegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data), DWORD(std::strlen(data) + 1), base);
}

HKEY Open(HKEY parent, const char* name, DWORD access = 6, const WCHAR* base = nullptr)
{
    HKEY key = -1;
    return WYNRegOpenKeyEx(parent, name, 0, access, &key, base) == 0 ? key : -1;
}

// "name=data;" for every value of a key.
std::string Values(HKEY key, const WCHAR* base = nullptr)
{
    std::string out;
    char name[64], data[256];
    DWORD nameSize = sizeof name, dataSize = sizeof data;
    for (DWORD i = 0; WYNRegEnumValue(key, i, name, &nameSize, nullptr, nullptr,
                                      reinterpret_cast<BYTE*>(data), &dataSize, base) == 0; ++i)
        out += std::string(name) + "=" + data + ";";
    return out;
}

// The bytes the heap has handed out and not yet had back. The address sanitizer keeps what
// is freed aside for a while, still resident, so ask it rather than the resident size.
size_t HeapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
#endif
}

}  // namespace

TEST(Registry, CreatesKeysSetsEnumeratesAndDeletesValues)
{
    HKEY software = Open(HKEY_LOCAL_MACHINE, "SOFTWARE");
    EXPECT_EQ("$ROOT$\r\n$MACHINE$\r\n[SOFTWARE] #1\r\n", RegText());
    EXPECT_EQ(HKEY(RegText().size()), software);

    HKEY product = Open(software, "Nimbo\\Setup");
    ASSERT_GE(product, 0);
    EXPECT_EQ(0, Set(product, "Language", "French"));
    EXPECT_EQ(0, Set(product, "Path", "/Applications/Nimbo"));
    EXPECT_EQ(0, Set(product, "Language", "German"));
    EXPECT_EQ("$ROOT$\r\n$MACHINE$\r\n[SOFTWARE] #1\r\n[Nimbo] #2\r\n[Setup] #3\r\nLanguage:German\r\n"
              "Path:/Applications/Nimbo\r\n",
              RegText());

    // Reopened for reading, the same path gives the same handle; missing keys fail.
    EXPECT_EQ(product, Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nimbo\\Setup", 9));
    EXPECT_EQ(-1, Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Other", 9));
    EXPECT_EQ("Language=German;Path=/Applications/Nimbo;", Values(product));
    EXPECT_EQ("", Values(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nimbo", 9)));  // next line is a key

    // Deleting what is not there succeeds and changes nothing.
    EXPECT_EQ(0, WYNRegDeleteValue(product, "Language"));
    std::string deleted = RegText();
    EXPECT_EQ(0, WYNRegDeleteValue(product, "Language"));
    EXPECT_EQ(deleted, RegText());
    EXPECT_EQ("Path=/Applications/Nimbo;", Values(product));

    // Enumeration cuts to the buffers and always terminates.
    char name[3], data[5];
    DWORD nameSize = sizeof name, dataSize = sizeof data;
    ASSERT_EQ(0, WYNRegEnumValue(product, 0, name, &nameSize, nullptr, nullptr,
                                 reinterpret_cast<BYTE*>(data), &dataSize));
    EXPECT_STREQ("Pa", name);
    EXPECT_STREQ("/App", data);

    EXPECT_EQ(0, WYNRegCloseKey(product));
    EXPECT_EQ(0, WYNDeleteRegBase());
    EXPECT_EQ("", wyntest::ListTree(wyntest::HostPath("/Library/Preferences")));
}

TEST(Registry, PipeValuesGrowAndShrinkByElement)
{
    HKEY key = Open(HKEY_CLASSES_ROOT, "Lists");
    for (const char* item : {"a", "b", "c"})
        ASSERT_EQ(0, WYNRegSetPipeValueEx(key, "L", 0, REG_SZ, reinterpret_cast<const BYTE*>(item), 2, nullptr));
    EXPECT_EQ("L=a|b|c;", Values(key));
    EXPECT_EQ(0, WYNRegDeletePipeValue(key, "L", nullptr, 1));
    EXPECT_EQ("L=a|c;", Values(key));
    EXPECT_EQ(0, WYNRegDeletePipeValue(key, "L", nullptr, 2));  // no such element
    EXPECT_EQ(0, WYNRegDeletePipeValue(key, "L", nullptr, -1));
    EXPECT_EQ("L=a|c;", Values(key));
    EXPECT_EQ(0, WYNRegDeletePipeValue(key, "L", nullptr, 0));
    EXPECT_EQ(0, WYNRegDeletePipeValue(key, "L", nullptr, 0));
    EXPECT_EQ("", Values(key));
    std::string emptied = RegText();
    EXPECT_EQ(0, WYNRegDeletePipeValue(key, "L", nullptr, 0));  // no such value
    EXPECT_EQ(emptied, RegText());
}

// A handle that names no open key makes every call fail and leaves the file alone.
TEST(Registry, HandlesNotOpenNameNoKey)
{
    // New keys follow their older siblings: made in the order they lie in the file.
    for (const char* name : {"First", "Last", "Closed"})
        ASSERT_GE(Open(HKEY_LOCAL_MACHINE, name), 2);
    HKEY first = Open(HKEY_LOCAL_MACHINE, "First");
    HKEY last = Open(HKEY_LOCAL_MACHINE, "Last", 9);
    ASSERT_EQ(0, Set(last, "v", "1"));
    HKEY closed = Open(HKEY_LOCAL_MACHINE, "Closed", 9);
    ASSERT_GE(closed, 2);
    HKEY twice = Open(HKEY_LOCAL_MACHINE, "First", 9);
    ASSERT_EQ(first, twice);
    EXPECT_EQ(0, WYNRegCloseKey(closed));
    EXPECT_EQ(0, WYNRegCloseKey(twice));  // still open once
    HKEY past = HKEY(RegText().size()) + 40;
    HKEY midLine = last - 3;
    std::string before = RegText();
    struct Case {
        const char* what;
        HKEY key;
    } cases[] = {
        {"past the end", past},
        {"inside a line", midLine},
        {"the end of a value line, never given", HKEY(before.size())},
        {"closed", closed},
        {"negative", -5},
        {"of another base file", Open(HKEY_LOCAL_MACHINE, "Elsewhere", 6, u"Other.reg")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(-1, Set(c.key, "w", "2")) << c.what;
        EXPECT_EQ(-1, WYNRegSetPipeValueEx(c.key, "p", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2, nullptr))
            << c.what;
        EXPECT_EQ(-1, WYNRegDeleteValue(c.key, "v")) << c.what;
        EXPECT_EQ(-1, WYNRegDeletePipeValue(c.key, "v", nullptr, 0)) << c.what;
        EXPECT_EQ("", Values(c.key)) << c.what;
        HKEY child = 0;
        EXPECT_EQ(-1, WYNRegOpenKeyEx(c.key, "Child", 0, 6, &child, nullptr)) << c.what;
        EXPECT_EQ(before, RegText()) << c.what;
    }
    EXPECT_EQ(-1, WYNRegCloseKey(closed));
    EXPECT_EQ(0, Set(first, "still", "open"));

    // A key put in front of an open one moves its line: the old offset is stale.
    HKEY moved = Open(HKEY_CLASSES_ROOT, "Front");
    ASSERT_GE(moved, 2);
    before = RegText();
    EXPECT_EQ(-1, Set(last, "v", "3"));
    EXPECT_EQ(before, RegText());
    EXPECT_EQ(0, WYNRegCloseKey(first));
    EXPECT_EQ(0, WYNDeleteRegBase());
    EXPECT_EQ(-1, WYNRegCloseKey(moved));  // deleting the file closes its keys
}

TEST(Registry, KeepsWhatIsAlreadyInTheFile)
{
    struct Case {
        const char* name;
        const char* before;
        std::function<void()> act;
        const char* after;
    } cases[] = {
        // A missing section is added; nothing else in the file goes.
        {"missing section", "$MACHINE$\r\n[A]\r\nx:1\r\n", [] { Open(HKEY_CLASSES_ROOT, "B"); },
         "$MACHINE$\r\n[A]\r\nx:1\r\n$ROOT$\r\n[B] #1\r\n"},
        // Value names match exactly: "Lang" leaves "Language" alone.
        {"exact names", "$ROOT$\r\n$MACHINE$\r\n[A]\r\nLanguage:English\r\n",
         [] { Set(Open(HKEY_LOCAL_MACHINE, "A"), "Lang", "fr"); },
         "$ROOT$\r\n$MACHINE$\r\n[A]\r\nLanguage:English\r\nLang:fr\r\n"},
        // A new child key goes after its parent's values, which stay the parent's, and
        // ahead of the unmarked key lines of a file written before.
        {"child after values", "$ROOT$\r\n$MACHINE$\r\n[A]\r\nx:1\r\n[C]\r\n",
         [] {
             Open(Open(HKEY_LOCAL_MACHINE, "A"), "B");
             EXPECT_EQ("x=1;", Values(Open(HKEY_LOCAL_MACHINE, "A", 9)));
             EXPECT_EQ("", Values(Open(HKEY_LOCAL_MACHINE, "A\\B", 9)));
         },
         "$ROOT$\r\n$MACHINE$\r\n[A]\r\nx:1\r\n[B] #2\r\n[C]\r\n"},
        // A key is looked for in its own section only.
        {"search inside section", "$ROOT$\r\n$MACHINE$\r\n[A]\r\nm:1\r\n",
         [] {
             EXPECT_EQ(-1, Open(HKEY_CLASSES_ROOT, "A", 9));
             Set(Open(HKEY_CLASSES_ROOT, "A"), "r", "2");
         },
         "$ROOT$\r\n[A] #1\r\nr:2\r\n$MACHINE$\r\n[A]\r\nm:1\r\n"},
    };
    for (const Case& c : cases) {
        wyntest::WriteFile(kFile, c.before);
        c.act();
        EXPECT_EQ(c.after, RegText()) << c.name;
    }
}

TEST(Registry, RefusesNamesAndDataThatWouldBreakTheLayout)
{
    HKEY key = Open(HKEY_LOCAL_MACHINE, "K");
    std::string before = RegText();
    for (const char* bad : {"a[b", "a]b", "$x", "a\rb", "a\nb", "", "\\"})
        EXPECT_EQ(-1, Open(HKEY_LOCAL_MACHINE, bad)) << bad;
    for (const char* bad : {"a:b", "[x", "$x", "a\nb"})
        EXPECT_EQ(-1, Set(key, bad, "1")) << bad;
    EXPECT_EQ(-1, Set(key, "name", "line\r\nx:2"));
    EXPECT_EQ(-1, Open(HKEY_LOCAL_MACHINE, "K", 6, u"..\\evil.reg"));
    EXPECT_EQ(-1, Open(HKEY_LOCAL_MACHINE, "K", 6, u"a/b.reg"));
    EXPECT_EQ(before, RegText());
}

TEST(Registry, LongFilesAndConcurrentWritersLoseNothing)
{
    // Past the old limits of 200 lines of 199 bytes: nothing is cut or dropped on a rewrite.
    std::string longData(300, 'd'), text = "$ROOT$\r\n$MACHINE$\r\n[Big]\r\n";
    for (int i = 0; i < 250; ++i)
        text += "v" + std::to_string(i) + ":" + longData + "\r\n";
    wyntest::WriteFile("/Library/Preferences/Other.reg", text);
    HKEY key = Open(HKEY_LOCAL_MACHINE, "Big", 6, u"Other.reg");
    ASSERT_EQ(0, Set(key, "last", longData.c_str(), u"Other.reg"));
    EXPECT_EQ(text + "last:" + longData + "\r\n", wyntest::ReadFile("/Library/Preferences/Other.reg"));
    char name[16], data[400];
    DWORD nameSize = sizeof name, dataSize = sizeof data;
    ASSERT_EQ(0, WYNRegEnumValue(key, 250, name, &nameSize, nullptr, nullptr, reinterpret_cast<BYTE*>(data),
                                 &dataSize, u"Other.reg"));
    EXPECT_STREQ("last", name);
    EXPECT_EQ(longData, data);

    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([t] {
            HKEY mine = Open(HKEY_CLASSES_ROOT, "Shared");
            for (int i = 0; i < 10; ++i)
                Set(mine, ("t" + std::to_string(t) + "_" + std::to_string(i)).c_str(), "x");
        });
    for (std::thread& w : writers)
        w.join();
    HKEY shared = Open(HKEY_CLASSES_ROOT, "Shared", 9);
    std::string values = Values(shared);
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 10; ++i)
            EXPECT_NE(std::string::npos, values.find("t" + std::to_string(t) + "_" + std::to_string(i) + "=x;"));
    // Every rewrite went through a temporary file that was renamed into place.
    EXPECT_EQ("Other.reg\nWYN.reg\n", wyntest::ListTree(wyntest::HostPath("/Library/Preferences")));
}

// A series of changes lands whole at its end, or not at all; no other writer changes the
// file meanwhile, and a writer kept out longer than the bound gives up, changing nothing.
TEST(Registry, ASeriesOfChangesLandsWholeOrNotAtAll)
{
    HKEY other = Open(HKEY_LOCAL_MACHINE, "Other");
    ASSERT_EQ(0, Set(other, "kept", "yes"));
    const std::string before = RegText();
    const int folder = open(wyntest::HostPath("/Library/Preferences").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);

    ASSERT_EQ(0, WYNRegBeginChanges());
    EXPECT_EQ(-1, WYNRegBeginChanges());  // one series at a time
    HKEY product = Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Product");
    ASSERT_EQ(0, Set(product, "Path", "/Applications/Product"));
    EXPECT_EQ("Path=/Applications/Product;", Values(product));
    EXPECT_EQ(before, RegText());
    EXPECT_NE(0, flock(folder, LOCK_EX | LOCK_NB));  // another process's writer waits
    ASSERT_EQ(0, WYNRegEndChanges(false));
    EXPECT_EQ(before, RegText());
    EXPECT_EQ(-1, WYNRegEndChanges(true));  // none open

    ASSERT_EQ(0, flock(folder, LOCK_EX | LOCK_NB));
    {
        // A look-up writes nothing, so it never waits for the lock, not even in a file that
        // has no sections yet.
        const auto start = std::chrono::steady_clock::now();
        HKEY none = 0;
        EXPECT_EQ(-1, WYNRegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, 9, &none, u"Fresh.reg"));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
    // A run stopped while its writer waits: a change the stop cancels gives up at once, and
    // says so (not EWOULDBLOCK); any other (an undo taking keys back) waits on through the
    // stop, and has its turn once the other writer lets go, 300 ms after the stop. Each in a
    // process of its own, which takes the stop.
    const struct {
        const char* writer;
        LONG (*begin)();
        LONG result;
        int cause;
    } stopped[] = {
        {"a change a stop cancels", [] { return WYNRegBeginChanges(nullptr, FolderLock::kYieldToStop); }, -1, ECANCELED},
        {"any other change", [] { return WYNRegBeginChanges(); }, 0, 0},
    };
    for (const auto& c : stopped) {
        SCOPED_TRACE(c.writer);
        int taken[2];
        ASSERT_EQ(0, pipe(taken));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(folder);  // the lock stays with the test's own open of the folder
            close(taken[0]);
            macsim::RunWatch::EndOnSignals();
            std::thread stop([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                kill(getpid(), SIGTERM);
                while (!macsim::RunWatch::StopFlag()->load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                const bool told = write(taken[1], "s", 1) == 1;
                (void)told;
            });
            const auto start = std::chrono::steady_clock::now();
            errno = 0;
            const LONG result = c.begin();
            const int cause = result == 0 ? 0 : errno;
            const bool soon = std::chrono::steady_clock::now() - start < std::chrono::seconds(2);
            stop.join();
            _exit(result == c.result && cause == c.cause && soon ? 0 : 1);
        }
        close(taken[1]);
        char stop = 0;
        EXPECT_EQ(1, read(taken[0], &stop, 1));
        close(taken[0]);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_EQ(0, flock(folder, LOCK_UN));
        int status = -1;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        ASSERT_EQ(0, flock(folder, LOCK_EX | LOCK_NB));  // the child's lock went with it
    }
    RegBaseFile::SetLockWaitMs(20);
    EXPECT_EQ(-1, Set(other, "late", "no"));
    errno = 0;
    EXPECT_EQ(-1, WYNRegBeginChanges());
    EXPECT_EQ(EWOULDBLOCK, errno);  // told from a file that cannot be written
    RegBaseFile::SetLockWaitMs(10000);
    close(folder);
    EXPECT_EQ(before, RegText());

    ASSERT_EQ(0, WYNRegBeginChanges());
    product = Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Product");
    ASSERT_EQ(0, Set(product, "Path", "/Applications/Product"));
    ASSERT_EQ(0, WYNRegEndChanges(true));
    const std::string whole = before + "[SOFTWARE] #1\r\n[Product] #2\r\nPath:/Applications/Product\r\n";
    EXPECT_EQ(whole, RegText());
    EXPECT_EQ("Path=/Applications/Product;", Values(product));

    // A disk without the room for the new text: it says so and how large the text is, and
    // the file stays whole.
    ASSERT_EQ(0, macsim::MountTable::SetCapacity("/", 1 << 20));
    ASSERT_EQ(0, macsim::MountTable::SetFreeSpace("/", 16));
    ASSERT_EQ(0, WYNRegBeginChanges());
    ASSERT_EQ(0, Set(product, "More", "data"));
    errno = 0;
    int64_t textBytes = 0;
    EXPECT_EQ(-1, WYNRegEndChanges(true, nullptr, &textBytes));
    EXPECT_EQ(ENOSPC, errno);
    EXPECT_EQ(whole, RegText());
    EXPECT_EQ(int64_t(whole.size() + std::strlen("More:data\r\n")), textBytes);
}

// Only a key with no key below it goes, its values with it; an unmarked key of an older
// file, whose children cannot be told from what follows, stays.
TEST(Registry, DeletesAKeyWithNothingBelowIt)
{
    wyntest::WriteFile(kFile, "$ROOT$\r\n$MACHINE$\r\n[Old]\r\n[Next]\r\n");
    HKEY product = Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Product");
    ASSERT_EQ(0, Set(product, "Path", "/Applications/Product"));
    ASSERT_GE(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Later"), 0);
    const std::string before = RegText();
    EXPECT_EQ(-1, WYNRegDeleteKey(HKEY_LOCAL_MACHINE, "SOFTWARE"));
    EXPECT_EQ(-1, WYNRegDeleteKey(HKEY_LOCAL_MACHINE, "Old"));
    EXPECT_EQ(-1, WYNRegDeleteKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Missing"));
    EXPECT_EQ(before, RegText());
    EXPECT_EQ(0, WYNRegDeleteKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Product"));
    EXPECT_EQ("$ROOT$\r\n$MACHINE$\r\n[SOFTWARE] #1\r\n[Later] #2\r\n[Old]\r\n[Next]\r\n", RegText());
}

TEST(Registry, DamagedFilesGiveAnswersNotCrashes)
{
    const std::string damaged[] = {
        std::string("\0\0\0", 3),
        "$",
        "[",
        "]\r\n[\r\n:\r\n",
        "$ROOT$\r$MACHINE$\r[A]\rx:1",       // CR only: one long line
        "$MACHINE$\n[A]\nx:1",               // LF only, no final newline
        "$MACHINE$xyz$\r\n[A]junk]\r\nno colon\r\nx:1\r\n",
        std::string("$MACHINE$\r\n[A]\r\n\xff\xfe:\x01\r\n", 16),
        // Depth marks that are no marks, or name depths that cannot be.
        "$MACHINE$\r\n[A] #0\r\n[A] #99999999999\r\n[A] #-1\r\n[A] #\r\n[A] #2\r\nx:1\r\n[B] #1\r\n",
        std::string("$MACHINE$\r\n[A] #1\0\r\n[A] #1 2\r\n[Z] #7\r\n[A]", 41),
    };
    for (const std::string& text : damaged) {
        wyntest::WriteFile(kFile, text);
        HKEY key = Open(HKEY_LOCAL_MACHINE, "A", 9);
        Values(key);
        Values(HKEY_LOCAL_MACHINE);
        WYNRegDeleteValue(key, "x");
        key = Open(HKEY_LOCAL_MACHINE, "A");
        EXPECT_GE(key, 2);
        EXPECT_EQ(0, Set(key, "y", "2")) << text;
        EXPECT_NE(std::string::npos, Values(key).find("y=2;")) << text;
    }
}

// A writer killed before it renamed its scratch file left it behind; the next writer takes
// it away, and nothing else of the folder.
TEST(Registry, AWriteTakesAwayTheScratchFileOfAWriterKilled)
{
    const std::string left = kFile + ".unsaved-Ab3xYz", other = kFile + ".backup1";
    wyntest::WriteFile(left, "half a file");
    wyntest::WriteFile(other, "the user's own");
    HKEY key = Open(HKEY_LOCAL_MACHINE, "Product");
    ASSERT_EQ(0, Set(key, "Name", "value"));
    EXPECT_EQ(wyntest::ListTree(wyntest::HostPath("/Library/Preferences")), "WYN.reg\nWYN.reg.backup1\n");
}

// A long series keeps its look-ups in step with the lines it changes: the same calls made
// one by one, each on the file read afresh, give the same answers, handles and file. Few
// names in both letter cases, keys of an older file without depths, keys made, deleted and
// made again, so that every look-up meets lines it inserted, moved or erased.
TEST(Registry, ASeriesAnswersAsTheSameCallsMadeOneByOne)
{
    const std::string start = "$ROOT$\r\n[A]\r\nv:root\r\n[b]\r\n$MACHINE$\r\n[A] #1\r\nv:1\r\nV:2\r\n[B] #2\r\n"
                              "w:x|y\r\n[Old]\r\nv:old\r\n[A]\r\n[b] #1\r\n";
    const char* keys[] = {"A", "a", "B", "b", "Old", "C"};
    const char* values[] = {"v", "V", "w", ""};
    auto run = [&](const WCHAR* base, const std::string& file, bool series) {
        wyntest::WriteFile(file, start);
        if (series) {
            EXPECT_EQ(0, WYNRegBeginChanges(base));
        }
        std::vector<HKEY> handles = {HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE, 12345};
        std::string said;
        uint32_t seed = 7;
        auto next = [&](size_t n) { return size_t((seed = seed * 1103515245u + 12345u) >> 16) % n; };
        for (int step = 0; step < 1500; ++step) {
            std::string path = keys[next(std::size(keys))];
            for (size_t more = next(3); more--;)
                path += std::string("\\") + keys[next(std::size(keys))];
            // Mostly a key opened lately; an older one may no longer name a key.
            const HKEY key = handles[next(4) ? handles.size() - 1 - next(std::min<size_t>(handles.size(), 3))
                                             : next(handles.size())];
            const char* value = values[next(std::size(values))];
            const std::string data = std::to_string(step);
            LONG rc = 0;
            switch (next(8)) {
            case 0:
            case 1: {
                HKEY opened = -1;
                rc = WYNRegOpenKeyEx(next(4) ? HKEY_LOCAL_MACHINE : HKEY_CLASSES_ROOT, path.c_str(), 0,
                                     next(2) ? 6 : 9, &opened, base);
                if (rc == 0)
                    handles.push_back(opened);
                said += std::to_string(opened) + " ";
                break;
            }
            case 2:
                rc = Set(key, value, data.c_str(), base);
                break;
            case 3:
                rc = WYNRegDeleteValue(key, value, base);
                break;
            case 4:
                rc = WYNRegSetPipeValueEx(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()), 0, base);
                break;
            case 5:
                rc = WYNRegDeletePipeValue(key, value, base, int(next(3)));
                break;
            case 6:
                rc = WYNRegDeleteKey(next(4) ? HKEY_LOCAL_MACHINE : key, path.c_str(), base);
                break;
            default:
                said += Values(key, base);
                break;
            }
            said += std::to_string(rc) + "\n";
        }
        if (series) {
            EXPECT_EQ(0, WYNRegEndChanges(true, base));
        }
        return said + wyntest::ReadFile(file);
    };
    const std::string oneByOne = run(u"One.reg", "/Library/Preferences/One.reg", false);
    EXPECT_EQ(oneByOne, run(u"Series.reg", "/Library/Preferences/Series.reg", true));
    EXPECT_NE(std::string::npos, oneByOne.find("] #3\r\n"));  // it went three keys deep
}

// A series holds what its lines say now, not every text a line had: one large value set over
// and over, or a pipe value grown element by element, leaves the heap near the line's size.
TEST(Registry, ASeriesHoldsItsLinesNotEveryTextTheyHad)
{
    const struct {
        const char* what;
        LONG (*change)(HKEY, const char*, DWORD, DWORD, const BYTE*, DWORD, const WCHAR*);
        std::string data;
        int times;
        size_t lineBytes;  // the value's line at the end
    } cases[] = {
        {"a 16 KB value set 1,000 times", WYNRegSetValueEx, std::string(16 << 10, 'x'), 1000, 2 + (16 << 10)},
        {"a pipe value grown by 2,000 elements", WYNRegSetPipeValueEx, "/Library/Item 0", 2000, 2 + 2000 * 15 + 1999},
    };
    HKEY key = Open(HKEY_LOCAL_MACHINE, "Product");
    for (const auto& c : cases) {
        ASSERT_EQ(0, WYNRegBeginChanges()) << c.what;
        const size_t before = HeapInUse();
        for (int i = 0; i < c.times; ++i)
            ASSERT_EQ(0, c.change(key, "V", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.data.c_str()), 0, nullptr));
        const size_t held = HeapInUse() - before;
        char name[4];
        std::vector<char> data(c.lineBytes + 1);
        const DWORD nameSize = sizeof name, dataSize = DWORD(data.size());
        ASSERT_EQ(0, WYNRegEnumValue(key, 0, name, &nameSize, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()),
                                     &dataSize));
        EXPECT_EQ(c.lineBytes, std::strlen(name) + 1 + std::strlen(data.data())) << c.what;
        ASSERT_EQ(0, WYNRegEndChanges(false));
        // Room for a line grown by appending, and for the few nodes around it.
        EXPECT_LT(held, 4 * c.lineBytes) << c.what;
    }
}
