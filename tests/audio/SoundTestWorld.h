#pragma once
// A sound folder in a temporary folder with the game's categories and the four banks, each wave
// bank holding a 1 s tone ("Long"), a 0.25 s tone ("Short") and, for the Music bank, two songs;
// and the game clocks the queue's timers read. The sound system runs on the null output, whose
// clock the test moves with Advance.

#include "audio/XSoundSystemXact.h"
#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "core/XResourcePaths.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioOutputNull.h"
#include "support/SoundBankFiles.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <utility>

class SoundTestWorld {
public:
    SoundTestWorld()
    {
        std::filesystem::create_directories(m_folder.Posix("sound"));
        soundtest::WriteSettings(m_folder.Path(), soundtest::GameCategories());
        for (const char* name : {"UI", "VO", "Music", "SFX"})
            WriteBank(name);
        m_paths.m_strRootPath.Assign(m_folder.Path().c_str());
        m_previousClocks = std::exchange(g_pEngineClocks, &m_clocks);
        // A timer started while its clock reads 0 would read as never started.
        m_clocks.m_fGameTime = 1.0f;
        m_clocks.m_fRealTime = 1.0f;
    }
    ~SoundTestWorld() { g_pEngineClocks = m_previousClocks; }

    XSoundStartupParams Params() const
    {
        XSoundStartupParams params;
        params.m_pPaths = &m_paths;
        params.m_output = XSoundOutput::Null;
        return params;
    }

    // Moves game time and the null output's clock together.
    void Advance(XSoundSystemXact& system, float seconds)
    {
        m_clocks.m_fGameTime += seconds;
        m_clocks.m_fRealTime += seconds;
        if (system.GetEngine())
            static_cast<audio::AudioOutputNull&>(system.GetEngine()->Output()).AdvanceTime(seconds);
    }

    TempFolder& Folder() { return m_folder; }
    XEngineClocks& Clocks() { return m_clocks; }

private:
    void WriteBank(const char* name)
    {
        audio::WaveBankData waves;
        waves.name = name;
        soundtest::AddPcmWave(waves, "long", soundtest::Tone(440.0f, 1.0f, 8000), 8000);
        soundtest::AddPcmWave(waves, "short", soundtest::Tone(880.0f, 0.25f, 8000), 8000);
        audio::SoundBankData cues;
        cues.name = name;
        cues.waveBanks = {name};
        const char* category = std::string(name) == "Music" ? "Music" : std::string(name) == "VO" ? "VO" : "SFX";
        cues.cues.push_back(soundtest::SimpleCue("Long", category, 0));
        cues.cues.push_back(soundtest::SimpleCue("Short", category, 1));
        cues.cues.push_back(soundtest::SimpleCue("Song", category, 0));
        audio::CueDesc spatial = soundtest::SimpleCue("Spatial", category, 0);
        spatial.is3D = true;
        spatial.distanceCurve = {{0.0f, 1.0f}, {100.0f, 0.0f}};
        cues.cues.push_back(spatial);
        soundtest::WriteBankPair(m_folder.Path(), waves, cues);
    }

    TempFolder m_folder;
    XResourcePathState m_paths;
    XEngineClocks m_clocks;
    XEngineClocks* m_previousClocks = nullptr;
};
