#pragma once
// The materials the mesh converter gives the meshes whose sources name them, read from a text
// list of blocks:
//
//   # a comment
//   Material grass {
//       Texture = dock_grass        the diffuse texture's resource name (none when left out)
//       Color = 255 255 255 255     the diffuse colour, r g b a from 0 to 255 (white)
//       Lit = true                  whether the scene's lights light it (true)
//       Effect = NormalMap          the effect kind: Basic (the default), NormalMap,
//                                   RefractionMap, Fur, Water or MultiMap
//       Normal Texture = name       the normal map (texture slot 1)
//       Effect.Glow.Enable = true   any trait of the effect's parameter block
//   }
//
// A source material the list does not name is white, untextured, lit and basic.

#include <map>
#include <string>
#include <utility>
#include <vector>

struct MaterialSource {
    std::string texture;
    float colour[4] = {1, 1, 1, 1};
    bool lit = true;
    // "Effect": the effect kind by its name (EffectTypeOfName); empty is the basic one.
    std::string effect;
    // "Normal Texture": texture slot 1, the normal map of a normal-mapped material.
    std::string normalTexture;
    // "Effect.<trait> = <value>": traits of the effect's parameter block, in the text's order.
    std::vector<std::pair<std::string, std::string>> effectTraits;
};

using MaterialList = std::map<std::string, MaterialSource>;

// The "Effect Type" of an effect kind's name ("" and "Basic" 0, "NormalMap" 3, "RefractionMap"
// 4, "Fur" 6, "Water" 7, "MultiMap" 8); -1 for another name.
int EffectTypeOfName(const std::string& name);

// False, with 'error' naming the line, for a block that is malformed or a value that is bad.
bool ReadMaterialList(const std::string& text, MaterialList& out, std::string& error);
