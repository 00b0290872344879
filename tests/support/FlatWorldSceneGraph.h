#pragma once
// A scene graph double for path tests: a flat world of walls, each a vertical strip over a 2D
// segment between two heights with a collidable of its own, and a ground at height 0 with
// rectangular holes. A sight line is blocked when its segment crosses a wall that is not in the
// query's exclusion lists (or belongs to the ignored object) at a height inside the strip.
// Every query is recorded, so a test can count them and see their end points.

#include "core/TArray.h"
#include "physics/XCollidable.h"
#include "physics/XSceneGraph.h"
#include "scene/XPlacedObject.h"

#include <memory>
#include <vector>

class FlatWorldSceneGraph : public XSceneGraph {
public:
    class Collidable : public XCollidable {
    public:
        Collidable(int shape, XCollidableOwner* owner) : XCollidable(owner), m_shape(shape) {}
        int GetShapeType() const override { return m_shape; }

    private:
        int m_shape;
    };
    struct Wall {
        float ax, ay, bx, by;
        float bottom, top;
        Collidable* collidable;
    };
    // A rectangle of the ground without ground (no height) or at a height of its own.
    struct Hole {
        float minX, minY, maxX, maxY;
        bool floor;
        float height;
    };
    struct Query {
        Vec3 from, to;
        uint32_t mask;
    };

    // A wall from (ax, ay) to (bx, by), from height 'bottom' to 'top', belonging to 'owner'.
    Collidable* AddWall(float ax, float ay, float bx, float by, int shape = XCollidable::SHAPE_BOX,
                        float bottom = -1000.0f, float top = 1000.0f, XCollidableOwner* owner = nullptr)
    {
        m_collidables.push_back(std::make_unique<Collidable>(shape, owner));
        walls.push_back(Wall{ax, ay, bx, by, bottom, top, m_collidables.back().get()});
        return m_collidables.back().get();
    }
    void AddHole(float minX, float minY, float maxX, float maxY) { holes.push_back(Hole{minX, minY, maxX, maxY, false, 0}); }
    void AddFloor(float minX, float minY, float maxX, float maxY, float height)
    {
        holes.push_back(Hole{minX, minY, maxX, maxY, true, height});
    }

    int GetKind() const override { return 99; }
    void ForEachActor(ActorFunction, void*) override {}

    bool LineOfSightExcluding(const XRay& ray, const XExclusionFilter& filter, XCollidable** out) override
    {
        return Clear(ray, filter.groupMask, filter.listA, filter.listB, nullptr, out);
    }
    bool LineOfSight(const XRay& ray, const XLineOfSightFilter& filter, XCollidable** out) override
    {
        return Clear(ray, filter.groupMask, nullptr, nullptr, filter.ignored, out);
    }
    bool FindGround(const Vec3& position, XRayHit* hit) override
    {
        ++groundQueries;
        float height = groundHeight;
        for (const Hole& h : holes) {
            if (position.x >= h.minX && position.x <= h.maxX && position.y >= h.minY && position.y <= h.maxY) {
                if (!h.floor)
                    return false;
                height = h.height;
            }
        }
        if (position.z < height)
            return false;
        if (hit)
            hit->m_point = Vec3(position.x, position.y, height);
        return true;
    }

    std::vector<Wall> walls;
    std::vector<Hole> holes;
    std::vector<Query> queries;
    int groundQueries = 0;
    float groundHeight = 0.0f;

private:
    static bool Listed(const TArray<XCollidable*>* list, XCollidable* collidable)
    {
        return list && list->Find(collidable);
    }
    bool Clear(const XRay& ray, uint32_t mask, const TArray<XCollidable*>* listA, const TArray<XCollidable*>* listB,
               XPlacedObject* ignored, XCollidable** out)
    {
        queries.push_back(Query{ray.origin, ray.origin + ray.delta, mask});
        if (out)
            *out = nullptr;
        float nearest = 2.0f;
        for (const Wall& wall : walls) {
            if (Listed(listA, wall.collidable) || Listed(listB, wall.collidable))
                continue;
            if (ignored && wall.collidable->GetOwnerObject() == ignored)
                continue;
            float t;
            if (!Crosses(ray, wall, t) || t >= nearest)
                continue;
            const float z = ray.origin.z + ray.delta.z * t;
            if (z < wall.bottom || z > wall.top)
                continue;
            nearest = t;
            if (out)
                *out = wall.collidable;
        }
        return nearest > 1.0f;
    }
    // Where along the ray (0..1) its horizontal projection crosses the wall's segment.
    static bool Crosses(const XRay& ray, const Wall& wall, float& t)
    {
        const float px = ray.origin.x, py = ray.origin.y, rx = ray.delta.x, ry = ray.delta.y;
        const float qx = wall.ax, qy = wall.ay, sx = wall.bx - wall.ax, sy = wall.by - wall.ay;
        const float denominator = rx * sy - ry * sx;
        if (denominator == 0.0f)
            return false;
        t = ((qx - px) * sy - (qy - py) * sx) / denominator;
        const float u = ((qx - px) * ry - (qy - py) * rx) / denominator;
        return t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f;
    }

    std::vector<std::unique_ptr<Collidable>> m_collidables;
};
