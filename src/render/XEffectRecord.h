#pragma once
// XEffectRecord, the one static record of an effect kind: its device effect (null until
// loaded) and the handles of the parameters and techniques the kind uses, looked up once after
// loading so that drawing never searches by name. A name written in upper case is a semantic,
// any other a parameter name; light arrays ("lights[%i]") are looked up element by element,
// then by member name. A handle the file lacks stays 0, and setting it does nothing.
// Game thread only.

#include "core/TArray.h"
#include "platform/gfx/GfxEffect.h"

#include <initializer_list>

struct XEffectNameList {
    const char* const* names;
    int count;
};

template <int N>
constexpr XEffectNameList NameList(const char* const (&names)[N])
{
    return {names, N};
}

struct XEffectLightArray {
    const char* name;              // "lights"
    int count;                     // elements looked up: name[0] .. name[count - 1]
    const char* const* members;
    int memberCount;
};

class XEffectRecord {
public:
    // The parameters are the lists' names in order; Parameter(i) counts across them.
    XEffectRecord(const char* fileName, std::initializer_list<XEffectNameList> parameters,
                  XEffectNameList techniques, const XEffectLightArray* lightArrays = nullptr, int lightArrayCount = 0);
    XEffectRecord(const XEffectRecord&) = delete;
    XEffectRecord& operator=(const XEffectRecord&) = delete;
    ~XEffectRecord() { Release(); }

    // Nothing when loaded already; otherwise loads the file (XEffect::LoadEffectFile, which
    // throws on failure), gives the effect the render-state cache (XEffectStateCache.h) and
    // looks every handle up.
    void Load();
    void Release();
    bool IsLoaded() const { return m_pEffect != nullptr; }

    const char* GetFileName() const { return m_fileName; }
    GfxEffect* GetEffect() const { return m_pEffect; }
    // Counts the loads, so that what was derived from one effect can tell it is stale.
    unsigned GetLoadSerial() const { return m_loadSerial; }
    GfxEffectHandle Parameter(int index) const;
    GfxEffectHandle Technique(int index) const;
    GfxEffectHandle LightMember(int array, int element, int member) const;

    // The names of the lists that the loaded file lacks, for diagnostics and tests.
    TArray<const char*> MissingNames() const;

private:
    void LookUp();

    const char* m_fileName;
    TArray<const char*> m_parameters;
    XEffectNameList m_techniques;
    const XEffectLightArray* m_lightArrays;
    int m_lightArrayCount;
    GfxEffect* m_pEffect = nullptr;
    unsigned m_loadSerial = 0;
    TArray<GfxEffectHandle> m_parameterHandles;
    TArray<GfxEffectHandle> m_techniqueHandles;
    TArray<GfxEffectHandle> m_lightHandles;  // array by array, element by element, member by member
};
