#pragma once
// Starting another program: by its argument vector (the first element is the program, found
// on PATH when it holds no '/'), never through a shell, so no argument is ever split or
// interpreted. The child gets 'input' on its standard input (then end of file), its other
// standard streams and the working folder of this process, and no other open descriptor. It is
// not waited for and leaves no zombie behind.

#include <string>
#include <vector>

namespace os {

// False when the vector is empty, the input does not fit the pipe at once (64 KiB) or the
// program cannot be started; 'error' then says why.
bool StartDetachedProcess(const std::vector<std::string>& arguments, const std::string& input,
                          std::string* error = nullptr);

}  // namespace os
