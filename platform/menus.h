// The main window's bars: menus, the toolbar with its image list and buttons,
// and the status bar.
#pragma once

#include "forms.h"

#include <QKeySequence>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;

// A menu item, or a menu of the menu bar (parent null), or a submenu.
// The caption "-" makes a separator.
class Menu : public Control {
public:
    Menu(Window* owner, const QString& name, const QString& caption, Menu* parent = nullptr);
    ~Menu() override;

    QString Caption() const override;
    void setCaption(const QString& text) override;
    bool Visible() const override;
    void setVisible(bool visible) override;
    bool Checked() const;
    void setChecked(bool checked);
    bool Enabled() const;
    void setEnabled(bool enabled);
    void setShortcut(const QKeySequence& keys);
    // Below its own items the menu lists the child windows of the main window.
    void setWindowList(bool on);
    void fillWindowList();  // run whenever the menu opens

    std::function<void()> Click;

    QAction* action() const { return action_; }
    QMenu* menu() const { return menu_; }

private:
    QAction* action_ = nullptr;
    QMenu* menu_ = nullptr;
    QString caption_;
    bool checked_ = false;
    bool windowList_ = false;
    std::vector<QAction*> listed_;
};

class ImageList : public Control {
public:
    ImageList(Window* owner, const QString& name);
    QColor MaskColor{192, 192, 192};
    void Add(const QString& key, const QPixmap& picture);
    QIcon Image(int index1) const;  // counted from 1
    int Count() const { return static_cast<int>(images_.size()); }

private:
    std::vector<std::pair<QString, QPixmap>> images_;
};

enum ButtonStyle : int { tbrDefault = 0, tbrCheck = 1, tbrButtonGroup = 2, tbrSeparator = 3 };
enum ButtonValue : int { tbrUnpressed = 0, tbrPressed = 1 };

class Toolbar;
class Button {
public:
    QString Key() const { return key_; }
    int Style() const { return style_; }
    int Value() const { return value_; }
    void setValue(int value);
    QString ToolTipText() const { return tip_; }
    void setToolTipText(const QString& text);
    QAction* action() const { return action_; }
    QToolButton* widget() const { return widget_; }  // null for a separator

private:
    friend class Toolbar;
    Toolbar* bar_ = nullptr;
    QString key_, tip_;
    int style_ = tbrDefault;
    int value_ = tbrUnpressed;
    QAction* action_ = nullptr;
    QToolButton* widget_ = nullptr;
};

class Toolbar : public Control {
public:
    Toolbar(Window* owner, const QString& name, QMainWindow* window, ImageList* images);
    ~Toolbar() override;

    // image counted from 1 in the image list; 0 for none.
    Button& AddButton(const QString& key, const QString& toolTip, int image, int style);
    // By key (exact); raises error 35601 when there is none.
    Button& Buttons(const QString& key);
    Button& Buttons(int index1);
    int ButtonCount() const { return static_cast<int>(buttons_.size()); }

    bool Visible() const override;
    void setVisible(bool visible) override;
    void setFont(const QFont& font) override;
    void setButtonSize(double widthTwips, double heightTwips);

    std::function<void(Button&)> ButtonClick;
    QToolBar* bar() const { return bar_; }

private:
    friend class Button;
    void clicked(Button& b);
    QToolBar* bar_;
    ImageList* images_;
    std::vector<std::unique_ptr<Button>> buttons_;
};

// Docked along the bottom: a text panel, the date and the time.
class StatusBar : public Control {
public:
    StatusBar(Window* owner, const QString& name, QMainWindow* window, double heightTwips);
    bool Visible() const override;
    void setVisible(bool visible) override;
    void setFont(const QFont& font) override;
    QString PanelText(int index1) const;
    QStatusBar* bar() const { return bar_; }

private:
    void tick();
    QStatusBar* bar_;
    QLabel* text_;
    QLabel* date_;
    QLabel* time_;
    QTimer* clock_;
};
