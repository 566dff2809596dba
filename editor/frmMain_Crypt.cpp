// Encrypt and Decrypt: the user picks a destination and types a key; the
// source file is staged in a private temporary directory, run through ZARN1 or
// ZARN2 there and the result copied to the destination and opened in a new
// window.
#include "frmMain.h"

#include "CommonDialog.h"
#include "FileSystem.h"
#include "RichTextBox.h"
#include "Shell.h"
#include "cp1252.h"
#include "dialogs.h"
#include "frmDocument.h"
#include "frmProgress.h"
#include "runtime.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>

namespace {

// What tells Encrypt and Decrypt apart.
struct CryptKind {
    bool clearFileName;  // Decrypt offers the dialog's last name again
    const char* dialogTitle;
    const char* keyTitle;
    const char* program;
    const char* finished;
    const char* failed;
    std::unique_ptr<ProgressWindow> (*progress)();
    void (frmMain::*runTool)(const QString&, const QString&, const QString&);
};

const CryptKind kEncrypt = {
    true, "Encrypt To ", "Encryption Key", "ZARN1", "Finished Encrypting", "Encrypting Failed",
    [] { return std::unique_ptr<ProgressWindow>(new frmEncrypt); }, &frmMain::EncryptWithTool,
};
const CryptKind kDecrypt = {
    false, "Decrypt To ", "Decryption Key", "ZARN2", "Finished Decrypting", "Decrypting Failed",
    [] { return std::unique_ptr<ProgressWindow>(new frmDecrypt); }, &frmMain::DecryptWithTool,
};

// Blanks only: a tab or any other character at either end stays.
QString TrimBlanks(const QString& text) {
    qsizetype first = 0, last = text.size();
    while (first < last && text[first] == QLatin1Char(' ')) ++first;
    while (last > first && text[last - 1] == QLatin1Char(' ')) --last;
    return text.mid(first, last - first);
}

// The last three characters, whatever they are; a shorter path whole.
QString Tail3(const QString& path) { return path.right(3); }

void RunCommand(frmMain& main, const CryptKind& kind) {
    if (!main.ActiveForm()) return;

    CommonDialog& dlg = *main.dlgCommonDialog;
    if (kind.clearFileName) dlg.FileName = QString();
    dlg.DialogTitle = QString::fromLatin1(kind.dialogTitle);
    dlg.CancelError = false;
    dlg.Filter = QStringLiteral("All Files (*.*)|*.*");
    dlg.ShowSave();
    const QString destination = dlg.FileName;
    if (destination.isEmpty()) return;

    // Choosing a file in the dialog may have moved the current directory.
    ChDir(main.dirname);

    // The inner size in twips easily passes 32767: rounded in the 32-bit range.
    const std::int32_t x = RoundHalfEven32(main.ScaleWidth()) / 2;
    const std::int32_t y = RoundHalfEven32(main.ScaleHeight()) / 2;
    const QString key = TrimBlanks(InputBox(QStringLiteral("Enter the Key:"), QString::fromLatin1(kind.keyTitle),
                                            QString(), static_cast<double>(x), static_cast<double>(y), true));
    if (key.isEmpty()) return;

    Form* active = main.ActiveForm();
    if (!active) Raise(errNoObject);
    const QString source = active->Caption();

    (main.*kind.runTool)(source, destination, key);

    // The result opens whatever the tool achieved; each step on its own.
    frmDocument* doc = nullptr;
    Ignore([&] { doc = new frmDocument(&main); });
    auto withDoc = [&](auto step) {
        Ignore([&] {
            if (!doc) Raise(errNoObject);
            step(*doc);
        });
    };
    withDoc([&](frmDocument& d) { d.rtfText->LoadFile(destination); });
    withDoc([&](frmDocument& d) { d.setCaption(destination); });
    withDoc([&](frmDocument& d) { d.Show(); });
    Ignore([&] { main.Arrange(vbTileVertical); });
}

FileSystemObject& FileSystemOf(frmMain& main) {
    if (!main.FileSystem) main.FileSystem = new FileSystemObject;
    return *main.FileSystem;
}

void RunTool(frmMain& main, const CryptKind& kind, const QString& source, const QString& destination,
             const QString& key) {
    const QString temp1 = QStringLiteral("TEMP1.") + Tail3(source);
    const QString temp2 = QStringLiteral("TEMP2.") + Tail3(destination);
    const QString dir = main.dirname;

    // Each request stages its files in a directory made for it alone (owner
    // only, created exclusively): no file of the user's, of another request
    // or planted by someone else shares their names. Removed on every road.
    QTemporaryDir stage;
    const QString staged1 = stage.filePath(temp1), staged2 = stage.filePath(temp2);

    Ignore([&] { ChDir(dir); });
    // The source as the caption names it: absolute, or relative to the start directory.
    const bool staged =
        stage.isValid() && Ignore([&] { FileSystemOf(main).CopyFile(source, staged1, true); });
    Ignore([&] { ChDir(dir); });

    // Without the staged copy there is nothing to run the tool on. The tool
    // runs in the staging directory with the command line
    // "ZARN1 TEMP1.xxx TEMP2.yyy key", unquoted; it is still looked for from
    // here (own directory, start directory, PATH). The names go in the file
    // system's encoding, so that the tool opens the very files made here
    // whatever their last characters; the key in Windows-1252.
    long task = 0;
    if (staged)
        Ignore([&] {
            const QByteArray tail = QFile::encodeName(temp1) + ' ' + QFile::encodeName(temp2) + ' ' + ToCp1252(key);
            task = Shell(QString::fromLatin1(kind.program), tail, vbHide, stage.path());
        });
    Ignore([&] {
        if (task == 0) Raise(errInvalidCall);
        AppActivate(task);
    });
    Ignore([&] { kind.progress()->Show(vbModal); });

    // Only a tool that ran to status 0 has written the whole result.
    int status = -1;
    Ignore([&] {
        if (task != 0) status = WaitForTask(task);
    });
    // Success is told only once the result is at the destination.
    const bool done = status == 0 && QFileInfo(staged2).isFile() &&
                      Ignore([&] { FileSystemOf(main).CopyFile(staged2, destination, true); });
    stage.remove();

    if (done)
        Ignore([&] { MsgBox(QString::fromLatin1(kind.finished), vbInformation, QStringLiteral("Quindle")); });
    else
        Ignore([&] { MsgBox(QString::fromLatin1(kind.failed), vbCritical, QStringLiteral("Quindle")); });
}

}  // namespace

void frmMain::mnuEncrypt_Click() { RunEncryptCommand(); }
void frmMain::mnuDecrypt_Click() { RunDecryptCommand(); }

void frmMain::RunEncryptCommand() { RunCommand(*this, kEncrypt); }
void frmMain::RunDecryptCommand() { RunCommand(*this, kDecrypt); }

void frmMain::EncryptWithTool(const QString& source, const QString& destination, const QString& key) {
    RunTool(*this, kEncrypt, source, destination, key);
}

void frmMain::DecryptWithTool(const QString& source, const QString& destination, const QString& key) {
    RunTool(*this, kDecrypt, source, destination, key);
}
