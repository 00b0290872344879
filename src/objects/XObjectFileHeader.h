#pragma once
// The header of the object files that hold one record behind a version word (the scene, region
// and area files): an int32 version, 519, then the record. Each loader decides what a file of
// another version means (refused quietly, or reported); these only read and write the word.

#include <cstdint>

class XFile;
class XFileBuffer;

constexpr int32_t kObjectFileVersion = 519;

// Reads the version word; true when it is kObjectFileVersion. 'found' gets the word read.
// A file too short for the word throws the stream's file error.
bool ReadObjectFileHeader(XFile& stream, int32_t* found = nullptr);
void WriteObjectFileHeader(XFileBuffer& buffer);
