// The about box and System Info.
#include "editor_fixture.h"

#include "Registry.h"
#include "frmAbout.h"
#include "runtime.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Compared letter for letter with the recorded boxes. If the form's wording changes and this text
// doesn't, the tests that expect no message pass without checking anything.
const char* const kUnavailable = "System Information Is Unavailable At This Time";

// Gives each test its own registry file and program directory. A test writes the values, runs
// System Info, then judges by two traces: the marker file a started program leaves and the message
// boxes the base fixture recorded. Since gtest builds a new fixture for each test, no marker or
// registry text carries over from the one before.
class AboutTest : public EditorTest {
protected:
    QTemporaryDir place;  // registry file, programs, markers

    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_TRUE(place.isValid());
        // Only the name is set here. Until a test calls writeRegistry, there is no file at that
        // path.
        qputenv("QUINDLE_REGISTRY", path("registry.ini").toUtf8());
    }
    void TearDown() override {
        // The environment belongs to the whole process, so a variable left set would point later
        // tests at a directory that goes away with this fixture.
        qunsetenv("QUINDLE_REGISTRY");
        EditorTest::TearDown();
    }
    QString path(const QString& name) const { return place.filePath(name); }

    // Replaces the whole file, so a second call drops the earlier values. The QFile closes as the
    // method returns, so the text is on disk before the form reads it.
    void writeRegistry(const QString& text) {
        QFile f(path("registry.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    // A program that leaves a marker file when it runs.
    QString program(const QString& dir, const QString& name) {
        QDir().mkpath(dir);
        const QString p = dir + '/' + name;
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The single quotes keep a marker path with blanks in one piece. All programs touch the
        // same marker, so it tells that one of them ran, not which.
        f.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(path("ran")).toUtf8());
        // Closing flushes the script and must come before it is run: Linux refuses to execute a
        // file that is still open for writing.
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return p;
    }
    // The program runs as a process of its own and may write its marker after StartSysInfo has
    // returned. This polls up to 500 times at 10 ms, about 5 seconds, and stops as soon as the
    // marker is there.
    bool ran() {
        for (int i = 0; i < 500 && !QFile::exists(path("ran")); ++i) QTest::qWait(10);
        return QFile::exists(path("ran"));
    }
    // Counts over the whole test without a reset, so a test with two steps expects the running
    // total. A box with the right text but another style or title is not counted.
    int unavailableMessages() const {
        int n = 0;
        for (const DialogRequest& r : MessageBoxes())
            if (r.text == QLatin1String(kUnavailable) && r.style == vbOKOnly && r.title == "Quindle") ++n;
        return n;
    }
};

}  // namespace

TEST_F(AboutTest, DesignTexts) {
    frmAbout about;
    EXPECT_EQ(about.Caption(), QStringLiteral("Quindle"));
    EXPECT_EQ(about.lblTitle->Caption(), QStringLiteral("Quindle"));
    EXPECT_EQ(about.lblVersion->Caption(), QStringLiteral("Version 1.0"));
    EXPECT_EQ(about.lblDescription->Caption(),
              QStringLiteral("Quindle is  useful for Encrypting and Decrypting important text documents using "
                             "standard encryption techniques."));
    EXPECT_EQ(about.lblDisclaimer->Caption(),
              QStringLiteral("Warning: All the encryption techniques follows Data Encryption Standard(DES)."));
    EXPECT_EQ(about.cmdOK->Caption(), QStringLiteral("OK"));
    EXPECT_EQ(about.cmdSysInfo->Caption(), QStringLiteral("&System Info..."));
    EXPECT_TRUE(about.lblDescription->label()->wordWrap());
    EXPECT_FALSE(about.lblDisclaimer->label()->font().bold());
    EXPECT_TRUE(about.lblVersion->label()->font().bold());
    // Sizes are given in twips, 1440 to the inch. At 96 dpi that is 15 to a pixel, so 6060 by 4365
    // twips make 404 by 291 pixels.
    EXPECT_EQ(about.size(), QSize(TwipsToPixelsX(6060), TwipsToPixelsY(4365)));
    EXPECT_EQ(about.lblTitle->label()->font().pointSizeF(), 15.75);
    EXPECT_TRUE(about.lblTitle->label()->font().bold());
    EXPECT_EQ(about.lblTitle->label()->pos(), QPoint(TwipsToPixelsX(1680), TwipsToPixelsY(360)));
    EXPECT_EQ(about.cmdOK->button()->geometry(),
              QRect(TwipsToPixelsX(4125), TwipsToPixelsY(3345), TwipsToPixelsX(1467), TwipsToPixelsY(345)));
    // OK is both the default and the cancel button, which is what lets Enter and Esc close the box
    // in the next test.
    EXPECT_EQ(about.DefaultButton, about.cmdOK->button());
    EXPECT_EQ(about.CancelButton, about.cmdOK->button());
    EXPECT_EQ(about.cmdOK->button()->nextInFocusChain(), about.cmdSysInfo->button());
    EXPECT_EQ(about.Picture1->widget()->pixmap().size(), QSize(86, 185));
    // The indexes of Label2 have gaps, and an unused one holds a null pointer. Check an element
    // before using it, as the next assertion does for index 3.
    EXPECT_EQ(about.Label2[1], nullptr);
    ASSERT_NE(about.Label2[3], nullptr);
    EXPECT_EQ(about.Label2[3]->label()->palette().color(QPalette::WindowText), QColor(0, 0, 255));
}

TEST_F(AboutTest, OkEscAndEnterCloseAndTheNextShowingIsTheSame) {
    Start();
    struct Seen { bool visible = false; bool okFocused = false; bool centred = false; };
    std::vector<Seen> seen;
    // Each showing is closed by one way: the OK button, Esc, Enter.
    const std::vector<std::function<void(frmAbout*)>> ways = {
        [](frmAbout* a) { a->cmdOK->button()->click(); },
        [](frmAbout* a) { QTest::keyClick(a, Qt::Key_Escape); },
        [](frmAbout* a) { QTest::keyClick(a, Qt::Key_Return); },
    };
    for (const auto& way : ways) {
        // The timer must be set before the menu is triggered, because the trigger returns only
        // after the box has closed. The callback runs inside that wait, looks at the box and then
        // closes it.
        QTimer::singleShot(50, [&, way] {
            frmAbout* a = main->AboutBox;
            Seen s;
            s.visible = a && a->isVisible();
            s.okFocused = a && a->focusWidget() == a->cmdOK->button();
            // Allows one pixel of rounding in each direction, 1 + 1 = 2, where the sizes of the
            // two windows don't halve evenly.
            s.centred = a && (a->frameGeometry().center() - main->frameGeometry().center()).manhattanLength() <= 2;
            seen.push_back(s);
            if (a) way(a);
            else QApplication::exit();
        });
        main->mnuHelpAbout->action()->trigger();
    }
    ASSERT_EQ(seen.size(), 3u);
    for (const Seen& s : seen) {
        EXPECT_TRUE(s.visible);
        EXPECT_TRUE(s.okFocused);
        EXPECT_TRUE(s.centred);
    }
    // Closing hides the form but keeps the object, so the same box serves the next showing and its
    // focus has to be put back on OK.
    EXPECT_FALSE(main->AboutBox->isVisible());

    // The focus left on System Info does not carry over: Enter closes the next showing.
    bool closed = false;
    QTimer::singleShot(50, [&] {
        main->AboutBox->cmdSysInfo->button()->setFocus();
        QTest::keyClick(main->AboutBox, Qt::Key_Escape);
    });
    main->mnuHelpAbout_Click();
    QTimer::singleShot(50, [&] {
        // Holds the focus check only. That Enter closed the box shows in the second
        // mnuHelpAbout_Click returning at all.
        closed = main->AboutBox->focusWidget() == main->AboutBox->cmdOK->button();
        QTest::keyClick(main->AboutBox, Qt::Key_Return);
    });
    main->mnuHelpAbout_Click();
    EXPECT_TRUE(closed);
    EXPECT_EQ(unavailableMessages(), 0);
}

// The first value is the full path of a program. The second names a directory that doesn't exist,
// so the marker can only come from the first.
TEST_F(AboutTest, FirstValueStartsTheProgramItNames) {
    const QString p = program(path("bin"), "sysinfo");
    program(path("other"), "MSINFO32.EXE");
    // The second value is there too; the first one wins.
    writeRegistry(QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n\"PATH\"=sz:%1\n"
                                 "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools Location]\n\"MSINFO\"=sz:%2\n")
                      .arg(p, path("missing")));
    frmAbout about;
    about.StartSysInfo();
    EXPECT_TRUE(ran());
    EXPECT_EQ(unavailableMessages(), 0);
}

TEST_F(AboutTest, FirstValueNamingNoProgramGivesTheMessage) {
    writeRegistry(QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n\"PATH\"=sz:%1\n")
                      .arg(path("missing/sysinfo")));
    frmAbout about;
    about.StartSysInfo();
    EXPECT_EQ(unavailableMessages(), 1);
}

TEST_F(AboutTest, SecondValueNamesTheDirectoryOfMsinfo32) {
    // The value holds the directory alone and the form adds the file name, so the upper case here
    // matters on a case-sensitive file system.
    program(path("Shared tools"), "MSINFO32.EXE");  // a blank in the directory's name
    writeRegistry(QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools Location]\n\"MSINFO\"=sz:%1\n")
                      .arg(path("Shared tools")));
    frmAbout about;
    about.StartSysInfo();
    EXPECT_TRUE(ran());
    EXPECT_EQ(unavailableMessages(), 0);

    writeRegistry(QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools Location]\n\"MSINFO\"=sz:%1\n")
                      .arg(path("elsewhere")));
    // The same form sees the new text, so the registry is read again at each call. The marker of
    // the first half still exists, so only the message count can tell the outcome here.
    about.StartSysInfo();
    EXPECT_EQ(unavailableMessages(), 1);
}

TEST_F(AboutTest, NeitherValueGivesTheMessageEachTime) {
    writeRegistry(QString());
    frmAbout about;
    about.cmdSysInfo->button()->click();
    about.cmdSysInfo->button()->click();
    EXPECT_EQ(unavailableMessages(), 2);
}

TEST_F(AboutTest, ValueOfAnotherTypeGivesAnEmptyCommandAndTheMessage) {
    writeRegistry(QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n\"PATH\"=hex:41,42,00\n"));
    frmAbout about;
    HKEY root = HKEY_LOCAL_MACHINE;
    QString key = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"), name = QStringLiteral("PATH");
    // A starting text that isn't empty tells a value left alone from one that was cleared. For a
    // type it doesn't convert, GetKeyValue reports success and leaves the value as it was.
    QString value = QStringLiteral("kept");
    EXPECT_TRUE(about.GetKeyValue(root, key, name, value));
    EXPECT_EQ(value, QStringLiteral("kept"));
    about.StartSysInfo();
    EXPECT_EQ(unavailableMessages(), 1);
}

// Numbers come back as unsigned decimal text: dword 00000100 gives 256, and 80000001 gives
// 2147483649, where a signed reading would be negative.
TEST_F(AboutTest, GetKeyValueReadsTextAndNumbers) {
    writeRegistry(QStringLiteral("[HKEY_LOCAL_MACHINE\\K]\n\"Text\"=sz:caf\u00e9\n\"Num\"=dword:00000100\n"
                                 "\"High\"=dword:80000001\n\"Full\"=sz:%1\n\"Packed\"=hex(1):%2\n")
                      .arg(QString(1023, QLatin1Char('y')), QStringList(1024, QStringLiteral("41")).join(',')));
    frmAbout about;
    HKEY root = HKEY_LOCAL_MACHINE;
    QString key = QStringLiteral("K");
    struct Row { const char* name; bool ok; QString value; };
    const Row rows[] = {
        {"Text", true, QStringLiteral("caf\u00e9")},
        {"Num", true, QStringLiteral("256")},
        {"High", true, QStringLiteral("2147483649")},
        {"Full", true, QString(1023, QLatin1Char('y'))},  // 1023 characters and the closing zero fill the buffer
        {"Missing", false, QString()},
    };
    for (const Row& r : rows) {
        // Each row starts from "before", so the empty result for "Missing" proves that a failed
        // lookup clears the value.
        QString name = QString::fromLatin1(r.name), value = QStringLiteral("before");
        EXPECT_EQ(about.GetKeyValue(root, key, name, value), r.ok) << r.name;
        EXPECT_EQ(value, r.value) << r.name;
    }
    QString missingKey = QStringLiteral("No\\Such"), name = QStringLiteral("Text"), value = QStringLiteral("before");
    // A missing key behaves like a missing value under an existing key: false, and the text is
    // cleared.
    EXPECT_FALSE(about.GetKeyValue(root, missingKey, name, value));
    EXPECT_EQ(value, QString());
    // 1024 bytes with no zero among them: an error, not a result.
    name = QStringLiteral("Packed");
    EXPECT_THROW(about.GetKeyValue(root, key, name, value), RuntimeError);
}

// GetKeyValue throws for such a value, as the test above shows. StartSysInfo has to turn that
// error into the usual message, since an exception escaping from it would fail this test.
TEST_F(AboutTest, ValueFillingTheBufferWithoutZeroGivesTheMessage) {
    writeRegistry(QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n\"PATH\"=hex(1):%1\n")
                      .arg(QStringList(1024, QStringLiteral("41")).join(',')));
    frmAbout about;
    about.StartSysInfo();
    EXPECT_EQ(unavailableMessages(), 1);
}
