/*
 * Draws the status bar and animates its hiding. Each draw records the application's hidden flag,
 * turns the time since the flag last changed into how much of the bar shows, and asks for frames
 * while that is between 0 and 1. It also asks for a frame at each whole minute for the clock.
 */
#include "platform/render/StatusBarPresenter.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>

#include "platform/render/Shapes.h"

namespace platform {
namespace {

constexpr double kHeight = UIApplication::kStatusBarHeight;
constexpr double kClockTick = 60;
const UIColor kInk = UIColor::black();

std::string clockText(TimePoint now) {
    // Floors the time to whole seconds. The "HH:MM" text and its terminator take 6 bytes of the
    // 8-byte buffer.
    const std::time_t seconds = static_cast<std::time_t>(std::floor(now));
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[8];
    std::strftime(text, sizeof text, "%H:%M", &local);
    return text;
}

void drawSignal(DrawContext& context) {
    constexpr double kDot = 5.5;
    for (int dot = 0; dot < 5; ++dot) {
        // The dots are 5.5 wide with 1 point between them, so their centres fall at 7, 13.5, 20,
        // 26.5 and 33.
        fillCircle(context, {7 + dot * (kDot + 1), kHeight / 2}, kDot / 2, kInk);
    }
}

void drawBattery(DrawContext& context, double width) {
    // The 23 by 11 body ends 6 points from the right edge, leaving room for the 1.5-wide nub. The
    // outline is inset half a point so its 1-point stroke lies inside the body.
    const Rect body(width - 6 - 25, (kHeight - 11) / 2, 23, 11);
    drawOutline(context,
                ShapeOutline::roundedRect(
                    Rect(body.minX() + 0.5, body.minY() + 0.5, body.size.width - 1, body.size.height - 1), 2.5, 1),
                kInk);
    fillRoundedRect(context, Rect(body.minX() + 2, body.minY() + 2, body.size.width - 4, body.size.height - 4), 1,
                    kInk);
    fillRoundedRect(context, Rect(body.maxX() + 0.5, body.midY() - 2, 1.5, 4), 0.5, kInk);
}

}  // namespace

void StatusBarPresenter::noteFlag(bool hidden, TimePoint now) {
    if (!seen_) {
        seen_ = true;
        hidden_ = hidden;
        // Dated a whole transition back, so the first frame shows the settled state without
        // animating.
        changedAt_ = now - kTransitionDuration;
        return;
    }
    if (hidden != hidden_) {
        hidden_ = hidden;
        changedAt_ = now;
        animation_ = UIApplication::sharedApplication().statusBarAnimation();
    }
}

double StatusBarPresenter::shownFraction(TimePoint now) const {
    // With no animation the bar jumps to its end state. Otherwise, 0.175 s after hiding, progress
    // is 0.5 and shown is 0.5.
    const double progress = animation_ == UIStatusBarAnimation::None
                                ? 1
                                : std::clamp((now - changedAt_) / kTransitionDuration, 0.0, 1.0);
    return hidden_ ? 1 - progress : progress;
}

void StatusBarPresenter::draw(DrawContext& context, double width) {
    noteFlag(UIApplication::sharedApplication().isStatusBarHidden(), context.now);
    const double shown = shownFraction(context.now);
    if (shown > 0 && shown < 1) {
        context.changesIn(0);
    }
    if (shown <= 0) {
        return;
    }
    // At now = 125, fmod gives 5, so the next frame is asked for 55 s later, at the minute.
    context.changesIn(kClockTick - std::fmod(context.now, kClockTick));
    cairo_t* cairo = context.cairo;
    cairo_save(cairo);
    const bool slides = animation_ == UIStatusBarAnimation::Slide;
    // Only a bar fading in or out is drawn through a group, kept to the bar's own area.
    const bool fades = !slides && shown < 1;
    if (slides) {
        cairo_translate(cairo, 0, -(1 - shown) * kHeight);
    } else if (fades) {
        cairo_rectangle(cairo, 0, 0, width, kHeight);
        cairo_clip(cairo);
        cairo_push_group(cairo);
    }
    drawSignal(context);
    TextStyle time;
    time.font = UIFont::boldSystemFontOfSize(12);
    time.color = kInk;
    time.alignment = NSTextAlignment::Center;
    context.text.draw(cairo, clockText(context.now), time, Rect(0, 0, width, kHeight));
    drawBattery(context, width);
    if (fades) {
        cairo_pop_group_to_source(cairo);
        cairo_paint_with_alpha(cairo, shown);
    }
    cairo_restore(cairo);
}

}  // namespace platform
