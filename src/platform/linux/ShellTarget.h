// What a line handed to "open" names: a program, a desktop entry, another
// file or folder, or a URL.
#pragma once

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

Target Classify(const std::string& text);

}  // namespace kal::shell_target
