/*
 * Bounds the pixels held decoded at once with a ticket queue under one mutex. hold takes a turn
 * number, waits until its turn is being served and its count fits, then moves the turn on. Each
 * Held returns its count through giveBack when destroyed, and that wakes the waiters.
 */
#include "server/PixelBudget.h"

#include <algorithm>
#include <utility>

namespace refserver {

PixelBudget::PixelBudget(std::uint64_t pixels) : budget_(pixels) {}

PixelBudget::Held::Held(PixelBudget& budget, std::uint64_t pixels) : budget_(&budget), pixels_(pixels) {}

PixelBudget::Held::Held(Held&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)), pixels_(std::exchange(other.pixels_, 0)) {}

PixelBudget::Held::~Held() {
    if (budget_ != nullptr) {
        budget_->giveBack(pixels_);
    }
}

PixelBudget::Held PixelBudget::hold(std::uint64_t pixels) {
    // A photo larger than the whole budget counts as the whole budget.
    const std::uint64_t counted = std::min(pixels, budget_);
    std::unique_lock lock(mutex_);
    const std::uint64_t turn = nextTurn_++;
    // Only the ticket equal to turn_ may pass, so a later, smaller photo never goes ahead of an
    // earlier one that is still waiting.
    givenBack_.wait(lock, [&] { return turn == turn_ && held_ + counted <= budget_; });
    held_ += counted;
    ++turn_;
    lock.unlock();
    // The next in turn may fit beside this photo.
    givenBack_.notify_all();
    // The Held keeps `counted`, not `pixels`, so giveBack subtracts exactly what was added.
    return Held(*this, counted);
}

std::uint64_t PixelBudget::pixelsHeld() const {
    const std::lock_guard lock(mutex_);
    return held_;
}

std::uint64_t PixelBudget::uploadsWaiting() const {
    const std::lock_guard lock(mutex_);
    return nextTurn_ - turn_;
}

void PixelBudget::giveBack(std::uint64_t pixels) {
    {
        const std::lock_guard lock(mutex_);
        held_ -= pixels;
    }
    givenBack_.notify_all();
}

}  // namespace refserver
