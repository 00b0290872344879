// The spidrok: put back when it strays, the crawl directions at the web's edge, the exposure
// chance and which flip plays, and damage only while exposed.

#include "game/actors/ActorTestSupport.h"

#include "anim/XAnimSequence.h"
#include "game/enemies/XSpidrok.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// Builds a pure translation, so an actor placed with it has no rotation and the tests can reason
// in plain coordinates.
Mat4 At(const Vec3& position)
{
    Mat4 m;
    m.MakeTranslation(position);
    return m;
}

class ScriptedSpidrok : public XSpidrok {
public:
    // Handed out front to back by DrawUnit. Once the queue is empty a draw gives 0 instead of
    // failing, so a test that scripts nothing still gets repeatable waits and rolls.
    std::deque<float> draws;
    // Writes the protected direction directly. It has to come after the crawl state is entered, so
    // that it overwrites whatever the entry left there.
    void SetDirection(int direction) { m_directionClass = direction; }

protected:
    float DrawUnit() override
    {
        if (draws.empty())
            return 0.0f;
        const float u = draws.front();
        draws.pop_front();
        return u;
    }
};

class SpidrokWeb : public ::testing::Test {
protected:
    SpidrokWeb()
    {
        spidrok.Reset();
        // This position is the web's centre for the tests below: distances are measured from x =
        // 10, and a strayed spidrok is expected back there.
        spidrok.SetTransform(At(Vec3(10.0f, 0.0f, 5.0f)), false);
        spidrok.Activate();
        spidrok.Reset();
    }
    void Update() { spidrok.SendEventNow(MESSAGE_STATE_UPDATE, nullptr); }
    // Enters a crawl in 'direction' and runs it to its end (the crawl waits 1 s: draws of 0).
    void CrawlToTheEnd(int direction)
    {
        spidrok.SetState(STATE_WEBCRAWL, false);
        spidrok.SetDirection(direction);
        // 1.5 s is more than the 1 s wait, so the single update that follows finds the crawl
        // finished.
        fixture.Advance(1.5f);
        Update();
    }

    // Declared before the spidrok, so it is constructed first and destroyed last, and the actor
    // lives wholly within it.
    ActorFixture fixture;
    ScriptedSpidrok spidrok;
};

// Activated with its area, at game time 0, where a timer started counts as not started; never
// reset, as an area entered without a restart is not.
TEST(SpidrokActivation, APlacedSpidrokNeverResetIdlesAndThenCrawls)
{
    ActorFixture fixture;
    fixture.clocks.m_fGameTime = 0.0f;
    ScriptedSpidrok spidrok;
    spidrok.SetTransform(At(Vec3(10.0f, 0.0f, 5.0f)), false);
    spidrok.Activate();
    EXPECT_EQ(spidrok.GetCurrentState(), STATE_IDLE);
    // Time has to leave 0 before the update, or the timer which that update starts would still
    // read as not started.
    fixture.Advance(ActorFixture::kStep);
    spidrok.SendEventNow(MESSAGE_STATE_UPDATE, nullptr);   // the wait of 1 s (draws of 0) starts
    EXPECT_EQ(spidrok.GetCurrentState(), STATE_IDLE);
    fixture.Advance(1.5f);
    spidrok.SendEventNow(MESSAGE_STATE_UPDATE, nullptr);
    EXPECT_EQ(spidrok.GetCurrentState(), STATE_WEBCRAWL);
}

TEST_F(SpidrokWeb, PushedPastOneAndAQuarterRadiiItIsPutBackOnItsAnchor)
{
    // The two positions bracket the limit. With a radius of 2 it is 1.25 * 2 = 2.5: 11.9 is 1.9
    // out and stays, 12.6 is 2.6 out and goes back.
    spidrok.SetTransform(At(Vec3(11.9f, 0.0f, 5.0f)), false);
    Update();
    EXPECT_FLOAT_EQ(spidrok.GetPosition().x, 11.9f) << "1.9 from the centre stays";
    spidrok.SetTransform(At(Vec3(12.6f, 0.0f, 5.0f)), false);
    Update();
    EXPECT_FLOAT_EQ(spidrok.GetPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(spidrok.GetPosition().y, 0.0f);
}

TEST_F(SpidrokWeb, AtTheEdgeOnlyTheDirectionsBackInwardAreCandidates)
{
    struct Case {
        float angle;
        int expected;
    } const cases[] = {
        {0.0f, XActorObject::DIR_STRAFE_RIGHT},
        {3.0f, XActorObject::DIR_STRAFE_LEFT},
        {1.5707964f, XActorObject::DIR_BACKWARD},
        {-1.5707964f, XActorObject::DIR_FORWARD},
    };
    for (const Case& c : cases) {
        // The setter takes the squared distance, so 1.5 is passed as 2.25.
        spidrok.SetWebDistanceSq(1.5f * 1.5f);   // inside the edge band (1 to 2)
        spidrok.SetWebAngle(c.angle);
        // Chosen four times running, so the direction left by one choice cannot lead the next to a
        // different answer.
        for (int draw = 0; draw < 4; ++draw) {
            spidrok.ChooseCrawlDirection();
            EXPECT_EQ(spidrok.GetDirectionClass(), c.expected) << c.angle;
        }
    }
}

TEST_F(SpidrokWeb, WithChance0ItNeverFlipsWith1ItFlipsAtEveryCrawlsEnd)
{
    // No draws are queued, so any draw made is 0. With chance 0 that must not count as a hit, with
    // chance 1 it must.
    ASSERT_TRUE(spidrok.SetTraitText("Spidrok.Exposure Chance", "0"));
    CrawlToTheEnd(XActorObject::DIR_FORWARD);
    EXPECT_EQ(spidrok.GetCurrentState(), STATE_IDLE);

    ASSERT_TRUE(spidrok.SetTraitText("Spidrok.Exposure Chance", "1"));
    CrawlToTheEnd(XActorObject::DIR_FORWARD);
    EXPECT_EQ(spidrok.GetCurrentState(), STATE_EXPOSED);
    EXPECT_TRUE(spidrok.IsFlip()) << "forward always flips";
    XAnimSequence flip;
    flip.SetSequenceName("flip");
    // The end of the sequence named "flip" is what takes the spidrok from exposed back to idle,
    // ready for the next crawl.
    spidrok.SendEventNow(MESSAGE_SEQUENCE_END, nullptr, &flip);
    EXPECT_EQ(spidrok.GetCurrentState(), STATE_IDLE);

    CrawlToTheEnd(XActorObject::DIR_BACKWARD);
    EXPECT_EQ(spidrok.GetCurrentState(), STATE_EXPOSED);
    EXPECT_FALSE(spidrok.IsFlip()) << "back always backflips";
}

TEST_F(SpidrokWeb, OnlyAnExposedSpidrokIsHurt)
{
    spidrok.SetHealth(50.0f);
    TestShot shot;
    shot.damage = 10.0f;
    EXPECT_FALSE(spidrok.TakeDamage(&shot, nullptr, 10.0f));
    EXPECT_FLOAT_EQ(spidrok.GetHealth(), 50.0f);
    ASSERT_TRUE(spidrok.SetTraitText("Spidrok.Exposure Chance", "1"));
    CrawlToTheEnd(XActorObject::DIR_FORWARD);
    ASSERT_EQ(spidrok.GetCurrentState(), STATE_EXPOSED);
    spidrok.TakeDamage(&shot, nullptr, 10.0f);
    // Only a drop is required, not exactly 40, so the test does not fix how the damage is scaled.
    EXPECT_LT(spidrok.GetHealth(), 50.0f);
    EXPECT_TRUE(spidrok.IsInView());
}

} // namespace
