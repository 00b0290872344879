/*
 * Turns the three kinds of sound content file into structs and back, and evaluates a cue's
 * distance curve. Each Read function runs one ByteReader forward over the caller's bytes. Its
 * failure state is sticky, so loops can simply stop on an error and the closing ExpectEnd returns
 * it. Each Write function emits the same fields in the same order through a ByteWriter, so a
 * change of layout has to be made in both. Range checks sit beside the reads because the engine
 * later indexes, divides and walks parent chains relying on them.
 */
#include "platform/audio/AudioBankFormat.h"

#include <cmath>
#include <cstring>

namespace audio {
namespace {

// Bounds-checked little-endian reading over a byte range; the first failure sticks.
class ByteReader {
public:
    // Keeps pointers into the caller's bytes and a reference to the caller's message, so both must
    // outlive the reader.
    ByteReader(const uint8_t* bytes, size_t size, std::string& error) : m_p(bytes), m_end(bytes + size), m_error(error) {}

    bool Ok() const { return m_ok; }
    size_t Remaining() const { return static_cast<size_t>(m_end - m_p); }

    // Stores the message for the first failure only, since later ones are usually consequences of
    // it. The constant false result lets a reader write "return in.Fail(...)".
    bool Fail(const std::string& why)
    {
        if (m_ok)
            m_error = why;
        m_ok = false;
        return false;
    }

    // Once anything has failed, this yields zero and stays where it is, so several fields can be
    // read in a row with a single Ok() check before they are used.
    template <class T>
    T Read(const char* field)
    {
        T value{};
        if (!m_ok)
            return value;
        // Comparing against the bytes left, instead of advancing first, means the pointer is never
        // moved past the end.
        if (Remaining() < sizeof(T)) {
            Fail(std::string("truncated at ") + field);
            return value;
        }
        // Fields are packed with no padding, so the position may not be aligned for T and a cast
        // pointer would not do. The bytes are taken in the machine's own order, which matches the
        // format on a little-endian host.
        std::memcpy(&value, m_p, sizeof(T));
        m_p += sizeof(T);
        return value;
    }

    float ReadFloat(const char* field)
    {
        // NaN compares false with everything, so it would slip through range tests such as "volume
        // < 0 || volume > 1". Stopping it here lets callers write plain comparisons. A rejected
        // value is still returned, so Ok() has to be checked.
        float value = Read<float>(field);
        if (m_ok && !std::isfinite(value))
            Fail(std::string("not a finite number: ") + field);
        return value;
    }

    std::string ReadString(const char* field)
    {
        uint16_t length = Read<uint16_t>(field);
        if (!m_ok)
            return {};
        // In these returns the comma operator records the failure, drops its false and hands back
        // an empty string.
        if (length > kMaxNameLength)
            return Fail(std::string("name too long: ") + field), std::string();
        if (Remaining() < length)
            return Fail(std::string("truncated at ") + field), std::string();
        std::string text(reinterpret_cast<const char*>(m_p), length);
        m_p += length;
        // The length prefix could carry a NUL, but code that takes the name through c_str() would
        // see it cut short there.
        if (text.find('\0') != std::string::npos)
            return Fail(std::string("name holds a NUL byte: ") + field), std::string();
        return text;
    }

    // A count that must not exceed 'limit' nor promise more records of at least 'minRecord'
    // bytes than remain.
    uint32_t ReadCount(const char* field, uint32_t limit, size_t minRecord)
    {
        // Checked before anyone loops on it, so a damaged count cannot cause a huge run of
        // records. Dividing the remaining bytes avoids the overflow that count * minRecord could
        // have: with 20 bytes left and 7-byte records, 2 passes and 3 fails. A failure gives 0, so
        // the caller's loop does not run.
        uint32_t count = Read<uint32_t>(field);
        if (!m_ok)
            return 0;
        if (count > limit || (minRecord && count > Remaining() / minRecord)) {
            Fail(std::string("count out of range: ") + field);
            return 0;
        }
        return count;
    }

    bool Header(uint32_t magic, const char* what)
    {
        // Both fields are read before either is judged, so a file too short for them is reported
        // as truncated and not as the wrong kind.
        uint32_t got = Read<uint32_t>("magic");
        uint32_t version = Read<uint32_t>("version");
        if (!m_ok)
            return false;
        if (got != magic)
            return Fail(std::string("not a ") + what);
        if (version != kFormatVersion)
            return Fail(std::string("unsupported ") + what + " version " + std::to_string(version));
        return true;
    }

    // Returns a pointer into the input without copying, so it is usable only while the caller's
    // bytes are.
    const uint8_t* Take(size_t count, const char* field)
    {
        if (!m_ok)
            return nullptr;
        if (Remaining() < count)
            return Fail(std::string("truncated at ") + field), nullptr;
        const uint8_t* at = m_p;
        m_p += count;
        return at;
    }

    // The readers finish with this. It rejects leftover bytes and also passes on any earlier
    // failure that merely ended a loop.
    bool ExpectEnd(const char* what)
    {
        if (m_ok && Remaining() != 0)
            return Fail(std::string("trailing bytes after ") + what);
        return m_ok;
    }

private:
    const uint8_t* m_p;
    const uint8_t* m_end;
    std::string& m_error;
    bool m_ok = true;
};

// Appends packed values to the caller's vector, which is emptied on construction, so earlier
// contents do not survive.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t>& out) : m_out(out) { m_out.clear(); }

    // The width written is that of T, so the type of each argument is part of the file format.
    // Counts held as size_t are therefore cast to a fixed width at the call.
    template <class T>
    void Write(T value)
    {
        Append(&value, sizeof(T));
    }
    void WriteString(const std::string& text)
    {
        // The cast keeps only 16 bits of the length, so the name must have passed NameOk first, or
        // prefix and text would disagree.
        Write<uint16_t>(static_cast<uint16_t>(text.size()));
        Append(text.data(), text.size());
    }
    void WriteBytes(const std::vector<uint8_t>& bytes) { Append(bytes.data(), bytes.size()); }

private:
    void Append(const void* bytes, size_t count)
    {
        // An empty vector or string may give a null data pointer, which memcpy must not receive
        // even for zero bytes.
        if (count == 0)
            return;
        size_t at = m_out.size();
        m_out.resize(at + count);
        std::memcpy(m_out.data() + at, bytes, count);
    }

    std::vector<uint8_t>& m_out;
};

// The same two rules ReadString enforces, so a name accepted here can be read back.
bool NameOk(const std::string& name) { return name.size() <= kMaxNameLength && name.find('\0') == std::string::npos; }

// Empties the output as well as setting the message, because the writers check records as they go
// and may already have written part of a file.
bool Refuse(std::string& error, std::vector<uint8_t>& out, const std::string& why)
{
    error = why;
    out.clear();
    return false;
}

}  // namespace

bool ReadGlobalSettings(const uint8_t* bytes, size_t size, GlobalSettings& out, std::string& error)
{
    ByteReader in(bytes, size, error);
    if (!in.Header(kGlobalSettingsMagic, "global settings file"))
        return false;
    // Reset only after the header is accepted, so a file of the wrong kind leaves the caller's
    // struct as it was.
    out = {};
    // The smallest category is 7 bytes: 2 for the length of an empty name, 1 for the parent and 4
    // for the volume.
    uint32_t categories = in.ReadCount("category count", kMaxCategories, 7);
    for (uint32_t i = 0; i < categories && in.Ok(); ++i) {
        CategoryDesc c;
        c.name = in.ReadString("category name");
        c.parent = in.Read<uint8_t>("category parent");
        c.volume = in.ReadFloat("category volume");
        if (!in.Ok())
            break;
        // Requiring an earlier index rules out cycles, so the engine's walks up the parents come
        // to an end. Category 2 may name 0 or 1, but not itself or 3.
        if (c.parent != kNoParent && c.parent >= i)
            return in.Fail("category parent is not an earlier category: " + c.name);
        if (c.volume < 0.0f || c.volume > 1.0f)
            return in.Fail("category volume out of range: " + c.name);
        out.categories.push_back(std::move(c));
    }
    // The smallest variable is 14 bytes: a 2-byte name length and three 4-byte floats.
    uint32_t variables = in.ReadCount("variable count", kMaxVariables, 14);
    for (uint32_t i = 0; i < variables && in.Ok(); ++i) {
        VariableDesc v;
        v.name = in.ReadString("variable name");
        v.initial = in.ReadFloat("variable value");
        v.minimum = in.ReadFloat("variable minimum");
        v.maximum = in.ReadFloat("variable maximum");
        // The engine clamps new values between these bounds, and std::clamp requires minimum <=
        // maximum.
        if (in.Ok() && !(v.minimum <= v.initial && v.initial <= v.maximum))
            return in.Fail("variable range is inconsistent: " + v.name);
        out.variables.push_back(std::move(v));
    }
    return in.ExpectEnd("global settings");
}

bool ReadWaveBank(const uint8_t* bytes, size_t size, WaveBankData& out, std::string& error)
{
    ByteReader in(bytes, size, error);
    if (!in.Header(kWaveBankMagic, "wave bank"))
        return false;
    out = {};
    out.name = in.ReadString("bank name");
    // The smallest entry is 20 bytes: 2 for the name length, 1 each for codec and channels, and
    // four 4-byte integers.
    uint32_t waves = in.ReadCount("wave count", kMaxWaves, 20);
    for (uint32_t i = 0; i < waves && in.Ok(); ++i) {
        WaveDesc w;
        w.name = in.ReadString("wave name");
        // Kept as a raw number until it is known to be one of the enum's values.
        uint8_t codec = in.Read<uint8_t>("wave codec");
        w.channels = in.Read<uint8_t>("wave channels");
        w.sampleRate = in.Read<uint32_t>("wave sample rate");
        w.frameCount = in.Read<uint32_t>("wave frame count");
        w.offset = in.Read<uint32_t>("wave offset");
        w.size = in.Read<uint32_t>("wave size");
        if (!in.Ok())
            break;
        if (codec != static_cast<uint8_t>(WaveCodec::Pcm16) && codec != static_cast<uint8_t>(WaveCodec::Vorbis))
            return in.Fail("unknown wave codec: " + w.name);
        w.codec = static_cast<WaveCodec>(codec);
        if (w.channels != 1 && w.channels != 2)
            return in.Fail("wave channel count out of range: " + w.name);
        if (w.sampleRate < 8000 || w.sampleRate > 192000)
            return in.Fail("wave sample rate out of range: " + w.name);
        // The product is formed in 64 bits because a large frame count would wrap in 32. For
        // example, 1000 stereo frames need 1000 * 2 * 2 = 4000 bytes. A Vorbis wave is compressed,
        // so its size says nothing about its frame count.
        if (w.codec == WaveCodec::Pcm16 && uint64_t(w.frameCount) * w.channels * 2 != w.size)
            return in.Fail("wave size does not match its frames: " + w.name);
        out.waves.push_back(std::move(w));
    }
    uint32_t dataSize = in.Read<uint32_t>("data size");
    const uint8_t* data = in.Take(dataSize, "wave data");
    if (!in.Ok())
        return false;
    // This has to wait until the data size is known, which follows the directory. The 64-bit sum
    // keeps an offset of 4294967295 with a size of 2 from wrapping to 1 and passing. Waves may
    // share bytes.
    for (const WaveDesc& w : out.waves)
        if (uint64_t(w.offset) + w.size > dataSize)
            return in.Fail("wave lies outside the data block: " + w.name);
    out.data.assign(data, data + dataSize);
    return in.ExpectEnd("wave bank");
}

bool ReadSoundBank(const uint8_t* bytes, size_t size, SoundBankData& out, std::string& error)
{
    ByteReader in(bytes, size, error);
    if (!in.Header(kSoundBankMagic, "sound bank"))
        return false;
    out = {};
    out.name = in.ReadString("bank name");
    // The names come before the cues so that each variation's bank index can be checked against
    // the finished list.
    uint32_t banks = in.ReadCount("wave bank count", kMaxWaveBankRefs, 2);
    for (uint32_t i = 0; i < banks && in.Ok(); ++i)
        out.waveBanks.push_back(in.ReadString("wave bank name"));
    uint32_t cues = in.ReadCount("cue count", kMaxCues, 23);
    for (uint32_t i = 0; i < cues && in.Ok(); ++i) {
        CueDesc c;
        c.name = in.ReadString("cue name");
        c.category = in.ReadString("cue category");
        c.volume = in.ReadFloat("cue volume");
        c.pitchSemitones = in.ReadFloat("cue pitch");
        c.loopCount = in.Read<uint8_t>("cue loop count");
        uint8_t flags = in.Read<uint8_t>("cue flags");
        // The other bits are ignored.
        c.is3D = (flags & 1) != 0;
        uint8_t points = in.Read<uint8_t>("curve point count");
        if (!in.Ok())
            break;
        if (c.volume < 0.0f || c.volume > 4.0f)
            return in.Fail("cue volume out of range: " + c.name);
        if (c.pitchSemitones < -24.0f || c.pitchSemitones > 24.0f)
            return in.Fail("cue pitch out of range: " + c.name);
        if (points > kMaxCurvePoints)
            return in.Fail("too many curve points: " + c.name);
        for (uint8_t p = 0; p < points && in.Ok(); ++p) {
            CurvePoint point;
            point.distance = in.ReadFloat("curve distance");
            point.gain = in.ReadFloat("curve gain");
            if (!in.Ok())
                break;
            if (point.gain < 0.0f || point.gain > 1.0f)
                return in.Fail("curve gain out of range: " + c.name);
            // Equal distances are allowed and make a step in the curve.
            if (!c.distanceCurve.empty() && point.distance < c.distanceCurve.back().distance)
                return in.Fail("curve distances are not ascending: " + c.name);
            c.distanceCurve.push_back(point);
        }
        uint32_t variations = in.ReadCount("variation count", kMaxVariations, 9);
        // PickVariation falls back on the last variation, so the list must not be empty.
        if (in.Ok() && variations == 0)
            return in.Fail("cue has no variation: " + c.name);
        for (uint32_t v = 0; v < variations && in.Ok(); ++v) {
            Variation var;
            var.waveBank = in.Read<uint8_t>("variation wave bank");
            var.wave = in.Read<uint32_t>("variation wave");
            var.weight = in.ReadFloat("variation weight");
            if (!in.Ok())
                break;
            // PrepareCue uses this index on the name list without checking it again.
            if (var.waveBank >= out.waveBanks.size())
                return in.Fail("variation names a wave bank the bank does not list: " + c.name);
            // The wave bank is a separate file, so only the format's limit can be tested here.
            // WaveBuffer compares the index with the real number of waves.
            if (var.wave >= kMaxWaves)
                return in.Fail("variation wave index out of range: " + c.name);
            // Positive weights give PickVariation a total above zero and every variation a share
            // of it.
            if (!(var.weight > 0.0f))
                return in.Fail("variation weight is not positive: " + c.name);
            c.variations.push_back(var);
        }
        out.cues.push_back(std::move(c));
    }
    return in.ExpectEnd("sound bank");
}

bool WriteGlobalSettings(const GlobalSettings& settings, std::vector<uint8_t>& out, std::string& error)
{
    // Checked before the writer exists, and Refuse clears the output on this path too.
    if (settings.categories.size() > kMaxCategories || settings.variables.size() > kMaxVariables)
        return Refuse(error, out, "too many categories or variables");
    ByteWriter w(out);
    w.Write(kGlobalSettingsMagic);
    w.Write(kFormatVersion);
    w.Write<uint32_t>(static_cast<uint32_t>(settings.categories.size()));
    for (size_t i = 0; i < settings.categories.size(); ++i) {
        const CategoryDesc& c = settings.categories[i];
        // The parent rule is the reader's, so an accepted tree loads again with the same indexes.
        if (!NameOk(c.name) || (c.parent != kNoParent && c.parent >= i))
            return Refuse(error, out, "bad category: " + c.name);
        w.WriteString(c.name);
        w.Write(c.parent);
        w.Write(c.volume);
    }
    w.Write<uint32_t>(static_cast<uint32_t>(settings.variables.size()));
    for (const VariableDesc& v : settings.variables) {
        if (!NameOk(v.name))
            return Refuse(error, out, "bad variable name");
        w.WriteString(v.name);
        w.Write(v.initial);
        w.Write(v.minimum);
        w.Write(v.maximum);
    }
    return true;
}

bool WriteWaveBank(const WaveBankData& bank, std::vector<uint8_t>& out, std::string& error)
{
    // The data size is stored in 32 bits, so a larger block could not be described.
    if (!NameOk(bank.name) || bank.waves.size() > kMaxWaves || bank.data.size() > UINT32_MAX)
        return Refuse(error, out, "bad wave bank");
    ByteWriter w(out);
    w.Write(kWaveBankMagic);
    w.Write(kFormatVersion);
    w.WriteString(bank.name);
    w.Write<uint32_t>(static_cast<uint32_t>(bank.waves.size()));
    for (const WaveDesc& wave : bank.waves) {
        // Added in 64 bits for the same reason as in the reader: a wrapped sum would look as if it
        // fitted.
        if (!NameOk(wave.name) || uint64_t(wave.offset) + wave.size > bank.data.size())
            return Refuse(error, out, "bad wave: " + wave.name);
        w.WriteString(wave.name);
        w.Write(static_cast<uint8_t>(wave.codec));
        w.Write(wave.channels);
        w.Write(wave.sampleRate);
        w.Write(wave.frameCount);
        w.Write(wave.offset);
        w.Write(wave.size);
    }
    w.Write<uint32_t>(static_cast<uint32_t>(bank.data.size()));
    w.WriteBytes(bank.data);
    return true;
}

bool WriteSoundBank(const SoundBankData& bank, std::vector<uint8_t>& out, std::string& error)
{
    if (!NameOk(bank.name) || bank.waveBanks.size() > kMaxWaveBankRefs || bank.cues.size() > kMaxCues)
        return Refuse(error, out, "bad sound bank");
    ByteWriter w(out);
    w.Write(kSoundBankMagic);
    w.Write(kFormatVersion);
    w.WriteString(bank.name);
    w.Write<uint32_t>(static_cast<uint32_t>(bank.waveBanks.size()));
    for (const std::string& name : bank.waveBanks) {
        if (!NameOk(name))
            return Refuse(error, out, "bad wave bank name");
        w.WriteString(name);
    }
    w.Write<uint32_t>(static_cast<uint32_t>(bank.cues.size()));
    for (const CueDesc& c : bank.cues) {
        // These limits also make the casts below lossless; the curve's point count, for one, has a
        // single byte.
        if (!NameOk(c.name) || !NameOk(c.category) || c.distanceCurve.size() > kMaxCurvePoints ||
            c.variations.empty() || c.variations.size() > kMaxVariations)
            return Refuse(error, out, "bad cue: " + c.name);
        w.WriteString(c.name);
        w.WriteString(c.category);
        w.Write(c.volume);
        w.Write(c.pitchSemitones);
        w.Write(c.loopCount);
        w.Write<uint8_t>(c.is3D ? 1 : 0);
        w.Write<uint8_t>(static_cast<uint8_t>(c.distanceCurve.size()));
        for (const CurvePoint& p : c.distanceCurve) {
            w.Write(p.distance);
            w.Write(p.gain);
        }
        w.Write<uint32_t>(static_cast<uint32_t>(c.variations.size()));
        for (const Variation& v : c.variations) {
            w.Write(v.waveBank);
            w.Write(v.wave);
            w.Write(v.weight);
        }
    }
    return true;
}

// Relies on points in ascending distance, as the reader guarantees, so the first point at or
// beyond the distance closes the right segment.
float EvaluateCurve(const std::vector<CurvePoint>& curve, float distance)
{
    if (curve.empty())
        return 1.0f;
    if (distance <= curve.front().distance)
        return curve.front().gain;
    for (size_t i = 1; i < curve.size(); ++i) {
        const CurvePoint& a = curve[i - 1];
        const CurvePoint& b = curve[i];
        if (distance <= b.distance) {
            float span = b.distance - a.distance;
            // Keeps the division below from having a zero divisor. Where two points share a
            // distance, a query exactly there has already been answered with the earlier point's
            // gain.
            if (span <= 0.0f)
                return b.gain;
            // With points (10, 1.0) and (30, 0.5), distance 20 is halfway along, giving 1.0 - 0.5
            // * 0.5 = 0.75.
            return a.gain + (b.gain - a.gain) * ((distance - a.distance) / span);
        }
    }
    return curve.back().gain;
}

}  // namespace audio
