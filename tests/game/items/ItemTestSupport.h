#pragma once
// What the item tests share: inventory files built byte by byte, and a script that records the
// handlers it is asked to run.

#include "core/XFileBuffer.h"
#include "game/items/XInventory.h"
#include "game/items/XItemTypes.h"
#include "objects/XObjectModelTypes.h"
#include "objects/XObjectScript.h"
#include "objects/XRuntimeType.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace itemtest {

// The bytes of an inventory file.
class InventoryBytes {
public:
    InventoryBytes& Int32(int32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF));
        return *this;
    }
    InventoryBytes& String(const std::string& text)
    {
        m_bytes.push_back(static_cast<char>(text.size() & 0xFF));
        m_bytes.push_back(static_cast<char>((text.size() >> 8) & 0xFF));
        m_bytes += text;
        return *this;
    }
    // A record of 'typeId': the id, the name, then the traits of 'traits' (an object of that
    // class with the values the test wants) in the object model's binary form.
    InventoryBytes& Record(int typeId, const std::string& name, const XFileObject& traits)
    {
        Int32(typeId);
        String(name);
        XFileBuffer buffer;
        traits.SaveTraits(buffer);
        m_bytes.append(reinterpret_cast<const char*>(buffer.GetBuffer()), buffer.GetPosition());
        return *this;
    }
    InventoryBytes& Bytes(const std::string& bytes)
    {
        m_bytes += bytes;
        return *this;
    }
    const std::string& Get() const { return m_bytes; }

private:
    std::string m_bytes;
};

// Loads 'bytes' into 'inventory' from memory.
inline bool LoadBytes(XInventory& inventory, const std::string& bytes)
{
    std::string copy = bytes;
    XFileBuffer stream;
    stream.OpenMemory(copy.data(), copy.size());
    stream.SetFileName("Inventory.bin");
    return inventory.Load(stream);
}

// Registers the classes the tests create by id.
inline void RegisterItemClasses()
{
    RegisterObjectModelTypes();
    RegisterItemTypes();
}

class RecordingScript : public XObjectScript {
public:
    explicit RecordingScript(std::vector<std::pair<std::string, std::string>>* calls, bool open = true)
        : m_calls(calls), m_open(open)
    {
    }
    bool Init(XSceneObject*, bool) override { return true; }
    void Close() override {}
    void Resume() override {}
    bool IsOpen() const override { return m_open; }
    bool CallHandler(const char* name) override { return Record(name, ""); }
    bool CallHandlerWithObject(const char* name, XSceneObject*) override { return Record(name, ""); }
    bool CallHandlerWithNumber(const char* name, int32_t) override { return Record(name, ""); }
    bool CallHandlerWithBool(const char* name, bool) override { return Record(name, ""); }
    bool CallHandlerWithString(const char* name, const char* text) override { return Record(name, text ? text : ""); }

private:
    bool Record(const char* name, const char* value)
    {
        m_calls->emplace_back(name, value);
        return true;
    }

    std::vector<std::pair<std::string, std::string>>* m_calls;
    bool m_open;
};

}  // namespace itemtest
