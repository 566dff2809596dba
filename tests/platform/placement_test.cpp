// Where a window goes inside an area: the screen for the main window, the
// document area for child windows.
#include "forms.h"

#include <gtest/gtest.h>

namespace {

struct PlacementCase {
    const char* name;
    QRect outer;     // as asked for, frame included
    QMargins frame;  // none while the window manager's frame is not known
    QRect inner;     // what the window gets
};

// A 1280 x 1000 screen area below a 24 pixel panel.
const QRect kArea(0, 24, 1280, 1000);
const QMargins kFrame(1, 20, 1, 5);

const PlacementCase kCases[] = {
    {"fits, no frame", QRect(67, 67, 433, 433), QMargins(), QRect(67, 67, 433, 433)},
    {"fits, frame known", QRect(67, 67, 433, 433), kFrame, QRect(68, 87, 431, 408)},
    {"fits exactly", QRect(0, 24, 1280, 1000), QMargins(), QRect(0, 24, 1280, 1000)},
    {"too wide", QRect(100, 100, 5000, 400), QMargins(), QRect(0, 100, 1280, 400)},
    {"too high", QRect(100, 100, 400, 5000), QMargins(), QRect(100, 24, 400, 1000)},
    {"too large both ways, frame known", QRect(67, 67, 32767, 32767), kFrame, QRect(1, 44, 1278, 975)},
    {"off the left edge", QRect(-5000, 300, 400, 300), QMargins(), QRect(0, 300, 400, 300)},
    {"partly off the left edge", QRect(-10, 300, 400, 300), QMargins(), QRect(0, 300, 400, 300)},
    {"off the right edge", QRect(3000, 300, 400, 300), QMargins(), QRect(880, 300, 400, 300)},
    {"partly off the right edge", QRect(1000, 300, 400, 300), kFrame, QRect(881, 320, 398, 275)},
    {"above the top edge", QRect(300, -800, 400, 300), QMargins(), QRect(300, 24, 400, 300)},
    {"under the panel", QRect(300, 0, 400, 300), kFrame, QRect(301, 44, 398, 275)},
    {"below the bottom edge", QRect(300, 66666, 400, 300), QMargins(), QRect(300, 724, 400, 300)},
    {"off a corner", QRect(-3000, 9000, 400, 300), QMargins(), QRect(0, 724, 400, 300)},
    {"smaller than its frame", QRect(10, 30, 1, 10), kFrame, QRect(11, 50, 0, 0)},
};

TEST(PlacementTest, OuterRectangleKeptOnTheAreaAndFrameTakenOff) {
    for (const PlacementCase& c : kCases) EXPECT_EQ(PlaceInside(c.outer, kArea, c.frame), c.inner) << c.name;
}

TEST(PlacementTest, WithoutAnAreaEverythingIsTakenAsAsked) {
    EXPECT_EQ(PlaceInside(QRect(-5000, 9000, 40000, 30), QRect()), QRect(-5000, 9000, 40000, 30));
    EXPECT_EQ(PlaceInside(QRect(5, 5, 100, 100), QRect(), kFrame), QRect(6, 25, 98, 75));
}

}  // namespace
