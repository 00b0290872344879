// How one living particle moves during one step of its emitter's clock.

#include "fx/XParticle.h"
#include "fx/XParticleEmitter.h"

#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "core/XUnits.h"
#include "physics/XSceneGraph.h"
#include "scene/XParticleEffector.h"
#include "scene/XScene.h"

#include <algorithm>
#include <cmath>

namespace {

// The smallest normal float. Added to a length it is lost in rounding for ordinary vectors, but it
// keeps the division in Normal finite for a zero vector, which then stays zero.
constexpr float kTiny = 1.1754944e-38f;

Vec3 Normal(const Vec3& v)
{
    return v * (1.0f / (v.Length() + kTiny));
}

// Returns a reference so that the loops over axes can write a component; 0 is x, 1 is y and
// anything else is z.
float& Axis(Vec3& v, int a)
{
    return a == 0 ? v.x : a == 1 ? v.y : v.z;
}

float AxisOf(const Vec3& v, int a)
{
    return a == 0 ? v.x : a == 1 ? v.y : v.z;
}

// (1 - drag)^dt with the drag held in [0, 1]: beyond it the base turns negative (NaN for a
// fractional step) or the speed grows; 1 stops the component.
float Damping(float drag, float dt)
{
    // As a power of the step, the damping does not depend on how time is cut up: a drag of 0.75
    // leaves 0.25 of the speed after one second, and 0.5 after each of two half seconds.
    return std::pow(1.0f - std::clamp(drag, 0.0f, 1.0f), dt);
}

// A component of -0 counts as zero, NaN does not.
bool IsZero(const Vec3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

Vec3 Hadamard(const Vec3& a, const Vec3& b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

// The pull toward a point at squared distance r2 with strength k (already times the step).
// At zero distance the direction is the zero vector and k / r2 overflows: no pull then, so
// that the velocity stays a number.
Vec3 RelativePull(const Vec3& toward, float r2, float k)
{
    if (r2 == 0.0f)
        return Vec3();
    // Falls off with the square of the distance: at distance 2 with k = 8 the pull has length 8 /
    // 4 = 2. A tiny r2 that is not zero can still overflow, hence the check of the result.
    const Vec3 pull = Normal(toward) * (k / r2);
    return std::isfinite(pull.x) && std::isfinite(pull.y) && std::isfinite(pull.z) ? pull : Vec3();
}

// The per-frame figures of a plain step (see MoveRun).
struct PlainForces {
    float dt, half;
    float sx, sy, sz;      // the parent's scale
    float dx, dy, dz;      // drag factors
    float gx, gy, gz;      // weight times gravity times the step
    // One minus the fade-in. At 1 the acceleration is full from birth; at 0 it grows with the age
    // fraction; at 0.5 it is 0.5 * 0.5 + 0.5 = 0.75 of full at half life.
    float kx, ky, kz;      // acceleration fade-in weights
    float ax, ay, az;      // acceleration
    float tumbleFactor;
};

// One plain step of n particles, the hot fields in one pass (the arrays as parameters, so that
// the loop runs on whole vectors).
void PlainStep(int n, const PlainForces& k, float* __restrict px, float* __restrict py, float* __restrict pz,
               float* __restrict vx, float* __restrict vy, float* __restrict vz, float* __restrict age,
               const float* __restrict life)
{
    const float dt = k.dt;
    const float half = k.half;
    const float sx = k.sx, sy = k.sy, sz = k.sz;
    const float dx = k.dx, dy = k.dy, dz = k.dz;
    const float gx = k.gx, gy = k.gy, gz = k.gz;
    const float kx = k.kx, ky = k.ky, kz = k.kz;
    const float ax = k.ax, ay = k.ay, az = k.az;
    for (int i = 0; i < n; ++i) {
        // The age advances here, before the forces, so the fraction f belongs to the end of the
        // step. Move does not advance the age itself and relies on finding it already done.
        const float a = age[i] + dt;
        age[i] = a;
        const float f = a / life[i];  // every life of a run is positive
        float x = vx[i];
        float y = vy[i];
        float z = vz[i];
        // Half the step runs at the old velocity and half at the new one. A particle going from
        // speed 0 to 10 in one second moves 0 + 5 units at scale 1, as constant acceleration
        // demands.
        const float qx = px[i] + x * half * sx;
        const float qy = py[i] + y * half * sy;
        const float qz = pz[i] + z * half * sz;
        x = x * dx + gx;
        y = y * dy + gy;
        z = z * dz + gz;
        // The grouping of the terms is the one in Move. Regrouping them would round differently
        // and make the two paths drift apart.
        x += ((1.0f - kx) * f + kx) * dt * ax;
        y += ((1.0f - ky) * f + ky) * dt * ay;
        z += ((1.0f - kz) * f + kz) * dt * az;
        px[i] = qx + x * half * sx;
        py[i] = qy + y * half * sy;
        pz[i] = qz + z * half * sz;
        vx[i] = x;
        vy[i] = y;
        vz[i] = z;
    }
}

// Spin and growth of a plain step.
void PlainSpin(int n, float dt, float* __restrict spin, const float* __restrict spinRate)
{
    for (int i = 0; i < n; ++i)
        spin[i] += dt * spinRate[i];
}

void PlainGrowth(int n, float dt, float* __restrict size, const float* __restrict growth)
{
    for (int i = 0; i < n; ++i) {
        // Gives the same result as the std::max in Move, also for NaN, which fails the comparison
        // and is kept.
        const float grown = size[i] + dt * growth[i];
        size[i] = grown < 0.0f ? 0.0f : grown;
    }
}

// The tumble of a plain step on one axis.
void PlainTumble(int n, float dt, float factor, float* __restrict angle, float* __restrict rate)
{
    for (int i = 0; i < n; ++i) {
        // The rate is damped before it turns the angle, in the order Move uses.
        rate[i] = rate[i] * factor;
        angle[i] += rate[i] * dt;
    }
}

} // namespace

// Changes the state in place and needs a loaded definition. Positions are in world space when the
// definition drops its particles, else in emitter space, so world points are shifted by the
// emitter's position w where the two meet. The order matters: spring, spiral and turbulence come
// first, then the two half steps around drag, weight and acceleration, then attraction, and last
// the bounce, which must see the final position of the step.
void XParticleEmitter::Move(XParticleState& p, XParticleRecord& r, int index, float dt)
{
    const XParticle& d = *m_definition;
    const bool dropped = d.drop.Get();
    const Vec3 w = GetPosition();
    const Vec3 scale = GetParent() ? ParentScale() : Vec3(1.0f, 1.0f, 1.0f);
    // Kept from before any displacement, so that the physics bounce can test the whole path of
    // this step.
    const Vec3 start = p.position;

    // spring and spiral about the emitter's axes
    const Vec3 local = dropped ? p.position - w : p.position;
    const Vec3 spring = d.spring.Get();
    const Vec3 spiral = d.spiral.Get();
    for (int a = 0; a < 3; ++a) {
        const float springA = AxisOf(spring, a);
        const float spiralA = AxisOf(spiral, a);
        if (springA == 0.0f && spiralA == 0.0f)
            continue;
        // The two axes across a: y and z for x, z and x for y, x and y for z.
        const int u = (a + 1) % 3;
        const int v = (a + 2) % 3;
        const float pu = AxisOf(local, u);
        const float pv = AxisOf(local, v);
        // The distance from the axis, which hides the record named r inside this loop. The negated
        // test below skips particles almost on the axis, where dividing by it would blow up, and
        // NaN as well.
        const float r = std::sqrt(pu * pu + pv * pv);
        if (!(r > 0.001f))
            continue;
        // The spring pulls in proportion to the offset: 2 units off with a spring of 3 loses 6
        // units of speed per scaled second.
        Axis(p.velocity, u) -= dt * pu * springA;
        Axis(p.velocity, v) -= dt * pv * springA;
        // At a right angle to the offset and as long as r, so dividing by r makes the spiral's
        // push equal at every distance. About z at (2, 0, 0) it is (0, -2, 0), giving (0, -1, 0)
        // times the spiral and the step.
        Vec3 tangent;
        if (a == 0)
            tangent = Vec3(0.0f, local.z, -local.y);
        else if (a == 1)
            tangent = Vec3(-local.z, 0.0f, local.x);
        else
            tangent = Vec3(local.y, -local.x, 0.0f);
        p.velocity += tangent * (dt / r * spiralA);
    }

    // turbulence: without local time the clock is the engine's real time, which runs on while
    // the game is paused
    const float realTime = g_pEngineClocks ? g_pEngineClocks->m_fRealTime : 0.0f;
    float tau = d.turbulenceLocalTime.Get() ? p.age : d.timeScale.Get() * realTime;
    const Vec3 spatial = d.turbulenceSpatialFactor.Get();
    // Shifts the clock by position, so that particles in different places sway out of step. With a
    // factor of (10, 0, 0), one unit along x is one unit of time.
    if (spatial.x != 0.0f || spatial.y != 0.0f || spatial.z != 0.0f)
        tau += Dot(p.position, spatial) / 10.0f;
    // Gives each slot its own offset in the wave; with a factor of 0 all slots share one phase.
    const float phase = d.turbulenceInitialFactor.Get() * static_cast<float>(index);
    // This turbulence displaces the position directly and leaves no speed behind, while the vector
    // turbulence after it goes into the velocity and so carries on into later steps.
    for (int a = 0; a < 3; ++a) {
        const float amount = AxisOf(d.turbulenceAmount.Get(), a);
        if (amount != 0.0f)
            Axis(p.position, a) += std::sin(AxisOf(d.turbulenceFreq.Get(), a) * tau + phase) * amount * dt;
    }
    for (int a = 0; a < 3; ++a) {
        const float amount = AxisOf(d.vectorTurbulenceAmount.Get(), a);
        if (amount != 0.0f)
            Axis(p.velocity, a) += std::sin(AxisOf(d.vectorTurbulenceFreq.Get(), a) * tau + phase) * amount * dt;
    }

    // half step, forces, half step
    p.position += Hadamard(p.velocity * (0.5f * dt), scale);
    const Vec3 drag = d.drag.Get();
    if (drag.x != 0.0f || drag.y != 0.0f || drag.z != 0.0f) {
        // Every particle of a frame steps by the same dt: the factors are worked out once.
        if (dt != m_dragStep || drag.x != m_dragOf.x || drag.y != m_dragOf.y || drag.z != m_dragOf.z) {
            // The step length and the drag are the key of the cached factors. The stored step
            // begins at -1, so a first step of ordinary length computes them.
            m_dragStep = dt;
            m_dragOf = drag;
            m_dragFactor = Vec3(Damping(drag.x, dt), Damping(drag.y, dt), Damping(drag.z, dt));
        }
        p.velocity = Hadamard(p.velocity, m_dragFactor);
    }
    if (d.weight.Get() != 0.0f)
        p.velocity += GetGravity() * (d.weight.Get() * dt);
    // A life of zero gives 0 instead of a division by zero.
    const float f = p.life > 0.0f ? p.age / p.life : 0.0f;
    for (int a = 0; a < 3; ++a) {
        const float k = 1.0f - AxisOf(d.accelerationFadeIn.Get(), a);
        Axis(p.velocity, a) += ((1.0f - k) * f + k) * dt * AxisOf(d.acceleration.Get(), a);
    }
    p.position += Hadamard(p.velocity * (0.5f * dt), scale);

    p.spinAngle += dt * p.spinRate;
    p.size = std::max(p.size + dt * p.growth, 0.0f);

    // attraction
    const Vec3 at = p.position;
    // An attractor object that is gone resolves to null, and the definition's own attraction then
    // applies.
    XPlacedObject* attractor = m_attractor ? GetAttractor() : nullptr;
    const int kind = d.attractor.Get();
    const bool effectorFocus = d.attractorFocus.Get() == PARTICLE_ATTRACT_FOCUS_EFFECTOR;
    // Three sources of attraction, one per step: the attractor object set on this emitter comes
    // first, then the scene's effectors if the definition focuses on them, else the definition's
    // fixed point.
    if (!attractor && !effectorFocus) {
        if (kind != PARTICLE_ATTRACTOR_NONE) {
            // Brought into the particle's space. With the emitter at x = 10, a global point at x =
            // 12 becomes 2 for particles in emitter space; a local point at 2 becomes 12 for
            // dropped ones.
            Vec3 point = d.attractorPoint.Get();
            if (!dropped && d.attractorFocus.Get() == PARTICLE_ATTRACT_FOCUS_GLOBAL)
                point -= w;
            if (dropped && d.attractorFocus.Get() == PARTICLE_ATTRACT_FOCUS_LOCAL)
                point += w;
            const Vec3 toPoint = point - at;
            // The linear pull blends the velocity into the offset to the point as the particle
            // ages: at a quarter of its life it keeps 0.75 of the velocity and takes 0.25 of the
            // offset, and at the end it takes the offset alone.
            if (kind == PARTICLE_ATTRACTOR_LINEAR) {
                if (p.life > 0.0f)
                    p.velocity = p.velocity * (1.0f - f) + toPoint * f;
            } else if (kind == PARTICLE_ATTRACTOR_GRAVITY_CONSTANT) {
                p.velocity += Normal(toPoint) * (dt * d.attractorGravity.Get());
            } else if (kind == PARTICLE_ATTRACTOR_GRAVITY_RELATIVE) {
                p.velocity += RelativePull(toPoint, (at - point).LengthSquared(), dt * 60.0f * d.attractorGravity.Get());
            }
        }
    } else if (kind == PARTICLE_ATTRACTOR_LINEAR || (m_attractorMode == 1 && attractor)) {
        // A definition with a linear attractor lands here even when the attractor object was set
        // with another mode.
        if (p.life > 0.0f) {
            Vec3 target;
            float total = 0.0f;
            if (attractor) {
                target = attractor->GetPosition();
                total = 1.0f;
            } else {
                // The target is the mean of the effectors' positions weighted by gravity: 1 at x =
                // 0 and 3 at x = 8 give 24 / 4 = 6. Only positive gravities count, so the total
                // cannot cancel to zero; with none there is no pull.
                for (const XParticleEffector* effector : XParticleEffector::GetEffectors()) {
                    const float g = effector->GetGravity();
                    if (effector->AppliesTo(d.GetName()) && g > 0.0f) {
                        target += effector->GetPosition() * g;
                        total += g;
                    }
                }
                if (total > 0.0f)
                    target = target * (1.0f / total);
            }
            if (total > 0.0f) {
                if (!dropped)
                    target -= w;
                p.velocity = p.velocity * (1.0f - f) + (target - at) * f;
            }
        }
    } else if (attractor) {
        const Vec3 o = attractor->GetPosition();
        if (m_attractorMode == 2)
            p.velocity += Normal(o - at) * (dt * m_attractorGravity);
        else if (m_attractorMode == 3)
            p.velocity += RelativePull(o - at, (at - o).LengthSquared(), dt * 60.0f * m_attractorGravity);
    } else if (kind == PARTICLE_ATTRACTOR_GRAVITY_CONSTANT || kind == PARTICLE_ATTRACTOR_GRAVITY_RELATIVE) {
        // Here each effector pulls by itself and the pulls add up. One with negative gravity
        // pushes the particle away.
        for (const XParticleEffector* effector : XParticleEffector::GetEffectors()) {
            if (!effector->AppliesTo(d.GetName()))
                continue;
            const Vec3 e = dropped ? effector->GetPosition() : effector->GetPosition() - w;
            const float g = effector->GetGravity();
            if (kind == PARTICLE_ATTRACTOR_GRAVITY_CONSTANT)
                p.velocity += Normal(e - at) * (dt * g);
            else
                p.velocity += RelativePull(e - at, (at - e).LengthSquared(), dt * 60.0f * g);
        }
    }

    // bounce
    const int plane = d.bouncePlane.Get();
    // Either kind of bounce fills these in for the shared handling further down. The direction
    // stays +Z unless a physics hit supplies its normal.
    bool bounced = false;
    Vec3 hitPoint;
    Vec3 bounceVelocity;
    Vec3 bounceDirection(0.0f, 0.0f, 1.0f);
    if (plane == PARTICLE_BOUNCE_PHYSICS_ALL || plane == PARTICLE_BOUNCE_PHYSICS_STATIC) {
        XScene* scene = XScene::Current();
        XSceneGraph* graph = scene ? scene->GetSceneGraph() : nullptr;
        XRayHit hit;
        XRayFilter filter;
        // The two masks differ only in bit 0x02, which the static mode leaves out.
        filter.groupMask = plane == PARTICLE_BOUNCE_PHYSICS_ALL ? 0x36u : 0x34u;
        // The ray needs world space. Testing the segment from start to end also finds a thin
        // surface that the particle crossed within the step.
        const Vec3 from = dropped ? start : start + w;
        const Vec3 to = dropped ? p.position : p.position + w;
        if (graph && graph->RaycastSegmentClosest(from, to, filter, &hit)) {
            const Vec3 before = p.velocity;
            const Vec3 n = hit.m_normal;
            // Mirrors the velocity on the unit normal and then scales all of it: (3, 0, -4) on a
            // floor becomes (3, 0, 4), and with an elasticity of 0.5 (1.5, 0, 2).
            p.velocity = (p.velocity - n * (2.0f * Dot(p.velocity, n))) * d.bounceElasticity.Get();
            // The part of the new velocity along the normal. In that example the directions differ
            // by (0, 0, 1.6), times half the speed of 2.5 gives (0, 0, 2).
            bounceVelocity = (Normal(p.velocity) - Normal(before)) * (0.5f * p.velocity.Length());
            p.position = hit.m_point + p.velocity * dt;
            if (!dropped)
                p.position -= w;
            hitPoint = hit.m_point;
            bounceDirection = n;
            bounced = true;
        }
    } else if (plane == PARTICLE_BOUNCE_LOCAL || plane == PARTICLE_BOUNCE_WORLD) {
        // The plane's height in the particle's space: a local height of 0 under an emitter at z =
        // 5 is 5 for dropped particles.
        float zb = d.bounceZ.Get();
        if (!dropped && plane == PARTICLE_BOUNCE_WORLD)
            zb -= w.z;
        if (dropped && plane == PARTICLE_BOUNCE_LOCAL)
            zb += w.z;
        // The emitter's own side is the allowed one: from above or on the plane, particles bounce
        // when they get below it, and from below when they get above it. A particle with no
        // velocity does not bounce.
        const float origin = dropped ? w.z : 0.0f;
        const bool otherSide = (origin >= zb) ? p.position.z < zb : p.position.z > zb;
        if (otherSide && (p.velocity.x != 0.0f || p.velocity.y != 0.0f || p.velocity.z != 0.0f)) {
            const float depth = p.position.z - zb;
            // Moving parallel to the plane: the crossing point is the particle put onto it.
            hitPoint = p.velocity.z != 0.0f ? p.position - p.velocity * (depth / p.velocity.z)
                                            : Vec3(p.position.x, p.position.y, zb);
            // The depth is signed, so this mirrors the height: with the plane at 0, z = -0.5
            // becomes 0.5. At velocity (2, 0, -5) the crossing point lies 0.1 seconds back, 0.2
            // units less along x. Only the z velocity is reversed and scaled; x and y go on
            // unchanged.
            p.position.z = zb - depth;
            p.velocity.z = -d.bounceElasticity.Get() * p.velocity.z;
            bounceVelocity = Vec3(0.0f, 0.0f, p.velocity.z);
            bounced = true;
        }
    }
    if (bounced) {
        const Vec3 tumble = d.bounceTumble.Get();
        if (tumble.x != 0.0f || tumble.y != 0.0f || tumble.z != 0.0f) {
            // The speed after the bounce sets the spread of the new rates around the current ones:
            // a bounce tumble of 2 at a z speed of 5 gives 2 * 5 / 10 = 1 either way.
            const Vec3 t = tumble * (std::fabs(p.velocity.z) / 10.0f);
            for (int a = 0; a < 3; ++a)
                Axis(p.tumbleRates, a) = XParticleRandom::Range(AxisOf(p.tumbleRates, a), AxisOf(t, a));
        }
        if (!d.bounceSystem.Get().IsEmpty()) {
            const float u = XParticleRandom::Random01();
            // The start point is nudged a little along the bounce velocity, away from the surface.
            SpawnChild(p, r, d.bounceSystem.Get().GetText(), hitPoint + bounceVelocity * (0.001f + 0.001f * u),
                       bounceVelocity, bounceDirection);
        }
        // Counts even when there is no limit; a limit of 0 or less means none. At the limit,
        // setting the age to the life ends the particle, as IsLiving needs an age below the life.
        ++r.bounces;
        if (d.bounceMaxBounces.Get() > 0 && r.bounces >= d.bounceMaxBounces.Get())
            p.age = p.life;
    }

    // tumble
    if (d.tumbleDrag.Get() != 0.0f)
        p.tumbleRates = p.tumbleRates * Damping(d.tumbleDrag.Get(), dt);
    p.tumbleAngles += p.tumbleRates * dt;

    // attached systems follow
    for (XParticleEmitter* attached : r.attached) {
        if (!attached)
            continue;
        Mat4 m;
        // Dropped particles are already in world space; the others still need the emitter's
        // matrix. The velocity is per scaled second, so the time scale turns it into the outside
        // rate: 10 at a scale of 0.5 is 5.
        m.MakeTranslation(p.position);
        if (!dropped)
            m = m * GetWorldMatrix();
        attached->SetTransform(m, false);
        attached->SetInheritedVelocity(p.velocity * d.timeScale.Get());
    }
}

// Decides whether MoveRun may replace Move for this emitter. Whatever is added to Move without a
// counterpart in the plain loops must also be ruled out here. Zero amounts are enough to rule out
// turbulence, whatever the frequencies.
bool XParticleEmitter::MovesPlainly() const
{
    const XParticle& d = *m_definition;
    return IsZero(d.spring.Get()) && IsZero(d.spiral.Get()) && IsZero(d.turbulenceAmount.Get()) &&
           IsZero(d.vectorTurbulenceAmount.Get()) && d.attractor.Get() == PARTICLE_ATTRACTOR_NONE &&
           !m_attractor && d.bouncePlane.Get() == PARTICLE_BOUNCE_NONE && !m_attachedInUse &&
           d.deathSystem1.Get().IsEmpty() && d.deathSystem2.Get().IsEmpty() && d.deathSystem3.Get().IsEmpty();
}

// Ages the particles as well as moving them, so the ages must not have been advanced for this step
// before. Lives in the run must be positive, as the loop divides by them unchecked.
void XParticleEmitter::MoveRun(int begin, int end, float dt)
{
    if (begin >= end)
        return;
    // Every expression below is Move's for the same particle, term for term, so a particle
    // takes the same values whichever way it moves.
    const XParticle& d = *m_definition;
    const Vec3 scale = GetParent() ? ParentScale() : Vec3(1.0f, 1.0f, 1.0f);
    // A force that is off becomes its identity, so the loop has no branches: a factor of 1,
    // and an addend of -0 (x + -0 is x for every x, -0 included).
    const Vec3 drag = d.drag.Get();
    const Vec3 dragFactor = IsZero(drag) ? Vec3(1.0f, 1.0f, 1.0f)
                                         : Vec3(Damping(drag.x, dt), Damping(drag.y, dt), Damping(drag.z, dt));
    const Vec3 fall = d.weight.Get() != 0.0f ? GetGravity() * (d.weight.Get() * dt) : Vec3(-0.0f, -0.0f, -0.0f);
    const Vec3 acceleration = d.acceleration.Get();
    const Vec3 fadeIn = d.accelerationFadeIn.Get();
    const float tumbleDrag = d.tumbleDrag.Get();
    PlainForces k;
    k.dt = dt;
    k.half = 0.5f * dt;
    k.sx = scale.x;
    k.sy = scale.y;
    k.sz = scale.z;
    k.dx = dragFactor.x;
    k.dy = dragFactor.y;
    k.dz = dragFactor.z;
    k.gx = fall.x;
    k.gy = fall.y;
    k.gz = fall.z;
    k.kx = 1.0f - fadeIn.x;
    k.ky = 1.0f - fadeIn.y;
    k.kz = 1.0f - fadeIn.z;
    k.ax = acceleration.x;
    k.ay = acceleration.y;
    k.az = acceleration.z;
    k.tumbleFactor = tumbleDrag != 0.0f ? Damping(tumbleDrag, dt) : 1.0f;
    const XParticleSlots& s = m_slots;
    const int n = end - begin;
    const int b = begin;
    PlainStep(n, k, s.px + b, s.py + b, s.pz + b, s.vx + b, s.vy + b, s.vz + b, s.age + b, s.life + b);
    // With every rate +0 and no angle or size of -0, a finite step adds +0 and changes nothing.
    const bool finite = std::isfinite(dt);
    // The flags speak for the whole emitter: one spinning slot makes the loop run for every slot
    // of the run, and the others just add zero.
    if (m_spinning || !finite)
        PlainSpin(n, dt, s.spinAngle + b, s.spinRate + b);
    if (m_growing || !finite)
        PlainGrowth(n, dt, s.size + b, s.growth + b);
    // A full tumble drag with a negative step makes the factor infinite, and 0 times that is NaN,
    // so the factor is tested too.
    if (m_tumbling || !finite || !std::isfinite(k.tumbleFactor)) {
        PlainTumble(n, dt, k.tumbleFactor, s.tumbleAngleX + b, s.tumbleRateX + b);
        PlainTumble(n, dt, k.tumbleFactor, s.tumbleAngleY + b, s.tumbleRateY + b);
        PlainTumble(n, dt, k.tumbleFactor, s.tumbleAngleZ + b, s.tumbleRateZ + b);
    }
}
