// libFuzzer target: a movie file through the Matroska demuxer and the first decoded frames,
// which must stay inside their planes however the file lies about its size, with the sound
// decoded along with them.

#include "platform/movie/MovieSource.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto source = movie::MovieSource::OpenMemory(data, size);
    if (!source)
        return 0;
    const movie::MovieInfo& info = source->GetInfo();
    std::vector<int16_t> sound;
    for (int frame = 0; frame < 3 && source->DecodeNext(); ++frame) {
        sound.clear();
        const size_t frames = source->TakeAudio(sound);
        // What is handed over is whole frames of the track's channels.
        if (sound.size() != frames * static_cast<size_t>(info.audioChannels))
            __builtin_trap();
        // Touch the corners of every plane: a plane smaller than it claims would be caught.
        for (int plane = 0; plane < 4; ++plane) {
            const movie::MoviePlane p = source->GetPlane(plane);
            if (!p.data)
                continue;
            volatile uint8_t corner = p.data[(p.height - 1) * p.pitch + p.width - 1];
            (void)corner;
        }
    }
    (void)info;
    return 0;
}
