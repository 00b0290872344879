#pragma once
// XPlayerProfile, the local player's view of its profile block: the option values it applies
// (hand, control set, look and field-of-view settings, vibration, scroll and hand swap) and the
// block's three asynchronous save and load steps. The profile block lives with the game flow,
// above the actors, and implements this; the player holds it, not owned. Game thread only.

#include <cstdint>

class XPlayerProfile {
public:
    static constexpr int kStepCount = 3;
    // The name of a player who has not named a profile, and of the one who joins a session so.
    static constexpr const char* kDefaultName = "Player 1";
    static constexpr const char* kDefaultJoinerName = "Player 2";

    virtual const char* GetProfileName() const = 0;
    // 1 for the left hand.
    virtual int GetHandPreference() const = 0;
    virtual int GetControlSetId() const = 0;
    // A percentage 0..100.
    virtual uint32_t GetLookSensitivity() const = 0;
    // Whole degrees.
    virtual uint32_t GetFieldOfView() const = 0;
    virtual bool IsVibrationOn() const = 0;
    virtual bool IsScrollOn() const = 0;
    virtual bool IsHandSwap() const = 0;

    // Starts step 0..2 of a save (or a load); false when it cannot start.
    virtual bool StartStep(bool save, int step) = 0;
    // Whether the step last started has completed; a load step reads its part as it does.
    virtual bool IsStepComplete() = 0;

    // Starts writing the settings; false when it cannot start (a profile that keeps none).
    virtual bool StartSettingsSave() { return false; }
    // Whether the settings write last started is over.
    virtual bool IsSettingsSaveComplete() { return true; }
    // The stored control assignment over the control set just loaded: a set of the player's
    // own binds what the scheme's set does not say.
    virtual void ApplyStoredControls() {}

protected:
    ~XPlayerProfile() = default;
};
