// libFuzzer target: one model file per input through the reader; a file that reads is written
// back (and must read again to the same bytes), and its first animation is played on the
// model and sampled into local and world poses with and without LOD, a track mask and root
// motion.

#include "platform/anim/AnimLocalPose.h"
#include "platform/anim/AnimModelFile.h"
#include "platform/anim/AnimModelInstance.h"
#include "platform/anim/AnimTrackMask.h"
#include "platform/anim/AnimWorldPose.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AnimFile file;
    std::string error;
    // A file the reader refuses is an ordinary outcome, so the input ends here without an abort.
    if (!AnimReadModelFile(data, size, file, &error))
        return 0;

    std::vector<uint8_t> written;
    if (!AnimWriteModelFile(file, written))
        std::abort();
    AnimFile again;
    std::vector<uint8_t> rewritten;
    // The second writing is compared with the first, not with the input, so an input may differ
    // from what the writer produces. What must hold is that writing, reading and writing again
    // changes no byte; abort makes libFuzzer report the input.
    if (!AnimReadModelFile(written.data(), written.size(), again) || !AnimWriteModelFile(again, rewritten) ||
        rewritten != written)
        std::abort();

    if (file.animations.empty())
        return 0;
    const AnimSkeleton& skeleton = file.model.skeleton;
    const int bones = skeleton.GetBoneCount();
    AnimModelInstance instance(file.model);
    const AnimAnimation& animation = file.animations[0];
    AnimTrackMask mask(1.0f, bones);
    // With no bones, bones - 1 would be -1, so the chains are set only when there is a bone to
    // start from. With 10 bones they start at bones 5 and 9.
    if (bones > 0) {
        mask.SetChainDownwards(skeleton, bones / 2, 0.5f);
        mask.SetChainUpwards(skeleton, bones - 1, 0.25f);
        mask.Invert();
    }
    AnimControl* plain = instance.PlayControlledAnimation(0.0f, animation);
    if (plain)
        plain->SetLoopCount(0);
    if (animation.GetTrackGroupCount() > 0) {
        AnimControlBuilder builder(0.0f, animation);
        // The last group is chosen; the count check above keeps this index from being -1.
        builder.SetTrackGroupTarget(animation.GetTrackGroupCount() - 1, instance);
        builder.SetTrackGroupModelMask(animation.GetTrackGroupCount() - 1, &mask);
        if (AnimControl* masked = builder.End()) {
            masked->SetLoopCount(2);
            masked->EaseIn(0.5f, false);
        }
    }

    AnimLocalPose local(bones);
    AnimWorldPose world(bones);
    AnimMat4 placement;
    const float duration = animation.GetDuration();
    // The clocks cover the start, a point between, the exact end and well past it: 0, 0.555, 1.5
    // and 3.75 for a duration of 1.5.
    for (float clock : {0.0f, duration * 0.37f, duration, duration * 2.5f}) {
        instance.SetModelClock(clock);
        instance.SampleModelAnimations(0, bones, local);
        AnimBuildWorldPose(skeleton, 0, bones, local, placement, world);
        // This reuses the local pose, so the full world pose has to be built before it. The bone
        // count below takes the same 0.01, which keeps sampling and building at one level of
        // detail.
        instance.SampleModelAnimationsLOD(0, bones, local, 0.01f);
        AnimBuildWorldPoseLOD(skeleton, 0, bones, 0, skeleton.GetBoneCountForLOD(0.01f), local, placement, world);
        instance.UpdateModelMatrix(0.1f, placement, placement);
    }
    for (const char* member : {"InitialPositions", "MinPositions", "MaxPositions"}) {
        const float* values = nullptr;
        int entries = 0;
        for (int g = 0; g < animation.GetTrackGroupCount(); ++g) {
            // An entry is three floats, so 2 entries end at index 5. Without the check on entries,
            // a count of 0 would give index -1.
            if (AnimFindMatchingMember(animation.GetTrackGroup(g), member, values, entries) && entries > 0)
                (void)values[entries * 3 - 1];
        }
    }
    return 0;
}
