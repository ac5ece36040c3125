// Small helpers shared by the fuzz targets: taking typed values off the front
// of the input, the list's line splitting written out independently of the
// program's own, and a check that stops the run with a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace kal::fuzz {

// A property that does not hold: print what and where, then abort so that
// libFuzzer keeps the input as a crash.
[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property does not hold: %s\n", file, line, what);
    std::abort();
}
#define KAL_CHECK(cond) ((cond) ? (void)0 : ::kal::fuzz::Fail(#cond, __FILE__, __LINE__))

// Reads fixed-size values off the front of the input; what is left is the body.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : p_(data), n_(size) {}
    std::uint8_t Byte() {
        if (n_ == 0) return 0;
        --n_;
        return *p_++;
    }
    std::uint32_t U32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(Byte()) << (8 * i);
        return v;
    }
    // Up to `count` bytes.
    std::string Bytes(std::size_t count) {
        if (count > n_) count = n_;
        std::string s(reinterpret_cast<const char*>(p_), count);
        p_ += count;
        n_ -= count;
        return s;
    }
    std::string Rest() { return Bytes(n_); }

private:
    const std::uint8_t* p_;
    std::size_t n_;
};

// Lines as a list is made of: CR LF, LF or a lone CR ends a line; the end of
// the data ends the last line (empty after a final line end).
inline std::vector<std::string> ListLines(std::string_view data) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < data.size(); ++i) {
        const char c = data[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

// Lines split at CR LF only (how the program writes them).
inline std::vector<std::string> CrLfLines(std::string_view data) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = data.find("\r\n", start);
        lines.emplace_back(data.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return lines;
        start = at + 2;
    }
}


}  // namespace kal::fuzz
