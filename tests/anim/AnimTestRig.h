#pragma once
// A small animated figure for the animation tests: a model of nine bones with four
// animations, the sequences that play them, a mesh object and an owner over them, and the
// engine clocks and object registry that controls and messages need.
//
// Bones (index name parent, rest offset from the parent):
//   0 root -1 (0,0,0)      1 Root FP 0 (0,0,1)       2 Twist 3P 1 (0,0,1)
//   3 Spine 3P 2 (0,0,1)   4 Upper Control 3P 3 (0,0,1)   5 Head 3P 4 (0,0,1)
//   6 Foot Left 1 (-0.5,0,-1)   7 Foot Right 1 (0.5,0,-0.8)   8 collision_box 0 (0,0,0)
// Animations (all on the model "figure"):
//   anims/walk_cycle 1 s: root moves x 0 -> 1; loop translation (0, -2, 0); extended data
//   anims/run        2 s: root moves x 0 -> 4
//   anims/wave       0.5 s: Head 3P moves y 0 -> 1
//   anims/idle       1 s: nothing moves
// Sequences: "Walk" (Move, Walkm, loops for ever) plays anims/walk_cycle; "Run" (Move, Walkf,
// for ever) anims/run; "Wave" (Stand, Fidget, once) anims/wave; "Idle" (Move, Idle, for ever)
// anims/idle.

#include "anim/XAnimMatch.h"
#include "anim/XAnimMesh.h"
#include "anim/XAnimOwner.h"
#include "anim/XAnimSequence.h"
#include "anim/XAnimTypes.h"
#include "anim/XAnimWorld.h"
#include "anim/XSkeleton.h"
#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "objects/XEventHandlerTable.h"
#include "objects/XObjectModelTypes.h"
#include "objects/XObjectRegistry.h"
#include "objects/XSceneObject.h"
#include "platform/anim/AnimModelFile.h"
#include "platform/anim/AnimModelInstance.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace anim_test {

struct BoneSpec {
    const char* name;
    int parent;
    float x, y, z;
};

inline const std::vector<BoneSpec>& FigureBones()
{
    static const std::vector<BoneSpec> bones = {
        {"root", -1, 0, 0, 0},          {"Root FP", 0, 0, 0, 1},    {"Twist 3P", 1, 0, 0, 1},
        {"Spine 3P", 2, 0, 0, 1},       {"Upper Control 3P", 3, 0, 0, 1}, {"Head 3P", 4, 0, 0, 1},
        {"Foot Left", 1, -0.5f, 0, -1}, {"Foot Right", 1, 0.5f, 0, -0.8f}, {"collision_box", 0, 0, 0, 0},
    };
    return bones;
}

inline void AddSkeleton(AnimFile& file, const std::vector<BoneSpec>& bones)
{
    file.model.name = "figure";
    file.model.skeleton.SetName("figure");
    for (const BoneSpec& bone : bones) {
        AnimTransform rest;
        rest.flags = ANIM_HAS_POSITION;
        rest.position[0] = bone.x;
        rest.position[1] = bone.y;
        rest.position[2] = bone.z;
        file.model.skeleton.AddBone(bone.name, bone.parent, rest, AnimMat4(), 0.0f);
    }
    file.model.skeleton.ComputeInverseWorldRest();
}

// One animation moving one bone's position linearly from 'from' to 'to' over its duration.
inline AnimTrackGroup& AddMove(AnimFile& file, const char* name, float duration, const char* bone, const float from[3],
                               const float to[3])
{
    AnimAnimation& animation = file.animations.emplace_back();
    animation.SetName(name);
    animation.SetDuration(duration);
    AnimTrackGroup& group = animation.AddTrackGroup("figure");
    if (bone) {
        const int track = group.AddTrack(bone);
        const float times[2] = {0.0f, duration};
        const float values[6] = {from[0], from[1], from[2], to[0], to[1], to[2]};
        group.SetCurve(track, ANIM_CURVE_POSITION, times, values, 2);
    }
    return group;
}

inline AnimFile MakeFigureFile()
{
    AnimFile file;
    AddSkeleton(file, FigureBones());
    const float zero[3] = {0, 0, 0};
    {
        const float to[3] = {1, 0, 0};
        AnimTrackGroup& walk = AddMove(file, "anims/walk_cycle", 1.0f, "root", zero, to);
        walk.SetLoopTranslation(0, -2, 0);
        // Per bone: Initial, Min and Max positions; bone 5 (Head 3P) is the one measured.
        std::vector<float> initial(27, 0.0f), minimum(27, 0.0f), maximum(27, 0.0f);
        const float i5[3] = {0, 0, 5}, n5[3] = {-1, -3, 4}, x5[3] = {2, 1, 5.5f};
        for (int c = 0; c < 3; ++c) {
            initial[15 + c] = i5[c];
            minimum[15 + c] = n5[c];
            maximum[15 + c] = x5[c];
        }
        walk.AddExtendedMember("InitialPositions", initial.data(), 9);
        walk.AddExtendedMember("MinPositions", minimum.data(), 9);
        walk.AddExtendedMember("MaxPositions", maximum.data(), 9);
    }
    {
        const float to[3] = {4, 0, 0};
        AddMove(file, "anims/run", 2.0f, "root", zero, to);
    }
    {
        const float from[3] = {0, 0, 1}, to[3] = {0, 1, 1};
        AddMove(file, "anims/wave", 0.5f, "Head 3P", from, to);
    }
    AddMove(file, "anims/idle", 1.0f, nullptr, zero, zero);
    return file;
}

inline XAnimSequence* MakeSequence(const char* path, const char* name, ANIM_CLASS animClass, ANIM_SEQ seq,
                                   uint32_t loops, float duration, uint32_t flags = 0)
{
    XAnimSequence* sequence = new XAnimSequence;
    sequence->SetName(path);
    sequence->SetSequenceName(name);
    sequence->Set(animClass, seq, flags);
    sequence->SetLoopCount(loops);
    sequence->SetDuration(duration);
    return sequence;
}

// The mesh object: the model file, its instance, the sequences and the skeleton.
class TestMesh : public XAnimMesh {
public:
    explicit TestMesh(AnimFile file, bool withSequences = true) : m_file(std::move(file))
    {
        m_instance = std::make_unique<AnimModelInstance>(m_file.model);
        if (withSequences) {
            Add(MakeSequence("anims/walk_cycle", "Walk", ANIM_CLASS_MOVE, ANIM_SEQ_WALKM, 0, 1.0f));
            Add(MakeSequence("anims/run", "Run", ANIM_CLASS_MOVE, ANIM_SEQ_WALKF, 0, 2.0f));
            Add(MakeSequence("anims/wave", "Wave", ANIM_CLASS_STAND, ANIM_SEQ_FIDGET, 1, 0.5f));
            Add(MakeSequence("anims/idle", "Idle", ANIM_CLASS_MOVE, ANIM_SEQ_IDLE, 0, 1.0f));
        }
        m_skeleton = std::make_unique<XSkeleton>(this);
    }
    ~TestMesh() { m_skeleton.reset(); }

    XAnimSequence* Add(XAnimSequence* sequence)
    {
        m_sequences.emplace_back(sequence);
        return sequence;
    }
    XAnimSequence* Sequence(const char* name) const
    {
        for (const auto& sequence : m_sequences)
            if (std::string(sequence->GetSequenceName()) == name)
                return sequence.get();
        return nullptr;
    }

    AnimModelInstance* GetAnimInstance() const override { return m_instance.get(); }
    const AnimFile* GetAnimFile() const override { return &m_file; }
    XAnimSequence* FindAnimSequence(const XAnimId& id) const override
    {
        std::vector<XAnimSequence*> all;
        for (const auto& sequence : m_sequences)
            all.push_back(sequence.get());
        return XAnimSequence::FindSelected(id, all.data(), static_cast<int>(all.size()));
    }
    XSkeleton* GetAnimSkeleton() const override { return m_skeleton.get(); }
    void SetAnimating(bool animating) override { m_animating = animating; }
    bool IsAnimating() const override { return m_animating; }

    AnimFile m_file;
    std::unique_ptr<AnimModelInstance> m_instance;
    std::vector<std::unique_ptr<XAnimSequence>> m_sequences;
    std::unique_ptr<XSkeleton> m_skeleton;
    bool m_animating = false;
};

// Records every event it is offered: message and argument.
class EventRecorder : public XSceneObject {
    QDV_DECLARE_EVENT_TABLE()

public:
    EventRecorder()
    {
        SetHasBehavior(true);
        SetState(STATE_IDLE, false);
    }
    struct Entry {
        int message;
        void* argument;
    };
    std::vector<Entry> events;
    std::vector<int> Messages() const
    {
        std::vector<int> out;
        for (const Entry& entry : events)
            out.push_back(entry.message);
        return out;
    }

private:
    bool OnAny(XSceneEvent& event)
    {
        if (event.message != MESSAGE_STATE_UPDATE && event.message != MESSAGE_STATE_ENTER)
            events.push_back({event.message, event.argument});
        return true;
    }
};

inline QDV_EVENT_TABLE(EventRecorder, XSceneObject, QDV_ON_STATE(STATE_ANY_STATE, &EventRecorder::OnAny))

class TestOwner : public XAnimOwner {
public:
    XSceneObject* GetAnimEventTarget() override { return &recorder; }
    Mat4 GetAnimWorldMatrix() const override { return world; }
    void SetAnimWorldMatrix(const Mat4& matrix) override { world = matrix; }
    bool IsAnimMoveable() const override { return moveable; }
    bool AllowsAnimLOD() const override { return allowLOD; }
    float GetAnimLODPixelErrorOverride() const override { return pixelOverride; }
    bool IsAnimLODKind() const override { return actor; }
    bool AlwaysAnimates() const override { return always; }
    bool IsAnimInView() const override { return inView; }
    float GetAnimCameraDistance() const override { return distance; }

    EventRecorder recorder;
    Mat4 world = Mat4::Identity();
    bool moveable = false, allowLOD = true, actor = false, always = true, inView = true;
    float pixelOverride = 0.0f, distance = 10.0f;
};

// Clocks, registry and the animation world for one test.
class AnimTest : public testing::Test {
protected:
    AnimTest()
    {
        XRuntimeType::UnregisterAll();
        RegisterObjectModelTypes();
        RegisterAnimTypes();
        m_previousClocks = g_pEngineClocks;
        g_pEngineClocks = &m_clocks;
        XAnimWorld::Reset();
        XAnimWorld::Get().lodEnabled = false;
        XAnimJitterRandom::Seed(12345u);
    }
    ~AnimTest() override
    {
        g_pEngineClocks = m_previousClocks;
        XAnimWorld::Reset();
    }
    // Game time moves on by 'seconds' (one frame).
    void Advance(float seconds)
    {
        m_clocks.m_fFrameStep = seconds;
        m_clocks.m_fGameTime += seconds;
        m_clocks.m_fRealTime += seconds;
        ++m_clocks.m_nTickCount;
    }
    // Hands the queued events of the recorder over to it.
    void Deliver(EventRecorder& recorder) { recorder.DoUpdate(); }

    XObjectRegistry::Scope m_registry;
    XEngineClocks m_clocks;

private:
    XEngineClocks* m_previousClocks = nullptr;
};

} // namespace anim_test
