#pragma once
// XGameRules, what decides when a level is over and how it ends: one object of the mode being
// played, owned by the game manager, which calls Update every frame, Start at the end of its
// level start and EndLevel when the level is to close. Single player and the attack modes act
// only while playing; the deathmatch only on the host. Once the party's level-over flag holds
// an outcome, no second outcome is taken. Game thread only.

#include "core/XTimer.h"

#include <cstdint>

class XGameMgr;

class XGameRules {
public:
    explicit XGameRules(XGameMgr& mgr) : m_mgr(mgr) {}
    virtual ~XGameRules() = default;
    XGameRules(const XGameRules&) = delete;
    XGameRules& operator=(const XGameRules&) = delete;

    virtual void Update(float frameStep) = 0;
    virtual void Start() = 0;
    virtual void EndLevel() {}

protected:
    // The end sequence of single player and the attack modes, ending on the screen named.
    void RunEndSequence(const char* screen);
    // The player's control disabled unless it already is.
    void DisableControl();
    // Every living member of the party but the local player to STATE_COMBAT_OVER.
    void EndCombat();
    XGameMgr& m_mgr;
};

class XSingleplayerRules : public XGameRules {
public:
    static constexpr int kTenSecondCue = 50;
    static constexpr int kThreeSecondCue = 51;
    static constexpr int kHudEventScript = 17;
    static constexpr int kTimeOutArgument = 43;
    static constexpr int kTimeWarningArgument = 44;
    static constexpr int kFreezeOverArgument = 73;

    explicit XSingleplayerRules(XGameMgr& mgr) : XGameRules(mgr) {}
    void Update(float frameStep) override;
    void Start() override;
    void EndLevel() override { RunEndSequence("ResultsHud"); }

    // The countdown cues may play again.
    void RearmCountdownCues()
    {
        m_bThreeSecondCue = false;
        m_bTenSecondCue = false;
    }
    float GetEndDelay() const { return m_fEndDelay; }
    XTimer& GetEndTimer() { return m_endTimer; }

private:
    void CheckTime();

    XTimer m_endTimer;
    bool m_bThreeSecondCue = false;
    bool m_bTenSecondCue = false;
    bool m_bTimeWarning = false;
    float m_fEndDelay = 5.0f;
};

class XDeathmatchRules : public XGameRules {
public:
    static constexpr float kRoundResetDelay = 10.0f;

    explicit XDeathmatchRules(XGameMgr& mgr) : XGameRules(mgr) {}
    void Update(float frameStep) override;
    void Start() override;

private:
    XTimer m_roundTimer;
};

class XAttackRules : public XGameRules {
public:
    explicit XAttackRules(XGameMgr& mgr) : XGameRules(mgr) {}
    void Start() override;
    void EndLevel() override { RunEndSequence("AttackResultsHud"); }
    bool IsGoalReached() const { return m_bGoalReached; }

protected:
    // The common update with this kind's goal.
    // 'done' of 'total' are the kind's own counters, traced when the goal is reached.
    void UpdateWithGoal(bool goalMet, uint32_t done, uint32_t total);

    bool m_bGoalReached = false;
    XTimer m_endTimer;
};

class XAttackScabRules : public XAttackRules {
public:
    using XAttackRules::XAttackRules;
    void Update(float frameStep) override;
};

class XAttackEssenceRules : public XAttackRules {
public:
    using XAttackRules::XAttackRules;
    void Update(float frameStep) override;
};

class XAttackBrainRules : public XAttackRules {
public:
    using XAttackRules::XAttackRules;
    void Update(float frameStep) override;
};
