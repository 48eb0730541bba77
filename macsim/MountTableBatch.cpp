// A batch of counted changes (MountTable::Batch): the room they take and give back is
// counted in this process and written to the table at the batch's bounds, not at each
// change.
#include "MountTableFile.h"

#include "MacsimRoot.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cerrno>
#include <functional>
#include <new>
#include <pthread.h>
#include <unistd.h>

namespace macsim {
namespace mounts {

namespace {

// What a batch may hold of a volume's room that the table counts as taken: room it took
// ahead, and room it gave back. Past it, the room goes to the table.
constexpr SInt64 kBatchSlack = SInt64(16) << 20;

// Whether two stats name one version of a file.
bool SameVersion(const struct stat& a, const struct stat& b)
{
    return a.st_ino == b.st_ino && a.st_dev == b.st_dev && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

struct Batch {
    std::mutex mutex;
    pid_t pid = 0;  // a child made by fork has no batch open
    int depth = 0;
    std::string root;
    // The mounted volumes as last read, and the versions of the table and of the volumes'
    // folder they were read from.
    std::vector<MountedVolume> volumes;
    bool read = false;
    struct stat table = {}, folder = {};
    std::map<std::string, BatchHold::Owed> owed;  // by mount point

    bool Open() const { return depth > 0 && pid == ::getpid(); }
    // Whether what it owes is this process's, in the current root.
    bool Mine() const { return pid == ::getpid() && root == Root(); }
    bool Owes() const
    {
        return std::any_of(owed.begin(), owed.end(), [](const auto& o) { return o.second.given || o.second.reserved; });
    }
    // The versions of the table and of the volumes' folder now.
    void Versions(struct stat& tableNow, struct stat& folderNow) const
    {
        tableNow = folderNow = {};
        ::stat((root + "/.macsim-mounts").c_str(), &tableNow);
        ::stat((root + kVolumes).c_str(), &folderNow);
    }
    // The volumes read from table lines; what the batch owes a volume no longer counted
    // is no longer owed.
    void Remember(const std::vector<MountedVolume>& lines)
    {
        volumes = Collect(lines);
        for (auto o = owed.begin(); o != owed.end();) {
            const bool counted = std::any_of(volumes.begin(), volumes.end(), [&](const MountedVolume& v) {
                return v.mountPoint == o->first && v.capacity >= 0;
            });
            o = counted ? std::next(o) : owed.erase(o);
        }
        Versions(table, folder);
        read = true;
    }
    // Reads the volumes again when the table or the volumes' folder changed.
    void Refresh()
    {
        if (root != Root()) {
            root = Root();
            owed.clear();
            read = false;
        }
        struct stat tableNow, folderNow;
        Versions(tableNow, folderNow);
        if (read && SameVersion(tableNow, table) && SameVersion(folderNow, folder))
            return;
        LockedTable lines(false);
        Remember(lines.lines);
    }
    // Visits the table under its lock: change folds what the batch owes into its lines,
    // which are saved. An errno value, 0 on success (nothing changed on failure).
    template <typename Change>
    int Visit(Change change)
    {
        LockedTable t(true);
        if (t.error())
            return t.error();
        Remember(t.lines);
        const auto before = owed;
        for (auto& o : owed) {
            const auto volume = std::find_if(volumes.begin(), volumes.end(),
                                             [&](const MountedVolume& v) { return v.mountPoint == o.first; });
            change(t.lines[LineForVolume(t.lines, *volume)], o.first, o.second);
        }
        t.Counting();
        if (int err = t.Save()) {
            owed = before;
            return err;
        }
        Versions(table, folder);
        return 0;
    }
    // Everything owed goes to the table.
    int Flush()
    {
        return Visit([](MountedVolume& line, const std::string&, BatchHold::Owed& o) {
            TakeRoom(line, -SaturatedAdd(o.given, o.reserved));
            o = {};
        });
    }
};

Batch& ThisBatch()
{
    static Batch* batch = new Batch;  // kept for the process's life: threads may outlive main
    return *batch;
}

}  // namespace

namespace {

std::mutex gFileLocks[64];

// A name's lock: a companion's is its item's.
size_t LockOf(std::string_view name)
{
    constexpr std::string_view kCompanion = ".~side~.";
    if (name.substr(0, kCompanion.size()) == kCompanion)
        name.remove_prefix(kCompanion.size());
    return std::hash<std::string_view>()(name) % (sizeof gFileLocks / sizeof gFileLocks[0]);
}

}  // namespace

Guard::Guard(std::initializer_list<std::string_view> names)
{
    for (std::string_view name : names)
        held_.push_back(LockOf(name));
    std::sort(held_.begin(), held_.end());
    held_.erase(std::unique(held_.begin(), held_.end()), held_.end());
    for (size_t lock : held_)
        gFileLocks[lock].lock();
}

Guard::~Guard()
{
    for (auto lock = held_.rbegin(); lock != held_.rend(); ++lock)
        gFileLocks[*lock].unlock();
}

namespace {

// The changes under way in this process, and the measures waiting for them to end.
struct Changes {
    std::atomic<int> making{0}, measuring{0};
    std::mutex mutex;
    std::condition_variable changed;
};

Changes& ThisProcessChanges()
{
    // Kept for the process's life, as the batch; a child made by fork starts with none
    // under way, whatever the parent's other threads were doing (its lock made anew, as
    // one of them may have held it).
    static Changes* const changes = [] {
        ::pthread_atfork(nullptr, nullptr, [] {
            Changes& c = ThisProcessChanges();
            c.making = 0;
            c.measuring = 0;
            new (&c.mutex) std::mutex;
            new (&c.changed) std::condition_variable;
        });
        return new Changes;
    }();
    return *changes;
}

thread_local int tNestedChanges = 0;

}  // namespace

ChangeUnderWay::ChangeUnderWay()
{
    if (tNestedChanges++ > 0)
        return;
    Changes& c = ThisProcessChanges();
    for (;;) {
        c.making.fetch_add(1);
        if (c.measuring.load() == 0)
            return;
        // A measure waits: it goes first.
        if (c.making.fetch_sub(1) == 1) {
            std::lock_guard<std::mutex> hold(c.mutex);
            c.changed.notify_all();
        }
        std::unique_lock<std::mutex> hold(c.mutex);
        c.changed.wait(hold, [&c] { return c.measuring.load() == 0; });
    }
}

ChangeUnderWay::~ChangeUnderWay()
{
    if (--tNestedChanges > 0)
        return;
    Changes& c = ThisProcessChanges();
    if (c.making.fetch_sub(1) == 1 && c.measuring.load() > 0) {
        std::lock_guard<std::mutex> hold(c.mutex);
        c.changed.notify_all();
    }
}

NoChangeUnderWay::NoChangeUnderWay()
{
    Changes& c = ThisProcessChanges();
    c.measuring.fetch_add(1);
    std::unique_lock<std::mutex> hold(c.mutex);
    c.changed.wait(hold, [&c] { return c.making.load() == 0; });
}

NoChangeUnderWay::~NoChangeUnderWay()
{
    Changes& c = ThisProcessChanges();
    c.measuring.fetch_sub(1);
    std::lock_guard<std::mutex> hold(c.mutex);
    c.changed.notify_all();
}

BatchHold::BatchHold() : lock_(ThisBatch().mutex) {}

BatchHold::~BatchHold()
{
    if (folding_)
        ThisBatch().owed = folded_;
}

bool BatchHold::Open() const { return ThisBatch().Open(); }

std::vector<MountedVolume> BatchHold::Volumes()
{
    Batch& batch = ThisBatch();
    batch.Refresh();
    std::vector<MountedVolume> volumes = batch.volumes;
    for (MountedVolume& v : volumes)
        if (v.capacity >= 0)
            v.freeBytes = batch.owed[v.mountPoint].reserved;
    return volumes;
}

int BatchHold::Reserve(const std::string& mountPoint, SInt64 total)
{
    Batch& batch = ThisBatch();
    batch.owed[mountPoint];
    return batch.Visit([&](MountedVolume& line, const std::string& at, Owed& o) {
        TakeRoom(line, -o.given);
        o.given = 0;
        if (at != mountPoint)
            return;
        // Beyond what the change needs, room for the next ones, while the volume keeps
        // that much more for everyone else.
        const SInt64 need = SaturatedSub(total, o.reserved);
        const SInt64 free = std::max<SInt64>(0, line.freeBytes);
        const SInt64 taken = need <= free ? SaturatedAdd(need, std::clamp<SInt64>(free - need - kBatchSlack, 0, kBatchSlack))
                                          : free;
        TakeRoom(line, taken);
        o.reserved = SaturatedAdd(o.reserved, taken);
    });
}

void BatchHold::Take(const std::string& mountPoint, SInt64 bytes, bool undo)
{
    Owed& o = ThisBatch().owed[mountPoint];
    if (bytes > 0)
        o.reserved = undo ? SaturatedAdd(o.reserved, bytes) : SaturatedSub(o.reserved, bytes);
    else
        o.given = undo ? SaturatedAdd(o.given, bytes) : SaturatedSub(o.given, bytes);
}

int BatchHold::Counting()
{
    if (CountingHere())
        return 0;
    LockedTable t(true);
    if (!t.error())
        t.Counting();
    return t.error();
}

void BatchHold::Settle()
{
    Batch& batch = ThisBatch();
    const bool over = std::any_of(batch.owed.begin(), batch.owed.end(), [](const auto& o) {
        return o.second.given >= kBatchSlack || o.second.reserved > kBatchSlack;
    });
    if (over)
        batch.Visit([](MountedVolume& line, const std::string&, Owed& o) {
            const SInt64 kept = std::min(o.reserved, kBatchSlack);
            TakeRoom(line, -SaturatedAdd(o.given, o.reserved - kept));
            o = {0, kept};
        });  // failing, it stays owed
}

void BatchHold::FoldInto(std::vector<MountedVolume>& lines)
{
    Batch& batch = ThisBatch();
    if (!batch.Mine() || !batch.Owes())
        return;
    folded_ = batch.owed;
    folding_ = true;
    const std::vector<MountedVolume> volumes = Collect(lines);
    for (auto& o : batch.owed)
        for (const MountedVolume& v : volumes)
            if (v.mountPoint == o.first && v.capacity >= 0)
                TakeRoom(lines[LineForVolume(lines, v)], -SaturatedAdd(o.second.given, o.second.reserved));
    batch.owed.clear();
}

void BatchHold::AddTo(std::vector<MountedVolume>& volumes) const
{
    const Batch& batch = ThisBatch();
    if (!batch.Mine())
        return;
    for (MountedVolume& v : volumes) {
        const auto o = batch.owed.find(v.mountPoint);
        if (v.capacity >= 0 && o != batch.owed.end())
            v.freeBytes = std::min(v.capacity, SaturatedAdd(v.freeBytes, SaturatedAdd(o->second.given, o->second.reserved)));
    }
}

}  // namespace mounts

MountTable::Batch::Batch()
{
    mounts::Batch& batch = mounts::ThisBatch();
    std::lock_guard<std::mutex> hold(batch.mutex);
    if (batch.pid != ::getpid()) {
        batch.pid = ::getpid();
        batch.depth = 0;
        batch.owed.clear();
        batch.read = false;
    }
    ++batch.depth;
}

MountTable::Batch::~Batch()
{
    mounts::Batch& batch = mounts::ThisBatch();
    std::lock_guard<std::mutex> hold(batch.mutex);
    if (batch.pid != ::getpid() || --batch.depth > 0 || !batch.Owes())
        return;
    batch.Flush();  // failing, what it owes goes to the table at the next batch's end
}

}  // namespace macsim
