/*
 * Builds the Font Manager's numbering of the host's fonts and keeps the FreeType faces for them.
 * The single instance loads everything on first use: Load lists fontconfig's scalable fonts,
 * copies each into a Font, sorts them and groups them into Family entries. A font's number is its
 * index in m_fonts plus one, and a family's is its index in m_families plus one. FamilyAt, FontAt,
 * FindFamily and BestFont only read these vectors. Face opens FreeType faces lazily into m_faces
 * and must be called under Lock(), which callers take themselves.
 */
#include "FontCatalog.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <set>
#include <strings.h>

namespace {

// Copies the first value of a string property into a std::string, so it stays valid after the font
// set and its patterns are destroyed; empty when the property is missing.
std::string PatternString(FcPattern* pattern, const char* object)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value)
        return std::string();
    return reinterpret_cast<const char*>(value);
}

int PatternInt(FcPattern* pattern, const char* object, int fallback)
{
    int value = 0;
    return FcPatternGetInteger(pattern, object, 0, &value) == FcResultMatch ? value : fallback;
}

}  // namespace

// A function-local static, built with its whole font list on the first call and destroyed at
// program exit.
FontCatalog& FontCatalog::Instance()
{
    static FontCatalog catalog;
    return catalog;
}

FontCatalog::FontCatalog()
{
    Load();
}

FontCatalog::~FontCatalog()
{
    // Faces are closed before the library they were opened with; the map can also hold null
    // entries for faces that failed to open.
    for (auto& entry : m_faces)
        if (entry.second)
            FT_Done_Face(entry.second);
    if (m_library)
        FT_Done_FreeType(m_library);
}

void FontCatalog::Load()
{
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config)
        return;
    FcPattern* query = FcPatternCreate();
    FcPatternAddBool(query, FC_SCALABLE, FcTrue);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FULLNAME, FC_FILE,
                                            FC_INDEX, FC_WEIGHT, FC_WIDTH, FC_SLANT,
                                            FC_VARIABLE, nullptr);
    FcFontSet* set = FcFontList(config, query, objects);

    // The (file, face index) pairs already taken, so a face that fontconfig lists more than once
    // is kept only once, with the first family name seen.
    std::set<std::pair<std::string, int>> seen;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* p = set->fonts[i];
        FcBool variable = FcFalse;
        // A variable font is listed once as a whole and once per named instance; the
        // instances are the fonts a user sees.
        if (FcPatternGetBool(p, FC_VARIABLE, 0, &variable) == FcResultMatch && variable)
            continue;
        Font font;
        font.family = PatternString(p, FC_FAMILY);
        font.file = PatternString(p, FC_FILE);
        font.faceIndex = PatternInt(p, FC_INDEX, 0);
        if (font.family.empty() || font.file.empty() ||
            !seen.insert({font.file, font.faceIndex}).second)
            continue;
        font.style = PatternString(p, FC_STYLE);
        font.fullName = PatternString(p, FC_FULLNAME);
        font.weight = PatternInt(p, FC_WEIGHT, FC_WEIGHT_REGULAR);
        font.width = PatternInt(p, FC_WIDTH, FC_WIDTH_NORMAL);
        // Any slant other than roman, oblique included, counts as italic.
        font.italic = PatternInt(p, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN;
        m_fonts.push_back(font);
    }
    if (set)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(query);
    // Every string the fonts need was copied out above, so the config and its lists can go.
    FcConfigDestroy(config);

    // Sorting by family, then file, then face index puts each family's fonts next to each other
    // and fixes their numbers; fonts of families B, A, B become 1 for A, and 2 and 3 for B.
    std::sort(m_fonts.begin(), m_fonts.end(), [](const Font& a, const Font& b) {
        if (a.family != b.family)
            return a.family < b.family;
        if (a.file != b.file)
            return a.file < b.file;
        return a.faceIndex < b.faceIndex;
    });
    // Equal families are adjacent after the sort, so comparing with the last family is enough to
    // start a new one; font numbers are stored as index + 1.
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        if (m_families.empty() || m_families.back().name != m_fonts[i].family)
            m_families.push_back(Family{m_fonts[i].family, {}});
        m_families.back().fonts.push_back(UInt32(i + 1));
    }
}

const FontCatalog::Family* FontCatalog::FamilyAt(SInt32 number) const
{
    // Numbers are 1-based, so 0 and negatives fail here just as numbers past the count do.
    if (number < 1 || number > SInt32(m_families.size()))
        return nullptr;
    return &m_families[size_t(number - 1)];
}

const FontCatalog::Font* FontCatalog::FontAt(UInt32 number) const
{
    if (number < 1 || number > m_fonts.size())
        return nullptr;
    return &m_fonts[number - 1];
}

SInt32 FontCatalog::FindFamily(const std::string& name) const
{
    // A linear search in name order; the first name equal without regard to ASCII case wins, and
    // its index + 1 is returned.
    for (size_t i = 0; i < m_families.size(); ++i)
        if (strcasecmp(m_families[i].name.c_str(), name.c_str()) == 0)
            return SInt32(i + 1);
    return 0;
}

UInt32 FontCatalog::BestFont(SInt32 family, bool italic) const
{
    const Family* f = FamilyAt(family);
    if (!f)
        return 0;
    UInt32 best = 0;
    int bestScore = 0;
    for (UInt32 number : f->fonts) {
        const Font& font = m_fonts[number - 1];
        // Lower is closer. Asking for upright: regular upright (weight 80, width 100) scores 0,
        // bold upright (weight 200) scores 120, regular italic 1000. On a tie the earlier font in
        // file order stays, since only a strictly lower score replaces it.
        int score = std::abs(font.weight - FC_WEIGHT_REGULAR) +
                    std::abs(font.width - FC_WIDTH_NORMAL) + (font.italic != italic ? 1000 : 0);
        if (best == 0 || score < bestScore) {
            best = number;
            bestScore = score;
        }
    }
    return best;
}

FT_Face FontCatalog::Face(UInt32 font)
{
    const Font* entry = FontAt(font);
    if (!entry)
        return nullptr;
    // The cache answers for failed faces too, as null.
    auto found = m_faces.find(font);
    if (found != m_faces.end())
        return found->second;
    FT_Face face = nullptr;
    // The FreeType library is created with the first face needed; if that fails it is tried again
    // on the next call.
    if (!m_library && FT_Init_FreeType(&m_library) != 0)
        m_library = nullptr;
    if (m_library && FT_New_Face(m_library, entry->file.c_str(), entry->faceIndex, &face) != 0)
        face = nullptr;
    m_faces[font] = face;  // a face that failed stays null: no retry on every glyph
    return face;
}
