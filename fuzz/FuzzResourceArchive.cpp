// libFuzzer target: one data archive per input, opened from memory; every group of its
// directory is requested, whole and with a selection of its first entries, and streamed
// through the loader thread and a decompression thread into an output arena that the target
// drains, as the game thread's pump does. Every kind is adopted, so the loader prepares a
// buffer for each entry from the sizes the table claims. Every request must end (no hang),
// every block must come back to the arenas, every prepared buffer be freed and the budget
// be whole again.

#include "core/XFileBuffer.h"
#include "core/XMemory.h"
#include "platform/os/Thread.h"
#include "resources/XAdoptionBudget.h"
#include "resources/XArchiveEntry.h"
#include "resources/XDecompressJob.h"
#include "resources/XResourceArchive.h"
#include "resources/XResourceBuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t kArenaSize = 1 << 20;
constexpr int kMaxGroups = 8;

struct Pipeline {
    Pipeline()
    {
        if (!input.Init(kArenaSize) || !output.Init(kArenaSize))
            std::abort();
        budget.SetKinds(0xFFu);
        job = new XDecompressJob(output, input);
        job->SetAdoptionBudget(&budget);
        if (!thread.Start([this] { job->Run(); }))
            std::abort();
    }
    // Takes 'count' arrivals out of the output arena.
    void Drain(int32_t count)
    {
        os::Event ready;
        output.AddReadyWaiter(&ready);
        while (count > 0) {
            XResourceBlock* block = output.FetchReady();
            if (!block) {
                ready.Wait();
                continue;
            }
            count -= block->missing > 0 ? block->missing : 1;
            EngineFree(block->adopted);
            block->adopted = nullptr;
            output.Free(block);
        }
        output.RemoveReadyWaiter(&ready);
    }

    XResourceBuffer input;
    XResourceBuffer output;
    XAdoptionBudget budget{kArenaSize};
    XDecompressJob* job;  // lives as long as the process, like the engine's
    os::Thread thread;
};

Pipeline& GetPipeline()
{
    static Pipeline* pipeline = new Pipeline;
    return *pipeline;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Pipeline& pipeline = GetPipeline();
    std::vector<uint8_t> bytes(data, data + size);
    XFileBuffer* stream = new XFileBuffer;
    stream->OpenMemory(bytes.data(), bytes.size());
    XResourceArchive archive;
    archive.SetAdoptionBudget(&pipeline.budget);
    try {
        archive.OpenStream(TAutoPtr<XFile>(stream), &pipeline.input);
    } catch (QDV_EXCEPTION_TYPE) {
        return 0;  // a damaged header or directory is refused at the door
    }
    for (int g = 0; g < archive.GetGroupCount() && g < kMaxGroups; ++g) {
        const uint32_t group = archive.GetGroup(g).nameHash;
        const int32_t whole = archive.LoadGroupByHash(group);
        if (whole > 0)
            pipeline.Drain(whole);
        std::vector<uint32_t> selection;
        for (int k = 0; k < archive.GetEntryCount() && k < 3; ++k)
            selection.push_back(archive.GetEntries()[k].nameHash ^ static_cast<uint32_t>(k == 1));
        const int32_t selected = archive.LoadGroupByHash(group, selection.data(), static_cast<int>(selection.size()));
        if (selected > 0)
            pipeline.Drain(selected);
    }
    while (archive.IsLoading())
        os::Sleep(0);
    if (pipeline.output.GetLinkedCount() != 0)
        std::abort();
    // The decompression thread frees its input block just after committing the last output:
    // a block that never comes back shows as a time-out.
    while (pipeline.input.GetLinkedCount() != 0)
        os::Sleep(0);
    if (pipeline.budget.GetTaken() != 0)
        std::abort();
    return 0;
}
