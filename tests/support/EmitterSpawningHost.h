#pragma once
// A recording scene host that keeps the names and places of the particle emitters it is asked
// to spawn and, when asked, makes real emitters for them (owned here) so a test can look at
// how the caller placed and attached them.

#include "fx/XParticleEmitter.h"
#include "scene/SceneTestSupport.h"

#include <memory>
#include <string>
#include <vector>

class EmitterSpawningHost : public RecordingHost {
public:
    XSceneObject* SpawnParticleEmitter(const char* name, const Vec3& position) override
    {
        emitters.emplace_back(name);
        at = position;
        if (!makeEmitters)
            return nullptr;
        made.push_back(std::make_unique<XParticleEmitter>());
        made.back()->SetParticleName(name);
        made.back()->SetPosition(position, true);
        return made.back().get();
    }

    std::vector<std::string> emitters;
    Vec3 at;
    bool makeEmitters = false;
    std::vector<std::unique_ptr<XParticleEmitter>> made;
};
