// The product description file read by wynpack (the format is shown by "wynpack --help"
// and in tests/fixtures/archive/product.txt).
#include "ProductWriter.h"
#include "SourceWords.h"

#include <filesystem>
#include <sstream>

namespace wynpack {

namespace {

bool ToNumber(const std::string& text, long long& value)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 15)
        return false;
    value = std::stoll(text);
    return true;
}

std::vector<int> Indices(const std::string& list, bool& ok)
{
    std::vector<int> out;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        long long n = 0;
        ok = ok && ToNumber(item, n) && n < 100000;
        out.push_back(int(n));
    }
    return out;
}

}  // namespace

bool ParseProductDescription(const std::string& text, const std::string& baseFolder,
                             ProductDescription& d, std::string& error)
{
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::vector<std::string> words;
        std::string wordError;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        if (!wyntool::SplitSourceLine(line, words, wordError))
            return fail(wordError);
        if (words.empty())
            continue;
        const std::string& keyword = words[0];
        std::map<std::string, std::string> values;
        std::vector<std::string> plain;
        for (size_t i = 1; i < words.size(); ++i) {
            size_t eq = words[i].find('=');
            if (eq == std::string::npos)
                plain.push_back(words[i]);
            else
                values[words[i].substr(0, eq)] = words[i].substr(eq + 1);
        }
        auto payload = [&](const std::string& path) {
            return std::filesystem::path(path).is_absolute() ? path : baseFolder + "/" + path;
        };
        long long n = 0;
        bool ok = true;
        if (keyword == "product" && plain.empty()) {
            d.baseName = values["base"];
            d.longAppName = values["name"];
            d.exeName = values["exe"];
            d.versionText = values["version"];
            d.defaultFolder = values["folder"];
        } else if ((keyword == "folder" || keyword == "copyfolder") && plain.size() == 1) {
            ProductFolder f;
            f.displayName = plain[0];
            f.inArchive = keyword == "folder";
            f.line = number;
            f.destSubPath = values["dest"];
            if (f.inArchive)
                f.payload = payload(values["payload"]);
            else
                f.sourceSubPath = values["source"];
            if (values.count("part") && !(ToNumber(values["part"], n) && n >= 1 && n <= 9))
                return fail("part must be 1 to 9");
            f.part = int(n);
            const std::string& platform = values.count("platform") ? values["platform"] : "mac";
            f.platform = platform == "mac" ? 0 : platform == "pc" ? 1 : platform == "both" ? 2 : -1;
            if (f.platform < 0)
                return fail("platform is mac, pc or both");
            d.folders.push_back(f);
        } else if (keyword == "group" && plain.size() == 1) {
            d.groups.push_back({plain[0], Indices(values["folders"], ok)});
        } else if (keyword == "setup" && plain.size() == 1) {
            d.setupTypes.push_back({plain[0], Indices(values["groups"], ok)});
        } else if (keyword == "download" && plain.size() == 1 && ToNumber(plain[0], n)) {
            d.downloadParts[int(n)] = values["url"];
        } else if (keyword == "partsize" && plain.size() == 1 && ToNumber(plain[0], n)) {
            d.partLimit = uint64_t(n);
        } else if (keyword == "installerfile" && plain.size() == 1) {
            d.installerFiles.push_back(payload(plain[0]));
        } else {
            return fail("cannot read \"" + wyntool::Printable(line) + "\"");
        }
        if (!ok)
            return fail("indices are numbers separated by commas");
    }
    if (d.baseName.empty()) {
        error = "the description has no product line";
        return false;
    }
    return true;
}

}  // namespace wynpack
