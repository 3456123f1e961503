#pragma once

#include <benchmark/benchmark.h>
#include <curl/curl.h>

// The main of a benchmark whose pairs use plain libcurl beside ours: curl is set up once for the
// whole run, before any pair starts a transfer, and cleaned up after the last.
inline int runBenchmarksWithCurl(int argc, char** argv) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        curl_global_cleanup();
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    curl_global_cleanup();
    return 0;
}
