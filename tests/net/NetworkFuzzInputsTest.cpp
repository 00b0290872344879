// The stored fuzz inputs and a set of edge and random inputs, fed through the same entry
// steps as the fuzz targets, so the normal test build catches a regression there too.

#include "NetworkFuzzEntries.h"

#include <gtest/gtest.h>

#include <cstring>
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

TEST(NetworkFuzzInputs, ObjectMessagesRunClean)
{
    const std::vector<Input> stored = StoredInputs("object_message");
    ASSERT_FALSE(stored.empty());
    // Whole well-formed messages of every game type, with random fields, from every sender.
    std::vector<Input> shaped;
    std::mt19937 random(57);
    for (int i = 0; i < 2000; ++i) {
        const int type = 19 + i % 22;
        NetworkMessage* message = CreateNetworkMessage(type);
        Input payload(1400);
        for (uint8_t& b : payload)
            b = static_cast<uint8_t>(random());
        int length = static_cast<int>(payload.size());
        message->DecodeFields(payload.data(), length);  // random fields within the codecs' widths
        Input bytes(kMaxMessageSize + 1);
        int encoded = 0;
        if (message->Serialize(bytes.data() + 1, encoded)) {
            bytes.resize(size_t(encoded) + 1);
            bytes[0] = static_cast<uint8_t>(i & 7);
            shaped.push_back(bytes);
            if (encoded > 9) {  // and the same message cut short
                Input cut(bytes.begin(), bytes.begin() + 1 + encoded / 2);
                shaped.push_back(cut);
            }
        }
        delete message;
    }
    for (const std::vector<Input>& set : {stored, EdgeInputs(), shaped})
        for (const Input& input : set)
            fuzzing::RunObjectMessage(input.data(), input.size());
}

TEST(NetworkFuzzInputs, SessionDatagramsRunClean)
{
    const std::vector<Input> stored = StoredInputs("session_datagram");
    ASSERT_FALSE(stored.empty());
    // Packets of one session message each with random fields (browse requests, answers and
    // lobby fragments, starts, joins), to every receiver from both kinds of source.
    std::vector<Input> shaped;
    std::mt19937 random(105);
    const int types[] = {NETWORK_MSG_TYPE_BROWSE, NETWORK_MSG_TYPE_BROWSE_RESPONSE,
                         NETWORK_MSG_TYPE_XBOXLIVE_START_GAME, NETWORK_MSG_TYPE_JOIN, NETWORK_MSG_TYPE_HEARTBEAT};
    for (int i = 0; i < 600; ++i) {
        NetworkMessage* message = CreateNetworkMessage(types[i % 5]);
        Input payload(64);
        for (uint8_t& b : payload)
            b = static_cast<uint8_t>(random());
        int length = static_cast<int>(payload.size());
        message->DecodeFields(payload.data(), length);
        message->SetFlags(static_cast<uint8_t>(random() & 1));
        message->SetSequence(static_cast<int32_t>(random() % 4));
        uint8_t bytes[kMaxMessageSize];
        int encoded = 0;
        NetworkPacket packet;
        packet.SetMarker();
        if (message->Serialize(bytes, encoded) && NetworkPacket_Write::WriteMessageBuffer(packet, bytes, encoded)) {
            Input input(size_t(packet.GetLength()) + 1);
            input[0] = static_cast<uint8_t>(i % 8);
            std::memcpy(input.data() + 1, packet.GetBuffer(), packet.GetLength());
            shaped.push_back(input);
        }
        delete message;
    }
    for (const std::vector<Input>& set : {stored, EdgeInputs(), shaped})
        for (const Input& input : set)
            fuzzing::RunSessionDatagram(input.data(), input.size());
}

} // namespace
