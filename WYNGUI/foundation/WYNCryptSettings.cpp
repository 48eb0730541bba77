/*
 * Holds the encryption settings in one locked, process-wide copy. It starts from Defaults and is
 * then overlaid once by the file named in the environment, if any. Get, Set and LoadFile all take
 * settingsLock; Get and LoadFile trigger that first load. A settings file is parsed line by line
 * into a copy, which replaces the values in force only when every line is understood and the
 * result passes IsUsable.
 */
#include "WYNCryptSettings.h"

#include "WYNStdio.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <sstream>

namespace {

// The longest record label: item 3 of a key record holds at most 64 bytes with its NUL.
constexpr size_t kMaxLabel = 63;
// The upper limit, 65536, for both totals and the count bound.
constexpr int32_t kMaxTotal = 1 << 16;

std::mutex settingsLock;
bool loaded = false;
WYNCryptSettings::Values current;

std::string Trim(const std::string& s)
{
    size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    size_t last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

bool ParseInt(const std::string& text, int32_t& value)
{
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // strtoll allows leading blanks and a sign. Trailing characters and values outside int32 are
    // rejected.
    if (text.empty() || *end != 0 || v < INT32_MIN || v > INT32_MAX)
        return false;
    value = int32_t(v);
    return true;
}

bool ParseWords(const std::string& text, std::vector<int32_t>& words)
{
    std::istringstream in(text);
    std::string word;
    std::vector<int32_t> parsed;
    while (in >> word) {
        int32_t v;
        if (!ParseInt(word, v))
            return false;
        parsed.push_back(v);
    }
    // Words are replaced only when every one parses. An empty value yields an empty key, which
    // clears it.
    words = parsed;
    return true;
}

bool ApplyLine(const std::string& line, WYNCryptSettings::Values& values)
{
    std::string text = Trim(line);
    if (text.empty() || text[0] == '#')
        return true;
    size_t equals = text.find('=');
    if (equals == std::string::npos)
        return false;
    // The split is at the first '=', so a value may itself contain '='.
    std::string name = Trim(text.substr(0, equals));
    std::string value = Trim(text.substr(equals + 1));
    // A repeated name overrides the earlier line. An unknown name fails the whole file.
    if (name == "record-label")
        values.recordLabel = value;
    else if (name == "pass-phrase")
        values.passPhrase = value;
    else if (name == "first-total")
        return ParseInt(value, values.firstTotal);
    else if (name == "second-total")
        return ParseInt(value, values.secondTotal);
    else if (name == "count-bound")
        return ParseInt(value, values.countBound);
    else if (name == "rsa-public-key")
        return ParseWords(value, values.rsaPublicKey);
    else
        return false;
    return true;
}

// Reads the opened settings file (closing it) over values.
bool LoadInto(FILE* opened, WYNCryptSettings::Values& values)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(opened, &std::fclose);
    if (!file)
        return false;
    // Lines apply to a copy, so a failing file leaves the values untouched.
    WYNCryptSettings::Values read = values;
    std::string line;
    for (int c; (c = std::fgetc(file.get())) != EOF;) {
        if (c != '\n') {
            line += char(c);
            continue;
        }
        if (!ApplyLine(line, read))
            return false;
        line.clear();
    }
    // The last line, which may lack a newline, is applied here; an empty one is skipped by
    // ApplyLine.
    if (std::ferror(file.get()) || !ApplyLine(line, read) ||
        !WYNCryptSettings::IsUsable(read))
        return false;
    values = read;
    return true;
}

void LoadOnce()
{
    if (loaded)
        return;
    // Set before reading, so a missing or bad file is not retried. The defaults, with no RSA key,
    // then stay in force.
    loaded = true;
    current = WYNCryptSettings::Defaults();
    const char* path = std::getenv(WYNCryptSettings::kEnvironmentVariable);
    if (path && *path)
        LoadInto(WYNfopen(path, "rb"), current);
}

}  // namespace

const char* const WYNCryptSettings::kEnvironmentVariable = "WYN_CRYPT_SETTINGS";

WYNCryptSettings::Values WYNCryptSettings::Defaults()
{
    Values v;
    v.recordLabel = "wextrol!";
    v.passPhrase = "quolvimbarktunzeldiphow";
    v.firstTotal = 1024;
    v.secondTotal = 1280;
    v.countBound = 512;
    return v;
}

bool WYNCryptSettings::IsUsable(const Values& v)
{
    return !v.recordLabel.empty() && v.recordLabel.size() <= kMaxLabel &&
           v.recordLabel.find('\0') == std::string::npos && !v.passPhrase.empty() &&
           v.firstTotal > 0 && v.firstTotal <= kMaxTotal && v.secondTotal >= v.firstTotal &&
           v.secondTotal <= kMaxTotal && v.countBound > 0 && v.countBound <= kMaxTotal;
}

WYNCryptSettings::Values WYNCryptSettings::Get()
{
    std::lock_guard<std::mutex> hold(settingsLock);
    LoadOnce();
    return current;
}

bool WYNCryptSettings::Set(const Values& values)
{
    if (!IsUsable(values))
        return false;
    std::lock_guard<std::mutex> hold(settingsLock);
    // Marking the values as loaded keeps the environment's file from overwriting them later.
    loaded = true;
    current = values;
    return true;
}

bool WYNCryptSettings::LoadFile(LPCWSTR path)
{
    std::lock_guard<std::mutex> hold(settingsLock);
    // The environment's file is loaded first, so this file is applied on top of it.
    LoadOnce();
    return LoadInto(WYNfopen(path, "rb"), current);
}
