/*
 * Builds material records by hand and checks what XMaterial makes of them: loading, saving,
 * cloning, texture slots and the choice of effect. MaterialStream writes a record,
 * MaterialTest::Read loads it, and the tests follow the values into the material and its effect.
 * The cloning tests concern sharing: a clone uses the same shared data and effect block as its
 * source until a texture change splits them, and the reference counts show which state holds.
 */
#include "core/XFileBuffer.h"
#include "render/XEffect_Basic.h"
#include "render/XEffect_Simple.h"
#include "render/XMaterial.h"
#include "render/XRenderTypes.h"
#include "render/XTexture.h"
#include "support/ExceptionKind.h"
#include "support/RecordingMessageSink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Takes the position as the length, which is right for a buffer that has just been written; on a
// buffer opened for reading it would give only the part already read.
std::string Bytes(const XFileBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.GetBuffer()), buffer.GetPosition());
}

// A material record: type id, shared traits, name, four texture names, the surface block, and
// the effect record (type id, then the block's traits).
std::string MaterialStream(int effectTypeId, const XEffectShared* block, float power = 12.5f)
{
    XFileBuffer out;
    out.Write32(TypeId::XMaterial);
    XMaterialShared shared;
    shared.SetTraitText("Material Type", "Metal");
    shared.SetTraitText("Effect Type", "Simple");
    shared.SaveTraits(out);
    out.WriteString(XString("Steel"));
    out.WriteString(XString("steel_d"));
    out.WriteString(XString("steel_n"));
    out.WriteString(XString(""));
    out.WriteString(XString("steel_detail"));
    // Seventeen floats with power last. The second one, 0.5, is what the load test reads back as
    // diffuse.g.
    const float surface[17] = {1, 0.5f, 0.25f, 1, 0.2f, 0.2f, 0.2f, 1, 1, 1, 1, 1, 0, 0, 0, 1, power};
    out.Write(surface, sizeof surface);
    out.Write32(static_cast<uint32_t>(effectTypeId));
    // With a null block the record ends right after the effect's type id, which is enough for the
    // tests whose id is refused.
    if (block)
        block->Save(out);
    return Bytes(out);
}

class MaterialTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterRenderTypes(); }

    // The stream reads straight from m_block, so the bytes are stored there before it is opened,
    // and the next call replaces them. The caller owns the returned material and deletes it.
    XMaterial* Read(std::string bytes)
    {
        m_block = std::move(bytes);
        XFileBuffer in;
        in.OpenMemory(m_block.data(), m_block.size());
        return XMaterial::CreateFromStream(in);
    }

    std::string m_block;
};

TEST_F(MaterialTest, StreamGivesTheEffectOfItsRecord)
{
    XEffect_Simple_Shared block;
    block.SetTraitText("Glow.Bright", "2.5");
    block.SetTraitText("Specular", "false");
    XMaterial* material = Read(MaterialStream(TypeId::XEffect_Simple, &block));
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->GetName(), "Steel");
    EXPECT_EQ(material->GetShared().GetMaterialType(), MATERIAL_TYPE_METAL);
    EXPECT_STREQ(material->GetShared().GetTextureName(1), "steel_n");
    EXPECT_STREQ(material->GetShared().GetTextureName(7), "steel_d");  // a larger slot reads slot 0
    EXPECT_EQ(material->GetParameters().diffuse.g, 0.5f);
    EXPECT_EQ(material->GetParameters().power, 12.5f);
    auto* effect = XCast<XEffect_Simple>(material->GetEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetOwner(), material);
    EXPECT_EQ(effect->GetBlock().glowBright.Get(), 2.5f);
    EXPECT_FALSE(effect->GetBlock().specular.Get());
    EXPECT_STREQ(effect->GetTextureName(3), "steel_detail");  // no detail file name in the block
    delete material;
}

TEST_F(MaterialTest, WriterRoundTripsByteForByte)
{
    XEffect_Simple_Shared block;
    // The block names "grain" while the material's own slot 3 says "steel_detail". Both must come
    // back out as they were, without one replacing the other.
    block.SetTraitText("Detail texture filename", "grain");
    const std::string original = MaterialStream(TypeId::XEffect_Simple, &block);
    XMaterial* material = Read(original);
    ASSERT_NE(material, nullptr);
    XFileBuffer out;
    material->Save(out);
    EXPECT_EQ(Bytes(out), original);
    delete material;
}

TEST_F(MaterialTest, DamagedStreamsFailTheLoad)
{
    RecordingMessageSink boxes;
    // An effect record whose id is not an effect kind (a mesh), or beyond every id.
    EXPECT_EQ(ExceptionKindOf([&] { delete Read(MaterialStream(TypeId::XMesh, nullptr)); }), QDV_EXCEPTION_FILE_ERROR);
    // The delete only matters if the load returns a material instead of throwing; the test then
    // fails without leaking it.
    EXPECT_EQ(ExceptionKindOf([&] { delete Read(MaterialStream(9999, nullptr)); }), QDV_EXCEPTION_FILE_ERROR);
    // Truncated anywhere.
    XEffect_Basic_Shared block;
    const std::string whole = MaterialStream(TypeId::XEffect_Basic, &block);
    // Starting at 4 keeps the material's type id whole. A step of 7 shifts the cut against
    // four-byte fields: 4, 11, 18 and 25 leave remainders 0, 3, 2 and 1.
    for (size_t size = 4; size < whole.size(); size += 7)
        EXPECT_EQ(ExceptionKindOf([&] { delete Read(whole.substr(0, size)); }), QDV_EXCEPTION_FILE_ERROR) << size;
}

TEST_F(MaterialTest, CloneSharesUntilATextureChanges)
{
    XMaterial first;
    EXPECT_EQ(first.GetEffect()->GetTypeId(), TypeId::XEffect_Simple);  // the default type
    XMaterial* clone = first.Clone();
    EXPECT_EQ(&clone->GetShared(), &first.GetShared());
    EXPECT_EQ(first.GetShared().GetRefCount(), 2);
    // The clone has an effect object of its own, with itself as owner, but both effects point to
    // one block.
    EXPECT_EQ(clone->GetEffect()->GetShared(), first.GetEffect()->GetShared());
    EXPECT_EQ(clone->GetEffect()->GetOwner(), clone);

    XTexture texture;
    // Slots run from 0 to 3. A refused slot must not split the sharing, so the count stays at 2.
    EXPECT_FALSE(clone->SetTexture(&texture, 4));
    EXPECT_EQ(first.GetShared().GetRefCount(), 2);
    // One accepted change splits both the material's shared data and the effect's block. Each
    // count drops from 2 to 1, and the first material keeps its null texture.
    ASSERT_TRUE(clone->SetTexture(&texture, 0));
    EXPECT_EQ(first.GetShared().GetRefCount(), 1);
    EXPECT_EQ(clone->GetShared().GetRefCount(), 1);
    EXPECT_EQ(first.GetEffect()->GetShared()->GetRefCount(), 1);
    EXPECT_EQ(clone->GetEffect()->GetShared()->GetRefCount(), 1);
    EXPECT_EQ(static_cast<XEffect_Simple*>(clone->GetEffect())->GetBlock().diffuseTexture, &texture);
    EXPECT_EQ(static_cast<XEffect_Simple*>(first.GetEffect())->GetBlock().diffuseTexture, nullptr);
    // The clone's block still points to the local texture, so the clone is deleted while that
    // texture is alive.
    delete clone;
}

TEST_F(MaterialTest, TextureNamesBySlot)
{
    XMaterial first;
    XMaterial* clone = first.Clone();
    EXPECT_FALSE(clone->SetTextureName("x", 9, 4));
    EXPECT_EQ(first.GetShared().GetRefCount(), 2);
    // A null name is accepted and reads back as an empty string, unlike the bad slot above, which
    // is refused.
    EXPECT_TRUE(clone->SetTextureName(nullptr, 9, 2));
    EXPECT_STREQ(clone->GetShared().GetTextureName(2), "");
    EXPECT_TRUE(clone->SetTextureName("bark", 9, 1));
    EXPECT_STREQ(clone->GetShared().GetTextureName(1), "bark");
    EXPECT_STREQ(first.GetShared().GetTextureName(1), "");
    // A name set through the effect lands in the material's shared data, so both ways of setting
    // it must agree on the slot.
    clone->GetEffect()->SetTextureName("moss", 3);
    EXPECT_STREQ(clone->GetShared().GetTextureName(3), "moss");
    // Slot 4 stores nothing, and reading it falls back to slot 0 as for other large slots, so
    // "ignored" must not appear there.
    clone->GetEffect()->SetTextureName("ignored", 4);
    EXPECT_STREQ(clone->GetEffect()->GetTextureName(4), "");  // slot 0
    delete clone;
}

TEST_F(MaterialTest, UpdateEffectFollowsTheEffectType)
{
    XMaterial material;
    XEffect* before = material.GetEffect();
    static_cast<XEffect_Simple*>(before)->GetBlock().SetTraitText("Glow.Bright", "4");
    EXPECT_TRUE(material.UpdateEffect());
    EXPECT_EQ(material.GetEffect(), before);  // same type: the same effect stays
    material.GetShared().SetTraitText("Effect Type", "Basic");
    EXPECT_TRUE(material.UpdateEffect());
    auto* basic = XCast<XEffect_Basic>(material.GetEffect());
    ASSERT_NE(basic, nullptr);
    // The new effect starts from its own block: the 4 set on the old effect is not carried over.
    // The pointer to the old effect must not be used from here on.
    EXPECT_EQ(basic->GetBlock().glowBright.Get(), 1.0f);
    EXPECT_EQ(basic->GetOwner(), &material);

    // A type from data outside the table changes nothing and says so.
    RecordingMessageSink boxes;
    // The cast sets the number directly instead of going through the trait text. The Basic effect
    // must survive the failed update.
    material.GetShared().SetEffectType(static_cast<EFFECT_TYPE>(12));
    EXPECT_FALSE(material.UpdateEffect());
    EXPECT_EQ(material.GetEffect(), basic);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find("unknown effect type 12"), std::string::npos);
}

TEST_F(MaterialTest, SharedFlagGoesToTheEffectBlock)
{
    XMaterial material;
    EXPECT_FALSE(material.GetEffectSharedFlag());
    material.SetEffectSharedFlag(true);
    EXPECT_TRUE(material.GetEffectSharedFlag());
    // The material keeps no separate answer: the flag set through it must be found on the effect's
    // block.
    EXPECT_TRUE(material.GetEffect()->GetShared()->GetSharedFlag());
}

} // namespace
