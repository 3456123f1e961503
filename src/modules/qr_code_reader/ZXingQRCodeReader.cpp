#include <algorithm>
#include <exception>

#include <ReadBarcode.h>

#include "modules/QRCodeReaderModule.h"

// Decodes one QR code in an 8-bit luminance image whose rows are rowBytes apart, and fills reading
// with its text and the bounding box of its corners.
extern "C" bool velorinReadQRCode(const unsigned char* pixels, int width, int height, int rowBytes,
                                  platform::QRCodeReading* reading) {
    try {
        const ZXing::ImageView view(pixels, width, height, ZXing::ImageFormat::Lum, rowBytes);
        const ZXing::Result result =
            ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
        if (!result.isValid()) {
            return false;
        }
        *reading = {result.text(), width, height, 0, 0};
        for (const ZXing::PointI& corner : result.position()) {
            reading->left = std::min(reading->left, corner.x);
            reading->top = std::min(reading->top, corner.y);
            reading->right = std::max(reading->right, corner.x);
            reading->bottom = std::max(reading->bottom, corner.y);
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
