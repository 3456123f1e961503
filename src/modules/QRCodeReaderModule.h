#pragma once

#include <string>

namespace platform {

// A QR code read by the module: its text as UTF-8 and the box around its corners, in the pixels of
// the picture it was read in.
struct QRCodeReading {
    std::string text;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

}  // namespace platform

// The entry of the module on zxing-cpp: whether a QR code was read in the 8-bit grey picture (rows
// `rowBytes` apart), and then what. Never throws.
extern "C" __attribute__((visibility("default"))) bool velorinReadQRCode(const unsigned char* pixels, int width,
                                                                        int height, int rowBytes,
                                                                        platform::QRCodeReading* reading);
