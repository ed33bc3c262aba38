// Makes the data files, runs the benchmarks, removes the files.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "Cases.h"
#include "Files.h"

// Parses the flags, registers the cases, then makes the files they read, so a bad flag ends the
// run before any file is written.
int main(int argc, char **argv) {
    // Takes the flags it knows out of argv; whatever is left counts as unrecognized.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::RegisterElementCases();
    bench::RegisterWriteCases();
    bench::RegisterBulkCases();
    bench::RegisterTextCases();
    bench::RegisterSearchCases();
    bench::RegisterRestructureCases();
    bench::RegisterVariantCases();
    bench::RegisterConversionCases();
    bench::RegisterComCases();
    bench::RegisterZavrixCases();
    bench::RegisterPositionedCases();
    // Registered cases first run in RunSpecifiedBenchmarks, so the files must be complete by then.
    if (!bench::MakeDataFiles()) {
        std::fprintf(stderr, "tresk_bench: cannot write the data files in %s\n",
                     bench::DataFolder().c_str());
        // A failed write can leave some files behind.
        bench::RemoveDataFolder();
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::RemoveDataFolder();
    return 0;
}
