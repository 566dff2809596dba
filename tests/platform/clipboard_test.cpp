/*
 * Checks that text passes unchanged through the system clipboard in both directions, and that RTF
 * markup is offered as plain text without an rtf or html format.
 */
#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

TEST(Clipboard, RichTextMarkupTravelsAsPlainText) {
    const QString markup = QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil Arial;}}\\viewkind4\\uc1\\pard\\b Bold\\b0  text\\par\n}");
    Clipboard::SetText(markup);
    EXPECT_EQ(Clipboard::GetText(), markup);

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), markup);
    for (const QString& format : data->formats()) {
        SCOPED_TRACE(format.toStdString());
        EXPECT_FALSE(format.contains(QStringLiteral("rtf"), Qt::CaseInsensitive));
        EXPECT_FALSE(format.contains(QStringLiteral("html"), Qt::CaseInsensitive));
    }
}

TEST(Clipboard, ReadsWhatAnotherWriterLeft) {
    QGuiApplication::clipboard()->setText(QStringLiteral("from elsewhere"));
    EXPECT_EQ(Clipboard::GetText(), QStringLiteral("from elsewhere"));
    // Writing an empty text must replace what the other writer left, not be passed over.
    Clipboard::SetText(QString());
    EXPECT_EQ(Clipboard::GetText(), QString());
}
