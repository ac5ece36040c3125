#include "RemoteWindow.h"

#include <cstdint>
#include <vector>

#include "Win32.h"

namespace kal::remote_window {
namespace {

constexpr ULONG_PTR kRequestTag = 0x4B4C5651;  // "KLVQ"
constexpr ULONG_PTR kReplyTag = 0x4B4C5652;    // "KLVR"
constexpr std::size_t kMaxMessage = 4096;
constexpr UINT kReplyToCallerMs = 5000;

// The property's name: from the instance mutex's name (upper case, '/' for '\'),
// hashed, since a property name is an atom of at most 255 characters.
std::wstring PropertyName(const std::string& lockName) {
    std::wstring wide = win::WidenUtf8(lockName);
    for (wchar_t& c : wide)
        if (c == L'\\') c = L'/';
    if (!wide.empty()) CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    std::uint64_t h = 1469598103934665603ULL;
    for (wchar_t c : wide) h = (h ^ static_cast<std::uint64_t>(c)) * 1099511628211ULL;
    wchar_t hex[17];
    for (int i = 15; i >= 0; --i, h >>= 4) hex[i] = L"0123456789ABCDEF"[h & 15];
    hex[16] = L'\0';
    return std::wstring(L"Kalvoreth.Remote.") + hex;
}

// The user (SID) of the process `pid`, as bytes; empty when it cannot be read.
std::vector<BYTE> ProcessUser(DWORD pid) {
    std::vector<BYTE> sid;
    HANDLE process = pid == GetCurrentProcessId() ? GetCurrentProcess()
                                                  : OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return sid;
    HANDLE token = nullptr;
    if (OpenProcessToken(process, TOKEN_QUERY, &token)) {
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::vector<BYTE> buffer(size);
        if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
            const PSID user = reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid;
            if (IsValidSid(user)) {
                const DWORD length = GetLengthSid(user);
                const auto* bytes = static_cast<const BYTE*>(user);
                sid.assign(bytes, bytes + length);
            }
        }
        CloseHandle(token);
    }
    if (process != GetCurrentProcess()) CloseHandle(process);
    return sid;
}

bool SameUserAsUs(HWND window) {
    DWORD pid = 0;
    if (!IsWindow(window) || GetWindowThreadProcessId(window, &pid) == 0) return false;
    const std::vector<BYTE> theirs = ProcessUser(pid);
    const std::vector<BYTE> ours = ProcessUser(GetCurrentProcessId());
    return !ours.empty() && theirs == ours;
}

struct Search {
    std::wstring property;
    HWND found = nullptr;
};

BOOL CALLBACK FindMarked(HWND hwnd, LPARAM lp) {
    auto* search = reinterpret_cast<Search*>(lp);
    if (GetPropW(hwnd, search->property.c_str()) == nullptr) return TRUE;
    search->found = hwnd;
    return FALSE;
}

// The caller's end: a message-only window that takes the answer.
struct Pending {
    HWND from = nullptr;
    std::string reply;
    bool answered = false;
};
thread_local Pending* t_pending = nullptr;

LRESULT CALLBACK ReplyProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COPYDATA && t_pending && reinterpret_cast<HWND>(wp) == t_pending->from) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lp);
        if (data->dwData != kReplyTag || data->cbData > kMaxMessage) return FALSE;
        t_pending->reply.assign(static_cast<const char*>(data->lpData), data->cbData);
        t_pending->answered = true;
        return TRUE;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

bool SendBytes(HWND to, HWND from, ULONG_PTR tag, const std::string& bytes, UINT timeoutMs) {
    COPYDATASTRUCT data{};
    data.dwData = tag;
    data.cbData = static_cast<DWORD>(bytes.size());
    data.lpData = const_cast<char*>(bytes.data());
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(to, WM_COPYDATA, reinterpret_cast<WPARAM>(from), reinterpret_cast<LPARAM>(&data),
                               SMTO_NORMAL, timeoutMs, &result) != 0 &&
           result != 0;
}

}  // namespace

void Publish(HWND hwnd, const std::string& lockName) {
    SetPropW(hwnd, PropertyName(lockName).c_str(), reinterpret_cast<HANDLE>(static_cast<INT_PTR>(1)));
}

void Withdraw(HWND hwnd, const std::string& lockName) { RemovePropW(hwnd, PropertyName(lockName).c_str()); }

Exchange Send(const std::string& lockName, const std::string& request, std::string& reply, int replyMs) {
    Search search{PropertyName(lockName)};
    EnumWindows(FindMarked, reinterpret_cast<LPARAM>(&search));
    if (!search.found) return Exchange::NotRunning;
    if (!SameUserAsUs(search.found)) return Exchange::Refused;

    static const wchar_t kClass[] = L"KalvorethCommandReply";
    WNDCLASSW wc{};
    wc.lpfnWndProc = ReplyProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClass;
    RegisterClassW(&wc);  // fails harmlessly when already registered
    HWND own = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    if (!own) return Exchange::NoAnswer;
    Pending pending;
    pending.from = search.found;
    t_pending = &pending;
    const bool accepted = SendBytes(search.found, own, kRequestTag, request, static_cast<UINT>(replyMs));
    t_pending = nullptr;
    DestroyWindow(own);
    if (!accepted || !pending.answered) return Exchange::NoAnswer;
    reply = pending.reply;
    return Exchange::Done;
}

bool Receive(HWND self, WPARAM wp, LPARAM lp, const std::function<std::string(const std::string&)>& run) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lp);
    if (!data || data->dwData != kRequestTag) return false;
    const HWND from = reinterpret_cast<HWND>(wp);
    if (data->cbData > kMaxMessage || !IsWindow(from)) return true;
    // Copied at once: the data is the caller's, valid only during this message.
    const std::string request(static_cast<const char*>(data->lpData), data->cbData);
    const std::string reply = SameUserAsUs(from) ? run(request) : std::string(kRefusedReply);
    SendBytes(from, self, kReplyTag, reply, kReplyToCallerMs);
    return true;
}

}  // namespace kal::remote_window
