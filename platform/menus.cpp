/*
 * Wraps Qt menus, image lists, toolbars and status bars as controls of a window. Each wrapper
 * registers with its owner through Control, while the Qt objects belong to their Qt parents.
 * Clicks arrive as QAction signals and are passed to the program's handlers through RunHandler,
 * after the wrapper has put its own state right: a check mark or a button's Value follows the
 * program, not Qt's toggling. A window list is rebuilt from the main window's children when its
 * menu opens, and a timer refreshes the date and time panels.
 */
#include "menus.h"

#include "runtime.h"

#include <QAction>
#include <QLabel>
#include <QLocale>
#include <QDate>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QStyleOptionToolButton>
#include <QToolBar>
#include <QToolButton>

// ---------------------------------------------------------------- Menu

Menu::Menu(Window* owner, const QString& name, const QString& caption, Menu* parent)
    : Control(owner, name, QStringLiteral("Menu")), caption_(caption) {
    // Without a parent this is a menu on the menu bar, so the owner's widget must be a
    // QMainWindow. With one it is an item, and the parent must itself be such a menu, since only
    // those get a menu_.
    if (!parent) {
        auto* main = qobject_cast<QMainWindow*>(owner->widget());
        menu_ = main->menuBar()->addMenu(caption);
        action_ = menu_->menuAction();
        // Filled at each opening, so windows opened, closed or renamed in between need not be
        // reported to the menu.
        QObject::connect(menu_, &QMenu::aboutToShow, menu_, [this] {
            if (windowList_) fillWindowList();
        });
    } else {
        action_ = new QAction(caption, parent->menu_);
        parent->menu_->addAction(action_);
        if (caption == QLatin1String("-")) action_->setSeparator(true);
        QObject::connect(action_, &QAction::triggered, action_, [this] {
            // The check mark changes only when the handler sets it.
            if (action_->isCheckable()) action_->setChecked(checked_);
            if (Click) RunHandler(Click);
        });
    }
}

Menu::~Menu() = default;

QString Menu::Caption() const { return caption_; }

void Menu::setCaption(const QString& text) {
    caption_ = text;
    // A dash is a separator only for an item, not for a menu on the bar. Changing the dash to
    // other text makes the item an ordinary one again.
    action_->setSeparator(text == QLatin1String("-") && !menu_);
    action_->setText(text);
}

bool Menu::Visible() const { return action_->isVisible(); }
void Menu::setVisible(bool visible) { action_->setVisible(visible); }

bool Menu::Checked() const { return checked_; }

void Menu::setChecked(bool checked) {
    checked_ = checked;
    // The first call makes the item checkable, even when it passes false; items never given a
    // check state stay plain.
    action_->setCheckable(true);
    action_->setChecked(checked);
}

bool Menu::Enabled() const { return action_->isEnabled(); }
void Menu::setEnabled(bool enabled) { action_->setEnabled(enabled); }
void Menu::setShortcut(const QKeySequence& keys) { action_->setShortcut(keys); }
void Menu::setWindowList(bool on) { windowList_ = on; }

void Menu::fillWindowList() {
    // The actions of the previous opening are taken out first, or entries would pile up.
    // deleteLater lets one that is still emitting its signal finish.
    for (QAction* a : listed_) {
        menu_->removeAction(a);
        a->deleteLater();
    }
    listed_.clear();
    // Only an MDIForm has child windows; with another owner, or no visible children, not even the
    // separator is added.
    auto* mdi = dynamic_cast<MDIForm*>(owner_);
    if (!mdi) return;
    const std::vector<Form*> children = mdi->Children();
    if (children.empty()) return;
    listed_.push_back(menu_->addSeparator());
    const Form* active = mdi->ActiveForm();
    int n = 0;
    for (Form* f : children) {
        ++n;
        QString title = f->Caption();
        // Qt reads a single & as the mark of a shortcut letter, so "Q&A" must be passed as "Q&&A"
        // to show as written.
        title.replace(QLatin1Char('&'), QLatin1String("&&"));
        // The first nine get their digit as shortcut, the tenth reads "10 title" without one. The
        // title is filled in last, so a percent sign in it is not taken for a placeholder.
        QAction* a = menu_->addAction(n < 10 ? QStringLiteral("&%1 %2").arg(n).arg(title)
                                             : QStringLiteral("%1 %2").arg(n).arg(title));
        a->setCheckable(true);
        a->setChecked(f == active);
        // The entry outlives the filling, and its window may be closed by the time it is chosen;
        // the guarded pointer then makes the click do nothing.
        QPointer<QMdiSubWindow> sub = f->SubWindow();
        QObject::connect(a, &QAction::triggered, a, [mdi, sub] {
            if (sub) mdi->mdiArea()->setActiveSubWindow(sub);
        });
        listed_.push_back(a);
    }
}

// ---------------------------------------------------------------- ImageList

ImageList::ImageList(Window* owner, const QString& name) : Control(owner, name, QStringLiteral("ImageList")) {}

void ImageList::Add(const QString& key, const QPixmap& picture) { images_.emplace_back(key, picture); }

QIcon ImageList::Image(int index1) const {
    // Positions start at 1, in the order of Add. A null picture still holds its position and gives
    // an empty icon.
    if (index1 < 1 || index1 > Count()) Raise(errInvalidCall);
    QPixmap pm = images_[index1 - 1].second;
    if (pm.isNull()) return QIcon();
    // Pixels of MaskColor become transparent. The mask goes on a local copy, so the stored picture
    // stays as added.
    pm.setMask(pm.createMaskFromColor(MaskColor, Qt::MaskInColor));
    return QIcon(pm);
}

// ---------------------------------------------------------------- Toolbar

namespace {
// A toolbar button that shows its Value without being checkable: assistive
// technology sees a push button whose one action clicks it.
class ToolbarButton : public QToolButton {
public:
    using QToolButton::QToolButton;
    // Written by Button::setValue and read at each painting; without the update() there, the
    // change would not show at once.
    bool shownPressed = false;

protected:
    void initStyleOption(QStyleOptionToolButton* option) const override {
        QToolButton::initStyleOption(option);
        if (shownPressed) option->state |= QStyle::State_On;
    }
};
}  // namespace

void Button::setValue(int value) {
    // Any nonzero value counts as pressed.
    value_ = value ? tbrPressed : tbrUnpressed;
    // Separators have no widget. Otherwise widget_ comes from AddButton, which creates just this
    // class, so the static cast holds.
    if (auto* w = static_cast<ToolbarButton*>(widget_)) {
        w->shownPressed = value_ == tbrPressed;
        w->update();
    }
    // Pressing a member of a group releases the others.
    if (style_ == tbrButtonGroup && value_ == tbrPressed && bar_)
        for (auto& other : bar_->buttons_)
            if (other.get() != this && other->style_ == tbrButtonGroup) other->setValue(tbrUnpressed);
}

void Button::setToolTipText(const QString& text) {
    tip_ = text;
    if (action_ && style_ != tbrSeparator) action_->setToolTip(text);
    // The tip doubles as the name assistive technology announces, since no text is set for the
    // button itself.
    if (widget_) widget_->setAccessibleName(text);
}

Toolbar::Toolbar(Window* owner, const QString& name, QMainWindow* window, ImageList* images)
    : Control(owner, name, QStringLiteral("Toolbar")), bar_(new QToolBar(window)), images_(images) {
    bar_->setObjectName(name);
    bar_->setMovable(false);
    bar_->setFloatable(false);
    bar_->setIconSize(QSize(16, 16));
    // Keeps the toolbar out of the main window's popup menu for showing and hiding bars. The
    // policy on the next line stops a right click here from being passed on to the window.
    bar_->toggleViewAction()->setVisible(false);
    bar_->setContextMenuPolicy(Qt::PreventContextMenu);
    window->addToolBar(Qt::TopToolBarArea, bar_);
}

Toolbar::~Toolbar() = default;

Button& Toolbar::AddButton(const QString& key, const QString& toolTip, int image, int style) {
    auto b = std::make_unique<Button>();
    b->bar_ = this;
    b->key_ = key;
    b->style_ = style;
    if (style == tbrSeparator) {
        b->action_ = bar_->addSeparator();
    } else {
        b->action_ = new QAction(bar_);
        // Zero means no picture; a number beyond the list raises an error in Image.
        if (image > 0 && images_) b->action_->setIcon(images_->Image(image));
        auto* w = new ToolbarButton(bar_);
        w->setDefaultAction(b->action_);
        // As the toolbar makes its own buttons.
        w->setAutoRaise(true);
        w->setFocusPolicy(Qt::NoFocus);
        w->setIconSize(bar_->iconSize());
        w->setToolButtonStyle(bar_->toolButtonStyle());
        bar_->addWidget(w);
        b->widget_ = w;
        // The button is held by a unique_ptr, so this pointer and the returned reference stay
        // valid when buttons_ grows.
        Button* raw = b.get();
        QObject::connect(b->action_, &QAction::triggered, b->action_, [this, raw] { clicked(*raw); });
    }
    // Comes after the action and the widget are in place, because it writes to both.
    b->setToolTipText(toolTip);
    buttons_.push_back(std::move(b));
    return *buttons_.back();
}

void Toolbar::clicked(Button& b) {
    // A push button does not stay pressed; it shows its Value.
    if (b.style_ == tbrButtonGroup) b.setValue(tbrPressed);
    if (ButtonClick) RunHandler([this, &b] { ButtonClick(b); });
}

Button& Toolbar::Buttons(const QString& key) {
    // An empty key matches nothing, so separators added without a key cannot be found this way.
    // With duplicate keys the first button wins.
    for (auto& b : buttons_)
        if (b->key_ == key && !key.isEmpty()) return *b;
    Raise(35601, QStringLiteral("Element not found"));
}

Button& Toolbar::Buttons(int index1) {
    // Separators are stored in the same list and count as positions.
    if (index1 < 1 || index1 > ButtonCount()) Raise(35600, QStringLiteral("Index out of bounds"));
    return *buttons_[index1 - 1];
}

// isHidden reports the bar's own setting; isVisible would be false as long as the main window is
// not shown.
bool Toolbar::Visible() const { return !bar_->isHidden(); }
void Toolbar::setVisible(bool visible) { bar_->setVisible(visible); }
void Toolbar::setFont(const QFont& font) { bar_->setFont(font); }

void Toolbar::setButtonSize(double widthTwips, double heightTwips) {
    const QSize s(TwipsToPixelsX(widthTwips), TwipsToPixelsY(heightTwips));
    // Reaches only buttons added so far, so call it after the last AddButton. Separators have no
    // widget to size.
    for (auto& b : buttons_)
        if (b->widget_) b->widget_->setFixedSize(s);
}

// ---------------------------------------------------------------- StatusBar

StatusBar::StatusBar(Window* owner, const QString& name, QMainWindow* window, double heightTwips)
    : Control(owner, name, QStringLiteral("StatusBar")),
      bar_(new QStatusBar(window)),
      text_(new QLabel(QStringLiteral("Status"), bar_)),
      date_(new QLabel(bar_)),
      time_(new QLabel(bar_)),
      clock_(new QTimer(bar_)) {
    bar_->setObjectName(name);
    bar_->setSizeGripEnabled(false);
    bar_->setFixedHeight(TwipsToPixelsY(heightTwips));
    for (QLabel* l : {text_, date_, time_}) {
        l->setFrameShape(QFrame::StyledPanel);
        l->setFrameShadow(QFrame::Sunken);
        l->setContentsMargins(4, 0, 4, 0);
    }
    // The stretch gives the text panel the width the other two leave. Permanent widgets sit at the
    // right and are not covered by temporary messages.
    bar_->addWidget(text_, 1);
    bar_->addPermanentWidget(date_);
    bar_->addPermanentWidget(time_);
    window->setStatusBar(bar_);
    QObject::connect(clock_, &QTimer::timeout, bar_, [this] { tick(); });
    clock_->start(1000);
    // Fills the panels now; the timer's first tick comes a second later.
    tick();
}

void StatusBar::tick() {
    const QLocale loc = QLocale::system();
    date_->setText(loc.toString(QDate::currentDate(), QLocale::ShortFormat));
    time_->setText(loc.toString(QTime::currentTime(), QLocale::ShortFormat));
}

bool StatusBar::Visible() const { return !bar_->isHidden(); }
void StatusBar::setVisible(bool visible) { bar_->setVisible(visible); }
void StatusBar::setFont(const QFont& font) { bar_->setFont(font); }

QString StatusBar::PanelText(int index1) const {
    // Panels count from 1, left to right: text, date, time.
    switch (index1) {
    case 1: return text_->text();
    case 2: return date_->text();
    case 3: return time_->text();
    default: Raise(35600, QStringLiteral("Index out of bounds"));
    }
}
