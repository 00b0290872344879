// Queueing and culling the render items of 10,000 sub-meshes against a frustum (XMesh::Draw
// into the scene's record queue, kept between frames as the scene keeps it) against a plain loop
// that transforms their bounding spheres, tests them against the same planes and appends the same
// record (an XRenderItem with the same fields) to a kept queue; the engine alone makes its
// virtual scene calls, the owner and fade tests and the queue choice. And the effect parameter sets of one
// lit draw (matrices, four lights, colours, then a commit) against plain memcpy calls of the
// same bytes into one block.

#include "core/XShapes.h"
#include "platform/gfx/GfxDeviceNull.h"
#include "platform/gfx/GfxEffect.h"
#include "platform/gfx/GfxEffectText.h"
#include "render/XMesh.h"
#include "render/XMeshObject.h"
#include "render/XRenderScene.h"
#include "support/BaselineRatio.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The baseline appends at most one item per mesh, so reserving this many before the loop keeps its
// queue from growing while it is timed.
constexpr int kMeshCount = 10000;

// Six planes of a box frustum around the origin: about half of the meshes are inside.
std::vector<Plane> Frustum()
{
    // The normals point inwards, so a distance is positive inside the box. With radius 2 a sphere
    // passes while its centre is within 52 of the origin on every axis; centres spread over -100
    // to 100 pass at about 0.52 cubed, or 14 percent.
    return {Plane(Vec3(1, 0, 0), 50), Plane(Vec3(-1, 0, 0), 50), Plane(Vec3(0, 1, 0), 50),
            Plane(Vec3(0, -1, 0), 50), Plane(Vec3(0, 0, 1), 50), Plane(Vec3(0, 0, -1), 50)};
}

// Rejects a sphere only when it lies wholly behind one plane, so one that merely crosses a plane
// is kept. The test is conservative near edges: radius 2 at (51.5, 51.5, 0) is 1.5 behind two
// planes and passes, though the box's edge is about 2.12 away. An empty plane list keeps
// everything.
bool SphereInside(const std::vector<Plane>& planes, const XSphere& s)
{
    for (const Plane& p : planes)
        if (p.DistanceTo(s.centre) < -s.radius)
            return false;
    return true;
}

// Answers the scene's questions with constants, apart from the sphere test, which runs the same
// function over the same planes as the baseline. Both sides thus cull by one rule, and the
// difference in time comes from the work around it.
class BenchScene final : public XRenderScene {
public:
    bool IsMenuMode() const override { return false; }
    bool IsMainWorldPass() const override { return true; }
    bool IsSphereInFrustum(const XSphere& s) const override { return SphereInside(planes, s); }
    bool IsBoxInFrustum(const XAABB&) const override { return true; }
    XOcclusion TestOccluders(const XSphere&) const override { return XOCCLUSION_NONE; }
    XOcclusion TestOccluders(const XAABB&) const override { return XOCCLUSION_NONE; }
    Vec3 GetCameraPosition() const override { return {}; }
    bool IgnoresOccluders(const XSceneObject*) const override { return false; }
    bool IsOrthographic(const XSceneObject*) const override { return false; }
    bool IsSmallQueueActive() const override { return false; }
    // Whatever queue is asked for, the answer is this one, so its count is the total to hold
    // against the baseline's single queue.
    TArray<XRenderItem>& GetRecordQueue(XRecordQueue) override { return queue; }
    const XRenderLightEnv* GetLightEnvironment(const XSceneObject*) const override { return nullptr; }
    const TArray<const XRenderLight*>& GetGlobalLights(int) const override { return none; }
    const XRenderLight* GetMainLight() const override { return nullptr; }
    bool IsQuadScreen() const override { return false; }
    const char* GetCurrentAreaName() const override { return nullptr; }

    std::vector<Plane> planes = Frustum();
    TArray<XRenderItem> queue;
    // Stays empty. It is a member because GetGlobalLights returns a reference, which needs an
    // object that lives as long as the scene.
    TArray<const XRenderLight*> none;
};

// Mesh i belongs with world matrix i, so the two vectors must grow together. The one mesh object
// is shared by all the items.
struct Instances {
    std::vector<std::unique_ptr<XMesh>> meshes;
    std::vector<Mat4> worlds;
    XMeshObject meshObject;

    Instances()
    {
        // A fixed seed puts the meshes at the same places in every run, which keeps the number
        // that pass the culling the same.
        uint32_t seed = 12345;
        auto next = [&] {
            seed = seed * 1664525u + 1013904223u;
            // Drops the low 8 bits, the least random ones of such a generator, and keeps 24, which
            // a float holds exactly. Dividing by 2^24 gives 0 to just under 1, then -100 to just
            // under 100: a shifted value of 4194304 is 0.25 and gives -50.
            return static_cast<float>(seed >> 8) / 16777216.0f * 200.0f - 100.0f;
        };
        for (int i = 0; i < kMeshCount; ++i) {
            auto mesh = std::make_unique<XMesh>();
            mesh->GetShared().bounds = XSphere({0, 0, 0}, 2.0f);
            meshes.push_back(std::move(mesh));
            Mat4 world;
            // Separate statements fix the order of the draws as x, y, z; as arguments of one call
            // their order would be up to the compiler.
            world.m[3][0] = next();
            world.m[3][1] = next();
            world.m[3][2] = next();
            worlds.push_back(world);
        }
    }
};

Instances& Meshes()
{
    // Built at the first call, which both benchmarks make before their timed loops, and then
    // shared by them.
    static Instances instances;
    return instances;
}

void QueueEngine(benchmark::State& state)
{
    Instances& in = Meshes();
    BenchScene scene;
    g_pRenderScene = &scene;
    scene.queue.Reserve(kMeshCount);
    for (auto _ : state) {
        scene.queue.Clear();
        for (int i = 0; i < kMeshCount; ++i)
            in.meshes[i]->Draw(nullptr, &in.meshObject, in.worlds[i]);
        benchmark::DoNotOptimize(scene.queue.GetData());
    }
    // The items left by the last iteration. The baseline reports the same counter, so differing
    // numbers would show that the two sides did not do equal work.
    state.counters["queued"] = scene.queue.GetCount();
    // The scene is a local of this function, so the global pointer must not outlive it.
    g_pRenderScene = nullptr;
}

void QueueBaseline(benchmark::State& state)
{
    Instances& in = Meshes();
    const std::vector<Plane> planes = Frustum();
    TArray<XRenderItem> visible;
    visible.Reserve(kMeshCount);
    for (auto _ : state) {
        visible.Clear();
        for (int i = 0; i < kMeshCount; ++i) {
            // A copy, because Transform changes the sphere in place; working on the shared bounds
            // would move them further with each iteration.
            XSphere sphere = in.meshes[i]->GetShared().bounds;
            sphere.Transform(in.worlds[i]);
            if (!SphereInside(planes, sphere))
                continue;
            XRenderItem& item = *visible.AddNew();
            item.world = in.worlds[i];
            item.meshObject = &in.meshObject;
            item.mesh = in.meshes[i].get();
            item.centre = sphere.centre;
            item.radius = sphere.radius;
            item.fadeAlpha = 1.0f;
            // The squared distance from the origin, with no square root taken: a centre at (3, 4,
            // 0) has depth 25.
            item.depth = sphere.centre.LengthSquared();
        }
        benchmark::DoNotOptimize(visible.GetData());
    }
    state.counters["queued"] = static_cast<double>(visible.GetCount());
}

// ParametersEngine finds these parameters by semantic, and the lights by the name of the array and
// its members, so a renaming here must be repeated there. The array's size is also the bound of
// the light loops.
const char* const kLitEffect = R"(effect Lit;
struct Light { float3 vPos; float3 vDir; float4 vAmbient; float4 vDiffuse; float4 vAttenuation; float3 vSpot; };
float4x4 mWvp : WORLDVIEWPROJECTION;
float4x4 mWorld : WORLD;
float4 vAmbient : AMBIENT;
float fOpacity : OPACITY;
int iLights : LIGHTCOUNT;
Light lights[4];
technique Basic { pass P0 { } }
)";

// Each light member has room for four floats, but the three-float ones use only 12 of their 16
// bytes.
struct DrawValues {
    float wvp[16], world[16], ambient[4], opacity;
    int32_t lights;
    float light[4][6][4];
};

void ParametersEngine(benchmark::State& state)
{
    GfxDeviceNull* device = new GfxDeviceNull(GfxPresentParameters{}, 0);
    GfxEffectDesc desc;
    GfxEffectError error;
    GfxParseEffectText(kLitEffect, std::strlen(kLitEffect), desc, error);
    GfxEffect* effect = nullptr;
    device->CreateEffect(desc, 0, &effect);
    // The handles are looked up before the loop, so the timing covers setting and committing the
    // values but not the searches by name.
    const GfxEffectHandle wvp = effect->GetParameterBySemantic(0, "WORLDVIEWPROJECTION");
    const GfxEffectHandle world = effect->GetParameterBySemantic(0, "WORLD");
    const GfxEffectHandle ambient = effect->GetParameterBySemantic(0, "AMBIENT");
    const GfxEffectHandle opacity = effect->GetParameterBySemantic(0, "OPACITY");
    const GfxEffectHandle count = effect->GetParameterBySemantic(0, "LIGHTCOUNT");
    const char* const members[6] = {"vPos", "vDir", "vAmbient", "vDiffuse", "vAttenuation", "vSpot"};
    // Bytes of each member, in the order of the names above: 12 for a float3, 16 for a float4. The
    // baseline's table must hold the same numbers.
    const uint32_t sizes[6] = {12, 12, 16, 16, 16, 12};
    GfxEffectHandle light[4][6];
    for (int i = 0; i < 4; ++i)
        for (int m = 0; m < 6; ++m)
            light[i][m] = effect->GetParameterByName(effect->GetParameterElement(effect->GetParameterByName(0, "lights"), i),
                                                     members[m]);
    DrawValues v{};
    // The technique is chosen and the pass opened once, ahead of the loop, so each iteration is a
    // further draw's changes committed within the same open pass.
    effect->SetTechnique(effect->FindNextValidTechnique(0));
    effect->Begin(nullptr, 0);
    effect->BeginPass(0);
    for (auto _ : state) {
        v.opacity += 1.0f;
        effect->SetMatrix(wvp, v.wvp);
        effect->SetMatrix(world, v.world);
        effect->SetVector(ambient, v.ambient);
        effect->SetFloat(opacity, v.opacity);
        effect->SetInt(count, 4);
        for (int i = 0; i < 4; ++i)
            for (int m = 0; m < 6; ++m)
                effect->SetValue(light[i][m], v.light[i][m], sizes[m]);
        effect->CommitChanges();
    }
    effect->End();
    effect->Release();
    device->Release();
}

void ParametersBaseline(benchmark::State& state)
{
    DrawValues v{};
    // The copies are packed without the gaps in the lights: 152 bytes, then four lights of 84,
    // make 488, which fits in the struct's 536. A value added to the copies must be added to
    // DrawValues too, or the block could overflow.
    alignas(16) uint8_t block[sizeof(DrawValues)];
    const uint32_t sizes[6] = {12, 12, 16, 16, 16, 12};
    for (auto _ : state) {
        v.opacity += 1.0f;
        uint8_t* out = block;
        std::memcpy(out, v.wvp, 64), out += 64;
        std::memcpy(out, v.world, 64), out += 64;
        std::memcpy(out, v.ambient, 16), out += 16;
        std::memcpy(out, &v.opacity, 4), out += 4;
        // Copies a zero where the engine sets 4; a copy costs the same whatever the value.
        std::memcpy(out, &v.lights, 4), out += 4;
        for (int i = 0; i < 4; ++i)
            for (int m = 0; m < 6; ++m) {
                std::memcpy(out, v.light[i][m], sizes[m]);
                out += sizes[m];
            }
        // Nothing reads the block, so without these two calls the compiler could drop the copies.
        benchmark::DoNotOptimize(block);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(QueueEngine)->Name("queue_10000_meshes/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(QueueBaseline)->Name("queue_10000_meshes/baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(ParametersEngine)->Name("effect_parameters_per_draw/engine");
BENCHMARK(ParametersBaseline)->Name("effect_parameters_per_draw/baseline");

} // namespace

int main(int argc, char** argv) { return bench::RunWithBaselineRatios(argc, argv); }
