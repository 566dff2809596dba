/*
 * Tests SaveSetting and GetSetting against real ini files: stored text comes back unchanged, what
 * cannot be found comes back as the caller's default, and a save that cannot be done raises
 * RuntimeError. The fixture gives each test its own configuration directory through the
 * environment before the body runs and puts the old value back afterwards. A test can move the
 * location midway by calling point() again, since only SetUp records the value to restore.
 */
#include "Settings.h"
#include "runtime.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
const QString kApp = QStringLiteral("Quindle");
const QString kSection = QStringLiteral("Settings");

// Points XDG_CONFIG_HOME at a fresh directory for the test, so the user's own
// settings are never touched.
class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // Kept apart from old_ because qgetenv returns an empty array both for an unset variable
        // and for an empty one, and TearDown must tell the two apart.
        had_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        old_ = qgetenv("XDG_CONFIG_HOME");
        point(dir_.path());
    }
    void TearDown() override {
        if (had_)
            qputenv("XDG_CONFIG_HOME", old_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    static void point(const QString& path) { qputenv("XDG_CONFIG_HOME", QFile::encodeName(path)); }
    QString path(const QString& rel) const { return dir_.filePath(rel); }

    QTemporaryDir dir_;

private:
    bool had_ = false;
    QByteArray old_;
};

// Gives 0 when f raises nothing, so a save that was accepted shows up as 0 in the comparison.
// Exceptions of other types pass through to gtest.
int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const RuntimeError& e) {
        return e.Number;
    }
    return 0;
}
}  // namespace

TEST_F(SettingsStore, ValuesComeBackAsTheTextStored) {
    const char* values[] = {
        "1000", "-1000", "6500.5", "1,5",  // a decimal comma is not a list
        "a;b=c", " leading and trailing ", "@Variant(0)", "quote \" and \\ backslash",
        "Zürich – ü€", "", "line\nbreak",
    };
    int n = 0;
    for (const char* v : values) {
        const QString key = QStringLiteral("Key%1").arg(n++);
        SCOPED_TRACE(v);
        SaveSetting(kApp, kSection, key, QString::fromUtf8(v));
        // The default differs from each value in the list, the empty one included, so a lost value
        // cannot pass for a stored one. The keys run from Key0 to Key10 in one section.
        EXPECT_EQ(GetSetting(kApp, kSection, key, QStringLiteral("default")), QString::fromUtf8(v));
    }
    // A later save replaces the value.
    SaveSetting(kApp, kSection, QStringLiteral("Key0"), QStringLiteral("1440"));
    EXPECT_EQ(GetSetting(kApp, kSection, QStringLiteral("Key0"), QString()), QStringLiteral("1440"));
}

TEST_F(SettingsStore, MissingKeyGivesTheDefault) {
    EXPECT_EQ(GetSetting(kApp, kSection, QStringLiteral("MainLeft"), QStringLiteral("1000")), QStringLiteral("1000"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Quindle/Quindle.ini"))));  // reading creates nothing

    // With only MainTop=2000 stored, each lookup below differs from it in one part: the key, the
    // section, then the application. Ignoring that part would return 2000 instead of 1000, 7 or 8.
    SaveSetting(kApp, kSection, QStringLiteral("MainTop"), QStringLiteral("2000"));
    EXPECT_EQ(GetSetting(kApp, kSection, QStringLiteral("MainLeft"), QStringLiteral("1000")), QStringLiteral("1000"));
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("Other"), QStringLiteral("MainTop"), QStringLiteral("7")), QStringLiteral("7"));
    EXPECT_EQ(GetSetting(QStringLiteral("AnotherApp"), kSection, QStringLiteral("MainTop"), QStringLiteral("8")),
              QStringLiteral("8"));
}

TEST_F(SettingsStore, FileLivesUnderXdgConfigHomeAsAskedEachTime) {
    SaveSetting(kApp, kSection, QStringLiteral("MainWidth"), QStringLiteral("6500"));
    QFile ini(path(QStringLiteral("Quindle/Quindle.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(ini.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("[Settings]"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("MainWidth=6500"))) << text.toStdString();

    // Another configuration directory later in the same run is honoured too.
    QTemporaryDir second;
    ASSERT_TRUE(second.isValid());
    point(second.path());
    // A store still bound to the first directory would answer 6500 here.
    EXPECT_EQ(GetSetting(kApp, kSection, QStringLiteral("MainWidth"), QStringLiteral("none")), QStringLiteral("none"));
    SaveSetting(kApp, kSection, QStringLiteral("MainWidth"), QStringLiteral("1"));
    EXPECT_TRUE(QFile::exists(second.filePath(QStringLiteral("Quindle/Quindle.ini"))));
}

TEST_F(SettingsStore, UnwritableLocationRaises) {
    // A regular file where the configuration directory should be: no directory
    // can be made below it, whoever runs the test.
    QFile blocker(path(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    point(blocker.fileName());
    try {
        SaveSetting(kApp, kSection, QStringLiteral("MainLeft"), QStringLiteral("1000"));
        ADD_FAILURE() << "no error raised";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number, errPathFileAccess);
        EXPECT_TRUE(e.Description.contains(QStringLiteral("Quindle.ini"))) << e.Description.toStdString();
    }
    // Reading from the same blocked place raises nothing and falls back to the default.
    EXPECT_EQ(GetSetting(kApp, kSection, QStringLiteral("MainLeft"), QStringLiteral("1000")), QStringLiteral("1000"));
}

TEST_F(SettingsStore, UnusableNamesAreRefusedAndStayInside) {
    const QString k = QStringLiteral("K");
    EXPECT_EQ(errorOf([&] { SaveSetting(QString(), kSection, k, QStringLiteral("v")); }), errInvalidCall);
    EXPECT_EQ(errorOf([&] { SaveSetting(QStringLiteral(".."), kSection, k, QStringLiteral("v")); }), errInvalidCall);
    EXPECT_EQ(errorOf([&] { SaveSetting(kApp, QString(), k, QStringLiteral("v")); }), errInvalidCall);
    EXPECT_EQ(errorOf([&] { SaveSetting(kApp, kSection, QString(), QStringLiteral("v")); }), errInvalidCall);
    // Reads with an empty application or key give the default, where the matching saves above
    // raise.
    EXPECT_EQ(GetSetting(QString(), kSection, k, QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(GetSetting(kApp, kSection, QString(), QStringLiteral("d")), QStringLiteral("d"));

    // Separators in the application's name cannot lead out of the directory.
    SaveSetting(QStringLiteral("../escape"), kSection, k, QStringLiteral("v"));
    // The slash became an underscore and the dots stayed, so the name is one path component, used
    // for both directory and file. The read below must map the original name the same way to find
    // the value.
    EXPECT_TRUE(QFile::exists(path(QStringLiteral(".._escape/.._escape.ini"))));
    EXPECT_EQ(GetSetting(QStringLiteral("../escape"), kSection, k, QString()), QStringLiteral("v"));
}
