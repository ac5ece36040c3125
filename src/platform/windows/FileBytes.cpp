// File access on Windows, through the wide API: paths are UTF-8 in the
// program and UTF-16 here. Only regular disk files are read or written
// (never a folder, or a device such as CON or NUL); a file marked read-only
// is left alone. A replaced file is written in full to a fresh file beside
// it, flushed, and then put in its place.
#include "FileBytes.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cwchar>

#include "WideText.h"

namespace kal {

namespace {

thread_local FileFault t_fault = FileFault::None;

FileFault FaultOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
        return FileFault::Missing;
    case ERROR_DIRECTORY:
    case ERROR_BAD_FILE_TYPE:
        return FileFault::NotRegular;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        return FileFault::Denied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_NOT_ENOUGH_QUOTA:
        return FileFault::NoSpace;
    default:
        return FileFault::Failed;
    }
}

bool Fail(FileFault fault) {
    t_fault = fault;
    return false;
}
bool FailWith(DWORD error) { return Fail(FaultOf(error)); }
bool FailWithLast() { return FailWith(GetLastError()); }
bool Succeed() {
    t_fault = FileFault::None;
    return true;
}

class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    ~Handle() {
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : h_(other.h_) { other.h_ = INVALID_HANDLE_VALUE; }
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
    // Closes now; false when the close reported an error.
    bool Close() {
        const HANDLE h = h_;
        h_ = INVALID_HANDLE_VALUE;
        return h == INVALID_HANDLE_VALUE || CloseHandle(h) != 0;
    }

private:
    HANDLE h_;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// What a file is, by its handle: a regular file on a disk, or not.
bool Inspect(HANDLE h, BY_HANDLE_FILE_INFORMATION& info) {
    if (GetFileType(h) != FILE_TYPE_DISK) return Fail(FileFault::NotRegular);
    if (!GetFileInformationByHandle(h, &info)) return FailWithLast();
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return Fail(FileFault::NotRegular);
    return true;
}

// Opens an existing regular file (links are followed by the system).
Handle OpenRegular(const std::wstring& path, DWORD access, BY_HANDLE_FILE_INFORMATION& info) {
    if (path.empty()) {
        Fail(FileFault::Missing);
        return Handle();
    }
    Handle h(CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid()) {
        const DWORD error = GetLastError();
        // A folder cannot be opened as a file: say so rather than "denied".
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) Fail(FileFault::NotRegular);
        else FailWith(error);
        return h;
    }
    if (!Inspect(h.get(), info)) return Handle();
    return h;
}

Handle OpenRegular(const std::wstring& path, DWORD access) {
    BY_HANDLE_FILE_INFORMATION info{};
    return OpenRegular(path, access, info);
}

bool IsReadOnly(const BY_HANDLE_FILE_INFORMATION& info) { return (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0; }

bool ReadAll(HANDLE h, std::string& out) {
    std::string data;
    char buf[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(h, buf, sizeof buf, &got, nullptr)) return FailWithLast();
        if (got == 0) break;
        data.append(buf, got);
    }
    out = std::move(data);
    return true;
}

bool WriteAll(HANDLE h, const char* data, std::size_t size) {
    while (size > 0) {
        const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(h, data, chunk, &written, nullptr)) return false;
        if (written == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool SeekTo(HANDLE h, std::int64_t offset) {
    LARGE_INTEGER at{};
    at.QuadPart = offset;
    return SetFilePointerEx(h, at, nullptr, FILE_BEGIN) != 0;
}

std::int64_t SizeOf(const BY_HANDLE_FILE_INFORMATION& info) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
}

// Reserves disk space for `size` bytes from the file's start, so that a full
// disk shows before anything is written. False only when the disk is full.
bool Reserve(HANDLE h, std::int64_t size) {
    FILE_ALLOCATION_INFO allocation{};
    allocation.AllocationSize.QuadPart = size;
    if (SetFileInformationByHandle(h, FileAllocationInfo, &allocation, sizeof allocation)) return true;
    const DWORD error = GetLastError();
    return FaultOf(error) != FileFault::NoSpace;
}

std::wstring FolderOf(const std::wstring& path) {
    const std::size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
}

std::wstring NameOf(const std::wstring& path) {
    const std::size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

// The file a replace writes to: the path itself, or, for a link, the file it
// names (the link stays a link). Empty (with the fault set) when the name is
// taken by something else than a regular file; `exists` tells whether there
// is a file yet.
std::wstring ReplaceTarget(const std::wstring& path, bool& exists, DWORD& attributes) {
    exists = false;
    attributes = FILE_ATTRIBUTE_NORMAL;
    const DWORD found = GetFileAttributesW(path.c_str());
    if (found == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) return path;
        FailWith(error);
        return {};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    Handle h = OpenRegular(path, FILE_READ_ATTRIBUTES, info);
    if (!h.valid()) return {};
    if (IsReadOnly(info)) {
        Fail(FileFault::Denied);
        return {};
    }
    exists = true;
    attributes = info.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
    if (!(found & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
    std::wstring final(MAX_PATH, L'\0');
    DWORD n = GetFinalPathNameByHandleW(h.get(), final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
    if (n >= final.size()) {
        final.resize(n + 1);
        n = GetFinalPathNameByHandleW(h.get(), final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
    }
    if (n == 0 || n >= final.size()) {
        FailWithLast();
        return {};
    }
    final.resize(n);
    return final;
}

// Temporary files of a replace: "." + name + ".saving-" + the process id in
// hexadecimal + "-" + a unique part.
std::wstring TempPrefix(const std::wstring& name) { return L"." + name + L".saving-"; }

// Removes what replaces of `target` left behind when their process was
// killed: a temporary whose process is gone. (One still open cannot be
// deleted anyway.)
void RemoveLeftovers(const std::wstring& target) {
    const std::wstring folder = FolderOf(target), prefix = TempPrefix(NameOf(target));
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder + prefix + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        if (name.size() <= prefix.size() || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        const std::wstring rest = name.substr(prefix.size());
        const std::size_t dash = rest.find(L'-');
        if (dash == 0 || dash == std::wstring::npos) continue;
        const DWORD pid = static_cast<DWORD>(std::wcstoul(rest.substr(0, dash).c_str(), nullptr, 16));
        if (pid == GetCurrentProcessId()) continue;
        if (HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid)) {
            const bool alive = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
            CloseHandle(process);
            if (alive) continue;
        } else if (GetLastError() != ERROR_INVALID_PARAMETER) {
            continue;  // a process we may not look at: perhaps alive
        }
        DeleteFileW((folder + name).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// A new file beside `target` that no one else has, opened for writing only by us.
Handle CreateTemporaryBeside(const std::wstring& target, DWORD attributes, std::wstring& tmp) {
    static std::atomic<unsigned> counter{0};
    wchar_t pid[16];
    swprintf(pid, 16, L"%lx", static_cast<unsigned long>(GetCurrentProcessId()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        wchar_t unique[32];
        swprintf(unique, 32, L"%llx%x", static_cast<unsigned long long>(GetTickCount64() & 0xFFFFFF),
                 counter.fetch_add(1) & 0xFFFF);
        tmp = FolderOf(target) + TempPrefix(NameOf(target)) + pid + L"-" + unique;
        Handle h(CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr));
        if (h.valid()) return h;
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            FailWith(error);
            return Handle();
        }
    }
    Fail(FileFault::Failed);
    return Handle();
}

// Puts `tmp` in the place of `target`. ReplaceFileW keeps what the old file
// had besides its bytes (security, creation time, streams); where it cannot,
// a write-through rename over it.
bool PutInPlace(const std::wstring& tmp, const std::wstring& target, bool exists) {
    if (exists && ReplaceFileW(target.c_str(), tmp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
        return true;
    return MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// Rewrites the file in place: only where no file can be made beside it. The
// old contents are put back when the write fails.
bool RewriteInPlace(const std::wstring& target, const std::string& bytes) {
    Handle h = OpenRegular(target, GENERIC_READ | GENERIC_WRITE);
    if (!h.valid()) return false;
    std::string old;
    const bool haveOld = ReadAll(h.get(), old);
    // (A smaller allocation would cut the file: only ever grow it.)
    if (!Reserve(h.get(), static_cast<std::int64_t>(std::max(bytes.size(), old.size())))) return Fail(FileFault::NoSpace);
    if (SeekTo(h.get(), 0) && WriteAll(h.get(), bytes.data(), bytes.size()) && SetEndOfFile(h.get()) &&
        FlushFileBuffers(h.get()) && h.Close())
        return Succeed();
    const DWORD error = GetLastError();
    if (h.valid() && haveOld && SeekTo(h.get(), 0) && WriteAll(h.get(), old.data(), old.size())) SetEndOfFile(h.get());
    return FailWith(error);
}

}  // namespace

FileFault LastFileFault() { return t_fault; }

bool ReadFileBytes(const std::string& path, std::string& out) {
    Handle h = OpenRegular(win::WidenUtf8(path), GENERIC_READ);
    if (!h.valid() || !ReadAll(h.get(), out)) return false;
    return Succeed();
}

bool ReadFileHead(const std::string& path, unsigned char* buf, int size, int& length) {
    Handle h = OpenRegular(win::WidenUtf8(path), GENERIC_READ);
    if (!h.valid()) return false;
    int got = 0;
    while (got < size) {
        DWORD n = 0;
        if (!ReadFile(h.get(), buf + got, static_cast<DWORD>(size - got), &n, nullptr)) return FailWithLast();
        if (n == 0) break;
        got += static_cast<int>(n);
    }
    length = got;
    return Succeed();
}

bool ReplaceFileBytes(const std::string& path, const std::string& bytes) {
    const std::wstring wide = win::WidenUtf8(path);
    if (wide.empty()) return Fail(FileFault::Missing);
    bool exists = false;
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    const std::wstring target = ReplaceTarget(wide, exists, attributes);
    if (target.empty()) return false;
    RemoveLeftovers(target);
    std::wstring tmp;
    Handle h = CreateTemporaryBeside(target, attributes, tmp);
    if (!h.valid()) {
        // No file can be made in the folder, but the file itself may be writable.
        if (exists && LastFileFault() == FileFault::Denied) return RewriteInPlace(target, bytes);
        return false;
    }
    bool ok = WriteAll(h.get(), bytes.data(), bytes.size()) && FlushFileBuffers(h.get());
    DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    ok = h.Close() && ok;
    if (ok && !PutInPlace(tmp, target, exists)) {
        ok = false;
        error = GetLastError();
    }
    if (!ok) {
        DeleteFileW(tmp.c_str());
        return FailWith(error == ERROR_SUCCESS ? ERROR_WRITE_FAULT : error);
    }
    return Succeed();
}

bool AppendFileBytes(const std::string& path, const std::string& bytes) {
    BY_HANDLE_FILE_INFORMATION info{};
    Handle h = OpenRegular(win::WidenUtf8(path), GENERIC_READ | GENERIC_WRITE, info);
    if (!h.valid()) return false;
    if (IsReadOnly(info)) return Fail(FileFault::Denied);
    const std::int64_t oldSize = SizeOf(info);
    if (!Reserve(h.get(), oldSize + static_cast<std::int64_t>(bytes.size()))) return Fail(FileFault::NoSpace);
    if (SeekTo(h.get(), oldSize) && WriteAll(h.get(), bytes.data(), bytes.size()) && h.Close()) return Succeed();
    const DWORD error = GetLastError();
    // All of it or none: cut the file back to its old length.
    if (h.valid() && SeekTo(h.get(), oldSize)) SetEndOfFile(h.get());
    return FailWith(error);
}

bool PatchFileBytes(const std::string& path, const std::vector<FilePatch>& patches) {
    BY_HANDLE_FILE_INFORMATION info{};
    Handle h = OpenRegular(win::WidenUtf8(path), GENERIC_WRITE, info);
    if (!h.valid()) return false;
    if (IsReadOnly(info)) return Fail(FileFault::Denied);
    for (const FilePatch& p : patches) {
        if (!SeekTo(h.get(), p.offset) || !WriteAll(h.get(), p.bytes.data(), p.bytes.size())) return FailWithLast();
    }
    if (!h.Close()) return FailWithLast();
    return Succeed();
}

}  // namespace kal
