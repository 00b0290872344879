#pragma once
// XSoundBank, a bank of named cues. XSoundBankXact owns the cues it started: it plays plain and 3D
// cues, keeps a queue of delayed cues that start only while the bank is otherwise silent, updates
// 3D cues every frame against the system's listener and tells the completion listener about
// finished cues that carry a key. A bank whose file was missing is empty: its operations do nothing
// and answer false, -1 or 0. Game thread only.

#include "audio/XSoundTypes.h"
#include "core/TList.h"
#include "core/XString.h"
#include "core/XTimer.h"

#include <cstddef>

class XSoundEmitter;
class XSoundSystemXact;

namespace audio {
class AudioCue;
class AudioSoundBank;
}

class XSoundBank {
public:
    virtual ~XSoundBank() = default;
    virtual bool PlayCue(int cueIndex, XSoundKey key) = 0;
    virtual bool PlayCue3D(int cueIndex, XSoundEmitter* emitter, XSoundKey key) = 0;
    virtual bool QueueCue(int cueIndex, float delay, XSoundKey key) = 0;
    virtual bool QueueCue3D(int cueIndex, float delay, XSoundEmitter* emitter, XSoundKey key) = 0;
    virtual bool StopEmitterCues(XSoundEmitter* emitter) = 0;
    virtual bool StopAll() = 0;
    virtual void StopCue(int cueIndex) = 0;
    virtual bool IsPlaying() const = 0;
    virtual int GetCueCount() const = 0;
    // Copies the cue's name, cut to min(length, 255) characters and terminated; false for an
    // index outside the bank.
    virtual bool GetCueName(int index, char* buffer, size_t length) const = 0;
    virtual int GetCueIndex(const char* name) const = 0;
    virtual void Update() = 0;
    virtual void StopCuesByKey(XSoundKey key) = 0;
};

class XSoundBankXact : public XSoundBank {
public:
    // 'bank' may be null: the bank is then empty.
    XSoundBankXact(XSoundSystemXact* system, const char* name, audio::AudioSoundBank* bank);
    ~XSoundBankXact() override;
    XSoundBankXact(const XSoundBankXact&) = delete;
    XSoundBankXact& operator=(const XSoundBankXact&) = delete;

    bool PlayCue(int cueIndex, XSoundKey key) override;
    bool PlayCue3D(int cueIndex, XSoundEmitter* emitter, XSoundKey key) override;
    bool QueueCue(int cueIndex, float delay, XSoundKey key) override;
    bool QueueCue3D(int cueIndex, float delay, XSoundEmitter* emitter, XSoundKey key) override;
    bool StopEmitterCues(XSoundEmitter* emitter) override;
    bool StopAll() override;
    void StopCue(int cueIndex) override;
    bool IsPlaying() const override;
    int GetCueCount() const override;
    bool GetCueName(int index, char* buffer, size_t length) const override;
    int GetCueIndex(const char* name) const override;
    void Update() override;
    void StopCuesByKey(XSoundKey key) override;

    const char* GetName() const { return m_name.GetText(); }
    audio::AudioSoundBank* GetBank() const { return m_pBank; }
    int GetActiveCount() const { return m_active.GetCount(); }
    int GetQueuedCount() const { return m_queued.GetCount(); }

private:
    struct CueRecord {
        bool m_is3D = false;
        audio::AudioCue* m_pCue = nullptr;
        int m_cueIndex = -1;
        XSoundEmitter* m_pEmitter = nullptr;   // counted while the record lives
        XSoundKey m_key;
    };
    struct QueuedCue {
        bool m_is3D = false;
        int m_cueIndex = -1;
        float m_delay = 0.0f;
        XSoundEmitter* m_pEmitter = nullptr;   // counted while queued
        XSoundKey m_key;
        XTimer m_timer;
    };

    bool Enqueue(bool is3D, int cueIndex, float delay, XSoundEmitter* emitter, XSoundKey key);
    void DestroyRecord(CueRecord& record);
    void DrainFinished();

    XSoundSystemXact* m_pSystem;
    XString m_name;
    audio::AudioSoundBank* m_pBank;
    TList<CueRecord> m_active;
    TList<CueRecord> m_finished;
    TList<QueuedCue> m_queued;
};
