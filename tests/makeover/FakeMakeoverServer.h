#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/LoopbackServer.h"

namespace uploadscreen {

// One answer of the fake server.
struct Answer {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
};

// What one request brought.
struct Received {
    std::string path;
    // Text fields of a form, URL-encoded or multipart.
    std::map<std::string, std::string> fields;
    // The file part "upfile" of an upload.
    std::string fileName;
    std::string fileContentType;
    std::string fileBytes;
};

// A makeover server on 127.0.0.1 that answers exactly what a test tells it: the photo upload at
// "/upload", the makeover request at "/makeup" and the images below "/files/" (brow lines below
// "//files/", as their path follows the download address whole), the course-picture paths at
// "/course" and the course pictures below "/pictures/"; "/probe" answers at
// once and is not recorded. Each place answers
// from its queue, oldest first, and with its last answer once the queue is down to one. The two
// course places start with an empty queue and then answer from the request: the path
// "/pictures/<trans_data>.png", and a PNG of coursePictureSize in the colour coursePictureColour
// gives the name. A place can be held: its requests wait, after they have been recorded, until the
// test lets them go.
class FakeMakeoverServer {
public:
    enum class Place { Upload, MakeUp, Image, Course, CoursePicture };

    FakeMakeoverServer();
    ~FakeMakeoverServer();

    // "http://127.0.0.1:<port>/".
    std::string base() const { return loopback_.url("/"); }

    void answer(Place place, std::deque<Answer> answers);
    void hold(Place place);
    void letGo(Place place);

    std::vector<Received> received() const;
    std::vector<Received> receivedAt(const std::string& path) const;
    std::size_t answered() const;

    // An accepted upload answer naming the given templates, best first, and the product link.
    static Answer uploadAccepted(const std::string& recommend,
                                 const std::string& newFileURL = std::string(68, 'f'));
    // An accepted makeover answer whose result image is "/files/<name>".
    static Answer makeUpAccepted(const std::string& name = "result.jpg");
    // A small JPEG picture.
    static Answer image();
    static const std::string& imageBytes();
    // What the course places answer by themselves.
    static constexpr int coursePictureWidth = 48;
    static constexpr int coursePictureHeight = 32;
    // Red for "bheadURL", blue for "btailURL", grey for any other name; RGBA.
    static std::array<std::uint8_t, 4> coursePictureColour(const std::string& name);

private:
    struct PlaceState {
        std::deque<Answer> answers;
        bool held = false;
    };

    void serve(Place place, const httplib::Request& request, httplib::Response& response);
    static Answer answerFromTheRequest(Place place, const Received& request);

    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::map<Place, PlaceState> places_;
    std::vector<Received> received_;
    std::size_t answered_ = 0;
    bool stopping_ = false;
    // Last, so that it stops, with every request it is serving, before the state above goes.
    testsupport::LoopbackServer loopback_;
};

}  // namespace uploadscreen
