#pragma once
// The text sources of the game's sound content, and the builder that turns them into the files
// the sound system reads. Waves are made here from a description (a tone or noise with an
// attack/release envelope), so no recorded sound has to be kept with the sources.
//
// A settings source ("<project>.settings") has lines
//     Category = <name>[, <parent>[, <volume>]]
//     Variable = <name>, <initial>, <minimum>, <maximum>
// A bank source ("<bank>.bank") makes the wave bank and the sound bank of that name, from blocks
//     [Wave <name>]
//     Tone = <hertz>            (or Noise = <seed>; a Chord = <hertz> <hertz> ... mixes tones)
//     Length = <seconds>   Attack = <seconds>   Release = <seconds>   Amplitude = <0..1>
//     Rate = <hertz>       Channels = 1|2       Codec = PCM|Vorbis
//     [Cue <name>]
//     Category = <name>    Volume = <0..4>      Pitch = <semitones>
//     Loop = <repeats>|forever                  3D = true|false
//     Curve = <distance> <gain>, <distance> <gain>, ...
//     Variation = <wave name>[, <weight>]
// Blank lines and lines starting with '#' or ';' are skipped. Errors name the file's line.

#include "platform/audio/AudioBankFormat.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace soundbuilder {

bool ParseSettings(const std::string& text, audio::GlobalSettings& out, std::string& error);
bool ParseBank(const std::string& name, const std::string& text, audio::WaveBankData& waves,
               audio::SoundBankData& cues, std::string& error);

// The binary files of every "*.settings" and "*.bank" of 'sourceFolder', by file name
// ("Quennar.xgs", "UI.xwb", "UI.xsb"), in name order. False with the reason on the first error.
bool BuildFiles(const std::string& sourceFolder, std::vector<std::pair<std::string, std::vector<uint8_t>>>& files,
                std::string& error);

// Reads every "*.settings" and "*.bank" of 'sourceFolder' and writes their binary files into
// 'outputFolder' (made when missing), replacing each atomically. False with the reason on the
// first error.
bool BuildFolder(const std::string& sourceFolder, const std::string& outputFolder, std::string& error);

}  // namespace soundbuilder
