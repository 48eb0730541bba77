#include "WYNRegistry.h"

#include "RegBaseFile.h"

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kRoot = "$ROOT$";
constexpr const char* kMachine = "$MACHINE$";

// The base file as lines (each cut at its first CR or LF) with the byte offset just past
// each line as it stands on disk. Changed text is written back with CR LF after every
// line, and the offsets then follow that form.
struct RegLines {
    std::vector<std::string> lines;
    std::vector<int64_t> ends;
    bool changed = false;

    RegLines() = default;
    explicit RegLines(const std::string& text)
    {
        size_t start = 0;
        while (start < text.size()) {
            size_t newline = text.find('\n', start);
            size_t next = newline == std::string::npos ? text.size() : newline + 1;
            std::string line = text.substr(start, next - start);
            line.resize(std::min(line.find_first_of("\r\n"), line.size()));
            lines.push_back(std::move(line));
            ends.push_back(int64_t(next));
            start = next;
        }
    }
    std::string Text() const
    {
        std::string text;
        text.reserve(size_t(ends.empty() ? 0 : ends.back()) + 2 * lines.size());
        for (const std::string& line : lines)
            text.append(line).append("\r\n");
        return text;
    }
    void Insert(size_t at, std::string line)
    {
        lines.insert(lines.begin() + long(at), std::move(line));
        Changed();
    }
    void Erase(size_t at)
    {
        lines.erase(lines.begin() + long(at));
        Changed();
    }
    void Replace(size_t at, std::string line)
    {
        lines[at] = std::move(line);
        Changed();
    }
    void Changed()
    {
        changed = true;
        ends.resize(lines.size());
        int64_t offset = 0;
        for (size_t i = 0; i < lines.size(); ++i)
            ends[i] = offset += int64_t(lines[i].size() + 2);
    }
};

bool IsSectionLine(const std::string& line, const char* section)
{
    size_t dollar = line.rfind('$');
    return dollar != std::string::npos && line.compare(0, dollar + 1, section) == 0;
}

bool IsKeyLine(const std::string& line, const std::string& name)
{
    size_t bracket = line.rfind(']');
    return bracket != std::string::npos && line.compare(0, bracket + 1, "[" + name + "]") == 0;
}

bool BeginsKeyOrSection(const std::string& line) { return !line.empty() && (line[0] == '[' || line[0] == '$'); }

// The depth a key line records after its bracket, " #" and the depth in decimal (1 for a
// key right under a section); 0 for a line that records none.
int MarkedDepth(const std::string& line)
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

// The line a handle ends, -1 when none does.
long LineEndingAt(const RegLines& reg, HKEY handle)
{
    for (size_t i = 0; i < reg.ends.size(); ++i)
        if (reg.ends[i] == handle)
            return long(i);
    return -1;
}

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
        for (size_t i = 0; i < reg.lines.size(); ++i)
            if (IsSectionLine(reg.lines[i], section)) {
                parent = Parent{i + 1, 0, false};
                return true;
            }
        if (!make)
            return false;
        if (reg.lines.empty())
            reg.Insert(0, kRoot), reg.Insert(1, kMachine);
        else
            reg.Insert(reg.lines.size(), section);
        return Locate(reg, handle, base, parent, make);
    }
    long line = LineEndingAt(reg, handle);
    int depth = 0;
    if (line < 0 || !IssuedHandles::Get().Holds(base, handle, reg.lines[size_t(line)], depth))
        return false;
    const int marked = MarkedDepth(reg.lines[size_t(line)]);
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
size_t ValuesEnd(const RegLines& reg, size_t start)
{
    while (start < reg.lines.size() && !BeginsKeyOrSection(reg.lines[start]))
        ++start;
    return start;
}

long FindValue(const RegLines& reg, size_t start, const std::string& name)
{
    size_t end = ValuesEnd(reg, start);
    for (size_t i = start; i < end; ++i) {
        size_t colon = reg.lines[i].find(':');
        if (colon != std::string::npos && reg.lines[i].compare(0, colon, name) == 0 && colon == name.size())
            return long(i);
    }
    return -1;
}

// Where a parent's own run ends: at the next section line, key line without a mark, or
// key line marked no deeper than the parent. A marked key's subtree is this run whole.
size_t OwnRunEnd(const RegLines& reg, const Parent& parent)
{
    for (size_t i = parent.start; i < reg.lines.size(); ++i) {
        const std::string& line = reg.lines[i];
        if (line.empty() || (line[0] != '[' && line[0] != '$'))
            continue;
        const int depth = MarkedDepth(line);
        if (line[0] == '$' || depth == 0 || depth <= parent.depth)
            return i;
    }
    return reg.lines.size();
}

// The line of a child key: a line marked one deeper in the parent's own run; then, for a
// section or a key without a mark, the first key line without a mark from there on, up to
// the next section line or key marked no deeper than the parent. -1 when there is none.
long FindChild(const RegLines& reg, const Parent& parent, size_t runEnd, const std::string& name)
{
    for (size_t i = parent.start; i < runEnd; ++i)
        if (MarkedDepth(reg.lines[i]) == parent.depth + 1 && IsKeyLine(reg.lines[i], name))
            return long(i);
    if (parent.marked)
        return -1;
    for (size_t i = runEnd; i < reg.lines.size() && reg.lines[i][0] != '$'; ++i) {
        if (reg.lines[i][0] != '[')
            continue;
        const int depth = MarkedDepth(reg.lines[i]);
        if (depth != 0 && depth <= parent.depth)
            break;
        if (depth == 0 && IsKeyLine(reg.lines[i], name))
            return long(i);
    }
    return -1;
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
    parent = Parent{size_t(line) + 1, parent.depth + 1, MarkedDepth(reg.lines[size_t(line)]) != 0};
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
        if (!reg.changed)
            return result;
    }
    if (!file.OpenRegBase(false))
        return -1;
    RegLines reg(file.Text());
    LONG result = op(reg);
    if (reg.changed)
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

void CopyBounded(const std::string& text, char* out, const DWORD* size)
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
                reg.Replace(size_t(found), reg.lines[size_t(found)] + "|" + data);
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
            const std::string& line = reg.lines[size_t(found)];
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
        found = reg.ends[at.start - 1];
        line = reg.lines[at.start - 1];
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
        const std::string& text = reg.lines[line];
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
    if (commit && held.reg.changed) {
        std::string text = held.reg.Text();
        if (text != held.file->Text()) {
            if (textBytes)
                *textBytes = int64_t(text.size());
            held.file->SetText(std::move(text));
        }
    }
    return held.file->CloseRegBase() ? 0 : -1;
}
