// Particle systems as data: the settings the framework reads and writes
// (duration, start lifetime, simulation speed, particle cap, shape scale) and
// a play flag. Nothing is simulated or drawn; the renderer only carries the
// sorting layer and order. Main thread only.
#pragma once

#include "platform/math/Vector3.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Component.h"

namespace Engine {

class ParticleSystem final : public Component {
  public:
    ParticleSystem() = default;
    ParticleSystem(const ParticleSystem&) = default;

    float duration = 5;
    float startLifetimeMultiplier = 5;
    float simulationSpeed = 1;
    int maxParticles = 1000;
    bool loop = true;
    Vector3 shapeScale = Vector3::One();

    void Play() { playing_ = true; }
    void Stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }

  private:
    bool playing_ = false;
};

class ParticleSystemRenderer final : public Renderer {
  public:
    ParticleSystemRenderer() = default;
    ParticleSystemRenderer(const ParticleSystemRenderer&) = default;
    Bounds bounds() const override { return {}; }
    void CollectDraws(std::vector<DrawCall>&) const override {}
};

}  // namespace Engine
