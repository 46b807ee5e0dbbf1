/*
 * Finds, loads and describes font faces for text. On first use, a private fontconfig configuration
 * lists the installed faces into a process-wide registry in a fixed order. Lookups by alias, name
 * or family pick the closest listed face and load it once per file and index, through FreeType for
 * metrics and outlines and HarfBuzz for shaping and advances; Cairo gets a separate face on demand
 * for drawing. A character a face lacks is resolved per font through fontconfig into a fallback
 * face, whose glyph numbers carry the fallback's index in the top byte, so every per-glyph call
 * routes through faceForGlyph. The registry mutex guards the registry and FreeType outline
 * loading, each font's fallbackLock guards its fallback tables, and releaseFonts empties
 * everything so the next lookup starts over.
 */
#include "CoreGraphics/CGFont.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <strings.h>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "CoreGraphics/CGCaches.h"
#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(CGFont)

struct CGFont::Native {
    // Opened by load and read only for metrics and outlines; drawing uses a separate face from
    // cairoFace.
    FT_Face face = nullptr;
    // Opened over the same file and index and scaled to unitsPerEm, so shaping, advances and
    // extents come out in font units.
    hb_font_t* hbFont = nullptr;
    // Created lazily by cairoFace and destroyed in releaseNative.
    cairo_font_face_t* cairoFace = nullptr;
    // Fallback faces found so far, the ones that served each range of 256
    // characters (indexes into fallbacks) and the characters no face has.
    std::mutex fallbackLock;
    // Position k here is what a fallback glyph number carries as k + 1 in its top byte, which is
    // why the list stops at 255 entries.
    std::vector<Ref<CGFont>> fallbacks;
    // Keyed by codePoint >> 8, so U+4E2D and U+4EFF share the list for range 0x4E and try the same
    // faces first.
    std::unordered_map<uint32_t, std::vector<uint8_t>> fallbacksByRange;
    // Remembers failed lookups so fontconfig is not asked again for the same character.
    std::unordered_set<uint32_t> missing;
};

namespace {

// Only the fonts the project installs, whatever else the system has.
constexpr const char* kConfiguration = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <dir>/usr/share/fonts/truetype/liberation</dir>
  <dir>/usr/share/fonts/truetype/liberation2</dir>
  <dir>/usr/share/fonts/truetype/wqy</dir>
  <cachedir prefix="xdg">plumbline/fontconfig</cachedir>
</fontconfig>
)";

// Platform font names and the installed family and style that stand in for
// them (weight on fontconfig's scale: 80 regular, 200 bold; slant 100 italic).
struct Alias {
    const char* name;
    const char* family;
    int weight;
    int slant;
};
// fontWithName compares these names case-insensitively and stops at the first match, then asks
// fontWithFamily for the family, weight and slant given here.
constexpr Alias kAliases[] = {
    {".AppleSystemUIFont", "DejaVu Sans", 80, 0},
    {".AppleSystemUIFontBold", "DejaVu Sans", 200, 0},
    {".LucidaGrandeUI", "DejaVu Sans", 80, 0},
    {"System", "DejaVu Sans", 80, 0},
    {"Lucida Grande", "DejaVu Sans", 80, 0},
    {"LucidaGrande", "DejaVu Sans", 80, 0},
    {"LucidaGrande-Bold", "DejaVu Sans", 200, 0},
    {"Helvetica Neue", "DejaVu Sans", 80, 0},
    {"HelveticaNeue", "DejaVu Sans", 80, 0},
    {"HelveticaNeue-Medium", "DejaVu Sans", 200, 0},
    {"HelveticaNeue-Bold", "DejaVu Sans", 200, 0},
    {"HelveticaNeue-Italic", "DejaVu Sans", 80, 100},
    {"HelveticaNeue-BoldItalic", "DejaVu Sans", 200, 100},
    {"Helvetica", "Liberation Sans", 80, 0},
    {"Helvetica-Bold", "Liberation Sans", 200, 0},
    {"Helvetica-Oblique", "Liberation Sans", 80, 100},
    {"Helvetica-BoldOblique", "Liberation Sans", 200, 100},
    {"Arial", "Liberation Sans", 80, 0},
    {"ArialMT", "Liberation Sans", 80, 0},
    {"Arial-BoldMT", "Liberation Sans", 200, 0},
    {"Arial-ItalicMT", "Liberation Sans", 80, 100},
    {"Times", "Liberation Serif", 80, 0},
    {"Times-Roman", "Liberation Serif", 80, 0},
    {"Times-Bold", "Liberation Serif", 200, 0},
    {"Times-Italic", "Liberation Serif", 80, 100},
    {"Times New Roman", "Liberation Serif", 80, 0},
    {"TimesNewRomanPSMT", "Liberation Serif", 80, 0},
    {"Courier", "Liberation Mono", 80, 0},
    {"Courier-Bold", "Liberation Mono", 200, 0},
    {"Courier New", "Liberation Mono", 80, 0},
    {"CourierNewPSMT", "Liberation Mono", 80, 0},
    {"Menlo", "Liberation Mono", 80, 0},
    {"Menlo-Regular", "Liberation Mono", 80, 0},
    {"Menlo-Bold", "Liberation Mono", 200, 0},
    {"Monaco", "Liberation Mono", 80, 0},
};

// One listed face as fontconfig reports it; weight 80 and slant 0 stand in when the pattern lacks
// them, and only FC_MONO spacing sets fixedPitch.
struct FaceInfo {
    std::string file;
    int index = 0;
    std::string family, style, postScript, fullName;
    int weight = 80, slant = 0;
    bool fixedPitch = false;
};

// The mutex guards every field and also serialises FreeType glyph loading. loaded opens each
// (file, index) once, so all lookups share one CGFont per face.
struct Registry {
    std::mutex mutex;
    FcConfig* config = nullptr;
    FT_Library library = nullptr;
    std::vector<FaceInfo> faces;
    std::map<std::pair<std::string, int>, Ref<CGFont>> loaded;
    // The answers of fontWithFamily: controls ask for the same few faces
    // for every text they draw.
    std::map<std::tuple<std::string, int, int>, Ref<CGFont>> byFamily;
};

Registry& registry()
{
    static auto* r = new Registry;  // released by the cache release, not by exit
    return *r;
}

// Missing names come back empty, so they never match a non-empty name in the comparisons below.
std::string patternString(FcPattern* p, const char* object)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(p, object, 0, &value) != FcResultMatch || !value) return {};
    return reinterpret_cast<const char*>(value);
}

// The fallback also covers values stored with a type other than integer.
int patternInt(FcPattern* p, const char* object, int fallback)
{
    int value;
    return FcPatternGetInteger(p, object, 0, &value) == FcResultMatch ? value : fallback;
}

void releaseFonts();

// Loads the configuration and lists its faces, once. Caller holds the mutex.
void ensureConfiguration(Registry& r)
{
    // config doubles as the done flag; releaseFonts sets it back to null, so the first lookup
    // after a release rebuilds the list and registers the release again.
    if (r.config) return;
    GraphicsAddCacheRelease(releaseFonts);
    r.config = FcConfigCreate();
    // FcTrue asks fontconfig to report errors in the configuration text.
    FcConfigParseAndLoadFromMemory(r.config, reinterpret_cast<const FcChar8*>(kConfiguration), FcTrue);
    FcConfigBuildFonts(r.config);
    FT_Init_FreeType(&r.library);

    // An empty pattern matches every face; the object set limits each result to the fields read
    // below.
    FcPattern* all = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_STYLE, FC_POSTSCRIPT_NAME, FC_FULLNAME,
                                            FC_WEIGHT, FC_SLANT, FC_SPACING, nullptr);
    FcFontSet* set = FcFontList(r.config, all, objects);
    // FcFontList can return null, which leaves faces empty and every later lookup returning nil.
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* p = set->fonts[i];
        FaceInfo info;
        info.file = patternString(p, FC_FILE);
        info.index = patternInt(p, FC_INDEX, 0);
        info.family = patternString(p, FC_FAMILY);
        info.style = patternString(p, FC_STYLE);
        info.postScript = patternString(p, FC_POSTSCRIPT_NAME);
        info.fullName = patternString(p, FC_FULLNAME);
        info.weight = patternInt(p, FC_WEIGHT, 80);
        info.slant = patternInt(p, FC_SLANT, 0);
        info.fixedPitch = patternInt(p, FC_SPACING, 0) == FC_MONO;
        r.faces.push_back(std::move(info));
    }
    // A fixed order, whatever order the directory scan gave.
    std::sort(r.faces.begin(), r.faces.end(), [](const FaceInfo& a, const FaceInfo& b) {
        // Style breaks the last ties; because closestFace keeps the first face at the lowest
        // score, the same face wins on every run.
        return std::tie(a.family, a.weight, a.slant, a.style) < std::tie(b.family, b.weight, b.slant, b.style);
    });
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(all);
}

// Frees the native objects of each loaded font before the library they came from. Fonts still
// referenced elsewhere keep their metrics, but their glyph calls answer 0 or empty once m_native
// is null.
void releaseFonts()
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (auto& [key, font] : r.loaded) font->releaseNative();
    r.loaded.clear();
    r.byFamily.clear();
    r.faces.clear();
    // Cairo's caches may still hold the faces' cairo wrappers.
    cairo_debug_reset_static_data();
    // The library goes after every face made from it has been closed by releaseNative.
    if (r.library) FT_Done_FreeType(r.library);
    r.library = nullptr;
    if (r.config) FcConfigDestroy(r.config);
    r.config = nullptr;
}

// Case is ignored only as strcasecmp folds it; other bytes must match exactly.
bool equalNoCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// Lowest score wins, and weight counts half as much as slant. Asking for 200/0, a regular 80/0
// face scores 480 and a bold italic 200/100 scores 800, so a roman face beats a matching weight. A
// Condensed style adds 1000. Returns nil when no family matches.
const FaceInfo* closestFace(const Registry& r, const std::string& family, int weight, int slant)
{
    const FaceInfo* best = nullptr;
    int bestScore = 0;
    for (const FaceInfo& f : r.faces) {
        if (!equalNoCase(f.family, family)) continue;
        // Condensed and other widths share some families; prefer the plain one.
        int score = std::abs(f.weight - weight) * 4 + std::abs(f.slant - slant) * 8 +
                    (f.style.find("Condensed") != std::string::npos ? 1000 : 0);
        if (!best || score < bestScore) best = &f, bestScore = score;
    }
    return best;
}

// Conic and cubic outline segments, y up, scaled and moved.
struct OutlineSink {
    // path receives the elements, scale is size / unitsPerEm, and last tracks the current point,
    // which the conic conversion needs.
    CGPathElements* path;
    CGFloat scale;
    CGPoint origin;
    CGPoint last;
    // With unitsPerEm 2048 and size 16, scale is 0.0078125; the font point (1024, 512) at origin
    // (10, 20) maps to (18, 24). y keeps the font's upward direction.
    CGPoint map(const FT_Vector* v) const { return {origin.x + v->x * scale, origin.y + v->y * scale}; }
};

// Each FreeType contour starts with a move; the open contour before it is closed first, so
// contours stay separate subpaths.
int outlineMove(const FT_Vector* to, void* user)
{
    auto* s = static_cast<OutlineSink*>(user);
    if (!s->path->empty() && s->path->elements.back().kind != CGPathElementKind::Close) s->path->close();
    s->last = s->map(to);
    s->path->moveTo(s->last);
    return 0;
}
int outlineLine(const FT_Vector* to, void* user)
{
    auto* s = static_cast<OutlineSink*>(user);
    s->last = s->map(to);
    s->path->lineTo(s->last);
    return 0;
}
// Raises the quadratic to a cubic with controls two thirds of the way from each end toward the
// quadratic control: from (0,0) through (3,3) to (6,0) gives c1 (2,2) and c2 (4,2).
int outlineConic(const FT_Vector* control, const FT_Vector* to, void* user)
{
    auto* s = static_cast<OutlineSink*>(user);
    CGPoint c = s->map(control), end = s->map(to);
    CGPoint c1{s->last.x + 2.0 / 3 * (c.x - s->last.x), s->last.y + 2.0 / 3 * (c.y - s->last.y)};
    CGPoint c2{end.x + 2.0 / 3 * (c.x - end.x), end.y + 2.0 / 3 * (c.y - end.y)};
    s->path->curveTo(c1, c2, end);
    s->last = end;
    return 0;
}
int outlineCubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    auto* s = static_cast<OutlineSink*>(user);
    s->last = s->map(to);
    s->path->curveTo(s->map(c1), s->map(c2), s->last);
    return 0;
}

}

const char* CGFont::configurationText() { return kConfiguration; }

CGFont::~CGFont() { releaseNative(); }

// Does nothing on a second call. Fallbacks are dropped first, then the Cairo face, whose own
// FreeType face Cairo closes through the user-data callback, then the HarfBuzz font and this
// FreeType face.
void CGFont::releaseNative()
{
    if (!m_native) return;
    m_native->fallbacks.clear();
    if (m_native->cairoFace) cairo_font_face_destroy(m_native->cairoFace);
    if (m_native->hbFont) hb_font_destroy(m_native->hbFont);
    if (m_native->face) FT_Done_Face(m_native->face);
    delete m_native;
    m_native = nullptr;
}

// Returns the cached font for (file, index), or nil when FreeType cannot open it. Names, weight
// and slant come from the listed entry with the same file and index; with no such entry the names
// stay nil.
Ref<CGFont> CGFont::load(const std::string& file, int index)
{
    // Caller holds the registry mutex.
    Registry& r = registry();
    auto key = std::make_pair(file, index);
    if (auto it = r.loaded.find(key); it != r.loaded.end()) return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(r.library, file.c_str(), index, &face) != 0) return nullptr;
    auto font = alloc<CGFont>();
    font->m_native = new Native;
    font->m_native->face = face;
    font->m_file = file;
    font->m_index = index;
    // There is no break, so if several entries matched, the last one's values would stay.
    for (const FaceInfo& f : r.faces) {
        if (f.file != file || f.index != index) continue;
        font->m_familyName = NSString::stringWithUTF8String(f.family);
        font->m_styleName = NSString::stringWithUTF8String(f.style);
        font->m_fullName = NSString::stringWithUTF8String(f.fullName);
        font->m_weight = f.weight;
        font->m_slant = f.slant;
        font->m_fixedPitch = f.fixedPitch;
    }
    const char* ps = FT_Get_Postscript_Name(face);
    font->m_postScriptName = NSString::stringWithUTF8String(ps ? ps : "");
    font->m_unitsPerEm = face->units_per_EM;
    font->m_ascender = face->ascender;
    font->m_descender = face->descender;
    // Extra line height beyond ascent plus descent, clamped at zero: height 2384, ascender 1901
    // and descender -483 give 0.
    font->m_lineGap = std::max(0, face->height - (face->ascender - face->descender));
    font->m_underlinePosition = face->underline_position;
    font->m_underlineThickness = face->underline_thickness;
    font->m_bbox = CGRectMake(face->bbox.xMin, face->bbox.yMin, face->bbox.xMax - face->bbox.xMin,
                              face->bbox.yMax - face->bbox.yMin);
    if (auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST)))
        font->m_italicAngle = static_cast<CGFloat>(post->italicAngle) / 65536.0;

    // HarfBuzz reads the file independently of FreeType; the blob and face are reference counted,
    // so releasing them here leaves hbFont holding what it needs.
    hb_blob_t* blob = hb_blob_create_from_file(file.c_str());
    hb_face_t* hbFace = hb_face_create(blob, static_cast<unsigned>(index));
    font->m_native->hbFont = hb_font_create(hbFace);
    hb_font_set_scale(font->m_native->hbFont, font->m_unitsPerEm, font->m_unitsPerEm);
    hb_face_destroy(hbFace);
    hb_blob_destroy(blob);

    // Heights from OS/2 when the table has them, otherwise from the outlines
    // of "x" and "H" (DejaVu Sans has an OS/2 table without them).
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // The outline fallbacks read glyph bounds through hbFont, so they must come after hbFont
    // exists; NSMaxY of the y-up bounds is the glyph's top.
    if (os2 && os2->version >= 2 && os2->sxHeight > 0) font->m_xHeight = os2->sxHeight;
    else font->m_xHeight = static_cast<int>(NSMaxY(font->boundsForGlyph(font->glyphForCharacter('x'))));
    if (os2 && os2->version >= 2 && os2->sCapHeight > 0) font->m_capHeight = os2->sCapHeight;
    else font->m_capHeight = static_cast<int>(NSMaxY(font->boundsForGlyph(font->glyphForCharacter('H'))));

    // Only faces that opened are cached, so a failing file is tried again on the next request.
    r.loaded[key] = font;
    return font;
}

// byFamily keys on the exact requested string while matching ignores case, so "dejavu sans" and
// "DejaVu Sans" cache separately but resolve to the same loaded font. Misses are not cached.
Ref<CGFont> CGFont::fontWithFamily(const Ref<NSString>& family, int weight, int slant)
{
    if (!family) return nullptr;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    ensureConfiguration(r);
    auto key = std::make_tuple(std::string(family->UTF8String()), weight, slant);
    if (auto it = r.byFamily.find(key); it != r.byFamily.end()) return it->second;
    const FaceInfo* face = closestFace(r, std::get<0>(key), weight, slant);
    auto font = face ? load(face->file, face->index) : nullptr;
    if (font) r.byFamily.emplace(std::move(key), font);
    return font;
}

// Order of tries: alias table, then PostScript or full name, then closest regular roman face of a
// family with that name. The alias path returns before taking the mutex because fontWithFamily
// locks it and std::mutex does not nest.
Ref<CGFont> CGFont::fontWithName(const Ref<NSString>& name)
{
    if (!name) return nullptr;
    std::string n = name->UTF8String();
    for (const Alias& a : kAliases)
        if (equalNoCase(n, a.name)) return fontWithFamily(NSString::stringWithUTF8String(a.family), a.weight, a.slant);
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    ensureConfiguration(r);
    for (const FaceInfo& f : r.faces)
        if (equalNoCase(f.postScript, n) || equalNoCase(f.fullName, n)) return load(f.file, f.index);
    if (const FaceInfo* f = closestFace(r, n, 80, 0)) return load(f->file, f->index);
    return nullptr;
}

// Skipping adjacent repeats first keeps the list short, since faces of one family are listed
// together; sort and unique then give the final sorted, distinct list.
std::vector<std::string> CGFont::availableFamilies()
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    ensureConfiguration(r);
    std::vector<std::string> families;
    for (const FaceInfo& f : r.faces)
        if (families.empty() || families.back() != f.family) families.push_back(f.family);
    std::sort(families.begin(), families.end());
    families.erase(std::unique(families.begin(), families.end()), families.end());
    return families;
}

// Faces come in registry order, which within a family is weight, then slant, then style.
std::vector<Ref<CGFont>> CGFont::facesOfFamily(const Ref<NSString>& family)
{
    std::vector<Ref<CGFont>> faces;
    if (!family) return faces;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    ensureConfiguration(r);
    for (const FaceInfo& f : r.faces)
        if (equalNoCase(f.family, family->UTF8String()))
            if (auto font = load(f.file, f.index)) faces.push_back(font);
    return faces;
}

// HarfBuzz leaves the glyph at 0 when the face lacks the character; released fonts also answer 0.
uint32_t CGFont::glyphForCharacter(uint32_t codePoint) const
{
    if (!m_native) return 0;
    hb_codepoint_t glyph = 0;
    hb_font_get_nominal_glyph(m_native->hbFont, codePoint, &glyph);
    return glyph;
}

// A fallback's advance is converted into this face's units: 500 in a 1000-unit fallback becomes
// 1024 in a 2048-unit face.
CGFloat CGFont::advanceForGlyph(uint32_t glyph) const
{
    if (!m_native) return 0;
    if (glyph >= kFallbackGlyphBase) {
        auto [face, local] = faceForGlyph(glyph);
        return face ? face->advanceForGlyph(local) * m_unitsPerEm / face->unitsPerEm() : 0;
    }
    return hb_font_get_glyph_h_advance(m_native->hbFont, glyph);
}

// Fallback bounds are scaled into this face's units by the same ratio as advances.
CGRect CGFont::boundsForGlyph(uint32_t glyph) const
{
    if (!m_native) return CGRectZero;
    if (glyph >= kFallbackGlyphBase) {
        auto [face, local] = faceForGlyph(glyph);
        if (!face) return CGRectZero;
        const CGRect b = face->boundsForGlyph(local);
        const CGFloat k = CGFloat(m_unitsPerEm) / face->unitsPerEm();
        return CGRectMake(b.origin.x * k, b.origin.y * k, b.size.width * k, b.size.height * k);
    }
    hb_glyph_extents_t e;
    // With a bearing of 1500 and height -1500, the result's origin y is 0 and its height is 1500,
    // y up.
    if (!hb_font_get_glyph_extents(m_native->hbFont, glyph, &e)) return CGRectZero;
    // HarfBuzz gives the top-left bearing and a negative height.
    return CGRectMake(e.x_bearing, e.y_bearing + e.height, e.width, -e.height);
}

void CGFont::appendGlyphOutline(uint32_t glyph, CGFloat size, CGPoint origin, CGPathElements& path) const
{
    if (!m_native) return;
    if (glyph >= kFallbackGlyphBase) {
        if (auto [face, local] = faceForGlyph(glyph); face) face->appendGlyphOutline(local, size, origin, path);
        return;
    }
    // The glyph slot of a face is overwritten by each load, so loading and decomposing stay under
    // the registry mutex.
    std::lock_guard lock(registry().mutex);
    // Unscaled, unhinted loading yields the outline in font units; the sink does the scaling.
    if (FT_Load_Glyph(m_native->face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return;
    FT_GlyphSlot slot = m_native->face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return;
    // last starts at the origin and is set by the first move before any curve reads it.
    OutlineSink sink{&path, size / m_unitsPerEm, origin, origin};
    size_t before = path.size();
    FT_Outline_Funcs funcs{outlineMove, outlineLine, outlineConic, outlineCubic, 0, 0};
    FT_Outline_Decompose(&slot->outline, &funcs, &sink);
    // Closes the final contour, which no later move would close.
    if (path.size() > before && path.elements.back().kind != CGPathElementKind::Close) path.close();
}

// Returns one entry per UTF-16 unit. A cluster's first glyph lands on the cluster's first unit and
// all its glyphs' advances are summed there; other units keep glyph 0.
std::vector<CGShapedGlyph> CGFont::shape(const std::u16string& text, CGFloat size) const
{
    std::vector<CGShapedGlyph> out(text.size());
    if (!m_native || text.empty()) return out;
    // Each thread keeps one buffer for texts up to kKeptUnits: made afresh
    // for every paragraph, HarfBuzz grew it by reallocation, copying, and on
    // fresh pages whose faults depended on what the process freed before.
    constexpr size_t kKeptUnits = 1 << 16;
    struct KeptBuffer {
        hb_buffer_t* buffer = hb_buffer_create();
        ~KeptBuffer() { hb_buffer_destroy(buffer); }
    };
    thread_local KeptBuffer kept;
    const bool keep = text.size() <= kKeptUnits;
    hb_buffer_t* buffer = keep ? kept.buffer : hb_buffer_create();
    // The kept buffer still holds the previous text's contents and properties, so it is reset
    // before each use.
    hb_buffer_reset(buffer);
    hb_buffer_pre_allocate(buffer, static_cast<unsigned>(text.size()));
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.data()), static_cast<int>(text.size()), 0,
                        static_cast<int>(text.size()));
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer);
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    // Character-level clusters keep marks in clusters of their own rather than merged with their
    // base, so more units receive a glyph of their own.
    hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_CHARACTERS);
    // Ligatures and kerning are off over the whole buffer (value 0), so glyphs map to single
    // characters and advances do not depend on neighbours.
    static const hb_feature_t features[] = {
        {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('d', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    };
    hb_shape(m_native->hbFont, buffer, features, std::size(features));
    unsigned count = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    CGFloat scale = size / m_unitsPerEm;
    std::vector<bool> filled(text.size(), false);
    for (unsigned i = 0; i < count; ++i) {
        // The clamp keeps a cluster index inside out even if HarfBuzz reports one past the text.
        size_t at = std::min<size_t>(info[i].cluster, text.size() - 1);
        // Only a cluster's first glyph is kept; later glyphs of the same cluster add only their
        // advance.
        if (!filled[at]) out[at].glyph = info[i].codepoint, filled[at] = true;
        out[at].advance += pos[i].x_advance * scale;
    }
    // The kept buffer is emptied and reused; a buffer made for an oversized text is destroyed.
    if (keep) hb_buffer_reset(buffer);
    else hb_buffer_destroy(buffer);
    // Characters the face lacks come from fallback faces, one glyph each;
    // units merged into a cluster (marks, trailing surrogates) stay empty.
    for (size_t i = 0; i < text.size(); ++i) {
        if (out[i].glyph != 0 || !filled[i]) continue;
        uint32_t c = text[i];
        // Control characters and lone trailing surrogates take no fallback.
        if (c < 0x20 || (c >= 0x7f && c < 0xa0) || (c >= 0xdc00 && c < 0xe000)) continue;
        if (c >= 0xd800 && c < 0xdc00) {
            if (i + 1 >= text.size() || text[i + 1] < 0xdc00 || text[i + 1] >= 0xe000) continue;
            // Joins a valid surrogate pair: D83D followed by DE00 gives 0x10000 + (0x3D << 10) +
            // 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xd800) << 10) + (text[i + 1] - 0xdc00);
        }
        if (const uint32_t glyph = fallbackGlyphForCharacter(c)) {
            out[i].glyph = glyph;
            // advanceForGlyph answers in this face's units, and scale turns them into points.
            out[i].advance = advanceForGlyph(glyph) * scale;
            // The trailing unit's advance is zeroed so the pair advances once.
            if (c >= 0x10000) out[i + 1].advance = 0;
        }
    }
    return out;
}

// Tries, in order: the missing set, faces that already served this 256-character range, then
// fontconfig. Fallback k = 0 with glyph 37 yields 0x01000025.
uint32_t CGFont::fallbackGlyphForCharacter(uint32_t codePoint) const
{
    if (!m_native) return 0;
    Native& n = *m_native;
    std::lock_guard lock(n.fallbackLock);
    if (n.missing.count(codePoint)) return 0;
    auto& tried = n.fallbacksByRange[codePoint >> 8];
    for (uint8_t k : tried)
        if (const uint32_t g = n.fallbacks[k]->glyphForCharacter(codePoint)) return (uint32_t(k) + 1) << 24 | g;
    auto face = fallbackFontForCharacter(codePoint);
    const uint32_t g = face ? face->glyphForCharacter(codePoint) : 0;
    if (!g) {
        n.missing.insert(codePoint);
        return 0;
    }
    auto at = std::find(n.fallbacks.begin(), n.fallbacks.end(), face);
    if (at == n.fallbacks.end()) {
        // Past 255 faces the character gets 0 without being marked missing.
        if (n.fallbacks.size() >= 255) return 0;
        n.fallbacks.push_back(face);
        at = n.fallbacks.end() - 1;
    }
    const auto k = uint8_t(at - n.fallbacks.begin());
    tried.push_back(k);
    return (uint32_t(k) + 1) << 24 | g;
}

// Builds a pattern of this face's family, weight and slant plus the wanted character, lets the
// substitutions fill defaults, and asks FcFontSort for every face in preference order. The first
// face that covers the character, is not this face and loads is returned; nil otherwise.
Ref<CGFont> CGFont::fallbackFontForCharacter(uint32_t codePoint) const
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    ensureConfiguration(r);
    FcPattern* pattern = FcPatternCreate();
    if (m_familyName)
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(m_familyName->UTF8String().c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, m_weight);
    FcPatternAddInteger(pattern, FC_SLANT, m_slant);
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, codePoint);
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcCharSetDestroy(wanted);
    FcConfigSubstitute(r.config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* sorted = FcFontSort(r.config, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    Ref<CGFont> found;
    for (int i = 0; sorted && i < sorted->nfont && !found; ++i) {
        FcCharSet* covered = nullptr;
        if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &covered) != FcResultMatch ||
            !FcCharSetHasChar(covered, codePoint))
            continue;
        const std::string file = patternString(sorted->fonts[i], FC_FILE);
        // This face lacks the character, so it is skipped even when fontconfig ranks it first.
        if (file == m_file && patternInt(sorted->fonts[i], FC_INDEX, 0) == m_index) continue;
        // A face that fails to load leaves found null and the loop moves on.
        found = load(file, patternInt(sorted->fonts[i], FC_INDEX, 0));
    }
    if (sorted) FcFontSetDestroy(sorted);
    return found;
}

// The top byte minus one indexes fallbacks and the low 24 bits are the glyph there; this face's
// own glyphs return unchanged.
std::pair<Ref<CGFont>, uint32_t> CGFont::faceForGlyph(uint32_t glyph) const
{
    if (glyph < kFallbackGlyphBase) return {Ref<CGFont>(const_cast<CGFont*>(this)), glyph};
    if (!m_native) return {nullptr, 0};
    std::lock_guard lock(m_native->fallbackLock);
    const size_t k = (glyph >> 24) - 1;
    // Indexes past the list, including every fallback glyph after releaseNative cleared it, yield
    // nil and glyph 0.
    if (k >= m_native->fallbacks.size()) return {nullptr, 0};
    return {m_native->fallbacks[k], glyph & (kFallbackGlyphBase - 1)};
}

cairo_font_face_t* CGFont::cairoFace() const
{
    if (!m_native) return nullptr;
    // Cairo sets the size and transform of the face it draws with, so it gets a
    // face of its own: outlines and metrics read from ours stay the same
    // whatever was drawn before. Cairo closes it when it lets the wrapper go.
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (m_native->cairoFace) return m_native->cairoFace;
    FT_Face drawing = nullptr;
    // Fails with nil once the library has been released.
    if (!r.library || FT_New_Face(r.library, m_file.c_str(), m_index, &drawing) != 0) return nullptr;
    cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(drawing, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    static cairo_user_data_key_t ownedFace;
    // A lambda without captures converts to the plain function pointer Cairo expects.
    const cairo_destroy_func_t closeFace = [](void* owned) { FT_Done_Face(static_cast<FT_Face>(owned)); };
    // If ownership cannot be attached, both objects are freed here and nothing is kept.
    if (cairo_font_face_set_user_data(face, &ownedFace, drawing, closeFace) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face);
        FT_Done_Face(drawing);
        return nullptr;
    }
    m_native->cairoFace = face;
    return face;
}

// Two fonts are equal when they name the same file and face index, whatever object holds them;
// hash uses the same two fields.
bool CGFont::isEqual(const NSObject* other) const
{
    auto o = dynamic_cast<const CGFont*>(other);
    return o && o->m_file == m_file && o->m_index == m_index;
}

NSUInteger CGFont::hash() const { return std::hash<std::string>()(m_file) ^ static_cast<NSUInteger>(m_index); }
