#include "SettingsFile.h"

#include <cstdio>

namespace kal {

std::uint32_t SettingsFile::Image::UInt(int offset) const {
    return static_cast<std::uint32_t>(bytes[offset]) | static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[offset + 2]) << 16 | static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

std::int32_t SettingsFile::Image::Int(int offset) const { return static_cast<std::int32_t>(UInt(offset)); }

bool SettingsFile::Read(const std::string& path, Image& image) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    image.length = static_cast<int>(std::fread(image.bytes, 1, kSize, f));
    std::fclose(f);
    return true;
}

bool SettingsFile::Write(const std::string& path, std::initializer_list<Field> fields) {
    // "r+b" opens an existing file for update: it is neither created nor truncated.
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    if (!f) return false;
    bool ok = true;
    for (const Field& field : fields) {
        unsigned char buf[8];
        const auto v = static_cast<std::uint64_t>(field.value);
        for (int i = 0; i < field.width; ++i) buf[i] = static_cast<unsigned char>(v >> (8 * i));
        ok = ok && std::fseek(f, field.offset, SEEK_SET) == 0 &&
             std::fwrite(buf, 1, static_cast<std::size_t>(field.width), f) == static_cast<std::size_t>(field.width);
    }
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

}  // namespace kal
