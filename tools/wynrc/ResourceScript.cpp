#include "ResourceScript.h"

#include "OutputFiles.h"
#include "SourceWords.h"

#include <fstream>
#include <set>
#include <sstream>

namespace wynrc {

namespace {

bool Number(const std::string& word, long max, long& value)
{
    if (word.empty() || word.size() > 9 || word.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stol(word);
    return value <= max;
}

std::string Resolve(const std::string& folder, const std::string& file)
{
    if (file.empty() || file[0] == '/' || folder.empty())
        return file;
    return folder + "/" + file;
}

}  // namespace

bool ResourceScript::Parse(const std::string& scriptPath, std::string& error)
{
    std::ifstream in(scriptPath, std::ios::binary);
    if (!in) {
        error = scriptPath + ": cannot be read";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    const size_t slash = scriptPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : scriptPath.substr(0, slash);
    return ParseText(text.str(), folder, scriptPath, error);
}

bool ResourceScript::ParseText(const std::string& text, const std::string& folder, const std::string& name,
                               std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    std::vector<std::string> w;
    std::set<uint32_t> pictureIds, fontIds;
    bool anyStatement = false;
    for (int number = 1; std::getline(lines, line); ++number) {
        auto fail = [&](const std::string& message) {
            error = name + ":" + std::to_string(number) + ": " + message;
            return false;
        };
        std::string wordError;
        if (!wyntool::SplitSourceLine(line, w, wordError))
            return fail(wordError);
        if (w.empty())
            continue;
        anyStatement = true;
        long v = 0;
        if (w[0] == "language") {
            if (w.size() != 2 || !Number(w[1], 255, v))
                return fail("expected: language <number>");
            language = uint32_t(v);
        } else if (w[0] == "picture") {
            if (w.size() < 3 || !Number(w[1], 1 << 20, v))
                return fail("expected: picture <id> <file.png> [parts <n>] [mask|relative|opaque]");
            PictureEntry e{uint32_t(v), Resolve(folder, w[2]), 1, PictureKind::Colour, name, number};
            for (size_t i = 3; i < w.size(); ++i) {
                if (w[i] == "parts" && i + 1 < w.size() && Number(w[i + 1], 4096, v) && v >= 1) {
                    e.parts = int(v);
                    ++i;
                } else if (w[i] == "mask") {
                    e.kind = PictureKind::Mask;
                } else if (w[i] == "relative") {
                    e.kind = PictureKind::Relative;
                } else if (w[i] == "opaque") {
                    e.kind = PictureKind::Opaque;
                } else {
                    return fail("unknown picture option \"" + wyntool::Printable(w[i]) + "\"");
                }
            }
            if (!pictureIds.insert(e.id).second)
                return fail("picture " + std::to_string(e.id) + " given twice");
            pictures.push_back(e);
        } else if (w[0] == "font") {
            long h = 0;
            if (w.size() < 4 || !Number(w[1], 99, v) || !Number(w[3], 1024, h) || h < 1)
                return fail("expected: font <id 0..99> <file.ttf> <pixel height> [cjk [<file.ttf>]]");
            FontEntry e{uint32_t(v), Resolve(folder, w[2]), int(h), false, "", name, number};
            if (w.size() >= 5) {
                if (w[4] != "cjk" || w.size() > 6)
                    return fail("unknown font option \"" + wyntool::Printable(w[4]) + "\"");
                e.cjk = true;
                if (w.size() == 6)
                    e.cjkFile = Resolve(folder, w[5]);
            }
            if (!fontIds.insert(e.id).second)
                return fail("font " + std::to_string(e.id) + " given twice");
            fonts.push_back(e);
        } else {
            return fail("unknown statement \"" + wyntool::Printable(w[0]) + "\"");
        }
    }
    if (!anyStatement) {
        error = name + ": no statement: an empty source makes no resource files";
        return false;
    }
    return true;
}

bool ResourceScript::Compile(const std::string& outputBase, std::string& error) const
{
    std::vector<PictureResource> pics;
    for (const auto& e : pictures) {
        PictureResource p;
        if (!LoadPngPicture(e.file, e.id, e.kind, e.parts, p, error)) {
            error = e.source + ":" + std::to_string(e.line) + ": picture " + std::to_string(e.id) + ": " + error;
            return false;
        }
        pics.push_back(std::move(p));
    }
    std::vector<FontResource> fontResources;
    for (const auto& e : fonts) {
        FontResource f;
        if (!RenderFont(e.file, e.id, e.height, e.cjk, e.cjkFile, f, error)) {
            error = e.source + ":" + std::to_string(e.line) + ": font " + std::to_string(e.id) + ": " + error;
            return false;
        }
        fontResources.push_back(std::move(f));
    }
    std::string fontFile;
    if (!BuildFontFile(language, fontResources, fontFile, error))
        return false;
    const size_t slash = outputBase.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : outputBase.substr(0, slash);
    const std::string base = slash == std::string::npos ? outputBase : outputBase.substr(slash + 1);
    if (base.empty()) {
        error = outputBase + ": the output base names no file";
        return false;
    }
    return wyntool::WriteOutputFiles(folder, {{base + ".erb", BuildPictureFile(language, pics)}, {base + ".erf", fontFile}},
                                     {}, error);
}

}  // namespace wynrc
