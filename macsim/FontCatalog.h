// The machine's fonts as the Font Manager numbers them: built once from fontconfig's list
// of scalable fonts, then fixed for the run. Also owns the FreeType faces, opened on first
// use and shared by every style; callers hold the catalogue's lock while they use a face.
#pragma once

#include "MacTypes.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

class FontCatalog {
public:
    struct Font {
        std::string family;
        std::string style;
        std::string fullName;
        std::string file;
        int faceIndex = 0;
        int weight = 0;  // fontconfig's scale: 80 regular, 200 bold
        int width = 100;
        bool italic = false;
    };
    struct Family {
        std::string name;
        std::vector<UInt32> fonts;  // font numbers (from 1), in file order
    };

    static FontCatalog& Instance();

    // Families are numbered from 1; 0 and numbers past the end are no family.
    const Family* FamilyAt(SInt32 number) const;
    SInt32 FamilyCount() const { return SInt32(m_families.size()); }
    const Font* FontAt(UInt32 number) const;
    // Case-blind; 0 when no family has the name.
    SInt32 FindFamily(const std::string& name) const;
    // The family's font closest to regular weight and width, upright or italic as asked.
    UInt32 BestFont(SInt32 family, bool italic) const;

    // Opens the face of a font on first use; null when FreeType cannot read it. The caller
    // must hold Lock() for as long as it uses the face.
    FT_Face Face(UInt32 font);
    std::mutex& Lock() { return m_lock; }

    FontCatalog(const FontCatalog&) = delete;
    FontCatalog& operator=(const FontCatalog&) = delete;

private:
    FontCatalog();
    ~FontCatalog();
    void Load();

    std::vector<Font> m_fonts;
    std::vector<Family> m_families;
    std::mutex m_lock;
    FT_Library m_library = nullptr;
    std::map<UInt32, FT_Face> m_faces;
};
