#pragma once
// The text form of the sample game's objects: one object a block, its members as
// "Key = value" lines in the engine's own text forms, nested blocks for what it holds.
//
//   # a comment line
//   XArea Dock {
//       Text.Area Name = The dock
//       Objects {                 a block without a name: an embedded member of the object
//           XLight Sun {          a block with a type and a name: an object of that class
//               Settings.Type = Directional
//           }
//       }
//   }
//
// Leading and trailing blanks of keys and values are dropped; a value runs to the end of its
// line. Errors name the file and the line.

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sample {

struct Block {
    std::string type;   // the first word of the header ("XArea", "Objects", "Position")
    std::string name;   // the rest of the header; empty for an embedded member
    int line = 0;
    std::vector<std::pair<std::string, std::string>> values;
    std::vector<std::unique_ptr<Block>> children;
};

// The blocks of a text at the top level; false with the reason in 'error'.
bool ParseBlocks(const std::string& text, const std::string& fileName, std::vector<std::unique_ptr<Block>>& out,
                 std::string* error);
bool ReadTextFile(const std::string& path, std::string& text);
// The text without its leading and trailing blanks (spaces, tabs, carriage returns).
std::string Trim(const std::string& text);

}  // namespace sample
