// Windows in the vocabulary the editor was designed in: a window lists its
// controls, each with a type name and the properties the editor reads and sets
// (Caption, Tag, ToolTipText, Font, ...); the MDI main window holds the child
// windows. The controls themselves are in menus.h and controls.h.
// Places and sizes are in twips.
#pragma once

#include <QFont>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <vector>

class QEventLoop;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;
class Window;

enum FormShow : int { vbModeless = 0, vbModal = 1 };
enum FormWindowState : int { vbNormal = 0, vbMinimized = 1, vbMaximized = 2 };
enum ArrangeCode : int { vbCascade = 0, vbTileHorizontal = 1, vbTileVertical = 2, vbArrangeIcons = 3 };
// Who closes a window, as its QueryUnload hears it: the user or the platform
// (close box, Ctrl+F4, the window manager), the program's own Unload, or the
// main window closing with its children.
enum QueryUnloadMode : int { vbFormControlMenu = 0, vbFormCode = 1, vbFormMDIForm = 4 };

// One control of a window's design. A property the control does not have
// raises error 438 (object doesn't support this property).
class Control {
public:
    Control(Window* owner, QString name, QString typeName);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const QString Name;
    const QString TypeName;
    QString Tag;

    virtual QString Caption() const;
    virtual void setCaption(const QString& text);
    virtual QString ToolTipText() const;
    virtual void setToolTipText(const QString& text);
    virtual void setFont(const QFont& font);
    virtual bool Visible() const;
    virtual void setVisible(bool visible);

    // The owning window has been loaded or unloaded (timers start and stop).
    virtual void formLoaded() {}
    virtual void formUnloaded() {}

protected:
    Window* owner_;
};

// What every window has, the main window and its children alike.
class Window {
public:
    virtual ~Window();
    QString Tag;
    std::vector<Control*> Controls;  // in design order, menu items included

    virtual QWidget* widget() = 0;
    virtual QString Caption() const = 0;
    virtual void setCaption(const QString& text) = 0;
    QFont Font() const;
    void setFont(const QFont& font);
};

// A window of its own, or a child window of an MDIForm.
class MDIForm;
class Form : public QWidget, public Window {
    Q_OBJECT
public:
    // A child of mdiParent when given, else a top-level window.
    explicit Form(MDIForm* mdiParent = nullptr);
    ~Form() override;

    QWidget* widget() override { return this; }
    QString Caption() const override;
    void setCaption(const QString& text) override;  // loads the window first

    // Design settings of a top-level window.
    void setBorderless(bool noTitleBar);        // no caption, control box or min/max buttons
    void setDialogFrame(bool on);               // a raised border drawn round a borderless window
    void setShowInTaskbar(bool on);
    void setFixedInnerSize(double widthTwips, double heightTwips);
    void setBackColor(const QColor& color);
    void setBackPicture(const QPixmap& picture);  // drawn unscaled from the top-left corner
    bool CenterOnScreen = false;
    bool CenterOnOwner = false;
    // Enter clicks the focused button, else the default one; Esc the cancel one.
    QPointer<QPushButton> DefaultButton;
    QPointer<QPushButton> CancelButton;

    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    double ScaleWidth() const;   // inner area
    double ScaleHeight() const;
    int WindowState() const;
    void setWindowState(int state);

    bool Loaded() const { return loaded_; }
    // Loads the window (Form_Load runs once) if it is not loaded yet.
    void Load();
    // Modeless, or modal: returns when the window has been unloaded.
    void Show(int modal = vbModeless, QWidget* owner = nullptr);
    // Closes the window; a modal Show returns.
    void Unload();

    MDIForm* MdiParent() const { return mdiParent_; }
    QMdiSubWindow* SubWindow() const;

protected:
    virtual void Form_Load() {}
    // Runs before a loaded window closes; setting Cancel keeps it open.
    virtual void Form_QueryUnload(int& Cancel, int UnloadMode) { (void)Cancel; (void)UnloadMode; }
    virtual void Form_Unload() {}
    virtual void Form_Resize() {}

    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    friend class MDIForm;
    MDIForm* mdiParent_;
    QPointer<QMdiSubWindow> sub_;
    bool loaded_ = false;
    int unloadMode_ = vbFormControlMenu;
    QEventLoop* modalLoop_ = nullptr;
    QPixmap backPicture_;
    bool dialogFrame_ = false;
};

// The multiple-document main window: menus, a toolbar and a status bar around
// an area holding the child windows.
class MDIForm : public QMainWindow, public Window {
    Q_OBJECT
public:
    MDIForm();
    ~MDIForm() override;

    QWidget* widget() override { return this; }
    QString Caption() const override;
    void setCaption(const QString& text) override;

    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    void setLeft(double twips);
    void setTop(double twips);
    void setWidth(double twips);
    void setHeight(double twips);
    double ScaleWidth() const;   // the area of the child windows
    double ScaleHeight() const;
    int WindowState() const;
    void setWindowState(int state);

    // The active child window, or null; asked afresh at every call.
    Form* ActiveForm() const;
    std::vector<Form*> Children() const;
    void Arrange(int code);

    void Load();
    void Show();
    void Unload();

    QMdiArea* mdiArea() const { return area_; }
    // Where a new child window goes: the size it gets, cascaded from the last one.
    QRect NewChildPlace(const QMdiSubWindow* newcomer) const;
    // Menu shortcuts win over a child control's own handling of the same keys.
    void routeShortcutsToMenus(QWidget* w);

protected:
    virtual void Form_Load() {}
    virtual void Form_Unload() {}
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class Form;
    QRect childArea() const;
    QSize childSize() const;
    int cascadeStep() const;
    int arrangeIcons();  // the height the rows of icons take
    QRect outerBase() const;
    void place();
    void placeOuter(const QRect& outer);
    QMdiArea* area_;
    QRect wanted_;          // the outer rectangle asked for by the setters
    bool placing_ = false;  // asked for, the frame not yet known
    QEventLoop* exposeLoop_ = nullptr;
    bool loaded_ = false;
};

// Where a window whose outer rectangle is asked to be `outer` goes inside
// `area`, returned as its inner rectangle, `frame` (the window manager's
// margins, none while unknown) taken off. A rectangle that fits is kept; one
// larger than the area is reduced to it, and one reaching past an edge is moved
// so that all of it lies inside. An empty area takes everything as asked.
QRect PlaceInside(const QRect& outer, const QRect& area, const QMargins& frame = QMargins());

// A font as a window's design names it; a family the machine lacks is matched
// to the nearest one it has.
QFont DesignFont(const QString& family, double points, bool bold);

// The program's string table; raises error 326 for a number it lacks.
QString LoadResString(int id);
