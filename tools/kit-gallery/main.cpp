// Renders the kit's views to PNG files, in a light and a dark palette, for review; the update
// window in each of its states, reached against a loopback update service:
//   kit-gallery [folder]   (default: ./kit-gallery)
#include "kit/views/KitText.h"
#include "kit/views/StyledTextView.h"
#include "kit/views/TarnAppIcon.h"
#include "kit/views/TarnCrown.h"
#include "kit/views/TarnFooter.h"
#include "kit/views/TarnSlogan.h"
#include "kit/views/TarnWordmark.h"
#include "kit/views/UpdateBadge.h"
#include "kit/views/UpdateView.h"
#include "kit/views/VersionTag.h"
#include "tests/support/UpdateScenes.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>
#include <QTextStream>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace {

// One palette to render with, and the name that ends up in the picture's file name, as in
// crown-dark.png.
struct Appearance {
    QString name;
    QPalette palette;
};

// Builds the dark counterpart to the style's standard palette. Each setColor call without a colour
// group writes the active, inactive and disabled groups at once.
QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x1E, 0x1E, 0x1E), base(0x28, 0x28, 0x28), text(0xF0, 0xF0, 0xF0);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3A));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor(0x0A, 0x84, 0xFF));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
    p.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
    p.setColor(QPalette::Midlight, QColor(0x44, 0x44, 0x44));
    p.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x30));
    p.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x18));
    p.setColor(QPalette::Shadow, Qt::black);
    // The disabled greys must come after the calls above, which also write the disabled group and
    // would overwrite them.
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    return p;
}

// Turns widgets into PNG files in one folder. render() builds a view from a factory and hands it
// to save(); a caller that has to keep its own widget alive, as renderUpdateScenes does, calls
// save() directly with a frame that has a layout.
class Gallery {
public:
    explicit Gallery(QString folder) : m_folder(std::move(folder)) {}

    // Reads the light palette from the current application style, so the QApplication must exist
    // and its style must be set before the first call.
    static QList<Appearance> appearances()
    {
        return {{"light", QApplication::style()->standardPalette()}, {"dark", darkPalette()}};
    }

    // Builds the view anew for each appearance and saves it as name-light.png, name-dark.png.
    void render(const QString &name, const std::function<QWidget *()> &make)
    {
        for (const Appearance &appearance : appearances()) {
            QWidget frame;
            frame.setPalette(appearance.palette);
            auto *layout = new QVBoxLayout(&frame);
            layout->setContentsMargins(16, 16, 16, 16);
            // The layout gives the new view to frame, which deletes it at the end of this pass.
            // That is why make must return a fresh widget without an owner on each call.
            layout->addWidget(make());
            save(frame, name, appearance);
        }
    }

    // Saves frame, laid out anew, as name-<appearance>.png.
    void save(QWidget &frame, const QString &name, const Appearance &appearance)
    {
        // render() has already set this palette, but the toolbar built in renderUpdateScenes gets
        // it only here.
        frame.setPalette(appearance.palette);
        frame.setAutoFillBackground(true);
        // Layout requests still waiting in the event queue are delivered first, so that nested
        // layouts report their current sizes. Only then can activate() and adjustSize() give the
        // frame its final size, which grab() takes over into the picture.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        frame.layout()->activate();
        frame.adjustSize();
        const QString file = m_folder + "/" + name + "-" + appearance.name + ".png";
        // A failed write is reported on stderr and the run goes on with the next picture. A file
        // that was written is listed on stdout.
        if (!frame.grab().save(file))
            QTextStream(stderr) << "kit-gallery: cannot write " << file << "\n";
        else
            QTextStream(stdout) << file << "\n";
    }

private:
    QString m_folder;
};

// The update window's content in each state, and the badge beside a stand-in toolbar button.
void renderUpdateScenes(Gallery &gallery)
{
    for (const Appearance &appearance : Gallery::appearances()) {
        for (const UpdateScenes::Scene scene : UpdateScenes::all()) {
            // A new fixture for each scene keeps the state of one scene out of the next. It is
            // declared before frame and bar, so it is destroyed after them and the views never
            // outlive the manager they point to.
            UpdateFixture fixture;
            QWidget frame;
            frame.setPalette(appearance.palette);
            auto *layout = new QVBoxLayout(&frame);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(new UpdateView(&fixture.manager()));
            // The picture is taken inside the callback handed to bring(), not after bring() has
            // returned. The lambda refers to frame, scene and appearance of this pass, so it must
            // not be kept beyond it.
            const bool reached = UpdateScenes::bring(fixture, scene, [&] {
                gallery.save(frame, "update-" + UpdateScenes::name(scene), appearance);
            });
            if (!reached)
                QTextStream(stderr)
                    << "kit-gallery: " << UpdateScenes::name(scene) << " not reached\n";
            // The badge is drawn only for this scene, with the same fixture, so its manager is the
            // one that bring() has just worked on.
            if (scene != UpdateScenes::Scene::available)
                continue;
            QWidget bar;
            auto *row = new QHBoxLayout(&bar);
            row->setContentsMargins(12, 8, 12, 8);
            auto *scan = new QToolButton;
            scan->setText("Scannen");
            scan->setToolButtonStyle(Qt::ToolButtonTextOnly);
            row->addWidget(scan);
            row->addStretch();
            row->addWidget(new UpdateBadge(&fixture.manager()));
            // With the width fixed, the stretch takes up the spare room and pushes the badge to
            // the right edge, as in a real toolbar.
            bar.setFixedWidth(360);
            gallery.save(bar, "update-badge", appearance);
        }
    }
}

// Puts a caption to the left of view. The returned box has no parent yet and owns both label and
// view; the layout it is added to takes it over.
QWidget *captioned(const QString &caption, QWidget *view)
{
    auto *box = new QWidget;
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(caption);
    // A common minimum width makes views in stacked rows start at the same x, as long as no
    // caption needs more than 110 pixels.
    label->setMinimumWidth(110);
    layout->addWidget(label);
    layout->addWidget(view);
    layout->addStretch();
    return box;
}

// Makes one part of the crown at a fixed size, so that the whole, the body and the jewels can be
// compared side by side at the same scale.
QWidget *crown(TarnCrown::Part part)
{
    auto *view = new TarnCrown(part);
    view->setFill(Color::tarnGold());
    view->setFixedSize(120, 100);
    return view;
}

// Returns a new view without a parent; captioned() hands it on to a layout.
QWidget *slogan(int size, bool secondary)
{
    auto *view = new StyledTextView(tarnSlogan());
    view->setFont(kitFont(size));
    view->setSecondary(secondary);
    return view;
}

} // namespace

// The order of the first steps matters: Qt reads the scale factor while QApplication is
// constructed, and the style must be set before Gallery asks it for the light palette. A scale
// factor the caller has set is kept.
int main(int argc, char **argv)
{
    // Twice the pixels, so that the details can be seen.
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "2");
    // The fixtures' settings stay out of the user's own.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("kit-gallery");
    // mkpath also succeeds when the folder exists already, so a second run overwrites the pictures
    // of the first. A relative folder is taken from the working directory.
    if (!QDir().mkpath(folder)) {
        QTextStream(stderr) << "kit-gallery: cannot make " << folder << "\n";
        return 1;
    }
    Gallery gallery(folder);

    gallery.render("crown", [] {
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        layout->addWidget(crown(TarnCrown::Part::all));
        layout->addWidget(crown(TarnCrown::Part::body));
        layout->addWidget(crown(TarnCrown::Part::jewels));
        return row;
    });
    gallery.render("wordmark", [] {
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        for (qreal size : {16.0, 18.0, 48.0})
            layout->addWidget(
                captioned(QString("size %1").arg(size), new TarnWordmark(TarnApp::leaf, size)));
        return column;
    });
    gallery.render("slogan", [] {
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        layout->addWidget(captioned("13, primary", slogan(13, false)));
        layout->addWidget(captioned("11, secondary", slogan(11, true)));
        layout->addWidget(captioned("24, secondary", slogan(24, true)));
        return column;
    });
    gallery.render("version-tag", [] {
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        layout->addWidget(captioned("1.0.0", versionTag("1.0.0")));
        layout->addWidget(captioned("1.4 (212)", versionTag("1.4 (212)")));
        layout->addWidget(captioned("empty", versionTag("")));
        return column;
    });
    gallery.render("app-icon", [] {
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        // Bottom alignment keeps each icon at its own size and sets all four on one line, instead
        // of stretching their cells to the height of the largest.
        for (qreal size : {16.0, 44.0, 96.0, 256.0})
            layout->addWidget(new TarnAppIcon(size), 0, Qt::AlignBottom);
        return row;
    });
    gallery.render("footer", [] {
        auto *footer = new TarnFooter;
        footer->setFixedWidth(460);
        return footer;
    });
    // These scenes come last and do not go through render(), because each view needs a live
    // fixture behind it while its picture is taken.
    renderUpdateScenes(gallery);
    return 0;
}
