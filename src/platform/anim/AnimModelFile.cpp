/*
 * Reads a model file from memory into a skeleton and its animations, and writes the same layout
 * back. The reader walks the bytes once with a single position; a failed check throws a FileError,
 * which AnimReadModelFile turns into false and a message. Numbers are stored low byte first, names
 * as a 16-bit length and their bytes, and lists as a count followed by the elements. Reader and
 * writer must list the fields in the same order, so a change to one needs the same change in the
 * other.
 */
#include "platform/anim/AnimModelFile.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace {

constexpr char kMagic[4] = {'Q', 'A', 'N', 'M'};

// The smallest number of bytes each stored element takes: what a count is checked against.
constexpr size_t kMinBoneBytes = 2 + 4 + 4 + (3 + 4 + 9 + 16 + 1) * 4;
// An empty name takes 2 bytes for its length, then come the duration and the group count: 10
// bytes. These minimums must follow the layout; one set too high would refuse valid files.
constexpr size_t kMinAnimationBytes = 2 + 4 + 4;
// Name length, loop translation, track count and extended member count, 22 bytes.
constexpr size_t kMinTrackGroupBytes = 2 + 12 + 4 + 4;
// Name length and one key count for each of the three curves, 14 bytes.
constexpr size_t kMinTrackBytes = 2 + 3 * 4;
constexpr size_t kMinMemberBytes = 2 + 4;

// Carries only a pointer, so 'what' must outlive the throw; the messages here are string literals.
struct FileError {
    const char* what;
};

} // namespace

class AnimModelFileReader {
public:
    // Borrows the bytes, which must stay in place until Read returns.
    AnimModelFileReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    void Read(AnimFile& file)
    {
        if (m_size < 4 || std::memcmp(m_data, kMagic, 4) != 0)
            throw FileError{"not a model file (magic)"};
        m_position = 4;
        if (U32() != kAnimModelFileVersion)
            throw FileError{"unknown version"};
        file.model.name = String("model name");
        file.model.skeleton.SetName(file.model.name);
        ReadSkeleton(file.model.skeleton);
        const uint32_t animations = Count(kMinAnimationBytes, "animation count");
        file.animations.resize(animations);
        for (AnimAnimation& animation : file.animations)
            ReadAnimation(animation);
        // The last animation must end exactly at the end of the data.
        if (m_position != m_size)
            throw FileError{"bytes after the end"};
    }

private:
    void ReadSkeleton(AnimSkeleton& skeleton)
    {
        const uint32_t bones = Count(kMinBoneBytes, "bone count");
        for (uint32_t i = 0; i < bones; ++i) {
            const std::string name = String("bone name");
            // A negative parent survives the unsigned storage: -1 is held as four bytes of 0xFF
            // and comes back as -1.
            const int32_t parent = static_cast<int32_t>(U32());
            AnimTransform rest;
            rest.flags = U32();
            // Bits outside ANIM_HAS_ALL are refused, not dropped.
            if (rest.flags & ~uint32_t(ANIM_HAS_ALL))
                throw FileError{"bone flags"};
            Floats(rest.position, 3);
            Floats(rest.orientation, 4);
            Floats(&rest.scaleShear[0][0], 9);
            AnimMat4 inverseWorld;
            Floats(&inverseWorld.m[0][0], 16);
            const float lodError = F32();
            if (lodError < 0)
                throw FileError{"bone LOD error"};
            if (!skeleton.AddBone(name, parent, rest, inverseWorld, lodError))
                throw FileError{"bone parent"};
        }
    }

    void ReadAnimation(AnimAnimation& animation)
    {
        animation.SetName(String("animation name"));
        const float duration = F32();
        if (duration < 0)
            throw FileError{"animation duration"};
        animation.SetDuration(duration);
        const uint32_t groups = Count(kMinTrackGroupBytes, "track group count");
        for (uint32_t g = 0; g < groups; ++g) {
            // The reference stays good for this pass, as the next group is added only after this
            // one has been read in full.
            AnimTrackGroup& group = animation.AddTrackGroup(String("track group name"));
            float loop[3];
            Floats(loop, 3);
            group.SetLoopTranslation(loop[0], loop[1], loop[2]);
            const uint32_t tracks = Count(kMinTrackBytes, "track count");
            group.m_tracks.reserve(tracks);
            for (uint32_t t = 0; t < tracks; ++t) {
                const int track = group.AddTrack(String("track bone name"));
                // The curves have no tag in the file; their order is that of AnimCurveKind.
                for (int kind = 0; kind < ANIM_CURVE_KINDS; ++kind)
                    ReadCurve(group, group.m_tracks[track].curves[kind], kAnimCurveDimension[kind]);
            }
            const uint32_t members = Count(kMinMemberBytes, "extended member count");
            for (uint32_t m = 0; m < members; ++m) {
                AnimExtendedMember member;
                member.name = String("extended member name");
                const uint32_t entries = Count(12, "extended member entry count");
                member.values.resize(static_cast<size_t>(entries) * 3);
                Floats(member.values.data(), member.values.size());
                group.m_extended.push_back(std::move(member));
            }
        }
    }

    // Reads the keys straight into the group's shared arrays, with the same offsets SetCurve would
    // record. 'curve' lives in the track list, so growing the key arrays leaves it valid.
    void ReadCurve(AnimTrackGroup& group, AnimCurve& curve, int dimension)
    {
        const uint32_t keys = Count(4 + 4 * static_cast<size_t>(dimension), "curve key count");
        // The offsets are 32-bit, so both totals are checked before the casts below could cut them
        // short.
        if (group.m_times.size() + keys > UINT32_MAX || group.m_values.size() + size_t(keys) * dimension > UINT32_MAX)
            throw FileError{"curve key count"};
        curve.keyCount = keys;
        curve.firstKey = static_cast<uint32_t>(group.m_times.size());
        curve.firstValue = static_cast<uint32_t>(group.m_values.size());
        group.m_times.resize(group.m_times.size() + keys);
        // Taken after the resize, which may move the array.
        float* times = group.m_times.data() + curve.firstKey;
        Floats(times, keys);
        for (uint32_t k = 1; k < keys; ++k) {
            // Sampling finds its key by binary search, which needs sorted times. Equal neighbours
            // pass; the sampler handles their zero span.
            if (times[k] < times[k - 1])
                throw FileError{"curve key times decrease"};
        }
        group.m_values.resize(group.m_values.size() + static_cast<size_t>(keys) * dimension);
        Floats(group.m_values.data() + curve.firstValue, static_cast<size_t>(keys) * dimension);
    }

    // The position never passes the size, because each advance follows a check that the bytes are
    // there; otherwise this unsigned difference would wrap.
    size_t Remaining() const { return m_size - m_position; }

    void Need(size_t bytes, const char* what)
    {
        if (bytes > Remaining())
            throw FileError{what};
    }

    uint32_t U32()
    {
        Need(4, "truncated");
        const uint8_t* p = m_data + m_position;
        m_position += 4;
        // Built from single bytes, so neither the machine's byte order nor the alignment of the
        // data matters.
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }

    float F32()
    {
        const float value = std::bit_cast<float>(U32());
        // Infinities and NaN stop here, which the range checks of the callers rely on: a NaN
        // duration would pass a test for being below 0.
        if (!std::isfinite(value))
            throw FileError{"a number that is not finite"};
        return value;
    }

    void Floats(float* out, size_t count)
    {
        // Checks the whole block first, so truncated data fails before 'out' is touched.
        Need(count * 4, "truncated");
        for (size_t i = 0; i < count; ++i)
            out[i] = F32();
    }

    // A count of elements of at least 'minBytes' each, checked against the bytes present.
    uint32_t Count(size_t minBytes, const char* what)
    {
        const uint32_t count = U32();
        // Keeps a damaged count from causing a huge allocation. Dividing avoids the overflow a
        // product could have: with 100 bytes left and 10 an element, 10 passes and 11 fails.
        if (count > Remaining() / minBytes)
            throw FileError{what};
        return count;
    }

    std::string String(const char* what)
    {
        Need(2, what);
        const size_t length = size_t(m_data[m_position]) | size_t(m_data[m_position + 1]) << 8;
        m_position += 2;
        Need(length, what);
        const char* text = reinterpret_cast<const char*>(m_data + m_position);
        // Names are later compared as C strings, which would end at an embedded zero byte.
        if (std::memchr(text, 0, length))
            throw FileError{what};
        m_position += length;
        return std::string(text, length);
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
};

namespace {

class Writer {
public:
    explicit Writer(std::vector<uint8_t>& out) : m_out(out) {}

    void U32(uint32_t v)
    {
        // Low byte first, as the reader expects: 0x01020304 goes out as 04 03 02 01.
        for (int i = 0; i < 4; ++i)
            m_out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
    void Floats(const float* v, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            F32(v[i]);
    }
    bool String(const std::string& s)
    {
        // The length must fit 16 bits, so 65535 bytes is the longest name; a refused name adds
        // nothing to the output.
        if (s.size() > 0xFFFF || s.find('\0') != std::string::npos)
            return false;
        m_out.push_back(static_cast<uint8_t>(s.size()));
        m_out.push_back(static_cast<uint8_t>(s.size() >> 8));
        m_out.insert(m_out.end(), s.begin(), s.end());
        return true;
    }

private:
    std::vector<uint8_t>& m_out;
};

bool WriteTrackGroup(Writer& w, const AnimTrackGroup& group)
{
    if (!w.String(group.GetName()))
        return false;
    w.Floats(group.GetLoopTranslation(), 3);
    w.U32(static_cast<uint32_t>(group.GetTrackCount()));
    for (int t = 0; t < group.GetTrackCount(); ++t) {
        const AnimTrack& track = group.GetTrack(t);
        if (!w.String(track.boneName))
            return false;
        for (int kind = 0; kind < ANIM_CURVE_KINDS; ++kind) {
            const AnimCurve& curve = track.curves[kind];
            w.U32(curve.keyCount);
            // Keys are written curve by curve, so the offsets are not stored and the reader
            // derives them anew.
            w.Floats(group.KeyTimes() + curve.firstKey, curve.keyCount);
            w.Floats(group.KeyValues() + curve.firstValue, static_cast<size_t>(curve.keyCount) * kAnimCurveDimension[kind]);
        }
    }
    w.U32(static_cast<uint32_t>(group.GetExtendedData().size()));
    for (const AnimExtendedMember& member : group.GetExtendedData()) {
        if (!w.String(member.name))
            return false;
        w.U32(static_cast<uint32_t>(member.values.size() / 3));
        // Whole entries only, to agree with the count: 7 floats would give 2 entries and 6 floats.
        w.Floats(member.values.data(), member.values.size() / 3 * 3);
    }
    return true;
}

} // namespace

int AnimFile::FindAnimation(const char* name) const
{
    // A null name answers -1; among equal names the first wins.
    for (size_t i = 0; name && i < animations.size(); ++i) {
        if (animations[i].GetName() == name)
            return static_cast<int>(i);
    }
    return -1;
}

bool AnimReadModelFile(const void* data, size_t size, AnimFile& out, std::string* error)
{
    out = AnimFile();
    try {
        AnimModelFileReader(static_cast<const uint8_t*>(data), size).Read(out);
        return true;
    } catch (const FileError& e) {
        if (error)
            *error = e.what;
        // The reader fills 'out' as it goes, so a failure part way must throw away what was
        // already read.
        out = AnimFile();
        return false;
    }
}

// Fails only on a name that cannot be stored; 'out' then holds the bytes written up to that point,
// so use it only after true.
bool AnimWriteModelFile(const AnimFile& file, std::vector<uint8_t>& out)
{
    out.clear();
    Writer w(out);
    for (char c : kMagic)
        out.push_back(static_cast<uint8_t>(c));
    w.U32(kAnimModelFileVersion);
    if (!w.String(file.model.name))
        return false;
    const AnimSkeleton& skeleton = file.model.skeleton;
    w.U32(static_cast<uint32_t>(skeleton.GetBoneCount()));
    for (int b = 0; b < skeleton.GetBoneCount(); ++b) {
        if (!w.String(skeleton.GetBoneName(b)))
            return false;
        w.U32(static_cast<uint32_t>(skeleton.GetParent(b)));
        const AnimTransform rest = skeleton.GetRestPose().CopyTransform(b);
        w.U32(rest.flags);
        w.Floats(rest.position, 3);
        w.Floats(rest.orientation, 4);
        w.Floats(&rest.scaleShear[0][0], 9);
        // The inverse world matrix is stored next to the rest transform, and the reader hands it
        // to AddBone as it stands.
        w.Floats(&skeleton.GetInverseWorldRest(b).m[0][0], 16);
        w.F32(skeleton.GetLODError(b));
    }
    w.U32(static_cast<uint32_t>(file.animations.size()));
    for (const AnimAnimation& animation : file.animations) {
        if (!w.String(animation.GetName()))
            return false;
        w.F32(animation.GetDuration());
        w.U32(static_cast<uint32_t>(animation.GetTrackGroupCount()));
        for (int g = 0; g < animation.GetTrackGroupCount(); ++g) {
            if (!WriteTrackGroup(w, animation.GetTrackGroup(g)))
                return false;
        }
    }
    return true;
}
