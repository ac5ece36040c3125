// File access on Windows, through the wide API: paths are UTF-8 in the
// program and UTF-16 here. Only regular disk files are read or written
// (never a folder, or a device such as CON or NUL); a file marked read-only
// is left alone. A replaced file is written in full to a fresh file beside
// it, flushed, and then put in its place.
#include "FileBytes.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cwchar>

#include "RewriteJournal.h"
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
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
            h_ = other.h_;
            other.h_ = INVALID_HANDLE_VALUE;
        }
        return *this;
    }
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

// What a file is: a regular file on a disk, or not.
bool IsOnDisk(HANDLE h) { return GetFileType(h) == FILE_TYPE_DISK || Fail(FileFault::NotRegular); }
bool IsRegular(DWORD attributes) {
    return !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) || Fail(FileFault::NotRegular);
}

// Opens an existing file (links are followed by the system).
Handle OpenExisting(const std::wstring& path, DWORD access) {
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
    }
    return h;
}

// Opens an existing regular file, with its full information (which file it is).
Handle OpenRegular(const std::wstring& path, DWORD access, BY_HANDLE_FILE_INFORMATION& info) {
    Handle h = OpenExisting(path, access);
    if (!h.valid()) return h;
    if (!IsOnDisk(h.get())) return Handle();
    if (!GetFileInformationByHandle(h.get(), &info)) {
        FailWithLast();
        return Handle();
    }
    if (!IsRegular(info.dwFileAttributes)) return Handle();
    return h;
}

// The same, when what the file is matters but not which file it is: its
// attributes only (the volume's serial number, which the full information
// holds, costs a question to the system's mount manager under Wine, on each of
// the list's reloads).
Handle OpenRegular(const std::wstring& path, DWORD access) {
    Handle h = OpenExisting(path, access);
    if (!h.valid()) return h;
    if (!IsOnDisk(h.get())) return Handle();
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(h.get(), FileBasicInfo, &basic, sizeof basic)) {
        FailWithLast();
        return Handle();
    }
    if (!IsRegular(basic.FileAttributes)) return Handle();
    return h;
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
std::wstring ReplaceTarget(const std::wstring& path, bool& exists, DWORD& attributes, DWORD& links) {
    exists = false;
    links = 0;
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
    links = info.nNumberOfLinks;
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

// Temporary files of a replace: "." + name + ".saving-" + the process id as 8
// hexadecimal digits + "-" + a unique part of 10 (lower case). The old file
// that a replace moves aside while it puts the new one in place has ".old"
// after that. Nothing else is taken for one of these.
constexpr std::size_t kPidDigits = 8, kUniqueDigits = 10;
std::wstring TempPrefix(const std::wstring& name) { return L"." + name + L".saving-"; }
constexpr const wchar_t* kBackupMark = L".old";

bool IsLowerHex(const std::wstring& s, std::size_t from, std::size_t count) {
    if (s.size() < from + count) return false;
    for (std::size_t i = from; i < from + count; ++i)
        if (!((s[i] >= L'0' && s[i] <= L'9') || (s[i] >= L'a' && s[i] <= L'f'))) return false;
    return true;
}

enum class Leftover { None, Temporary, Backup };

// What `name` is of a replace of the file named `target`; `pid` its process.
Leftover LeftoverKind(const std::wstring& name, const std::wstring& prefix, DWORD& pid) {
    const std::size_t size = prefix.size() + kPidDigits + 1 + kUniqueDigits;
    if (name.compare(0, prefix.size(), prefix) != 0 || !IsLowerHex(name, prefix.size(), kPidDigits) ||
        name.size() < size || name[prefix.size() + kPidDigits] != L'-' ||
        !IsLowerHex(name, prefix.size() + kPidDigits + 1, kUniqueDigits))
        return Leftover::None;
    pid = static_cast<DWORD>(std::wcstoul(name.substr(prefix.size(), kPidDigits).c_str(), nullptr, 16));
    if (name.size() == size) return Leftover::Temporary;
    if (name.compare(size, std::wstring::npos, kBackupMark) == 0) return Leftover::Backup;
    return Leftover::None;
}

// A process that may still be at work (this one, one alive, or one we may not look at).
bool MayBeAlive(DWORD pid) {
    if (pid == GetCurrentProcessId()) return true;
    if (HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid)) {
        const bool alive = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
        CloseHandle(process);
        return alive;
    }
    return GetLastError() != ERROR_INVALID_PARAMETER;
}

// Visits what replaces of `target` whose process is gone left beside it.
template <class Visit>
void ForEachLeftover(const std::wstring& target, Visit visit) {
    const std::wstring folder = FolderOf(target), prefix = TempPrefix(NameOf(target));
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder + prefix + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        DWORD pid = 0;
        const Leftover kind = LeftoverKind(name, prefix, pid);
        if (kind != Leftover::None && !MayBeAlive(pid)) visit(kind, folder + name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// A replace cut short between moving the old file aside and putting the new
// one in place leaves no file under the name: the old one is put back.
void RecoverReplaced(const std::wstring& target) {
    if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES || GetLastError() != ERROR_FILE_NOT_FOUND) return;
    bool restored = false;
    ForEachLeftover(target, [&](Leftover kind, const std::wstring& path) {
        if (kind == Leftover::Backup && !restored) restored = MoveFileExW(path.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
    });
}

// Removes what replaces of `target` left behind when their process was
// killed. (One still open cannot be deleted anyway.) Only while the file is
// in its place: without it, what is left may be the only copy of the list.
void RemoveLeftovers(const std::wstring& target) {
    RecoverReplaced(target);
    if (GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES) return;  // then they may be all there is
    ForEachLeftover(target, [&](Leftover, const std::wstring& path) { DeleteFileW(path.c_str()); });
}

std::wstring Hex(unsigned long long value, int digits) {
    wchar_t text[24];
    swprintf(text, 24, L"%0*llx", digits, value);
    return text;
}

// A new file beside `target` that no one else has, opened for writing only by
// us (and for being renamed). `tmp` is its name; `backup` the name for the
// old file during the replace.
Handle CreateTemporaryBeside(const std::wstring& target, DWORD attributes, std::wstring& tmp, std::wstring& backup) {
    static std::atomic<unsigned> counter{0};
    const std::wstring pid = Hex(GetCurrentProcessId(), static_cast<int>(kPidDigits));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring unique = Hex(((GetTickCount64() & 0xFFFFFF) << 16) | (counter.fetch_add(1) & 0xFFFF),
                                        static_cast<int>(kUniqueDigits));
        tmp = FolderOf(target) + TempPrefix(NameOf(target)) + pid + L"-" + unique;
        backup = tmp + kBackupMark;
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

bool Missing(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND;
}

// Puts `tmp` in the place of `target`. ReplaceFileW keeps what the old file
// had besides its bytes (security, creation time, streams); where it cannot,
// a write-through rename over it. With a backup name ReplaceFileW leaves both
// files under their names when it fails early, and the old one under the
// backup name when it fails late (error 1177): then that one is put back if
// the new one cannot take the place. `tmpKept` tells that `tmp` must stay:
// it is the only copy there is of the list.
bool PutInPlace(const std::wstring& tmp, const std::wstring& backup, const std::wstring& target, bool exists,
                bool& tmpKept) {
    tmpKept = false;
    if (exists &&
        ReplaceFileW(target.c_str(), tmp.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        DeleteFileW(backup.c_str());
        return true;
    }
    const DWORD error = GetLastError();
    if (MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(backup.c_str());
        return true;
    }
    const DWORD moveError = GetLastError();
    if (exists && Missing(target)) {
        // The old file was moved aside and the new one cannot follow: the old
        // one goes back; failing that, both stay, and the next access puts the
        // old one back (RecoverReplaced).
        if (!MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) && Missing(target)) {
            tmpKept = true;
            // With no old file aside, the new one is the copy to put back.
            if (Missing(backup)) MoveFileExW(tmp.c_str(), backup.c_str(), MOVEFILE_WRITE_THROUGH);
        }
    }
    SetLastError(error != ERROR_SUCCESS ? error : moveError);
    return false;
}

// ---- rewrites in place, with their journal ----

// Where the journals of rewrites in place are kept: %LOCALAPPDATA%\Kalvoreth
// (made when `make`). Empty when there is none.
std::wstring JournalFolder(bool make) {
    wchar_t base[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", base, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return {};
    const std::wstring folder = std::wstring(base, n) + L"\\Kalvoreth\\";
    if (make) CreateDirectoryW(folder.c_str(), nullptr);
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return {};
    return folder;
}

// The folder goes with its last journal (removing fails while another is
// there): a read then needs to ask nothing about its file (which file it is)
// to know that no journal can be waiting for it.
void DropJournalFolder(const std::wstring& folder) { RemoveDirectoryW(folder.c_str()); }

std::string JournalKey(const BY_HANDLE_FILE_INFORMATION& info) {
    char key[40];
    snprintf(key, sizeof key, "%08lx-%08lx%08lx", static_cast<unsigned long>(info.dwVolumeSerialNumber),
             static_cast<unsigned long>(info.nFileIndexHigh), static_cast<unsigned long>(info.nFileIndexLow));
    return key;
}

std::wstring JournalPath(const std::wstring& folder, const BY_HANDLE_FILE_INFORMATION& info) {
    return folder + win::WidenUtf8(journal::FileName(JournalKey(info)));
}

// Writes all of `bytes` as the file's contents, in place: the space first
// (only ever grown: a smaller allocation would cut the file), then the bytes,
// then the length, then the flush.
bool WriteContents(HANDLE h, const std::string& bytes, std::int64_t oldSize) {
    if (!Reserve(h, std::max(static_cast<std::int64_t>(bytes.size()), oldSize))) {
        SetLastError(ERROR_DISK_FULL);
        return false;
    }
    return SeekTo(h, 0) && WriteAll(h, bytes.data(), bytes.size()) && SetEndOfFile(h) && FlushFileBuffers(h);
}

enum class Recovery { None, Done, Busy, Failed };

// Puts back the old contents of the file `h` is open on (for reading and
// writing) when a journal of an unfinished rewrite of it is there, and
// removes the journal. Busy: a rewrite of it is at work (it holds the journal
// open without sharing).
Recovery RecoverFrom(const std::wstring& folder, HANDLE h, const BY_HANDLE_FILE_INFORMATION& info) {
    const std::wstring path = JournalPath(folder, info);
    std::string bytes;
    {
        Handle j(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!j.valid()) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return Recovery::None;
            return error == ERROR_SHARING_VIOLATION ? Recovery::Busy : Recovery::Failed;
        }
        if (!ReadAll(j.get(), bytes)) return Recovery::Failed;
    }
    journal::Entry entry;
    if (journal::Decode(bytes, entry) && entry.key == JournalKey(info)) {
        std::string now;
        if (!SeekTo(h, 0) || !ReadAll(h, now)) return Recovery::Failed;
        // A file the rewrite left part done gets the old contents back; one it
        // finished stays so, and one changed since (or another file of that
        // number) is left alone.
        if (now != entry.old && now != entry.fresh && journal::InRewrite(entry, now) &&
            !WriteContents(h, entry.old, SizeOf(info)))
            return Recovery::Failed;
    }
    // A journal that does not read back is none of ours to act on: only a
    // complete one ever gets its name.
    DeleteFileW(path.c_str());
    DropJournalFolder(folder);
    return Recovery::Done;
}

// The recovery for a file known by its path, open in `h` (on a read of it).
// Which file it is is asked only when journals are kept at all.
void RecoverPath(const std::wstring& path, HANDLE h_read) {
    const std::wstring folder = JournalFolder(false);
    if (folder.empty()) return;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h_read, &info) ||
        GetFileAttributesW(JournalPath(folder, info).c_str()) == INVALID_FILE_ATTRIBUTES)
        return;
    BY_HANDLE_FILE_INFORMATION again{};
    Handle h = OpenRegular(path, GENERIC_READ | GENERIC_WRITE, again);
    if (h.valid() && JournalKey(again) == JournalKey(info)) RecoverFrom(folder, h.get(), again);
}

// Rewrites the file in place: where no file can be made beside it, or it has
// other names that a new file would leave behind. The old contents are first
// kept in a journal; a failed write puts them back at once, a killed one is
// put back by the next read or rewrite.
bool RewriteInPlace(const std::wstring& target, const std::string& bytes) {
    BY_HANDLE_FILE_INFORMATION info{};
    Handle h = OpenRegular(target, GENERIC_READ | GENERIC_WRITE, info);
    if (!h.valid()) return false;
    const std::wstring folder = JournalFolder(true);
    if (folder.empty()) return Fail(FileFault::Failed);  // no safe place for the old contents
    const Recovery earlier = RecoverFrom(folder, h.get(), info);
    if (earlier == Recovery::Busy || earlier == Recovery::Failed) return Fail(FileFault::Failed);
    CreateDirectoryW(folder.c_str(), nullptr);  // the recovery may have taken the folder away
    journal::Entry entry{win::NarrowUtf8(target), JournalKey(info), {}, bytes};
    if (!SeekTo(h.get(), 0) || !ReadAll(h.get(), entry.old)) return false;
    if (entry.old == bytes) return h.Close() ? Succeed() : FailWithLast();

    // The journal: written whole under a name of its own, flushed, then given
    // its name (failing when a journal of that name is there), and held open
    // without sharing for as long as the rewrite lasts.
    const std::wstring journalPath = JournalPath(folder, info);
    RemoveLeftovers(journalPath);
    std::wstring tmp, unused;
    Handle j = CreateTemporaryBeside(journalPath, FILE_ATTRIBUTE_NORMAL, tmp, unused);
    if (!j.valid() && GetLastError() == ERROR_PATH_NOT_FOUND && CreateDirectoryW(folder.c_str(), nullptr))
        j = CreateTemporaryBeside(journalPath, FILE_ATTRIBUTE_NORMAL, tmp, unused);  // another rewrite took it away
    if (!j.valid()) return false;
    j.Close();
    j = Handle(CreateFileW(tmp.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    const std::string record = journal::Encode(entry);
    const bool kept = j.valid() && WriteAll(j.get(), record.data(), record.size()) && FlushFileBuffers(j.get()) &&
                      MoveFileExW(tmp.c_str(), journalPath.c_str(), MOVEFILE_WRITE_THROUGH);
    if (!kept) {
        const DWORD error = GetLastError();
        j.Close();
        DeleteFileW(tmp.c_str());
        return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? Fail(FileFault::Failed) : FailWith(error);
    }

    bool ok = WriteContents(h.get(), bytes, SizeOf(info));
    DWORD error = GetLastError();
    if (!ok && !WriteContents(h.get(), entry.old, static_cast<std::int64_t>(bytes.size())))
        return FailWith(error);  // the old contents could not be put back now: the journal stays for the next time
    ok = h.Close() && ok;
    if (ok) error = ERROR_SUCCESS;
    else if (error == ERROR_SUCCESS) error = GetLastError();
    DeleteFileW(journalPath.c_str());  // gone when the handle closes: it shares deleting
    j.Close();
    DropJournalFolder(folder);
    return ok ? Succeed() : FailWith(error);
}

}  // namespace

FileFault LastFileFault() { return t_fault; }

bool ReadFileBytes(const std::string& path, std::string& out) {
    const std::wstring wide = win::WidenUtf8(path);
    Handle h = OpenRegular(wide, GENERIC_READ);
    if (!h.valid() && LastFileFault() == FileFault::Missing && !wide.empty()) {
        RecoverReplaced(wide);  // a replace cut short may have moved it aside
        h = OpenRegular(wide, GENERIC_READ);
    }
    if (!h.valid()) return false;
    RecoverPath(wide, h.get());  // a rewrite in place that was cut short is undone first
    if (!ReadAll(h.get(), out)) return false;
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
    DWORD attributes = FILE_ATTRIBUTE_NORMAL, links = 0;
    RecoverReplaced(wide);
    const std::wstring target = ReplaceTarget(wide, exists, attributes, links);
    if (target.empty()) return false;
    RemoveLeftovers(target);
    if (exists) {
        // What a rewrite in place cut short is undone before anything else.
        const std::wstring journals = JournalFolder(false);
        BY_HANDLE_FILE_INFORMATION info{};
        Handle current = OpenRegular(target, GENERIC_READ | GENERIC_WRITE, info);
        if (!journals.empty() && current.valid() && RecoverFrom(journals, current.get(), info) == Recovery::Busy)
            return Fail(FileFault::Failed);
    }
    // A file with more names than this one is rewritten where it is, so that
    // every name keeps showing the same list.
    if (exists && links > 1) return RewriteInPlace(target, bytes);
    std::wstring tmp, backup;
    Handle h = CreateTemporaryBeside(target, attributes, tmp, backup);
    if (!h.valid()) {
        // No file can be made in the folder, but the file itself may be writable.
        if (exists && LastFileFault() == FileFault::Denied) return RewriteInPlace(target, bytes);
        return false;
    }
    bool ok = WriteAll(h.get(), bytes.data(), bytes.size()) && FlushFileBuffers(h.get());
    DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    ok = h.Close() && ok;
    bool tmpKept = false;
    if (ok && !PutInPlace(tmp, backup, target, exists, tmpKept)) {
        ok = false;
        error = GetLastError();
    }
    if (!ok) {
        if (!tmpKept) DeleteFileW(tmp.c_str());  // never the only copy of the list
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
