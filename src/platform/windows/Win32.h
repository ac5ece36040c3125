// <windows.h> for the backend's own files, with the macros that collide with
// the Platform port's method names taken back. Include after the project's
// headers.
#pragma once

#include "WideText.h"

#undef DeleteFile
#undef FindExecutable
#undef MessageBox
#undef CopyFile

namespace kal::win {

// The file-name part of a path (after the last '\' or '/').
inline std::wstring FileNamePart(const std::wstring& path) {
    const std::size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

}  // namespace kal::win
