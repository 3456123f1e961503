#pragma once

#include <httplib.h>

#include <ostream>
#include <string>
#include <vector>

namespace testsupport {

// One part of a multipart form as a server received it.
struct ReceivedPart {
    std::string name;
    std::string fileName;
    std::string contentType;
    std::string content;
    friend bool operator==(const ReceivedPart&, const ReceivedPart&) = default;
};

std::ostream& operator<<(std::ostream& stream, const ReceivedPart& part);

// Reads a multipart form body through a server handler's content reader, part by part in order.
std::vector<ReceivedPart> readMultipartParts(const httplib::ContentReader& read);

}  // namespace testsupport
