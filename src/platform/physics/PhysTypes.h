#pragma once
// Plain value types of the physics layer: vectors, poses, bounds, the enumerations and flag
// words that pass through its calls, and the conversions between the engine's row-vector 4 x 4
// matrices and the layer's poses. Z is up everywhere.
//
// A pose is a 3 x 3 rotation applied to column vectors plus a translation. The engine's matrices
// multiply row vectors, so their upper 3 x 3 is the transpose of the pose's rotation and their
// row 3 is the translation. Controller positions are double precision.

#include <cstdint>

struct PhysVec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct PhysExtVec3 {
    double x = 0.0, y = 0.0, z = 0.0;
};

// Row r, column c is m[r][c]; applied to column vectors.
struct PhysMat33 {
    float m[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
};

struct PhysPose {
    PhysMat33 rotation;
    PhysVec3 position;
};

struct PhysBounds3 {
    PhysVec3 min, max;
};

// Collision groups 0 .. 31 are meaningful; a group number is stored in 16 bits on a shape.
constexpr uint32_t kPhysGroupCount = 32;

enum class PhysShapeType : uint32_t {
    Plane = 0, Sphere = 1, Box = 2, Capsule = 3, Wheel = 4, Convex = 5, Mesh = 6, Heightfield = 7,
    Invalid = 8
};

// Which shapes a query looks at.
enum class PhysShapesType : uint32_t { Static = 1, Dynamic = 2, All = 3 };

enum class PhysForceMode : uint32_t {
    Force = 0,              // mass x distance / time^2, over the next simulation call
    Impulse = 1,            // mass x distance / time, at once
    VelocityChange = 2,     // distance / time, at once
    SmoothImpulse = 3,      // an impulse spread over the next simulation call
    SmoothVelocityChange = 4,
    Acceleration = 5        // distance / time^2, over the next simulation call
};

// Actor flags.
constexpr uint32_t PHYS_AF_DISABLE_COLLISION = 1u << 0;

// Body flags of an actor description.
constexpr uint32_t PHYS_BF_DISABLE_GRAVITY = 1u << 0;
constexpr uint32_t PHYS_BF_KINEMATIC = 1u << 7;

// Contact-report flags of an actor-group pair.
constexpr uint32_t PHYS_NOTIFY_ON_START_TOUCH = 1u << 1;
constexpr uint32_t PHYS_NOTIFY_ON_END_TOUCH = 1u << 2;
constexpr uint32_t PHYS_NOTIFY_ON_TOUCH = 1u << 3;
constexpr uint32_t PHYS_NOTIFY_ALL = PHYS_NOTIFY_ON_START_TOUCH | PHYS_NOTIFY_ON_END_TOUCH | PHYS_NOTIFY_ON_TOUCH;
// The pair's normal force rose above the lower contact-report threshold of its actors.
constexpr uint32_t PHYS_NOTIFY_ON_START_TOUCH_FORCE_THRESHOLD = 1u << 8;

// What a ray report wants filled in (each hit has everything; the flags say what is asked).
constexpr uint32_t PHYS_RAYCAST_SHAPE = 1u << 0;
constexpr uint32_t PHYS_RAYCAST_IMPACT = 1u << 1;
constexpr uint32_t PHYS_RAYCAST_NORMAL = 1u << 2;
constexpr uint32_t PHYS_RAYCAST_FACE_NORMAL = 1u << 3;
constexpr uint32_t PHYS_RAYCAST_FACE_INDEX = 1u << 4;
constexpr uint32_t PHYS_RAYCAST_DISTANCE = 1u << 5;
constexpr uint32_t PHYS_RAYCAST_ALL = 0x3fu;

// Sweep flags.
constexpr uint32_t PHYS_SWEEP_STATICS = 1u << 0;
constexpr uint32_t PHYS_SWEEP_DYNAMICS = 1u << 1;

// Controller collision flags answered by a move.
constexpr uint32_t PHYS_CC_COLLISION_SIDES = 1u << 0;
constexpr uint32_t PHYS_CC_COLLISION_UP = 1u << 1;
constexpr uint32_t PHYS_CC_COLLISION_DOWN = 1u << 2;

enum class PhysControllerAction : uint32_t { None = 0, Push = 1 };

enum class PhysParameter : uint32_t {
    Penalty = 0,
    SkinWidth = 1,          // the margin every new box, convex and mesh shape gets
    DefaultSleepLinVelSquared = 2,
    DefaultSleepAngVelSquared = 3,
    BounceThreshold = 4,
    DynamicFrictionScaling = 5,
    StaticFrictionScaling = 6,
    MaxAngularVelocity = 7,
    Count = 8
};

// Conversions between an engine matrix (16 floats, row-vector order, rows 0 to 2 the axes and
// row 3 the translation) and a pose. Back again, column 3 becomes (0, 0, 0, 1).
PhysPose PhysPoseFromRowMatrix(const float m[16]);
void PhysPoseToRowMatrix(const PhysPose& pose, float out[16]);
PhysExtVec3 PhysToExt(const PhysVec3& v);
PhysVec3 PhysFromExt(const PhysExtVec3& v);
