// The animation share of the world update: 50 figures of 64 bones, each with a complex
// controller playing two blended looping sequences, updated (controls, sampling) and posed
// (world pose) once a frame, against the animation layer doing the same sampling and posing
// with nothing above it. The share of the 30 Hz frame budget is printed as a counter.

#include "anim/XAnimControllerComplex.h"
#include "anim/XAnimMatch.h"
#include "anim/XAnimMesh.h"
#include "anim/XAnimOwner.h"
#include "anim/XAnimSequence.h"
#include "anim/XAnimWorld.h"
#include "anim/XSkeleton.h"
#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "platform/anim/AnimLocalPose.h"
#include "platform/anim/AnimModelInstance.h"
#include "platform/anim/AnimWorldPose.h"
#include "support/AnimBenchModel.h"
#include "support/BaselineRatio.h"

#include <memory>
#include <vector>

namespace {

// Each Figure is both the mesh and the owner that its skeleton and controller call back into, so
// the engine run passes through the same interfaces as a real object. ControllersEngine publishes
// a clock through g_pEngineClocks, builds the figures at staggered times, then advances that clock
// before it calls Frame on each. ControllersBaseline drives bare model instances with the same
// step, weights and offsets. The global clock pointer has to be set before the first figure is
// built and cleared only after the last is gone.
constexpr int kFigures = 50;
constexpr float kStep = 1.0f / 30.0f;

// The skeleton and the controller are handed this object's address, so a Figure must stay where it
// was built; the benchmark holds each through a unique_ptr for that reason.
class Figure : public XAnimMesh, public XAnimOwner {
public:
    // Only a reference to the file is kept, so the file must outlive the figure. The sequences are
    // filled in first because the request below names them, and the skeleton exists before the
    // controller because GetAnimSkeleton returns null until then.
    explicit Figure(const AnimFile& file) : m_file(file), m_instance(file.model)
    {
        for (const char* name : {"walk", "aim"}) {
            auto& sequence = m_sequences.emplace_back(new XAnimSequence);
            sequence->SetName(name);
            sequence->SetSequenceName(name);
            sequence->SetLoopCount(0);
            sequence->SetDuration(bench::kAnimDuration);
        }
        m_skeleton = std::make_unique<XSkeleton>(this);
        m_skeleton->AttachOwner(this);
        m_controller = std::make_unique<XAnimControllerComplex>(this, this);
        XAnimArgs request("walk");
        request.m_blendId = XAnimId("aim");
        request.m_blendWeight = 0.5f;
        m_controller->Play(request);
    }
    ~Figure()
    {
        // The controller goes first, so that GetAnimSkeleton still returns a live skeleton while
        // it is torn down.
        m_controller.reset();
        m_skeleton.reset();
    }

    void Frame()
    {
        // Sampling comes before posing: the other way round, the world pose would show the
        // previous frame's samples.
        m_controller->Update();
        m_skeleton->UpdateWorldPose(false, true);
    }

    // the mesh
    AnimModelInstance* GetAnimInstance() const override { return &m_instance; }
    const AnimFile* GetAnimFile() const override { return &m_file; }
    XAnimSequence* FindAnimSequence(const XAnimId& id) const override
    {
        // FindSelected takes an array of plain pointers, while the sequences are held by
        // unique_ptr, so a temporary list is built. Each lookup therefore allocates.
        std::vector<XAnimSequence*> all;
        for (const auto& sequence : m_sequences)
            all.push_back(sequence.get());
        return XAnimSequence::FindSelected(id, all.data(), static_cast<int>(all.size()));
    }
    XSkeleton* GetAnimSkeleton() const override { return m_skeleton.get(); }
    void SetAnimating(bool animating) override { m_animating = animating; }
    bool IsAnimating() const override { return m_animating; }

    // the owner
    XSceneObject* GetAnimEventTarget() override { return nullptr; }
    Mat4 GetAnimWorldMatrix() const override { return m_world; }
    void SetAnimWorldMatrix(const Mat4& world) override { m_world = world; }
    // These answers are the same for each figure and frame, so the measured work does not vary
    // with view, distance or level of detail.
    bool IsAnimMoveable() const override { return false; }
    bool AllowsAnimLOD() const override { return false; }
    float GetAnimLODPixelErrorOverride() const override { return 0.0f; }
    bool IsAnimLODKind() const override { return false; }
    bool AlwaysAnimates() const override { return true; }
    bool IsAnimInView() const override { return true; }
    float GetAnimCameraDistance() const override { return 10.0f; }

private:
    const AnimFile& m_file;
    // Mutable because the const GetAnimInstance hands out a pointer through which the instance can
    // be changed.
    mutable AnimModelInstance m_instance;
    std::vector<std::unique_ptr<XAnimSequence>> m_sequences;
    std::unique_ptr<XSkeleton> m_skeleton;
    std::unique_ptr<XAnimControllerComplex> m_controller;
    Mat4 m_world = Mat4::Identity();
    bool m_animating = false;
};

// The rate flag divides iterations / 30 by the measured time and the invert flag turns the result
// over. For 1000 frames in 2 s that is 33.3 / 2 = 16.7, inverted to 0.06, or 6% of the budget.
void ReportBudget(benchmark::State& state)
{
    // seconds per frame x 30: the share of a 30 Hz frame.
    state.counters["share_of_30Hz_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) / 30.0,
                                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void ControllersEngine(benchmark::State& state)
{
    XEngineClocks clocks;
    g_pEngineClocks = &clocks;
    XAnimWorld::Get().lodEnabled = false;
    const AnimFile file = bench::AnimBenchFile();
    std::vector<std::unique_ptr<Figure>> figures;
    for (int i = 0; i < kFigures; ++i) {
        // Set before the constructor runs, because the constructor starts playback. Figure 10
        // starts at 0.13 s, and the timed loop carries on from the last figure's 0.637 s.
        clocks.m_fGameTime = 0.013f * static_cast<float>(i);
        figures.emplace_back(new Figure(file));
    }
    for (auto _ : state) {
        clocks.m_fGameTime += kStep;
        clocks.m_fFrameStep = kStep;
        for (auto& figure : figures)
            figure->Frame();
        benchmark::ClobberMemory();
    }
    // The figures are destroyed while the global still points at a live clock; the pointer is then
    // cleared because clocks is local to this function.
    figures.clear();
    g_pEngineClocks = nullptr;
    ReportBudget(state);
}

void ControllersBaseline(benchmark::State& state)
{
    const AnimFile file = bench::AnimBenchFile();
    struct Plain {
        std::unique_ptr<AnimModelInstance> instance;
        AnimLocalPose local{bench::kAnimBones};
        AnimWorldPose world{bench::kAnimBones};
    };
    std::vector<Plain> figures(kFigures);
    for (int i = 0; i < kFigures; ++i) {
        figures[i].instance.reset(new AnimModelInstance(file.model));
        for (const AnimAnimation& animation : file.animations) {
            AnimControl* control = figures[i].instance->PlayControlledAnimation(0.013f * static_cast<float>(i), animation);
            control->SetLoopCount(0);
            // Two animations at 0.5 each match the engine side's blend weight of 0.5.
            control->SetWeight(0.5f);
        }
    }
    float clock = 0.0f;
    for (auto _ : state) {
        clock += kStep;
        for (int i = 0; i < kFigures; ++i) {
            Plain& figure = figures[i];
            // The offset is the one passed to PlayControlledAnimation above. On the first frame
            // figure 10 gets 0.033 + 0.13 = 0.163 s.
            figure.instance->SetModelClock(clock + 0.013f * static_cast<float>(i));
            figure.instance->SampleModelAnimations(0, bench::kAnimBones, figure.local);
            AnimBuildWorldPose(file.model.skeleton, 0, bench::kAnimBones, figure.local, AnimMat4(), figure.world);
        }
        benchmark::ClobberMemory();
    }
    ReportBudget(state);
}

} // namespace

BENCHMARK(ControllersEngine)->Name("anim_controllers/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(ControllersBaseline)->Name("anim_controllers/baseline")->Unit(benchmark::kMicrosecond);

QDV_BENCHMARK_MAIN_WITH_RATIOS()
