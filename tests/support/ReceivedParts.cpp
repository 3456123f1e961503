/*
 * Collects the multipart form parts a test server received, and prints them so gtest can show
 * mismatches.
 */
#include "support/ReceivedParts.h"

namespace testsupport {

std::ostream& operator<<(std::ostream& stream, const ReceivedPart& part) {
    return stream << "{" << part.name << ", " << part.fileName << ", " << part.contentType << ", " << part.content
                  << "}";
}

std::vector<ReceivedPart> readMultipartParts(const httplib::ContentReader& read) {
    std::vector<ReceivedPart> parts;
    read(
        [&](const httplib::MultipartFormData& header) {
            // A new header opens a part with empty content; the data callbacks that follow append
            // to it, and returning true keeps reading.
            parts.push_back({header.name, header.filename, header.content_type, ""});
            return true;
        },
        [&](const char* data, std::size_t length) {
            parts.back().content.append(data, length);
            return true;
        });
    return parts;
}

}  // namespace testsupport
