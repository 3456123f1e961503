/*
 * Answers the fake makeover endpoints on a loopback HTTP server. Each route records its request,
 * waits while its place is held, then answers. The answer comes from the place's queue or, once a
 * course queue is empty, is built from the request itself. One mutex guards the queues, held
 * flags, records, answer count and stop flag. The released_ condition wakes waiting handlers when
 * a place is let go or the server is being destroyed. Handlers run on the server's threads, so
 * tests read state only through the locked accessors, which return copies.
 */
#include "FakeMakeoverServer.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

namespace uploadscreen {

FakeMakeoverServer::FakeMakeoverServer() {
    // Each of these queues holds one answer, which then repeats, because the last answer in a
    // queue is never popped. Course and CoursePicture start empty, so they answer from the
    // request.
    places_[Place::Upload].answers = {uploadAccepted("B004P003")};
    places_[Place::MakeUp].answers = {makeUpAccepted()};
    places_[Place::Image].answers = {image()};
    auto& server = loopback_.server();
    server.Post("/upload", [this](const auto& request, auto& response) { serve(Place::Upload, request, response); });
    server.Post("/makeup", [this](const auto& request, auto& response) { serve(Place::MakeUp, request, response); });
    // Brow-line paths keep their "/" behind the download address's own: "//files/…".
    server.Get(R"(/{1,2}files/.+)", [this](const auto& request, auto& response) { serve(Place::Image, request, response); });
    server.Post("/course", [this](const auto& request, auto& response) { serve(Place::Course, request, response); });
    // The pattern takes one or two leading slashes, as the image route does.
    server.Get(R"(/{1,2}pictures/.+)",
               [this](const auto& request, auto& response) { serve(Place::CoursePicture, request, response); });
    // The probe bypasses serve, so it is neither recorded nor counted in answered_.
    server.Get("/probe", [](const auto&, auto& response) { response.set_content("", "text/plain"); });
    // Starting only after every route and default queue is in place means no request can reach a
    // half-built server.
    loopback_.start();
}

FakeMakeoverServer::~FakeMakeoverServer() {
    {
        const std::lock_guard lock(mutex_);
        // The flag is set under the lock before notifying, so a handler checking its wait
        // predicate cannot miss the wake-up. Held handlers then answer, and loopback_ can stop.
        stopping_ = true;
    }
    released_.notify_all();
}

void FakeMakeoverServer::answer(Place place, std::deque<Answer> answers) {
    const std::lock_guard lock(mutex_);
    places_[place].answers = std::move(answers);
}

void FakeMakeoverServer::hold(Place place) {
    const std::lock_guard lock(mutex_);
    places_[place].held = true;
}

void FakeMakeoverServer::letGo(Place place) {
    {
        const std::lock_guard lock(mutex_);
        places_[place].held = false;
    }
    // Notifying after the lock is released wakes every waiting handler. Each one rechecks its own
    // place's flag.
    released_.notify_all();
}

std::vector<Received> FakeMakeoverServer::received() const {
    const std::lock_guard lock(mutex_);
    return received_;
}

std::vector<Received> FakeMakeoverServer::receivedAt(const std::string& path) const {
    std::vector<Received> matching;
    // Iterates a copy taken under the lock, so moving records out of it is harmless. rfind(path,
    // 0) == 0 is a prefix test: "/files" matches "/files/result.jpg" but not "//files/line.png".
    for (Received& request : received()) {
        if (request.path.rfind(path, 0) == 0) {
            matching.push_back(std::move(request));
        }
    }
    return matching;
}

std::size_t FakeMakeoverServer::answered() const {
    const std::lock_guard lock(mutex_);
    return answered_;
}

void FakeMakeoverServer::serve(Place place, const httplib::Request& request, httplib::Response& response) {
    Received record{request.path};
    for (const auto& [key, value] : request.params) {
        record.fields[key] = value;
    }
    for (const auto& [key, part] : request.files) {
        // Only the "upfile" part fills the file fields. Other multipart parts become text fields
        // and overwrite a same-named parameter, because they are copied after the parameters.
        if (key == "upfile") {
            record.fileName = part.filename;
            record.fileContentType = part.content_type;
            record.fileBytes = part.content;
        } else {
            record.fields[key] = part.content;
        }
    }
    std::unique_lock lock(mutex_);
    // The request is recorded before the wait, so a test can see a held request that has not yet
    // been answered.
    received_.push_back(record);
    PlaceState& state = places_[place];
    // Waiting releases the mutex, so the test can still call letGo or read records. stopping_ ends
    // the wait at destruction.
    released_.wait(lock, [&] { return !state.held || stopping_; });
    // The front answer is copied, not moved, because it may stay as the repeating last answer.
    // With queue {A, B}, the first request gets A and A is popped; every later request gets B.
    const Answer answer = state.answers.empty() ? answerFromTheRequest(place, record) : state.answers.front();
    if (state.answers.size() > 1) {
        state.answers.pop_front();
    }
    // Counted only after the hold, so answered() lags received() while a place is held.
    ++answered_;
    response.status = answer.status;
    response.set_content(answer.body, answer.contentType);
}

Answer FakeMakeoverServer::uploadAccepted(const std::string& recommend, const std::string& newFileURL) {
    return {200, R"({"header":"success","reason":"","sessionID":"s1","newFileURL":")" + newFileURL +
                     R"(","externalLink":"https://shop.example/brow","recommend":")" + recommend + R"("})"};
}

Answer FakeMakeoverServer::makeUpAccepted(const std::string& name) {
    return {200, R"({"header":"success","resultURL":"/files/)" + name +
                     R"(","scoreAfter":0.85,"boutlineURL":"x/files/line.png","faceType":"鹅蛋脸","faceFeature":null,)"
                     R"("difference":null,"browHeight":null,"browThickness":null})"};
}

const std::string& FakeMakeoverServer::imageBytes() {
    // The function-local static encodes the JPEG once, on first use, with thread-safe
    // initialisation.
    static const std::string bytes = [] {
        const cv::Mat picture(40, 60, CV_8UC3, cv::Scalar(40, 90, 200));
        std::vector<std::uint8_t> encoded;
        cv::imencode(".jpg", picture, encoded);
        return std::string(encoded.begin(), encoded.end());
    }();
    return bytes;
}

Answer FakeMakeoverServer::image() { return {200, imageBytes(), "image/jpeg"}; }

std::array<std::uint8_t, 4> FakeMakeoverServer::coursePictureColour(const std::string& name) {
    if (name == "bheadURL") {
        return {220, 30, 40, 255};
    }
    if (name == "btailURL") {
        return {30, 60, 220, 255};
    }
    return {128, 128, 128, 255};
}

Answer FakeMakeoverServer::answerFromTheRequest(Place place, const Received& request) {
    if (place == Place::Course) {
        const auto found = request.fields.find("trans_data");
        // trans_data "bheadURL" gives "/pictures/bheadURL.png". Without the field, the path is
        // "/pictures/.png".
        return {200, "/pictures/" + (found != request.fields.end() ? found->second : std::string()) + ".png",
                "text/plain"};
    }
    // Takes the last path segment up to its first dot, for example "//pictures/btailURL.png"
    // becomes "btailURL", and picks that name's colour.
    const std::string file = request.path.substr(request.path.rfind('/') + 1);
    const std::array<std::uint8_t, 4> colour = coursePictureColour(file.substr(0, file.find('.')));
    // coursePictureColour is RGBA while a cv::Mat is BGR, so the channels are passed reversed.
    // Alpha is dropped, since the picture has three channels.
    const cv::Mat picture(coursePictureHeight, coursePictureWidth, CV_8UC3, cv::Scalar(colour[2], colour[1], colour[0]));
    std::vector<std::uint8_t> encoded;
    cv::imencode(".png", picture, encoded);
    return {200, std::string(encoded.begin(), encoded.end()), "image/png"};
}

}  // namespace uploadscreen
