#pragma once
// XSoundSystem, the layer between the game's sound front end and the cue player: wave banks and
// sound banks by name from the sound folder, categories and global variables by name, the 3D
// listener, and the completion listener told about finished cues. XSoundSystemXact implements it
// over the platform's cue engine; XSoundSystemWin32 adds the start-up that picks the output.
// Game thread only; the engine's per-frame sound update drives it.

#include "audio/XSoundTypes.h"

#include <cstdint>

class XPcmStream;
class XWaveBank;
class XSoundBank;

class XSoundSystem {
public:
    virtual ~XSoundSystem() = default;

    virtual void Update() = 0;
    // The bank of 'name' in the folder of 'pathKind' (".xwb" / ".xsb"); a missing file is reported
    // as a media error and gives an empty bank, a damaged one null.
    virtual XWaveBank* CreateWaveBank(const char* name, int pathKind, bool resident) = 0;
    virtual void DestroyWaveBank(XWaveBank* bank) = 0;
    virtual XSoundBank* CreateSoundBank(const char* name, int pathKind) = 0;
    virtual void DestroySoundBank(XSoundBank* bank) = 0;
    // 0 without an engine.
    virtual uint16_t GetCategory(const char* name) = 0;
    virtual uint16_t GetGlobalVariableIndex(const char* name) = 0;
    virtual bool SetGlobalVariable(uint16_t index, float value) = 0;
    virtual bool PauseCategory(uint16_t category) = 0;
    virtual bool ResumeCategory(uint16_t category) = 0;
    virtual bool StopCategory(uint16_t category, bool immediate) = 0;
    virtual bool SetCategoryVolume(uint16_t category, float volume) = 0;
    virtual bool SuspendForMovie() { return false; }
    // A new stream voice of 1 or 2 channels at the rate (the caller owns it); null when the
    // system has no output or refuses the format.
    virtual XPcmStream* CreatePcmStream(int channels, int rate) { (void)channels, (void)rate; return nullptr; }
    virtual bool ResumeAfterMovie() { return false; }

    XSoundListener& GetListener() { return m_listener; }
    const XSoundListener& GetListener() const { return m_listener; }
    void SetCompletionListener(XCueCompletionListener* listener) { m_pCompletion = listener; }
    XCueCompletionListener* GetCompletionListener() const { return m_pCompletion; }

protected:
    XSoundListener m_listener;
    XCueCompletionListener* m_pCompletion = nullptr;
};
