#pragma once
// XPlacedObjectSound, the placed object that sounds come from: it owns a counted sound emitter
// that follows the object (position, front and top, written every post-update), stops
// the cues playing on it when it deactivates or goes, and can ask to be deleted when its sound
// ends. Game thread only.

#include "core/XVector.h"
#include "scene/XPlacedObject.h"

class XSoundEmitter;

class XPlacedObjectSound : public XPlacedObject {
    QDV_DECLARE_TYPE(XPlacedObjectSound, TypeId::XPlacedObjectSound)

public:
    XPlacedObjectSound();
    ~XPlacedObjectSound() override;

    XSoundEmitter* GetSoundEmitter() const { return m_pEmitter; }
    // Plays the bank's cue on this object's emitter (brought to where the object is first), so
    // it is heard where the object goes; false without the game's sound or the cue.
    bool PlayCueOnEmitter(int bank, const char* cue);
    // Stops what the object plays; subclasses that play cues of their own override it.
    virtual void StopSound() {}
    bool DeletesWhenSoundEnds() const { return m_deleteWhenSoundEnds; }
    void SetDeleteWhenSoundEnds(bool deletes) { m_deleteWhenSoundEnds = deletes; }

    void Deactivate() override;
    void PostUpdate() override;

protected:
    // The emitter takes the object's place and motion: position, velocity, forward and up.
    void UpdateEmitter();

private:
    XSoundEmitter* m_pEmitter = nullptr;   // one counted reference held
    bool m_deleteWhenSoundEnds = false;
};
