// The stored hologram fuzz inputs, well-formed messages of each type from each sender and
// random bytes behind each type, fed through the fuzz target's entry step in the normal build.

#include "HologramFuzzEntries.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using Input = std::vector<uint8_t>;

// Side and sender byte, then the encoded message.
Input Encoded(uint8_t selector, NetworkMessage& message)
{
    Input input(1 + kMaxMessageSize);
    input[0] = selector;
    int length = 0;
    EXPECT_TRUE(message.Serialize(input.data() + 1, length));
    input.resize(1 + size_t(length));
    return input;
}

std::vector<Input> WellFormed()
{
    std::vector<Input> inputs;
    for (uint8_t selector = 0; selector < 8; ++selector) {
        for (int kind : {0, 1, 2, -1}) {
            NetworkMessage_GAMEOBJECTADD add;
            add.m_typeId = kTypeIdHologram;
            add.m_objectId = 0x10005;
            add.m_ownerId = kind == 1 ? 0x10002 : 0x10000;
            XHologramNetworkInitMessage init;
            init.kind = kind;
            init.Write(add.m_data, int(kObjectCreationDataCapacity));
            add.m_dataLength = 112;
            inputs.push_back(Encoded(selector, add));
            NetworkMessage_GAME_DEPLOY_HOLOGRAM request;
            request.m_requestHandle = 1;
            request.m_kind = kind;
            inputs.push_back(Encoded(selector, request));
        }
        NetworkMessage_GAMEOBJECTREMOVE remove;
        remove.m_objectId = 0x10000;
        inputs.push_back(Encoded(selector, remove));
        NetworkMessage_GAME_DEPLOY_HOLOGRAM_ACK answer;
        answer.m_requestHandle = 1;
        answer.m_objectId = 0x10009;
        inputs.push_back(Encoded(selector, answer));
        NetworkMessage_GAMEOBJECTSTATE state;
        state.m_typeId = kTypeIdHologram;
        inputs.push_back(Encoded(selector, state));
    }
    return inputs;
}

TEST(HologramFuzzInputs, StoredWellFormedAndRandomInputsRunClean)
{
    // The entry step keeps its world for the whole process, and with it its scene's temporary
    // folder: made inside this test's own folder, it goes when the test ends.
    TempFolder folder;
    ScopedEnvironment environment;
    environment.Set("TMPDIR", folder.Path());
    std::vector<Input> inputs = WellFormed();
    const std::filesystem::path stored = std::filesystem::path(QDV_FUZZ_CORPUS_DIR) / "hologram_message";
    for (const auto& entry : std::filesystem::directory_iterator(stored)) {
        std::ifstream file(entry.path(), std::ios::binary);
        inputs.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    std::mt19937 random(58);
    const uint8_t types[] = {20, 21, 22, 33, 34};
    for (int i = 0; i < 500; ++i) {
        Input bytes(2 + random() % 400);
        for (uint8_t& b : bytes)
            b = uint8_t(random());
        bytes[1] = types[i % 5];
        inputs.push_back(bytes);
    }
    int made = 0;
    for (const Input& input : inputs)
        made += fuzzing::RunHologramMessage(input.data(), input.size()) > 0;
    // The host's copy of a peer's request and the client's copy of the host's hologram.
    EXPECT_GE(made, 2) << "the well-formed inputs reach the holograms' creation";
}

}  // namespace
