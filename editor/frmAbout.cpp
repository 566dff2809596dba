/*
 * Builds the About window and, from its second button, starts the system information program. The
 * constructor lays out the fixed-size window in code and ties the two buttons to their handlers.
 * StartSysInfo looks for the program in two registry places, reading each through GetKeyValue, and
 * hands the path to Shell. Lookups that find nothing and runtime errors raised on the way lead to
 * the same message box.
 */
#include "frmAbout.h"

#include "Dir.h"
#include "Registry.h"
#include "Shell.h"
#include "cp1252.h"
#include "dialogs.h"
#include "runtime.h"

#include <QIcon>
#include <QPushButton>
#include <cstring>

frmAbout::frmAbout() {
    setCaption(QStringLiteral("Quindle"));
    setWindowIcon(QIcon(QStringLiteral(":/icon16.png")));
    setBorderless(false);
    setShowInTaskbar(false);
    setFixedInnerSize(6060, 4365);
    setBackColor(Qt::white);
    CenterOnOwner = true;

    const QColor black(0, 0, 0), white(255, 255, 255), blue(0, 0, 255), grey(0x80, 0x80, 0x80);
    const QFont sans = DesignFont(QStringLiteral("MS Sans Serif"), 8.25, true);

    Picture1 = new PictureBox(this, QStringLiteral("Picture1"), QPixmap(QStringLiteral(":/about.png")), 120, 120,
                              1335, 2775);
    lblTitle = new Label(this, QStringLiteral("lblTitle"), QStringLiteral("Quindle"), 1680, 360);
    // Tags such as this one are the string numbers ApplyResourceTexts looks up; the text given
    // above is what shows until such a lookup replaces it.
    lblTitle->Tag = QStringLiteral("1056");
    lblTitle->setFont(DesignFont(QStringLiteral("PanRoman"), 15.75, true));
    lblTitle->setColors(black, white);

    lblVersion = new Label(this, QStringLiteral("lblVersion"), QStringLiteral("Version 1.0"), 1680, 780);
    lblVersion->Tag = QStringLiteral("1057");
    lblVersion->setFont(sans);
    lblVersion->setSize(4095, 225);
    lblVersion->setColors(black, white);

    lblDescription = new Label(
        this, QStringLiteral("lblDescription"),
        QStringLiteral("Quindle is  useful for Encrypting and Decrypting important text documents using standard "
                       "encryption techniques."),
        1680, 1200);
    lblDescription->Tag = QStringLiteral("1058");
    lblDescription->setFont(sans);
    lblDescription->setSize(4095, 570);
    lblDescription->setWordWrap(true);
    lblDescription->setColors(black, white);

    // The index is both part of the control's name and its slot in Label2. There is no entry 1, so
    // the numbers must not be taken from the loop position.
    struct Credit { int index; const char* text; double left, top; };
    const Credit credits[3] = {
        {0, "By the Quindle team", 3240, 2520},
        {2, "Mail:", 2760, 2760},
        {3, "quindle@example.org", 3600, 2760},
    };
    for (const Credit& c : credits) {
        Label* l = new Label(this, QStringLiteral("Label2(%1)").arg(c.index), QString::fromLatin1(c.text), c.left,
                             c.top);
        l->setFont(sans);
        l->setColors(c.index == 3 ? blue : black, white);
        Label2[c.index] = l;
    }

    // An etched rule: a white line under a grey one.
    Line1[0] = new Line(this, QStringLiteral("Line1(0)"), 120, 3120, 5537, 2, white);
    Line1[1] = new Line(this, QStringLiteral("Line1(1)"), 120, 3120, 5552, 1, grey);

    lblDisclaimer = new Label(
        this, QStringLiteral("lblDisclaimer"),
        QStringLiteral("Warning: All the encryption techniques follows Data Encryption Standard(DES)."), 135, 3345);
    lblDisclaimer->Tag = QStringLiteral("1059");
    lblDisclaimer->setSize(3870, 825);
    lblDisclaimer->setWordWrap(true);
    lblDisclaimer->setColors(black, white);

    cmdOK = new CommandButton(this, QStringLiteral("cmdOK"), QStringLiteral("OK"), 4125, 3345, 1467, 345);
    cmdOK->Tag = QStringLiteral("1061");
    // OK is made both the default and the cancel button, so it serves for accepting and for
    // dismissing.
    cmdOK->setDefault(true);
    cmdOK->setCancel(true);
    cmdOK->Click = [this] { cmdOK_Click(); };
    cmdSysInfo = new CommandButton(this, QStringLiteral("cmdSysInfo"), QStringLiteral("&System Info..."), 4140, 3795,
                                   1452, 345);
    cmdSysInfo->Tag = QStringLiteral("1060");
    cmdSysInfo->Click = [this] { cmdSysInfo_Click(); };
    // Tab order and focus need real widgets, hence the inner button() of each control.
    setTabOrder(cmdOK->button(), cmdSysInfo->button());
    cmdOK->button()->setFocus();
}

void frmAbout::cmdOK_Click() { Unload(); }

void frmAbout::cmdSysInfo_Click() { StartSysInfo(); }

void frmAbout::StartSysInfo() {
    // Every failure on the way, one inside GetKeyValue included, ends in the one message.
    try {
        HKEY root = HKEY_LOCAL_MACHINE;
        QString SysInfoPath;
        QString key = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
        QString value = QStringLiteral("PATH");
        // This value is taken as the program's full path and run as it stands. If Shell raises an
        // error here, control goes to the catch and the second place is not tried.
        if (GetKeyValue(root, key, value, SysInfoPath)) {
            Shell(SysInfoPath, vbNormalFocus);
            return;
        }
        key = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
        value = QStringLiteral("MSINFO");
        // The second place gives only a folder, so the program's name is appended, and Dir must
        // find the file before it is started. If it is absent, control falls through to the
        // message.
        if (GetKeyValue(root, key, value, SysInfoPath)) {
            if (!Dir(SysInfoPath + QStringLiteral("\\MSINFO32.EXE")).isEmpty()) {
                SysInfoPath += QStringLiteral("\\MSINFO32.EXE");
                Shell(SysInfoPath, vbNormalFocus);
                return;
            }
        }
    } catch (const RuntimeError&) {
    }
    MsgBox(QStringLiteral("System Information Is Unavailable At This Time"), vbOKOnly);
}

// Reads one registry value as text into KeyVal. A key or value that cannot be read gives false and
// an empty KeyVal; a value without a zero byte raises an error instead.
bool frmAbout::GetKeyValue(std::intptr_t& KeyRoot, QString& KeyName, QString& SubKeyRef, QString& KeyVal) {
    HKEY hKey = 0;
    bool opened = false;
    // Shared exit for failed calls; opened tells it whether there is a handle to close.
    auto fail = [&] {
        KeyVal.clear();
        if (opened) RegCloseKey(hKey);
        return false;
    };
    if (RegOpenKeyExA(KeyRoot, ToCp1252(KeyName), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return fail();
    opened = true;
    // Zero-filled so that a value stored without its own terminator still ends at a zero byte,
    // provided it is shorter than the buffer.
    unsigned char buffer[1024] = {};
    // size goes in as the buffer's capacity; a longer value makes the query return an error, which
    // ends in fail().
    unsigned long size = sizeof buffer, type = 0;
    if (RegQueryValueExA(hKey, ToCp1252(SubKeyRef), nullptr, &type, buffer, &size) != ERROR_SUCCESS) return fail();
    const void* end = std::memchr(buffer, 0, sizeof buffer);
    if (!end) {
        // No closing zero byte in the whole buffer: no text to take.
        RegCloseKey(hKey);
        // Raise leaves without passing through fail(), so the key has to be closed before it.
        Raise(errInvalidCall);
    }
    // Only the bytes before the first zero are taken; anything after it is ignored.
    const QByteArray text(reinterpret_cast<const char*>(buffer), static_cast<const unsigned char*>(end) - buffer);
    if (type == REG_SZ) {
        KeyVal = FromCp1252(text);
    } else if (type == REG_DWORD) {
        // The number is stored lowest byte first: bytes 1, 2, 0, 0 give 1 + 2 * 256 = 513,
        // returned as the text "513".
        const quint32 n = quint32(buffer[0]) | quint32(buffer[1]) << 8 | quint32(buffer[2]) << 16 |
                          quint32(buffer[3]) << 24;
        KeyVal = QString::number(n);
    }
    RegCloseKey(hKey);
    return true;
}
