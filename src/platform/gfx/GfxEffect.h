#pragma once
// GfxEffect, an effect made by a device from a description (GfxEffectDesc.h): every parameter
// value, the current technique and the pass being drawn. Callers look parameters and
// techniques up once and keep the handles; a null handle (0) is accepted everywhere and
// changes nothing, as is a handle of another effect's table that is out of range.
//
// Parameters form a tree: a top-level parameter, each element of an array ("lights[2]") and
// each member of a structure element ("lights[2].vPos") has a handle of its own, whose value
// is its part of the parent's words. Values are 32-bit words; the typed setters convert
// between int and float words as the parameter's type asks. Textures are held with a
// reference until replaced or the effect goes.
//
// Drawing: Begin (the pass count of the current technique), BeginPass (sets the pass's render
// states, through the state manager when one is set, otherwise on the device), CommitChanges
// (after changing values inside a pass), EndPass, End. Begin without a technique, a pass out of
// range, or the calls out of order fail with GFX_E_INVALIDCALL.
//
// GfxEffectCore holds all of this; a backend derives from it and compiles, binds and uploads
// in its hooks.

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxEffectDesc.h"

#include <cstdint>
#include <string>
#include <vector>

using GfxEffectHandle = uint32_t;

// Receives a pass's render states and the textures a backend binds for its samplers instead
// of the device (the renderer's state cache), so that cache stays true to the device.
class GfxEffectStateManager {
public:
    virtual ~GfxEffectStateManager() = default;
    virtual void SetEffectRenderState(uint32_t state, uint32_t value) = 0;
    virtual void SetEffectTexture(uint32_t stage, GfxBaseTexture* texture) = 0;
};

// Begin flags: the renderer keeps its own state, so nothing is saved or restored.
constexpr uint32_t GFX_FX_DONOTSAVESTATE = 0x1;
// Creation flag the engine passes: effects are never cloned.
constexpr uint32_t GFX_FX_NOT_CLONEABLE = 0x800;

struct GfxEffectParameterInfo {
    std::string name;       // the full path: "lights[2].vPos"
    std::string semantic;   // top-level parameters only
    GfxEffectType type = GfxEffectType::Float;
    uint32_t elements = 0;  // array size (0: not an array)
    uint32_t words = 0;     // words of the whole value
};

class GfxEffect : public GfxResource {
public:
    virtual const GfxEffectDesc& GetDesc() const = 0;

    // parameters
    // 'parent' 0 searches the top level, where 'name' may be a path ("lights[2].vPos");
    // otherwise the members of the structure element 'parent'.
    virtual GfxEffectHandle GetParameterByName(GfxEffectHandle parent, const char* name) const = 0;
    // Top-level parameters (parent 0) or members by semantic, without regard to case.
    virtual GfxEffectHandle GetParameterBySemantic(GfxEffectHandle parent, const char* semantic) const = 0;
    virtual GfxEffectHandle GetParameterElement(GfxEffectHandle parent, uint32_t index) const = 0;
    virtual bool GetParameterInfo(GfxEffectHandle parameter, GfxEffectParameterInfo& out) const = 0;

    virtual GfxResult SetValue(GfxEffectHandle parameter, const void* data, uint32_t bytes) = 0;
    virtual GfxResult GetValue(GfxEffectHandle parameter, void* data, uint32_t bytes) const = 0;
    virtual GfxResult SetBool(GfxEffectHandle parameter, bool value) = 0;
    virtual GfxResult SetInt(GfxEffectHandle parameter, int32_t value) = 0;
    virtual GfxResult SetFloat(GfxEffectHandle parameter, float value) = 0;
    // Up to 'count' floats into the value's first words.
    virtual GfxResult SetFloatArray(GfxEffectHandle parameter, const float* values, uint32_t count) = 0;
    virtual GfxResult SetVector(GfxEffectHandle parameter, const float values[4]) = 0;
    virtual GfxResult SetMatrix(GfxEffectHandle parameter, const float values[16]) = 0;
    virtual GfxResult SetMatrixArray(GfxEffectHandle parameter, const float* values, uint32_t count) = 0;
    virtual GfxResult SetTexture(GfxEffectHandle parameter, GfxBaseTexture* texture) = 0;
    virtual bool GetBool(GfxEffectHandle parameter) const = 0;
    virtual int32_t GetInt(GfxEffectHandle parameter) const = 0;
    virtual float GetFloat(GfxEffectHandle parameter) const = 0;
    virtual GfxBaseTexture* GetTexture(GfxEffectHandle parameter) const = 0;

    // techniques
    virtual GfxEffectHandle GetTechniqueByName(const char* name) const = 0;
    // The first technique after 'after' (0: from the start) that this backend can draw.
    virtual GfxEffectHandle FindNextValidTechnique(GfxEffectHandle after) const = 0;
    virtual GfxResult SetTechnique(GfxEffectHandle technique) = 0;
    virtual GfxEffectHandle GetCurrentTechnique() const = 0;

    // drawing
    virtual GfxResult Begin(uint32_t* passes, uint32_t flags) = 0;
    virtual GfxResult BeginPass(uint32_t pass) = 0;
    virtual GfxResult CommitChanges() = 0;
    virtual GfxResult EndPass() = 0;
    virtual GfxResult End() = 0;
    virtual void SetStateManager(GfxEffectStateManager* manager) = 0;
};

class GfxEffectCore : public GfxEffect {
public:
    // 'device' receives the pass states without a state manager; it is not referenced.
    GfxEffectCore(GfxDevice* device, GfxEffectDesc desc);

    const GfxEffectDesc& GetDesc() const override { return m_desc; }

    GfxEffectHandle GetParameterByName(GfxEffectHandle parent, const char* name) const override;
    GfxEffectHandle GetParameterBySemantic(GfxEffectHandle parent, const char* semantic) const override;
    GfxEffectHandle GetParameterElement(GfxEffectHandle parent, uint32_t index) const override;
    bool GetParameterInfo(GfxEffectHandle parameter, GfxEffectParameterInfo& out) const override;

    GfxResult SetValue(GfxEffectHandle parameter, const void* data, uint32_t bytes) override;
    GfxResult GetValue(GfxEffectHandle parameter, void* data, uint32_t bytes) const override;
    GfxResult SetBool(GfxEffectHandle parameter, bool value) override;
    GfxResult SetInt(GfxEffectHandle parameter, int32_t value) override;
    GfxResult SetFloat(GfxEffectHandle parameter, float value) override;
    GfxResult SetFloatArray(GfxEffectHandle parameter, const float* values, uint32_t count) override;
    GfxResult SetVector(GfxEffectHandle parameter, const float values[4]) override;
    GfxResult SetMatrix(GfxEffectHandle parameter, const float values[16]) override;
    GfxResult SetMatrixArray(GfxEffectHandle parameter, const float* values, uint32_t count) override;
    GfxResult SetTexture(GfxEffectHandle parameter, GfxBaseTexture* texture) override;
    bool GetBool(GfxEffectHandle parameter) const override { return GetInt(parameter) != 0; }
    int32_t GetInt(GfxEffectHandle parameter) const override;
    float GetFloat(GfxEffectHandle parameter) const override;
    GfxBaseTexture* GetTexture(GfxEffectHandle parameter) const override;

    GfxEffectHandle GetTechniqueByName(const char* name) const override;
    GfxEffectHandle FindNextValidTechnique(GfxEffectHandle after) const override;
    GfxResult SetTechnique(GfxEffectHandle technique) override;
    GfxEffectHandle GetCurrentTechnique() const override { return m_technique; }

    GfxResult Begin(uint32_t* passes, uint32_t flags) override;
    GfxResult BeginPass(uint32_t pass) override;
    GfxResult CommitChanges() override;
    GfxResult EndPass() override;
    GfxResult End() override;
    void SetStateManager(GfxEffectStateManager* manager) override { m_stateManager = manager; }

    // what backends and tests read
    const std::vector<uint32_t>& GetWords() const { return m_words; }
    // The technique and pass being drawn: -1 outside Begin / BeginPass.
    int GetActiveTechniqueIndex() const { return m_active ? TechniqueIndex(m_technique) : -1; }
    int GetActivePass() const { return m_pass; }
    // The range of words a parameter's value takes; false for a bad handle.
    bool GetValueRange(GfxEffectHandle parameter, uint32_t& offset, uint32_t& words) const;

protected:
    ~GfxEffectCore() override;

    // Binds a texture to a sampler stage through the state manager when one is set.
    void BindTexture(uint32_t stage, GfxBaseTexture* texture);

    // One parameter, element or member as a backend uploads it.
    struct ValueView {
        const std::string* name;
        GfxEffectType type;
        uint32_t elements;         // array size (0: not an array)
        const uint32_t* words;
        uint32_t wordCount;
        GfxBaseTexture* texture;   // texture slots only
        bool elementOfNumberArray; // part of an array of numbers, which uploads whole
    };
    size_t GetValueCount() const { return m_slots.size(); }
    ValueView GetValueView(size_t index) const;

    // A backend's hooks; the bookkeeping is done by then.
    virtual bool IsTechniqueValid(int /*technique*/) const { return true; }
    virtual void OnBegin(int /*technique*/) {}
    virtual void OnBeginPass(int /*technique*/, int /*pass*/) {}
    virtual void OnCommit() {}
    virtual void OnEndPass() {}
    virtual void OnEnd() {}
    // After any value changes (handle, or 0 for several).
    virtual void OnValueChanged(GfxEffectHandle /*parameter*/) {}

private:
    struct Slot {
        std::string name;
        std::string semantic;
        GfxEffectType type;
        uint32_t offset;      // first word
        uint32_t words;
        uint32_t elements;    // array size of this slot (0: none)
        int32_t texture;      // index into m_textures for a texture slot, else -1
        uint32_t parent;      // handle of the parent, 0 for top level
        std::vector<GfxEffectHandle> children;  // elements, or members
    };

    const Slot* Find(GfxEffectHandle parameter) const;
    GfxEffectHandle AddSlot(Slot slot);
    void AddChildren(GfxEffectHandle handle, const GfxEffectMember* members, size_t memberCount);
    GfxEffectHandle FindChild(GfxEffectHandle parent, const std::string& name) const;
    // Writes 'count' values (floats or ints) converting to the slot's word type.
    GfxResult WriteNumbers(GfxEffectHandle parameter, const float* floats, const int32_t* ints, uint32_t count);
    int TechniqueIndex(GfxEffectHandle technique) const;

    GfxDevice* m_device;
    GfxEffectDesc m_desc;
    std::vector<Slot> m_slots;
    std::vector<uint32_t> m_words;
    std::vector<GfxBaseTexture*> m_textures;
    GfxEffectHandle m_technique = 0;
    bool m_active = false;
    int m_pass = -1;
    GfxEffectStateManager* m_stateManager = nullptr;
};

constexpr GfxEffectHandle kGfxTechniqueHandleBit = 0x40000000u;

// What every backend's CreateEffect checks first: GFX_OK, or GFX_E_INVALIDDATA with the fault
// in 'errors' (when given) for a description the text and binary readers would refuse.
GfxResult GfxCheckEffectForDevice(const GfxEffectDesc& desc, GfxEffect** out, std::string* errors);
