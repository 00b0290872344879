// The stored player-message fuzz inputs, and shaped and random ones, fed through the fuzz
// target's entry step in the normal build: no crash, and every player's values in range.

#include "ForgedPlayerState.h"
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

// A state message for each player id either side knows, as its entry step reads it: the side
// (host or client, from its usual sender), the message type's index, then the fields. The state
// holds a player's twelve variables with every number out of its range.
std::vector<Input> OutOfRangeStates()
{
    ForgedPlayerState forged({1628211634, 31, 100.0f, 5000.0f, -50.0f, 8000.0f});
    uint8_t typeIndex = 0;
    while (fuzzing::kPlayerMessageTypes[typeIndex] != NETWORK_MSG_TYPE_GAME_OBJECT_STATE)
        ++typeIndex;
    std::vector<Input> inputs;
    for (uint8_t side : {0, 1})
        for (int32_t id = 0x10000; id < 0x10004; ++id) {
            NetworkMessage_GAMEOBJECTSTATE state;
            state.m_typeId = kTypeIdPlayer;
            state.m_objectId = id;
            state.m_stateLength = uint32_t(forged.object.WriteState(state.m_state, int(kObjectStateCapacity)));
            Input bytes(kMaxMessageSize);
            int length = int(bytes.size()) - 2;
            if (!state.EncodeFields(bytes.data() + 2, length))
                continue;
            bytes.resize(size_t(length) + 2);
            bytes[0] = side;
            bytes[1] = typeIndex;
            inputs.push_back(bytes);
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
    const std::vector<Input> states = OutOfRangeStates();
    EXPECT_EQ(states.size(), 8u);
    for (const std::vector<Input>& set : {stored, shaped, states})
        for (const Input& input : set)
            fuzzing::RunPlayerMessage(input.data(), input.size());
}
