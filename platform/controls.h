// The simple controls of a window's design: timers, labels, pictures, lines,
// command buttons and progress bars. Places and sizes are in twips.
#pragma once

#include "forms.h"

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// Ticks only while three things hold together: it is enabled, its interval is above zero, and its
// window is between formLoaded() and formUnloaded(). A new timer is therefore silent until its
// window loads, even when constructed as enabled.
class Timer : public Control {
public:
    Timer(Window* owner, const QString& name, int intervalMs, bool enabled);
    ~Timer() override;
    int Interval() const;
    void setInterval(int ms);
    bool Enabled() const;
    void setEnabled(bool enabled);
    std::function<void()> OnTimer;
    void formLoaded() override;
    void formUnloaded() override;

private:
    void apply();
    QTimer* timer_;
    // What the caller asked for, not whether the timer is ticking now: Enabled() can be true on a
    // window that is not loaded.
    bool enabled_;
    bool running_ = false;
};

// A label on a Form, placed in twips.
class Label : public Control {
public:
    Label(Form* owner, const QString& name, const QString& caption, double left, double top);
    QString Caption() const override;
    void setCaption(const QString& text) override;
    void setFont(const QFont& font) override;
    bool Visible() const override;
    void setVisible(bool visible) override;
    void setAutoSize(bool on);
    void setSize(double width, double height);
    void setWordWrap(bool on);
    void setColors(const QColor& fore, const QColor& back);
    QLabel* label() const { return label_; }

private:
    QLabel* label_;
    // While set, a new caption or font resizes the label to fit. setSize() clears it, so that an
    // explicit size is kept; setAutoSize(true) sets it again.
    bool autoSize_ = true;
};

// Shows the picture at its own size from the box's top left corner. It is not scaled, so a larger
// one is cut off at the right and bottom.
class PictureBox : public Control {
public:
    PictureBox(Form* owner, const QString& name, const QPixmap& picture, double left, double top,
               double width, double height);
    QLabel* widget() const { return box_; }

private:
    QLabel* box_;
};

// A straight horizontal line between two x positions at one y, in twips.
class Line : public Control {
public:
    Line(Form* owner, const QString& name, double x1, double y, double x2, int widthPixels, const QColor& color);
    bool Visible() const override;
    void setVisible(bool visible) override;

private:
    QWidget* line_;
};

class CommandButton : public Control {
public:
    CommandButton(Form* owner, const QString& name, const QString& caption, double left, double top,
                  double width, double height);
    QString Caption() const override;
    void setCaption(const QString& text) override;
    void setFont(const QFont& font) override;
    bool Visible() const override;
    void setVisible(bool visible) override;
    void setDefault(bool on);
    // Only records the button on the form, whereas setDefault() also marks the QPushButton itself.
    void setCancel(bool on);
    std::function<void()> Click;
    QPushButton* button() const { return button_; }

private:
    QPushButton* button_;
};

class ProgressBar : public Control {
public:
    ProgressBar(Form* owner, const QString& name, double left, double top, double width, double height);
    float Min() const { return min_; }
    float Max() const { return max_; }
    float Value() const { return value_; }
    void setMin(float v);
    void setMax(float v);
    void setValue(float v);   // raises 380 outside Min..Max
    bool Enabled() const;
    void setEnabled(bool on);
    void Refresh();
    QProgressBar* bar() const { return bar_; }

private:
    void sync();
    QProgressBar* bar_;
    // Kept at all times: min_ < max_ and min_ <= value_ <= max_. Moving a bound past the value
    // pulls the value along: with Value at 20, setMin(50) makes it 50.
    float min_ = 0, max_ = 100, value_ = 0;
};
