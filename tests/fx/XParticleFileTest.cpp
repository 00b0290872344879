// The particle file: every trait read in file order in its own binary form, the header's
// refusals, and short files failing cleanly.
#include "ParticleFileBuilder.h"

#include "core/XFileBuffer.h"
#include "fx/XParticle.h"
#include "fx/XResourceHandlerParticle.h"
#include "support/ExceptionKind.h"
#include "support/RecordingMessageSink.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds particle files in memory with ParticleFileBuilder and reads them back through
// XParticle::ReadBinary. One helper struct keeps the bytes and the stream over them together, and
// another helper turns a single trait back into bytes so it can be compared with what the builder
// wrote. The tests separate three outcomes: a successful read, a refusal that returns false, and
// an exception whose kind is checked. The last test needs no file and looks at a freshly
// constructed particle.
struct MemoryFile {
    // The stream is opened on the member's own copy, so the temporary string from Bytes() may end
    // with the statement that made it.
    explicit MemoryFile(const std::string& bytes) : data(bytes) { stream.OpenMemory(data.data(), data.size()); }
    std::string data;
    XFileBuffer stream;
};

std::string TraitBytes(const TTraitAttributes& attribute, const XParticle& particle)
{
    XFileBuffer out;
    attribute.Write(out, &particle);
    // The length is passed explicitly because a binary value can contain zero bytes, which would
    // end a plain C string early.
    return std::string(reinterpret_cast<const char*>(out.GetBuffer()), out.GetPosition());
}

} // namespace

TEST(XParticleFile, EveryTraitIsReadInFileOrderWithItsOwnValue)
{
    // The two trailing spaces are there to be dropped: the name is expected back as "Sparks".
    MemoryFile file(ParticleFileBuilder().Header().Name("Sparks  ").AllFields().Bytes());
    XParticle particle;
    ASSERT_TRUE(particle.ReadBinary(file.stream));
    EXPECT_STREQ(particle.GetName(), "Sparks");
    EXPECT_EQ(file.stream.GetRemaining(), 0u);

    const auto& fields = ParticleFileFields();
    ASSERT_EQ(fields.size(), static_cast<size_t>(XParticle::kTraitCount));
    size_t i = 0;
    // The table ends with a null entry. The bound check inside the loop stops a longer table
    // before fields is indexed past its end, and the count after the loop catches a shorter one.
    for (XTraitTable table = particle.GetTraitAttributes().table; *table; ++table, ++i) {
        ASSERT_LT(i, fields.size());
        EXPECT_STREQ((*table)->GetKey(), fields[i].key) << i;
        // Comparing the written form covers every trait type with one check, with no switch on the
        // type.
        EXPECT_EQ(TraitBytes(**table, particle), ParticleFileBuilder::FieldBytes(i)) << fields[i].key;
    }
    EXPECT_EQ(i, fields.size());
    // A few through their members, so the members are the ones the keys name.
    EXPECT_EQ(particle.alphaRef.Get(), 1000);
    EXPECT_EQ(particle.spawnCount.Get(), 1010);
    EXPECT_STREQ(particle.upgradeParticle.Get().GetText(), "s35");
    EXPECT_EQ(particle.glowBright.Get(), 107.25f);
    // The stored 92 is expected to wrap into the enum's range: 92 % 5 = 2.
    EXPECT_EQ(particle.GetUVAnimation().type, EAnimationUVType(92 % 5));
}

TEST(XParticleFile, TheHeaderDecidesWhetherTheBodyIsRead)
{
    struct Case {
        const char* magic;
        uint32_t version;
        bool accepted;
        size_t consumed;  // bytes read when refused
    };
    // A wrong magic stops the read after its 4 bytes, while an older version stops it after 4 + 4
    // = 8. The magic is case-sensitive.
    const Case cases[] = {
        {"XPP5", 38, true, 0},
        {"XPP5", 37, false, 8},
        {"XPP4", 38, false, 4},
        {"xpp5", 38, false, 4},
    };
    for (const Case& c : cases) {
        RecordingMessageSink boxes;
        MemoryFile file(ParticleFileBuilder().Header(c.magic, c.version).Name("a").AllFields().Bytes());
        XParticle particle;
        EXPECT_EQ(particle.ReadBinary(file.stream), c.accepted) << c.magic << c.version;
        if (!c.accepted) {
            EXPECT_EQ(file.stream.GetPosition(), c.consumed) << c.magic << c.version;
        }
        // Even the refused files show no message; only the return value tells the caller.
        EXPECT_TRUE(boxes.Boxes().empty());
    }
}

TEST(XParticleFile, ANewerVersionShowsItsMessageAndThrowsKind3)
{
    RecordingMessageSink boxes;
    MemoryFile file(ParticleFileBuilder().Header("XPP5", 39).Name("a").AllFields().Bytes());
    XParticle particle;
    EXPECT_EQ(ExceptionKindOf([&] { particle.ReadBinary(file.stream); }), QDV_EXCEPTION_WRONG_VERSION);
    // This must be an ASSERT, since the next line indexes the first box.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    const std::string& text = boxes.Boxes()[0].text;
    EXPECT_NE(text.find("Invalid particle binary file version (39)! Expected (38).."), std::string::npos) << text;
    EXPECT_NE(text.find("Upgrade to new engine."), std::string::npos);
}

TEST(XParticleFile, AnyTypeIdIsAccepted)
{
    for (uint32_t id : {53u, 0u, 12345u, 0xFFFFFFFFu}) {
        MemoryFile file(ParticleFileBuilder().Header("XPP5", 38, id).Name("a").AllFields().Bytes());
        XParticle particle;
        EXPECT_TRUE(particle.ReadBinary(file.stream)) << id;
    }
}

TEST(XParticleFile, EveryTruncationFailsWithTheFileErrorAndTheHandlerMakesNothing)
{
    const std::string whole = ParticleFileBuilder().Header().Name("Sparks").AllFields().Bytes();
    // Steps of 7 cut at varied places: length 0 has no header at all, and length 7 ends inside the
    // version. The full length is never reached, so every pass must fail.
    for (size_t length = 0; length < whole.size(); length += 7) {
        const std::string cut = whole.substr(0, length);
        MemoryFile file(cut);
        XParticle particle;
        EXPECT_EQ(ExceptionKindOf([&] { particle.ReadBinary(file.stream); }), QDV_EXCEPTION_FILE_ERROR) << length;
        // A fresh stream is needed because the first read has already advanced the other one.
        MemoryFile again(cut);
        EXPECT_EQ(ExceptionKindOf([&] { EXPECT_EQ(XResourceHandlerParticle::Read(again.stream), nullptr); }),
                  QDV_EXCEPTION_FILE_ERROR);
    }
}

TEST(XParticleFile, DefaultsAndRefraction)
{
    XParticle particle;
    EXPECT_EQ(particle.spawnCount.Get(), 5);
    EXPECT_EQ(particle.timeScale.Get(), 2.0f);
    EXPECT_EQ(particle.blendMode.Get(), BLEND_MODE_ADDITIVE);
    EXPECT_EQ(particle.orient.Get(), PARTICLE_ORIENT_BILLBOARD);
    EXPECT_STREQ(particle.texture.Get().GetText(), "particles\\flare_1");
    EXPECT_STREQ(particle.triggerScriptHandler.Get().GetText(), "handleParticlesTouching");
    EXPECT_EQ(particle.turbulenceFreq.Get().y, 5.0f);
    EXPECT_FALSE(particle.UsesRefraction());
    particle.translucencyFactor = 0.1f;
    EXPECT_TRUE(particle.UsesRefraction());
    EXPECT_EQ(particle.GetTypeId(), 53);
}
