// The stored player-message fuzz inputs, and shaped and random ones, fed through the fuzz
// target's entry step in the normal build: no crash, and every player's values in range.

#include "PlayerFuzzEntries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

namespace {

using Input = std::vector<uint8_t>;

std::vector<Input> StoredInputs()
{
    std::vector<Input> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(QDV_FUZZ_CORPUS_DIR) / "player_message")) {
        std::ifstream file(entry.path(), std::ios::binary);
        inputs.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return inputs;
}

}  // namespace

TEST(PlayerFuzzInputs, PlayerMessagesRunCleanAndKeepValuesInRange)
{
    const std::vector<Input> stored = StoredInputs();
    ASSERT_FALSE(stored.empty());
    std::vector<Input> shaped = {{}, {0}, {0, 0}, Input(2000, 0xFF), Input(3, 7)};
    std::mt19937 random(59);
    for (int i = 0; i < 3000; ++i) {
        Input bytes(2 + random() % 200);
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>(random());
        bytes[0] = static_cast<uint8_t>(i & 7);
        bytes[1] = static_cast<uint8_t>(i % sizeof(fuzzing::kPlayerMessageTypes));
        shaped.push_back(bytes);
    }
    for (const std::vector<Input>& set : {stored, shaped})
        for (const Input& input : set)
            fuzzing::RunPlayerMessage(input.data(), input.size());
}
