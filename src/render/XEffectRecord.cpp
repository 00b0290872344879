/*
 * Loads an effect file once and resolves its parameter, technique and light-member names into flat
 * handle arrays, which the getters then index without searching. Load fills the arrays through
 * LookUp, and Release empties them, so the getters answer 0 outside that span. The light handles
 * share one array whose layout LookUp and LightMember must agree on.
 */
#include "render/XEffectRecord.h"

#include "render/XEffect.h"
#include "render/XEffectStateCache.h"

#include <cstdio>

namespace {

// One lower-case ASCII letter makes it a parameter name; digits and underscores do not.
bool IsSemanticName(const char* name)
{
    for (const char* c = name; *c; ++c)
        if (*c >= 'a' && *c <= 'z')
            return false;
    return true;
}

// Handles of the arrays before this one. If array 0 has 4 elements of 7 members, array 1 starts at
// 28. Passing the number of arrays gives the total size.
int LightHandleBase(const XEffectLightArray* arrays, int array)
{
    int base = 0;
    for (int i = 0; i < array; ++i)
        base += arrays[i].count * arrays[i].memberCount;
    return base;
}

} // namespace

// Name pointers are kept, not copied, as are the technique list and the light array table, so all
// of them must outlive the record.
XEffectRecord::XEffectRecord(const char* fileName, std::initializer_list<XEffectNameList> parameters,
                             XEffectNameList techniques, const XEffectLightArray* lightArrays, int lightArrayCount)
    : m_fileName(fileName)
    , m_techniques(techniques)
    , m_lightArrays(lightArrays)
    , m_lightArrayCount(lightArrayCount)
{
    for (const XEffectNameList& list : parameters)
        for (int i = 0; i < list.count; ++i)
            m_parameters.Add(list.names[i]);
}

void XEffectRecord::Load()
{
    if (m_pEffect)
        return;
    m_pEffect = XEffect::LoadEffectFile(m_fileName);
    m_pEffect->SetStateManager(&XEffectStateCache::Get());
    // Counted after the load has succeeded, so a throw leaves the serial as it was. Release does
    // not reset it, which tells a reloaded effect from the earlier one even at the same address.
    ++m_loadSerial;
    LookUp();
}

void XEffectRecord::Release()
{
    GfxRelease(m_pEffect);
    m_parameterHandles.RemoveAll();
    m_techniqueHandles.RemoveAll();
    m_lightHandles.RemoveAll();
}

void XEffectRecord::LookUp()
{
    m_parameterHandles.SetSize(m_parameters.GetCount());
    for (int i = 0; i < m_parameters.GetCount(); ++i) {
        const char* name = m_parameters[i];
        m_parameterHandles[i] = IsSemanticName(name) ? m_pEffect->GetParameterBySemantic(0, name)
                                                     : m_pEffect->GetParameterByName(0, name);
    }
    m_techniqueHandles.SetSize(m_techniques.count);
    for (int i = 0; i < m_techniques.count; ++i)
        m_techniqueHandles[i] = m_pEffect->GetTechniqueByName(m_techniques.names[i]);
    m_lightHandles.SetSize(LightHandleBase(m_lightArrays, m_lightArrayCount));
    int n = 0;
    for (int a = 0; a < m_lightArrayCount; ++a) {
        const XEffectLightArray& array = m_lightArrays[a];
        for (int e = 0; e < array.count; ++e) {
            char name[64];
            std::snprintf(name, sizeof name, "%s[%i]", array.name, e);
            // A missing element gives 0 for its members without a search, since a parent of 0
            // would look for them at the top level.
            const GfxEffectHandle element = m_pEffect->GetParameterByName(0, name);
            for (int m = 0; m < array.memberCount; ++m)
                m_lightHandles[n++] = element ? m_pEffect->GetParameterByName(element, array.members[m]) : 0;
        }
    }
}

GfxEffectHandle XEffectRecord::Parameter(int index) const
{
    return index >= 0 && index < m_parameterHandles.GetCount() ? m_parameterHandles[index] : 0;
}

GfxEffectHandle XEffectRecord::Technique(int index) const
{
    return index >= 0 && index < m_techniqueHandles.GetCount() ? m_techniqueHandles[index] : 0;
}

GfxEffectHandle XEffectRecord::LightMember(int array, int element, int member) const
{
    if (array < 0 || array >= m_lightArrayCount)
        return 0;
    const XEffectLightArray& a = m_lightArrays[array];
    if (element < 0 || element >= a.count || member < 0 || member >= a.memberCount)
        return 0;
    // With array 0 of 4 x 7 and array 1 of 4 x 2, array 1, element 2, member 1 is 28 + 4 + 1 = 33.
    // The bounds check below covers a record that is not loaded.
    const int index = LightHandleBase(m_lightArrays, array) + element * a.memberCount + member;
    return index < m_lightHandles.GetCount() ? m_lightHandles[index] : 0;
}

// An empty answer can also mean that nothing is loaded. Light members appear by bare member name,
// once for each element lacking them.
TArray<const char*> XEffectRecord::MissingNames() const
{
    TArray<const char*> missing;
    if (!m_pEffect)
        return missing;
    for (int i = 0; i < m_parameters.GetCount(); ++i)
        if (!Parameter(i))
            missing.Add(m_parameters[i]);
    for (int i = 0; i < m_techniques.count; ++i)
        if (!Technique(i))
            missing.Add(m_techniques.names[i]);
    for (int a = 0; a < m_lightArrayCount; ++a)
        for (int e = 0; e < m_lightArrays[a].count; ++e)
            for (int m = 0; m < m_lightArrays[a].memberCount; ++m)
                if (!LightMember(a, e, m))
                    missing.Add(m_lightArrays[a].members[m]);
    return missing;
}
