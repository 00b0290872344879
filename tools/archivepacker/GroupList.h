#pragma once
// The group list the packer reads: which files of a folder go into which archive group, as
// which kind, under which name. One line a group header or an entry; '#' starts a comment
// line; blank lines are skipped:
//
//   [Global_Tex]
//   texture      textures/rock.dds = rock
//   raw          scripts/start.lua
//
// An entry is a kind (texture, cube_texture, skybox_texture, mesh, particle, font, raw,
// interface_texture, or its number 0..7), then the file relative to the folder, then
// optionally "=" and the name the game asks for (by default the file as written, with "\"
// between folders). A file that is absolute or climbs out of the folder with ".." is refused.

#include "archivepacker/ArchivePacker.h"

#include <string>

namespace packer {

// The kind of a kind name or number; -1 for neither.
int KindFromText(const std::string& text);

// Adds every entry of the list text, reading the files below 'folder' (an engine path).
// False, with the line and the reason in 'error', at the first bad line or unreadable file.
bool ReadGroupList(const std::string& text, const std::string& folder, ArchivePacker& packer, std::string* error);
bool ReadGroupListFile(const std::string& listPath, const std::string& folder, ArchivePacker& packer,
                       std::string* error);

} // namespace packer
