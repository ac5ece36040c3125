#include "RewriteJournal.h"

#include <charconv>

namespace kal::journal {

namespace {
constexpr std::string_view kMagic = "kalvoreth rewrite journal 1\n";
constexpr std::string_view kEnd = "\nend\n";

// The text up to the next '\n' (taken off `rest`); false when there is none.
bool TakeLine(std::string_view& rest, std::string_view& line) {
    const std::size_t cut = rest.find('\n');
    if (cut == std::string_view::npos) return false;
    line = rest.substr(0, cut);
    rest.remove_prefix(cut + 1);
    return true;
}
}  // namespace

std::string Encode(const Entry& entry) {
    std::string out;
    out.reserve(kMagic.size() + entry.target.size() + entry.key.size() + entry.old.size() + 32);
    out += kMagic;
    out += entry.target;
    out += '\n';
    out += entry.key;
    out += '\n';
    out += std::to_string(entry.old.size());
    out += '\n';
    out += entry.old;
    out += kEnd;
    return out;
}

bool Decode(std::string_view bytes, Entry& entry) {
    if (bytes.substr(0, kMagic.size()) != kMagic) return false;
    std::string_view rest = bytes.substr(kMagic.size()), target, key, size;
    if (!TakeLine(rest, target) || !TakeLine(rest, key) || !TakeLine(rest, size) || key.empty()) return false;
    std::size_t length = 0;
    const auto [end, error] = std::from_chars(size.data(), size.data() + size.size(), length);
    if (error != std::errc() || end != size.data() + size.size() || size.empty()) return false;
    if (rest.size() != length + kEnd.size() || rest.substr(length) != kEnd) return false;
    entry.target = std::string(target);
    entry.key = std::string(key);
    entry.old = std::string(rest.substr(0, length));
    return true;
}

std::string FileName(std::string_view key) { return "rewrite-" + std::string(key) + ".journal"; }

}  // namespace kal::journal
