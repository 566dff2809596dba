/*
 * Gives Qt windows a load, show and unload life cycle, with places and sizes in twips. A child
 * form sits in a QMdiSubWindow, so its place, state and closing go through that wrapper; a
 * top-level form uses its own widget. Load tells the controls, then runs Form_Load; closing goes
 * through closeEvent, which can be cancelled by Form_QueryUnload before loaded_ is cleared and
 * Form_Unload runs. The main window closes its children before itself, cascades and tiles them,
 * and remembers the rectangle asked for until the window manager's frame is known. A string table
 * read from a resource is kept here too.
 */
#include "forms.h"

#include "runtime.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QKeyEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <algorithm>

// ---------------------------------------------------------------- Control

Control::Control(Window* owner, QString name, QString typeName)
    : Name(std::move(name)), TypeName(std::move(typeName)), owner_(owner) {
    // The window takes ownership here: ~Window deletes whatever is in Controls, so a control with
    // an owner must be created with new and deleted nowhere else. The order of creation becomes
    // the order of the list.
    if (owner_) owner_->Controls.push_back(this);
}

Control::~Control() = default;

// Raise does not come back, which is why these bodies return no value. A control type that lacks
// an override fails when the property is used, not when it is compiled.
QString Control::Caption() const { Raise(errNoSuchProperty); }
void Control::setCaption(const QString&) { Raise(errNoSuchProperty); }
QString Control::ToolTipText() const { Raise(errNoSuchProperty); }
void Control::setToolTipText(const QString&) { Raise(errNoSuchProperty); }
void Control::setFont(const QFont&) { Raise(errNoSuchProperty); }
bool Control::Visible() const { Raise(errNoSuchProperty); }
void Control::setVisible(bool) { Raise(errNoSuchProperty); }

// ---------------------------------------------------------------- Window

Window::~Window() {
    // Window is the second base of Form and MDIForm, so this runs before their QWidget part is
    // destroyed, while its child widgets still exist. The derived part is already gone: a
    // control's destructor must not call the owner's widget() or Caption().
    for (Control* c : Controls) delete c;
}

// The cast is needed only because widget() is not const; nothing is changed.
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
        // addSubWindow makes the form a child widget of the new wrapper, so deleting the wrapper
        // deletes the form. With WA_DeleteOnClose a closed child is gone for good; whoever keeps a
        // pointer to it needs a QPointer, as sub_ is.
        sub_ = mdiParent_->area_->addSubWindow(this);
        sub_->setAttribute(Qt::WA_DeleteOnClose);
        // The main window's layout is settled first because NewChildPlace measures the area. The
        // wrapper is passed along so that it is not taken for the window to cascade from.
        if (QLayout* l = mdiParent_->layout()) l->activate();
        sub_->setGeometry(mdiParent_->NewChildPlace(sub_));
        // Hidden until Load has run; Children and the cascade pass over hidden windows.
        sub_->hide();
    }
}

Form::~Form() = default;

QMdiSubWindow* Form::SubWindow() const { return sub_; }

QString Form::Caption() const { return windowTitle(); }

void Form::setCaption(const QString& text) {
    // Loading first lets the caption given here win over one set in Form_Load. Called from
    // Form_Load itself, Load returns at once because loaded_ is already set.
    Load();
    setWindowTitle(text);
}

void Form::setBorderless(bool noTitleBar) {
    // setWindowFlags replaces the whole set and hides a window that is showing. Call this before
    // Show, and before setShowInTaskbar, whose Tool flag it would drop.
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
    // A child widget does not paint its palette background by itself, and a form inside a
    // QMdiSubWindow is one.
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
    // Drawn after the picture, so the border stays on top of it. The shadow lines come last and
    // take the two corners they share with the light ones.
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
// For a child this is the wrapper's rectangle, in the coordinates of the child area; for a
// top-level form it is the frame on the screen. Left and Top differ in origin accordingly.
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
    // Minimized is tested first: a window minimized from the maximized state can carry both flags.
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
    // Set before the handlers run, so that Load called again from within Form_Load, by setCaption
    // or Show for instance, does nothing.
    loaded_ = true;
    // A child gets its size before its Load runs, and is shown as soon as it has loaded.
    if (sub_ && sub_->layout()) sub_->layout()->activate();
    // formLoaded must not add controls to this window: a push_back could move the vector this loop
    // walks.
    for (Control* c : Controls) c->formLoaded();
    Form_Load();
    // Form_Load may have called Unload, in which case closeEvent has cleared loaded_ and the
    // wrapper must stay hidden.
    if (sub_ && loaded_) sub_->show();
}

void Form::Show(int modal, QWidget* owner) {
    Load();
    if (!loaded_) return;  // unloaded by its own Load
    // A child is only shown and activated; modal and owner have no effect on it.
    if (sub_) {
        sub_->show();
        mdiParent_->area_->setActiveSubWindow(sub_);
        setFocus();
        return;
    }
    // The flags are passed again because setParent without them would turn the form into a plain
    // widget inside its owner.
    if (owner && parentWidget() != owner) setParent(owner, windowFlags());
    // Qt applies a change of modality only when the window is next shown, so this comes before
    // show().
    if (modal == vbModal) setWindowModality(Qt::ApplicationModal);
    show();
    // Each showing starts with the focus on the first control of the tab order.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) && w->isEnabled()) {
            // The focus chain is a ring, so the walk ends when it is back at the form; with no
            // suitable widget the focus is left alone. The tab reason makes a line edit select its
            // text.
            w->setFocus(Qt::TabFocusReason);
            break;
        }
    // Placed once shown, when the frame's size is known.
    const QPoint half((frameGeometry().width() - 1) / 2, (frameGeometry().height() - 1) / 2);
    // half uses size minus one because QRect::center() rounds the same way. On a 1024 by 768 area
    // the center is (511, 383); a 400 by 300 frame has half (199, 149) and goes to (312, 234),
    // leaving equal margins on opposite sides. Without an owner, CenterOnOwner falls through to
    // CenterOnScreen.
    if (CenterOnOwner && owner)
        move(owner->frameGeometry().center() - half);
    else if (CenterOnScreen)
        move(screenArea().center() - half);
    if (modal != vbModal) return;
    // The nested loop keeps events running while the caller waits; closeEvent ends it. It lives on
    // the stack, so modalLoop_ is reset as soon as exec returns.
    QEventLoop loop;
    modalLoop_ = &loop;
    loop.exec();
    modalLoop_ = nullptr;
}

void Form::Unload() {
    if (!loaded_) return;
    // Holds just for this close, so that Form_QueryUnload sees who asked, and is put back for a
    // later close by the user. Touching the member after close() works because delete-on-close is
    // deferred to the event loop.
    unloadMode_ = vbFormCode;
    if (sub_)
        sub_->close();
    else
        close();
    unloadMode_ = vbFormControlMenu;
}

void Form::closeEvent(QCloseEvent* e) {
    // Both ways of closing end up here, since a QMdiSubWindow closes its inner widget first. A
    // form that is not loaded closes without running a handler.
    if (loaded_) {
        int cancel = 0;
        RunHandler([&] { Form_QueryUnload(cancel, unloadMode_); });
        // Any nonzero value refuses. loaded_ is untouched, the controls hear nothing and a modal
        // Show goes on waiting.
        if (cancel) {
            e->ignore();
            return;
        }
        // Cleared before Form_Unload, so an Unload called from there returns at once instead of
        // closing again.
        loaded_ = false;
        for (Control* c : Controls) c->formUnloaded();
        RunHandler([this] { Form_Unload(); });
    }
    if (modalLoop_) modalLoop_->quit();
    e->accept();
}

void Form::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Keeps Form_Resize from running for a form that is not loaded, as after Form_Unload.
    if (loaded_) RunHandler([this] { Form_Resize(); });
}

void Form::keyPressEvent(QKeyEvent* e) {
    // Keys arrive here only when the focused widget has not used them. A button that was deleted
    // reads as null, and the key then goes on to QWidget.
    if (e->key() == Qt::Key_Escape && CancelButton) {
        CancelButton->click();
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        // A focused button goes before the default one, so Enter on Cancel does not press OK. The
        // key counts as used even if the button is disabled and click() does nothing.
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
// Unlike Form::setCaption, this does not load the window.
void MDIForm::setCaption(const QString& text) { setWindowTitle(text); }

double MDIForm::Left() const { return PixelsToTwipsX(frameGeometry().x()); }
double MDIForm::Top() const { return PixelsToTwipsY(frameGeometry().y()); }
double MDIForm::Width() const { return PixelsToTwipsX(frameGeometry().width()); }
double MDIForm::Height() const { return PixelsToTwipsY(frameGeometry().height()); }

// With an area of 1024 by 768 at the origin, a 400 by 300 rectangle at (1000, 700) moves to (624,
// 468). Margins of 4 left, right and bottom and 24 on top then give an inner rectangle of 392 by
// 272 at (628, 492).
QRect PlaceInside(const QRect& outer, const QRect& area, const QMargins& frame) {
    QRect r = outer;
    if (!area.isEmpty()) {
        // The size is cut before the position is clamped; a rectangle larger than the area would
        // give std::clamp an upper bound below its lower one, which it does not allow.
        r.setSize(r.size().boundedTo(area.size()));
        r.moveLeft(std::clamp(r.left(), area.left(), area.right() - r.width() + 1));
        r.moveTop(std::clamp(r.top(), area.top(), area.bottom() - r.height() + 1));
    }
    r = r.marginsRemoved(frame);
    // Margins larger than the rectangle would leave a negative size; it becomes zero.
    r.setSize(r.size().expandedTo(QSize(0, 0)));
    return r;
}

// Until the frame is known the setters build on what was asked, not on what
// the window shows.
QRect MDIForm::outerBase() const { return placing_ ? wanted_ : frameGeometry(); }

// Left, top, width and height are those of the outer frame, kept on the screen.
void MDIForm::place() {
    // The center decides which screen counts. A center on no screen falls back to the primary one,
    // and with no screen at all the empty area leaves the rectangle as asked.
    const QScreen* s = QGuiApplication::screenAt(wanted_.center());
    if (!s) s = QGuiApplication::primaryScreen();
    const QMargins frame = isVisible() && windowHandle() ? windowHandle()->frameMargins() : QMargins();
    setGeometry(PlaceInside(wanted_, s ? s->availableGeometry() : QRect(), frame));
}

// Until the window shows, the frame is not known: what is asked is kept and
// placed again once it is.
void MDIForm::placeOuter(const QRect& outer) {
    wanted_ = outer;
    // Once set, the flag stays until Show clears it. Setting Left and then Width before showing
    // therefore builds on wanted_, and the first value is not lost to clamping.
    placing_ = placing_ || !isVisible();
    place();
}

// The four setters work alike: take the current outer rectangle, change one value in pixels, place
// the result. Moving the left or top edge keeps the size.
void MDIForm::setLeft(double twips) {
    QRect o = outerBase();
    o.moveLeft(TwipsToPixelsX(twips));
    placeOuter(o);
}

void MDIForm::setTop(double twips) {
    QRect o = outerBase();
    o.moveTop(TwipsToPixelsY(twips));
    placeOuter(o);
}

void MDIForm::setWidth(double twips) {
    if (twips < 0) Raise(errInvalidProperty);
    QRect o = outerBase();
    o.setWidth(TwipsToPixelsX(twips));
    placeOuter(o);
}

void MDIForm::setHeight(double twips) {
    if (twips < 0) Raise(errInvalidProperty);
    QRect o = outerBase();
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
    // Hidden children, such as those not loaded yet, are left out; minimized ones count as visible
    // and stay in.
    for (QMdiSubWindow* sub : area_->subWindowList(QMdiArea::CreationOrder))
        if (auto* f = qobject_cast<Form*>(sub->widget()); f && sub->isVisible()) out.push_back(f);
    return out;
}

// The child windows' area; the viewport has its size only once the window shows.
QRect MDIForm::childArea() const { return QRect(QPoint(0, 0), area_->contentsRect().size()); }

// A new child gets three quarters of the area, never more than all of it.
QSize MDIForm::childSize() const {
    // An area of 800 by 600 gives 600 by 450. One of 240 by 160 would give 180 by 120, so the
    // minimum of 200 by 150 applies, and the area itself is the final limit.
    const QSize area = area_->size();
    return QSize(std::max(200, area.width() * 3 / 4), std::max(150, area.height() * 3 / 4))
        .boundedTo(childArea().size());
}

// Each cascaded window sits one title bar lower and as far to the right.
int MDIForm::cascadeStep() const {
    QStyle* st = area_->style();
    return st->pixelMetric(QStyle::PM_TitleBarHeight) + st->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
}

QRect MDIForm::NewChildPlace(const QMdiSubWindow* newcomer) const {
    const QRect area = childArea();
    QRect r(QPoint(0, 0), childSize());
    const QList<QMdiSubWindow*> subs = area_->subWindowList(QMdiArea::CreationOrder);
    // Searches from the newest child back to the first one in its normal state; with none, the
    // newcomer goes to the corner. In an 800 by 600 area with a step of 30, a 600 by 450 child
    // fits up to (150, 150); at (180, 180) it would reach below the area, so it starts again at
    // (0, 0).
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        const QMdiSubWindow* last = *it;
        if (last == newcomer || !last->isVisible() || last->isMinimized() || last->isMaximized()) continue;
        r.moveTopLeft(last->pos() + QPoint(cascadeStep(), cascadeStep()));
        if (!area.contains(r)) r.moveTopLeft(QPoint(0, 0));
        break;
    }
    return PlaceInside(r, area);
}

// Minimized windows in rows along the bottom edge, left to right; further rows
// go above the first.
int MDIForm::arrangeIcons() {
    // Returns zero without icons. In an area 500 wide, three icons of 200 by 30 make two rows: the
    // third would end at 600, so it starts a row above, and the result is 60.
    const QRect r = childArea();
    int x = 0, bottom = r.height(), rowHeight = 0;
    for (QMdiSubWindow* sub : area_->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isVisible() || !sub->isMinimized()) continue;
        const QSize s = sub->size();
        // The x > 0 test keeps an icon wider than the area from leaving an empty row before it.
        if (x > 0 && x + s.width() > r.width()) {
            x = 0;
            bottom -= rowHeight;
            rowHeight = 0;
        }
        sub->move(x, bottom - s.height());
        x += s.width();
        rowHeight = std::max(rowHeight, s.height());
    }
    return r.height() - bottom + rowHeight;
}

void MDIForm::Arrange(int code) {
    if (code < vbCascade || code > vbArrangeIcons) Raise(errInvalidCall);
    if (code == vbArrangeIcons) {
        arrangeIcons();
        return;
    }
    std::vector<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : area_->subWindowList(QMdiArea::StackingOrder))
        if (sub->isVisible() && !sub->isMinimized()) windows.push_back(sub);
    if (windows.empty()) return;
    // Restored first, so that the rectangles set below apply to windows in their normal state.
    for (QMdiSubWindow* w : windows)
        if (w->isMaximized()) w->showNormal();
    if (code == vbCascade) {
        // From the bottom of the stack up, so the active window ends in front.
        const QRect area = childArea();
        QRect r(QPoint(0, 0), childSize());
        for (QMdiSubWindow* w : windows) {
            if (!area.contains(r)) r.moveTopLeft(QPoint(0, 0));
            w->setGeometry(r);
            w->raise();
            r.translate(cascadeStep(), cascadeStep());
        }
        return;
    }
    // Tiles leave the icons of minimized windows uncovered.
    QRect r = childArea();
    // Besides measuring, arrangeIcons moves the icons to the bottom edge, so tiling rearranges
    // them as well.
    r.setHeight(r.height() - arrangeIcons());
    // The active window comes first, the others in stacking order.
    std::reverse(windows.begin(), windows.end());
    const int n = static_cast<int>(windows.size());
    for (int i = 0; i < n; ++i) {
        if (code == vbTileHorizontal) {  // one above another
            // Both edges come from the same formula, so neighbours meet without a gap and the
            // remainder is spread. A height of 100 for three windows gives the edges 0, 33, 66 and
            // 100.
            const int y0 = r.height() * i / n, y1 = r.height() * (i + 1) / n;
            windows[i]->setGeometry(0, y0, r.width(), y1 - y0);
        } else {  // side by side
            const int x0 = r.width() * i / n, x1 = r.width() * (i + 1) / n;
            windows[i]->setGeometry(x0, 0, x1 - x0, r.height());
        }
    }
}

void MDIForm::Load() {
    if (loaded_) return;
    loaded_ = true;
    for (Control* c : Controls) c->formLoaded();
    RunHandler([this] { Form_Load(); });
}

void MDIForm::Show() {
    // Loaded first, so that places set in Form_Load are known before the window appears.
    Load();
    show();
    if (!placing_) return;
    // A window manager adds its frame when it maps the window; the outer
    // rectangle is placed again once that is known.
    if (QWindow* w = windowHandle(); w && !w->isExposed()) {
        // Expose on the native window is the signal that it has been mapped; eventFilter then
        // quits this loop. Other events are handled meanwhile.
        QEventLoop loop;
        exposeLoop_ = &loop;
        w->installEventFilter(this);
        // The loop is the timer's context object, so a timeout still pending when the loop is
        // destroyed is dropped.
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);  // a manager that never maps it
        loop.exec();
        w->removeEventFilter(this);
        exposeLoop_ = nullptr;
    }
    // From here on the setters start from the real frame. This place() is the first to subtract
    // its margins.
    placing_ = false;
    place();
}

void MDIForm::Unload() { close(); }

void MDIForm::closeEvent(QCloseEvent* e) {
    if (loaded_) {
        // Child windows close first, one by one; one that stays open keeps the
        // main window open too, and nothing of its Unload runs.
        for (QPointer<QMdiSubWindow> sub : area_->subWindowList()) {
            // The list is a copy made beforehand, and a handler of one child may have closed
            // another; the guarded pointer is then null.
            if (!sub) continue;
            QPointer<Form> child = qobject_cast<Form*>(sub->widget());
            // Lets the child's Form_QueryUnload tell this close from one by the user. The child
            // may refuse, so the mode is put back if it still exists.
            if (child) child->unloadMode_ = vbFormMDIForm;
            const bool closed = sub->close();
            if (child) child->unloadMode_ = vbFormControlMenu;
            if (!closed) {
                e->ignore();
                return;
            }
        }
        // Reached only when no child has refused. By now the children's own Form_Unload handlers
        // have run, and the main window's comes last.
        loaded_ = false;
        for (Control* c : Controls) c->formUnloaded();
        RunHandler([this] { Form_Unload(); });
    }
    e->accept();
}

void MDIForm::routeShortcutsToMenus(QWidget* w) { w->installEventFilter(this); }

namespace {
// Goes down through submenus. A disabled item does not claim its keys, so the focused control may
// use them.
bool menuHasShortcut(const QList<QAction*>& actions, const QKeySequence& keys) {
    for (QAction* a : actions) {
        if (a->menu() && menuHasShortcut(a->menu()->actions(), keys)) return true;
        if (!a->shortcut().isEmpty() && a->shortcut() == keys && a->isEnabled()) return true;
    }
    return false;
}
}  // namespace

bool MDIForm::eventFilter(QObject* watched, QEvent* event) {
    if (exposeLoop_ && watched == windowHandle() && event->type() == QEvent::Expose) exposeLoop_->quit();
    // Qt sends this event before a key press to let the focused widget claim the key. Returning
    // true hides it from that widget, so an editor cannot keep for itself keys that a menu item
    // uses.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* ke = static_cast<QKeyEvent*>(event);
        const QKeySequence keys(ke->keyCombination());
        // Left unaccepted, the key goes to the menu item's shortcut.
        if (menuHasShortcut(menuBar()->actions(), keys)) return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

QFont DesignFont(const QString& family, double points, bool bold) {
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// ---------------------------------------------------------------- string table

QString LoadResString(int id) {
    // Read once, at the first call. If the resource cannot be opened the table stays empty, and
    // each lookup raises the error below.
    static const QHash<int, QString> table = [] {
        QHash<int, QString> t;
        QFile f(QStringLiteral(":/strings.txt"));
        if (!f.open(QIODevice::ReadOnly)) return t;
        // One entry a line: the number, a tab, the text (kept exactly, blanks included).
        for (const QByteArray& raw : f.readAll().split('\n')) {
            const int tab = raw.indexOf('\t');
            // Skips lines without a tab or with nothing before it. Only the first tab separates,
            // so later ones belong to the text.
            if (tab <= 0) continue;
            bool ok = false;
            const int n = raw.left(tab).toInt(&ok);
            QByteArray text = raw.mid(tab + 1);
            if (text.endsWith('\r')) text.chop(1);
            // A line whose number does not parse is dropped; of two lines with the same number the
            // later one wins.
            if (ok) t.insert(n, QString::fromUtf8(text));
        }
        return t;
    }();
    const auto it = table.find(id);
    if (it == table.end()) Raise(errNoResource, QStringLiteral("Resource with identifier '%1' not found").arg(id));
    return *it;
}
