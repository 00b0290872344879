#pragma once
// The materials the mesh converter gives the meshes whose sources name them, read from a text
// list of blocks:
//
//   # a comment
//   Material grass {
//       Texture = dock_grass        the diffuse texture's resource name (none when left out)
//       Color = 255 255 255 255     the diffuse colour, r g b a from 0 to 255 (white)
//       Lit = true                  whether the scene's lights light it (true)
//   }
//
// Every material draws with the basic effect. A source material the list does not name is
// white, untextured and lit.

#include <map>
#include <string>

struct MaterialSource {
    std::string texture;
    float colour[4] = {1, 1, 1, 1};
    bool lit = true;
};

using MaterialList = std::map<std::string, MaterialSource>;

// False, with 'error' naming the line, for a block that is malformed or a value that is bad.
bool ReadMaterialList(const std::string& text, MaterialList& out, std::string& error);
