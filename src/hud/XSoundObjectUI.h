#pragma once
// XSoundObjectUI, a sound of a menu screen or a HUD: it plays a named cue of a named bank when
// asked (or when it activates), holding the music or the effects paused meanwhile. It is the
// key of the cues it starts; when one ends, a menu's current screen hears of it, else the HUDs
// get the end-of-media event. Idle -> pending -> playing -> idle. Game thread only.

#include "audio/XCueHandle.h"
#include "audio/XGameSound.h"
#include "hud/XMenuObject.h"

class XSoundObjectUI : public XMenuObject, public XCueOwner {
    QDV_DECLARE_TYPE(XSoundObjectUI, TypeId::XSoundObjectUI)

public:
    XSoundObjectUI();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    // Asks for a play on the next update; needs both names.
    void Play();

    void Activate() override;
    void Deactivate() override;
    void DoUpdate() override;
    void OnOwnCueFinished(int cueIndex) override;

    const XCueHandle& GetCueHandle() const { return m_cueHandle; }
    bool IsPlayPending() const { return m_playPending; }

private:
    XTraitString m_cueName;
    XTraitString m_bankName;
    XTraitbool m_playOnLoad;
    XTraitbool m_pauseMusic;
    XTraitbool m_pauseSFX;

    XCueHandle m_cueHandle;
    bool m_playPending = false;
};
