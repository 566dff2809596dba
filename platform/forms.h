// Windows and the controls of their designs, in the vocabulary the editor was
// designed in: a window lists its controls, each with a type name and the
// properties the editor reads and sets (Caption, Tag, ToolTipText, Font, ...).
// Places and sizes are in twips.
#pragma once

#include <QFont>
#include <QKeySequence>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QEventLoop;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTimer;
class QToolBar;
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
    // Menu shortcuts win over a child control's own handling of the same keys.
    void routeShortcutsToMenus(QWidget* w);

protected:
    virtual void Form_Load() {}
    virtual void Form_Unload() {}
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class Form;
    void placeOuter(const QRect& outer);
    QMdiArea* area_;
    QRect outer_;
    bool loaded_ = false;
};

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

private:
    friend class Toolbar;
    Toolbar* bar_ = nullptr;
    QString key_, tip_;
    int style_ = tbrDefault;
    int value_ = tbrUnpressed;
    QAction* action_ = nullptr;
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
    bool autoSize_ = true;
};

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
    float min_ = 0, max_ = 100, value_ = 0;
};

// A font as a window's design names it; a family the machine lacks is matched
// to the nearest one it has.
QFont DesignFont(const QString& family, double points, bool bold);

// The program's string table; raises error 326 for a number it lacks.
QString LoadResString(int id);
