// Extra memory of a list run's parse and rewrite (PlanLinkRun + Rewritten())
// on the list at the size limit, against the file size. Counts the bytes the
// program asks for: every allocation goes through the operator new below.
// The list bytes themselves are read before the count starts.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "LinkRun.h"
#include "ListGenerator.h"
#include "TimedList.h"

namespace {

std::size_t g_current = 0;
std::size_t g_peak = 0;
std::size_t g_count = 0;
constexpr std::size_t kHeader = 16;  // keeps the alignment of malloc

void* Allocate(std::size_t n) {
    auto* block = static_cast<unsigned char*>(std::malloc(n + kHeader));
    if (!block) throw std::bad_alloc();
    *reinterpret_cast<std::size_t*>(block) = n;
    g_current += n;
    ++g_count;
    if (g_current > g_peak) g_peak = g_current;
    return block + kHeader;
}

void Release(void* p) noexcept {
    if (!p) return;
    auto* block = static_cast<unsigned char*>(p) - kHeader;
    g_current -= *reinterpret_cast<std::size_t*>(block);
    std::free(block);
}

// Peak above the current level while `op` runs, and what it still holds after.
struct Usage {
    std::size_t peak, held, allocations;
};
template <class Op>
Usage Measure(Op op) {
    const std::size_t before = g_current, count = g_count;
    g_peak = before;
    op();
    return {g_peak - before, g_current - before, g_count - count};
}

}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return Allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

int main() {
    const std::string data = kalbench::GenerateList();
    const double size = static_cast<double>(data.size());
    std::printf("list: %zu bytes\n", data.size());
    auto report = [size](const char* what, const Usage& u) {
        std::printf("  %-34s peak %9zu bytes = %4.2f x file, held after %9zu, %6zu allocations\n", what, u.peak,
                    static_cast<double>(u.peak) / size, u.held, u.allocations);
    };

    // The run as a whole: the plan stays alive while its rewrite is built.
    std::size_t rewrittenSize = 0;
    const Usage whole = Measure([&] {
        const kal::LinkPlan plan = kal::PlanLinkRun(data);
        rewrittenSize = plan.Rewritten().size();
    });
    // Its two stages.
    kal::LinkPlan plan;
    const Usage parse = Measure([&] { plan = kal::PlanLinkRun(data); });
    const Usage rewrite = Measure([&] { rewrittenSize = plan.Rewritten().size(); });
    const Usage timed = Measure([&] {
        kal::TimedLoad load;
        kal::LoadTimed(data, 12 * 3600, {}, load);
    });

    std::printf("extra memory (bytes asked of the allocator; target for the run <= 3 x file):\n");
    report("run: parse + rewrite", whole);
    report("  parse (PlanLinkRun)", parse);
    report("  rewrite (Rewritten, plan held)", rewrite);
    report("timed list (LoadTimed)", timed);
    std::printf("  rewritten file: %zu bytes\n", rewrittenSize);

    // What the parsed plan holds (heap bytes of strings beyond the in-place buffer).
    auto heap = [](const std::string& str) { return str.capacity() > 15 ? str.capacity() + 1 : 0; };
    std::size_t rawBytes = 0, rawUsed = 0;
    for (const kal::linkfmt::RunLine& l : plan.lines) {
        rawBytes += heap(l.raw);
        rawUsed += l.raw.size();
    }
    const std::size_t table = plan.lines.capacity() * sizeof(kal::linkfmt::RunLine);
    std::printf("held by the parsed plan:\n");
    std::printf("  line texts (raw)        %9zu bytes = %4.2f x file (%zu of them text, the rest spare capacity)\n",
                rawBytes, static_cast<double>(rawBytes) / size, rawUsed);
    std::printf("  line table              %9zu bytes = %4.2f x file (%zu bytes a line)\n", table,
                static_cast<double>(table) / size, sizeof(kal::linkfmt::RunLine));
    const double ratio = static_cast<double>(whole.peak) / size;
    std::printf("run: %.2f x file %s\n", ratio, ratio <= 3.0 ? "(target met)" : "(target missed)");
    return ratio <= 3.0 ? 0 : 3;
}
