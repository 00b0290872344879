#pragma once
// The sample-data builder: turns the text sources of the sample game (data/sample) into the
// game's files, with the engine's own classes: every object is created by its type id, its
// members set through SetTraitText, and it is saved with the engine's writers (the scene and
// area records); the region files, which the engine only reads, have a writer of the builder's
// own here. The same content is written twice:
//
//   <output>/loose/    media\PC\... as loose files, with "resources.txt" and the effects
//   <output>/archive/  the scene files, "data.qdv" (packed by the archive packer) and the
//                      engine settings file "qdv.ini" that switches the archive on
//
// Sources: scene/Scene.txt (the scene; "Region = <folder>" lines name its regions),
// scene/<region>/Region.txt ("Area = <folder>" lines name its areas),
// scene/<region>/<area>/Area.txt (an "XSkyBox" or "XFogObject" block in an area's block is its
// sky box or fog), scene/<region>/<area>/Scripts/*.lua (the area's scripts,
// packed into its "lua.bin"), resources.txt (the engine's resource list), textures.txt (the
// textures it names, made procedurally: "Size = w h", "Color = r g b a"; cube maps for sky
// boxes with "Cube = true", "Top Color" and "Bottom Color"; interface images with
// "Interface = true" and an optional "Border Color", as TGA files in media\PC\interface\common
// of both trees), strings/Hud.txt and strings/Dialogs.txt (the string tables, into
// media\PC\dialog of both trees), sound/ (the sound
// banks' text sources, built into "sound/" of both trees), meshes/ (one mesh a file:
// procedural shapes as ".txt", glTF 2.0 as ".gltf", turned into mesh files by the mesh
// converter; the resource list's "RTGs" name them, and the loose tree holds them as
// media\PC\rtgbin\<name>.bin) and effects/<name>.fx (the effect files: as they are in the
// loose tree, media\PC\effects, and in their binary form in the archive's group "Startup") and fonts.txt (the twelve fonts by slot, rendered by the
// font builder from a DejaVu face into media/PC/fonts/<name>.tga and .abc of both trees; the
// scene names them in "Font.Name"), particles.txt ("XParticle <name>" blocks of trait
// values, written as particle files: loose as media\\PC\\particles\\<name>.bin, in the archive
// as the entries "particles\\<name>.bin" of the groups whose lists name them).

#include "core/XFileBuffer.h"

#include <cstdint>
#include <string>
#include <vector>

class XRegionBase;
class XAreaBase;
class XScene;
class XParticle;

namespace sample {

// Every file the build wrote, relative to the output folder ("loose/...", "archive/..."), with
// its bytes.
struct BuildResult {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
};

bool BuildSample(const std::string& sourceFolder, const std::string& outputFolder, BuildResult* result,
                 std::string* error);

// The file writers.
// A region file: the version word, the region's record, the area count and names.
std::vector<uint8_t> WriteRegionFile(const XRegionBase& region, const std::vector<std::string>& areaFileNames);
std::vector<uint8_t> WriteAreaFile(const XAreaBase& area);
std::vector<uint8_t> WriteSceneFile(const XScene& scene);
// A particle file: the magic, the version, the type id, the name and every trait in order.
std::vector<uint8_t> WriteParticleFile(const XParticle& particle, const std::string& name);
// A compiled script bundle ("lua.bin") of the given keys and Lua sources, in that order.
std::vector<uint8_t> WriteScriptBundle(const std::vector<std::pair<std::string, std::string>>& entries);
// The bundle of every "*.lua" of 'scriptFolder' (none when it does not exist), each under
// 'keyPrefix' + its file name.
bool BuildScriptBundle(const std::string& scriptFolder, const std::string& keyPrefix, std::vector<uint8_t>& bundle,
                       std::string& error);
// An uncompressed A8R8G8B8 DDS image of one colour.
std::vector<uint8_t> MakeSolidDds(uint32_t width, uint32_t height, uint32_t argb);
// A glow: 'argb' (alpha included) at the centre, scaled by (1 - r)^2 out to nothing at the
// inscribed circle's edge, r the distance from the centre over the half size.
std::vector<uint8_t> MakeRadialDds(uint32_t width, uint32_t height, uint32_t argb);
// A flat texture of columns x rows cells of their own colours (row by row from the top; the
// pixels of a cell a width or height does not divide go to the last one).
std::vector<uint8_t> MakeCellsDds(uint32_t width, uint32_t height, uint32_t columns, uint32_t rows,
                                  const std::vector<uint32_t>& argb);
// An uncompressed A8R8G8B8 DDS cube map: four sides of one colour, the top (+Y) and bottom (-Y)
// faces of theirs.
std::vector<uint8_t> MakeCubeDds(uint32_t size, uint32_t side, uint32_t top, uint32_t bottom);
// An uncompressed 32-bit TGA of one colour, the outer third of each side in 'border'.
std::vector<uint8_t> MakeInterfaceTga(uint32_t width, uint32_t height, uint32_t argb, uint32_t border);
// The bytes written into a file buffer.
std::vector<uint8_t> BufferBytes(const XFileBuffer& buffer);

}  // namespace sample
