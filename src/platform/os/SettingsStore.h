#pragma once
// The settings store that stands in for the registry: the values of one application key
// ("Software\<company>\<application>") kept in the text file
// <config folder>/<company>/<application>.ini, one "[section]" per sub-key and one
// "entry=value" line per value. Section and entry names compare without regard to ASCII case,
// as registry names do. Each write replaces the file at once (a temporary renamed over it), so
// an interrupted write leaves the previous file whole, and the temporaries a killed save left
// are removed when the store is opened; a file that is a symbolic link is written at its
// target. Lines the store does not understand (comments, blank lines, lines outside a
// section) are skipped on reading and written back as they were, in their place; a rewrite
// changes only the lines of values that changed and adds new values at the end of their
// section. Reading takes time in proportion to the file's size; a lookup hashes its two names
// and allocates nothing. One thread at a time.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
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
    // A value written as it already is changes nothing and writes nothing.
    bool WriteInt(const char* section, const char* entry, int value);
    bool WriteString(const char* section, const char* entry, const char* value);
    // Between the two, writes change the store only; WriteHeld then replaces the file once,
    // when something changed (false when it cannot be written).
    void HoldWrites();
    bool WriteHeld();

    const std::string& GetPath() const { return m_path; }
    // Why the file was not read at the last open (a LastError code); 0 when it was read or
    // is missing. A file that is there but was not read (unreadable, not a regular file, past
    // kMaxFileSize) leaves the store empty and is never written: every write answers false.
    static constexpr long long kMaxFileSize = 1 << 20;
    uint32_t GetReadError() const { return m_readError; }

private:
    // A stretch of m_text, the file as read (no larger than kMaxFileSize).
    struct Span {
        uint32_t begin = 0;
        uint32_t size = 0;
    };
    static constexpr uint32_t kNotWritten = UINT32_MAX;
    // One line of the file, kept small: there is one for each line. A line as read refers to
    // its text in m_text; a value keeps its line as read until it is written, and from then
    // on is "entry=text" from m_written.
    struct Line {
        Span raw;
        Span entry;  // a value's name and text as read
        Span text;
        bool isValue = false;
        uint32_t written = kNotWritten;  // a written value's place in m_written
    };
    struct WrittenValue {
        std::string entry;
        std::string text;
    };
    // A section header and the lines up to the next one; the first block holds the lines
    // before any header and has no name. A header without "]" starts a block whose values
    // are nobody's.
    struct Block {
        std::string header;
        std::string name;
        bool valid = false;
        std::vector<Line> lines;
    };
    using Place = std::pair<size_t, size_t>;  // block, line
    // A value's key is its section's folded name, "\n" and its entry's folded name. Lookups
    // pass the caller's two names and fold them as they hash and compare, allocating nothing.
    struct ValueName {
        std::string_view section;
        std::string_view entry;
    };
    // Not noexcept, so that the map keeps each key's hash rather than hashing again as it
    // walks a bucket.
    struct ValueKeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const;
        size_t operator()(const ValueName& name) const;
    };
    struct ValueKeyEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const { return a == b; }
        bool operator()(std::string_view key, const ValueName& name) const;
        bool operator()(const ValueName& name, std::string_view key) const { return (*this)(key, name); }
    };

    std::string_view View(Span span) const { return std::string_view(m_text).substr(span.begin, span.size); }
    Span SpanOf(std::string_view part) const;
    std::string_view TextOf(const Line& line) const;
    const Line* Find(const char* section, const char* entry) const;
    void Parse();
    bool Save() const;
    bool SaveOrHold();

    std::string m_path;
    uint32_t m_readError = 0;
    bool m_holding = false;
    bool m_unsaved = false;
    std::string m_text;
    std::vector<WrittenValue> m_written;
    std::vector<Block> m_blocks;
    std::unordered_map<std::string, size_t> m_sectionBlocks;  // folded name: its last block
    // Folded section and entry: the last line.
    std::unordered_map<std::string, Place, ValueKeyHash, ValueKeyEqual> m_values;
};

} // namespace os
