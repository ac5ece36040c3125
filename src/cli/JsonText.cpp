/*
 * Turns raw bytes into JSON strings or terminal text. Both writers walk the input with
 * Utf8SequenceLength, which says how many bytes at the current position form one well-formed
 * character, and copy or escape that piece. A result of 0 means that a single byte is escaped and
 * the walk moves on by one, so it advances on bad input too and finds the next good character by
 * itself.
 */
#include "JsonText.h"

namespace kal::cli {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// The cast matters where char is signed: without it a byte such as 0xE3 would be negative and pass
// the test b < 0x80 as ASCII.
unsigned char ByteAt(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

// The bounds test makes a sequence cut off at the end of the input count as malformed instead of
// reading past it. lo and hi narrow the range for second bytes that have special limits.
bool IsContinuation(std::string_view s, std::size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
    if (i >= s.size()) return false;
    const unsigned char b = ByteAt(s, i);
    return b >= lo && b <= hi;
}

void AppendHexByte(std::string& out, const char* lead, unsigned char b) {
    out += lead;
    out += kHex[b >> 4];
    out += kHex[b & 0x0F];
}

}  // namespace

std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
    const unsigned char b = ByteAt(s, i);
    if (b < 0x80) return 1;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII characters.
    if (b >= 0xC2 && b <= 0xDF) return IsContinuation(s, i + 1) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        // E0 needs A0.. (no overlong forms), ED ..9F (no surrogates).
        const unsigned char lo = b == 0xE0 ? 0xA0 : 0x80;
        const unsigned char hi = b == 0xED ? 0x9F : 0xBF;
        return IsContinuation(s, i + 1, lo, hi) && IsContinuation(s, i + 2) ? 3 : 0;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        // F0 needs 90.. (no overlong forms), F4 ..8F (nothing beyond U+10FFFF).
        const unsigned char lo = b == 0xF0 ? 0x90 : 0x80;
        const unsigned char hi = b == 0xF4 ? 0x8F : 0xBF;
        return IsContinuation(s, i + 1, lo, hi) && IsContinuation(s, i + 2) && IsContinuation(s, i + 3) ? 4 : 0;
    }
    return 0;
}

void AppendJsonString(std::string& out, std::string_view bytes) {
    out += '"';
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char b = ByteAt(bytes, i);
        const std::size_t n = Utf8SequenceLength(bytes, i);
        if (n == 0) {
            AppendHexByte(out, "\\u00", b);
            ++i;
            continue;
        }
        if (n > 1) {
            out.append(bytes.substr(i, n));
            i += n;
            continue;
        }
        switch (b) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (b < 0x20) AppendHexByte(out, "\\u00", b);
                else out += static_cast<char>(b);
        }
        ++i;
    }
    out += '"';
}

void AppendPrintable(std::string& out, std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char b = ByteAt(bytes, i);
        const std::size_t n = Utf8SequenceLength(bytes, i);
        // C1 controls take two bytes in UTF-8, C2 80 to C2 9F. For C2 9B this branch writes \xc2
        // and steps one byte; the 9B left over is then a stray continuation byte and becomes \x9b.
        // C2 A0 is past the range and is copied.
        const bool control = (n == 1 && (b < 0x20 || b == 0x7F)) || (n == 2 && b == 0xC2 && ByteAt(bytes, i + 1) < 0xA0);
        if (n == 0 || control) {
            AppendHexByte(out, "\\x", b);
            ++i;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
}

}  // namespace kal::cli
