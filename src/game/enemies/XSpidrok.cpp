/*
 * Drives a web creature through a loop of idle, crawl and, by chance, a flip, with event-table
 * states that share one wait timer. Idle and crawl updates measure the offset from the anchor and
 * store it in m_webDistance, a squared distance that is compared with squared radii. The crawl
 * code picks a direction from that distance and m_webAngle, and the end of a crawl either flips or
 * idles again. m_flip must be set before the flip is played, since the choice of animation and the
 * later recoil both read it.
 */
#include "game/enemies/XSpidrok.h"

#include "anim/XAnimController.h"
#include "anim/XAnimSequence.h"
#include "core/XFrameHash.h"
#include "core/XRandom.h"
#include "objects/TTraitTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kHalfTurn = 3.14159265f;
constexpr float kQuarterTurn = 1.5707964f;

// Tells the end of a flip from the end of another sequence, such as a recoil played during it,
// which must not end the exposure. An event without a sequence counts as no flip.
bool IsFlipSequence(const XSceneEvent& event)
{
    const auto* sequence = static_cast<const XAnimSequence*>(event.argument);
    if (!sequence)
        return false;
    const char* name = sequence->GetSequenceName();
    return std::strcmp(name, "flip") == 0 || std::strcmp(name, "backflip") == 0;
}

} // namespace

QDV_EVENT_TABLE(XSpidrok, XCombatant,
    QDV_ON_STATE_MESSAGES(STATE_ANY_STATE,
        QDV_ON_MESSAGE(MESSAGE_SEQUENCE_INTERRUPT, &XSpidrok::OnSequenceInterrupt),
        QDV_ON_MESSAGE(MESSAGE_STATE_POPPED_TO, &XSpidrok::OnStatePoppedTo)),
    QDV_ON_STATE(STATE_IDLE, &XSpidrok::OnIdle),
    QDV_ON_STATE(STATE_EXPOSED, &XSpidrok::OnExposed),
    QDV_ON_STATE(STATE_WEBCRAWL, &XSpidrok::OnWebCrawl),
    QDV_ON_STATE(STATE_DEATH, &XSpidrok::OnDeathState))

XSpidrok::XSpidrok()
{
    SetTraitDefaults();
}

XSpidrok::~XSpidrok() = default;

const XTraitAttributeLink& XSpidrok::ClassTraits()
{
    using C = XSpidrok;
    static const TTraitTable traits{XCombatant::ClassTraits(),
        TDefaultTraitAttributes{"Spidrok.Exposure Speed", &C::m_exposureSpeed, 1.0f},
        TDefaultTraitAttributes{"Spidrok.Walk Speed", &C::m_walkSpeed, 1.0f},
        TDefaultTraitAttributes{"Spidrok.Exposure Chance", &C::m_exposureChance, 0.0f},
        TDefaultTraitAttributes{"Spidrok.Web Radius", &C::m_webRadius, 2.0f},
        TDefaultTraitAttributes{"Spidrok.Web Hysteresis Distance", &C::m_webHysteresis, 1.0f},
        TDefaultTraitAttributes{"Spidrok.Idle Wait.Minimum", &C::m_idleWaitMin, 1.0f},
        TDefaultTraitAttributes{"Spidrok.Idle Wait.Maximum", &C::m_idleWaitMax, 3.0f},
        TDefaultTraitAttributes{"Spidrok.Pause Wait.Minimum", &C::m_pauseWaitMin, 1.0f},
        TDefaultTraitAttributes{"Spidrok.Pause Wait.Maximum", &C::m_pauseWaitMax, 3.0f},
    };
    return traits.Link();
}

float XSpidrok::DrawUnit()
{
    return FastRandom::Random01();
}

// Maps one draw onto the range: 1 to 3 with a draw of 0.25 gives 1.5.
float XSpidrok::Wait(float minimum, float maximum)
{
    return minimum + (maximum - minimum) * DrawUnit();
}

void XSpidrok::Activate()
{
    XCombatant::Activate();
    // The anchor is taken here and not in Reset, so a reset spidrok keeps the web it was activated
    // on.
    m_anchor = GetPlacement();
    // A matrix without an inverse, such as one with zero scale, is replaced by the identity, and
    // offsets are then measured on world axes.
    if (!Mat4::Inverse(m_inverseAnchor, m_anchor.matrix))
        m_inverseAnchor = Mat4();
    m_webAngle = 0.0f;
    m_webDistance = 0.0f;
    m_outward = Vec3();
    // A spidrok placed in an area entered without a restart idles from the start too.
    SetState(STATE_IDLE, false);
}

void XSpidrok::Reset(bool keepVisibility)
{
    XCombatant::Reset(keepVisibility);
    SetVisible(true);
    SetState(STATE_IDLE, false);
}

void XSpidrok::AddFrameState(XFrameHasher& hasher) const
{
    XCombatant::AddFrameState(hasher);
    hasher.AddFloat(m_wait);
    hasher.AddFloat(m_webAngle);
    hasher.AddFloat(m_webDistance);
    hasher.AddBool(m_flip);
}

// ---- the web -------------------------------------------------------------------------------

void XSpidrok::GetWebPositions(Vec3& own, Vec3& centre) const
{
    centre = Vec3TransformCoord(m_anchor.matrix.GetTranslation(), m_inverseAnchor);
    // The inverse also divides by the anchor's scale, so the length of the world matrix's first
    // row multiplies it back in: at scale 2, a spot 3 units away becomes 1.5 and then 3 again.
    own = Vec3TransformCoord(GetPosition(), m_inverseAnchor) * GetWorldMatrix().GetRow(0).Length();
}

// Judges by the stored m_webDistance, not by the current position, so a caller that needs a fresh
// answer must update it first. With a radius of 2 the limit is 2.5, compared as 6.25.
bool XSpidrok::KeepOnWeb()
{
    const float limit = kStrayFactor * m_webRadius;
    if (m_webDistance < limit * limit)
        return false;
    SetTransform(m_anchor.matrix, false);
    return true;
}

void XSpidrok::UpdateWebPosition()
{
    Vec3 own;
    Vec3 centre;
    GetWebPositions(own, centre);
    const Vec3 d = own - centre;
    // Exactly at the centre there is no direction; the zero vector then gives acos(0), a quarter
    // turn, as the angle.
    m_outward = d.LengthSquared() > 0.0f ? d.Normalized() : Vec3();
    m_webAngle = std::acos(std::clamp(m_outward.x, -1.0f, 1.0f));
    // acos covers only 0 to a half turn, so the sign comes from y: an offset along +y gives -1.57
    // and one along -y gives 1.57. ChooseCrawlDirection relies on this sign.
    if (m_outward.y > 0.0f)
        m_webAngle = -m_webAngle;
    m_webDistance = d.LengthSquared();
    const float radius = m_webRadius;
    // After a snap back the angle and distance still describe the old spot, so no crawl is steered
    // from them here.
    if (KeepOnWeb())
        return;
    if (m_webDistance >= radius * radius) {
        // At the edge: steer back inward.
        ChooseCrawlDirection();
        // This also draws a new pause and starts the timer again, so reaching the edge prolongs
        // the crawl.
        StartCrawl();
    }
}

// Horizontal means an angle near 0 or a half turn, vertical one near a quarter turn to either
// side. With kAxisTolerance, about 20 degrees, the two zones do not overlap and diagonals lie in
// neither.
bool XSpidrok::IsNearAxis(bool horizontal, float tolerance) const
{
    const float a = m_webAngle;
    if (horizontal)
        return std::fabs(a) <= tolerance || std::fabs(std::fabs(a) - kHalfTurn) <= tolerance;
    return std::fabs(std::fabs(a) - kQuarterTurn) <= tolerance;
}

void XSpidrok::ChooseCrawlDirection()
{
    int candidates[4];
    int count = 0;
    const float inner = m_webRadius - m_webHysteresis;
    // Well inside the web all four directions are open; with radius 2 and hysteresis 1 that means
    // closer than 1.
    if (m_webDistance < inner * inner) {
        for (int c : {DIR_FORWARD, DIR_BACKWARD, DIR_STRAFE_LEFT, DIR_STRAFE_RIGHT})
            candidates[count++] = c;
    } else {
        const bool horizontal = IsNearAxis(true, kAxisTolerance);
        const bool vertical = IsNearAxis(false, kAxisTolerance);
        const int sideways = std::fabs(m_webAngle) > kQuarterTurn ? DIR_STRAFE_LEFT : DIR_STRAFE_RIGHT;
        const int along = m_webAngle > 0.0f ? DIR_BACKWARD : DIR_FORWARD;
        // Near one axis a single direction is offered, between the axes both are: angle 0.1 offers
        // a strafe right, 1.5 a backward crawl, 0.8 either. At least one of the two tests passes,
        // so count is not 0 in the modulo below.
        if (horizontal || !vertical)
            candidates[count++] = sideways;
        if (vertical || !horizontal)
            candidates[count++] = along;
    }
    m_directionClass = candidates[NextRandom() % uint32_t(count)];
}

void XSpidrok::StartCrawl()
{
    // The crawl sequences follow the order of the direction classes, shifted by 2, so the two
    // numberings must change together.
    XAnimArgs crawl(ANIM_CLASS_MOVE, ANIM_SEQ(m_directionClass + 2));
    crawl.SetBlend(GetEaseInTime(), true);
    crawl.m_speed = m_walkSpeed;
    crawl.m_speedJitter = 0.0f;
    PlayAnimationArgs(crawl);
    m_wait = Wait(m_pauseWaitMin, m_pauseWaitMax);
    m_waitTimer.Start();
}

void XSpidrok::PlayFlip()
{
    XAnimArgs flip(m_flip ? "flip" : "backflip");
    flip.m_speed = m_exposureSpeed;
    flip.m_speedJitter = 0.0f;
    PlayAnimationArgs(flip);
    // The flip is the one time it can be hurt.
    SetState(STATE_EXPOSED, true);
}

// ---- states --------------------------------------------------------------------------------

bool XSpidrok::OnIdle(XSceneEvent& event)
{
    if (event.message == MESSAGE_STATE_ENTER) {
        SetVisible(true);
        if (XAnimController* controller = GetAnimController())
            controller->StopAll();
        m_waitTimer.Start();
        // Drawn at the first update: an area's objects are reset while it loads, before the
        // run's seed, and a draw then would make two runs of one seed differ.
        m_wait = kWaitNotDrawn;
    } else if (event.message == MESSAGE_STATE_UPDATE) {
        Vec3 own;
        Vec3 centre;
        GetWebPositions(own, centre);
        // Only the distance is refreshed here. The crawl that follows reads it together with the
        // angle left by the last crawl update, or 0 after activation.
        m_webDistance = (centre - own).LengthSquared();
        KeepOnWeb();
        // Entered at game time 0, where a timer does not start: the wait counts from now.
        if (!m_waitTimer.IsRunning())
            m_waitTimer.Start();
        if (m_wait == kWaitNotDrawn)
            m_wait = Wait(m_idleWaitMin, m_idleWaitMax);
        if (m_waitTimer.IsExpired(m_wait))
            SetState(STATE_WEBCRAWL, false);
    } else if (event.message == MESSAGE_STATE_EXIT) {
        m_waitTimer.Reset();
    }
    return false;
}

bool XSpidrok::OnWebCrawl(XSceneEvent& event)
{
    if (event.message == MESSAGE_STATE_ENTER) {
        ChooseCrawlDirection();
        StartCrawl();
    } else if (event.message == MESSAGE_STATE_UPDATE) {
        if (!m_waitTimer.IsRunning() || !m_waitTimer.HasElapsed(m_wait)) {
            UpdateWebPosition();
            return false;
        }
        const float inner = m_webRadius - m_webHysteresis;
        // The distance test comes first, so a draw is spent only near the middle. The default
        // chance of 0 does not pass, because no draw lies below 0.
        if (m_webDistance < inner * inner && DrawUnit() < m_exposureChance) {
            m_waitTimer.Reset();
            // A forward crawl leads to the flip, a backward one to the backflip, and a sideways
            // one to either with even odds.
            m_flip = true;
            if (m_directionClass == DIR_BACKWARD)
                m_flip = false;
            else if ((m_directionClass == DIR_STRAFE_LEFT || m_directionClass == DIR_STRAFE_RIGHT) && DrawUnit() < 0.5f)
                m_flip = false;
            PlayFlip();
        } else {
            SetState(STATE_IDLE, false);
        }
    } else if (event.message == MESSAGE_STATE_EXIT) {
        m_waitTimer.Reset();
    }
    return false;
}

bool XSpidrok::OnExposed(XSceneEvent& event)
{
    if (event.message == MESSAGE_SEQUENCE_END && IsFlipSequence(event)) {
        SetState(STATE_IDLE, false);
        return true;
    }
    KeepOnWeb();
    return true;
}

bool XSpidrok::OnDeathState(XSceneEvent&)
{
    // Nothing of the combatant's or the actor's death handling runs for a spidrok.
    return true;
}

bool XSpidrok::TakeDamage(XAmmunitionBase* source, const XRayHit* hit, float amount)
{
    if (GetCurrentState() == STATE_EXPOSED) {
        const bool result = XCombatant::TakeDamage(source, hit, amount);
        XAnimArgs recoil(ANIM_CLASS_MOVE, ANIM_SEQ_RECOIL_STRONG);
        recoil.m_priority = 1;
        recoil.m_resume = true;
        // STATE_EXPOSED ends with the flip's own end, so the recoil asks for the interrupted flip
        // to resume, at a position that depends on which of the two was playing.
        recoil.m_resumePosition = m_flip ? 0.58f : 0.38f;
        PlayAnimationArgs(recoil);
        return result;
    }
    const XAnimController* controller = GetAnimController();
    const XAnimSequence* playing = controller ? controller->GetSequence() : nullptr;
    // Outside the exposed state a hit is only shown: the amount is ignored and the result is
    // false.
    if (playing && std::strcmp(playing->GetSequenceName(), "flip") != 0) {
        XAnimArgs recoil(ANIM_CLASS_MOVE, ANIM_SEQ_RECOIL_WEAK);
        recoil.m_priority = 1;
        recoil.m_resume = true;
        recoil.m_resumePosition = -1.0f;
        PlayAnimationArgs(recoil);
    }
    return false;
}
