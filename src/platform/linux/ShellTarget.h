// What a line handed to "open" names: a program, a desktop entry, another
// file or folder, or a URL.
#pragma once

#include <optional>
#include <string>

namespace kal::shell_target {

enum class Kind { Missing, Program, DesktopEntry, Document, Url };

struct Target {
    Kind kind = Kind::Missing;
    std::string path;    // absolute, for Program, DesktopEntry and Document
    std::string uri;     // for Document (file://...) and Url
    std::string scheme;  // lower case, for Url
};

// Text from the list as a file name: kept as it is when it is valid UTF-8 or
// names an existing file; otherwise read as Shift-JIS (CP932).
std::string ToFileName(const std::string& text);

// The scheme of "scheme:rest" (lower case), or empty. One-letter schemes are
// not taken: "C:..." is a drive letter, not a URL.
std::string UrlScheme(const std::string& text);

// The list line of a dropped file: "file://" and the path with its
// characters as they are, except that '%', control characters and bytes
// that are not UTF-8 are written as %XX, so that the line reads back as
// exactly this path and never breaks the list's lines.
std::string FileUrlForPath(const std::string& path);

// The local path of a "file://" line, or nothing when the text is none.
// The path is percent-decoded (a "file:///a%20b" written by hand names
// "/a b"); when no file of that name exists but the text as written names
// one (a line dropped by an earlier version, with a '%' in the name), that
// one is taken.
std::optional<std::string> FileUrlPath(const std::string& text);

Target Classify(const std::string& text);

}  // namespace kal::shell_target
