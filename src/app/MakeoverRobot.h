#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velorin {

// What the robot is asked to do:
//   makeover --photo PATH --gender woman|man --out RESULT [--data-dir DIR] [--resources DIR]
struct MakeoverRobotOptions {
    std::string photo;
    // 0 woman, 1 man.
    int womanManFlag = 0;
    // A ".png" name gets a PNG file, any other a JPEG.
    std::string out;
    std::string dataDir;
    std::string resources;
    double timeLimitSeconds = 60;
};

// Nothing, with the reason in `error`, for arguments that do not match the form above.
std::optional<MakeoverRobotOptions> parseMakeoverRobotArguments(const std::vector<std::string>& arguments,
                                                                std::string& error);

// Exit codes of the robot.
inline constexpr int kRobotSucceeded = 0;
inline constexpr int kRobotBadArguments = 64;
inline constexpr int kRobotCannotStart = 1;
inline constexpr int kRobotSawAnAlert = 2;
inline constexpr int kRobotTimedOut = 3;

// Runs the app headless as a user would make one makeover, with the photo as the front camera's
// picture: it launches, skips the advertisement and the welcome tour, touches the home page's start
// link, the start page's woman or man and the camera screen's photo button, then the upload
// screen's next button, and waits for the result screen, whose image it writes to `out`. An alert on the way is printed (title and message) and ends the run,
// as does the time limit. Talks to the servers that the resources' configuration names. Answers
// the exit code.
int runMakeoverRobot(const MakeoverRobotOptions& options);

// The robot's command line, the arguments after "makeover".
int runMakeoverRobot(const std::vector<std::string>& arguments);

}  // namespace velorin
