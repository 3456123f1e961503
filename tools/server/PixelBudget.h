#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace refserver {

// The pixels of the photos that uploads hold decoded at once. A decoded photo takes a few bytes a
// pixel for as long as its faces are looked for, and a small file can declare tens of millions of
// them: without a bound, a burst of such uploads takes gigabytes. An upload waits until its photo
// fits beside those held; one larger than the whole budget waits until no other is held. Uploads
// get their turn in the order they came: let past, a steady stream of smaller photos would keep a
// larger one waiting for as long as the stream lasts.
class PixelBudget {
public:
    explicit PixelBudget(std::uint64_t pixels);

    // Gives its pixels back when it goes.
    class Held {
    public:
        Held(Held&& other) noexcept;
        Held& operator=(Held&&) = delete;
        ~Held();

    private:
        friend class PixelBudget;
        Held(PixelBudget& budget, std::uint64_t pixels);

        PixelBudget* budget_;
        std::uint64_t pixels_;
    };

    Held hold(std::uint64_t pixels);

    std::uint64_t pixelsHeld() const;
    std::uint64_t uploadsWaiting() const;

private:
    void giveBack(std::uint64_t pixels);

    const std::uint64_t budget_;
    mutable std::mutex mutex_;
    std::condition_variable givenBack_;
    std::uint64_t held_ = 0;
    std::uint64_t nextTurn_ = 0;  // of the next upload to come
    std::uint64_t turn_ = 0;      // of the upload whose photo is the next to be held
};

}  // namespace refserver
