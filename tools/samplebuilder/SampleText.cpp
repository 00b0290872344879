/*
 * Turns block text into a tree of Block objects. ParseBlocks reads line by line and keeps a stack
 * of the open blocks: a header pushes one, a '}' pops one, and a value goes to the block on top.
 * The tree owns the blocks and the stack merely points into it. 'out' is appended to, not cleared,
 * so after a failure it still holds the blocks read up to the bad line.
 */
#include "samplebuilder/SampleText.h"

#include <fstream>
#include <sstream>

namespace sample {

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool ReadTextFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

bool ParseBlocks(const std::string& text, const std::string& fileName, std::vector<std::unique_ptr<Block>>& out,
                 std::string* error)
{
    std::vector<Block*> open;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    auto fail = [&](const std::string& reason) {
        if (error)
            *error = fileName + ":" + std::to_string(number) + ": " + reason;
        return false;
    };
    while (std::getline(in, raw)) {
        ++number;
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#')
            continue;
        if (line == "}") {
            if (open.empty())
                return fail("a '}' closes nothing");
            open.pop_back();
            continue;
        }
        // Tested before the '=' search, so a line ending in '{' opens a block even when it
        // contains '='.
        if (line.back() == '{') {
            const std::string header = Trim(line.substr(0, line.size() - 1));
            if (header.empty())
                return fail("a block needs a header");
            auto block = std::make_unique<Block>();
            const size_t space = header.find_first_of(" \t");
            block->type = header.substr(0, space);
            block->name = space == std::string::npos ? "" : Trim(header.substr(space));
            block->line = number;
            // Taken before the move below empties 'block'. The pointer stays valid when 'out' or
            // 'children' grows, since the vectors hold pointers and the Block itself does not
            // move.
            Block* raw_block = block.get();
            if (open.empty())
                out.push_back(std::move(block));
            else
                open.back()->children.push_back(std::move(block));
            open.push_back(raw_block);
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            return fail("expected 'Key = value', a block or '}'");
        if (open.empty())
            return fail("a value outside any block");
        open.back()->values.emplace_back(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)));
    }
    if (!open.empty()) {
        // Reports the line where the innermost open block began instead of the last line of the
        // text.
        number = open.back()->line;
        return fail("the block is not closed");
    }
    return true;
}

}  // namespace sample
