#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace servertest {

// One reference server for the whole test binary, on a free port of 127.0.0.1 with a fresh data
// folder: its face models take about a second to load.
class ServerUnderTest {
public:
    static ServerUnderTest& shared();
    ~ServerUnderTest();

    std::string url(const std::string& path = "") const;
    // The server's data folder.
    const std::string& dataDir() const;
    httplib::Client client() const;

    // How many files the server keeps in its data folder.
    std::size_t storedFileCount() const;

    // The request log lines that hold `marker`, once there are `count` of them or the deadline has passed.
    std::vector<std::string> logLinesWith(const std::string& marker, std::size_t count,
                                          std::chrono::milliseconds deadline) const;

private:
    ServerUnderTest();
    struct State;
    std::unique_ptr<State> state_;
};

// The bytes of a file of tests/fixtures.
std::string fixtureBytes(const std::string& name);

std::string jpegOf(const cv::Mat& picture, int quality = 92);
cv::Mat decoded(const std::string& bytes);

// The mean absolute difference of two pictures over `where`, all channels alike.
double meanDifference(const cv::Mat& a, const cv::Mat& b, const cv::Mat& where);

// The photo upload as the app sends it: the part "sex", then the file part "upfile".
httplib::Result upload(httplib::Client& client, const std::string& sex, const std::string& photo,
                       const std::string& contentType = "image/jpeg");

// The "name=value" of the session cookie that an answer sets; empty when it sets none.
std::string sessionCookie(const httplib::Result& result);

httplib::Result makeUp(httplib::Client& client, const std::string& cookie, const httplib::Params& form);

// A makeover form of the four fields.
httplib::Params makeUpForm(const std::string& templateId, const std::string& size, const std::string& density,
                           const std::string& colour);

nlohmann::json jsonOf(const httplib::Result& result);

// The image addresses the app makes from a makeover answer.
std::string ruleA(const std::string& base, const std::string& path);
std::string ruleB(const std::string& base, const std::string& path);

// GET of a full address on the server under test.
httplib::Result fetch(const std::string& address);

}  // namespace servertest
