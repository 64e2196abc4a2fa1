/*
 * Checks that CallbackVideoOutput hands open, present, clear and close to a table of plain
 * callbacks, passes the table's data pointer back to each, and logs each step. The callbacks
 * record into an Application struct: an event string per call, plus the pointer and size of the
 * last picture. The open callback returns answer, and a nonzero answer makes open report failure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"
#include "memory/MallocAllocator.h"
#include "output/CallbackVideoOutput.h"

using namespace Veradin;

namespace {

// answer is what the open callback returns; data, width and height hold what the frame callback
// was given last.
struct Application {
    int32_t answer = 0;
    std::vector<std::string> events;
    const uint8_t* data = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
};

Application* app(void* data) {
    return static_cast<Application*>(data);
}

// The data pointer is left null here; the test copies the table and fills in its own Application.
const PictureCallbacks kCallbacks = {[](uint32_t w, uint32_t h, void* d) {
                                         app(d)->events.push_back("open " + std::to_string(w) +
                                                                  "x" + std::to_string(h));
                                         return app(d)->answer;
                                     },
                                     [](void* d) { app(d)->events.push_back("close"); },
                                     [](const uint8_t* picture, uint32_t w, uint32_t h, void* d) {
                                         app(d)->events.push_back("frame");
                                         app(d)->data = picture;
                                         app(d)->width = w;
                                         app(d)->height = h;
                                     },
                                     [](void* d) { app(d)->events.push_back("clear"); }, nullptr};

} // namespace

TEST(CallbackVideoOutputTest, ForwardsEveryEventWithItsLogLine) {
    Application application;
    PictureCallbacks callbacks = kCallbacks;
    callbacks.data = &application;
    Testing::LogCapture log;
    CallbackVideoOutput output(callbacks);

    // The refused open still calls the callback, so "open 640x480" appears twice in the events.
    application.answer = 1;
    EXPECT_FALSE(output.open(640, 480));
    EXPECT_TRUE(log.contains("[Video output] | Trying to open video output at 640x480..."));
    EXPECT_TRUE(log.contains("[ERROR  ]"));
    EXPECT_TRUE(log.contains("[Video output] | Failed to open video output!"));
    application.answer = 0;
    EXPECT_TRUE(output.open(640, 480));

    MallocAllocator heap;
    Frame picture(&heap);
    ASSERT_TRUE(picture.allocate(640, 480));
    // The callback gets the frame's own buffer, not a copy: the pointer equals picture.data().
    output.present(&picture);
    EXPECT_EQ(application.data, picture.data());
    EXPECT_EQ(application.width, 640u);
    EXPECT_EQ(application.height, 480u);
    // Y is 640 × 480 = 307200 bytes, U and V 320 × 240 = 76800 each; 307200 + 2 × 76800 = 460800,
    // so V ends where the block ends.
    EXPECT_EQ(picture.plane(Frame::V).data + 320 * 240, picture.data() + 460800)
        << "Y, U and V lie in one block of 460,800 bytes";

    output.clear();
    output.close();
    EXPECT_TRUE(log.contains("[Video output] | Clearing video output"));
    EXPECT_TRUE(log.contains("[Video output] | Closed video output"));
    // Clear comes before close, in call order, with nothing sent for the log lines.
    EXPECT_EQ(application.events, (std::vector<std::string>{"open 640x480", "open 640x480", "frame",
                                                            "clear", "close"}));
}
