// Animation controllers: the replay, queue and idle rules, finished sequences holding their
// last frame, blended cycles, priorities with resumption, jitter, masks, messages at their
// times and the bone positions that result.
#include "AnimTestRig.h"

#include "anim/XAnimControl.h"
#include "anim/XAnimController.h"
#include "anim/XAnimControllerComplex.h"
#include "core/XRandom.h"
#include "platform/anim/AnimControl.h"
#include "platform/anim/AnimTrackMask.h"

#include <cmath>

using namespace anim_test;

namespace {

// Puts a simple and a complex controller over the same mesh and owner, so a test can ask both for
// the same thing and compare. Each test gets a fresh fixture, so flags and messages set on a
// sequence do not reach the next test.
class XAnimControllerTest : public AnimTest {
protected:
    // The mesh builds its skeleton before m_owner exists, so the two can only be joined here, once
    // all members are constructed.
    void SetUp() override { m_mesh.m_skeleton->AttachOwner(&m_owner); }

    // One frame: the clocks move on, the controller updates, the pose is built and the owner
    // handles its events.
    void Frame(XAnimController& controller, float seconds)
    {
        // The order matters: the update needs the new time step, the pose needs the clocks that
        // the update has moved, and the queued events must reach the recorder before the test
        // looks at it.
        Advance(seconds);
        controller.Update();
        m_mesh.m_skeleton->UpdateWorldPose(false, true);
        Deliver(m_owner.recorder);
    }
    // Takes the rig's bone index: 0 is the root and 5 is Head 3P, which rests at z = 5 because
    // bones 1 to 5 each add one unit.
    Vec3 Bone(int bone) const { return m_mesh.m_skeleton->GetBonePosition(bone); }

    // Mesh and owner stand before the controllers that take their addresses. Members are destroyed
    // in reverse, so the controllers go first.
    TestMesh m_mesh{MakeFigureFile()};
    TestOwner m_owner;
    XAnimController m_simple{&m_mesh, &m_owner};
    XAnimControllerComplex m_complex{&m_mesh, &m_owner};
};

// Asks by class and kind instead of by name. The difference counts in the complex controller,
// where a named request stops everything while a request by kind can keep a running control.
XAnimArgs ByKind(ANIM_CLASS animClass, ANIM_SEQ seq)
{
    return XAnimArgs(animClass, seq);
}

// Plays Walk twice per case and compares control pointers to see whether the second request reused
// the first control or made another.
TEST_F(XAnimControllerTest, ReplayingARunningSequenceKeepsItsControlOnlyWhenNothingStopsIt)
{
    XAnimArgs keepOthers("Walk");
    keepOthers.m_stopOthers = false;
    XAnimArgs blended("Walk");
    blended.SetBlend(0.2f, true);
    const struct {
        bool complex;
        XAnimArgs request;
        bool keeps;
        const char* what;
    } cases[] = {
        {false, XAnimArgs("Walk"), false, "simple, stop others: everything stops first"},
        {false, keepOthers, true, "simple without stop others"},
        {false, blended, false, "simple with a blend: the running control fades and is replaced"},
        {true, ByKind(ANIM_CLASS_MOVE, ANIM_SEQ_WALKM), true, "complex request by kind"},
        {true, XAnimArgs("Walk"), false, "complex named request stops everything"},
    };
    for (const auto& c : cases) {
        XAnimController& controller = c.complex ? static_cast<XAnimController&>(m_complex) : m_simple;
        ASSERT_TRUE(controller.Play(c.request)) << c.what;
        // Moves Walk to 0.25 s of its 1 s cycle, so a kept control (clock 0.25) can be told from a
        // restarted one (clock 0).
        Frame(controller, 0.25f);
        XAnimControl* before = controller.FindControlByName("Walk");
        ASSERT_NE(before, nullptr);
        XAnimArgs again = c.request;
        // A changed speed shows that the second request takes effect even where the control is
        // kept.
        again.m_speed = 2.0f;
        ASSERT_TRUE(controller.Play(again)) << c.what;
        // In the blended case the old Walk may still be fading here, so the lookup has to give the
        // replacement for the speed check to hold.
        XAnimControl* after = controller.FindControlByName("Walk");
        EXPECT_EQ(after == before, c.keeps) << c.what;
        EXPECT_FLOAT_EQ(after->GetSpeed(), 2.0f) << c.what << ": the request applies again";
        if (c.keeps) {
            EXPECT_FLOAT_EQ(after->GetClock(), 0.25f) << c.what << ": no restart";
        }
        // Empties the controller so that the next case starts with nothing running.
        controller.StopAll();
        EXPECT_EQ(controller.GetSequence(), nullptr);
    }
}

TEST_F(XAnimControllerTest, QueuedRequestsWaitForRunningAnimationsAndStartAtOnceOtherwise)
{
    // The casts give both list elements one type; a braced list of two different pointer types
    // would not compile in a range for.
    for (XAnimController* controller : {static_cast<XAnimController*>(&m_simple), static_cast<XAnimController*>(&m_complex)}) {
        XAnimArgs queued("Idle");
        queued.m_queue = true;
        ASSERT_TRUE(controller->Play(queued));
        EXPECT_EQ(controller->GetControlCount(), 1) << "nothing ran: it starts now";
        EXPECT_EQ(controller->GetQueueCount(), 0);
        controller->StopAll();

        // Wave plays once for 0.5 s, which gives the queued Walk something finite to wait for.
        ASSERT_TRUE(controller->PlayByName("Wave"));
        XAnimArgs walk("Walk");
        walk.m_queue = true;
        ASSERT_TRUE(controller->Play(walk));
        EXPECT_EQ(controller->GetQueueCount(), 1);
        EXPECT_EQ(controller->FindControlByName("Walk"), nullptr);
        // Wave reaches 0.3 s here; the next 0.3 s carries it past its 0.5 s end.
        Frame(*controller, 0.3f);
        Frame(*controller, 0.3f);   // Wave completes here
        // Completion and handover are separate updates: the frame that finishes Wave does not yet
        // start Walk.
        EXPECT_EQ(controller->FindControlByName("Walk"), nullptr);
        Frame(*controller, 0.1f);   // and is retired for the waiting request
        EXPECT_EQ(controller->FindControlByName("Wave"), nullptr);
        ASSERT_NE(controller->FindControlByName("Walk"), nullptr);
        // Index 0 of the emptied queue must read as no request.
        EXPECT_FALSE(controller->GetQueued(0));
        controller->StopAll();
    }
}

TEST_F(XAnimControllerTest, ASequenceWithTheIdleFlagQueuesTheIdleWhichStartsWhenItFades)
{
    m_mesh.Sequence("Wave")->SetFlags(XAnimSequence::kFlagQueueIdle);
    ASSERT_TRUE(m_simple.PlayByName("Wave"));
    // The idle is queued by the Play call itself, before any frame has run.
    ASSERT_EQ(m_simple.GetQueueCount(), 1);
    // Refers to the queued request itself, so it is read before the frames below start the idle
    // and take it from the queue.
    const XAnimArgs& idle = *m_simple.GetQueued(0);
    EXPECT_EQ(idle.m_id.m_class, ANIM_CLASS_MOVE);
    EXPECT_EQ(idle.m_id.m_seq, ANIM_SEQ_IDLE);
    EXPECT_TRUE(idle.m_queue);
    EXPECT_FLOAT_EQ(idle.m_blendTime, 0.1f);
    // Lands exactly on Wave's 0.5 s end; the idle only starts in the update after it.
    Frame(m_simple, 0.5f);
    EXPECT_EQ(m_simple.FindControlByName("Idle"), nullptr);
    Frame(m_simple, 0.1f);
    // The finished Wave fades over the idle's blend time while the idle comes in.
    ASSERT_NE(m_simple.FindControlByName("Idle"), nullptr);
    ASSERT_NE(m_simple.FindControlByName("Wave"), nullptr);
    EXPECT_TRUE(m_simple.FindControlByName("Wave")->IsFading());
    // The incoming Idle is the current sequence even though the fading Wave still has a control.
    EXPECT_EQ(m_simple.GetSequence(), m_mesh.Sequence("Idle"));
    // Four frames add 0.4 s, well beyond the 0.1 s fade, so the check does not depend on the exact
    // frame in which Wave is dropped.
    for (int i = 0; i < 4; ++i)
        Frame(m_simple, 0.1f);
    EXPECT_EQ(m_simple.FindControlByName("Wave"), nullptr) << "gone once its fade ended";

    // The complex controller queues it too.
    ASSERT_TRUE(m_complex.PlayByName("Wave"));
    EXPECT_EQ(m_complex.GetQueueCount(), 1);
}

TEST_F(XAnimControllerTest, AFiniteSequenceFreezesOnItsLastFrameUnlessItsFlagRemovesIt)
{
    ASSERT_TRUE(m_complex.PlayByName("Wave"));
    // The last two times lie beyond the 0.5 s duration and test the held frame.
    const float times[] = {0.125f, 0.25f, 0.375f, 0.5f, 0.75f, 2.0f};
    for (float t : times) {
        // The list holds points in time, not steps: from 0.5 to 0.75 the frame is 0.25 s long.
        Frame(m_complex, t - m_clocks.m_fGameTime);
        // Head 3P moves y from 0 to 1 in 0.5 s: 0.125 s gives 0.25, while 0.75 s would give 1.5
        // and is held at 1.
        const float expected = std::fmin(t / 0.5f, 1.0f);
        EXPECT_NEAR(Bone(5).y, expected, 1e-5f) << t;
    }
    ASSERT_NE(m_complex.FindControlByName("Wave"), nullptr);
    EXPECT_TRUE(m_complex.FindControlByName("Wave")->IsFinished());
    EXPECT_FLOAT_EQ(m_complex.GetProgress(), 1.0f);
    m_complex.StopAll();

    m_mesh.Sequence("Wave")->SetFlags(XAnimSequence::kFlagRemoveWhenDone);
    ASSERT_TRUE(m_complex.PlayByName("Wave"));
    // This frame finishes Wave and the following one removes it, so two frames are needed before
    // the count is zero.
    Frame(m_complex, 0.5f);
    Frame(m_complex, 0.1f);
    EXPECT_EQ(m_complex.GetControlCount(), 0);
    // With no control left the head returns to its rest offset, whose y is 0.
    EXPECT_NEAR(Bone(5).y, 0.0f, 1e-6f) << "back at rest";
}

TEST_F(XAnimControllerTest, BonePositionsFollowTheWalkCycleAtKnownTimes)
{
    ASSERT_TRUE(m_complex.Play(ByKind(ANIM_CLASS_MOVE, ANIM_SEQ_WALKM)));
    const struct {
        float step;
        // Walk moves the root x from 0 to 1 in one second, so x equals the clock. The fourth step
        // runs from 0.75 to 1.25 and wraps to 0.25; the fifth adds 0.125.
        float rootX;
    } frames[] = {{0.25f, 0.25f}, {0.25f, 0.5f}, {0.25f, 0.75f}, {0.5f, 0.25f}, {0.125f, 0.375f}};
    for (const auto& f : frames) {
        Frame(m_complex, f.step);
        EXPECT_NEAR(Bone(0).x, f.rootX, 1e-5f) << m_clocks.m_fGameTime;
        EXPECT_NEAR(Bone(5).x, f.rootX, 1e-5f) << "children move with the root";
        // The walk only moves the root in x, so the head keeps its rest height of five one-unit
        // offsets.
        EXPECT_NEAR(Bone(5).z, 5.0f, 1e-5f);
    }
    EXPECT_TRUE(m_complex.IsPlayingNonIdle());
    // The simple controller has played nothing, and what the complex one plays on the shared mesh
    // must not show in it.
    EXPECT_FALSE(m_simple.IsPlayingNonIdle());
}

TEST_F(XAnimControllerTest, RootMotionMovesAMoveableOwner)
{
    // The owner is not moveable by default, so root motion has to be switched on for this test.
    m_owner.moveable = true;
    ASSERT_TRUE(m_complex.Play(ByKind(ANIM_CLASS_MOVE, ANIM_SEQ_WALKM)));
    // A quarter cycle a frame, two units a cycle along -Y.
    Frame(m_complex, 0.25f);
    EXPECT_NEAR(m_owner.world.GetTranslation().y, -0.5f, 1e-5f);
    Frame(m_complex, 0.25f);
    EXPECT_NEAR(m_owner.world.GetTranslation().y, -1.0f, 1e-5f);
    // The animation keeps running, but the owner must stay at -1 instead of going on to -1.5.
    m_owner.moveable = false;
    Frame(m_complex, 0.25f);
    EXPECT_NEAR(m_owner.world.GetTranslation().y, -1.0f, 1e-5f);
}

// The shared cycle length is the weighted mean of both durations: 1 x 0.5 + 2 x 0.5 = 1.5 s. Walk
// therefore runs at 1 / 1.5 = 0.667 and Run at 2 / 1.5 = 1.333, which keeps them in step.
TEST_F(XAnimControllerTest, ABlendOfCyclesOfOneAndTwoSecondsRunsBothInOneAndAHalf)
{
    XAnimArgs request(ANIM_CLASS_MOVE, ANIM_SEQ_WALKM);
    request.m_blendId = XAnimId("Run");
    request.m_blendWeight = 0.5f;
    ASSERT_TRUE(m_complex.Play(request));
    // One blended request makes two controls, one for each sequence.
    ASSERT_EQ(m_complex.GetControlCount(), 2);
    EXPECT_TRUE(m_complex.HasBlendSequence());
    EXPECT_EQ(m_complex.GetBlendSequence(), m_mesh.Sequence("Run"));
    XAnimControl* walk = m_complex.FindControlByName("Walk");
    XAnimControl* run = m_complex.FindControlByName("Run");
    EXPECT_NEAR(walk->GetDuration() / walk->GetSpeed(), 1.5f, 1e-5f);
    EXPECT_NEAR(run->GetDuration() / run->GetSpeed(), 1.5f, 1e-5f);
    EXPECT_FLOAT_EQ(walk->GetWeight(), 0.5f);
    EXPECT_FLOAT_EQ(run->GetWeight(), 0.5f);
    // Each frame is a quarter of the 1.5 s cycle: after the first, Walk stands at 0.25 s of 1 s
    // and Run at 0.5 s of 2 s. The listed times only label failures.
    for (float t : {0.375f, 0.75f, 1.125f}) {
        Frame(m_complex, 0.375f);
        EXPECT_NEAR(walk->GetClock() / walk->GetDuration(), run->GetClock() / run->GetDuration(), 1e-5f) << t;
    }
    // Both are at three quarters of their cycles: root x = (0.75 x 1 + 0.75 x 4) / 2.
    EXPECT_NEAR(Bone(0).x, 1.875f, 1e-4f);
}

TEST_F(XAnimControllerTest, AComplexPlayWhoseBlendSequenceIsMissingFailsBeforeAnythingChanges)
{
    ASSERT_TRUE(m_complex.Play(ByKind(ANIM_CLASS_MOVE, ANIM_SEQ_WALKM)));
    XAnimControl* walk = m_complex.FindControlByName("Walk");
    // A named request would stop everything if it went ahead, so the surviving Walk shows that the
    // blend sequence is looked up before anything is stopped.
    XAnimArgs request("Run");
    request.m_blendId = XAnimId("Nothing");
    request.m_blendWeight = 0.5f;
    EXPECT_FALSE(m_complex.Play(request));
    // A mask slot that cannot be used must be refused just as early as a missing blend sequence.
    XAnimArgs badSlot("Run");
    badSlot.m_maskSlot = 2;
    badSlot.m_maskKind = 1;
    EXPECT_FALSE(m_complex.Play(badSlot));
    EXPECT_EQ(m_complex.GetControlCount(), 1);
    // The same pointer, not just the same name: Walk was neither removed nor started again.
    EXPECT_EQ(m_complex.FindControlByName("Walk"), walk);
    EXPECT_EQ(m_complex.GetSequence(), m_mesh.Sequence("Walk"));
}

TEST_F(XAnimControllerTest, ABoneGroupMaskOfABlendedRequestIsOwnedOncePerControl)
{
    XAnimArgs request(ANIM_CLASS_MOVE, ANIM_SEQ_WALKM);
    request.m_blendId = XAnimId("Run");
    request.m_blendWeight = 0.25f;
    request.SetBoneGroup("Spine 3P", false);
    ASSERT_TRUE(m_complex.Play(request));
    XAnimControl* walk = m_complex.FindControlByName("Walk");
    XAnimControl* run = m_complex.FindControlByName("Run");
    ASSERT_NE(walk->GetTrackMask(), nullptr);
    ASSERT_NE(run->GetTrackMask(), nullptr);
    // Each control frees the mask it owns, so one mask shared by both would be freed twice.
    EXPECT_NE(walk->GetTrackMask(), run->GetTrackMask());
    EXPECT_TRUE(walk->OwnsTrackMask());
    EXPECT_TRUE(run->OwnsTrackMask());
    // The complex play always takes the chain upward: Spine 3P and its ancestors.
    EXPECT_FLOAT_EQ(walk->GetTrackMask()->GetBoneWeight(0), 1.0f);
    // The chain from Spine 3P runs through bones 3, 2, 1 and 0; Head 3P hangs below it on the
    // other side and gets no weight.
    EXPECT_FLOAT_EQ(walk->GetTrackMask()->GetBoneWeight(5), 0.0f);
    // Playing it again reuses both controls; the masks made for it are freed at once.
    ASSERT_TRUE(m_complex.Play(request));
    EXPECT_EQ(m_complex.GetControlCount(), 2);
    // A slot mask stays the skeleton's.
    m_complex.StopAll();
    m_mesh.m_skeleton->ResetTrackMasks();
    XAnimArgs slot(ANIM_CLASS_MOVE, ANIM_SEQ_WALKM);
    slot.m_maskSlot = 1;
    slot.m_maskKind = 3;
    ASSERT_TRUE(m_complex.Play(slot));
    EXPECT_EQ(m_complex.GetControl(0)->GetTrackMask(), m_mesh.m_skeleton->GetTrackMask(1));
    // The control only borrows a slot mask. If it claimed ownership, stopping it would free a mask
    // that the skeleton still holds.
    EXPECT_FALSE(m_complex.GetControl(0)->OwnsTrackMask());
    m_complex.StopAll();
    // Stopping the borrowing control leaves the skeleton's masks in place.
    EXPECT_EQ(m_mesh.m_skeleton->GetTrackMaskCount(), 2);
}

// Walk is interrupted at 0.25 s, waits in the queue while Wave plays, and must come back at the
// same point of its cycle.
TEST_F(XAnimControllerTest, APriorityRequestWithResumeQueuesTheInterruptedOneWhereItWas)
{
    ASSERT_TRUE(m_complex.Play(ByKind(ANIM_CLASS_MOVE, ANIM_SEQ_WALKM)));
    Frame(m_complex, 0.25f);
    XAnimArgs wave("Wave");
    wave.m_priority = 1;
    wave.m_resume = true;
    ASSERT_TRUE(m_complex.Play(wave));
    EXPECT_EQ(m_complex.FindControlByName("Walk"), nullptr) << "lower priority: removed";
    ASSERT_EQ(m_complex.GetQueueCount(), 1);
    EXPECT_EQ(m_complex.GetQueued(0)->m_id.m_seq, ANIM_SEQ_WALKM);
    // The start position is a fraction of the duration: 0.25 s of a 1 s cycle gives 0.25.
    EXPECT_FLOAT_EQ(m_complex.GetQueued(0)->m_startPosition, 0.25f);
    // Wave ends in this frame; the next one retires it and starts the queued Walk.
    Frame(m_complex, 0.5f);
    Frame(m_complex, 0.1f);
    XAnimControl* walk = m_complex.FindControlByName("Walk");
    ASSERT_NE(walk, nullptr);
    // The start clock is in seconds: the fraction 0.25 times Walk's 1 s duration.
    EXPECT_FLOAT_EQ(walk->GetStartClock(), 0.25f);
    EXPECT_EQ(m_complex.FindControlByName("Wave"), nullptr);
}

TEST_F(XAnimControllerTest, ALocomotionRequestReplacesTheRunningLocomotion)
{
    ASSERT_TRUE(m_complex.Play(ByKind(ANIM_CLASS_MOVE, ANIM_SEQ_IDLE)));
    XAnimArgs wave("Wave");
    wave.m_stopOthers = false;
    ASSERT_TRUE(m_simple.Play(ByKind(ANIM_CLASS_MOVE, ANIM_SEQ_IDLE)));
    m_simple.StopAll();
    XAnimArgs walk(ANIM_CLASS_MOVE, ANIM_SEQ_WALKM);
    // With a blend time the old locomotion fades out instead of vanishing, which leaves both
    // controls to be examined.
    walk.SetBlend(0.2f, true);
    ASSERT_TRUE(m_complex.Play(walk));
    ASSERT_NE(m_complex.FindControlByName("Idle"), nullptr);
    EXPECT_TRUE(m_complex.FindControlByName("Idle")->IsFading());
    EXPECT_FALSE(m_complex.FindControlByName("Walk")->IsFading());
    // Starts at -1 so that a result of 0 proves the call wrote the index.
    int index = -1;
    // The fading Idle still counts as playing, and it keeps index 0 because it was started before
    // Walk.
    EXPECT_TRUE(m_complex.IsPlayingIdle(&index));
    EXPECT_EQ(index, 0);
}

TEST_F(XAnimControllerTest, JitterKeepsTheSpeedInsideItsBoundsAndLeavesTheGameplayGeneratorsAlone)
{
    XAnimArgs request(ANIM_CLASS_MOVE, ANIM_SEQ_WALKM);
    request.m_speed = 1.0f;
    // A jitter of 0.2 around speed 1 allows 0.8 to 1.2.
    request.m_speedJitter = 0.2f;
    ASSERT_TRUE(m_complex.Play(request));
    XAnimControl* walk = m_complex.FindControlByName("Walk");
    // The states of both gameplay generators are saved after Play, so the comparison at the end
    // covers the draws made during the frames.
    const uint32_t fastBefore = FastRandom::s_state;
    const uint32_t nextBefore = GetNextRandomState();
    // Both start outside the allowed range on the opposite side, so the first frame replaces them.
    float lowest = 2.0f, highest = 0.0f;
    // 3000 frames make 100 s of play, giving the speed time to wander close to both bounds.
    for (int frame = 0; frame < 3000; ++frame) {
        Frame(m_complex, 1.0f / 30.0f);
        const float speed = walk->GetCurrentSpeed();
        lowest = std::fmin(lowest, speed);
        highest = std::fmax(highest, speed);
        ASSERT_GE(speed, 0.8f - 1e-6f) << frame;
        ASSERT_LE(speed, 1.2f + 1e-6f) << frame;
    }
    EXPECT_FLOAT_EQ(walk->GetSpeed(), 1.0f) << "the stored speed stays";
    // Guards against a jitter that stays near 1 and would pass the bound checks without varying
    // much.
    EXPECT_LT(lowest, 0.85f);
    EXPECT_GT(highest, 1.15f);
    EXPECT_EQ(FastRandom::s_state, fastBefore);
    EXPECT_EQ(GetNextRandomState(), nextBefore);
}

TEST_F(XAnimControllerTest, JitterRunsRepeatWithTheSameSeed)
{
    std::vector<float> runs[2];
    for (std::vector<float>& speeds : runs) {
        // Seeding inside the loop restarts the generator for each run; otherwise the second run
        // would carry on from where the first stopped.
        XAnimJitterRandom::Seed(99u);
        XAnimArgs request(ANIM_CLASS_MOVE, ANIM_SEQ_WALKM);
        request.m_speedJitter = 0.5f;
        ASSERT_TRUE(m_complex.Play(request));
        for (int frame = 0; frame < 60; ++frame) {
            Frame(m_complex, 1.0f / 30.0f);
            speeds.push_back(m_complex.FindControlByName("Walk")->GetCurrentSpeed());
        }
        // Removes the control, so the second run starts with a new one and not with the speed the
        // first run ended on.
        m_complex.StopAll();
    }
    // Exact comparison is right here: the same seed and the same steps must give identical floats.
    EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(XAnimControllerTest, MessagesFireAtTheFirstUpdateOnEveryWrapAndAtTheirTimes)
{
    XAnimSequence& walk = *m_mesh.Sequence("Walk");
    // A message at time 0 goes out in the first update and again on each wrap.
    walk.AddMessage(0.0f, MESSAGE_SEQUENCE_FOOTFALL);
    walk.AddMessage(0.5f, MESSAGE_SEQUENCE_PLAY_SOUND, "step");
    walk.AddMessage(0.7f, MESSAGE_STATE_NONE);   // never goes out
    ASSERT_TRUE(m_complex.Play(ByKind(ANIM_CLASS_MOVE, ANIM_SEQ_WALKM)));
    // Clocks 0.3 0.6 0.9 0.2 0.5 0.8 0.1: wraps after 0.9 and 0.8.
    std::vector<int> expected[] = {
        {MESSAGE_SEQUENCE_FOOTFALL}, {MESSAGE_SEQUENCE_PLAY_SOUND}, {}, {MESSAGE_SEQUENCE_FOOTFALL},
        {MESSAGE_SEQUENCE_PLAY_SOUND}, {}, {MESSAGE_SEQUENCE_FOOTFALL},
    };
    for (const auto& frame : expected) {
        // Cleared every frame, so each comparison sees only that frame's messages. The fifth frame
        // lands on 0.5 and posts the sound; the sixth starts from 0.5 and must not post it again.
        m_owner.recorder.events.clear();
        Frame(m_complex, 0.3f);
        EXPECT_EQ(m_owner.recorder.Messages(), frame) << m_clocks.m_fGameTime;
    }
    Frame(m_complex, 0.4f);   // 0.1 -> 0.5
    ASSERT_FALSE(m_owner.recorder.events.empty());
    // The message's text arrives as a pointer to an XString in the event argument.
    EXPECT_STREQ(static_cast<XString*>(m_owner.recorder.events.back().argument)->GetText(), "step");
}

TEST_F(XAnimControllerTest, AFiniteSequencePostsItsEndTimeMessageAndItsEndOnce)
{
    XAnimSequence& wave = *m_mesh.Sequence("Wave");
    wave.SetFlags(XAnimSequence::kFlagEndMessage);
    // Placed exactly at Wave's 0.5 s end, the edge where a message could be lost or repeated.
    wave.AddMessage(0.5f, MESSAGE_RUMBLE_RIGHT);
    ASSERT_TRUE(m_complex.PlayByName("Wave"));
    Frame(m_complex, 0.3f);
    EXPECT_TRUE(m_owner.recorder.events.empty());
    Frame(m_complex, 0.3f);
    // The clock would pass from 0.3 to 0.6, so both go out in one frame, the timed message ahead
    // of the end message.
    ASSERT_EQ(m_owner.recorder.Messages(), (std::vector<int>{MESSAGE_RUMBLE_RIGHT, MESSAGE_SEQUENCE_END}));
    EXPECT_EQ(m_owner.recorder.events[1].argument, &wave) << "the end carries the finished sequence";
    // Wave stays on its last frame during these two updates, and neither message may repeat.
    Frame(m_complex, 0.3f);
    Frame(m_complex, 0.3f);
    EXPECT_EQ(m_owner.recorder.events.size(), 2u);
}

TEST_F(XAnimControllerTest, AMessageBeforeTheStartPositionOfAFiniteSequenceDoesNotFire)
{
    XAnimSequence& wave = *m_mesh.Sequence("Wave");
    wave.AddMessage(0.1f, MESSAGE_IMPACT_EFFECT);
    wave.AddMessage(0.3f, MESSAGE_RUMBLE_RIGHT);
    XAnimArgs request("Wave");
    request.m_startPosition = 0.5f;   // 0.25 s
    ASSERT_TRUE(m_complex.Play(request));
    EXPECT_FLOAT_EQ(m_complex.GetSequenceTime(), 0.25f);
    // Moves the clock from 0.25 to 0.35 s, which passes the message at 0.3; the one at 0.1 lies
    // before the start and is skipped.
    Frame(m_complex, 0.1f);
    EXPECT_EQ(m_owner.recorder.Messages(), (std::vector<int>{MESSAGE_RUMBLE_RIGHT}));
    Frame(m_complex, 0.1f);
    Frame(m_complex, 0.1f);
    // 0.25 s plus three frames of 0.1 s is 0.55 s, past the 0.5 s end.
    EXPECT_TRUE(m_complex.FindControlByName("Wave")->IsFinished()) << "started half way, done a half later";
}

// The speed factor holds the running animations at that rate and scales those started later.
TEST_F(XAnimControllerTest, TheSpeedFactorScalesRunningAndLaterAnimations)
{
    XAnimArgs walk(ANIM_CLASS_MOVE, ANIM_SEQ_WALKM);
    ASSERT_TRUE(m_simple.Play(walk));
    // Takes effect on the running Walk at once, with no update in between.
    m_simple.SetSpeedFactor(0.5f);
    EXPECT_FLOAT_EQ(m_simple.FindControlByName("Walk")->GetCurrentSpeed(), 0.5f);
    Frame(m_simple, 0.125f);
    // 0.125 s of game time at half speed moves the clock by 0.0625 s.
    EXPECT_FLOAT_EQ(m_simple.GetSequenceTime(), 0.0625f);
    XAnimArgs wave("Wave");
    wave.m_stopOthers = false;
    wave.m_speed = 2.0f;
    ASSERT_TRUE(m_simple.Play(wave));
    // The request's own speed is multiplied by the factor: 2 x 0.5 = 1.
    EXPECT_FLOAT_EQ(m_simple.FindControlByName("Wave")->GetCurrentSpeed(), 1.0f);
    m_simple.SetSpeedFactor(0.0f);
    Frame(m_simple, 0.125f);
    EXPECT_FLOAT_EQ(m_simple.FindControlByName("Walk")->GetCurrentSpeed(), 0.0f);
}

TEST_F(XAnimControllerTest, StopsPausesAndTheCurrentSequenceQueries)
{
    XAnimArgs walk(ANIM_CLASS_MOVE, ANIM_SEQ_WALKM);
    XAnimArgs wave("Wave");
    // Lets Walk run on beside Wave, so the calls below have two controls to tell apart.
    wave.m_stopOthers = false;
    ASSERT_TRUE(m_simple.Play(walk));
    ASSERT_TRUE(m_simple.Play(wave));
    EXPECT_EQ(m_simple.GetControlCount(), 2);
    m_simple.PauseOthers("Wave", true);
    EXPECT_FLOAT_EQ(m_simple.FindControlByName("Walk")->GetCurrentSpeed(), 0.0f);
    EXPECT_FLOAT_EQ(m_simple.FindControlByName("Wave")->GetCurrentSpeed(), 1.0f);
    // Passing false lifts the pause from all controls.
    m_simple.PauseAll(false);
    EXPECT_FLOAT_EQ(m_simple.FindControlByName("Walk")->GetCurrentSpeed(), 1.0f);
    Frame(m_simple, 0.125f);
    // The queries answer for Wave, the sequence played last: 0.125 s of 0.5 s is a progress of
    // 0.25, where Walk would give 0.125.
    EXPECT_FLOAT_EQ(m_simple.GetSequenceTime(), 0.125f);
    EXPECT_FLOAT_EQ(m_simple.GetProgress(), 0.25f);
    EXPECT_NEAR(m_simple.GetTimeLeft(), 0.375f, 1e-6f);
    m_simple.JumpToEnd();
    EXPECT_FLOAT_EQ(m_simple.GetSequenceTime(), 0.5f);
    m_simple.StopByName("wave");
    EXPECT_EQ(m_simple.GetControlCount(), 2) << "names compare exactly";
    // Stops by kind: Wave is the only fidget here, so Walk stays.
    m_simple.StopSequence(ANIM_SEQ_FIDGET);
    EXPECT_EQ(m_simple.GetControlCount(), 1);
    m_simple.StopAnimId(walk.m_id);
    EXPECT_EQ(m_simple.GetControlCount(), 0);
    // Counts the figure's four animations, not what is playing, so it is still 4 with every
    // control gone.
    EXPECT_EQ(m_simple.GetAnimationCount(), 4);
    EXPECT_FALSE(m_simple.PlayByName("Nothing"));
}

} // namespace

namespace {

// The complex controller with its track-mask release open to the test.
class OpenComplexController : public XAnimControllerComplex {
public:
    using XAnimControllerComplex::XAnimControllerComplex;
    using XAnimControllerComplex::ReleaseTrackMask;
};

} // namespace

TEST_F(XAnimControllerTest, TheComplexControllerLeavesAMaskWithItsControlAndReportsItsBlend)
{
    // A local controller over the fixture's mesh and owner, destroyed before either of them.
    OpenComplexController controller(&m_mesh, &m_owner);
    EXPECT_FALSE(controller.HasBlendSequence());
    XAnimArgs request(ANIM_CLASS_MOVE, ANIM_SEQ_WALKM);
    request.SetBoneGroup("Spine 3P", false);
    ASSERT_TRUE(controller.Play(request));
    XAnimControl* walk = controller.FindControlByName("Walk");
    ASSERT_NE(walk, nullptr);
    AnimTrackMask* mask = walk->GetTrackMask();
    ASSERT_NE(mask, nullptr);
    // The mask belongs to the control, so the controller's release must leave the pointer and the
    // ownership as they are; freeing it here would leave the control with a dead mask.
    controller.ReleaseTrackMask(*walk);
    EXPECT_EQ(walk->GetTrackMask(), mask);
    EXPECT_TRUE(walk->OwnsTrackMask());
    // A bone group alone does not make a blend: the request named no second sequence.
    EXPECT_FALSE(controller.HasBlendSequence());
    // Stopping removes the control, which frees its own mask (the leak checker sees the rest).
    controller.StopAll();

    XAnimArgs blended(ANIM_CLASS_MOVE, ANIM_SEQ_WALKM);
    blended.m_blendId = XAnimId("Run");
    blended.m_blendWeight = 0.5f;
    ASSERT_TRUE(controller.Play(blended));
    EXPECT_TRUE(controller.HasBlendSequence());
    EXPECT_EQ(controller.GetBlendSequence(), m_mesh.Sequence("Run"));
    // The blend is a matter of each controller, so the simple one reports none although both use
    // the same mesh.
    EXPECT_FALSE(m_simple.HasBlendSequence());
}
