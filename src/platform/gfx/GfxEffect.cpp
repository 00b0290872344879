/*
 * Holds an effect's parameter values and steps through its techniques and passes. The constructor
 * flattens parameters, array elements and struct members into slots that point into one shared
 * array of 32-bit words, so writing a whole array or struct also changes what its children read.
 * Textures are kept apart as counted references. Setters find the slot, store the value and report
 * it through OnValueChanged. Rendering goes SetTechnique, Begin, then BeginPass and EndPass for
 * each pass, then End, with CommitChanges allowed inside a pass; calls out of order return
 * GFX_E_INVALIDCALL.
 */
#include "platform/gfx/GfxEffect.h"

#include "platform/gfx/GfxEffectBinary.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

// Lays out the words of each parameter one after another and creates its slots, parents before
// children. A handle is the slot's index plus one, which leaves 0 to mean none.
GfxEffectCore::GfxEffectCore(GfxDevice* device, GfxEffectDesc desc)
    : m_device(device)
    , m_desc(std::move(desc))
{
    for (const GfxEffectParameterDesc& p : m_desc.parameters) {
        const uint32_t words = GfxEffectValueWords(m_desc, p);
        Slot slot{p.name, p.semantic, p.type, static_cast<uint32_t>(m_words.size()), words, p.arraySize, -1, 0, {}};
        m_words.resize(m_words.size() + words, 0);
        // Defaults are taken only when they fill the parameter exactly; otherwise it stays zero.
        // They are copied directly, without a call to OnValueChanged.
        if (!p.defaults.empty() && p.defaults.size() == words)
            std::copy(p.defaults.begin(), p.defaults.end(), m_words.begin() + slot.offset);
        const GfxEffectHandle handle = AddSlot(std::move(slot));
        const GfxEffectStruct* type = p.type == GfxEffectType::Struct && p.structIndex >= 0 &&
                                              static_cast<size_t>(p.structIndex) < m_desc.structs.size()
                                          ? &m_desc.structs[p.structIndex]
                                          : nullptr;
        if (p.arraySize) {
            // Elements own no storage, only a part of the parent's range: 16 words at offset 4
            // split in two give elements at 4 and 12, each 8 words long.
            const uint32_t elementWords = words / p.arraySize;
            for (uint32_t i = 0; i < p.arraySize; ++i) {
                Slot element{p.name + "[" + std::to_string(i) + "]", {}, p.type,
                             m_slots[handle - 1].offset + i * elementWords, elementWords, 0, -1, handle, {}};
                const GfxEffectHandle child = AddSlot(std::move(element));
                // The parent is looked up by handle again because AddSlot may have reallocated
                // m_slots, which would leave an earlier reference dangling.
                m_slots[handle - 1].children.push_back(child);
                if (type)
                    AddChildren(child, type->members.data(), type->members.size());
            }
        } else if (type) {
            AddChildren(handle, type->members.data(), type->members.size());
        }
    }
}

// Gives back the references that SetTexture took.
GfxEffectCore::~GfxEffectCore()
{
    for (GfxBaseTexture*& texture : m_textures)
        GfxRelease(texture);
}

// An array of textures gets no texture entry of its own; each of its elements does. The returned
// handle is the new size, which is the index of the slot just added plus one.
GfxEffectHandle GfxEffectCore::AddSlot(Slot slot)
{
    if (GfxEffectTypeIsTexture(slot.type) && slot.elements == 0) {
        slot.texture = static_cast<int32_t>(m_textures.size());
        m_textures.push_back(nullptr);
    }
    m_slots.push_back(std::move(slot));
    return static_cast<GfxEffectHandle>(m_slots.size());
}

// Places struct members one after another inside the words the parent already owns. A member of 4
// words with arraySize 3 takes 12, with its elements at +0, +4 and +8, and the next member starts
// at +12. Names are stored with the full path, such as "light.colour", which is what FindChild
// compares.
void GfxEffectCore::AddChildren(GfxEffectHandle handle, const GfxEffectMember* members, size_t memberCount)
{
    uint32_t offset = m_slots[handle - 1].offset;
    const std::string prefix = m_slots[handle - 1].name + ".";
    for (size_t i = 0; i < memberCount; ++i) {
        const GfxEffectMember& m = members[i];
        const uint32_t elementWords = GfxEffectTypeWords(m.type);
        const uint32_t words = elementWords * (m.arraySize ? m.arraySize : 1);
        const GfxEffectHandle child = AddSlot({prefix + m.name, {}, m.type, offset, words, m.arraySize, -1, handle, {}});
        m_slots[handle - 1].children.push_back(child);
        for (uint32_t e = 0; e < m.arraySize; ++e) {
            const GfxEffectHandle element = AddSlot({m_slots[child - 1].name + "[" + std::to_string(e) + "]", {},
                                                     m.type, offset + e * elementWords, elementWords, 0, -1, child, {}});
            m_slots[child - 1].children.push_back(element);
        }
        offset += words;
    }
}

// Takes a zero-based slot index, not a handle. The view points into m_slots and m_words, so it
// must not be kept while slots are being added.
GfxEffectCore::ValueView GfxEffectCore::GetValueView(size_t index) const
{
    const Slot& slot = m_slots[index];
    const Slot* parent = slot.parent ? &m_slots[slot.parent - 1] : nullptr;
    // Set for elements of non-struct arrays, whose words also belong to the array's own slot.
    const bool numberArrayElement = parent && parent->elements > 0 && parent->type != GfxEffectType::Struct;
    return {&slot.name,
            slot.type,
            slot.elements,
            m_words.data() + slot.offset,
            slot.words,
            slot.texture >= 0 ? m_textures[slot.texture] : nullptr,
            numberArrayElement};
}

const GfxEffectCore::Slot* GfxEffectCore::Find(GfxEffectHandle parameter) const
{
    if (parameter == 0 || parameter > m_slots.size())
        return nullptr;
    return &m_slots[parameter - 1];
}

// Parent 0 searches the top-level parameters. Otherwise the full name is compared among direct
// children, so members of a struct array are found only through an element: "lights[0].colour"
// matches and "lights.colour" does not. Case matters.
GfxEffectHandle GfxEffectCore::FindChild(GfxEffectHandle parent, const std::string& name) const
{
    if (parent == 0) {
        for (size_t i = 0; i < m_slots.size(); ++i)
            if (m_slots[i].parent == 0 && m_slots[i].name == name)
                return static_cast<GfxEffectHandle>(i + 1);
        return 0;
    }
    const Slot* slot = Find(parent);
    if (!slot)
        return 0;
    const std::string full = slot->name + "." + name;
    for (GfxEffectHandle child : slot->children)
        if (m_slots[child - 1].name == full)
            return child;
    return 0;
}

// Resolves a path such as "lights[1].colour" relative to parent, where 0 means the top level. A
// leading "[index]" works only with a parent, and a malformed or unknown part makes the whole
// lookup return 0.
GfxEffectHandle GfxEffectCore::GetParameterByName(GfxEffectHandle parent, const char* name) const
{
    if (!name)
        return 0;
    // Walk the path one part at a time: "name", "[index]", ".member".
    const std::string path = name;
    GfxEffectHandle current = parent;
    size_t pos = 0;
    bool first = true;
    while (pos < path.size()) {
        if (path[pos] == '[') {
            const size_t close = path.find(']', pos);
            if (close == std::string::npos || close == pos + 1 || current == 0)
                return 0;
            uint32_t index = 0;
            for (size_t i = pos + 1; i < close; ++i) {
                // The limit is tested before each new digit, so index stays at or below 1000009
                // and cannot wrap round to a valid element.
                if (path[i] < '0' || path[i] > '9' || index > 100000)
                    return 0;
                index = index * 10 + static_cast<uint32_t>(path[i] - '0');
            }
            current = GetParameterElement(current, index);
            pos = close + 1;
        } else {
            // The first name stands alone, while later ones need a dot. A trailing dot leaves an
            // empty part, which fails.
            if (!first) {
                if (path[pos] != '.')
                    return 0;
                ++pos;
            }
            const size_t end = path.find_first_of(".[", pos);
            const std::string part = path.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
            if (part.empty())
                return 0;
            current = FindChild(current, part);
            pos = end == std::string::npos ? path.size() : end;
        }
        if (current == 0)
            return 0;
        first = false;
    }
    // The two are equal only when the path is empty, and an empty path names nothing.
    return current == parent ? 0 : current;
}

// Ignores case and returns the first match. An empty semantic is refused because slots without one
// store an empty string and would match it.
GfxEffectHandle GfxEffectCore::GetParameterBySemantic(GfxEffectHandle parent, const char* semantic) const
{
    if (!semantic || !*semantic)
        return 0;
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].parent == parent && strcasecmp(m_slots[i].semantic.c_str(), semantic) == 0)
            return static_cast<GfxEffectHandle>(i + 1);
    return 0;
}

GfxEffectHandle GfxEffectCore::GetParameterElement(GfxEffectHandle parent, uint32_t index) const
{
    const Slot* slot = Find(parent);
    // Struct slots have children too, but those are members; checking elements keeps an index from
    // reaching them.
    if (!slot || slot->elements == 0 || index >= slot->children.size())
        return 0;
    return slot->children[index];
}

bool GfxEffectCore::GetParameterInfo(GfxEffectHandle parameter, GfxEffectParameterInfo& out) const
{
    const Slot* slot = Find(parameter);
    if (!slot)
        return false;
    out = {slot->name, slot->semantic, slot->type, slot->elements, slot->words};
    return true;
}

bool GfxEffectCore::GetValueRange(GfxEffectHandle parameter, uint32_t& offset, uint32_t& words) const
{
    const Slot* slot = Find(parameter);
    if (!slot)
        return false;
    offset = slot->offset;
    words = slot->words;
    return true;
}

// Copies raw words with no conversion, so the data must already have the parameter's type. Fewer
// bytes than the slot holds leave the rest unchanged, and more are refused. Handle 0 is accepted
// and does nothing, as in the other setters, so callers may set parameters an effect lacks; any
// other unknown handle is an error.
GfxResult GfxEffectCore::SetValue(GfxEffectHandle parameter, const void* data, uint32_t bytes)
{
    const Slot* slot = Find(parameter);
    if (!slot)
        return parameter ? GFX_E_INVALIDCALL : GFX_OK;
    if (GfxEffectTypeIsTexture(slot->type)) {
        // For a texture the data is the pointer itself, passed on to SetTexture so that the
        // reference is counted.
        if (bytes != sizeof(GfxBaseTexture*) || !data)
            return GFX_E_INVALIDCALL;
        GfxBaseTexture* texture;
        std::memcpy(&texture, data, sizeof texture);
        return SetTexture(parameter, texture);
    }
    if (bytes > slot->words * 4 || (!data && bytes))
        return GFX_E_INVALIDCALL;
    if (bytes)
        std::memcpy(m_words.data() + slot->offset, data, bytes);
    OnValueChanged(parameter);
    return GFX_OK;
}

GfxResult GfxEffectCore::GetValue(GfxEffectHandle parameter, void* data, uint32_t bytes) const
{
    const Slot* slot = Find(parameter);
    if (!slot || !data || bytes > slot->words * 4)
        return GFX_E_INVALIDCALL;
    std::memcpy(data, m_words.data() + slot->offset, bytes);
    return GFX_OK;
}

// Shared by the numeric setters: exactly one of floats and ints is given, or neither when count is
// 0. Values are converted to the slot's type, and those beyond its size are dropped, so sixteen
// floats sent to a 4-word slot store the first four. OnValueChanged runs even when nothing was
// written.
GfxResult GfxEffectCore::WriteNumbers(GfxEffectHandle parameter, const float* floats, const int32_t* ints,
                                      uint32_t count)
{
    const Slot* slot = Find(parameter);
    if (!slot)
        return parameter ? GFX_E_INVALIDCALL : GFX_OK;
    if (GfxEffectTypeIsTexture(slot->type) || slot->type == GfxEffectType::Struct)
        return GFX_E_INVALIDCALL;
    const bool integer = GfxEffectTypeIsInteger(slot->type);
    const uint32_t n = std::min(count, slot->words);
    uint32_t* words = m_words.data() + slot->offset;
    if (!integer && floats) {
        // The words are unsigned integers holding float bits, so values are copied with memcpy; an
        // assignment would convert the number.
        std::memcpy(words, floats, n * 4u);
        OnValueChanged(parameter);
        return GFX_OK;
    }
    for (uint32_t i = 0; i < n; ++i) {
        if (integer) {
            int32_t value = ints ? ints[i] : static_cast<int32_t>(floats[i]);
            // A Bool is stored as 0 or 1, so an int of 2 reads back as 1.
            if (slot->type == GfxEffectType::Bool)
                value = value != 0;
            std::memcpy(words + i, &value, 4);
        } else {
            const float value = floats ? floats[i] : static_cast<float>(ints[i]);
            std::memcpy(words + i, &value, 4);
        }
    }
    OnValueChanged(parameter);
    return GFX_OK;
}

GfxResult GfxEffectCore::SetBool(GfxEffectHandle parameter, bool value)
{
    const int32_t v = value ? 1 : 0;
    return WriteNumbers(parameter, nullptr, &v, 1);
}

GfxResult GfxEffectCore::SetInt(GfxEffectHandle parameter, int32_t value)
{
    return WriteNumbers(parameter, nullptr, &value, 1);
}

GfxResult GfxEffectCore::SetFloat(GfxEffectHandle parameter, float value)
{
    return WriteNumbers(parameter, &value, nullptr, 1);
}

GfxResult GfxEffectCore::SetFloatArray(GfxEffectHandle parameter, const float* values, uint32_t count)
{
    if (!values && count)
        return GFX_E_INVALIDCALL;
    return WriteNumbers(parameter, values, nullptr, count);
}

GfxResult GfxEffectCore::SetVector(GfxEffectHandle parameter, const float values[4])
{
    return SetFloatArray(parameter, values, 4);
}

GfxResult GfxEffectCore::SetMatrix(GfxEffectHandle parameter, const float values[16])
{
    return SetFloatArray(parameter, values, 16);
}

GfxResult GfxEffectCore::SetMatrixArray(GfxEffectHandle parameter, const float* values, uint32_t count)
{
    // Keeps count * 16 within 32 bits: 0x10000000 matrices would wrap to 0 floats and appear to
    // succeed.
    if (count > 0xFFFFFFFFu / 16)
        return GFX_E_INVALIDCALL;
    return SetFloatArray(parameter, values, count * 16);
}

GfxResult GfxEffectCore::SetTexture(GfxEffectHandle parameter, GfxBaseTexture* texture)
{
    const Slot* slot = Find(parameter);
    if (!slot)
        return parameter ? GFX_E_INVALIDCALL : GFX_OK;
    if (slot->texture < 0)
        return GFX_E_INVALIDCALL;
    GfxBaseTexture*& held = m_textures[slot->texture];
    // The new texture is referenced before the old one is released, and setting the same one again
    // leaves the count alone. OnValueChanged is called in both cases.
    if (held != texture) {
        if (texture)
            texture->AddRef();
        GfxRelease(held);
        held = texture;
    }
    OnValueChanged(parameter);
    return GFX_OK;
}

// Reads only the first word of the slot, so an array gives its first element. Floats are cut
// toward zero: 2.9 gives 2. An unknown handle gives 0, the same as a stored zero.
int32_t GfxEffectCore::GetInt(GfxEffectHandle parameter) const
{
    const Slot* slot = Find(parameter);
    if (!slot || slot->words == 0)
        return 0;
    const uint32_t word = m_words[slot->offset];
    if (GfxEffectTypeIsInteger(slot->type)) {
        int32_t v;
        std::memcpy(&v, &word, 4);
        return v;
    }
    float f;
    std::memcpy(&f, &word, 4);
    return static_cast<int32_t>(f);
}

float GfxEffectCore::GetFloat(GfxEffectHandle parameter) const
{
    const Slot* slot = Find(parameter);
    if (!slot || slot->words == 0)
        return 0.0f;
    const uint32_t word = m_words[slot->offset];
    if (GfxEffectTypeIsInteger(slot->type)) {
        int32_t v;
        std::memcpy(&v, &word, 4);
        return static_cast<float>(v);
    }
    float f;
    std::memcpy(&f, &word, 4);
    return f;
}

GfxBaseTexture* GfxEffectCore::GetTexture(GfxEffectHandle parameter) const
{
    const Slot* slot = Find(parameter);
    return slot && slot->texture >= 0 ? m_textures[slot->texture] : nullptr;
}

// Technique handles are the marker bit plus the index plus one, so they cannot pass for parameter
// handles without that bit. With the bit alone, the subtraction wraps to 0xFFFFFFFF, which fails
// the range test and gives -1.
int GfxEffectCore::TechniqueIndex(GfxEffectHandle technique) const
{
    if (!(technique & kGfxTechniqueHandleBit))
        return -1;
    const uint32_t index = (technique & ~kGfxTechniqueHandleBit) - 1;
    return index < m_desc.techniques.size() ? static_cast<int>(index) : -1;
}

GfxEffectHandle GfxEffectCore::GetTechniqueByName(const char* name) const
{
    if (!name)
        return 0;
    for (size_t i = 0; i < m_desc.techniques.size(); ++i)
        if (m_desc.techniques[i].name == name)
            return kGfxTechniqueHandleBit | static_cast<uint32_t>(i + 1);
    return 0;
}

// Passing 0 starts from the first technique, and passing a result back continues after it.
GfxEffectHandle GfxEffectCore::FindNextValidTechnique(GfxEffectHandle after) const
{
    const int start = after ? TechniqueIndex(after) + 1 : 0;
    // A bad handle gives -1 + 1 = 0, which would restart the search from the beginning, so it ends
    // here.
    if (after && start == 0)
        return 0;
    for (size_t i = start; i < m_desc.techniques.size(); ++i)
        if (IsTechniqueValid(static_cast<int>(i)))
            return kGfxTechniqueHandleBit | static_cast<uint32_t>(i + 1);
    return 0;
}

// Refused between Begin and End, because BeginPass looks the technique up again and must find the
// one that Begin reported.
GfxResult GfxEffectCore::SetTechnique(GfxEffectHandle technique)
{
    if (m_active || TechniqueIndex(technique) < 0)
        return GFX_E_INVALIDCALL;
    m_technique = technique;
    return GFX_OK;
}

// No pass is open afterwards: m_pass stays -1 until BeginPass. The pass count is optional, and the
// second argument is ignored.
GfxResult GfxEffectCore::Begin(uint32_t* passes, uint32_t)
{
    const int technique = TechniqueIndex(m_technique);
    if (m_active || technique < 0)
        return GFX_E_INVALIDCALL;
    m_active = true;
    m_pass = -1;
    if (passes)
        *passes = static_cast<uint32_t>(m_desc.techniques[technique].passes.size());
    OnBegin(technique);
    return GFX_OK;
}

// A state manager, when set, receives the texture in place of the device; BeginPass sends render
// states the same way.
void GfxEffectCore::BindTexture(uint32_t stage, GfxBaseTexture* texture)
{
    if (m_stateManager)
        m_stateManager->SetEffectTexture(stage, texture);
    else if (m_device)
        m_device->SetTexture(stage, texture);
}

GfxResult GfxEffectCore::BeginPass(uint32_t pass)
{
    // Passes do not nest, so the previous one must be ended first.
    if (!m_active || m_pass >= 0)
        return GFX_E_INVALIDCALL;
    const int technique = TechniqueIndex(m_technique);
    const GfxEffectTechnique& t = m_desc.techniques[technique];
    if (pass >= t.passes.size())
        return GFX_E_INVALIDCALL;
    m_pass = static_cast<int>(pass);
    // The pass's states are applied in their listed order before OnBeginPass, so that hook runs
    // with them already sent.
    for (const GfxEffectState& s : t.passes[pass].states) {
        if (m_stateManager)
            m_stateManager->SetEffectRenderState(s.state, s.value);
        else if (m_device)
            m_device->SetRenderState(static_cast<GfxRenderState>(s.state), s.value);
    }
    OnBeginPass(technique, m_pass);
    return GFX_OK;
}

// Lets values changed inside an open pass take effect through OnCommit; outside a pass it is
// refused.
GfxResult GfxEffectCore::CommitChanges()
{
    if (m_pass < 0)
        return GFX_E_INVALIDCALL;
    OnCommit();
    return GFX_OK;
}

GfxResult GfxEffectCore::EndPass()
{
    if (m_pass < 0)
        return GFX_E_INVALIDCALL;
    // m_pass is cleared after the hook, so OnEndPass can still see which pass is closing.
    OnEndPass();
    m_pass = -1;
    return GFX_OK;
}

GfxResult GfxEffectCore::End()
{
    if (!m_active)
        return GFX_E_INVALIDCALL;
    // A pass left open is closed first, so OnEndPass comes before OnEnd.
    if (m_pass >= 0)
        EndPass();
    m_active = false;
    OnEnd();
    return GFX_OK;
}

// Validates the description before an effect is created from it. The output is set to null first,
// so the caller never keeps an old pointer after a failure. The errors string is optional and is
// written only when validation fails.
GfxResult GfxCheckEffectForDevice(const GfxEffectDesc& desc, GfxEffect** out, std::string* errors)
{
    if (!out)
        return GFX_E_INVALIDCALL;
    *out = nullptr;
    GfxEffectError error;
    if (!GfxValidateEffect(desc, error)) {
        if (errors)
            *errors = error.Format();
        return GFX_E_INVALIDDATA;
    }
    return GFX_OK;
}
