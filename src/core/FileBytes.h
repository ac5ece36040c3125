// Whole-file reads and replacing writes of the list file.
#pragma once

#include <string>

namespace kal {

// Reads the whole file; false when it cannot be opened or read.
bool ReadFileBytes(const std::string& path, std::string& out);
// Replaces the file's contents without ever leaving a partial file: the bytes go
// to a temporary file in the same folder, which is then renamed over the file.
bool ReplaceFileBytes(const std::string& path, const std::string& bytes);

}  // namespace kal
