// The progress windows of Encrypt and Decrypt.
#include "editor_fixture.h"

#include "frmProgress.h"
#include "runtime.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTest>
#include <memory>

namespace {
// One row per window, so both run through the same checks. make builds a fresh window for each
// test. The coordinates, sizes and barWidth are in twips and are converted to pixels only where
// they are compared.
struct Case {
    const char* name;
    std::function<std::unique_ptr<ProgressWindow>()> make;
    const char* caption;
    int interval;
    double width, height;
    QPoint label, bar;
    double barWidth;
};

const Case kCases[] = {
    {"encrypt", [] { return std::make_unique<frmEncrypt>(); }, "Encrypting:", 300, 5145, 1455, {360, 240}, {360, 600}, 4575},
    {"decrypt", [] { return std::make_unique<frmDecrypt>(); }, "Decrypting:", 100, 5025, 1305, {120, 120}, {120, 480}, 4815},
};
}  // namespace

TEST_F(EditorTest, ProgressWindowDesign) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto w = c.make();
        EXPECT_EQ(w->Label1->Caption(), QString::fromLatin1(c.caption));
        EXPECT_EQ(w->Timer1->Interval(), c.interval);
        EXPECT_EQ(w->ProgressBar1->Min(), 0.0f);
        EXPECT_EQ(w->ProgressBar1->Max(), 10.0f);
        EXPECT_EQ(w->ProgressBar1->Value(), 0.0f);
        EXPECT_EQ(w->Caption(), QString());
        EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(w->size(), QSize(TwipsToPixelsX(c.width), TwipsToPixelsY(c.height)));
        EXPECT_EQ(w->Label1->label()->pos(), QPoint(TwipsToPixelsX(c.label.x()), TwipsToPixelsY(c.label.y())));
        EXPECT_EQ(w->ProgressBar1->bar()->geometry(), QRect(TwipsToPixelsX(c.bar.x()), TwipsToPixelsY(c.bar.y()),
                                                           TwipsToPixelsX(c.barWidth), TwipsToPixelsY(375)));
    }
}

TEST_F(EditorTest, ProgressWindowClosesAfterExactlyTenTicks) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto w = c.make();
        w->Load();
        // The handler is called by hand, so the test waits for no timer and can look at the bar
        // after every single tick.
        auto tick = w->Timer1->OnTimer;
        for (int i = 1; i <= 9; ++i) {
            tick();
            EXPECT_EQ(w->ProgressBar1->Value(), static_cast<float>(i));
            EXPECT_TRUE(w->Loaded());
        }
        // The tenth tick both fills the bar to its maximum of 10 and unloads the window. Ticks 1
        // to 9 must leave it loaded, so closing one tick early or late fails.
        tick();
        EXPECT_EQ(w->ProgressBar1->Value(), 10.0f);
        EXPECT_FALSE(w->Loaded());
    }
}

TEST_F(EditorTest, ModalProgressWindowRunsItsTicksAndReturnsCentred) {
    for (int run = 0; run < 2; ++run) {  // a second request starts from an empty bar
        frmDecrypt w;
        int ticks = 0;
        float first = -1;
        bool centred = false, modal = false;
        // Keeps a copy of the window's own handler. The replacement below counts and then passes
        // the tick on through this copy. Without the passing on, the bar would not advance.
        auto tick = w.Timer1->OnTimer;
        w.Timer1->OnTimer = [&] {
            if (ticks == 0) {
                first = w.ProgressBar1->Value();
                const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
                // Two pixels of slack, both axes added together, because centring an odd size in
                // an even screen can be off by one each way.
                centred = (w.geometry().center() - screen.center()).manhattanLength() <= 2;
                modal = w.isModal();
            }
            ++ticks;
            tick();
        };
        // Blocks until the window has closed itself, so the checks below see the final state and
        // the locals captured by reference outlive every tick.
        w.Show(vbModal);
        EXPECT_EQ(ticks, 10);
        EXPECT_EQ(first, 0.0f);
        EXPECT_TRUE(centred);
        EXPECT_TRUE(modal);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.ProgressBar1->bar()->value(), w.ProgressBar1->bar()->maximum());
    }
}

TEST_F(EditorTest, ClickingTheProgressWindowDoesNotCloseIt) {
    frmEncrypt w;
    w.Show();
    QTest::mouseClick(&w, Qt::LeftButton);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(w.Loaded());
    EXPECT_TRUE(w.isVisible());
    // Shown without vbModal and still loaded here, so the test has to unload it itself.
    w.Unload();
}
