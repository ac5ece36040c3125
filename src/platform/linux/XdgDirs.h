// XDG base and user folders.
#pragma once

#include <string>

namespace kal::xdg {

std::string Home();        // $HOME, else the password database entry
std::string ConfigHome();  // $XDG_CONFIG_HOME when absolute, else ~/.config

// The value of `key` (e.g. "XDG_DESKTOP_DIR") in the text of a user-dirs.dirs
// file, expanded against `home`; empty when the key is absent or malformed.
std::string UserDirFromText(const std::string& text, const std::string& key,
                            const std::string& home);

}  // namespace kal::xdg
