/*
 * Turns an animation's own time into how far along its curve it stands and how many repetitions it
 * has finished. animationMoment first checks the fill mode before the start and after the active
 * duration, holding the first or last value only when the mode says so; otherwise it folds the
 * time into one cycle, twice the duration when autoreversing, and passes the fraction through
 * applyTimingFunction. That function inverts the curve's x by bisection and returns its y.
 * isAnimationRunning only compares the time with the active duration.
 */
#include "platform/render/MediaTiming.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

struct ControlPoints {
    double x1, y1, x2, y2;
};

// Each curve is a cubic Bézier from (0, 0) to (1, 1); these are its two inner control points. A
// value outside the enum falls through to the straight line.
ControlPoints controlPointsOf(CAMediaTimingFunction function) {
    switch (function) {
    case CAMediaTimingFunction::Linear:
        return {0, 0, 1, 1};
    case CAMediaTimingFunction::EaseIn:
        return {0.42, 0, 1, 1};
    case CAMediaTimingFunction::EaseOut:
        return {0, 0, 0.58, 1};
    case CAMediaTimingFunction::EaseInEaseOut:
        return {0.42, 0, 0.58, 1};
    case CAMediaTimingFunction::Default:
        return {0.25, 0.1, 0.25, 1};
    }
    return {0, 0, 1, 1};
}

// One coordinate of that Bézier, whose end points are 0 and 1; e.g. t = 0.5, p1 = 0.42, p2 = 1
// gives 0.1575 + 0.375 + 0.125 = 0.6575.
double bezier(double t, double p1, double p2) {
    const double u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

bool holdsBefore(CAFillMode mode) { return mode == CAFillMode::Backwards || mode == CAFillMode::Both; }
bool holdsAfter(CAFillMode mode) { return mode == CAFillMode::Forwards || mode == CAFillMode::Both; }

}  // namespace

// The curve's x grows with t, so bisection finds the t whose x is the time.
double applyTimingFunction(CAMediaTimingFunction function, double time) {
    const ControlPoints points = controlPointsOf(function);
    // Control points on the diagonal give the identity curve, so no search is needed.
    if (points.x1 == points.y1 && points.x2 == points.y2) {
        return time;
    }
    double low = 0, high = 1;
    // Forty halvings leave an interval of 2^-40; a time above 1 drives low to 1, one below 0
    // drives high to 0.
    for (int step = 0; step < 40; ++step) {
        const double middle = (low + high) / 2;
        (bezier(middle, points.x1, points.x2) < time ? low : high) = middle;
    }
    return bezier((low + high) / 2, points.y1, points.y2);
}

std::optional<AnimationMoment> animationMoment(const CAAnimation& animation, double localTime) {
    const double duration = animation.effectiveDuration();
    const double active = animation.activeDuration();
    if (localTime < 0) {
        if (!holdsBefore(animation.fillMode)) {
            return std::nullopt;
        }
        return AnimationMoment{applyTimingFunction(animation.timingFunction, 0), 0};
    }
    if (localTime >= active) {
        if (!holdsAfter(animation.fillMode)) {
            return std::nullopt;
        }
        // A repeat count of 0 or less plays once. For 2.5 repeats, lastPart is 2.5 - 3 + 1 = 0.5
        // and the iteration is 2, so the held value is the curve at 0.5; an autoreversing
        // animation ends back at 0.
        const double repetitions = animation.repeatCount > 0 ? animation.repeatCount : 1;
        const double lastPart = repetitions - std::ceil(repetitions) + 1;
        const double end = animation.autoreverses ? 0 : lastPart;
        return AnimationMoment{applyTimingFunction(animation.timingFunction, end),
                               static_cast<int>(std::ceil(repetitions)) - 1};
    }
    // With duration 2, autoreverses and localTime 3: the cycle is 4, the iteration 0, within 1.5,
    // folded to 0.5 on the way back.
    const double cycle = animation.autoreverses ? 2 * duration : duration;
    const int iteration = static_cast<int>(std::floor(localTime / cycle));
    double within = (localTime - iteration * cycle) / duration;
    if (within > 1) {
        within = 2 - within;
    }
    return AnimationMoment{applyTimingFunction(animation.timingFunction, std::clamp(within, 0.0, 1.0)), iteration};
}

// A negative time counts as running, since the animation is yet to begin.
bool isAnimationRunning(const CAAnimation& animation, double localTime) { return localTime < animation.activeDuration(); }

}  // namespace platform
