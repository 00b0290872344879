#pragma once
// Reading a sound content file whole.

#include <cstdint>
#include <string>
#include <vector>

// The whole file at 'path' (the engine's form, with "\"); false with the reason when it is missing,
// not a regular file, larger than 512 MiB or cannot be read.
bool ReadSoundFile(const char* path, std::vector<uint8_t>& bytes, std::string& error);
