#pragma once
// What the world's objects ask of the game's sound front end, which implements it (the front end
// sits above the scene). Reached through g_pSceneSound while the front end lives; null before
// and after, when objects simply have nothing to stop.

#include "objects/XObjectHandle.h"

class XSoundEmitter;

class XSceneSound {
public:
    // Stops every cue playing on the emitter, in every bank; true when any stopped.
    virtual bool StopEmitterCues(XSoundEmitter* emitter) = 0;
    // Ends every cue that carries the key, telling its owner.
    virtual void StopCuesByKey(XObjectHandle key) = 0;
    // Plays the bank's cue of that name on the emitter; false when the bank has no such cue or
    // it did not start.
    virtual bool PlayEmitterCue(int bank, const char* cueName, XSoundEmitter* emitter) = 0;

protected:
    ~XSceneSound() = default;
};
