/*
 * Builds the bytes of a particle file in memory so that a reader can be tested against a layout
 * stated separately. A test chains Header, Name and AllFields in file order and takes the result
 * from Bytes; Raw puts in bytes of the test's own choosing. The field list drives everything: a
 * field's position decides its place in the file and its value, and its kind decides how it is
 * encoded. Because the values follow from the index, FieldBytes can give the expected bytes of a
 * single field on its own.
 */
#pragma once
// Writes particle files field by field from its own list of the 108 traits (key and kind, in
// file order), independent of the reader, with every trait given a value of its own.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The key names the field for the tests and is not written to the file, so only the order tells a
// reader which value it has.
struct ParticleFileField {
    const char* key;
    char kind;  // b bool, i int, f float or angle, v three floats, c four floats, e enumeration, s string
};

// The list is built once, on the first call, and shared by reference afterwards.
inline const std::vector<ParticleFileField>& ParticleFileFields()
{
    // The order is the file layout. Inserting, removing or moving an entry shifts the bytes of the
    // fields after it and also changes their values, which come from the index.
    static const std::vector<ParticleFileField> fields = {
        {"Alpha Ref", 'i'}, {"Spawn.One Shot", 'b'}, {"Spawn.Delete When Done", 'b'}, {"Render.Always Update", 'b'},
        {"Spawn.Space Evenly", 'b'}, {"Spawn.Start Spread Out", 'b'}, {"Spawn.Spherical", 'b'},
        {"Orient.Particle", 'e'}, {"Orient.Particle.Flat.Angle", 'v'}, {"Orient.Particle.Flat.Spread", 'v'},
        {"Spawn.Count", 'i'}, {"Motion.Drop", 'b'}, {"Motion.Drop.Velocity", 'f'}, {"Motion.Drop.Interpolate", 'b'},
        {"Motion.Bounce.Plane", 'e'}, {"Motion.Bounce.Z", 'f'}, {"Motion.Bounce.Elasticity", 'f'},
        {"Motion.Bounce.Tumble", 'v'}, {"Motion.Bounce.Max Bounces", 'i'}, {"Motion.Bounce.System", 's'},
        {"Spawn.Radius", 'f'}, {"Spawn.Radius.Spread", 'f'}, {"Spawn.Radius.Height.Angle", 'f'},
        {"Spawn.Spread", 'v'}, {"Spawn.Angle.Offset", 'v'}, {"Cascade.Death.System 1", 's'},
        {"Cascade.Death.System 2", 's'}, {"Cascade.Death.System 3", 's'}, {"Cascade.Death.Time 1", 'f'},
        {"Cascade.Death.Time 2", 'f'}, {"Cascade.Death.Time 3", 'f'}, {"Cascade.Attached.System 1", 's'},
        {"Cascade.Attached.System 2", 's'}, {"Cascade.Attached.System 3", 's'}, {"Upgrade.Strength", 'i'},
        {"Upgrade.Particle", 's'}, {"Time Scale", 'f'}, {"Motion.Velocity.Initial.Outward", 'f'},
        {"Motion.Velocity.Initial.Outward.Spread", 'f'}, {"Motion.Velocity.Initial", 'v'},
        {"Motion.Velocity.Initial.Spread", 'v'}, {"Motion.Acceleration", 'v'}, {"Motion.Acceleration.Fade In", 'v'},
        {"Motion.Spiral", 'v'}, {"Motion.Spring", 'v'}, {"Motion.Turbulence.Time.Local", 'b'},
        {"Motion.Turbulence.Initial Factor", 'f'}, {"Motion.Turbulence.Spatial Offset Factor", 'v'},
        {"Motion.Turbulence.Amount", 'v'}, {"Motion.Turbulence.Freq", 'v'}, {"Motion.Vector Turbulence.Amount", 'v'},
        {"Motion.Vector Turbulence.Freq", 'v'}, {"Motion.Spin", 'f'}, {"Motion.Spin.Spread", 'f'},
        {"Motion.Spin.Initial Orient.Randomize", 'b'}, {"Motion.Spin.Initial Orient.Angle", 'f'},
        {"Motion.Drag", 'v'}, {"Motion.Weight", 'f'}, {"Motion.Tumble", 'v'}, {"Motion.Tumble.Spread", 'v'},
        {"Motion.Tumble.Drag", 'f'}, {"Motion.Attractor", 'e'}, {"Motion.Attractor.Point", 'v'},
        {"Motion.Attractor.Gravity", 'f'}, {"Motion.Attractor.Focus", 'e'}, {"Spawn.Lifespan", 'f'},
        {"Spawn.Lifespan.Spread", 'f'}, {"Size.Aspect Ratio", 'f'}, {"Size.Aspect Ratio.Velocity Factor", 'f'},
        {"Size", 'f'}, {"Size.Spread", 'f'}, {"Size.Grow", 'f'}, {"Size.Grow.Spread", 'f'}, {"Render.Texture", 's'},
        {"Render.Cull.Distance", 'f'}, {"Render.Cull.Backface", 'b'}, {"Render.Bound Radius", 'f'},
        {"Render.Blend Mode", 'e'}, {"Render.Color", 'c'}, {"Render.Color.End.Use", 'b'}, {"Render.Color.End", 'c'},
        {"Render.Color.End.Time", 'f'}, {"Render.Opacity", 'f'}, {"Render.Opacity.Spread", 'f'},
        {"Render.Opacity.Inherited", 'b'}, {"Render.Fade In", 'b'}, {"Render.Fade In.Time", 'f'},
        {"Render.Fade Out", 'b'}, {"Render.Fade Out.Time", 'f'}, {"Collision.Trigger.Particles Touching", 'i'},
        {"Collision.Trigger.Script Handler", 's'}, {"Collision.Trigger.Seconds to Next", 'f'},
        {"AnimationUV.Type", 'e'}, {"AnimationUV.Speed", 'f'}, {"AnimationUV.Scaled", 'b'},
        {"AnimationUV.Random Tile", 'b'}, {"AnimationUV.NumTilesU", 'i'}, {"AnimationUV.NumTilesV", 'i'},
        {"AnimationUV.Tile Blend", 'b'}, {"Emitter.Lifespan", 'f'}, {"Emitter.Lifespan.Spread", 'f'},
        {"Render.Refraction.Map", 's'}, {"Render.Refraction.Translucency factor", 'f'},
        {"Render.Refraction.Refraction Index", 'f'}, {"Glow.Enable", 'b'}, {"Glow.Occlusion", 'b'},
        {"Glow.Only", 'b'}, {"Glow.Bright", 'f'},
    };
    return fields;
}

class ParticleFileBuilder {
public:
    // Writes 12 bytes: four of magic without a terminator, then two 32-bit numbers. The magic must
    // have at least four characters, as four are read from it. The defaults can be replaced to
    // make a header that a reader should refuse.
    ParticleFileBuilder& Header(const char* magic = "XPP5", uint32_t version = 38, uint32_t typeId = 53)
    {
        m_bytes.append(magic, 4);
        Pod(version);
        Pod(typeId);
        return *this;
    }
    ParticleFileBuilder& Name(const std::string& name)
    {
        String(name);
        return *this;
    }
    // Field i's own value: the bytes of its kind.
    static std::string FieldBytes(size_t i)
    {
        // A scratch builder encodes the one field, so the bytes are the same as those AllFields
        // puts in the file.
        ParticleFileBuilder b;
        // The quarter has an exact float value, so results can be compared without a tolerance:
        // field 12 holds 12.25.
        const float f = static_cast<float>(i) + 0.25f;
        switch (ParticleFileFields()[i].kind) {
        // A bool takes one byte and follows the parity of the index: field 1 is true, field 2 is
        // false.
        case 'b': b.m_bytes.push_back(static_cast<char>(i % 2)); break;
        // Starting at 1000 keeps integers apart from small defaults: field 10, Spawn.Count, holds
        // 1010.
        case 'i': b.Pod(static_cast<int32_t>(1000 + i)); break;
        // Stays within 0 to 4, so neighbouring enumerations may differ while the numbers remain
        // small: field 7 holds 2 and field 14 holds 4.
        case 'e': b.Pod(static_cast<int32_t>(i % 5)); break;
        case 'f': b.Pod(f); break;
        // The three components differ, so a swapped axis shows: field 8 holds 8.25, 8.75 and 9.0.
        // The comma operator fixes the order of the writes.
        case 'v': b.Pod(f), b.Pod(f + 0.5f), b.Pod(f + 0.75f); break;
        // The divisors keep the components below 1 and distinct: field 80 starts with 80.25 / 200,
        // about 0.401, and ends with 80.25 / 500, about 0.161.
        case 'c': b.Pod(f / 200.0f), b.Pod(f / 300.0f), b.Pod(f / 400.0f), b.Pod(f / 500.0f); break;
        // Field 19 becomes s19, written as the 16-bit length 3 and then three characters, five
        // bytes in all.
        case 's': b.String("s" + std::to_string(i)); break;
        }
        return b.m_bytes;
    }
    // Every field with its own value.
    ParticleFileBuilder& AllFields()
    {
        for (size_t i = 0; i < ParticleFileFields().size(); ++i)
            m_bytes += FieldBytes(i);
        return *this;
    }
    // Appends the bytes as they are, without a length, for instance a single field from FieldBytes
    // or a deliberately damaged part.
    ParticleFileBuilder& Raw(const std::string& bytes)
    {
        m_bytes += bytes;
        return *this;
    }
    // The reference points into the builder and is valid only while the builder lives; copy the
    // string to keep it longer.
    const std::string& Bytes() const { return m_bytes; }

    // Appends the value's memory as it stands, in the byte order of the machine. The width comes
    // from T, which is why callers cast to types of a fixed size first. T must be trivially
    // copyable.
    template <class T>
    void Pod(const T& value)
    {
        char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        m_bytes.append(raw, sizeof(T));
    }
    // Writes a 16-bit length and then the characters, with no terminator. The text may be at most
    // 65535 bytes long for the length to be right.
    void String(const std::string& text)
    {
        Pod(static_cast<uint16_t>(text.size()));
        m_bytes += text;
    }

private:
    std::string m_bytes;
};
