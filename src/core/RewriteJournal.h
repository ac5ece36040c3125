// The journal of a rewrite in place. Where a list cannot be replaced by a new
// file (its folder takes none, or it has more than one name), its bytes are
// overwritten where they are; a copy of the old contents is kept first in a
// folder of the user's own, and removed once the new contents are on the
// disk. A journal still there names a rewrite that was cut short: the next
// read or rewrite of that file puts the old contents back.
//
// This is its format, shared by every system family's file access:
//   "kalvoreth rewrite journal 1\n" target "\n" key "\n"
//   size "\n" <old bytes> "\n" size "\n" <new bytes> "\nend\n"
#pragma once

#include <string>
#include <string_view>

namespace kal::journal {

struct Entry {
    std::string target;  // the path the rewrite was asked for (UTF-8)
    std::string key;     // what tells the file itself apart (device and file number)
    std::string old;     // its contents before the rewrite
    std::string fresh;   // the contents the rewrite writes
};

std::string Encode(const Entry& entry);
// False when `bytes` is no complete journal.
bool Decode(std::string_view bytes, Entry& entry);
// Whether `current` is what the file can hold while the rewrite of `entry`
// (or the putting back of its old contents) is under way or just done: each
// byte the old or the new one of its place. Anything else means the file was
// changed since (or is another file): the journal is not for it.
bool InRewrite(const Entry& entry, std::string_view current);
// The journal's file name for a file of this key.
std::string FileName(std::string_view key);

}  // namespace kal::journal
