#pragma once
// XSoundObjectGame, a sound placed in a level: it plays a named cue of a named bank, plain or in 3D
// on its own emitter, once or again and again after random pauses, and can hold the music paused
// while it plays. It is the key of the cues it starts, so the game sound front end tells it when
// one ends. Idle -> pending (waiting out its random pause) -> playing -> idle, or pending again
// when it repeats. Game thread only.

#include "audio/XCueHandle.h"
#include "audio/XGameSound.h"
#include "core/XTimer.h"
#include "objects/TTrait.h"
#include "scene/XPlacedObjectSound.h"

class XSoundObjectGame : public XPlacedObjectSound, public XCueOwner {
    QDV_DECLARE_TYPE(XSoundObjectGame, TypeId::XSoundObjectGame)

public:
    XSoundObjectGame();
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    // The script functions PlayObjectSound and StopObjectSound. Play needs both names.
    void Play();
    void Stop();

    void Activate() override;
    void Deactivate() override;
    void PostUpdate() override;
    bool SetVisible(bool visible) override;
    void StopSound() override { Stop(); }
    void OnOwnCueFinished(int cueIndex) override;

    const XCueHandle& GetCueHandle() const { return m_cueHandle; }
    bool IsPlayPending() const { return m_playPending; }
    float GetNextPause() const { return m_nextPause; }

private:
    // With random playback and Min <= Max: starts the pause timer and draws the next pause.
    void SchedulePause();

    XTraitString m_cueName;
    XTraitString m_bankName;
    XTraitbool m_playOnLoad;
    XTraitbool m_pauseMusic;
    XTraitbool m_is3D;
    XTraitbool m_randomizePlayback;
    XTraitFloat m_randomTimeMin;
    XTraitFloat m_randomTimeMax;

    XCueHandle m_cueHandle;
    bool m_playPending = false;
    // Set by Play, cleared by Stop: a cue that ends after the object was stopped does not
    // start the next round of random playback.
    bool m_repeats = false;
    XRealTimer m_randomTimer;
    float m_nextPause = 0.0f;
};
