#pragma once
// XMaterial, one surface of a mesh object: reference-counted shared data (XMaterialShared: the
// effect kind, the physical surface kind, four texture file names, the 68-byte surface block
// and the colour traits) and the effect that draws it, which the material owns. Copying a
// material shares its data and its effect's parameter block until one copy changes a texture.
//
// Material stream (after the int32 type id 87, read by whoever creates the material): the
// shared data's trait list, its name and the four texture names as strings, the surface block
// (68 bytes: diffuse, ambient, specular, emissive as four floats each, then the power), then
// the effect as a typed record (int32 effect type id, then its block's trait list). Save
// writes the same, type id first. Game thread only.

#include "core/XColor.h"
#include "core/XRefCounted.h"
#include "core/XString.h"
#include "objects/TTrait.h"
#include "objects/XFileObjectTyped.h"
#include "objects/XTraitEnums.h"
#include "objects/XTraitVector.h"

class XEffect;
class XTextureBase;

// The surface block the effects read, laid out as the device's material record.
struct XMaterialParameters {
    XColorFloat diffuse;
    XColorFloat ambient;
    XColorFloat specular;
    XColorFloat emissive;
    float power = 0.0f;
};
static_assert(sizeof(XMaterialParameters) == 68, "the surface block is 68 bytes in files");

class XMaterialShared : public XFileObject, public XRefCounted {
public:
    XMaterialShared();
    XMaterialShared(const XMaterialShared&) = delete;
    // Every field: traits (value and design value), name, texture names, surface block.
    XMaterialShared& operator=(const XMaterialShared& other);

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    // Slot 0..3; a larger slot reads slot 0.
    const char* GetTextureName(int slot) const;
    void SetTextureName(int slot, const char* name);

    EFFECT_TYPE GetEffectType() const { return effectType; }
    void SetEffectType(EFFECT_TYPE type) { effectType = type; }
    MATERIAL_TYPE GetMaterialType() const { return materialType; }

    XTraitEnum<EFFECT_TYPE> effectType;
    XTraitEnum<MATERIAL_TYPE> materialType;
    XString name;
    XString textureNames[4];
    XMaterialParameters parameters;
    XTraitColorFloat colorDiffuse;
    XTraitColorFloat colorAmbient;
    XTraitColorFloat colorSpecular;
    XTraitColorFloat colorEmissive;
    XTraitFloat colorPower;
};

class XMaterial : public XFileObjectTyped, public XRefCounted {
    QDV_DECLARE_TYPE(XMaterial, TypeId::XMaterial)

public:
    // New shared data at its defaults, and an effect of its default type (simple).
    XMaterial();
    // Shares the other's data and clones its effect (sharing the effect's block).
    XMaterial(const XMaterial& other);
    XMaterial& operator=(const XMaterial&) = delete;
    ~XMaterial() override;

    XMaterial* Clone() const { return new XMaterial(*this); }

    // Throws QDV_EXCEPTION_TYPE 1 on a truncated stream or a record that is no effect; the
    // material then has no effect.
    void Load(XFile& stream) override;
    void Save(XFileBuffer& buffer) const override;
    const char* GetName() const override { return m_shared->name.GetText(); }
    void SetName(const char* name) override { m_shared->name.Assign(name); }

    // Keeps the effect when its kind is the "Effect Type" (reloading its textures), otherwise
    // makes a new effect of that type. A type outside the table reports itself and changes
    // nothing (false).
    bool UpdateEffect();
    void ReloadTextures();
    void LoadTextures(int pathKind);
    // False without an effect or for a slot above 3; otherwise both blocks become private.
    bool SetTextureName(const char* name, int pathKind, int slot);
    bool SetTexture(XTextureBase* texture, int slot);
    void MakeSharedUnique();
    bool GetEffectSharedFlag() const;
    void SetEffectSharedFlag(bool flag);

    XMaterialShared& GetShared() const { return *m_shared; }
    XEffect* GetEffect() const { return m_effect; }
    EFFECT_TYPE GetEffectType() const { return m_shared->effectType; }
    const XMaterialParameters& GetParameters() const { return m_shared->parameters; }

private:
    XMaterialShared* m_shared;
    XEffect* m_effect = nullptr;
};
