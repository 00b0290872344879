#pragma once
// The per-user folders the engine writes to, as POSIX paths without a trailing "/":
// documents ($XDG_DOCUMENTS_DIR, else ~/Documents), settings ($XDG_CONFIG_HOME, else
// ~/.config) and run-time files such as locks ($XDG_RUNTIME_DIR, else a folder of this user
// under the temporary folder). Tests point the variables at temporary folders. A folder is
// not created here; an empty answer means no home folder could be found.

#include <string>

namespace os {

std::string GetDocumentsFolder();
std::string GetConfigFolder();
std::string GetRuntimeFolder();

// Creates every missing folder of a POSIX path; false when one cannot be made.
bool CreateFolderTree(const std::string& posixPath);

} // namespace os
