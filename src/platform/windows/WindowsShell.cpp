// Known folders, shortcut files, the files the shell calls touch, and
// "open" through the shell. Paths from the program are UTF-8; list lines may
// be Shift-JIS (code page 932): WidenListText takes either.
#include "WindowsPlatform.h"

#include "Win32.h"

#include <knownfolders.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#undef DeleteFile
#undef FindExecutable

namespace kal {

namespace {

std::string KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::string out;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)) && path) out = win::NarrowUtf8(path);
    CoTaskMemFree(path);
    return out;
}

// COM for one call, on threads that have not joined an apartment yet.
class ComScope {
public:
    ComScope() : ok_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComScope() {
        if (ok_) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool ok_;
};

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() {
        if (p_) p_->Release();
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    T** put() { return &p_; }
    void** put_void() { return reinterpret_cast<void**>(&p_); }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

}  // namespace

std::string WindowsPlatform::DesktopFolder() { return KnownFolder(FOLDERID_Desktop); }

std::string WindowsPlatform::StartupFolder() { return KnownFolder(FOLDERID_Startup); }

char WindowsPlatform::PathSeparator() { return '\\'; }

std::string WindowsPlatform::ShortcutSuffix() { return ".lnk"; }

std::string WindowsPlatform::ResolveShortcutTarget(const std::string& shortcutPath) {
    ComScope com;
    ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.put_void())))
        return {};
    ComPtr<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, file.put_void()))) return {};
    const std::wstring wide = win::WidenListText(shortcutPath);
    // A file that is not a shortcut fails here: no target.
    if (file->Load(wide.c_str(), STGM_READ) != S_OK) return {};
    // The stored target; the link is not resolved (no search, no window).
    // The item list keeps the names in UTF-16; the path text may be in the
    // ANSI code page of the PC that made the link.
    std::wstring target(32768, L'\0');
    PIDLIST_ABSOLUTE items = nullptr;
    if (link->GetIDList(&items) == S_OK && items) {
        const BOOL ok = SHGetPathFromIDListEx(items, target.data(), static_cast<DWORD>(target.size()), GPFIDL_DEFAULT);
        CoTaskMemFree(items);
        if (ok) {
            target.resize(wcsnlen(target.data(), target.size()));
            return win::NarrowUtf8(target);
        }
    }
    if (link->GetPath(target.data(), static_cast<int>(target.size()), nullptr, SLGP_UNCPRIORITY) != S_OK) return {};
    target.resize(wcsnlen(target.data(), target.size()));
    return win::NarrowUtf8(target);
}

std::string WindowsPlatform::CanonicalPath(const std::string& path) {
    // The file's final path (junctions and links on the way resolved, the
    // names as stored), without the \\?\ prefix that the call adds.
    const HANDLE file = CreateFileW(win::WidenUtf8(path).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return path;
    std::wstring real(32768, L'\0');
    const DWORD n = GetFinalPathNameByHandleW(file, real.data(), static_cast<DWORD>(real.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(file);
    if (n == 0 || n >= real.size()) return path;
    real.resize(n);
    if (real.rfind(L"\\\\?\\UNC\\", 0) == 0) real = L"\\\\" + real.substr(8);
    else if (real.rfind(L"\\\\?\\", 0) == 0) real = real.substr(4);
    return win::NarrowUtf8(real);
}

bool WindowsPlatform::CreateShortcut(const std::string& shortcutPath, const std::string& target,
                                     const std::string& workingFolder) {
    ComScope com;
    ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.put_void())))
        return false;
    const std::wstring wideTarget = win::WidenListText(target);
    std::wstring folder = win::WidenListText(workingFolder);
    if (folder.empty()) {
        const std::size_t cut = wideTarget.find_last_of(L"\\/");
        if (cut != std::wstring::npos) folder = wideTarget.substr(0, cut);
    }
    if (FAILED(link->SetPath(wideTarget.c_str())) || FAILED(link->SetWorkingDirectory(folder.c_str()))) return false;
    ComPtr<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, file.put_void()))) return false;
    return SUCCEEDED(file->Save(win::WidenListText(shortcutPath).c_str(), TRUE));
}

bool WindowsPlatform::FileExists(const std::string& path) {
    return GetFileAttributesW(win::WidenListText(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool WindowsPlatform::ChangesShowInFolder(const std::string& path) {
    const std::wstring wide = win::WidenListText(path);
    const std::size_t cut = wide.find_last_of(L"\\/");
    const std::wstring folder = cut == std::wstring::npos ? L"." : wide.substr(0, cut + 1);
    if (folder != m_localFolderAsked) {
        // A network share may not tell of changes made by other machines.
        wchar_t root[MAX_PATH + 1] = {};
        m_localFolder = GetVolumePathNameW(folder.c_str(), root, MAX_PATH) && GetDriveTypeW(root) == DRIVE_FIXED;
        m_localFolderAsked = folder;
    }
    if (!m_localFolder) return false;
    // The file itself, not what a link in its place names.
    HANDLE h = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    // (Without the volume's serial number, which Wine asks its mount manager for.)
    FILE_BASIC_INFO basic{};
    FILE_STANDARD_INFO standard{};
    const bool got = GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic) &&
                     GetFileInformationByHandleEx(h, FileStandardInfo, &standard, sizeof standard);
    CloseHandle(h);
    // A second name elsewhere writes the same file without a word in this folder.
    return got && standard.NumberOfLinks == 1 && !standard.Directory &&
           !(basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

Platform::CopyResult WindowsPlatform::CopyFileNoOverwrite(const std::string& from, const std::string& to) {
    if (CopyFileW(win::WidenListText(from).c_str(), win::WidenListText(to).c_str(), TRUE)) return CopyResult::Ok;
    const DWORD err = GetLastError();
    return err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS ? CopyResult::TargetExists : CopyResult::Failed;
}

Platform::DeleteResult WindowsPlatform::DeleteFile(const std::string& path) {
    if (DeleteFileW(win::WidenListText(path).c_str())) return DeleteResult::Ok;
    return GetLastError() == ERROR_FILE_NOT_FOUND ? DeleteResult::NotFound : DeleteResult::Failed;
}

bool WindowsPlatform::ShellOpen(const std::string& target, int nShowCmd) {
    const std::wstring file = win::WidenListText(target);
    if (file.empty()) return false;
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // No error dialog of the shell's own (the program says what failed), and
    // the request is complete when the call returns.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.nShow = nShowCmd;  // the program's show commands are the Windows values (3 = maximised)
    return ShellExecuteExW(&info) != FALSE;
}

std::string WindowsPlatform::FindExecutable(const std::string& target) {
    // The file with the folder it is in, as the shell looks it up.
    const std::wstring wide = win::WidenListText(target);
    const std::size_t cut = wide.find_last_of(L"\\/:");
    const std::wstring folder = cut == std::wstring::npos ? std::wstring() : wide.substr(0, cut + 1);
    const std::wstring file = cut == std::wstring::npos ? wide : wide.substr(cut + 1);
    if (file.empty()) return {};
    wchar_t result[MAX_PATH] = {};
    const auto code = reinterpret_cast<INT_PTR>(
        FindExecutableW(file.c_str(), folder.empty() ? nullptr : folder.c_str(), result));
    if (code <= 32) return {};
    return win::NarrowUtf8(win::FileNamePart(result));
}

std::string WindowsPlatform::ListEntryForPath(const std::string& path) {
    // A Windows path starts with a drive letter or "\\": it reads back as itself.
    return path;
}

}  // namespace kal
