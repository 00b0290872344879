#pragma once
// CQResNode, a small text tree of brace blocks: a node keeps the lines of its block, trimmed
// of spaces, tabs, CR and LF at both ends (blank lines stay, as empty lines), and its
// sub-blocks keyed by the line that stood before each opening brace, which leaves the lines.
// A repeated key replaces the earlier sub-block; a "{" with no line before it takes the empty
// key. Nodes are found by comma-separated paths of keys; a lookup never changes the tree.
// Sub-blocks are shared so that a found node outlives the tree that held it.

#include <istream>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CQResNode {
public:
    // Reads the file (an engine path); false when it cannot be opened.
    bool Load(const char* path);
    // Fills the node up to its closing brace or the end of the stream.
    void Read(std::istream& stream);
    // Null when a component names no sub-block.
    std::shared_ptr<CQResNode> Find(const std::string& path) const;

    // The pieces 'getline' yields with that delimiter: "a,,b," gives "a", "", "b".
    static std::vector<std::string> SplitString(const std::string& text, char delimiter);

    const std::vector<std::string>& GetLines() const { return m_lines; }
    const std::map<std::string, std::shared_ptr<CQResNode>>& GetChildren() const { return m_children; }

private:
    std::vector<std::string> m_lines;
    std::map<std::string, std::shared_ptr<CQResNode>> m_children;
};
