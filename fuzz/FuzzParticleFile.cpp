// libFuzzer target: one particle file per input through the definition reader. A file the
// reader takes then drives an emitter: activation of its slots, a few fixed frames and the
// quads of a draw, all of which must stay inside the arena and the shared arrays.

#include "core/XFileBuffer.h"
#include "core/XMemory.h"
#include "core/XMessageBox.h"
#include "fx/XParticle.h"
#include "fx/XParticleEmitter.h"
#include "fx/XParticleMgr.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (EnableMessageBoxes(false), true);
    (void)quiet;
    std::vector<uint8_t> bytes(data, data + size);
    XFileBuffer stream;
    stream.OpenMemory(bytes.data(), bytes.size());
    XParticle definition;
    try {
        if (!definition.ReadBinary(stream))
            return 0;
    } catch (QDV_EXCEPTION_TYPE kind) {
        if (kind != QDV_EXCEPTION_FILE_ERROR && kind != QDV_EXCEPTION_WRONG_VERSION)
            std::abort();
        return 0;
    }
    {
        XParticleEmitter emitter;
        emitter.SetDefinition(&definition);
        emitter.ResetParticles();
        if (emitter.GetDefinition()) {
            const int count = definition.spawnCount.Get();
            if (count <= 0 || count > XParticleArena::kRecordCount || emitter.GetSlotCount() != count)
                std::abort();
        }
        for (int frame = 0; frame < 4 && emitter.GetDefinition(); ++frame) {
            emitter.RunFrame(1.0f / 30.0f, nullptr);
            if (emitter.WriteQuads(nullptr) > XParticleMgr::kMaxQuads)
                std::abort();
        }
        emitter.Deactivate();
    }
    if (XParticleArena::Get().GetUsedBlockCount() != 0)
        std::abort();
    return 0;
}
