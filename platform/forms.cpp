#include "forms.h"

#include "runtime.h"

#include <QAction>
#include <algorithm>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <cmath>

// ---------------------------------------------------------------- Control

Control::Control(Window* owner, QString name, QString typeName)
    : Name(std::move(name)), TypeName(std::move(typeName)), owner_(owner) {
    if (owner_) owner_->Controls.push_back(this);
}

Control::~Control() = default;

QString Control::Caption() const { Raise(errNoSuchProperty); }
void Control::setCaption(const QString&) { Raise(errNoSuchProperty); }
QString Control::ToolTipText() const { Raise(errNoSuchProperty); }
void Control::setToolTipText(const QString&) { Raise(errNoSuchProperty); }
void Control::setFont(const QFont&) { Raise(errNoSuchProperty); }
bool Control::Visible() const { Raise(errNoSuchProperty); }
void Control::setVisible(bool) { Raise(errNoSuchProperty); }

// ---------------------------------------------------------------- Window

Window::~Window() {
    for (Control* c : Controls) delete c;
}

QFont Window::Font() const { return const_cast<Window*>(this)->widget()->font(); }
void Window::setFont(const QFont& font) { widget()->setFont(font); }

namespace {
QRect screenArea() {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}
}  // namespace

// ---------------------------------------------------------------- Form

Form::Form(MDIForm* mdiParent) : QWidget(nullptr), mdiParent_(mdiParent) {
    if (mdiParent_) {
        sub_ = mdiParent_->area_->addSubWindow(this);
        sub_->setAttribute(Qt::WA_DeleteOnClose);
        // The platform's default placement of a new child: three quarters of the area.
        if (QLayout* l = mdiParent_->layout()) l->activate();
        const QSize area = mdiParent_->area_->size();
        sub_->resize(std::max(200, area.width() * 3 / 4), std::max(150, area.height() * 3 / 4));
        sub_->hide();
    }
}

Form::~Form() = default;

QMdiSubWindow* Form::SubWindow() const { return sub_; }

QString Form::Caption() const { return windowTitle(); }

void Form::setCaption(const QString& text) {
    Load();
    setWindowTitle(text);
}

void Form::setBorderless(bool noTitleBar) {
    if (noTitleBar)
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    else
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

void Form::setDialogFrame(bool on) {
    dialogFrame_ = on;
    update();
}

void Form::setShowInTaskbar(bool on) {
    // Tool windows stay out of the task bar.
    setWindowFlag(Qt::Tool, !on);
}

void Form::setFixedInnerSize(double widthTwips, double heightTwips) {
    setFixedSize(TwipsToPixelsX(widthTwips), TwipsToPixelsY(heightTwips));
}

void Form::setBackColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
    setAutoFillBackground(true);
}

void Form::setBackPicture(const QPixmap& picture) {
    backPicture_ = picture;
    update();
}

void Form::paintEvent(QPaintEvent* e) {
    QWidget::paintEvent(e);
    if (!backPicture_.isNull()) {
        QPainter p(this);
        p.drawPixmap(0, 0, backPicture_);
    }
    if (dialogFrame_) {
        QPainter p(this);
        const QRect r = rect().adjusted(0, 0, -1, -1);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(palette().color(QPalette::Shadow));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
}

namespace {
QRect outerGeometry(const Form* f) {
    if (f->SubWindow()) return f->SubWindow()->geometry();
    return f->frameGeometry();
}
}  // namespace

double Form::Left() const { return PixelsToTwipsX(outerGeometry(this).x()); }
double Form::Top() const { return PixelsToTwipsY(outerGeometry(this).y()); }
double Form::Width() const { return PixelsToTwipsX(outerGeometry(this).width()); }
double Form::Height() const { return PixelsToTwipsY(outerGeometry(this).height()); }
double Form::ScaleWidth() const { return PixelsToTwipsX(width()); }
double Form::ScaleHeight() const { return PixelsToTwipsY(height()); }

int Form::WindowState() const {
    const QWidget* w = sub_ ? static_cast<const QWidget*>(sub_.data()) : this;
    if (w->isMinimized()) return vbMinimized;
    if (w->isMaximized()) return vbMaximized;
    return vbNormal;
}

void Form::setWindowState(int state) {
    QWidget* w = sub_ ? static_cast<QWidget*>(sub_.data()) : this;
    switch (state) {
    case vbNormal: w->showNormal(); break;
    case vbMinimized: w->showMinimized(); break;
    case vbMaximized: w->showMaximized(); break;
    default: Raise(errInvalidProperty);
    }
}

void Form::Load() {
    if (loaded_) return;
    loaded_ = true;
    // A child gets its size before its Load runs, and is shown as soon as it has loaded.
    if (sub_ && sub_->layout()) sub_->layout()->activate();
    for (Control* c : Controls) c->formLoaded();
    Form_Load();
    if (sub_ && loaded_) sub_->show();
}

void Form::Show(int modal, QWidget* owner) {
    Load();
    if (!loaded_) return;  // unloaded by its own Load
    if (sub_) {
        sub_->show();
        mdiParent_->area_->setActiveSubWindow(sub_);
        setFocus();
        return;
    }
    if (owner && parentWidget() != owner) setParent(owner, windowFlags());
    if (modal == vbModal) setWindowModality(Qt::ApplicationModal);
    show();
    // Each showing starts with the focus on the first control of the tab order.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) && w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            break;
        }
    // Placed once shown, when the frame's size is known.
    const QPoint half((frameGeometry().width() - 1) / 2, (frameGeometry().height() - 1) / 2);
    if (CenterOnOwner && owner)
        move(owner->frameGeometry().center() - half);
    else if (CenterOnScreen)
        move(screenArea().center() - half);
    if (modal != vbModal) return;
    QEventLoop loop;
    modalLoop_ = &loop;
    loop.exec();
    modalLoop_ = nullptr;
}

void Form::Unload() {
    if (!loaded_) return;
    unloadMode_ = vbFormCode;
    if (sub_)
        sub_->close();
    else
        close();
    unloadMode_ = vbFormControlMenu;
}

void Form::closeEvent(QCloseEvent* e) {
    if (loaded_) {
        int cancel = 0;
        RunHandler([&] { Form_QueryUnload(cancel, unloadMode_); });
        if (cancel) {
            e->ignore();
            return;
        }
        loaded_ = false;
        for (Control* c : Controls) c->formUnloaded();
        RunHandler([this] { Form_Unload(); });
    }
    if (modalLoop_) modalLoop_->quit();
    e->accept();
}

void Form::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (loaded_) RunHandler([this] { Form_Resize(); });
}

void Form::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && CancelButton) {
        CancelButton->click();
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        if (auto* focused = qobject_cast<QPushButton*>(focusWidget())) {
            focused->click();
            return;
        }
        if (DefaultButton) {
            DefaultButton->click();
            return;
        }
    }
    QWidget::keyPressEvent(e);
}

// ---------------------------------------------------------------- MDIForm

MDIForm::MDIForm() : area_(new QMdiArea(this)) {
    setCentralWidget(area_);
    area_->setBackground(QApplication::palette().brush(QPalette::Dark));
}

MDIForm::~MDIForm() {
    // Children go while the window's controls still exist.
    for (QMdiSubWindow* sub : area_->subWindowList()) delete sub;
}

QString MDIForm::Caption() const { return windowTitle(); }
void MDIForm::setCaption(const QString& text) { setWindowTitle(text); }

double MDIForm::Left() const { return PixelsToTwipsX(frameGeometry().x()); }
double MDIForm::Top() const { return PixelsToTwipsY(frameGeometry().y()); }
double MDIForm::Width() const { return PixelsToTwipsX(frameGeometry().width()); }
double MDIForm::Height() const { return PixelsToTwipsY(frameGeometry().height()); }

// Left, top, width and height are those of the outer frame; the frame's
// margins are known only once the window is shown, so Show places it again.
void MDIForm::placeOuter(const QRect& outer) {
    const QRect f = frameGeometry(), g = geometry();
    const QMargins frame(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    const QRect inner = outer.marginsRemoved(frame);
    move(outer.topLeft());
    resize(std::max(0, inner.width()), std::max(0, inner.height()));
    outer_ = outer;
}

void MDIForm::setLeft(double twips) {
    QRect o = frameGeometry();
    o.moveLeft(TwipsToPixelsX(twips));
    placeOuter(o);
}

void MDIForm::setTop(double twips) {
    QRect o = frameGeometry();
    o.moveTop(TwipsToPixelsY(twips));
    placeOuter(o);
}

void MDIForm::setWidth(double twips) {
    if (twips < 0) Raise(errInvalidProperty);
    QRect o = frameGeometry();
    o.setWidth(TwipsToPixelsX(twips));
    placeOuter(o);
}

void MDIForm::setHeight(double twips) {
    if (twips < 0) Raise(errInvalidProperty);
    QRect o = frameGeometry();
    o.setHeight(TwipsToPixelsY(twips));
    placeOuter(o);
}

double MDIForm::ScaleWidth() const { return PixelsToTwipsX(area_->width()); }
double MDIForm::ScaleHeight() const { return PixelsToTwipsY(area_->height()); }

int MDIForm::WindowState() const {
    if (isMinimized()) return vbMinimized;
    if (isMaximized()) return vbMaximized;
    return vbNormal;
}

void MDIForm::setWindowState(int state) {
    switch (state) {
    case vbNormal: showNormal(); break;
    case vbMinimized: showMinimized(); break;
    case vbMaximized: showMaximized(); break;
    default: Raise(errInvalidProperty);
    }
}

Form* MDIForm::ActiveForm() const {
    // The current child stays current while the application is not active.
    QMdiSubWindow* sub = area_->currentSubWindow();
    return sub ? qobject_cast<Form*>(sub->widget()) : nullptr;
}

std::vector<Form*> MDIForm::Children() const {
    std::vector<Form*> out;
    for (QMdiSubWindow* sub : area_->subWindowList(QMdiArea::CreationOrder))
        if (auto* f = qobject_cast<Form*>(sub->widget()); f && sub->isVisible()) out.push_back(f);
    return out;
}

void MDIForm::Arrange(int code) {
    switch (code) {
    case vbCascade: area_->cascadeSubWindows(); return;
    case vbTileHorizontal:
    case vbTileVertical: {
        std::vector<QMdiSubWindow*> windows;
        for (QMdiSubWindow* sub : area_->subWindowList(QMdiArea::StackingOrder))
            if (sub->isVisible() && !sub->isMinimized()) windows.push_back(sub);
        // The active window comes first, the others in stacking order.
        std::reverse(windows.begin(), windows.end());
        if (windows.empty()) return;
        const int n = static_cast<int>(windows.size());
        const QRect r = area_->viewport()->rect();
        for (int i = 0; i < n; ++i) {
            if (windows[i]->isMaximized()) windows[i]->showNormal();
            if (code == vbTileHorizontal) {  // one above another
                const int y0 = r.height() * i / n, y1 = r.height() * (i + 1) / n;
                windows[i]->setGeometry(0, y0, r.width(), y1 - y0);
            } else {  // side by side
                const int x0 = r.width() * i / n, x1 = r.width() * (i + 1) / n;
                windows[i]->setGeometry(x0, 0, x1 - x0, r.height());
            }
        }
        return;
    }
    case vbArrangeIcons: {
        // Minimized windows in a row along the bottom edge, left to right.
        int x = 0;
        const QRect r = area_->viewport()->rect();
        for (QMdiSubWindow* sub : area_->subWindowList(QMdiArea::CreationOrder)) {
            if (!sub->isVisible() || !sub->isMinimized()) continue;
            const QSize s = sub->size();
            if (x > 0 && x + s.width() > r.width()) x = 0;
            sub->move(x, r.height() - s.height());
            x += s.width();
        }
        return;
    }
    default: Raise(errInvalidCall);
    }
}

void MDIForm::Load() {
    if (loaded_) return;
    loaded_ = true;
    for (Control* c : Controls) c->formLoaded();
    RunHandler([this] { Form_Load(); });
}

void MDIForm::Show() {
    Load();
    const bool placed = !outer_.isNull();
    show();
    if (placed && frameGeometry() != outer_) placeOuter(outer_);
}

void MDIForm::Unload() { close(); }

void MDIForm::closeEvent(QCloseEvent* e) {
    if (loaded_) {
        // Child windows close first, one by one; one that stays open keeps the
        // main window open too, and nothing of its Unload runs.
        for (QPointer<QMdiSubWindow> sub : area_->subWindowList()) {
            if (!sub) continue;
            QPointer<Form> child = qobject_cast<Form*>(sub->widget());
            if (child) child->unloadMode_ = vbFormMDIForm;
            const bool closed = sub->close();
            if (child) child->unloadMode_ = vbFormControlMenu;
            if (!closed) {
                e->ignore();
                return;
            }
        }
        loaded_ = false;
        for (Control* c : Controls) c->formUnloaded();
        RunHandler([this] { Form_Unload(); });
    }
    e->accept();
}

void MDIForm::routeShortcutsToMenus(QWidget* w) { w->installEventFilter(this); }

namespace {
bool menuHasShortcut(const QList<QAction*>& actions, const QKeySequence& keys) {
    for (QAction* a : actions) {
        if (a->menu() && menuHasShortcut(a->menu()->actions(), keys)) return true;
        if (!a->shortcut().isEmpty() && a->shortcut() == keys && a->isEnabled()) return true;
    }
    return false;
}
}  // namespace

bool MDIForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        auto* ke = static_cast<QKeyEvent*>(event);
        const QKeySequence keys(ke->keyCombination());
        // Left unaccepted, the key goes to the menu item's shortcut.
        if (menuHasShortcut(menuBar()->actions(), keys)) return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- Menu

Menu::Menu(Window* owner, const QString& name, const QString& caption, Menu* parent)
    : Control(owner, name, QStringLiteral("Menu")), caption_(caption) {
    if (!parent) {
        auto* main = qobject_cast<QMainWindow*>(owner->widget());
        menu_ = main->menuBar()->addMenu(caption);
        action_ = menu_->menuAction();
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
    action_->setSeparator(text == QLatin1String("-") && !menu_);
    action_->setText(text);
}

bool Menu::Visible() const { return action_->isVisible(); }
void Menu::setVisible(bool visible) { action_->setVisible(visible); }

bool Menu::Checked() const { return checked_; }

void Menu::setChecked(bool checked) {
    checked_ = checked;
    action_->setCheckable(true);
    action_->setChecked(checked);
}

bool Menu::Enabled() const { return action_->isEnabled(); }
void Menu::setEnabled(bool enabled) { action_->setEnabled(enabled); }
void Menu::setShortcut(const QKeySequence& keys) { action_->setShortcut(keys); }
void Menu::setWindowList(bool on) { windowList_ = on; }

void Menu::fillWindowList() {
    for (QAction* a : listed_) {
        menu_->removeAction(a);
        a->deleteLater();
    }
    listed_.clear();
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
        title.replace(QLatin1Char('&'), QLatin1String("&&"));
        QAction* a = menu_->addAction(n < 10 ? QStringLiteral("&%1 %2").arg(n).arg(title)
                                             : QStringLiteral("%1 %2").arg(n).arg(title));
        a->setCheckable(true);
        a->setChecked(f == active);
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
    if (index1 < 1 || index1 > Count()) Raise(errInvalidCall);
    QPixmap pm = images_[index1 - 1].second;
    if (pm.isNull()) return QIcon();
    pm.setMask(pm.createMaskFromColor(MaskColor, Qt::MaskInColor));
    return QIcon(pm);
}

// ---------------------------------------------------------------- Toolbar

void Button::setValue(int value) {
    value_ = value ? tbrPressed : tbrUnpressed;
    if (action_) action_->setChecked(value_ == tbrPressed);
    // Pressing a member of a group releases the others.
    if (style_ == tbrButtonGroup && value_ == tbrPressed && bar_)
        for (auto& other : bar_->buttons_)
            if (other.get() != this && other->style_ == tbrButtonGroup) other->setValue(tbrUnpressed);
}

void Button::setToolTipText(const QString& text) {
    tip_ = text;
    if (action_ && style_ != tbrSeparator) action_->setToolTip(text);
}

Toolbar::Toolbar(Window* owner, const QString& name, QMainWindow* window, ImageList* images)
    : Control(owner, name, QStringLiteral("Toolbar")), bar_(new QToolBar(window)), images_(images) {
    bar_->setObjectName(name);
    bar_->setMovable(false);
    bar_->setFloatable(false);
    bar_->setIconSize(QSize(16, 16));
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
        b->action_->setCheckable(true);
        if (image > 0 && images_) b->action_->setIcon(images_->Image(image));
        bar_->addAction(b->action_);
        Button* raw = b.get();
        QObject::connect(b->action_, &QAction::triggered, b->action_, [this, raw] { clicked(*raw); });
    }
    b->setToolTipText(toolTip);
    buttons_.push_back(std::move(b));
    return *buttons_.back();
}

void Toolbar::clicked(Button& b) {
    if (b.style_ == tbrButtonGroup)
        b.setValue(tbrPressed);
    else  // a push button does not stay pressed; it shows its Value
        b.action_->setChecked(b.value_ == tbrPressed);
    if (ButtonClick) RunHandler([this, &b] { ButtonClick(b); });
}

Button& Toolbar::Buttons(const QString& key) {
    for (auto& b : buttons_)
        if (b->key_ == key && !key.isEmpty()) return *b;
    Raise(35601, QStringLiteral("Element not found"));
}

Button& Toolbar::Buttons(int index1) {
    if (index1 < 1 || index1 > ButtonCount()) Raise(35600, QStringLiteral("Index out of bounds"));
    return *buttons_[index1 - 1];
}

bool Toolbar::Visible() const { return !bar_->isHidden(); }
void Toolbar::setVisible(bool visible) { bar_->setVisible(visible); }
void Toolbar::setFont(const QFont& font) { bar_->setFont(font); }

void Toolbar::setButtonSize(double widthTwips, double heightTwips) {
    const QSize s(TwipsToPixelsX(widthTwips), TwipsToPixelsY(heightTwips));
    for (auto& b : buttons_)
        if (b->style_ != tbrSeparator)
            if (QWidget* w = bar_->widgetForAction(b->action_)) w->setFixedSize(s);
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
    bar_->addWidget(text_, 1);
    bar_->addPermanentWidget(date_);
    bar_->addPermanentWidget(time_);
    window->setStatusBar(bar_);
    QObject::connect(clock_, &QTimer::timeout, bar_, [this] { tick(); });
    clock_->start(1000);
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
    switch (index1) {
    case 1: return text_->text();
    case 2: return date_->text();
    case 3: return time_->text();
    default: Raise(35600, QStringLiteral("Index out of bounds"));
    }
}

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

void Timer::formUnloaded() {
    running_ = false;
    apply();
}

void Timer::apply() {
    // A timer ticks while enabled, with a non-zero interval, on a loaded window.
    if (enabled_ && running_ && timer_->interval() > 0) {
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
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void Label::setColors(const QColor& fore, const QColor& back) {
    QPalette p = label_->palette();
    p.setColor(QPalette::WindowText, fore);
    p.setColor(QPalette::Window, back);
    label_->setPalette(p);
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
    if (!(v >= min_ && v <= max_)) Raise(errInvalidProperty);
    value_ = v;
    sync();
}

bool ProgressBar::Enabled() const { return bar_->isEnabled(); }
void ProgressBar::setEnabled(bool on) { bar_->setEnabled(on); }
void ProgressBar::Refresh() { bar_->repaint(); }

void ProgressBar::sync() {
    bar_->setValue(static_cast<int>(std::lround(1000.0 * (value_ - min_) / (max_ - min_))));
}

QFont DesignFont(const QString& family, double points, bool bold) {
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// ---------------------------------------------------------------- string table

QString LoadResString(int id) {
    static const QHash<int, QString> table = [] {
        QHash<int, QString> t;
        QFile f(QStringLiteral(":/strings.txt"));
        if (!f.open(QIODevice::ReadOnly)) return t;
        // One entry a line: the number, a tab, the text (kept exactly, blanks included).
        for (const QByteArray& raw : f.readAll().split('\n')) {
            const int tab = raw.indexOf('\t');
            if (tab <= 0) continue;
            bool ok = false;
            const int n = raw.left(tab).toInt(&ok);
            QByteArray text = raw.mid(tab + 1);
            if (text.endsWith('\r')) text.chop(1);
            if (ok) t.insert(n, QString::fromUtf8(text));
        }
        return t;
    }();
    const auto it = table.find(id);
    if (it == table.end()) Raise(errNoResource, QStringLiteral("Resource with identifier '%1' not found").arg(id));
    return *it;
}
