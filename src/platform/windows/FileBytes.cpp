// File access on Windows, through the wide API: paths are UTF-8 in the
// program and UTF-16 here. Only regular disk files are read or written
// (never a device such as CON or a pipe); a replaced file is written in
// full to a fresh file beside it, flushed, and then put in its place.
#include "FileBytes.h"

#include <atomic>

#include "WideText.h"

namespace kal {

namespace {

class Handle {
public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() {
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
    bool Close() {
        const bool ok = CloseHandle(h_) != 0;
        h_ = INVALID_HANDLE_VALUE;
        return ok;
    }

private:
    HANDLE h_;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A regular file on a disk: not a folder, a console, a pipe or a device.
bool IsRegularFile(HANDLE h) {
    if (GetFileType(h) != FILE_TYPE_DISK) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info)) return false;
    return (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

HANDLE OpenRegular(const std::string& path, DWORD access) {
    const std::wstring wide = win::WidenUtf8(path);
    if (wide.empty()) return INVALID_HANDLE_VALUE;
    HANDLE h = CreateFileW(wide.c_str(), access, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return h;
    if (!IsRegularFile(h)) {
        CloseHandle(h);
        return INVALID_HANDLE_VALUE;
    }
    return h;
}

bool WriteAll(HANDLE h, const char* data, std::size_t size) {
    while (size > 0) {
        const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(h, data, chunk, &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

// The path a replacement goes to: the file itself when the name is a
// symbolic link (the link stays a link), or the name when there is no file yet.
// Empty when the name is taken by something that is not a writable regular file.
std::wstring ReplaceTarget(const std::wstring& path, DWORD& attributes) {
    attributes = FILE_ATTRIBUTE_NORMAL;
    const DWORD found = GetFileAttributesW(path.c_str());
    if (found == INVALID_FILE_ATTRIBUTES) {
        const DWORD err = GetLastError();
        return err == ERROR_FILE_NOT_FOUND ? path : std::wstring();
    }
    Handle h(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid() || !IsRegularFile(h.get())) return {};
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h.get(), &info)) return {};
    // A read-only file is one the user asked not to be changed.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) return {};
    attributes = info.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
    if (!(found & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
    // Through the link to the file it names.
    std::wstring final(MAX_PATH, L'\0');
    DWORD n = GetFinalPathNameByHandleW(h.get(), final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
    if (n >= final.size()) {
        final.resize(n + 1);
        n = GetFinalPathNameByHandleW(h.get(), final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
    }
    if (n == 0 || n >= final.size()) return {};
    final.resize(n);
    return final;
}

std::wstring FolderOf(const std::wstring& path) {
    const std::size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
}

std::wstring NameOf(const std::wstring& path) {
    const std::size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

// A new file beside `target` that no one else has, named after it.
HANDLE CreateTemporaryBeside(const std::wstring& target, DWORD attributes, std::wstring& tmp) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmp = FolderOf(target) + L"." + NameOf(target) + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
              std::to_wstring(GetTickCount64() % 100000) + L"-" + std::to_wstring(counter++) + L".saving";
        HANDLE h = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr);
        if (h != INVALID_HANDLE_VALUE) return h;
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    return INVALID_HANDLE_VALUE;
}

// Puts `tmp` in the place of `target`. ReplaceFileW keeps what the old file
// had besides its bytes (security, creation time, streams); where it cannot
// (no old file, or a file system without it), a write-through rename.
bool PutInPlace(const std::wstring& tmp, const std::wstring& target) {
    if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES &&
        ReplaceFileW(target.c_str(), tmp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        return true;
    }
    return MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace

bool ReadFileBytes(const std::string& path, std::string& out) {
    Handle h(OpenRegular(path, GENERIC_READ));
    if (!h.valid()) return false;
    out.clear();
    char buf[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(h.get(), buf, sizeof buf, &got, nullptr)) return false;
        if (got == 0) return true;
        out.append(buf, got);
    }
}

bool ReadFileHead(const std::string& path, unsigned char* buf, int size, int& length) {
    Handle h(OpenRegular(path, GENERIC_READ));
    if (!h.valid()) return false;
    length = 0;
    while (length < size) {
        DWORD got = 0;
        if (!ReadFile(h.get(), buf + length, static_cast<DWORD>(size - length), &got, nullptr)) return false;
        if (got == 0) break;
        length += static_cast<int>(got);
    }
    return true;
}

bool ReplaceFileBytes(const std::string& path, const std::string& bytes) {
    const std::wstring wide = win::WidenUtf8(path);
    if (wide.empty()) return false;
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    const std::wstring target = ReplaceTarget(wide, attributes);
    if (target.empty()) return false;
    std::wstring tmp;
    Handle h(CreateTemporaryBeside(target, attributes, tmp));
    if (!h.valid()) return false;
    bool ok = WriteAll(h.get(), bytes.data(), bytes.size());
    ok = ok && FlushFileBuffers(h.get());
    ok = h.Close() && ok;
    ok = ok && PutInPlace(tmp, target);
    if (!ok) DeleteFileW(tmp.c_str());
    return ok;
}

bool PatchFileBytes(const std::string& path, const std::vector<FilePatch>& patches) {
    Handle h(OpenRegular(path, GENERIC_WRITE));
    if (!h.valid()) return false;
    for (const FilePatch& p : patches) {
        LARGE_INTEGER at{};
        at.QuadPart = p.offset;
        if (!SetFilePointerEx(h.get(), at, nullptr, FILE_BEGIN)) return false;
        if (!WriteAll(h.get(), p.bytes.data(), p.bytes.size())) return false;
    }
    return h.Close();
}

}  // namespace kal
