#pragma once
// XSpidrok, a creature that lives on a web: a disc around where it was activated. It idles,
// crawls a short way forward, back or to a side of its web frame, and at the end of a crawl
// near the middle may expose itself with a flip. Only while exposed can it be hurt; any other
// hit makes it recoil. Its animations move it; its code picks the direction and snaps it back
// to its anchor when it strays past 1.25 times the web's radius.
//
// A flip puts it into STATE_EXPOSED for as long as it plays; at its end the spidrok idles
// again. Game thread only.

#include "game/actors/XCombatant.h"

class XSpidrok : public XCombatant {
    QDV_DECLARE_TYPE(XSpidrok, TypeId::XSpidrok)
    QDV_DECLARE_EVENT_TABLE()

public:
    static constexpr float kAxisTolerance = 0.35f;
    static constexpr float kStrayFactor = 1.25f;
    // The idle wait before its first update in the state.
    static constexpr float kWaitNotDrawn = -1.0f;

    XSpidrok();
    ~XSpidrok() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    void Activate() override;
    void Reset(bool keepVisibility = false) override;
    bool IsInView() const override { return !IsDead(); }
    bool TakeDamage(XAmmunitionBase* source, const XRayHit* hit, float amount) override;
    void AddFrameState(XFrameHasher& hasher) const override;

    // the web
    void GetWebPositions(Vec3& own, Vec3& centre) const;
    void UpdateWebPosition();
    // Puts it back to its anchor when it lies 1.25 x the radius or farther out; true then.
    bool KeepOnWeb();
    bool IsNearAxis(bool horizontal, float tolerance) const;
    void ChooseCrawlDirection();
    void StartCrawl();
    void PlayFlip();
    float GetWebAngle() const { return m_webAngle; }
    float GetWebDistanceSq() const { return m_webDistance; }
    void SetWebAngle(float angle) { m_webAngle = angle; }
    void SetWebDistanceSq(float distanceSq) { m_webDistance = distanceSq; }
    bool IsFlip() const { return m_flip; }
    const XPlacement& GetAnchor() const { return m_anchor; }

protected:
    // The fast random draw in [0, 1) of the waits and the exposure chance.
    virtual float DrawUnit();

private:
    bool OnIdle(XSceneEvent& event);
    bool OnExposed(XSceneEvent& event);
    bool OnWebCrawl(XSceneEvent& event);
    bool OnDeathState(XSceneEvent& event);
    float Wait(float minimum, float maximum);

    XTraitFloat m_exposureSpeed;
    XTraitFloat m_walkSpeed;
    XTraitFloat m_exposureChance;
    XTraitFloat m_webRadius;
    XTraitFloat m_webHysteresis;
    XTraitFloat m_idleWaitMin;
    XTraitFloat m_idleWaitMax;
    XTraitFloat m_pauseWaitMin;
    XTraitFloat m_pauseWaitMax;

    XPlacement m_anchor;
    Mat4 m_inverseAnchor;
    XTimer m_waitTimer;
    float m_wait = 0.0f;
    float m_webAngle = 0.0f;
    float m_webDistance = 0.0f;
    bool m_flip = false;
    Vec3 m_outward;
};
