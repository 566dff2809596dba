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
#include <algorithm>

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
