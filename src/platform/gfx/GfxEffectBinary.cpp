/*
 * Turns an effect description into a flat byte stream and back, and checks descriptions against
 * the rules that both directions depend on. Writer appends fields to a byte vector, and Reader
 * takes them back in exactly the same order, since the stream carries no field names or offsets.
 * Reading goes from the tag and version through structures, parameters and techniques, then
 * demands the end of the input and hands the result to GfxValidateEffect. The writer does not
 * validate, so it can emit a description that the reader will refuse. A change to the field order
 * or widths must be made on both sides, together with the version number.
 */
#include "platform/gfx/GfxEffectBinary.h"

#include "platform/gfx/GfxEffectText.h"

#include <cstring>

namespace {

// A character array without a terminating zero, so the tag is exactly the four bytes that are
// written and compared.
constexpr char kTag[4] = {'Q', 'F', 'X', 'B'};
constexpr uint32_t kMaxArraySize = 4096;
// 1,048,576 words, which is 4 MiB for one parameter's value.
constexpr size_t kMaxValueWords = 1u << 20;

class Writer {
public:
    void U8(uint8_t v) { m_bytes.push_back(v); }
    // The low byte goes first whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    // A length and then the raw characters with no terminator, so an empty string costs four bytes
    // and zero bytes inside a string survive.
    void Str(const std::string& s)
    {
        U32(static_cast<uint32_t>(s.size()));
        m_bytes.insert(m_bytes.end(), s.begin(), s.end());
    }
    void Annotations(const std::vector<GfxEffectAnnotation>& list)
    {
        U32(static_cast<uint32_t>(list.size()));
        for (const GfxEffectAnnotation& a : list) {
            Str(a.name);
            Str(a.value);
            U8(a.isString ? 1 : 0);
        }
    }
    std::vector<uint8_t> m_bytes;
};

// A cursor over bytes it does not own, which must outlive it; strings are copied out. Each read
// returns false on failure and leaves the reason in Fault(), so callers can chain reads with ||
// and report once.
class Reader {
public:
    Reader(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(size) {}

    bool U8(uint8_t& v)
    {
        // Written as a subtraction because m_pos never passes m_size, so it cannot wrap, whereas
        // adding a length to m_pos could.
        if (m_size - m_pos < 1)
            return Short();
        v = m_bytes[m_pos++];
        return true;
    }
    bool U32(uint32_t& v)
    {
        if (m_size - m_pos < 4)
            return Short();
        // Cleared first because the bytes are ORed in one at a time.
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(m_bytes[m_pos + i]) << (8 * i);
        m_pos += 4;
        return true;
    }
    bool Str(std::string& s)
    {
        uint32_t n;
        if (!U32(n))
            return false;
        // The length comes from the input, so it is compared with what is left before anything is
        // copied or allocated.
        if (n > m_size - m_pos)
            return Short();
        s.assign(reinterpret_cast<const char*>(m_bytes + m_pos), n);
        m_pos += n;
        return true;
    }
    // A count of records that each take at least 'minBytes'.
    bool Count(uint32_t& n, size_t minBytes)
    {
        if (!U32(n))
            return false;
        // Bounds the caller's resize by the real input size: with 100 bytes left and records of at
        // least 9 bytes, a count above 11 is refused before any memory is reserved for it.
        // minBytes must not be zero, nor larger than the smallest record, or valid input would be
        // rejected.
        if (n > (m_size - m_pos) / minBytes)
            return Short();
        return true;
    }
    bool Annotations(std::vector<GfxEffectAnnotation>& list)
    {
        uint32_t n;
        // The smallest annotation is 9 bytes: two empty strings of 4 bytes each and the kind byte.
        if (!Count(n, 9))
            return false;
        list.resize(n);
        for (GfxEffectAnnotation& a : list) {
            uint8_t isString;
            if (!Str(a.name) || !Str(a.value) || !U8(isString))
                return false;
            // Only the two values the writer produces are accepted.
            if (isString > 1) {
                m_fault = "an annotation's kind is neither number nor string";
                return false;
            }
            a.isString = isString != 0;
        }
        return true;
    }
    bool AtEnd() const { return m_pos == m_size; }
    const char* Fault() const { return m_fault; }

private:
    bool Short()
    {
        m_fault = "the binary effect is truncated";
        return false;
    }

    const uint8_t* m_bytes;
    size_t m_size;
    size_t m_pos = 0;
    const char* m_fault = "the binary effect is damaged";
};

// Resets the whole error, so nothing from an earlier failure remains, and returns false so that
// callers can fail in one statement.
bool Fault(GfxEffectError& error, const std::string& message)
{
    error = GfxEffectError{};
    error.message = message;
    return false;
}

// Letters, digits and underscores, not starting with a digit. The ranges are spelled out, so the
// result does not depend on the locale. Dots and brackets are excluded, which keeps names distinct
// from the separators in paths such as "lights[2].vPos".
bool ValidName(const std::string& name)
{
    if (name.empty() || !((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z') || name[0] == '_'))
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// Must be asked before the raw byte is cast to GfxEffectType.
bool ValidType(uint8_t raw) { return raw < kGfxEffectTypeCount; }

} // namespace

bool GfxIsEffectBinary(const void* bytes, size_t size)
{
    // The size test comes first so that memcmp never reads past a shorter input.
    return size >= 4 && std::memcmp(bytes, kTag, 4) == 0;
}

std::vector<uint8_t> GfxWriteEffectBinary(const GfxEffectDesc& desc)
{
    Writer w;
    w.m_bytes.insert(w.m_bytes.end(), kTag, kTag + 4);
    w.U32(kGfxEffectBinaryVersion);
    w.Str(desc.name);
    w.U32(static_cast<uint32_t>(desc.structs.size()));
    for (const GfxEffectStruct& s : desc.structs) {
        w.Str(s.name);
        w.U32(static_cast<uint32_t>(s.members.size()));
        for (const GfxEffectMember& m : s.members) {
            w.Str(m.name);
            w.U8(static_cast<uint8_t>(m.type));
            w.U32(m.arraySize);
        }
    }
    w.U32(static_cast<uint32_t>(desc.parameters.size()));
    for (const GfxEffectParameterDesc& p : desc.parameters) {
        w.Str(p.name);
        w.U8(static_cast<uint8_t>(p.type));
        // A parameter that is not a structure has index -1, stored as 0xFFFFFFFF; the reader's
        // cast back to int32_t restores -1.
        w.U32(static_cast<uint32_t>(p.structIndex));
        w.U32(p.arraySize);
        w.Str(p.semantic);
        w.U32(static_cast<uint32_t>(p.defaults.size()));
        for (uint32_t word : p.defaults)
            w.U32(word);
        w.Annotations(p.annotations);
    }
    w.U32(static_cast<uint32_t>(desc.techniques.size()));
    for (const GfxEffectTechnique& t : desc.techniques) {
        w.Str(t.name);
        w.Annotations(t.annotations);
        w.U32(static_cast<uint32_t>(t.passes.size()));
        for (const GfxEffectPass& pass : t.passes) {
            w.Str(pass.name);
            w.Annotations(pass.annotations);
            w.U32(static_cast<uint32_t>(pass.states.size()));
            for (const GfxEffectState& s : pass.states) {
                w.U32(s.state);
                w.U32(s.value);
            }
            w.U32(static_cast<uint32_t>(pass.programs.size()));
            for (const GfxEffectProgram& program : pass.programs) {
                w.Str(program.backend);
                w.Str(program.stage);
                w.Str(program.source);
            }
        }
    }
    // The vector is a member of w, not a local of its own, so without std::move the return would
    // copy it.
    return std::move(w.m_bytes);
}

// On failure 'out' may hold the part read so far, so callers should use it only when true is
// returned.
bool GfxReadEffectBinary(const void* bytes, size_t size, GfxEffectDesc& out, GfxEffectError& error)
{
    out = GfxEffectDesc{};
    if (!GfxIsEffectBinary(bytes, size))
        return Fault(error, "not a binary effect");
    // The tag test has established at least four bytes, so size - 4 cannot wrap.
    Reader r(static_cast<const uint8_t*>(bytes) + 4, size - 4);
    uint32_t version, n;
    if (!r.U32(version))
        return Fault(error, r.Fault());
    // Versions must match exactly, because the layout is not self-describing.
    if (version != kGfxEffectBinaryVersion)
        return Fault(error, "binary effect version " + std::to_string(version) + " is not " +
                                std::to_string(kGfxEffectBinaryVersion));
    // Here n counts structures, and inner reads reuse it for their own counts. This works because
    // the loops run over the resized vectors and not up to n.
    if (!r.Str(out.name) || !r.Count(n, 8))
        return Fault(error, r.Fault());
    out.structs.resize(n);
    for (GfxEffectStruct& s : out.structs) {
        if (!r.Str(s.name) || !r.Count(n, 9))
            return Fault(error, r.Fault());
        s.members.resize(n);
        for (GfxEffectMember& m : s.members) {
            uint8_t type;
            if (!r.Str(m.name) || !r.U8(type) || !r.U32(m.arraySize))
                return Fault(error, r.Fault());
            if (!ValidType(type))
                return Fault(error, "member '" + m.name + "' has an unknown type");
            m.type = static_cast<GfxEffectType>(type);
        }
    }
    // 25 is the smallest parameter: name 4, type 1, structure index 4, array size 4, semantic 4,
    // default count 4 and annotation count 4.
    if (!r.Count(n, 25))
        return Fault(error, r.Fault());
    out.parameters.resize(n);
    for (GfxEffectParameterDesc& p : out.parameters) {
        uint8_t type;
        uint32_t structIndex, words;
        if (!r.Str(p.name) || !r.U8(type) || !r.U32(structIndex) || !r.U32(p.arraySize) || !r.Str(p.semantic) ||
            !r.Count(words, 4))
            return Fault(error, r.Fault());
        if (!ValidType(type))
            return Fault(error, "parameter '" + p.name + "' has an unknown type");
        p.type = static_cast<GfxEffectType>(type);
        p.structIndex = static_cast<int32_t>(structIndex);
        p.defaults.resize(words);
        for (uint32_t& word : p.defaults)
            if (!r.U32(word))
                return Fault(error, r.Fault());
        if (!r.Annotations(p.annotations))
            return Fault(error, r.Fault());
    }
    if (!r.Count(n, 12))
        return Fault(error, r.Fault());
    out.techniques.resize(n);
    for (GfxEffectTechnique& t : out.techniques) {
        if (!r.Str(t.name) || !r.Annotations(t.annotations) || !r.Count(n, 12))
            return Fault(error, r.Fault());
        t.passes.resize(n);
        for (GfxEffectPass& pass : t.passes) {
            if (!r.Str(pass.name) || !r.Annotations(pass.annotations) || !r.Count(n, 8))
                return Fault(error, r.Fault());
            pass.states.resize(n);
            for (GfxEffectState& s : pass.states)
                if (!r.U32(s.state) || !r.U32(s.value))
                    return Fault(error, r.Fault());
            if (!r.Count(n, 12))
                return Fault(error, r.Fault());
            pass.programs.resize(n);
            for (GfxEffectProgram& program : pass.programs)
                if (!r.Str(program.backend) || !r.Str(program.stage) || !r.Str(program.source))
                    return Fault(error, r.Fault());
        }
    }
    // Leftover bytes mean the counts and the data disagree, so the input is refused although every
    // read succeeded.
    if (!r.AtEnd())
        return Fault(error, "the binary effect has bytes after its end");
    // The reads above check only lengths, type numbers and annotation kinds; names, duplicates,
    // indices and value sizes are settled here.
    return GfxValidateEffect(out, error);
}

// The tag alone decides: input without it, including anything under four bytes, goes to the text
// parser.
bool GfxReadEffect(const void* bytes, size_t size, GfxEffectDesc& out, GfxEffectError& error)
{
    if (GfxIsEffectBinary(bytes, size))
        return GfxReadEffectBinary(bytes, size, out, error);
    return GfxParseEffectText(static_cast<const char*>(bytes), size, out, error);
}

// Stops at the first fault and describes it in 'error', which is left untouched on success.
// Structures are checked before the parameters that refer to them.
bool GfxValidateEffect(const GfxEffectDesc& desc, GfxEffectError& error)
{
    if (!ValidName(desc.name))
        return Fault(error, "the effect's name is not a name");
    for (size_t i = 0; i < desc.structs.size(); ++i) {
        const GfxEffectStruct& s = desc.structs[i];
        if (!ValidName(s.name))
            return Fault(error, "a structure's name is not a name");
        // Comparing only with earlier entries visits each pair once and never compares an entry
        // with itself.
        for (size_t j = 0; j < i; ++j)
            if (desc.structs[j].name == s.name)
                return Fault(error, "structure '" + s.name + "' is declared twice");
        for (size_t k = 0; k < s.members.size(); ++k) {
            const GfxEffectMember& m = s.members[k];
            // Members can be neither structures nor textures, so structures do not nest. An array
            // size of exactly 4096 is still allowed.
            if (!ValidName(m.name) || m.type == GfxEffectType::Struct || GfxEffectTypeIsTexture(m.type) ||
                m.arraySize > kMaxArraySize)
                return Fault(error, "structure '" + s.name + "' has a bad member");
            for (size_t j = 0; j < k; ++j)
                if (s.members[j].name == m.name)
                    return Fault(error, "member '" + m.name + "' is declared twice");
        }
    }
    for (size_t i = 0; i < desc.parameters.size(); ++i) {
        const GfxEffectParameterDesc& p = desc.parameters[i];
        if (!ValidName(p.name))
            return Fault(error, "a parameter's name is not a name");
        for (size_t j = 0; j < i; ++j)
            if (desc.parameters[j].name == p.name)
                return Fault(error, "parameter '" + p.name + "' is declared twice");
        if (!p.semantic.empty() && !ValidName(p.semantic))
            return Fault(error, "parameter '" + p.name + "' has a bad semantic");
        if (p.arraySize > kMaxArraySize)
            return Fault(error, "parameter '" + p.name + "' is too large an array");
        // The index must be in range for a structure and exactly -1 for anything else. This is
        // settled before the value's size is worked out from the parameter below.
        if (p.type == GfxEffectType::Struct) {
            if (p.structIndex < 0 || static_cast<size_t>(p.structIndex) >= desc.structs.size())
                return Fault(error, "parameter '" + p.name + "' names no structure");
        } else if (p.structIndex != -1) {
            return Fault(error, "parameter '" + p.name + "' names a structure but is not one");
        }
        const size_t words = GfxEffectValueWords(desc, p);
        // The array limits alone do not bound this: 4096 structures, each with a member array of
        // 4096 single words, would make 16,777,216 words.
        if (words > kMaxValueWords)
            return Fault(error, "parameter '" + p.name + "' is too large");
        // Defaults are optional, but when present they must fill the whole value, array elements
        // included. Structures and textures cannot have any.
        if (!p.defaults.empty() && (p.defaults.size() != words || p.type == GfxEffectType::Struct ||
                                    GfxEffectTypeIsTexture(p.type)))
            return Fault(error, "parameter '" + p.name + "' has a default of the wrong size");
        for (const GfxEffectAnnotation& a : p.annotations)
            if (!ValidName(a.name))
                return Fault(error, "parameter '" + p.name + "' has a bad annotation");
    }
    for (size_t i = 0; i < desc.techniques.size(); ++i) {
        const GfxEffectTechnique& t = desc.techniques[i];
        if (!ValidName(t.name))
            return Fault(error, "a technique's name is not a name");
        for (size_t j = 0; j < i; ++j)
            if (desc.techniques[j].name == t.name)
                return Fault(error, "technique '" + t.name + "' is declared twice");
        // Pass names need only be well formed; unlike technique names, they are not compared for
        // duplicates.
        for (const GfxEffectPass& pass : t.passes) {
            if (!ValidName(pass.name))
                return Fault(error, "technique '" + t.name + "' has a pass without a name");
            // A state is known when GfxRenderStateName has a name for it; its value is not
            // checked.
            for (const GfxEffectState& s : pass.states)
                if (!GfxRenderStateName(s.state))
                    return Fault(error, "pass '" + pass.name + "' sets an unknown render state " +
                                            std::to_string(s.state));
            for (size_t k = 0; k < pass.programs.size(); ++k) {
                const GfxEffectProgram& program = pass.programs[k];
                if (!ValidName(program.backend) || (program.stage != "vertex" && program.stage != "fragment"))
                    return Fault(error, "pass '" + pass.name + "' has a bad program");
                // The pair of backend and stage must be unique within a pass, so two backends may
                // each bring their own vertex program.
                for (size_t j = 0; j < k; ++j)
                    if (pass.programs[j].backend == program.backend && pass.programs[j].stage == program.stage)
                        return Fault(error, "pass '" + pass.name + "' has two programs of one stage");
            }
        }
    }
    return true;
}
