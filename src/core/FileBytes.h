// The program's own file access: whole-file reads and safe replacing writes of
// the list file, the appending drop, and the field writes of settings.txt.
// Paths are UTF-8. One implementation per system family, linked into the core:
// src/platform/posix/FileBytes.cpp and src/platform/windows/FileBytes.cpp.
#pragma once

#include <string>
#include <vector>

namespace kal {

// Reads the whole file; false when it cannot be opened or read.
bool ReadFileBytes(const std::string& path, std::string& out);
// Reads at most `size` bytes from the start of the file into `buf`; `length`
// tells how many were there. False when the file cannot be opened or read.
bool ReadFileHead(const std::string& path, unsigned char* buf, int size, int& length);
// Replaces the file's contents without ever leaving a partial file.
bool ReplaceFileBytes(const std::string& path, const std::string& bytes);

// Bytes to put at an offset of an existing file.
struct FilePatch {
    long offset = 0;
    std::string bytes;
};
// Writes the patches into the existing file, never creating or truncating it;
// false when it cannot be opened or written.
bool PatchFileBytes(const std::string& path, const std::vector<FilePatch>& patches);

}  // namespace kal
