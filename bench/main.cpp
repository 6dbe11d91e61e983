// The benchmarks' main: the library's own, with a report that leaves out one misleading line.
//
// A benchmark library built without NDEBUG, as Debian's is, opens its report with "***WARNING*** Library was built as
// DEBUG". It speaks of that library, which only counts the time, not of vesk, whose build here is optimised; but it
// reads as if this build were wrong. The report is the one that the command line chose, with that line dropped.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>
#include <string_view>

namespace vesk::bench {
namespace {

class Report final : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context& context) override {
    std::ostream& errors = chosen_->GetErrorStream();
    std::ostringstream text;
    chosen_->SetErrorStream(&text);
    const bool goOn = chosen_->ReportContext(context);
    chosen_->SetErrorStream(&errors);
    std::istringstream lines(text.str());
    for (std::string line; std::getline(lines, line);) {
      if (!line.starts_with(kDebugWarning)) errors << line << '\n';
    }
    return goOn;
  }
  void ReportRuns(const std::vector<Run>& runs) override { chosen_->ReportRuns(runs); }
  void Finalize() override { chosen_->Finalize(); }

 private:
  static constexpr std::string_view kDebugWarning = "***WARNING*** Library was built as DEBUG";
  std::unique_ptr<benchmark::BenchmarkReporter> chosen_{benchmark::CreateDefaultDisplayReporter()};
};

}  // namespace
}  // namespace vesk::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  vesk::bench::Report report;
  benchmark::RunSpecifiedBenchmarks(&report);
  benchmark::Shutdown();
  return 0;
}
