#pragma once
// Compiles effect files: the text form of each ".fx" source into its binary form, for the data
// archive and the build folder (never beside the sources). Used by the sample-data builder and
// by the qdv_effectcompiler command.

#include <cstdint>
#include <string>
#include <vector>

namespace effectcompiler {

// The binary form of an effect source's text; false with "name(line,column): message".
bool CompileEffectText(const std::string& text, const std::string& sourceName, std::vector<uint8_t>& binary,
                       std::string& error);

// Reads 'source', writes its binary form to 'output' (replaced whole); false with
// "source(line,column): message" in 'error' for a file that does not parse, or a message for
// one that cannot be read or written.
bool CompileEffectFile(const std::string& source, const std::string& output, std::string& error);

// Every "<name>.fx" of 'sourceFolder' into "<name>.fxb" of 'outputFolder' (made when missing);
// the errors of the files that failed go to 'errors'. True when every file compiled.
bool CompileEffectFolder(const std::string& sourceFolder, const std::string& outputFolder,
                         std::vector<std::string>& errors);

} // namespace effectcompiler
