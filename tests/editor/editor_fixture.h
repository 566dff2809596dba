// A fresh main window per test, in a temporary start directory with its own
// settings, every dialog answered by the test's script and recorded.
#pragma once

#include "Module1.h"
#include "dialogs.h"
#include "frmDocument.h"
#include "frmMain.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <deque>
#include <vector>

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class EditorTest : public ::testing::Test {
protected:
    QTemporaryDir config;  // XDG_CONFIG_HOME
    QTemporaryDir start;   // the start directory
    std::vector<DialogRequest> asked;
    std::deque<DialogAnswer> script;  // answers in order; a default answer when empty
    frmMain* main = nullptr;
    QString savedCwd;

    void SetUp() override {
        ASSERT_TRUE(config.isValid());
        ASSERT_TRUE(start.isValid());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        savedCwd = QDir::currentPath();
        QDir::setCurrent(start.path());
        SetDialogAnswerer([this](const DialogRequest& r) {
            asked.push_back(r);
            if (script.empty()) return DialogAnswer{};
            DialogAnswer a = script.front();
            script.pop_front();
            return a;
        });
    }

    void TearDown() override {
        Close();
        SetDialogAnswerer({});
        QDir::setCurrent(savedCwd);
    }

    // The main window as Main makes it, without the splash.
    frmMain* Start() {
        MainForm = main = new frmMain;
        main->Load();
        main->Show();
        QApplication::processEvents();
        return main;
    }

    void Close() {
        if (!main) return;
        main->Unload();
        delete main;
        MainForm = main = nullptr;
    }

    // What was asked of one kind, in order.
    std::vector<DialogRequest> Asked(DialogRequest::Kind kind) const {
        std::vector<DialogRequest> out;
        for (const DialogRequest& r : asked)
            if (r.kind == kind) out.push_back(r);
        return out;
    }
    std::vector<DialogRequest> MessageBoxes() const { return Asked(DialogRequest::MessageBox); }

    // Answers for the script: a file dialog's name, a message box's button.
    static DialogAnswer file(const QString& name) {
        DialogAnswer a;
        a.fileName = name;
        return a;
    }
    static DialogAnswer button(int b) {
        DialogAnswer a;
        a.button = b;
        return a;
    }
};

// A started main window whose documents live in a directory of their own,
// away from the start directory.
class DocumentTest : public EditorTest {
protected:
    QTemporaryDir files;

    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_TRUE(files.isValid());
        Start();
    }
    QString path(const QString& name) const { return files.filePath(name); }
    frmDocument* doc() const { return main->ActiveDocument(); }
};
