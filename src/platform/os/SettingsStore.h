#pragma once
// The settings store that stands in for the registry: the values of one application key
// ("Software\<company>\<application>") kept in the text file
// <config folder>/<company>/<application>.ini, one "[section]" per sub-key and one
// "entry=value" line per value. Section and entry names compare without regard to ASCII case,
// as registry names do. Each write replaces the file at once (a temporary renamed over it), so
// an interrupted write leaves the previous file whole. Lines the store does not understand are
// skipped on reading and dropped on the next write. One thread at a time.

#include <string>
#include <vector>

namespace os {

class SettingsStore {
public:
    // Reads <GetConfigFolder()>/<company>/<application>.ini when it exists; a missing file is
    // an empty store. False only when the names are empty or hold a path separator or "..".
    bool Open(const char* company, const char* application);
    // The same for a file of the caller's choosing (tests).
    void OpenFile(const std::string& posixPath);

    // The value as an integer (decimal, optional sign); 'fallback' when it is missing or not a
    // whole number.
    int GetInt(const char* section, const char* entry, int fallback) const;
    std::string GetString(const char* section, const char* entry, const char* fallback) const;
    bool Has(const char* section, const char* entry) const;

    // False, and nothing stored, for names or values holding a line break (they could not be
    // read back) or for a name holding "=" or "]"; also false when the file cannot be written.
    bool WriteInt(const char* section, const char* entry, int value);
    bool WriteString(const char* section, const char* entry, const char* value);

    const std::string& GetPath() const { return m_path; }

private:
    struct Value {
        std::string entry;
        std::string text;
    };
    struct Section {
        std::string name;
        std::vector<Value> values;
    };

    const Value* Find(const char* section, const char* entry) const;
    void Parse(const std::string& text);
    bool Save() const;

    std::string m_path;
    std::vector<Section> m_sections;
};

} // namespace os
