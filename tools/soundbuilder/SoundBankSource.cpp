/*
 * Builds the sound files from text sources: a ".settings" file becomes an ".xgs", a ".bank" file
 * an ".xwb" and an ".xsb" of the same stem. BuildFolder has BuildFiles produce the bytes in memory
 * and then writes them out. ParseSettings and ParseBank both start from Scan, which cuts a text
 * into blocks of numbered lines; ReadWave, Synthesise and ReadCue then handle the blocks of a
 * bank. Names are resolved in reading order, so a wave must stand above the cues that use it, and
 * a parent category above its children.
 */
#include "soundbuilder/SoundBankSource.h"

#include "platform/audio/AudioWaveDecode.h"
#include "platform/os/File.h"
#include "platform/os/LastError.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace soundbuilder {
namespace {

// When the text is blank both searches give npos, so 'a' is tested before the positions are used.
std::string Trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r");
    size_t b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Parts between two separators may be empty: "a,,b" gives three parts, and double spaces give
// empty ones that callers splitting at ' ' skip. An empty text gives no parts, and a separator at
// the very end adds none, so "a," is one part.
std::vector<std::string> Split(const std::string& s, char sep)
{
    std::vector<std::string> parts;
    std::string item;
    std::istringstream in(s);
    while (std::getline(in, item, sep))
        parts.push_back(Trim(item));
    return parts;
}

// Accepts a text that is one finite number and nothing else. The classic locale keeps '.' as the
// decimal point whatever the global locale is.
bool ToFloat(const std::string& text, float& out)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    in >> out;
    // Reading must have reached the end of the text: "1.5x" stops at the 'x', leaves eof unset and
    // is refused.
    return !in.fail() && in.eof() && std::isfinite(out);
}

bool ToBool(const std::string& text, bool& out)
{
    if (text == "true" || text == "1" || text == "yes") {
        out = true;
        return true;
    }
    if (text == "false" || text == "0" || text == "no") {
        out = false;
        return true;
    }
    return false;
}

// The parameters of one [Wave] block; the defaults stand for keys the block leaves out. With a
// tone alone it gives 0.25 s at 22050 Hz in one channel, 5512 frames. Times are in seconds.
struct WaveSource {
    std::string name;
    std::vector<float> tones;
    bool noise = false;
    uint32_t noiseSeed = 1;
    float length = 0.25f, attack = 0.005f, release = 0.05f, amplitude = 0.5f;
    int rate = 22050, channels = 1;
    bool vorbis = false;
};

// One line "Key = value" with its line number.
struct Line {
    int number;
    std::string key, value;
};

// Splits a source into its lines and its "[Kind Name]" blocks; lines before a block go to "".
bool Scan(const std::string& text, std::vector<std::pair<std::string, std::vector<Line>>>& blocks, std::string& error)
{
    // The unnamed first block is there even for an empty text, so blocks.back() below is valid
    // from the first line on and ParseBank may read blocks[0] without a check.
    blocks.push_back({"", {}});
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        std::string line = Trim(raw);
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        if (line.front() == '[') {
            if (line.back() != ']') {
                error = "line " + std::to_string(number) + ": a block header ends with ']'";
                return false;
            }
            blocks.push_back({Trim(line.substr(1, line.size() - 2)), {}});
            continue;
        }
        // The first '=' splits the line, so a value may itself contain '='.
        size_t eq = line.find('=');
        if (eq == std::string::npos) {
            error = "line " + std::to_string(number) + ": expected 'Key = value'";
            return false;
        }
        blocks.back().second.push_back({number, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))});
    }
    return true;
}

// Prefixes a message with its line number; BuildFiles puts the path in front.
std::string At(const Line& l, const std::string& what) { return "line " + std::to_string(l.number) + ": " + what; }

// Makes the samples of a wave: noise or the mean of its tones, shaped by the envelope, scaled by
// the amplitude and repeated in each channel. Noise takes precedence, so tones given beside it are
// not heard. The same source gives the same noise each time, as the generator starts from the
// seed.
std::vector<int16_t> Synthesise(const WaveSource& w)
{
    // The fraction of a frame is dropped: 0.25 s at 22050 Hz is 5512.5 and gives 5512.
    size_t frames = size_t(std::max(0.0f, w.length) * float(w.rate));
    std::vector<int16_t> samples(frames * size_t(w.channels));
    // The xorshift steps below turn 0 into 0 for ever, so a zero seed is replaced by 1.
    uint32_t noise = w.noiseSeed ? w.noiseSeed : 1;
    const float twoPi = 6.2831853f;
    for (size_t i = 0; i < frames; ++i) {
        float t = float(i) / float(w.rate);
        float v = 0.0f;
        if (w.noise) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            // Dividing by 2^31 maps the 32-bit range to 0..2, and taking away 1 centres it on
            // zero.
            v = float(noise) / 2147483648.0f - 1.0f;
        } else {
            for (float hz : w.tones)
                v += std::sin(twoPi * hz * t);
            // The mean keeps a chord within -1..1 however many tones it has, so adding tones does
            // not drive it into the clamp.
            if (!w.tones.empty())
                v /= float(w.tones.size());
        }
        float envelope = 1.0f;
        // Rises in a straight line from 0: with an attack of 0.005 s the gain at 0.0025 s is 0.5.
        if (w.attack > 0.0f && t < w.attack)
            envelope = t / w.attack;
        float left = w.length - t;
        // Falls to 0 at the end of the wave: with a length of 0.25 and a release of 0.05, 0.025 s
        // are left at 0.225 s and the gain is 0.5. The minimum lets the lower ramp win where
        // attack and release overlap in a short wave.
        if (w.release > 0.0f && left < w.release)
            envelope = std::min(envelope, std::max(0.0f, left / w.release));
        int16_t s = int16_t(std::lround(std::clamp(v * envelope * w.amplitude, -1.0f, 1.0f) * 32767.0f));
        // Channels are interleaved, so frame i starts at i * channels.
        for (int c = 0; c < w.channels; ++c)
            samples[i * size_t(w.channels) + size_t(c)] = s;
    }
    return samples;
}

// Fills 'w' from the lines of a [Wave] block. Tones add up over several Tone and Chord lines,
// which are read alike; for the other keys a later line replaces an earlier one.
bool ReadWave(const std::string& name, const std::vector<Line>& lines, WaveSource& w, std::string& error)
{
    w.name = name;
    for (const Line& l : lines) {
        float f = 0.0f;
        if (l.key == "Tone" || l.key == "Chord") {
            for (const std::string& part : Split(l.value, ' '))
                if (!part.empty()) {
                    // The comma form used in these readers sets 'error' first and then returns
                    // false.
                    if (!ToFloat(part, f) || f <= 0.0f)
                        return error = At(l, "a tone is a positive frequency"), false;
                    w.tones.push_back(f);
                }
        } else if (l.key == "Noise") {
            w.noise = true;
            if (!ToFloat(l.value, f) || f < 0.0f)
                return error = At(l, "Noise takes a seed"), false;
            // The fraction is dropped, so 2.7 seeds with 2. A seed of 0 passes here and is
            // replaced in Synthesise.
            w.noiseSeed = uint32_t(f);
        } else if (l.key == "Codec") {
            if (l.value != "PCM" && l.value != "Vorbis")
                return error = At(l, "Codec is PCM or Vorbis"), false;
            w.vorbis = l.value == "Vorbis";
        } else {
            if (!ToFloat(l.value, f))
                return error = At(l, "'" + l.key + "' takes a number"), false;
            // Each range is part of its key's condition, so a known key with a bad value falls
            // through to the last branch and shares its message with an unknown key.
            if (l.key == "Length" && f > 0.0f && f <= 600.0f)
                w.length = f;
            else if (l.key == "Attack" && f >= 0.0f)
                w.attack = f;
            else if (l.key == "Release" && f >= 0.0f)
                w.release = f;
            else if (l.key == "Amplitude" && f >= 0.0f && f <= 1.0f)
                w.amplitude = f;
            else if (l.key == "Rate" && f >= 8000.0f && f <= 48000.0f)
                w.rate = int(f);
            else if (l.key == "Channels" && (f == 1.0f || f == 2.0f))
                w.channels = int(f);
            else
                return error = At(l, "'" + l.key + "' is unknown or out of range"), false;
        }
    }
    // Without this check the wave would be built as plain silence.
    if (w.tones.empty() && !w.noise)
        return error = "wave " + name + " has neither Tone nor Noise", false;
    return true;
}

// Fills 'c' from the lines of a [Cue] block. 'waves' maps the names of the bank's waves read so
// far to their indices, so a variation naming a wave further down is refused. As in ReadWave, a
// Volume or Pitch out of range ends in the last branch.
bool ReadCue(const std::string& name, const std::vector<Line>& lines, const std::map<std::string, uint32_t>& waves,
             audio::CueDesc& c, std::string& error)
{
    c.name = name;
    c.category = "Default";
    for (const Line& l : lines) {
        float f = 0.0f;
        if (l.key == "Category") {
            c.category = l.value;
        } else if (l.key == "Volume" && ToFloat(l.value, f) && f >= 0.0f && f <= 4.0f) {
            c.volume = f;
        } else if (l.key == "Pitch" && ToFloat(l.value, f) && f >= -24.0f && f <= 24.0f) {
            c.pitchSemitones = f;
        } else if (l.key == "Loop") {
            // Counts are whole numbers from 0 to 254, which fit the 8-bit field.
            if (l.value == "forever")
                c.loopCount = audio::kLoopForever;
            else if (ToFloat(l.value, f) && f >= 0.0f && f < 255.0f && f == std::floor(f))
                c.loopCount = uint8_t(f);
            else
                return error = At(l, "Loop is a count of repeats or 'forever'"), false;
        } else if (l.key == "3D") {
            if (!ToBool(l.value, c.is3D))
                return error = At(l, "3D is true or false"), false;
        } else if (l.key == "Curve") {
            for (const std::string& point : Split(l.value, ',')) {
                std::vector<std::string> xy;
                for (const std::string& part : Split(point, ' '))
                    if (!part.empty())
                        xy.push_back(part);
                audio::CurvePoint p;
                // Distances may repeat but not go back: "0 1, 10 1, 10 0.5" passes, while "10 1, 5
                // 0.5" is refused. The comparison with the last stored point also covers a second
                // Curve line, which continues the same curve.
                if (xy.size() != 2 || !ToFloat(xy[0], p.distance) || !ToFloat(xy[1], p.gain) || p.gain < 0.0f ||
                    p.gain > 1.0f || (!c.distanceCurve.empty() && p.distance < c.distanceCurve.back().distance))
                    return error = At(l, "a curve is ascending 'distance gain' pairs with gains 0..1"), false;
                c.distanceCurve.push_back(p);
            }
        } else if (l.key == "Variation") {
            std::vector<std::string> parts = Split(l.value, ',');
            // An empty value splits into no parts, so this is tested before parts[0] is read.
            auto wave = parts.empty() ? waves.end() : waves.find(parts[0]);
            if (wave == waves.end() || parts.size() > 2)
                return error = At(l, "a variation names a wave of this bank"), false;
            audio::Variation v{0, wave->second, 1.0f};
            // The weight is optional: "Beep" has weight 1 and "Beep, 2" has weight 2.
            if (parts.size() > 1 && (!ToFloat(parts[1], v.weight) || v.weight <= 0.0f))
                return error = At(l, "a variation's weight is positive"), false;
            c.variations.push_back(v);
        } else {
            return error = At(l, "'" + l.key + "' is unknown or out of range"), false;
        }
    }
    // A cue takes its waves from its variations, so one without any would have nothing to play.
    if (c.variations.empty())
        return error = "cue " + name + " has no Variation", false;
    return true;
}

// Writes a ".tmp" file beside the target and renames it over the target, so the file under the
// final name is not seen half written. When the check of the stream fails, the function returns
// before the rename and the existing file stays.
bool WriteAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    {
        // The enclosing scope closes the stream before the rename; Windows can refuse to rename a
        // file that is still open.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            error = "cannot write " + temporary.string();
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        error = "cannot replace " + path.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

// Reads the categories and variables of a settings text. Block headers have no meaning here: lines
// under any header are taken in the same way. 'out' is reset once the text has been scanned.
bool ParseSettings(const std::string& text, audio::GlobalSettings& out, std::string& error)
{
    std::vector<std::pair<std::string, std::vector<Line>>> blocks;
    if (!Scan(text, blocks, error))
        return false;
    out = {};
    for (auto& block : blocks)
        for (const Line& l : block.second) {
            std::vector<std::string> parts = Split(l.value, ',');
            if (l.key == "Category" && !parts.empty() && parts.size() <= 3 && !parts[0].empty()) {
                audio::CategoryDesc c;
                c.name = parts[0];
                // An empty parent field is allowed, so "Music,,0.5" sets a volume without naming a
                // parent.
                if (parts.size() > 1 && !parts[1].empty()) {
                    // Searches the categories stored so far; the new one is added further down, so
                    // it cannot be its own parent. The parent is kept as a position: after Default
                    // and Music, "Menu, Music" gets parent 1.
                    auto parent = std::find_if(out.categories.begin(), out.categories.end(),
                                               [&](const audio::CategoryDesc& d) { return d.name == parts[1]; });
                    if (parent == out.categories.end())
                        return error = At(l, "a parent category is named before its children"), false;
                    c.parent = uint8_t(parent - out.categories.begin());
                }
                if (parts.size() > 2 && (!ToFloat(parts[2], c.volume) || c.volume < 0.0f || c.volume > 1.0f))
                    return error = At(l, "a category volume is 0..1"), false;
                out.categories.push_back(c);
            } else if (l.key == "Variable" && parts.size() == 4) {
                audio::VariableDesc v;
                v.name = parts[0];
                // The initial value must lie within minimum and maximum, both included: "Speed, 0,
                // 0, 100" passes, "Speed, 5, 10, 20" does not.
                if (!ToFloat(parts[1], v.initial) || !ToFloat(parts[2], v.minimum) || !ToFloat(parts[3], v.maximum) ||
                    !(v.minimum <= v.initial && v.initial <= v.maximum))
                    return error = At(l, "a variable is 'name, initial, minimum, maximum'"), false;
                out.variables.push_back(v);
            } else {
                return error = At(l, "expected 'Category = name[, parent[, volume]]' or 'Variable = ...'"), false;
            }
        }
    // A trial run of the writer whose bytes are dropped, so settings the writer refuses already
    // fail here.
    std::vector<uint8_t> check;
    return audio::WriteGlobalSettings(out, check, error);
}

// Builds the wave bank and the sound bank of one source in a single pass. Waves are synthesised as
// they are met and their bytes appended to one data block; both banks take the given name.
bool ParseBank(const std::string& name, const std::string& text, audio::WaveBankData& waves,
               audio::SoundBankData& cues, std::string& error)
{
    std::vector<std::pair<std::string, std::vector<Line>>> blocks;
    if (!Scan(text, blocks, error))
        return false;
    // Block 0 holds the lines above the first header, which belong to no wave or cue.
    if (!blocks[0].second.empty())
        return error = At(blocks[0].second[0], "a key outside any [Wave] or [Cue] block"), false;
    waves = {};
    cues = {};
    waves.name = name;
    cues.name = name;
    cues.waveBanks = {name};
    std::map<std::string, uint32_t> waveIndex;
    for (size_t b = 1; b < blocks.size(); ++b) {
        const std::string& header = blocks[b].first;
        // "Wave Beep" splits into the kind "Wave" and the name "Beep". The first space ends the
        // kind, so a name may contain spaces.
        size_t space = header.find(' ');
        std::string kind = header.substr(0, space);
        std::string itemName = space == std::string::npos ? "" : Trim(header.substr(space + 1));
        if (itemName.empty())
            return error = "block [" + header + "] has no name", false;
        if (kind == "Wave") {
            WaveSource source;
            if (!ReadWave(itemName, blocks[b].second, source, error))
                return false;
            if (waveIndex.count(itemName))
                return error = "wave " + itemName + " is defined twice", false;
            std::vector<int16_t> samples = Synthesise(source);
            audio::WaveDesc w;
            w.name = itemName;
            w.channels = uint8_t(source.channels);
            w.sampleRate = uint32_t(source.rate);
            // A frame is one sample for each channel: 11024 interleaved stereo samples are 5512
            // frames.
            w.frameCount = uint32_t(samples.size() / size_t(source.channels));
            // Must be taken before the bytes are appended. Waves lie back to back: if the first is
            // 5512 mono PCM frames, the second starts at 11024.
            w.offset = uint32_t(waves.data.size());
            if (source.vorbis) {
                std::vector<uint8_t> ogg;
                if (!audio::EncodeVorbis(samples, source.channels, source.rate, 0.3f, ogg, error))
                    return false;
                w.codec = audio::WaveCodec::Vorbis;
                w.size = uint32_t(ogg.size());
                waves.data.insert(waves.data.end(), ogg.begin(), ogg.end());
            } else {
                w.codec = audio::WaveCodec::Pcm16;
                w.size = uint32_t(samples.size() * 2);
                const uint8_t* p = reinterpret_cast<const uint8_t*>(samples.data());
                waves.data.insert(waves.data.end(), p, p + w.size);
            }
            // The size before the push is the position the wave is about to get, so the map and
            // the vector stay in step.
            waveIndex[itemName] = uint32_t(waves.waves.size());
            waves.waves.push_back(w);
        } else if (kind == "Cue") {
            audio::CueDesc cue;
            if (!ReadCue(itemName, blocks[b].second, waveIndex, cue, error))
                return false;
            cues.cues.push_back(cue);
        } else {
            return error = "unknown block [" + header + "]", false;
        }
    }
    return true;
}

// Builds the files of a folder in memory as name and bytes. Files with other extensions are
// ignored and subfolders are not entered. It stops at the first error, with the files finished
// before it still in 'files'.
bool BuildFiles(const std::string& sourceFolder, std::vector<std::pair<std::string, std::vector<uint8_t>>>& files,
                std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> sources;
    for (const auto& entry : fs::directory_iterator(sourceFolder, ec))
        if (entry.path().extension() == ".settings" || entry.path().extension() == ".bank")
            sources.push_back(entry.path());
    // A folder that cannot be opened gives an end iterator, so the loop does not run and the error
    // shows up here.
    if (ec)
        return error = "cannot list " + sourceFolder + ": " + ec.message(), false;
    // The order of a directory listing is unspecified; sorting makes the order of the output, and
    // which error is met first, repeatable.
    std::sort(sources.begin(), sources.end());
    files.clear();
    for (const fs::path& path : sources) {
        std::string text;
        if (!os::ReadWholeFile(path.string().c_str(), text))
            return error = "cannot read " + path.string() + ": " + os::ErrorText(os::GetLastError()), false;
        const std::string stem = path.stem().string();
        std::string why;
        std::vector<uint8_t> bytes;
        if (path.extension() == ".settings") {
            audio::GlobalSettings settings;
            if (!ParseSettings(text, settings, why) || !audio::WriteGlobalSettings(settings, bytes, why))
                return error = path.string() + ": " + why, false;
            files.emplace_back(stem + ".xgs", std::move(bytes));
        } else {
            audio::WaveBankData waves;
            audio::SoundBankData cues;
            if (!ParseBank(stem, text, waves, cues, why) || !audio::WriteWaveBank(waves, bytes, why))
                return error = path.string() + ": " + why, false;
            // The move leaves 'bytes' empty for the sound bank written next.
            files.emplace_back(stem + ".xwb", std::move(bytes));
            if (!audio::WriteSoundBank(cues, bytes, why))
                return error = path.string() + ": " + why, false;
            files.emplace_back(stem + ".xsb", std::move(bytes));
        }
    }
    return true;
}

// Nothing is written until every source has been built, so a mistake in a source leaves the output
// folder as it was. Files are then replaced one at a time, and a failed write leaves the ones
// before it in place.
bool BuildFolder(const std::string& sourceFolder, const std::string& outputFolder, std::string& error)
{
    namespace fs = std::filesystem;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    if (!BuildFiles(sourceFolder, files, error))
        return false;
    std::error_code ec;
    // The result is not tested here: if the folder is missing afterwards, WriteAtomically fails to
    // open its temporary file and reports that.
    fs::create_directories(outputFolder, ec);
    for (const auto& [name, bytes] : files)
        if (!WriteAtomically(fs::path(outputFolder) / name, bytes, error))
            return false;
    return true;
}

}  // namespace soundbuilder
