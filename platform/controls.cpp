/*
 * Gives each control its behaviour by wrapping a Qt object parented to the owning window or form,
 * so Qt's parent-child ownership deletes it and nothing here does. Timeouts and clicks come back
 * through a lambda that looks at the handler only when the event fires, so a handler can be
 * assigned or replaced after construction. Timer and ProgressBar also hold state of their own; the
 * setters that change it end in apply() or sync(), which carries it over to Qt.
 */
#include "controls.h"

#include "runtime.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- Timer

Timer::Timer(Window* owner, const QString& name, int intervalMs, bool enabled)
    : Control(owner, name, QStringLiteral("Timer")), timer_(new QTimer(owner->widget())), enabled_(enabled) {
    timer_->setTimerType(Qt::PreciseTimer);  // never early
    timer_->setInterval(intervalMs);
    QObject::connect(timer_, &QTimer::timeout, timer_, [this] {
        if (OnTimer) RunHandler(OnTimer);
    });
}

Timer::~Timer() = default;

int Timer::Interval() const { return timer_->interval(); }

// A change while the timer runs restarts the countdown at the new length. Zero is accepted and
// stops the ticking through apply(); a later positive value starts it again if the timer is still
// enabled and its window loaded.
void Timer::setInterval(int ms) {
    if (ms < 0) Raise(errInvalidProperty);
    timer_->setInterval(ms);
    apply();
}

bool Timer::Enabled() const { return enabled_; }

void Timer::setEnabled(bool enabled) {
    enabled_ = enabled;
    apply();
}

void Timer::formLoaded() {
    running_ = true;
    apply();
}

// enabled_ is left alone, so an enabled timer ticks again after the next formLoaded().
void Timer::formUnloaded() {
    running_ = false;
    apply();
}

void Timer::apply() {
    // A timer ticks while enabled, with a non-zero interval, on a loaded window.
    if (enabled_ && running_ && timer_->interval() > 0) {
        // Starting an active QTimer would begin its period again, so enabling a timer that already
        // runs leaves the countdown as it is.
        if (!timer_->isActive()) timer_->start();
    } else {
        timer_->stop();
    }
}

// ---------------------------------------------------------------- Label

Label::Label(Form* owner, const QString& name, const QString& caption, double left, double top)
    : Control(owner, name, QStringLiteral("Label")), label_(new QLabel(caption, owner)) {
    label_->move(TwipsToPixelsX(left), TwipsToPixelsY(top));
    label_->adjustSize();
}

QString Label::Caption() const { return label_->text(); }

void Label::setCaption(const QString& text) {
    label_->setText(text);
    if (autoSize_) label_->adjustSize();
}

void Label::setFont(const QFont& font) {
    label_->setFont(font);
    if (autoSize_) label_->adjustSize();
}

// isHidden() tells the label's own state; isVisible() would also turn false whenever the window
// around it is hidden.
bool Label::Visible() const { return !label_->isHidden(); }
void Label::setVisible(bool visible) { label_->setVisible(visible); }

void Label::setAutoSize(bool on) {
    autoSize_ = on;
    if (on) label_->adjustSize();
}

void Label::setSize(double width, double height) {
    autoSize_ = false;
    label_->resize(TwipsToPixelsX(width), TwipsToPixelsY(height));
}

void Label::setWordWrap(bool on) {
    label_->setWordWrap(on);
    // QLabel centres its text vertically by default, while wrapped text in a taller label is to
    // start at the top. The alignment is set whichever way wrapping is switched.
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void Label::setColors(const QColor& fore, const QColor& back) {
    QPalette p = label_->palette();
    p.setColor(QPalette::WindowText, fore);
    p.setColor(QPalette::Window, back);
    label_->setPalette(p);
    // Without the fill, the parent's background would show through and the back colour would not
    // appear.
    label_->setAutoFillBackground(true);
}

// ---------------------------------------------------------------- PictureBox

PictureBox::PictureBox(Form* owner, const QString& name, const QPixmap& picture, double left, double top,
                       double width, double height)
    : Control(owner, name, QStringLiteral("PictureBox")), box_(new QLabel(owner)) {
    box_->setPixmap(picture);
    box_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    box_->setGeometry(TwipsToPixelsX(left), TwipsToPixelsY(top), TwipsToPixelsX(width), TwipsToPixelsY(height));
}

// ---------------------------------------------------------------- Line

Line::Line(Form* owner, const QString& name, double x1, double y, double x2, int widthPixels, const QColor& color)
    : Control(owner, name, QStringLiteral("Line")), line_(new QWidget(owner)) {
    QPalette p = line_->palette();
    p.setColor(QPalette::Window, color);
    line_->setPalette(p);
    line_->setAutoFillBackground(true);
    const int px1 = TwipsToPixelsX(x1), px2 = TwipsToPixelsX(x2);
    // Both end pixels belong to the line, hence the + 1: px1 = 10 and px2 = 20 give a width of 11.
    // The floor of 1 keeps a pixel when x2 lies left of x1 or the thickness is 0.
    line_->setGeometry(px1, TwipsToPixelsY(y), std::max(1, px2 - px1 + 1), std::max(1, widthPixels));
}

bool Line::Visible() const { return !line_->isHidden(); }
void Line::setVisible(bool visible) { line_->setVisible(visible); }

// ---------------------------------------------------------------- CommandButton

CommandButton::CommandButton(Form* owner, const QString& name, const QString& caption, double left, double top,
                             double width, double height)
    : Control(owner, name, QStringLiteral("CommandButton")), button_(new QPushButton(caption, owner)) {
    button_->setGeometry(TwipsToPixelsX(left), TwipsToPixelsY(top), TwipsToPixelsX(width), TwipsToPixelsY(height));
    button_->setAutoDefault(false);
    QObject::connect(button_, &QPushButton::clicked, button_, [this] {
        if (Click) RunHandler(Click);
    });
}

QString CommandButton::Caption() const { return button_->text(); }
void CommandButton::setCaption(const QString& text) { button_->setText(text); }
void CommandButton::setFont(const QFont& font) { button_->setFont(font); }
bool CommandButton::Visible() const { return !button_->isHidden(); }
void CommandButton::setVisible(bool visible) { button_->setVisible(visible); }

void CommandButton::setDefault(bool on) {
    // The cast holds because the constructor accepts only a Form as owner.
    auto* form = static_cast<Form*>(owner_);
    button_->setDefault(on);
    form->DefaultButton = on ? button_ : nullptr;
}

void CommandButton::setCancel(bool on) {
    auto* form = static_cast<Form*>(owner_);
    form->CancelButton = on ? button_ : nullptr;
}

// ---------------------------------------------------------------- ProgressBar

ProgressBar::ProgressBar(Form* owner, const QString& name, double left, double top, double width, double height)
    : Control(owner, name, QStringLiteral("ProgressBar")), bar_(new QProgressBar(owner)) {
    bar_->setGeometry(TwipsToPixelsX(left), TwipsToPixelsY(top), TwipsToPixelsX(width), TwipsToPixelsY(height));
    bar_->setTextVisible(false);
    bar_->setRange(0, 1000);
    sync();
}

void ProgressBar::setMin(float v) {
    // Equal bounds are refused too, since sync() divides by their difference. To move the range
    // from 0..100 to 200..300, call setMax first: setMin(200) raises while Max is still 100.
    if (v >= max_) Raise(errInvalidProperty);
    min_ = v;
    value_ = std::max(value_, min_);
    sync();
}

void ProgressBar::setMax(float v) {
    if (v <= min_) Raise(errInvalidProperty);
    max_ = v;
    value_ = std::min(value_, max_);
    sync();
}

void ProgressBar::setValue(float v) {
    // The negated range test also refuses a NaN, for which both comparisons are false.
    if (!(v >= min_ && v <= max_)) Raise(errInvalidProperty);
    value_ = v;
    sync();
}

bool ProgressBar::Enabled() const { return bar_->isEnabled(); }
void ProgressBar::setEnabled(bool on) { bar_->setEnabled(on); }
// repaint() draws at once instead of waiting for the event loop, so progress shows during a long
// handler.
void ProgressBar::Refresh() { bar_->repaint(); }

void ProgressBar::sync() {
    // Scales the value to the bar's 0..1000 steps, rounding to the nearest: in a range of 0..3,
    // the value 1 gives 333 and 2 gives 667.
    bar_->setValue(static_cast<int>(std::lround(1000.0 * (value_ - min_) / (max_ - min_))));
}
