// Speed of the two list readers on a list at the size limit, against the
// least any reader must do: read the bytes and split them into lines.
//   baseline  read + split into lines (plain loop, views into the buffer)
//   timed     read + LoadTimed (the tick's reload at every minute)
//   run       read + PlanLinkRun + Rewritten() (a list run's parse and rewrite)
// Also the same three on bytes already in memory, and the stages of the run
// alone, to show where its time goes, next to two stages done another way
// (other/*). Ratios are of median CPU times.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "FileBytes.h"
#include "LinkRun.h"
#include "ListGenerator.h"
#include "TimedList.h"

namespace {

std::string g_path;
std::string g_data;

std::vector<std::string_view> SplitPlain(std::string_view data) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (data[i] != '\n') continue;
        std::size_t end = i;
        if (end > start && data[end - 1] == '\r') --end;
        lines.push_back(data.substr(start, end - start));
        start = i + 1;
    }
    lines.push_back(data.substr(start));
    return lines;
}

std::string ReadList() {
    std::string data;
    if (!kal::ReadFileBytes(g_path, data)) std::abort();
    return data;
}

void Nothing(std::string_view data) { benchmark::DoNotOptimize(data.data()); }

void Split(std::string_view data) { benchmark::DoNotOptimize(SplitPlain(data)); }

void Timed(std::string_view data) {
    kal::TimedLoad load;
    kal::LoadTimed(data, 12 * 3600, {}, load);
    benchmark::DoNotOptimize(load.entries.data());
}

void Run(std::string_view data) {
    const kal::LinkPlan plan = kal::PlanLinkRun(data);
    benchmark::DoNotOptimize(plan.Rewritten());
}

// The run's stages: splitting, the whole parse, the rewrite of a parsed plan.
void SplitLf(std::string_view data) {
    bool over = false;
    benchmark::DoNotOptimize(kal::linkfmt::SplitRunLines(data, over));
}
void Parse(std::string_view data) { benchmark::DoNotOptimize(kal::PlanLinkRun(data)); }
const kal::LinkPlan* g_plan = nullptr;
void Rewrite(std::string_view) { benchmark::DoNotOptimize(g_plan->Rewritten()); }

// Not the program's code: what the two costly stages would take done another
// way, with the same results. Lines cut at their exact size (CR bytes left out)
// instead of grown a byte at a time; the rewrite appended into one string
// instead of a vector of copies joined afterwards.
std::vector<std::string> SplitExactOf(std::string_view data) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(std::count(data.begin(), data.end(), '\n')) + 1);
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(data.find('\n', start), data.size());
        std::string& l = lines.emplace_back(data.substr(start, end - start));
        if (l.find('\r') != std::string::npos) std::erase(l, '\r');
        if (end == data.size()) break;
        start = end + 1;
    }
    return lines;
}
std::string RewriteDirectOf(const kal::LinkPlan& plan) {
    std::size_t size = 0;
    for (const auto& l : plan.lines) size += l.raw.size() + 2;
    std::string out;
    out.reserve(size);
    for (const auto& l : plan.lines) {
        if (&l != &plan.lines.front()) out += "\r\n";
        const bool advance = !l.timed && (l.runMark == kal::linkfmt::RUNMARK_RUN_ADVANCE ||
                                          l.runMark == kal::linkfmt::RUNMARK_SKIP_ADVANCE);
        if (advance) out += kal::linkfmt::AdvanceSchedule(l);
        else out += l.raw;
    }
    return out;
}
void SplitExact(std::string_view data) { benchmark::DoNotOptimize(SplitExactOf(data)); }
void RewriteDirect(std::string_view) { benchmark::DoNotOptimize(RewriteDirectOf(*g_plan)); }

template <void (*Op)(std::string_view)>
void FromFile(benchmark::State& state) {
    for (auto _ : state) Op(ReadList());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_data.size()));
}

template <void (*Op)(std::string_view)>
void InMemory(benchmark::State& state) {
    for (auto _ : state) Op(g_data);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_data.size()));
}

// Shows and keeps the median of each benchmark.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> shown;
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median") continue;
            medians[r.run_name.function_name] = r.GetAdjustedCPUTime();
            shown.push_back(r);
        }
        ConsoleReporter::ReportRuns(shown);
    }
    std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
    // Freed memory stays in the heap and is reused: every variant then works on
    // warm memory. Without this, glibc returns the big read buffer to the
    // system after each pass or not, depending on what else sits on the heap,
    // and the page faults of fresh memory (costly in a VM) swamp what is measured.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    g_data = kalbench::GenerateList();
    g_path = "/tmp/kalvoreth-list-bench-" + std::to_string(::getpid()) + ".txt";
    if (!kal::ReplaceFileBytes(g_path, g_data)) return 1;
    std::size_t lines = 1;
    for (char c : g_data) lines += c == '\n';
    std::printf("list: %zu lines, %zu bytes\n", lines, g_data.size());

    const std::pair<const char*, void (*)(benchmark::State&)> kBenchmarks[] = {
        {"file/read", FromFile<Nothing>}, {"file/baseline", FromFile<Split>}, {"file/timed", FromFile<Timed>}, {"file/run", FromFile<Run>},
        {"memory/baseline", InMemory<Split>}, {"memory/timed", InMemory<Timed>}, {"memory/run", InMemory<Run>},
        {"stage/split", InMemory<SplitLf>}, {"stage/parse", InMemory<Parse>}, {"stage/rewrite", InMemory<Rewrite>},
        {"other/split", InMemory<SplitExact>}, {"other/rewrite", InMemory<RewriteDirect>},
    };
    const kal::LinkPlan plan = kal::PlanLinkRun(g_data);
    g_plan = &plan;
    bool over = false;
    if (SplitExactOf(g_data) != kal::linkfmt::SplitRunLines(g_data, over) || RewriteDirectOf(plan) != plan.Rewritten())
        return 1;  // the other ways must give the same results
    for (const auto& [name, fn] : kBenchmarks)
        benchmark::RegisterBenchmark(name, fn)->Repetitions(7)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::remove(g_path.c_str());

    auto& m = reporter.medians;
    int missed = 0;
    std::printf("\nratios to reading and splitting the same bytes (median CPU time of 7; target <= 3):\n");
    for (const char* where : {"file", "memory"}) {
        const double base = m[std::string(where) + "/baseline"];
        for (const char* what : {"timed", "run"}) {
            const double ratio = m[std::string(where) + "/" + what] / base;
            std::printf("  %-6s %-5s %6.2f %s\n", where, what, ratio, ratio <= 3.0 ? "" : "(missed)");
            missed += ratio > 3.0;
        }
    }
    std::printf("where the run's time goes, as ratios to the in-memory baseline:\n");
    for (const char* stage : {"stage/split", "stage/parse", "stage/rewrite", "other/split", "other/rewrite"})
        std::printf("  %-14s %6.2f\n", stage, m[stage] / m["memory/baseline"]);
    benchmark::Shutdown();
    return missed ? 3 : 0;
}
