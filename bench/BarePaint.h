#pragma once

#include <benchmark/benchmark.h>

#include <cairo.h>
#include <opencv2/imgproc.hpp>

// The yardstick of a frame: a photo already resampled to the screen's size and converted to
// Cairo's pixels, painted once into a surface of the screen's size.
class BarePaint {
public:
    // `rgba` holds straight 8-bit RGBA pixels.
    BarePaint(const cv::Mat& rgba, int width, int height) {
        cv::Mat bgra;
        cv::cvtColor(rgba, bgra, cv::COLOR_RGBA2BGRA);
        cv::resize(bgra, fitted_, cv::Size(width, height), 0, 0, cv::INTER_AREA);
        photo_ = cairo_image_surface_create_for_data(fitted_.data, CAIRO_FORMAT_ARGB32, fitted_.cols, fitted_.rows,
                                                     static_cast<int>(fitted_.step));
        target_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    }
    ~BarePaint() {
        cairo_surface_destroy(target_);
        cairo_surface_destroy(photo_);
    }
    BarePaint(const BarePaint&) = delete;
    BarePaint& operator=(const BarePaint&) = delete;

    void paint() {
        cairo_t* cairo = cairo_create(target_);
        cairo_set_source_surface(cairo, photo_, 0, 0);
        cairo_paint(cairo);
        cairo_destroy(cairo);
        cairo_surface_flush(target_);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(target_));
    }

private:
    cv::Mat fitted_;
    cairo_surface_t* photo_ = nullptr;
    cairo_surface_t* target_ = nullptr;
};
