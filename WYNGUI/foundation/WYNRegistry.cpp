#include "WYNRegistry.h"

#include "RegBaseFile.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr const char* kRoot = "$ROOT$";
constexpr const char* kMachine = "$MACHINE$";

bool BeginsKeyOrSection(const std::string& line) { return !line.empty() && (line[0] == '[' || line[0] == '$'); }

// The depth a key line records after its bracket, " #" and the depth in decimal (1 for a
// key right under a section); 0 for a line that records none.
int MarkedDepth(std::string_view line)
{
    size_t bracket = line.rfind(']');
    if (line.empty() || line[0] != '[' || bracket == std::string::npos || line.size() < bracket + 4 ||
        line.size() > bracket + 9 || line.compare(bracket + 1, 2, " #") != 0 || line[bracket + 3] == '0')
        return 0;
    int depth = 0;
    for (size_t i = bracket + 3; i < line.size(); ++i) {
        if (line[i] < '0' || line[i] > '9')
            return 0;
        depth = depth * 10 + (line[i] - '0');
    }
    return depth;
}

// What a line is looked up by: a section line ('$' first) by its text up to its last '$';
// a key line ('[' first, with a ']') by its name between '[' and its last ']' and its
// marked depth (0 for none); any other line with a ':' as a value, by the text before its
// first ':'. Other lines are never looked up by name.
struct LineName {
    enum Kind : int { Section, Key, Value, kKinds, None = kKinds } kind = None;
    int depth = 0;
    std::string_view name;

    bool operator==(const LineName& other) const
    {
        return kind == other.kind && depth == other.depth && name == other.name;
    }
    static LineName Of(std::string_view line)
    {
        LineName id;
        if (line.empty())
            return id;
        if (line[0] == '$')
            return {Section, 0, line.substr(0, line.rfind('$') + 1)};
        if (line[0] == '[') {
            const size_t bracket = line.rfind(']');
            if (bracket != std::string::npos)
                id = {Key, MarkedDepth(line), line.substr(1, bracket - 1)};
            return id;
        }
        const size_t colon = line.find(':');
        if (colon != std::string::npos)
            id = {Value, 0, line.substr(0, colon)};
        return id;
    }
    uint64_t Hash() const { return std::hash<std::string_view>()(name) ^ uint64_t(uint32_t(depth)) * 0x9E3779B97F4A7C15ull; }
};

// How a line ends a run of lines, by what is looked for after a key or section's line; a
// line ends it when its rank is no more than the depth of that key (0 for a section).
enum Rank : int {
    kRunRank,       // a key's own run: section lines 0, key lines their marked depth (0 for none)
    kOlderRank,     // the search for a key of an older file: section lines 0, marked key lines their depth
    kBoundaryRank,  // a key's values: every section and key line 0
    kRanks
};
constexpr int kNoRank = std::numeric_limits<int>::max();

// The base file as lines (each cut at its first CR or LF) with the byte offset just past
// each line as it stands on disk. Changed text is written back with CR LF after every
// line, and the offsets then follow that form.
//
// A key handle is found among 200,000 lines as often as a value is changed, so the lines
// live in a balanced tree (a treap over their order) whose nodes count their subtree's
// lines, bytes and least ranks: a line is reached by its index, by the offset it ends at,
// or as the next after an index that ends a run, in logarithmic time, and an insert or
// erase moves no other line. A line read is a span of the text as read; a line written
// since is a string of its own, let go when the line is replaced or erased, so a series of
// changes holds the text its lines say now, not every text they ever had. An index by name
// (LineName), one per kind made the first time a line of that kind is looked for, keeps
// each name's lines in file order; lines keep their order whatever is inserted or erased
// around them, so only the line changed is added to it or taken out.
class RegLines {
public:
    RegLines() = default;
    explicit RegLines(const std::string& text) : read_(text)
    {
        nodes_.reserve(size_t(std::count(text.begin(), text.end(), '\n')) + 2);
        std::vector<uint32_t> spine;
        for (size_t start = 0; start < text.size();) {
            const char* begin = text.data() + start;
            const void* newline = std::memchr(begin, '\n', text.size() - start);
            const size_t next = newline ? size_t(static_cast<const char*>(newline) - text.data()) + 1 : text.size();
            const void* cr = std::memchr(begin, '\r', next - start);
            const size_t end = cr ? size_t(static_cast<const char*>(cr) - text.data()) : newline ? next - 1 : next;
            const uint32_t id = NewNode(start, end - start, int64_t(next - start));
            // A treap from lines already in order: each line under the nearest one before it
            // of higher priority, taking as its left subtree the lines it displaces.
            uint32_t last = 0;
            while (!spine.empty() && nodes_[spine.back()].priority < nodes_[id].priority) {
                last = spine.back();
                spine.pop_back();
            }
            nodes_[id].left = last;
            if (!spine.empty())
                nodes_[spine.back()].right = id;
            spine.push_back(id);
            start = next;
        }
        root_ = spine.empty() ? 0 : spine.front();
        UpdateAll(root_);
    }

    size_t Size() const { return nodes_[root_].count; }
    bool IsChanged() const { return changed_; }
    // Valid until the next change.
    std::string_view Line(size_t at) const { return Text(NodeAt(at)); }

    // The offset just past a line.
    int64_t End(size_t at) const
    {
        int64_t end = 0;
        for (uint32_t t = root_; t;) {
            const Node& node = nodes_[t];
            const size_t left = nodes_[node.left].count;
            if (at < left) {
                t = node.left;
                continue;
            }
            end += nodes_[node.left].bytes + Own(node);
            if (at == left)
                break;
            at -= left + 1;
            t = node.right;
        }
        return end;
    }
    // The line that ends at an offset, -1 when none does.
    long EndingAt(int64_t offset) const
    {
        size_t before = 0;
        for (uint32_t t = root_; t;) {
            const Node& node = nodes_[t];
            const int64_t left = nodes_[node.left].bytes;
            if (offset <= left) {
                t = node.left;
                continue;
            }
            offset -= left;
            before += nodes_[node.left].count;
            if (offset <= Own(node))
                return offset == Own(node) ? long(before) : -1;
            offset -= Own(node);
            ++before;
            t = node.right;
        }
        return -1;
    }
    // The first line from an index whose rank is at most most; Size() when there is none.
    size_t Next(Rank rank, size_t from, int most) const
    {
        const size_t found = NextIn(root_, 0, from, rank, most);
        return found == kNone ? Size() : found;
    }
    // The first line of a name in [from, before), -1 when there is none.
    long Find(const LineName& name, size_t from, size_t before)
    {
        const Index& index = IndexOf(name.kind);
        auto list = index.find(name.Hash());
        if (list == index.end())
            return -1;
        auto it = std::lower_bound(list->second.begin(), list->second.end(), from,
                                   [this](uint32_t id, size_t at) { return Position(id) < at; });
        for (; it != list->second.end(); ++it) {
            const size_t at = Position(*it);
            if (at >= before)
                return -1;
            if (LineName::Of(Text(*it)) == name)  // not one of another name of the same hash
                return long(at);
        }
        return -1;
    }

    void Insert(size_t at, std::string line)
    {
        MarkChanged();
        const size_t length = line.size();
        const uint32_t id = NewNode(Keep(std::move(line)), length, 0);
        Update(id);
        uint32_t before = 0, after = 0;
        Split(root_, at, before, after);
        root_ = Merge(Merge(before, id), after);
        nodes_[root_].parent = 0;
        Enter(id, at, true);
    }
    void Erase(size_t at)
    {
        MarkChanged();
        const uint32_t id = NodeAt(at);
        Enter(id, at, false);
        uint32_t before = 0, rest = 0, one = 0, after = 0;
        Split(root_, at, before, rest);
        Split(rest, 1, one, after);
        root_ = Merge(before, after);
        nodes_[root_].parent = 0;
        Release(nodes_[id]);
        nodes_[id] = Node();
        free_.push_back(id);
    }
    void Replace(size_t at, std::string line)
    {
        MarkChanged();
        const uint32_t id = NodeAt(at);
        Enter(id, at, false);
        Node& node = nodes_[id];
        Release(node);
        node.length = line.size();
        node.at = Keep(std::move(line));
        node.rawLength = 0;
        for (uint32_t t = id; t; t = nodes_[t].parent)
            Update(t);
        Enter(id, at, true);
    }

    std::string Text() const
    {
        std::string text;
        text.reserve(size_t(nodes_[root_].bytes));
        EachInOrder([&](uint32_t t) { text.append(Text(t)).append("\r\n"); });
        return text;
    }
    // Calls each(line) for every line, first to last, without recursion.
    template <typename Each>
    void EachInOrder(Each each) const
    {
        std::vector<uint32_t> path;
        for (uint32_t t = root_; t || !path.empty();) {
            if (t) {
                path.push_back(t);
                t = nodes_[t].left;
                continue;
            }
            t = path.back();
            path.pop_back();
            each(t);
            t = nodes_[t].right;
        }
    }

private:
    static constexpr size_t kNone = size_t(-1);
    using Index = std::unordered_map<uint64_t, std::vector<uint32_t>>;

    // Node 0 stands for no node: it counts nothing and ranks past every depth.
    struct Node {
        size_t at = 0, length = 0;  // the line's span of read_, or its slot of written_ for a line written
        int64_t rawLength = 0;      // the line as read, its line end included; 0 for a line written
        int64_t bytes = 0;          // the subtree's, as offsets count them now
        uint32_t left = 0, right = 0, parent = 0;
        uint32_t priority = 0;
        uint32_t count = 0;
        int least[kRanks] = {kNoRank, kNoRank, kNoRank};
    };

    static void RanksOf(std::string_view line, int rank[kRanks])
    {
        const bool key = !line.empty() && line[0] == '[', section = !line.empty() && line[0] == '$';
        const int depth = key ? MarkedDepth(line) : 0;
        rank[kRunRank] = section ? 0 : key ? depth : kNoRank;
        rank[kOlderRank] = section ? 0 : key && depth ? depth : kNoRank;
        rank[kBoundaryRank] = section || key ? 0 : kNoRank;
    }
    static bool IsWritten(const Node& node) { return node.rawLength == 0; }
    std::string_view Text(uint32_t t) const
    {
        const Node& node = nodes_[t];
        if (IsWritten(node))
            return written_[node.at];
        return std::string_view(read_).substr(node.at, node.length);
    }
    // Keeps a line written in a free slot of written_, and answers that slot.
    size_t Keep(std::string line)
    {
        if (freeSlots_.empty()) {
            written_.push_back(std::move(line));
            return written_.size() - 1;
        }
        const size_t slot = freeSlots_.back();
        freeSlots_.pop_back();
        written_[slot] = std::move(line);
        return slot;
    }
    // Lets go of a line written, freeing its text and its slot.
    void Release(const Node& node)
    {
        if (!IsWritten(node))
            return;
        std::string().swap(written_[node.at]);
        freeSlots_.push_back(node.at);
    }

    uint32_t NewNode(size_t at, size_t length, int64_t rawLength)
    {
        uint32_t id;
        if (!free_.empty()) {
            id = free_.back();
            free_.pop_back();
        } else {
            id = uint32_t(nodes_.size());
            nodes_.emplace_back();
        }
        Node& node = nodes_[id];
        node.at = at;
        node.length = length;
        node.rawLength = rawLength;
        random_ = random_ * 6364136223846793005ull + 1442695040888963407ull;
        node.priority = uint32_t(random_ >> 32);
        return id;
    }
    // Offsets follow the lines as read until the first change, CR LF after every line from then on.
    int64_t Own(const Node& node) const { return changed_ ? int64_t(node.length + 2) : node.rawLength; }
    void MarkChanged()
    {
        if (!changed_) {
            changed_ = true;
            UpdateAll(root_);
        }
    }

    void Update(uint32_t t)
    {
        Node& node = nodes_[t];
        const Node& left = nodes_[node.left];
        const Node& right = nodes_[node.right];
        node.count = left.count + right.count + 1;
        node.bytes = left.bytes + right.bytes + Own(node);
        int rank[kRanks];
        RanksOf(Text(t), rank);
        for (int r = 0; r < kRanks; ++r)
            node.least[r] = std::min({left.least[r], right.least[r], rank[r]});
        if (node.left)
            nodes_[node.left].parent = t;
        if (node.right)
            nodes_[node.right].parent = t;
    }
    void UpdateAll(uint32_t t)
    {
        if (!t)
            return;
        UpdateAll(nodes_[t].left);
        UpdateAll(nodes_[t].right);
        Update(t);
    }
    // The first at lines of a subtree into one tree, the rest into another.
    void Split(uint32_t t, size_t at, uint32_t& before, uint32_t& after)
    {
        if (!t) {
            before = after = 0;
            return;
        }
        Node& node = nodes_[t];
        const size_t left = nodes_[node.left].count;
        if (at <= left) {
            Split(node.left, at, before, node.left);
            after = t;
        } else {
            Split(node.right, at - left - 1, node.right, after);
            before = t;
        }
        Update(t);
    }
    uint32_t Merge(uint32_t before, uint32_t after)
    {
        if (!before || !after)
            return before ? before : after;
        if (nodes_[before].priority > nodes_[after].priority) {
            const uint32_t right = Merge(nodes_[before].right, after);
            nodes_[before].right = right;
            Update(before);
            return before;
        }
        const uint32_t left = Merge(before, nodes_[after].left);
        nodes_[after].left = left;
        Update(after);
        return after;
    }
    uint32_t NodeAt(size_t at) const
    {
        uint32_t t = root_;
        while (t) {
            const size_t left = nodes_[nodes_[t].left].count;
            if (at == left)
                break;
            if (at < left) {
                t = nodes_[t].left;
            } else {
                at -= left + 1;
                t = nodes_[t].right;
            }
        }
        return t;
    }
    size_t Position(uint32_t t) const
    {
        size_t at = nodes_[nodes_[t].left].count;
        for (uint32_t parent = nodes_[t].parent; parent; t = parent, parent = nodes_[t].parent)
            if (nodes_[parent].right == t)
                at += nodes_[nodes_[parent].left].count + 1;
        return at;
    }
    size_t NextIn(uint32_t t, size_t first, size_t from, Rank rank, int most) const
    {
        if (!t || nodes_[t].least[rank] > most || first + nodes_[t].count <= from)
            return kNone;
        const size_t here = first + nodes_[nodes_[t].left].count;
        if (from < here) {
            const size_t found = NextIn(nodes_[t].left, first, from, rank, most);
            if (found != kNone)
                return found;
        }
        if (here >= from) {
            int ranks[kRanks];
            RanksOf(Text(t), ranks);
            if (ranks[rank] <= most)
                return here;
        }
        return NextIn(nodes_[t].right, here + 1, from, rank, most);
    }
    // The index of a kind, made from the lines in order the first time it is asked for.
    const Index& IndexOf(LineName::Kind kind)
    {
        if (!indexed_[kind]) {
            indexed_[kind] = true;
            EachInOrder([&](uint32_t t) {
                const LineName name = LineName::Of(Text(t));
                if (name.kind == kind)
                    index_[kind][name.Hash()].push_back(t);
            });
        }
        return index_[kind];
    }
    // Adds a line, now at an index, to the index of its name when that is made, or takes it out.
    void Enter(uint32_t id, size_t at, bool add)
    {
        const LineName name = LineName::Of(Text(id));
        if (name.kind == LineName::None || !indexed_[name.kind])
            return;
        Index& index = index_[name.kind];
        std::vector<uint32_t>& list = index[name.Hash()];
        auto it = std::lower_bound(list.begin(), list.end(), at,
                                   [this](uint32_t other, size_t where) { return Position(other) < where; });
        if (add)
            list.insert(it, id);
        else if (it != list.end() && *it == id)
            list.erase(it);
        if (list.empty())
            index.erase(name.Hash());
    }

    std::string read_;
    // Slot 0, like node 0, is no line: the empty text of node 0.
    std::vector<std::string> written_ = std::vector<std::string>(1);
    std::vector<size_t> freeSlots_;
    std::vector<Node> nodes_ = std::vector<Node>(1);
    std::vector<uint32_t> free_;
    uint32_t root_ = 0;
    uint64_t random_ = 0x2545F4914F6CDD1Dull;
    bool changed_ = false;
    Index index_[LineName::kKinds];
    bool indexed_[LineName::kKinds] = {};
};

std::string KeyLine(const std::string& name, int depth) { return "[" + name + "] #" + std::to_string(depth); }

bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

bool ValidKeyName(const std::string& name)
{
    return !name.empty() && name.find_first_of("[]$\r\n") == std::string::npos;
}

bool ValidValueName(const std::string& name)
{
    return name.find_first_of(":\r\n") == std::string::npos && !BeginsKeyOrSection(name);
}

// The key handles given out and not closed yet, per base name, each with the key line it
// was given for and the depth it was found at (a line without a mark does not record it).
// A handle nobody was given, one closed as often as it was opened, or one whose line no
// longer ends at it (the file changed in front of it) names no key, so a write through it
// is refused instead of landing under whatever key lies there.
class IssuedHandles {
public:
    static IssuedHandles& Get()
    {
        static IssuedHandles handles;
        return handles;
    }
    static std::u16string BaseKey(const WCHAR* baseName)
    {
        return baseName && baseName[0] ? std::u16string(baseName) : std::u16string(u"WYN.reg");
    }
    void Issue(const std::u16string& base, HKEY key, const std::string& line, int depth)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Entry& entry = open_[{base, key}];
        if (entry.line != line)
            entry = Entry{line, depth, 0};
        ++entry.opens;
    }
    bool Close(const std::u16string& base, HKEY key)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = open_.find({base, key});
        if (it == open_.end())
            return false;
        if (--it->second.opens == 0)
            open_.erase(it);
        return true;
    }
    bool Holds(const std::u16string& base, HKEY key, const std::string& line, int& depth) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = open_.find({base, key});
        if (it == open_.end() || it->second.line != line)
            return false;
        depth = it->second.depth;
        return true;
    }
    void Forget(const std::u16string& base)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = open_.begin(); it != open_.end();)
            it = it->first.first == base ? open_.erase(it) : std::next(it);
    }

private:
    struct Entry {
        std::string line;
        int depth = 0;
        int opens = 0;
    };
    mutable std::mutex mutex_;
    std::map<std::pair<std::u16string, HKEY>, Entry> open_;
};

// Where a key or section's own lines begin (just past its line), how deep it lies (0 for a
// section), and whether its line records that depth.
struct Parent {
    size_t start = 0;
    int depth = 0;
    bool marked = false;
};

// The parent a handle names; false for a key handle not open on this base file. A missing
// section line is added at the end of the file when something is to be made in it (make),
// so offsets already handed out stay valid; a look-up in a missing section finds nothing,
// and leaves the file as it is, so that it never waits for the writers' lock.
bool Locate(RegLines& reg, HKEY handle, const std::u16string& base, Parent& parent, bool make)
{
    if (handle == HKEY_CLASSES_ROOT || handle == HKEY_LOCAL_MACHINE) {
        const char* section = handle == HKEY_CLASSES_ROOT ? kRoot : kMachine;
        const long line = reg.Find({LineName::Section, 0, section}, 0, reg.Size());
        if (line >= 0) {
            parent = Parent{size_t(line) + 1, 0, false};
            return true;
        }
        if (!make)
            return false;
        if (reg.Size() == 0)
            reg.Insert(0, kRoot), reg.Insert(1, kMachine);
        else
            reg.Insert(reg.Size(), section);
        return Locate(reg, handle, base, parent, make);
    }
    const long line = reg.EndingAt(handle);
    int depth = 0;
    if (line < 0 || !IssuedHandles::Get().Holds(base, handle, std::string(reg.Line(size_t(line))), depth))
        return false;
    const int marked = MarkedDepth(reg.Line(size_t(line)));
    parent = Parent{size_t(line) + 1, marked ? marked : depth, marked != 0};
    return true;
}

// The index of the first line after a handle, -1 for a key handle not open on this base
// file (or a section missing, unless made).
long StartOf(RegLines& reg, HKEY handle, const std::u16string& base, bool make)
{
    Parent parent;
    return Locate(reg, handle, base, parent, make) ? long(parent.start) : -1;
}

// The end of a key's values: the next key or section line.
size_t ValuesEnd(const RegLines& reg, size_t start) { return reg.Next(kBoundaryRank, start, 0); }

// The line of a key's value of that exact name, -1 when it has none.
long FindValue(RegLines& reg, size_t start, const std::string& name)
{
    return reg.Find({LineName::Value, 0, name}, start, ValuesEnd(reg, start));
}

// Where a parent's own run ends: at the next section line, key line without a mark, or
// key line marked no deeper than the parent. A marked key's subtree is this run whole.
size_t OwnRunEnd(const RegLines& reg, const Parent& parent) { return reg.Next(kRunRank, parent.start, parent.depth); }

// The line of a child key: a line marked one deeper in the parent's own run; then, for a
// section or a key without a mark, the first key line without a mark from there on, up to
// the next section line or key marked no deeper than the parent. -1 when there is none.
long FindChild(RegLines& reg, const Parent& parent, size_t runEnd, const std::string& name)
{
    const long marked = reg.Find({LineName::Key, parent.depth + 1, name}, parent.start, runEnd);
    if (marked >= 0 || parent.marked)
        return marked;
    return reg.Find({LineName::Key, 0, name}, runEnd, reg.Next(kOlderRank, runEnd, parent.depth));
}

// Finds or makes the key line of a name under a parent, which then becomes that key. A new
// key closes its parent's own run, behind every older sibling and its subtree.
bool OpenOneKey(RegLines& reg, Parent& parent, const std::string& name, bool create)
{
    const size_t runEnd = OwnRunEnd(reg, parent);
    long line = FindChild(reg, parent, runEnd, name);
    if (line < 0) {
        if (!create)
            return false;
        line = long(runEnd);
        reg.Insert(runEnd, KeyLine(name, parent.depth + 1));
    }
    parent = Parent{size_t(line) + 1, parent.depth + 1, MarkedDepth(reg.Line(size_t(line))) != 0};
    return true;
}

// The series of changes this process holds, per base name: the writable use of the file,
// which keeps the writers' lock, and its lines as the changes so far make them, read once
// (a large file is not read again for every change).
class HeldChanges {
public:
    struct Held {
        std::unique_ptr<RegBaseFile> file;
        RegLines reg;
    };
    static HeldChanges& Get()
    {
        static HeldChanges changes;
        return changes;
    }
    std::mutex mutex;
    std::map<std::u16string, Held> held;
};

// Runs an operation on the base file's lines. Within a series of changes it runs on the
// lines held. Otherwise a look-up runs on a read-only use first and goes through the
// writable (locked) path only when the file must change, where it runs again on the text
// read under the lock.
LONG WithRegistry(const WCHAR* baseName, bool readFirst, const std::function<LONG(RegLines&)>& op)
{
    {
        HeldChanges& changes = HeldChanges::Get();
        std::lock_guard<std::mutex> lock(changes.mutex);
        auto held = changes.held.find(IssuedHandles::BaseKey(baseName));
        if (held != changes.held.end())
            return op(held->second.reg);
    }
    RegBaseFile file(baseName);
    if (readFirst) {
        if (!file.OpenRegBase(true))
            return -1;
        RegLines reg(file.Text());
        LONG result = op(reg);
        file.CloseRegBase();
        if (!reg.IsChanged())
            return result;
    }
    if (!file.OpenRegBase(false))
        return -1;
    RegLines reg(file.Text());
    LONG result = op(reg);
    if (reg.IsChanged())
        file.SetText(reg.Text());
    return file.CloseRegBase() ? result : -1;
}

std::string DataText(const BYTE* data, DWORD length)
{
    if (!data)
        return std::string();
    const char* text = reinterpret_cast<const char*>(data);
    return std::string(text, length > 0 ? strnlen(text, length) : std::strlen(text));
}

void CopyBounded(std::string_view text, char* out, const DWORD* size)
{
    if (!out || !size || *size == 0)
        return;
    size_t n = std::min<size_t>(text.size(), *size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

enum class ValueEdit { Set, AppendPipe, Delete, DeletePipe };

LONG EditValue(HKEY key, const char* name, const std::string& data, ValueEdit edit, int index,
               const WCHAR* baseName)
{
    if (!name || !ValidValueName(name) || HasLineBreak(data))
        return -1;
    std::string valueName = name;
    const std::u16string base = IssuedHandles::BaseKey(baseName);
    const bool adds = edit == ValueEdit::Set || edit == ValueEdit::AppendPipe;
    return WithRegistry(baseName, false, [&](RegLines& reg) -> LONG {
        long start = StartOf(reg, key, base, adds);
        // Nothing is deleted from a section the file does not have.
        const bool section = key == HKEY_CLASSES_ROOT || key == HKEY_LOCAL_MACHINE;
        if (start < 0)
            return section && !adds ? 0 : -1;
        long found = FindValue(reg, size_t(start), valueName);
        switch (edit) {
        case ValueEdit::Set:
        case ValueEdit::AppendPipe:
            if (found < 0)
                reg.Insert(ValuesEnd(reg, size_t(start)), valueName + ":" + data);
            else if (edit == ValueEdit::Set)
                reg.Replace(size_t(found), valueName + ":" + data);
            else
                reg.Replace(size_t(found), std::string(reg.Line(size_t(found))) + "|" + data);
            return 0;
        // Deleting what is not there leaves the file as it is and is no failure.
        case ValueEdit::Delete:
            if (found >= 0)
                reg.Erase(size_t(found));
            return 0;
        case ValueEdit::DeletePipe: {
            if (found < 0 || index < 0)
                return 0;
            std::vector<std::string> items;
            const std::string line(reg.Line(size_t(found)));
            for (size_t from = valueName.size() + 1;;) {
                size_t bar = line.find('|', from);
                items.push_back(line.substr(from, bar - from));
                if (bar == std::string::npos)
                    break;
                from = bar + 1;
            }
            if (size_t(index) >= items.size())
                return 0;
            items.erase(items.begin() + index);
            if (items.empty()) {
                reg.Erase(size_t(found));
                return 0;
            }
            std::string joined = valueName + ":";
            for (size_t i = 0; i < items.size(); ++i)
                joined += (i ? "|" : "") + items[i];
            reg.Replace(size_t(found), joined);
            return 0;
        }
        }
        return -1;
    });
}

// The key names of a path, '\\' between them; false for no name or one that is not valid.
bool SplitKeyPath(const char* subKey, std::vector<std::string>& path)
{
    if (!subKey)
        return false;
    std::string text = subKey;
    for (size_t from = 0; from <= text.size();) {
        size_t slash = std::min(text.find('\\', from), text.size());
        if (slash > from)
            path.push_back(text.substr(from, slash - from));
        from = slash + 1;
    }
    for (const std::string& name : path)
        if (!ValidKeyName(name))
            return false;
    return !path.empty();
}

}  // namespace

LONG WYNRegOpenKeyEx(HKEY parent, const char* subKey, DWORD, DWORD access, HKEY* result,
                     const WCHAR* baseName)
{
    std::vector<std::string> path;
    if (!result || !SplitKeyPath(subKey, path))
        return -1;
    bool create = (access & WYN_KEY_CREATE) != 0;
    const std::u16string base = IssuedHandles::BaseKey(baseName);
    HKEY found = parent;
    std::string line;
    int depth = 0;
    LONG rc = WithRegistry(baseName, true, [&](RegLines& reg) -> LONG {
        // The parent must be open; the keys met on the way down are found here.
        Parent at;
        if (!Locate(reg, parent, base, at, create))
            return -1;
        for (const std::string& name : path)
            if (!OpenOneKey(reg, at, name, create))
                return -1;
        found = reg.End(at.start - 1);
        line = reg.Line(at.start - 1);
        depth = at.depth;
        return 0;
    });
    if (rc == 0) {
        IssuedHandles::Get().Issue(base, found, line, depth);
        *result = found;
    }
    return rc;
}

LONG WYNRegCloseKey(HKEY key, const WCHAR* baseName)
{
    if (key == HKEY_CLASSES_ROOT || key == HKEY_LOCAL_MACHINE)
        return 0;
    return IssuedHandles::Get().Close(IssuedHandles::BaseKey(baseName), key) ? 0 : -1;
}

LONG WYNRegEnumValue(HKEY key, DWORD index, char* name, const DWORD* nameSize, DWORD*, DWORD*,
                     BYTE* data, const DWORD* dataSize, const WCHAR* baseName)
{
    const std::u16string base = IssuedHandles::BaseKey(baseName);
    return WithRegistry(baseName, true, [&](RegLines& reg) -> LONG {
        long start = StartOf(reg, key, base, false);
        if (start < 0)
            return -1;
        size_t line = size_t(start) + index;
        if (line >= ValuesEnd(reg, size_t(start)))
            return -1;
        const std::string_view text = reg.Line(line);
        size_t colon = text.find(':');
        if (colon == std::string::npos)
            return -1;
        CopyBounded(text.substr(0, colon), name, nameSize);
        CopyBounded(text.substr(colon + 1), reinterpret_cast<char*>(data), dataSize);
        return 0;
    });
}

LONG WYNRegSetValueEx(HKEY key, const char* name, DWORD, DWORD, const BYTE* data, DWORD length,
                      const WCHAR* baseName)
{
    return EditValue(key, name, DataText(data, length), ValueEdit::Set, 0, baseName);
}

LONG WYNRegDeleteValue(HKEY key, const char* name, const WCHAR* baseName)
{
    return EditValue(key, name, std::string(), ValueEdit::Delete, 0, baseName);
}

LONG WYNRegSetPipeValueEx(HKEY key, const char* name, DWORD, DWORD, const BYTE* data, DWORD length,
                          const WCHAR* baseName)
{
    return EditValue(key, name, DataText(data, length), ValueEdit::AppendPipe, 0, baseName);
}

LONG WYNRegDeletePipeValue(HKEY key, const char* name, const WCHAR* baseName, int index)
{
    return EditValue(key, name, std::string(), ValueEdit::DeletePipe, index, baseName);
}

LONG WYNDeleteRegBase(const WCHAR* baseName)
{
    RegBaseFile file(baseName);
    IssuedHandles::Get().Forget(IssuedHandles::BaseKey(baseName));
    return file.DeleteRegBase() ? 0 : -1;
}

LONG WYNRegDeleteKey(HKEY parent, const char* subKey, const WCHAR* baseName)
{
    std::vector<std::string> path;
    if (!SplitKeyPath(subKey, path))
        return -1;
    const std::u16string base = IssuedHandles::BaseKey(baseName);
    return WithRegistry(baseName, true, [&](RegLines& reg) -> LONG {
        Parent at;
        if (!Locate(reg, parent, base, at, false))
            return -1;
        for (const std::string& name : path)
            if (!OpenOneKey(reg, at, name, false))
                return -1;
        // Only a marked key's run tells its children from the keys after it.
        const size_t end = OwnRunEnd(reg, at);
        if (!at.marked || ValuesEnd(reg, at.start) < end)
            return -1;
        for (size_t line = end; line-- > at.start - 1;)
            reg.Erase(line);
        return 0;
    });
}

LONG WYNRegBeginChanges(const WCHAR* baseName, FolderLock::Stops stops)
{
    const std::u16string base = IssuedHandles::BaseKey(baseName);
    HeldChanges& changes = HeldChanges::Get();
    {
        std::lock_guard<std::mutex> lock(changes.mutex);
        if (changes.held.count(base))
            return -1;
    }
    auto file = std::make_unique<RegBaseFile>(baseName);
    if (!file->OpenRegBase(false, stops))
        return -1;
    RegLines reg(file->Text());
    std::lock_guard<std::mutex> lock(changes.mutex);
    return changes.held.emplace(base, HeldChanges::Held{std::move(file), std::move(reg)}).second ? 0 : -1;
}

LONG WYNRegEndChanges(bool commit, const WCHAR* baseName, int64_t* textBytes)
{
    if (textBytes)
        *textBytes = 0;
    HeldChanges::Held held;
    {
        HeldChanges& changes = HeldChanges::Get();
        std::lock_guard<std::mutex> lock(changes.mutex);
        auto it = changes.held.find(IssuedHandles::BaseKey(baseName));
        if (it == changes.held.end())
            return -1;
        held = std::move(it->second);
        changes.held.erase(it);
    }
    if (commit && held.reg.IsChanged()) {
        std::string text = held.reg.Text();
        if (text != held.file->Text()) {
            if (textBytes)
                *textBytes = int64_t(text.size());
            held.file->SetText(std::move(text));
        }
    }
    return held.file->CloseRegBase() ? 0 : -1;
}
