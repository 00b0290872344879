#pragma once
// The game's sound front end over a sound system that plays nothing: each of its banks notes the
// cues it is asked to play, so a test reads which interface sounds a screen made. It stands in as
// the game's sound for as long as it lives.

#include "audio/XGameSound.h"
#include "audio/XSoundBank.h"
#include "audio/XSoundMgr.h"
#include "audio/XSoundSystem.h"
#include "audio/XWaveBank.h"
#include "core/XGlobalManagers.h"

#include <string>
#include <utility>
#include <vector>

namespace soundtest {

class RecordingSoundBank : public XSoundBank {
public:
    explicit RecordingSoundBank(std::vector<int>& played) : m_played(played) {}
    bool PlayCue(int cueIndex, XSoundKey) override
    {
        m_played.push_back(cueIndex);
        return true;
    }
    bool PlayCue3D(int cueIndex, XSoundEmitter*, XSoundKey key) override { return PlayCue(cueIndex, key); }
    bool QueueCue(int, float, XSoundKey) override { return true; }
    bool QueueCue3D(int, float, XSoundEmitter*, XSoundKey) override { return true; }
    bool StopEmitterCues(XSoundEmitter*) override { return true; }
    bool StopAll() override { return true; }
    void StopCue(int) override {}
    bool IsPlaying() const override { return false; }
    int GetCueCount() const override { return 0; }
    bool GetCueName(int, char*, size_t) const override { return false; }
    int GetCueIndex(const char*) const override { return -1; }
    void Update() override {}
    void StopCuesByKey(XSoundKey) override {}

private:
    std::vector<int>& m_played;
};

// The "UI" bank records into 'ui', every other bank into 'other'.
class RecordingSoundSystem : public XSoundSystem {
public:
    RecordingSoundSystem(std::vector<int>& ui, std::vector<int>& other) : m_ui(ui), m_other(other) {}
    void Update() override {}
    XWaveBank* CreateWaveBank(const char*, int, bool) override { return new XWaveBank(); }
    void DestroyWaveBank(XWaveBank* bank) override { delete bank; }
    XSoundBank* CreateSoundBank(const char* name, int) override
    {
        return new RecordingSoundBank(std::string(name ? name : "") == "UI" ? m_ui : m_other);
    }
    void DestroySoundBank(XSoundBank* bank) override { delete bank; }
    uint16_t GetCategory(const char*) override { return 0; }
    uint16_t GetGlobalVariableIndex(const char*) override { return 0; }
    bool SetGlobalVariable(uint16_t, float) override { return true; }
    bool PauseCategory(uint16_t) override { return true; }
    bool ResumeCategory(uint16_t) override { return true; }
    bool StopCategory(uint16_t, bool) override { return true; }
    bool SetCategoryVolume(uint16_t, float) override { return true; }

private:
    std::vector<int>& m_ui;
    std::vector<int>& m_other;
};

class RecordingGameSound {
public:
    RecordingGameSound() : m_sound(new XSoundMgr(new RecordingSoundSystem(m_ui, m_other)))
    {
        m_previous = std::exchange(g_pGameSound, &m_sound);
    }
    ~RecordingGameSound() { g_pGameSound = m_previous; }
    RecordingGameSound(const RecordingGameSound&) = delete;
    RecordingGameSound& operator=(const RecordingGameSound&) = delete;

    // The cues of the "UI" bank played since the last call.
    std::vector<int> TakeUi() { return std::exchange(m_ui, {}); }

private:
    // The banks write into these: they are made before the sound and go after it.
    std::vector<int> m_ui;
    std::vector<int> m_other;
    XGameSound m_sound;
    XGameSound* m_previous = nullptr;
};

}  // namespace soundtest
