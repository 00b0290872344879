#pragma once
// XCueHandle, the small record through which a sound object starts and stops its cue on the game
// sound front end: the cue and bank it last started, whether that pauses the music or the effects
// while it plays, and how many of its cues are still playing (started minus finished, never below
// 0). Game thread only.

#include "audio/XSoundTypes.h"

#include <cstdint>

class XSoundEmitter;

class XCueHandle {
public:
    // By name: the bank by its name, the cue in it; pauses what the flags say, then plays with
    // 'key' as the cue's key. False (nothing paused) for an unknown bank or cue.
    bool Play(const char* cueName, const char* bankName, XSoundKey key);
    bool Play3D(const char* cueName, const char* bankName, XSoundEmitter* emitter, XSoundKey key);
    // Stops every instance of the cue in its bank.
    void Stop();
    // Stops the cues of its bank playing on 'emitter'.
    void StopEmitter(XSoundEmitter* emitter);
    // Stop, no plays counted, no bank.
    void Reset();
    // One of its cues ended.
    void OnFinished();

    int m_cueIndex = -1;
    int m_bankIndex = 4;
    bool m_pauseMusic = false;
    bool m_pauseEffects = false;
    int32_t m_playCount = 0;

private:
    bool Start(const char* cueName, const char* bankName, XSoundEmitter* emitter, XSoundKey key);
};
