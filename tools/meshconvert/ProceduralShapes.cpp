#include "ProceduralShapes.h"

#include "objects/XTraitEnums.h"

#include <clocale>
#include <cmath>
#include <map>
#include <sstream>
#include <vector>

namespace {

constexpr float kPi = 3.14159265f;

void AddQuad(MeshSource& out, const float corners[4][3], const float normal[3])
{
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    uint32_t v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = out.AddVertex(corners[i][0], corners[i][1], corners[i][2], normal[0], normal[1], normal[2], uv[i][0],
                             uv[i][1]);
    out.AddTriangle(v[0], v[1], v[2]);
    out.AddTriangle(v[0], v[2], v[3]);
}

AnimTransform At(float x, float y, float z)
{
    AnimTransform t;
    t.flags = ANIM_HAS_POSITION;
    t.position[0] = x;
    t.position[1] = y;
    t.position[2] = z;
    return t;
}

// Keys of a rotation about x swinging from +angle to -angle and back over the group's clip.
// The clip's track of 'bone', made when it has none.
int TrackOf(AnimTrackGroup& group, const char* bone)
{
    for (int i = 0; i < group.GetTrackCount(); ++i)
        if (group.GetTrack(i).boneName == bone)
            return i;
    return group.AddTrack(bone);
}

// A turn about x of 'angle' either way of 'base' and back again over the clip.
void Swing(AnimTrackGroup& group, const char* bone, float angle, float seconds = 1.0f, float base = 0.0f)
{
    const int track = TrackOf(group, bone);
    const float times[3] = {0.0f, seconds / 2, seconds};
    float values[12];
    const float angles[3] = {base + angle, base - angle, base + angle};
    for (int k = 0; k < 3; ++k) {
        values[4 * k + 0] = std::sin(angles[k] / 2);
        values[4 * k + 1] = 0;
        values[4 * k + 2] = 0;
        values[4 * k + 3] = std::cos(angles[k] / 2);
    }
    group.SetCurve(track, ANIM_CURVE_ORIENTATION, times, values, 3);
}


// A turn about x from 'from' to 'to' over the clip (held when they are equal), unless the clip
// moves the bone already.
void Bend(AnimTrackGroup& group, const char* bone, float from, float to, float seconds)
{
    for (int i = 0; i < group.GetTrackCount(); ++i)
        if (group.GetTrack(i).boneName == bone)
            return;
    const int track = group.AddTrack(bone);
    const float times[2] = {0.0f, seconds};
    const float values[8] = {std::sin(from / 2), 0, 0, std::cos(from / 2), std::sin(to / 2), 0, 0, std::cos(to / 2)};
    group.SetCurve(track, ANIM_CURVE_ORIENTATION, times, values, 2);
}

// The pelvis carried from height 'from' to 'to' over its parent over the clip.
void Lower(AnimTrackGroup& group, float from, float to, float seconds)
{
    const int track = TrackOf(group, "pelvis");
    const float times[2] = {0.0f, seconds};
    const float values[6] = {0, 0, from, 0, 0, to};
    group.SetCurve(track, ANIM_CURVE_POSITION, times, values, 2);
}

// Ids of the animation layer's classes and kinds, as XTraitEnums.h numbers them.
enum : int32_t { kMove = 1, kStand = 2, kCrouch = 3 };
enum : int32_t {
    kIdle = 1, kWalks = 2, kStrafeLs = 5, kStrafeRs = 8, kBacks = 11, kShuffleL = 14, kShuffleR = 15,
    kSnap = 18, kSwitch = 19, kDrop = 20, kRaise = 21, kSnapUp = 22, kJump = 23, kReJump = 24, kLand = 25,
    kHang = 26, kDeath = 29
};
constexpr uint32_t kEndMessage = 0x01;       // XAnimSequence's flags: the end posts a message,
constexpr uint32_t kRemoveWhenDone = 0x20;   // and the control goes once the clip has played

// One clip of the figure and its sequence: 'seconds' long, moving the root by 'motion' a loop.
// A clip played a number of times posts its end, with 'ending' flags besides.
AnimTrackGroup& AddClip(MeshSource& out, const std::string& name, float seconds, int32_t animClass, int32_t seq,
                        uint32_t loops, const float motion[3] = nullptr, uint32_t ending = 0)
{
    AnimAnimation& clip = out.model.animations.emplace_back();
    clip.SetName(name);
    clip.SetDuration(seconds);
    AnimTrackGroup& group = clip.AddTrackGroup(out.name);
    if (motion)
        group.SetLoopTranslation(motion[0], motion[1], motion[2]);
    out.sequences.push_back({name, animClass, seq, loops, loops == 0 ? 0u : kEndMessage | ending});
    return group;
}

// The clips a humanoid asks for by class and kind. The figure faces -y (its right is -x): the
// walks in four directions at three speeds for standing and two for crouching, with their root
// motion; idles, turns in place, the snap, the jump and its landing, the drop, raise and hand
// switch, which leave once played, and the death, which holds its last pose. Crouching, the hips sink by a fifth of the
// figure's height, its legs spread forward and back to carry them (the drop bends it down and
// the raise up again), so that all it carries above the hips, its eye among them, comes down.
void AddFigureClips(MeshSource& out, float stride, float height)
{
    const float hips = height * 0.5f;
    const float crouchedHips = hips - height * 0.2f;
    const float splay = 0.95f;   // each leg's turn, forward and back, that carries the lower hips
    // forward, left, right, back: the direction of each walk family's root motion
    const float directions[4][3] = {{0, -1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}};
    const int32_t families[4] = {kWalks, kStrafeLs, kStrafeRs, kBacks};
    const char* familyNames[4] = {"Walk", "Strafe Left", "Strafe Right", "Back"};
    const float speeds[3] = {0.5f, 1.0f, 2.5f};   // slow, medium (the stride a second) and fast
    const char* speedNames[3] = {" Slow", "", " Run"};
    for (int32_t stance : {kStand, kCrouch}) {
        const bool crouch = stance == kCrouch;
        const std::string prefix = crouch ? "Crouch " : "";
        const float scale = crouch ? 0.5f : 1.0f;
        const float base = crouch ? splay : 0.0f;   // the left leg's rest; the right's is its opposite
        const size_t first = out.model.animations.size();
        Swing(AddClip(out, prefix + "Idle", 1.0f, stance, kIdle, 0), "spine", 0.05f, 1.0f);   // breathing
        for (int d = 0; d < 4; ++d) {
            for (int v = crouch ? 1 : 0; v < 3; ++v) {
                const float length = stride * speeds[v] * scale;
                const float motion[3] = {directions[d][0] * length, directions[d][1] * length, directions[d][2] * length};
                AnimTrackGroup& group =
                    AddClip(out, prefix + familyNames[d] + speedNames[v], 1.0f, stance, families[d] + v, 0, motion);
                Swing(group, "leg_l", 0.5f * speeds[v] * scale, 1.0f, base);
                Swing(group, "leg_r", -0.5f * speeds[v] * scale, 1.0f, -base);
            }
        }
        Swing(AddClip(out, prefix + "Turn Left", 0.5f, stance, kShuffleL, 0), "leg_l", 0.3f, 0.5f, base);
        Swing(AddClip(out, prefix + "Turn Right", 0.5f, stance, kShuffleR, 0), "leg_r", 0.3f, 0.5f, -base);
        Swing(AddClip(out, prefix + "Snap", 0.2f, stance, kSnap, 1, nullptr, kRemoveWhenDone), "spine", 0.2f, 0.2f);
        Swing(AddClip(out, prefix + "Snap Up", 0.2f, stance, kSnapUp, 1, nullptr, kRemoveWhenDone), "spine", -0.2f, 0.2f);
        Swing(AddClip(out, prefix + "Jump", 0.25f, stance, kJump, 1, nullptr, kRemoveWhenDone), "leg_l", 0.6f, 0.25f, base);
        Swing(AddClip(out, prefix + "Re-Jump", 0.25f, stance, kReJump, 1, nullptr, kRemoveWhenDone), "leg_r", 0.6f, 0.25f, -base);
        Swing(AddClip(out, prefix + "Hang", 1.0f, stance, kHang, 0), "leg_l", 0.2f, 1.0f, base);
        Swing(AddClip(out, prefix + "Land", 0.25f, stance, kLand, 1, nullptr, kRemoveWhenDone), "spine", 0.3f, 0.25f);
        AnimTrackGroup& drop = AddClip(out, prefix + "Drop", 0.3f, stance, kDrop, 1, nullptr, kRemoveWhenDone);
        Swing(drop, "spine", 0.4f, 0.3f);
        if (!crouch) {
            // Down from standing into the crouch.
            Lower(drop, hips, crouchedHips, 0.3f);
            Bend(drop, "leg_l", 0.0f, splay, 0.3f);
            Bend(drop, "leg_r", 0.0f, -splay, 0.3f);
        }
        AnimTrackGroup& raise = AddClip(out, prefix + "Raise", 0.3f, stance, kRaise, 1, nullptr, kRemoveWhenDone);
        Swing(raise, "spine", -0.4f, 0.3f);
        if (crouch) {
            // Up from the crouch to standing.
            Lower(raise, crouchedHips, hips, 0.3f);
            Bend(raise, "leg_l", splay, 0.0f, 0.3f);
            Bend(raise, "leg_r", -splay, 0.0f, 0.3f);
        }
        Swing(AddClip(out, prefix + "Switch", 0.4f, stance, kSwitch, 1, nullptr, kRemoveWhenDone), "head", 0.3f, 0.4f);
        if (!crouch)
            continue;
        // Every other crouching clip holds the low hips on the spread legs.
        for (size_t i = first; i < out.model.animations.size(); ++i) {
            AnimAnimation& clip = out.model.animations[i];
            AnimTrackGroup& group = clip.GetTrackGroup(0);
            if (clip.GetName() == prefix + "Raise")
                continue;
            Lower(group, crouchedHips, crouchedHips, clip.GetDuration());
            Bend(group, "leg_l", splay, splay, clip.GetDuration());
            Bend(group, "leg_r", -splay, -splay, clip.GetDuration());
        }
    }
    AnimTrackGroup& death = AddClip(out, "Death", 1.0f, kMove, kDeath, 1);
    const int track = death.AddTrack("pelvis");
    const float times[2] = {0.0f, 1.0f};
    const float fallen = 1.4f;   // nearly flat at the end
    const float values[8] = {0, 0, 0, 1, std::sin(fallen / 2), 0, 0, std::cos(fallen / 2)};
    death.SetCurve(track, ANIM_CURVE_ORIENTATION, times, values, 2);
}

// The clips the creatures of the "Move" class ask for (spawned scourglings, mines, turrets, the
// web crawler): its idle, the walks in four directions at three speeds with root motion, the
// turns in place, the recoils and the one-off activation, deactivation and spawn, whose ends
// post a message; and, by name only, the turret's "Fire" and the crawler's "flip" and
// "backflip". Their names begin "Move " where a humanoid's clip has the same one.
void AddCreatureClips(MeshSource& out, float stride)
{
    enum : int32_t { kRecoilWeak = 27, kRecoilStrong = 28, kActivate = 30, kDeactivate = 31, kSpawn = 32 };
    const float directions[4][3] = {{0, -1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}};
    const int32_t families[4] = {kWalks, kStrafeLs, kStrafeRs, kBacks};
    const char* familyNames[4] = {"Walk", "Strafe Left", "Strafe Right", "Back"};
    const float speeds[3] = {0.5f, 1.0f, 2.5f};
    const char* speedNames[3] = {" Slow", "", " Run"};
    Swing(AddClip(out, "Move Idle", 1.0f, kMove, kIdle, 0), "spine", 0.05f, 1.0f);
    for (int d = 0; d < 4; ++d) {
        for (int v = 0; v < 3; ++v) {
            const float length = stride * speeds[v];
            const float motion[3] = {directions[d][0] * length, directions[d][1] * length, directions[d][2] * length};
            AnimTrackGroup& group =
                AddClip(out, std::string("Move ") + familyNames[d] + speedNames[v], 1.0f, kMove, families[d] + v, 0, motion);
            Swing(group, "leg_l", 0.5f * speeds[v]);
            Swing(group, "leg_r", -0.5f * speeds[v]);
        }
    }
    Swing(AddClip(out, "Move Turn Left", 0.5f, kMove, kShuffleL, 0), "leg_l", 0.3f, 0.5f);
    Swing(AddClip(out, "Move Turn Right", 0.5f, kMove, kShuffleR, 0), "leg_r", 0.3f, 0.5f);
    Swing(AddClip(out, "Recoil Weak", 0.2f, kMove, kRecoilWeak, 1), "spine", 0.2f, 0.2f);
    Swing(AddClip(out, "Recoil Strong", 0.4f, kMove, kRecoilStrong, 1), "spine", 0.4f, 0.4f);
    Swing(AddClip(out, "Activate", 0.5f, kMove, kActivate, 1), "head", 0.3f, 0.5f);
    Swing(AddClip(out, "Deactivate", 0.5f, kMove, kDeactivate, 1), "head", -0.3f, 0.5f);
    Swing(AddClip(out, "Spawn", 0.5f, kMove, kSpawn, 1), "pelvis", 0.3f, 0.5f);
    Swing(AddClip(out, "Fire", 0.2f, 0, 0, 1), "spine", 0.1f, 0.2f);
    Swing(AddClip(out, "flip", 1.0f, 0, 0, 1), "pelvis", 1.5f, 1.0f);
    Swing(AddClip(out, "backflip", 1.0f, 0, 0, 1), "pelvis", -1.5f, 1.0f);
}

}  // namespace

void MakeBox(MeshSource& out, float sx, float sy, float sz)
{
    const float x = sx / 2, y = sy / 2;
    const float faces[6][4][3] = {
        {{-x, -y, sz}, {x, -y, sz}, {x, y, sz}, {-x, y, sz}},   // top
        {{-x, y, 0}, {x, y, 0}, {x, -y, 0}, {-x, -y, 0}},       // bottom
        {{-x, -y, 0}, {x, -y, 0}, {x, -y, sz}, {-x, -y, sz}},   // front (-y)
        {{x, y, 0}, {-x, y, 0}, {-x, y, sz}, {x, y, sz}},       // back
        {{x, -y, 0}, {x, y, 0}, {x, y, sz}, {x, -y, sz}},       // right
        {{-x, y, 0}, {-x, -y, 0}, {-x, -y, sz}, {-x, y, sz}},   // left
    };
    const float normals[6][3] = {{0, 0, 1}, {0, 0, -1}, {0, -1, 0}, {0, 1, 0}, {1, 0, 0}, {-1, 0, 0}};
    for (int f = 0; f < 6; ++f)
        AddQuad(out, faces[f], normals[f]);
}

void MakeGroundGrid(MeshSource& out, float sx, float sy, int cellsX, int cellsY)
{
    for (int j = 0; j <= cellsY; ++j) {
        for (int i = 0; i <= cellsX; ++i) {
            const float u = static_cast<float>(i) / cellsX, v = static_cast<float>(j) / cellsY;
            out.AddVertex((u - 0.5f) * sx, (v - 0.5f) * sy, 0, 0, 0, 1, u * cellsX, v * cellsY);
        }
    }
    const uint32_t row = static_cast<uint32_t>(cellsX + 1);
    for (int j = 0; j < cellsY; ++j) {
        for (int i = 0; i < cellsX; ++i) {
            const uint32_t a = j * row + i;
            out.AddTriangle(a, a + 1, a + row + 1);
            out.AddTriangle(a, a + row + 1, a + row);
        }
    }
}

namespace {

// The figure's bones, as its skeleton numbers them.
enum FigureBone : uint32_t { kRoot, kPelvis, kSpine, kHead, kLegLeft, kLegRight, kHeadTurn, kUpperControl };

// One ring of a limb: its height, half widths in x and y, and the bones that move it: 'bone'
// alone, or with 'blend' > 0 that much of 'other' too.
struct LimbRing {
    float z, rx, ry;
    uint32_t bone;
    uint32_t other = kRoot;
    float blend = 0;
};

// A closed prism of rings around the upright through (cx, cy), capped at both ends, each ring
// bound to its bones; texture coordinates run around it and up the figure's height.
void AddLimb(MeshSource& out, float cx, float cy, const std::vector<LimbRing>& rings, float height)
{
    const int sides = 10;
    const uint32_t row = sides + 1;
    const uint32_t first = static_cast<uint32_t>(out.VertexCount());
    const auto bind = [&](uint32_t vertex, const LimbRing& ring) {
        const uint32_t bones[4] = {ring.bone, ring.other, 0, 0};
        const float weights[4] = {1 - ring.blend, ring.blend, 0, 0};
        out.BindVertex(vertex, bones, weights);
    };
    for (const LimbRing& ring : rings) {
        for (int s = 0; s <= sides; ++s) {
            const float a = 2 * kPi * s / sides;
            const float c = std::cos(a), n = std::sin(a);
            float nx = c / ring.rx, ny = n / ring.ry;
            const float length = std::sqrt(nx * nx + ny * ny);
            nx /= length;
            ny /= length;
            bind(out.AddVertex(cx + ring.rx * c, cy + ring.ry * n, ring.z, nx, ny, 0,
                               static_cast<float>(s) / sides, ring.z / height),
                 ring);
        }
    }
    for (uint32_t r = 0; r + 1 < rings.size(); ++r) {
        for (uint32_t s = 0; s < static_cast<uint32_t>(sides); ++s) {
            const uint32_t a = first + r * row + s;
            out.AddTriangle(a, a + 1, a + row + 1);
            out.AddTriangle(a, a + row + 1, a + row);
        }
    }
    const LimbRing& bottom = rings.front();
    const LimbRing& top = rings.back();
    const uint32_t low = out.AddVertex(cx, cy, bottom.z, 0, 0, -1, 0.5f, bottom.z / height);
    bind(low, bottom);
    const uint32_t high = out.AddVertex(cx, cy, top.z, 0, 0, 1, 0.5f, top.z / height);
    bind(high, top);
    const uint32_t last = first + static_cast<uint32_t>(rings.size() - 1) * row;
    for (uint32_t s = 0; s < static_cast<uint32_t>(sides); ++s) {
        out.AddTriangle(low, first + s + 1, first + s);
        out.AddTriangle(high, last + s, last + s + 1);
    }
}

}  // namespace

void MakeJointedFigure(MeshSource& out, float radius, float height, float stride, bool creature)
{
    // Two legs from the floor to the hips, each on its bone; the torso from below the hips to
    // the shoulders, the pelvis's below the waist and the spine's above it, both at the waist;
    // the head on its turning bone, so that looking around turns it.
    const float r = radius, h = height;
    for (const auto& [x, bone] : {std::pair{-r * 0.5f, kLegLeft}, std::pair{r * 0.5f, kLegRight}})
        AddLimb(out, x, 0,
                {{0, r * 0.4f, r * 0.45f, bone}, {h * 0.25f, r * 0.38f, r * 0.42f, bone},
                 {h * 0.52f, r * 0.42f, r * 0.45f, bone}},
                h);
    AddLimb(out, 0, 0,
            {{h * 0.44f, r * 0.92f, r * 0.6f, kPelvis},
             {h * 0.6f, r * 0.88f, r * 0.55f, kPelvis},
             {h * 0.7f, r * 0.9f, r * 0.55f, kPelvis, kSpine, 0.5f},
             {h * 0.8f, r, r * 0.62f, kSpine},
             {h * 0.84f, r * 0.7f, r * 0.5f, kSpine}},
            h);
    AddLimb(out, 0, 0,
            {{h * 0.83f, r * 0.3f, r * 0.3f, kHeadTurn},
             {h * 0.87f, r * 0.62f, r * 0.62f, kHeadTurn},
             {h * 0.96f, r * 0.62f, r * 0.62f, kHeadTurn},
             {h, r * 0.3f, r * 0.3f, kHeadTurn}},
            h);

    out.hasModel = true;
    out.collidable = false;   // figures collide through their character controller
    AnimModel& model = out.model.model;
    model.name = out.name;
    AnimSkeleton& skeleton = model.skeleton;
    skeleton.SetName(out.name);
    // The root is "Root FP": a humanoid's whole-body clips are masked to what hangs from it.
    skeleton.AddBone("Root FP", -1, AnimTransform(), AnimMat4(), 0.1f);
    skeleton.AddBone("pelvis", 0, At(0, 0, height * 0.5f), AnimMat4(), 0.05f);
    skeleton.AddBone("spine", 1, At(0, 0, height * 0.2f), AnimMat4(), 0.02f);
    skeleton.AddBone("head", 2, At(0, 0, height * 0.2f), AnimMat4(), 0.01f);
    skeleton.AddBone("leg_l", 1, At(-radius * 0.5f, 0, 0), AnimMat4(), 0.01f);
    skeleton.AddBone("leg_r", 1, At(radius * 0.5f, 0, 0), AnimMat4(), 0.01f);
    // the head's turning bone, which looking around and aiming turn (last: the others keep
    // their indices)
    skeleton.AddBone("Head 3P", 3, AnimTransform(), AnimMat4(), 0.01f);
    // the chest, where fighters aim at a figure they stand close to
    skeleton.AddBone("Upper Control 3P", 2, At(0, 0, height * 0.1f), AnimMat4(), 0.01f);
    // the eye a first-person view looks from, a hand's breadth under the top of the head; it
    // hangs from the hips, so that it goes down with a crouch but not with the head's turns
    skeleton.AddBone("Head FP", 1, At(0, 0, height * 0.5f - 0.2f), AnimMat4(), 0.01f);
    skeleton.ComputeInverseWorldRest();

    AddFigureClips(out, stride, height);
    if (creature)
        AddCreatureClips(out, stride);
}

namespace {

// Keys of a position of the group's one bone, from 'from' to 'to' (in y) over 'seconds'.
void Lift(AnimTrackGroup& group, float from, float to, float seconds)
{
    const int track = group.AddTrack("tile");
    const float times[2] = {0.0f, seconds};
    const float values[6] = {0, from, 0, 0, to, 0};
    group.SetCurve(track, ANIM_CURVE_POSITION, times, values, 2);
}

}  // namespace

void AddSelectionClips(MeshSource& out, float lift)
{
    enum : int32_t { kActivate = 30, kDeactivate = 31 };
    if (out.VertexCount() == 0)
        return;
    const uint32_t bones[MeshSource::kInfluences] = {0, 0, 0, 0};
    const float weights[MeshSource::kInfluences] = {1, 0, 0, 0};
    // Binding the last vertex binds every one before it to bone 0 too.
    out.BindVertex(static_cast<uint32_t>(out.VertexCount() - 1), bones, weights);
    out.hasModel = true;
    AnimModel& model = out.model.model;
    model.name = out.name;
    AnimSkeleton& skeleton = model.skeleton;
    skeleton.SetName(out.name);
    skeleton.AddBone("tile", -1, AnimTransform(), AnimMat4(), 0.1f);
    skeleton.ComputeInverseWorldRest();
    Lift(AddClip(out, "Move Idle", 1.0f, kMove, kIdle, 0), 0, 0, 1.0f);
    Lift(AddClip(out, "Activate", 1.0f, kMove, kActivate, 0), lift, lift, 1.0f);
    Lift(AddClip(out, "Deactivate", 0.15f, kMove, kDeactivate, 1), lift, 0, 0.15f);
}

void AddPanel(MeshSource& out, const PanelSource& panel)
{
    const uint32_t material = static_cast<uint32_t>(out.materials.size());
    out.materials.push_back(panel.material);
    out.partNames.resize(out.materials.size());
    out.partNames.back() = panel.name;
    const float x0 = panel.left, y0 = panel.bottom, x1 = panel.left + panel.width, y1 = panel.bottom + panel.height;
    // counter-clockwise seen from +z: bottom-left, bottom-right, top-right, top-left
    const uint32_t a = out.AddVertex(x0, y0, 0, 0, 0, 1, panel.u0, panel.v1);
    const uint32_t b = out.AddVertex(x1, y0, 0, 0, 0, 1, panel.u1, panel.v1);
    const uint32_t c = out.AddVertex(x1, y1, 0, 0, 0, 1, panel.u1, panel.v0);
    const uint32_t d = out.AddVertex(x0, y1, 0, 0, 0, 1, panel.u0, panel.v0);
    out.AddTriangle(a, b, c);
    out.AddTriangle(a, c, d);
    out.triangleMaterials.resize(out.indices.size() / 3, material);
}

void AddBoxPart(MeshSource& out, const BoxPartSource& part)
{
    const size_t firstVertex = out.VertexCount();
    const size_t firstTriangle = out.indices.size() / 3;
    MakeBox(out, part.sx, part.sy, part.sz);
    for (size_t v = firstVertex; v < out.VertexCount(); ++v) {
        out.positions[v * 3 + 0] += part.x;
        out.positions[v * 3 + 1] += part.y;
        out.positions[v * 3 + 2] += part.z;
    }
    const uint32_t material = static_cast<uint32_t>(out.materials.size());
    out.materials.push_back(part.material);
    out.partNames.resize(out.materials.size());
    out.partNames.back() = part.name;
    out.triangleMaterials.resize(firstTriangle, 0);
    out.triangleMaterials.resize(out.indices.size() / 3, material);
}

namespace {

// False, with 'error' saying so, when a part of the mesh already has that name. Parts may name
// one material: each still gets a copy of its own (MeshObjectWriter.h), whose texture
// coordinates it scrolls alone.
bool IsPartFree(const MeshSource& out, const char* key, const std::string& name, std::string& error)
{
    for (const std::string& taken : out.partNames) {
        if (taken == name) {
            error = std::string(key) + " " + name + ": each part has a name of its own";
            return false;
        }
    }
    return true;
}

// "name material x y z sx sy sz"
bool ReadBoxPart(const std::string& value, BoxPartSource& part, std::string& error)
{
    std::istringstream in(value);
    in.imbue(std::locale::classic());
    if (!(in >> part.name >> part.material >> part.x >> part.y >> part.z >> part.sx >> part.sy >> part.sz) ||
        !std::isfinite(part.x) || !std::isfinite(part.y) || !std::isfinite(part.z) || !(part.sx > 0) ||
        !(part.sy > 0) || !(part.sz > 0) || !std::isfinite(part.sx) || !std::isfinite(part.sy) ||
        !std::isfinite(part.sz)) {
        error = "Part: expected a name, a material, the centre of its base and three positive extents";
        return false;
    }
    return true;
}

// "name material left bottom width height [u0 v0 u1 v1]"
bool ReadPanel(const std::string& value, PanelSource& panel, std::string& error)
{
    std::istringstream in(value);
    in.imbue(std::locale::classic());
    if (!(in >> panel.name >> panel.material >> panel.left >> panel.bottom >> panel.width >> panel.height) ||
        !std::isfinite(panel.left) || !std::isfinite(panel.bottom) || !(panel.width > 0) || !(panel.height > 0) ||
        !std::isfinite(panel.width) || !std::isfinite(panel.height)) {
        error = "Panel: expected a name, a material, a left and bottom and a positive width and height";
        return false;
    }
    float uv[4];
    int read = 0;
    while (read < 4 && in >> uv[read])
        ++read;
    if (read != 0 && read != 4) {
        error = "Panel " + panel.name + ": texture coordinates are four numbers";
        return false;
    }
    for (int i = 0; i < read; ++i) {
        if (!std::isfinite(uv[i])) {
            error = "Panel " + panel.name + ": texture coordinates are finite";
            return false;
        }
    }
    if (read == 4) {
        panel.u0 = uv[0];
        panel.v0 = uv[1];
        panel.u1 = uv[2];
        panel.v1 = uv[3];
    }
    return true;
}

}  // namespace

bool ReadShapeSource(const std::string& text, MeshSource& out, std::string& error)
{
    std::map<std::string, std::string> values;
    std::vector<std::string> panels;   // "Panel" lines, in order
    std::vector<std::string> parts;    // "Part" lines, in order
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (const size_t hash = line.find('#'); hash != std::string::npos)
            line.resize(hash);
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        auto trim = [](std::string s) {
            const size_t a = s.find_first_not_of(" \t\r");
            const size_t b = s.find_last_not_of(" \t\r");
            return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
        };
        const std::string key = trim(line.substr(0, equals));
        if (key == "Panel")
            panels.push_back(trim(line.substr(equals + 1)));
        else if (key == "Part")
            parts.push_back(trim(line.substr(equals + 1)));
        else
            values[key] = trim(line.substr(equals + 1));
    }
    auto numbers = [&](const char* key, int count, float* out, const float* fallback) {
        auto found = values.find(key);
        if (found == values.end()) {
            for (int i = 0; i < count; ++i)
                out[i] = fallback[i];
            return true;
        }
        std::istringstream in(found->second);
        in.imbue(std::locale::classic());
        for (int i = 0; i < count; ++i) {
            if (!(in >> out[i]) || !std::isfinite(out[i]) || out[i] <= 0) {
                error = std::string(key) + ": expected " + std::to_string(count) + " positive numbers";
                return false;
            }
        }
        return true;
    };
    out.name = values["Name"];
    if (out.name.empty()) {
        error = "Name: missing";
        return false;
    }
    const std::string shape = values["Shape"];
    if (shape == "Box") {
        const float fallback[3] = {1, 1, 1};
        float size[3];
        if (!numbers("Size", 3, size, fallback))
            return false;
        MakeBox(out, size[0], size[1], size[2]);
        if (!parts.empty()) {
            // The first box comes first, named after the mesh, with the mesh's material.
            const auto material = values.find("Material");
            out.materials.push_back(material == values.end() ? "default" : material->second);
            out.partNames.push_back(out.name);
        }
        for (const std::string& value : parts) {
            BoxPartSource part;
            if (!ReadBoxPart(value, part, error))
                return false;
            // Parts are found by name.
            if (!IsPartFree(out, "Part", part.name, error))
                return false;
            AddBoxPart(out, part);
        }
    } else if (!parts.empty()) {
        error = "Part: only a Box shape has further parts";
        return false;
    } else if (shape == "Grid") {
        const float fallbackSize[2] = {10, 10}, fallbackCells[2] = {4, 4};
        float size[2], cells[2];
        if (!numbers("Size", 2, size, fallbackSize) || !numbers("Cells", 2, cells, fallbackCells))
            return false;
        if (cells[0] > 256 || cells[1] > 256) {
            error = "Cells: at most 256 a side";
            return false;
        }
        MakeGroundGrid(out, size[0], size[1], static_cast<int>(cells[0]), static_cast<int>(cells[1]));
    } else if (shape == "Figure") {
        const float r0 = 0.3f, h0 = 1.8f, s0 = 1.2f;
        float radius, height, stride;
        if (!numbers("Radius", 1, &radius, &r0) || !numbers("Height", 1, &height, &h0) ||
            !numbers("Stride", 1, &stride, &s0))
            return false;
        bool creature = false;
        if (auto found = values.find("Creature Clips"); found != values.end()) {
            if (found->second != "true" && found->second != "false") {
                error = "Creature Clips: expected true or false";
                return false;
            }
            creature = found->second == "true";
        }
        MakeJointedFigure(out, radius, height, stride, creature);
    } else if (shape == "Panels") {
        if (panels.empty()) {
            error = "Panel: a Panels shape has at least one";
            return false;
        }
        for (const std::string& value : panels) {
            PanelSource panel;
            if (!ReadPanel(value, panel, error))
                return false;
            // Parts are found by name and scroll their own material's texture coordinates.
            if (!IsPartFree(out, "Panel", panel.name, error))
                return false;
            AddPanel(out, panel);
        }
        if (auto found = values.find("Selection Lift"); found != values.end()) {
            const float none = 0;
            float lift = 0;
            if (!numbers("Selection Lift", 1, &lift, &none))
                return false;
            AddSelectionClips(out, lift);
        }
    } else {
        error = "Shape: expected Box, Grid, Figure or Panels, not \"" + shape + "\"";
        return false;
    }
    if (auto found = values.find("Mesh Type"); found != values.end()) {
        bool known = false;
        for (const char* name : TEnumNames<MESH_TYPE>::names)
            known = known || found->second == name;
        if (!known) {
            error = "Mesh Type: expected Normal, HUD or Terrain, not \"" + found->second + "\"";
            return false;
        }
        out.meshType = found->second;
    }
    if (auto found = values.find("Collidable Shape"); found != values.end())
        out.collidableShape = found->second;
    if (auto found = values.find("Collidable Placement"); found != values.end()) {
        // "(x y z) (yaw pitch roll) (sx sy sz)", the placement's text form, sized above 0.
        std::string numbers = found->second;
        int groups = 0;
        for (char& c : numbers) {
            if (c == '(' || c == ')') {
                groups += c == '(';
                c = ' ';
            }
        }
        std::istringstream in(numbers);
        in.imbue(std::locale::classic());
        float v[9];
        bool good = groups == 3;
        for (int i = 0; good && i < 9; ++i)
            good = static_cast<bool>(in >> v[i]) && std::isfinite(v[i]) && (i < 6 || v[i] > 0);
        std::string rest;
        good = good && !(in >> rest);
        if (!good) {
            error = "Collidable Placement: expected (x y z) (yaw pitch roll) (sx sy sz), the sizes above 0";
            return false;
        }
        out.collidablePlacement = found->second;
    }
    // Parts carried by a figure (its gun, barrels) stay out of the physics scene: the shots
    // fired from them would hit them.
    if (auto found = values.find("Collidable"); found != values.end()) {
        if (found->second != "true" && found->second != "false") {
            error = "Collidable: expected true or false";
            return false;
        }
        out.collidable = found->second == "true";
    }
    // A Panels shape names its materials part by part, a Box with parts its first one too.
    if (shape != "Panels" && parts.empty()) {
        if (auto found = values.find("Material"); found != values.end())
            out.materials.push_back(found->second);
    }
    return true;
}
