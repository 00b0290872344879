/*
 * Parses brace-block text into a tree by recursion and finds nodes by path. Load reads the whole
 * file into memory and passes it to Read, which starts a child on the same stream at each opening
 * brace. The child consumes the lines through its closing brace, and the parent carries on after
 * them.
 */
#include "resources/CQResNode.h"

#include "core/XFile.h"
#include "core/XMemory.h"

#include <sstream>

namespace {

const char kTrimmed[] = " \t\n\r";

std::string Trim(const std::string& line)
{
    const size_t first = line.find_first_not_of(kTrimmed);
    if (first == std::string::npos)
        return std::string();
    const size_t last = line.find_last_not_of(kTrimmed);
    return line.substr(first, last - first + 1);
}

} // namespace

bool CQResNode::Load(const char* path)
{
    XFile file;
    if (!file.Open(path, true, false))
        return false;
    std::string text;
    try {
        text.resize(static_cast<size_t>(file.GetSize()));
        file.Read(text.data(), text.size());
    } catch (QDV_EXCEPTION_TYPE) {
        return false;
    }
    std::istringstream stream(text);
    Read(stream);
    return true;
}

void CQResNode::Read(std::istream& stream)
{
    std::string line;
    while (std::getline(stream, line)) {
        line = Trim(line);
        // Only a brace alone on its line opens a block; "name {" is kept as an ordinary line.
        if (line == "{") {
            std::string key;
            if (!m_lines.empty()) {
                // The key is the last line kept, even a blank one: "name", an empty line and "{"
                // give the empty key, and "name" stays in the lines.
                key = m_lines.back();
                m_lines.pop_back();
            }
            auto child = std::make_shared<CQResNode>();
            child->Read(stream);
            m_children[key] = child;
        } else if (line == "}") {
            return;
        } else {
            m_lines.push_back(line);
        }
    }
}

std::shared_ptr<CQResNode> CQResNode::Find(const std::string& path) const
{
    // An empty path has no pieces, so the result is null, not this node.
    std::shared_ptr<CQResNode> node;
    const CQResNode* at = this;
    for (const std::string& key : SplitString(path, ',')) {
        if (!at)
            return nullptr;
        auto child = at->m_children.find(key);
        if (child == at->m_children.end())
            return nullptr;
        node = child->second;
        at = node.get();
    }
    return node;
}

std::vector<std::string> CQResNode::SplitString(const std::string& text, char delimiter)
{
    std::vector<std::string> pieces;
    std::istringstream stream(text);
    std::string piece;
    while (std::getline(stream, piece, delimiter))
        pieces.push_back(piece);
    return pieces;
}
