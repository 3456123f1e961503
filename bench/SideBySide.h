#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

// Times a measured piece of work beside its yardstick: both in every iteration, taking turns at
// going first, so that the load of the machine weighs on both alike. After each of the two, untimed,
// `tidyUp` brings back the state the next one starts from. The counters give each one's mean in
// milliseconds and the ratio measured / yardstick.
template <class Measured, class Yardstick, class TidyUp>
void besideEachOther(benchmark::State& state, const std::string& measuredName, const std::string& yardstickName,
                     Measured measured, Yardstick yardstick, TidyUp tidyUp) {
    const auto timed = [&tidyUp](auto& work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const double milliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        tidyUp();
        return milliseconds;
    };
    double measuredMilliseconds = 0;
    double yardstickMilliseconds = 0;
    bool measuredFirst = true;
    for (auto _ : state) {
        if (measuredFirst) {
            measuredMilliseconds += timed(measured);
            yardstickMilliseconds += timed(yardstick);
        } else {
            yardstickMilliseconds += timed(yardstick);
            measuredMilliseconds += timed(measured);
        }
        measuredFirst = !measuredFirst;
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters[measuredName + "_ms"] = measuredMilliseconds / iterations;
    state.counters[yardstickName + "_ms"] = yardstickMilliseconds / iterations;
    state.counters["ratio"] = measuredMilliseconds / yardstickMilliseconds;
}

template <class Measured, class Yardstick>
void besideEachOther(benchmark::State& state, const std::string& measuredName, const std::string& yardstickName,
                     Measured measured, Yardstick yardstick) {
    besideEachOther(state, measuredName, yardstickName, measured, yardstick, [] {});
}
