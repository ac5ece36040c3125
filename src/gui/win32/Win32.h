// The Windows headers for the view's own files. The program's headers come
// first: <windows.h> defines macros (MB_OK, IDOK, SW_HIDE, MessageBox, ...)
// that would otherwise rewrite the names the logic declares.
#pragma once

#include "KalvorethDlg.h"
#include "View.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include "resource.h"

// Names of the View port that <windows.h> turns into ...W names.
#undef MessageBox
#undef DeleteFile
#undef FindExecutable
