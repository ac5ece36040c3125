// File access on POSIX systems.
#include "FileBytes.h"

#include <cstdio>

namespace kal {

bool ReadFileBytes(const std::string& path, std::string& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out.clear();
    char buf[65536];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool ReadFileHead(const std::string& path, unsigned char* buf, int size, int& length) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    length = static_cast<int>(std::fread(buf, 1, static_cast<std::size_t>(size), f));
    std::fclose(f);
    return true;
}

bool ReplaceFileBytes(const std::string& path, const std::string& bytes) {
    const std::string tmp = path + ".saving";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(tmp.c_str());
    return ok;
}

bool PatchFileBytes(const std::string& path, const std::vector<FilePatch>& patches) {
    // "r+b" opens an existing file for update: it is neither created nor truncated.
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    if (!f) return false;
    bool ok = true;
    for (const FilePatch& p : patches) {
        ok = ok && std::fseek(f, p.offset, SEEK_SET) == 0 &&
             std::fwrite(p.bytes.data(), 1, p.bytes.size(), f) == p.bytes.size();
    }
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

}  // namespace kal
