// The program's own file access: whole-file reads and safe replacing writes of
// the list file, the appending drop, and the field writes of settings.txt.
// Paths are UTF-8. One implementation per system family, linked into the core:
// src/platform/posix/FileBytes.cpp and src/platform/windows/FileBytes.cpp.
//
// Rules every implementation keeps:
// - Only regular files are read or written. A folder, a pipe (FIFO), a device
//   or any other kind of file in place of a list or settings file is refused
//   (NotRegular) without blocking: opening never waits for a writer or reader.
// - A link (symbolic link, or whatever the system has of that kind) is
//   followed: reads and writes reach the file it points to, and the link stays.
// - A file the user may not write is refused and left alone (Denied). A file
//   marked read-only (no write permission for anyone; on Windows the
//   read-only attribute) counts as not writable even for an administrator.
// - Every call either succeeds or leaves the file as it was; nothing ever
//   leaves a partial file, short of a power loss during the in-place fallback
//   of ReplaceFileBytes described there.
// - A failed call tells why through LastFileFault().
#pragma once

#include <string>
#include <vector>

namespace kal {

// Reads the whole file; false when it cannot be opened or read.
bool ReadFileBytes(const std::string& path, std::string& out);
// Reads at most `size` bytes from the start of the file into `buf`; `length`
// tells how many were there. False when the file cannot be opened or read.
bool ReadFileHead(const std::string& path, unsigned char* buf, int size, int& length);

// Replaces the file's contents with `bytes`; creates the file when it does not
// exist. The new contents are written to a temporary file beside the target,
// flushed to the disk, and renamed over the target (whose folder is flushed
// too), so a reader or a crash sees the old contents or the new, never a mix.
// - The replaced file keeps its permissions and, where the system lets the
//   user, its owner; a new file gets the user's default permissions.
// - The temporary file has a name of its own for every call (two rewrites at
//   once never share one), recognisable as "." + file name + ".saving-" + a
//   unique part, and is removed when the call fails. A temporary left by a
//   killed process is removed by the next replace of the same file.
// - When no file can be made in the target's folder (the folder is not
//   writable but the file is), the file is rewritten in place instead: the
//   space is reserved first, so a full disk leaves the old contents, and a
//   failed write puts the old contents back.
// False when the file cannot be read, written or replaced; it is then as it was.
bool ReplaceFileBytes(const std::string& path, const std::string& bytes);

// Adds `bytes` at the end of the existing file, never creating it. The space is
// reserved first; a failed write cuts the file back to its old length, so the
// file has either all of `bytes` at its end or none. False when the file cannot
// be opened or written.
bool AppendFileBytes(const std::string& path, const std::string& bytes);

// Bytes to put at an offset of an existing file.
struct FilePatch {
    long offset = 0;
    std::string bytes;
};
// Writes the patches into the existing file, never creating or truncating it;
// false when it cannot be opened or written.
bool PatchFileBytes(const std::string& path, const std::vector<FilePatch>& patches);

// Why the last failed call of this thread failed; None after a success.
enum class FileFault {
    None,
    Missing,     // the file (or a folder on its path) does not exist
    NotRegular,  // a folder, a pipe, a device or other non-regular file
    Denied,      // the user may not read or write it, or it is read-only
    NoSpace,     // the disk (or the user's quota) is full
    Failed,      // any other error of the system
};
FileFault LastFileFault();

}  // namespace kal
