/*
 * Implements materials as two parts: a reference-counted block of names, colours and parameters
 * that copies share, and an effect object that each material owns. The effect type in the shared
 * block decides which effect class UpdateEffect creates. The texture setters first separate both
 * parts from other users, so a change stays with one material. Load and Save walk the same fields
 * in the same order, ending with the effect.
 */
#include "render/XMaterial.h"

#include "core/XFile.h"
#include "core/XFileBuffer.h"
#include "core/XMessageBox.h"
#include "core/XResourcePaths.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "render/XEffect.h"

XMaterialShared::XMaterialShared()
{
    SetTraitDefaults();
}

// Copies the fields but not the reference count, which belongs to the holders of each block.
// MakeSharedUnique relies on this when it fills a new block.
XMaterialShared& XMaterialShared::operator=(const XMaterialShared& other)
{
    if (this == &other)
        return *this;
    effectType = other.effectType;
    materialType = other.materialType;
    name = other.name;
    for (int i = 0; i < 4; ++i)
        textureNames[i] = other.textureNames[i];
    parameters = other.parameters;
    colorDiffuse = other.colorDiffuse;
    colorAmbient = other.colorAmbient;
    colorSpecular = other.colorSpecular;
    colorEmissive = other.colorEmissive;
    colorPower = other.colorPower;
    return *this;
}

const XTraitAttributeLink& XMaterialShared::ClassTraits()
{
    using C = XMaterialShared;
    // Built once, on the first call. The last argument of each entry is its default value, for
    // example 10 for the colour power.
    static const TTraitTable traits{XTraitAttributeLink::Empty(),
        XEnumTraitAttribute{"Effect Type", &C::effectType, EFFECT_TYPE_SIMPLE},
        XEnumTraitAttribute{"Material Type", &C::materialType, MATERIAL_TYPE_NORMAL},
        TColorTraitAttributes{"Color.Diffuse", &C::colorDiffuse, XColorFloat(1, 1, 1, 1)},
        TColorTraitAttributes{"Color.Ambient", &C::colorAmbient, XColorFloat(0.5f, 0.5f, 0.5f, 1)},
        TColorTraitAttributes{"Color.Specular", &C::colorSpecular, XColorFloat(1, 1, 1, 1)},
        TColorTraitAttributes{"Color.Emissive", &C::colorEmissive, XColorFloat(0, 0, 0, 1)},
        TDefaultTraitAttributes{"Color.Power", &C::colorPower, 10.0f},
    };
    return traits.Link();
}

const char* XMaterialShared::GetTextureName(int slot) const
{
    // A slot outside 0 to 3 reads slot 0, so slot 7 gives the first name; the setter ignores such
    // a slot instead.
    return textureNames[slot >= 0 && slot < 4 ? slot : 0].GetText();
}

void XMaterialShared::SetTextureName(int slot, const char* text)
{
    if (slot >= 0 && slot < 4)
        textureNames[slot].Assign(text ? text : "");
}

XMaterial::XMaterial()
    : m_shared(new XMaterialShared)
{
    m_shared->AddRef();
    // The defaults come before UpdateEffect, which reads the effect type from the shared block.
    SetTraitDefaults();
    UpdateEffect();
}

// The copy joins the other's shared block but gets its own clone of the effect, owned by the new
// material. Its own reference count starts afresh rather than being copied.
XMaterial::XMaterial(const XMaterial& other)
    : XFileObjectTyped(other)
    , XRefCounted()
    , m_shared(other.m_shared)
{
    m_shared->AddRef();
    if (other.m_effect) {
        m_effect = other.m_effect->Clone();
        m_effect->SetOwner(this);
    }
}

XMaterial::~XMaterial()
{
    delete m_effect;
    m_shared->Release();
}

void XMaterial::Load(XFile& stream)
{
    XFileObjectTyped::Load(stream);
    m_shared->LoadTraits(stream);
    stream.ReadString(m_shared->name);
    for (XString& texture : m_shared->textureNames)
        stream.ReadString(texture);
    // The parameters are stored as raw bytes, so their size and layout are part of the file format
    // and must match what Save writes.
    stream.Read(&m_shared->parameters, sizeof m_shared->parameters);
    delete m_effect;
    // Cleared before the new effect is read: if that throws, the destructor must not delete the
    // old effect a second time.
    m_effect = nullptr;
    m_effect = XEffect::CreateFromStream(stream);
    m_effect->SetOwner(this);
    m_effect->LoadTextures(RESOURCE_PATH_TEXTURES);
}

void XMaterial::Save(XFileBuffer& buffer) const
{
    XFileObjectTyped::Save(buffer);
    m_shared->SaveTraits(buffer);
    buffer.WriteString(m_shared->name);
    for (const XString& texture : m_shared->textureNames)
        buffer.WriteString(texture);
    buffer.Write(&m_shared->parameters, sizeof m_shared->parameters);
    if (m_effect) {
        m_effect->Save(buffer);
    } else {
        // Load expects an effect at the end of the data, so a material without one writes a
        // temporary simple effect.
        XEffect* effect = XEffect::CreateEffectOfType(EFFECT_TYPE_SIMPLE);
        effect->Save(buffer);
        delete effect;
    }
}

bool XMaterial::UpdateEffect()
{
    const int type = m_shared->effectType;
    const int typeId = XEffect::GetEffectTypeId(type);
    // An unknown type is reported and leaves the present effect in place.
    if (typeId < 0) {
        ErrorMessageBox("Material \"%s\" has the unknown effect type %d.", GetName(), type);
        return false;
    }
    // An effect of the right class is kept, and only its textures are loaded again.
    if (m_effect && m_effect->GetTypeId() == typeId) {
        m_effect->LoadTextures(RESOURCE_PATH_TEXTURES);
        return true;
    }
    delete m_effect;
    m_effect = XEffect::CreateEffectOfType(type);
    m_effect->SetOwner(this);
    m_effect->LoadTextures(RESOURCE_PATH_TEXTURES);
    return true;
}

void XMaterial::ReloadTextures() { LoadTextures(RESOURCE_PATH_TEXTURES); }

void XMaterial::LoadTextures(int pathKind)
{
    if (m_effect)
        m_effect->LoadTextures(pathKind);
}

bool XMaterial::SetTextureName(const char* name, int pathKind, int slot)
{
    if (!m_effect || slot < 0 || slot > 3)
        return false;
    // Both parts are separated before the write, so materials sharing the block keep their old
    // texture name.
    MakeSharedUnique();
    m_effect->MakeUnique();
    m_shared->SetTextureName(slot, name);
    m_effect->LoadTextures(pathKind);
    return true;
}

bool XMaterial::SetTexture(XTextureBase* texture, int slot)
{
    if (!m_effect || slot < 0 || slot > 3)
        return false;
    MakeSharedUnique();
    m_effect->MakeUnique();
    m_effect->SetTexture(texture, slot);
    return true;
}

// Gives this material a block of its own before a change; a sole holder keeps the one it has. With
// three holders, the old block drops to two and the copy has one.
void XMaterial::MakeSharedUnique()
{
    if (m_shared->GetRefCount() <= 1)
        return;
    auto* copy = new XMaterialShared;
    *copy = *m_shared;
    // The material's hold on the copy, which the destructor later releases.
    copy->AddRef();
    m_shared->Release();
    m_shared = copy;
}

// Reads false when there is no effect.
bool XMaterial::GetEffectSharedFlag() const { return m_effect && m_effect->GetSharedFlag(); }

void XMaterial::SetEffectSharedFlag(bool flag)
{
    if (m_effect)
        m_effect->SetSharedFlag(flag);
}
