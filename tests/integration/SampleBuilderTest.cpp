// The sample-data builder: an edit of a text source changes exactly the files made from it,
// and a wrong source fails with its file and line.

#include "samplebuilder/SampleBuilder.h"
#include "fontbuilder/FontBuilder.h"

#include "core/XFileBuffer.h"
#include "game/items/XInventory.h"
#include "game/items/XItemAmmo.h"
#include "game/items/XItemBarrel.h"
#include "game/items/XItemLevels.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs one build and returns its files by name, so two builds can be compared whatever order the
// builder lists them in. The error pointer also picks the expected outcome: left null, the build
// must succeed; given, it must fail, and the reason is stored there. The check is an EXPECT, so
// the caller gets whatever files were reported even after a mismatch.
std::map<std::string, std::vector<uint8_t>> Build(const std::string& source, const std::string& output,
                                                  std::string* error = nullptr)
{
    sample::BuildResult result;
    std::string reason;
    const bool built = sample::BuildSample(source, output, &result, &reason);
    if (error)
        *error = reason;
    // With no error pointer the right side is true and the build must succeed; with one it is
    // false and a build that succeeds fails the test.
    EXPECT_EQ(built, error == nullptr) << reason;
    std::map<std::string, std::vector<uint8_t>> files;
    for (auto& [name, bytes] : result.files)
        files[name] = bytes;
    return files;
}

// Rewrites a file with the first occurrence of 'from' replaced; later occurrences stay. A caller
// that means a particular one must pass text long enough to single it out.
void Replace(const std::string& path, const std::string& from, const std::string& to)
{
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = text.find(from);
    // A text that is no longer in the source is a failure here; otherwise the build would run on
    // unedited files. The ASSERT leaves only this function: the calling test is marked failed but
    // carries on.
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    // The temporary stream closes at the end of the statement, so the edit is on disk before the
    // next build reads it.
    std::ofstream(path, std::ios::trunc) << text;
}

// Gives each test its own copy of the sample's sources, so an edit made by one test reaches
// neither the real sources nor another test.
class SampleBuilderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::copy(QDV_SAMPLE_SOURCE_DIR, folder.Posix("source"), fs::copy_options::recursive);
    }
    std::string Source(const std::string& relative) const { return folder.Posix("source/" + relative); }

    TempFolder folder;
};

TEST_F(SampleBuilderTest, AnEditOfOneAreaChangesOnlyThatAreasFiles)
{
    const auto before = Build(folder.Posix("source"), folder.Posix("out1"));
    Replace(Source("scene/Harbor/Dock/Area.txt"), "Statistics.Time To Complete = 240",
            "Statistics.Time To Complete = 245");
    const auto after = Build(folder.Posix("source"), folder.Posix("out2"));
    // Equal sizes, together with every earlier name being looked up in 'after' below, mean that
    // both builds made the same set of names.
    ASSERT_EQ(before.size(), after.size());
    for (const auto& [name, bytes] : before) {
        const bool dock = name.find("Dock/Area.bin") != std::string::npos;
        // Checks both directions at once: a file of the Dock's area must differ, and every other
        // file, the archive included, must be byte for byte the same.
        EXPECT_EQ(bytes != after.at(name), dock) << name;
    }
    // The files on disk are the ones reported.
    std::ifstream written(folder.Posix("out2/loose/media/PC/scene/Harbor/Dock/Area.bin"), std::ios::binary);
    // Reads the file back from the second build's output folder, since the maps hold only what the
    // builder reported, not what it wrote.
    std::vector<uint8_t> disk((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_EQ(disk, after.at("loose/media/PC/scene/Harbor/Dock/Area.bin"));
}

// Unlike the area edit above, a texture edit must reach the packed archive too, while a texture
// that was not edited keeps its bytes.
TEST_F(SampleBuilderTest, ATextureEditChangesItsFileAndTheArchive)
{
    const auto before = Build(folder.Posix("source"), folder.Posix("out1"));
    Replace(Source("textures.txt"), "Color = 140 100 60 255", "Color = 141 100 60 255");
    const auto after = Build(folder.Posix("source"), folder.Posix("out2"));
    EXPECT_NE(before.at("loose/media/PC/textures/dock_planks.dds"), after.at("loose/media/PC/textures/dock_planks.dds"));
    EXPECT_NE(before.at("archive/data.qdv"), after.at("archive/data.qdv"));
    EXPECT_EQ(before.at("loose/media/PC/textures/pier_rope.dds"), after.at("loose/media/PC/textures/pier_rope.dds"));
}

// A radial glow keeps its colour at the centre and fades to nothing at the edge, so a
// billboard drawn with it shows a round halo, not a square.
TEST(SampleBuilderTextures, ARadialGlowFadesFromItsCentreToNothing)
{
    const uint32_t size = 32;
    const std::vector<uint8_t> dds = sample::MakeRadialDds(size, size, 0xA0FFDC96u);
    // A DDS file starts with 128 bytes, its 4-byte magic and a 124-byte header; the pixels follow
    // at 4 bytes each, so 32 x 32 gives 128 + 4096 = 4224.
    ASSERT_EQ(dds.size(), 128u + size * size * 4);
    // Puts the four bytes together lowest first, which leaves alpha in the top byte and red in the
    // next, the same layout as the colour passed in.
    auto pixel = [&](uint32_t x, uint32_t y) {
        const uint8_t* p = dds.data() + 128 + (size_t(y) * size + x) * 4;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    };
    const uint32_t centre = pixel(16, 16);
    // The centre texels lie half a texel off the exact centre: within a tenth of the colour.
    EXPECT_GE(centre >> 24, 0x90u);
    // Nine tenths of the given red, 255, is 229 (0xE5), just as nine tenths of the alpha, 160, is
    // 144 (0x90) above.
    EXPECT_GE(centre >> 16 & 0xFF, 0xE5u);
    // The corner must be zero in colour as well as alpha; for the middle of the left edge only the
    // alpha is checked.
    EXPECT_EQ(pixel(0, 0), 0u);
    EXPECT_EQ(pixel(0, 16) >> 24, 0u);
    // Halfway from the edge to the centre the alpha must lie strictly between the two, which a
    // hard-edged disc would not give.
    EXPECT_LT(pixel(8, 16) >> 24, centre >> 24);
    EXPECT_GT(pixel(8, 16) >> 24, 0u);
}

// A built font's metrics of one code: the glyph record its table entry names.
struct GlyphMetrics {
    int left = 0, width = 0, advance = 0;
    // Compares all three numbers, so two glyphs count as equal here only when offset, width and
    // advance all agree.
    bool operator==(const GlyphMetrics&) const = default;
};

// Walks the font's metric bytes by hand: 20 bytes in stands the code table's size, then one 16-bit
// glyph index per code, then 6 bytes, then glyph records of 16 bytes. For '&' (38) the index is
// read at 22 + 76 = 98. Reads go through at(), so a wrong offset throws instead of reading past
// the end.
GlyphMetrics MetricsOf(const fontbuild::BuiltFont& font, uint32_t code, uint32_t firstCode)
{
    const std::vector<uint8_t>& abc = font.abc;
    // The 16-bit values are stored high byte first and come out as 0 to 65535.
    auto u16 = [&](size_t at) { return int(abc.at(at) << 8 | abc.at(at + 1)); };
    const size_t tableAt = 4 + 4 * 4;
    const int tableSize = u16(tableAt);
    // The table is indexed by the code itself, not by its distance from the first code, so a font
    // of 0x2605 (9733) alone still needs at least 9734 entries.
    EXPECT_LT(int(code), tableSize);
    const int glyph = u16(tableAt + 2 + 2 * code);
    // Index 0 is the first code's own glyph; for any other code it means that the table names no
    // glyph for it.
    EXPECT_TRUE(glyph != 0 || code == firstCode) << "code " << code << " has no glyph of its own";
    const size_t glyphsAt = tableAt + 2 + 2 * size_t(tableSize) + 2 + 4;
    const size_t record = glyphsAt + 16 * size_t(glyph);
    // The left offset can be negative, so the unsigned value is narrowed to 16 signed bits: 65535
    // becomes -1.
    const int left = int16_t(u16(record + 8));
    // The record's third value is counted from the left offset on, so that offset is added to give
    // the full advance.
    return {left, u16(record + 10), left + int16_t(u16(record + 12))};
}

// The game's texts write a star as "&": the sample's fonts draw it with the face's star.
TEST(SampleBuilderFonts, TheAmpersandIsDrawnAsTheFacesStar)
{
    // One spec is changed step by step for three fonts, so face and pixel size stay alike and
    // their metrics can be compared. The first build relies on the spec's default star code.
    fontbuild::FontSpec spec;
    spec.facePath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    spec.pixelSize = 24;
    fontbuild::BuiltFont withStar, plain, star;
    std::string error;
    ASSERT_TRUE(fontbuild::BuildFont(spec, withStar, &error)) << error;
    spec.starCode = 0;
    ASSERT_TRUE(fontbuild::BuildFont(spec, plain, &error)) << error;
    // The star code is still 0 here, so this font holds the face's star under its own code, as the
    // reference.
    spec.firstCode = spec.lastCode = 0x2605;
    ASSERT_TRUE(fontbuild::BuildFont(spec, star, &error)) << error;

    EXPECT_EQ(MetricsOf(withStar, '&', 32), MetricsOf(star, 0x2605, 0x2605));
    // Shows that the face's own ampersand measures differently from its star; if they agreed, the
    // check before would prove nothing.
    EXPECT_FALSE(MetricsOf(plain, '&', 32) == MetricsOf(star, 0x2605, 0x2605));
    // A letter must measure the same with and without the star, so the substitution touches
    // nothing else.
    EXPECT_EQ(MetricsOf(withStar, 'A', 32), MetricsOf(plain, 'A', 32));
}

// A bitmap face (BDF) renders 1-bit glyphs, one bit a pixel: the page takes each set bit as
// full coverage and nothing else, and no row is read past its bytes.
TEST(SampleBuilderFonts, AOneBitFaceBuildsWithFullCoverageOnItsSetBits)
{
    TempFolder folder;
    const std::string path = folder.Posix("mono.bdf");
    std::ofstream(path) << "STARTFONT 2.1\nFONT -test-mono-medium-r-normal--8-80-75-75-c-80-iso10646-1\n"
                           "SIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 -1\nSTARTPROPERTIES 6\nPIXEL_SIZE 8\n"
                           "FONT_ASCENT 7\nFONT_DESCENT 1\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\n"
                           "DEFAULT_CHAR 63\nENDPROPERTIES\nCHARS 2\n"
                           "STARTCHAR question\nENCODING 63\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 8 0 -1\nBITMAP\n"
                           "3C\n42\n02\n0C\n10\n00\n10\n00\nENDCHAR\n"
                           "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 8 0 -1\nBITMAP\n"
                           "18\n24\n42\n42\n7E\n42\n42\n00\nENDCHAR\nENDFONT\n";
    fontbuild::FontSpec spec;
    spec.facePath = path;
    spec.pixelSize = 8;
    spec.firstCode = spec.lastCode = 'A';
    spec.pageWidth = 64;
    fontbuild::BuiltFont font;
    std::string error;
    ASSERT_TRUE(fontbuild::BuildFont(spec, font, &error)) << error;
    // Only 'A' is asked for, yet two glyphs are expected: the question mark is built along with
    // the range.
    EXPECT_EQ(font.glyphCount, 2);
    int full = 0, partial = 0;
    // Starts past the 18-byte TGA header at the fourth byte of the first pixel and steps by whole
    // pixels, so only alpha, which carries the coverage, is counted.
    for (size_t at = 18 + 3; at < font.tga.size(); at += 4) {
        full += font.tga[at] == 0xFF;
        partial += font.tga[at] != 0xFF && font.tga[at] != 0;
    }
    // Counted from the bitmap rows: "?" has 4+2+1+2+1+0+1+0 = 11 set bits and "A" has
    // 2+2+2+2+6+2+2+0 = 18.
    EXPECT_EQ(full, 11 + 18) << "the set bits of \"?\" and \"A\"";
    EXPECT_EQ(partial, 0);
}

// The glyph bitmaps FreeType may hand over: each grey depth and colour becomes one coverage
// byte a pixel; a mode without coverage, a pitch shorter than a row and rows past the buffer
// are refused.
TEST(SampleBuilderFonts, GlyphBitmapsConvertOrAreRefused)
{
    // 0xA0 begins with bits 101 and 0x40 with 010, giving 255 0 255 and 0 255 0; the second byte
    // of each row is padding that the pitch skips.
    const uint8_t mono[] = {0xA0, 0x00, 0x40, 0x00};          // 3 x 2, pitch 2
    // The bits 00 01 10 11 are four pixels, leftmost in the high bits; each level is worth 255 / 3
    // = 85.
    const uint8_t gray2[] = {0x1B};                            // 0, 1, 2, 3
    // Each level is worth 255 / 15 = 17, so 8 becomes 136. The last four bits are beyond the width
    // of 3 and must not appear.
    const uint8_t gray4[] = {0x0F, 0x80};                      // 0, 15, 8
    const uint8_t gray[] = {0, 128, 255};
    // The 20 lies above the top level and must be held at 255.
    const uint8_t gray16[] = {0, 15, 20};                      // 16 levels: 15 is full
    // Only the fourth byte of each pixel, its alpha, counts as coverage: 40 and 200.
    const uint8_t bgra[] = {1, 2, 3, 40, 5, 6, 7, 200};
    // The output runs top row first, so 0x40 (0 255) comes before 0x80 (255 0).
    const uint8_t upward[] = {0x80, 0x40};                     // 2 x 2, pitch -1: bottom row first
    // The modes are FreeType's pixel mode numbers. Among the refused cases, 9 one-bit pixels need
    // 2 bytes but have a pitch of 1, and 2 rows at pitch 3 need 6 bytes where 3 are given.
    const struct {
        const char* name;
        int mode;
        unsigned width, rows;
        int pitch, grays;
        const uint8_t* bytes;
        size_t size;
        std::vector<uint8_t> coverage;   // empty: refused
    } kCases[] = {
        {"1-bit", 1, 3, 2, 2, 2, mono, sizeof(mono), {255, 0, 255, 0, 255, 0}},
        {"2-bit", 3, 4, 1, 1, 4, gray2, sizeof(gray2), {0, 85, 170, 255}},
        {"4-bit", 4, 3, 1, 2, 16, gray4, sizeof(gray4), {0, 255, 136}},
        {"8-bit", 2, 3, 1, 3, 256, gray, sizeof(gray), {0, 128, 255}},
        {"8-bit of 16 levels", 2, 3, 1, 3, 16, gray16, sizeof(gray16), {0, 255, 255}},
        {"colour", 7, 2, 1, 8, 0, bgra, sizeof(bgra), {40, 200}},
        {"rows bottom-up", 1, 2, 2, -1, 2, upward, sizeof(upward), {0, 255, 255, 0}},
        {"a row longer than its pitch", 1, 9, 2, 1, 2, mono, 2, {}},
        {"LCD", 5, 1, 1, 3, 256, gray, sizeof(gray), {}},
        {"no mode", 0, 1, 1, 1, 256, gray, sizeof(gray), {}},
        {"rows past the buffer", 2, 3, 2, 3, 256, gray, sizeof(gray), {}},
        {"grey levels of none", 2, 3, 1, 3, 0, gray, sizeof(gray), {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Exactly the case's bytes on the heap, so that a read past them is caught.
        const std::vector<uint8_t> bytes(c.bytes, c.bytes + c.size);
        fontbuild::GlyphBitmap bitmap;
        bitmap.pixelMode = c.mode;
        bitmap.width = c.width;
        bitmap.rows = c.rows;
        bitmap.pitch = c.pitch;
        bitmap.grays = c.grays;
        // Points at the first byte in memory in every case, also when the pitch is negative.
        bitmap.buffer = bytes.data();
        bitmap.bufferSize = bytes.size();
        std::vector<uint8_t> coverage;
        std::string why;
        // The expected result follows from the table: a case with coverage bytes must convert, one
        // without must be refused and say why.
        EXPECT_EQ(fontbuild::CopyGlyphCoverage(bitmap, coverage, &why), !c.coverage.empty()) << why;
        if (!c.coverage.empty())
            EXPECT_EQ(coverage, c.coverage);
        else
            EXPECT_FALSE(why.empty());
    }
}

// The item store is built from its text into both trees and reads back with the engine's load.
TEST_F(SampleBuilderTest, TheItemStoreBuildsFromTextAndLoads)
{
    auto files = Build(Source(""), folder.Posix("out"));
    const std::vector<uint8_t>& loose = files.at("loose/media/PC/scene/Inventory.bin");
    EXPECT_EQ(loose, files.at("archive/media/PC/scene/Inventory.bin"));
    // Declared before the stream, so the memory the stream is opened on outlives it.
    std::vector<uint8_t> bytes = loose;
    XFileBuffer stream;
    stream.OpenMemory(bytes.data(), bytes.size());
    XInventory inventory;
    ASSERT_TRUE(inventory.Load(stream));

    // One flag for each pickup type, indexed by the type's value. Items that do not cast to a game
    // pickup are passed over, and the powerup and skill flags are set from their level tables
    // instead of from the list.
    bool types[8] = {};
    for (const XItem* item : inventory.GetPickups())
        if (const auto* pickup = XCast<XItemPickupGame>(item))
            types[pickup->GetPickupType()] = true;
    types[PICKUP_TYPE_POWERUP] = inventory.GetPowerupLevel(POWERUP_TYPE_DAMAGE, 2) != nullptr;
    types[PICKUP_TYPE_SKILL] = inventory.GetSkillLevel(SKILL_TYPE_BULLET, 2) != nullptr;
    for (int type = 0; type < 8; ++type)
        EXPECT_TRUE(types[type]) << type;

    const XItemBarrel* barrel = inventory.FindBarrel(SKILL_TYPE_BULLET);
    ASSERT_NE(barrel, nullptr);
    // Each ammo level of the barrel names its ammo by text, so a name that was misspelt in the
    // source shows up here as a failed lookup.
    for (int level = 0; level < XItemBarrel::kAmmoLevelCount; ++level)
        EXPECT_NE(inventory.FindAmmo(barrel->GetAmmoName(level)), nullptr) << level;
    const XItemAmmo* rockets = inventory.FindAmmo(inventory.FindBarrel(SKILL_TYPE_ROCKET)->GetAmmoName(0));
    ASSERT_NE(rockets, nullptr);
    EXPECT_NE(inventory.FindImpactEffect(rockets->GetImpactEffectName()), nullptr);
    EXPECT_EQ(rockets->GetImpactLightParms().type, D3DLIGHT_POINT);
    const XItemSkillLevel* second = inventory.GetSkillLevel(SKILL_TYPE_BULLET, 2);
    // An ASSERT, because the next line reads the first entry. That entry must be the very object
    // the inventory returns for level 1, not merely an equal one.
    ASSERT_EQ(second->GetPrerequisites().GetCount(), 1);
    EXPECT_EQ(second->GetPrerequisites()[0], inventory.GetSkillLevel(SKILL_TYPE_BULLET, 1));
    EXPECT_EQ(inventory.GetList(XItem::KIND_HARD_HOLOGRAM).GetCount(), 2);
}

TEST_F(SampleBuilderTest, AWrongSourceNamesItsFileAndLine)
{
    struct Case {
        const char* file;
        const char* from;
        const char* to;
        const char* reason;
    };
    // Each case breaks one thing in one file and gives a part of the message it must cause. The
    // text replaced is the first match in that file, and the "Inventory.txt:88:" case also fixes a
    // line number, so lines added above that barrel in the source move it.
    const Case kCases[] = {
        {"scene/Harbor/Dock/Area.txt", "Text.Area Name = The Dock", "Text.Area Nmae = The Dock", "no member \"Text.Area Nmae\""},
        {"scene/Harbor/Dock/Area.txt", "XLight Sun {", "XLamp Sun {", "no class \"XLamp\""},
        {"scene/Harbor/Region.txt", "Area = Pier\\", "Area = ..\\", "area folder"},
        {"scene/Scene.txt", "Region = Harbor\\", "Region = Missing\\", "cannot be read"},
        {"resources.txt", "pier_rope", "pier_knot", "does not describe"},
        {"scene/Inventory.txt", "Pickup.Amount = 25", "Pickup.Amont = 25", "no member \"Pickup.Amont\""},
        {"scene/Inventory.txt", "XItemBarrel Rocket Barrel {", "XLight Rocket Barrel {", "Inventory.txt:88: \"XLight\" is not an item class"},
        {"scene/Scene.txt", "Control Set.Hologram = Y", "Control Set.Hologramm = Y", "\"Control Set.Hologramm\" names no action"},
        {"scene/Scene.txt", "Control Set.Jump = A", "Control Set.Jump = Start Button", "\"Start Button\" is not a gamepad control"},
        {"scene/Scene.txt", "Control Set.Stance = Left Thumb", "Control Set.Jump = Left Thumb", "\"Control Set.Jump\" is given twice"},
        {"scene/Scene.txt", "XControlSet Shoulders {", "XControlSet {", "expected an XControlSet block with a name"},
        // A graph's waypoint names its cover objects; a simple list's waypoints have none.
        {"scene/Harbor/Dock/Area.txt", "Statics = Pillar, Crate1", "Statics = Pillar, , Crate1", "\"Statics\" are object names"},
        {"scene/Harbor/Dock/Area.txt", "WptName = Round 1", "WptName = Round 1\n Statics = Crate1", "no waypoint field \"Statics\""},
    };
    // Every case starts from a fresh copy, so its message can only come from its own edit and not
    // from an earlier case's.
    for (const Case& c : kCases) {
        TempFolder copy;
        fs::copy(QDV_SAMPLE_SOURCE_DIR, copy.Posix("source"), fs::copy_options::recursive);
        Replace(copy.Posix(std::string("source/") + c.file), c.from, c.to);
        std::string error;
        // Passing the error pointer makes Build itself check that the build fails; the files it
        // returns are of no interest here.
        Build(copy.Posix("source"), copy.Posix("out"), &error);
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.file << ": " << error;
    }
    std::string error;
    TempFolder copy;
    fs::copy(QDV_SAMPLE_SOURCE_DIR, copy.Posix("source"), fs::copy_options::recursive);
    Replace(copy.Posix("source/scene/Harbor/Pier/Area.txt"), "Text.Area Name = The Pier", "Text.Area Name");
    Build(copy.Posix("source"), copy.Posix("out"), &error);
    EXPECT_NE(error.find("Pier/Area.txt:3:"), std::string::npos) << error;
}

}  // namespace
