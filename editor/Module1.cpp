/*
 * Starts the program's windows and fills in their texts. Main shows the splash, then creates,
 * loads and shows the main window. ApplyResourceTexts treats numbers left in tags, captions and
 * tooltips as string table keys; it sets the window's font first, because the controls then take
 * that font over.
 */
#include "Module1.h"

#include "menus.h"
#include "frmMain.h"
#include "frmSplash1.h"
#include "runtime.h"

#include <QApplication>

frmMain* MainForm = nullptr;

void Main() {
    // The splash is the only window while it is up; its closing must not end the program.
    const bool quitOnLast = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    {
        // The inner block destroys the splash before the main window is created.
        frmSplash1 splash;
        splash.Show(vbModal);
    }
    MainForm = new frmMain;
    MainForm->Load();
    MainForm->Show();
    QApplication::setQuitOnLastWindowClosed(quitOnLast);
}

void ApplyResourceTexts(Window& form) {
    Ignore([&] { form.setCaption(LoadResString(CInt(form.Tag))); });
    Ignore([&] {
        QFont f = form.Font();
        f.setFamily(LoadResString(20));
        form.setFont(f);
    });
    Ignore([&] {
        const short size = CInt(LoadResString(21));
        // Read afresh so the size is added to the family set in the step before.
        QFont f = form.Font();
        f.setPointSizeF(size);
        form.setFont(f);
    });
    for (Control* c : form.Controls) {
        Ignore([&] { c->setFont(form.Font()); });
        // The designs here hold no tab strips or list views.
        if (c->TypeName == QLatin1String("Label")) {
            Ignore([&] { c->setCaption(LoadResString(CInt(c->Tag))); });
        } else if (c->TypeName == QLatin1String("Menu")) {
            // A menu carries its number in the caption itself, not in Tag.
            Ignore([&] { c->setCaption(LoadResString(CInt(c->Caption()))); });
        } else if (c->TypeName == QLatin1String("Toolbar")) {
            auto* bar = static_cast<Toolbar*>(c);
            for (int i = 1; i <= bar->ButtonCount(); ++i)
                Ignore([&] {
                    Button& b = bar->Buttons(i);
                    b.setToolTipText(LoadResString(CInt(b.ToolTipText())));
                });
        } else {
            short n = 0;
            Ignore([&] { n = CIntLeading(c->Tag); });
            if (n > 0) Ignore([&] { c->setCaption(LoadResString(n)); });
            // Reset so that the tag's number cannot serve as the tooltip's when the conversion
            // yields nothing.
            n = 0;
            Ignore([&] { n = CIntLeading(c->ToolTipText()); });
            if (n > 0) Ignore([&] { c->setToolTipText(LoadResString(n)); });
        }
    }
}
