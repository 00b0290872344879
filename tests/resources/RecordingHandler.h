#pragma once
// A resource handler for tests: it makes a TestResource holding the bytes it was given (or
// the name it was asked to load) and remembers every call, so a test can check what the
// manager asked for, in which order, and what it destroyed.

#include "core/XFileBuffer.h"
#include "resources/XResourceHandlerBase.h"

#include <string>
#include <vector>

struct TestResource {
    int kind;
    std::string name;            // LoadFromFile
    std::vector<uint8_t> bytes;  // CreateFromMemory
};

struct HandlerLog {
    std::vector<std::string> calls;  // "load <name>", "memory <size>", "unload <name or size>", "post <name>"
    int unloads = 0;
    int created = 0;
};

class RecordingHandler : public XResourceHandlerBase {
public:
    RecordingHandler(int kind, HandlerLog& log) : m_kind(kind), m_log(log) {}

    // Names starting with "missing" fail to load; streams whose first byte is 0xFF fail.
    void* CreateFromMemory(XFileBuffer& stream) override
    {
        const uint8_t* bytes = stream.GetBuffer();
        const size_t size = static_cast<size_t>(stream.GetSize());
        m_log.calls.push_back("memory " + std::to_string(size));
        if (size > 0 && bytes[0] == 0xFF)
            return nullptr;
        ++m_log.created;
        return new TestResource{m_kind, std::string(), std::vector<uint8_t>(bytes, bytes + size)};
    }
    void* LoadFromFile(const char* name, int, const char*, uint32_t*) override
    {
        m_log.calls.push_back(std::string("load ") + name);
        if (std::string(name).rfind("missing", 0) == 0)
            return nullptr;
        ++m_log.created;
        return new TestResource{m_kind, name, {}};
    }
    void PostLoad(void* resource) override
    {
        m_log.calls.push_back("post " + static_cast<TestResource*>(resource)->name);
    }
    bool Unload(void* resource) override
    {
        auto* test = static_cast<TestResource*>(resource);
        m_log.calls.push_back("unload " + (test->name.empty() ? std::to_string(test->bytes.size()) : test->name));
        ++m_log.unloads;
        delete test;
        return true;
    }

private:
    int m_kind;
    HandlerLog& m_log;
};
