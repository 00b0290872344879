// The stored fuzz inputs and a set of edge and random inputs, fed through the same entry
// steps as the fuzz targets, so the normal test build catches a regression there too.

#include "NetworkFuzzEntries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace {

using Input = std::vector<uint8_t>;

std::vector<Input> StoredInputs(const char* folder)
{
    std::vector<Input> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(QDV_FUZZ_CORPUS_DIR) / folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        inputs.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return inputs;
}

std::vector<Input> EdgeInputs()
{
    std::vector<Input> inputs = {{}, {0}, {1}, {0, 17}, Input(14, 0), Input(1500, 0xFF), Input(1401, 17)};
    Input header(14, 0);
    header[1] = 17;
    header[9] = 255;  // a count far past the end
    inputs.push_back(header);
    std::mt19937 random(12);
    for (int i = 0; i < 300; ++i) {
        Input bytes(random() % 1420);
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>(random());
        if (bytes.size() > 2) {
            bytes[1] = 17;  // mostly well-marked datagrams of random messages
            bytes[0] = static_cast<uint8_t>(i % 41);
        }
        inputs.push_back(bytes);
    }
    return inputs;
}

TEST(NetworkFuzzInputs, DatagramsRunClean)
{
    const std::vector<Input> stored = StoredInputs("network_datagram");
    ASSERT_FALSE(stored.empty());
    for (const std::vector<Input>& set : {stored, EdgeInputs()})
        for (const Input& input : set)
            fuzzing::RunDatagram(input.data(), input.size());
}

TEST(NetworkFuzzInputs, MessagesRunClean)
{
    const std::vector<Input> stored = StoredInputs("network_message");
    ASSERT_FALSE(stored.empty());
    for (const std::vector<Input>& set : {stored, EdgeInputs()})
        for (const Input& input : set)
            fuzzing::RunMessage(input.data(), input.size());
}

} // namespace
