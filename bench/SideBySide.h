#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

// Times a measured piece of work beside its yardstick: both in every iteration, taking turns at
// going first, so that the load of the machine weighs on both alike. After each of the two, untimed,
// `tidyUp` brings back the state the next one starts from. The counters give each one's mean in
// milliseconds and the ratio measured / yardstick; beside it, the median of each iteration's own
// ratio, which a burst of load elsewhere on the machine during one side's turn does not sway.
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
    std::vector<double> ratios;
    bool measuredFirst = true;
    for (auto _ : state) {
        double measuredTurn = 0;
        double yardstickTurn = 0;
        if (measuredFirst) {
            measuredTurn = timed(measured);
            yardstickTurn = timed(yardstick);
        } else {
            yardstickTurn = timed(yardstick);
            measuredTurn = timed(measured);
        }
        measuredMilliseconds += measuredTurn;
        yardstickMilliseconds += yardstickTurn;
        ratios.push_back(measuredTurn / yardstickTurn);
        measuredFirst = !measuredFirst;
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters[measuredName + "_ms"] = measuredMilliseconds / iterations;
    state.counters[yardstickName + "_ms"] = yardstickMilliseconds / iterations;
    state.counters["ratio"] = measuredMilliseconds / yardstickMilliseconds;
    if (!ratios.empty()) {
        const auto middle = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
        std::nth_element(ratios.begin(), middle, ratios.end());
        state.counters["ratio_median"] = *middle;
    }
}

template <class Measured, class Yardstick>
void besideEachOther(benchmark::State& state, const std::string& measuredName, const std::string& yardstickName,
                     Measured measured, Yardstick yardstick) {
    besideEachOther(state, measuredName, yardstickName, measured, yardstick, [] {});
}
