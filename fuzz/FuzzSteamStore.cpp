// libFuzzer target: one local Steam store per input through the store reader; what it accepts
// must write back to the same bytes.

#include "platform/steam/SteamStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    steam::StoreData store;
    std::string why;
    if (steam::DecodeStore(bytes, store, why) && steam::EncodeStore(store) != bytes)
        std::abort();
    return 0;
}
