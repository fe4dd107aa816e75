// Prints, for each state of the update road, what the update view shows: its title, its buttons
// (a disabled one marked), the status row, whether notes show, the switch and the installed
// version; last the update window's title. Run from a bundle, so that the kit's language follows
// the bundle's localisations and LANGUAGE.

#include "kit/views/UpdateView.h"
#include "kit/views/UpdateWindow.h"
#include "tests/support/UpdateScenes.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTextStream>

namespace {

QString shownText(const UpdateView &view, const char *name)
{
    const auto *label = view.findChild<QLabel *>(name);
    return label && label->isVisibleTo(&view) ? label->text() : QString();
}

QString describe(const UpdateView &view)
{
    QStringList buttons;
    for (int i = 0; i <= int(UpdateView::Button::close); ++i) {
        const QPushButton *b = view.button(UpdateView::Button(i));
        if (b->isVisibleTo(&view))
            buttons << b->text() + (b->isEnabled() ? "" : " (aus)");
    }
    const QString status = shownText(view, "progressLabel") + shownText(view, "failure");
    return QStringList{shownText(view, "title"),
                       buttons.join(", "),
                       status,
                       shownText(view, "notes").isEmpty() ? "ohne Notizen" : "mit Notizen",
                       view.findChild<QCheckBox *>("automaticChecks")->text(),
                       shownText(view, "installed")}
        .join(" | ");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    UpdateFixture::forgetStoredKeys();
    for (const UpdateScenes::Scene scene : UpdateScenes::all()) {
        UpdateFixture f;
        UpdateView view(&f.manager());
        const bool reached = UpdateScenes::bring(f, scene, [&] {
            out << UpdateScenes::name(scene) << ": " << describe(view) << Qt::endl;
        });
        if (!reached)
            return 1;
    }
    UpdateFixture f;
    UpdateWindow::open(&f.manager());
    out << "window: " << UpdateWindow::shared()->windowTitle() << Qt::endl;
    return 0;
}
