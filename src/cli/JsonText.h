// Turning list bytes into output text. The list is raw bytes: UTF-8 or a
// Shift-JIS (CP932) file, and possibly control characters. Valid UTF-8 passes
// through; everything else is escaped byte by byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kal::cli {

// Length of the well-formed UTF-8 sequence starting at s[i] (1 to 4), or 0 when
// the byte there does not start one (stray continuation byte, overlong form,
// surrogate, beyond U+10FFFF, or cut short).
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i);

// Appends `bytes` as a JSON string literal, quotes included. Quote, backslash
// and control characters are escaped; a byte that is not part of valid UTF-8
// becomes \u00XX with the byte's value, so the result is always valid JSON.
void AppendJsonString(std::string& out, std::string_view bytes);

// Appends `bytes` for a terminal: valid UTF-8 as it is; control characters
// (C0, DEL, and the C1 range U+0080..U+009F) and bytes that are not valid UTF-8
// as \xNN, one per byte, so a list line cannot send terminal controls.
void AppendPrintable(std::string& out, std::string_view bytes);

}  // namespace kal::cli
