/*
 * Checks the tutorial's drawings first as plain numbers, then as painted pixels, and finally the
 * dialog that shows them. The geometry tests are data-driven: a slot ending in _data fills a
 * table, and the slot of the same name runs once for each row. The dialog tests that depend on the
 * stored choice share one entry, StackTutorialView::hiddenKey, so they set or remove it before
 * building a view.
 */
#include "platform/UserDefaults.h"
#include "shell/PageGroup.h"
#include "shell/PictureView.h"
#include "shell/Sheet.h"
#include "shell/ShellStyle.h"
#include "shell/SplitIllustration.h"
#include "shell/StackIllustration.h"
#include "shell/StackTutorialView.h"
#include "shell/StepCard.h"
#include "tests/support/Screenshot.h"
#include "workspace/TextStyles.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {
// Compares with an absolute tolerance of 0.001, because sizes such as 66.0 / 14 have no exact
// floating-point form. The overloads for rectangles and sizes apply it to each component.
bool near(qreal a, qreal b)
{
    return std::abs(a - b) < 1e-3;
}
bool near(QRectF a, QRectF b)
{
    return near(a.x(), b.x()) && near(a.y(), b.y()) && near(a.width(), b.width()) &&
           near(a.height(), b.height());
}
bool near(QSizeF a, QSizeF b)
{
    return near(a.width(), b.width()) && near(a.height(), b.height());
}
} // namespace

class TestStackTutorial : public QObject {
    Q_OBJECT
private slots:
    void sheetGeometry_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("spacing");
        QTest::addColumn<qreal>("padding");
        QTest::addColumn<QSizeF>("heading");
        QTest::addColumn<QSizeF>("second");
        QTest::addColumn<QSizeF>("third");
        // Wide enough that the proportions decide: padding is 0.14 * 66 = 9.24, the line widths
        // are 0.6, 0.8 and 0.7 of 66, and the heading is 66 / 14, about 4.71, high.
        QTest::newRow("66") << 66.0 << 3.0 << 9.24 << QSizeF(39.6, 66.0 / 14) << QSizeF(52.8, 3)
                            << QSizeF(46.2, 3);
        // Here 26 / 14 is about 1.86, so the heading height is held at 2. Padding and line widths
        // have no floor at this size: 0.14 * 26 = 3.64 and 0.6 * 26 = 15.6.
        QTest::newRow("26 takes the floors")
            << 26.0 << 2.0 << 3.64 << QSizeF(15.6, 2) << QSizeF(20.8, 1.5) << QSizeF(18.2, 1.5);
        QTest::newRow("17 takes the floors")
            << 17.0 << 2.0 << 2.38 << QSizeF(10.2, 2) << QSizeF(13.6, 1.5) << QSizeF(11.9, 1.5);
    }
    void sheetGeometry()
    {
        QFETCH(qreal, width);
        QFETCH(qreal, spacing);
        QFETCH(qreal, padding);
        QFETCH(QSizeF, heading);
        QFETCH(QSizeF, second);
        QFETCH(QSizeF, third);
        const Sheet sheet{width, 90};
        QVERIFY(near(sheet.spacing(), spacing));
        QVERIFY(near(sheet.padding(), padding));
        const auto lines = sheet.lines();
        // Stacked from the top-left padding corner, spaced by the sheet's spacing.
        QVERIFY(near(lines[0].rect, QRectF(QPointF(padding, padding), heading)));
        // For width 66 the second line starts at 9.24 + 4.71 + 3, about 16.95. The third is
        // measured from the second one's bottom, which for QRectF is exactly y plus height,
        // without the off-by-one of QRect.
        QVERIFY(near(lines[1].rect,
                     QRectF(QPointF(padding, padding + heading.height() + spacing), second)));
        QVERIFY(
            near(lines[2].rect, QRectF(QPointF(padding, lines[1].rect.bottom() + spacing), third)));
        QCOMPARE(lines[0].opacity, 0.45);
        QCOMPARE(lines[1].opacity, 0.25);
        QCOMPARE(lines[2].opacity, 0.25);
    }

    void pageGroupGeometry_data()
    {
        QTest::addColumn<QList<qreal>>("heights");
        QTest::addColumn<qreal>("pageWidth");
        QTest::addColumn<bool>("highlighted");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<qreal>("padding");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<qreal>("outline");
        // Width: five pages of 26 are 130, four gaps of 5.2 are 20.8, and padding of 8 on both
        // sides adds 16, giving 166.8. Height: the tallest page, 70, plus 16 is 86.
        QTest::newRow("tutorial's second card") << QList<qreal>{52, 70, 44, 70, 60} << 26.0 << true
                                                << QSizeF(166.8, 86) << 8.0 << 8.0 << 2.0;
        // Two pages of 17, one gap of 3.4 and twice the padding of 5 make 47.4; the height is 54 +
        // 10.
        QTest::newRow("two plain pages")
            << QList<qreal>{40, 54} << 17.0 << false << QSizeF(47.4, 64) << 5.0 << 6.0 << 1.0;
        QTest::newRow("one plain page")
            << QList<qreal>{36} << 17.0 << false << QSizeF(27, 46) << 5.0 << 6.0 << 1.0;
        // With no pages only the padding is left, 5 on each side. Counting gaps as pages minus one
        // would wrongly take 3.4 off the width here.
        QTest::newRow("no pages") << QList<qreal>{} << 17.0 << false << QSizeF(10, 10) << 5.0 << 6.0
                                  << 1.0;
    }
    void pageGroupGeometry()
    {
        QFETCH(QList<qreal>, heights);
        QFETCH(qreal, pageWidth);
        QFETCH(bool, highlighted);
        QFETCH(QSizeF, size);
        QFETCH(qreal, padding);
        QFETCH(qreal, radius);
        QFETCH(qreal, outline);
        const PageGroup group{heights, pageWidth, highlighted};
        // The message prints the actual size, since near() only yields true or false.
        QVERIFY2(
            near(group.size(), size),
            qPrintable(QString("%1 x %2").arg(group.size().width()).arg(group.size().height())));
        QCOMPARE(group.padding(), padding);
        QCOMPARE(group.cornerRadius(), radius);
        QCOMPARE(group.outlineWidth(), outline);

        // Every page stands on the bottom of the tallest one, spaced by a fifth of its width.
        const auto rects = group.pageRects();
        // A mismatch ends the test here, which keeps heights[i] in range in the loop below.
        QCOMPARE(rects.size(), heights.size());
        for (qsizetype i = 0; i < rects.size(); ++i) {
            QVERIFY(near(rects[i].bottom(), size.height() - padding));
            QVERIFY(near(rects[i].height(), heights[i]));
            QVERIFY(near(rects[i].width(), pageWidth));
            // With width 26 and padding 8 the second page starts at 8 + 31.2 = 39.2.
            QVERIFY(near(rects[i].left(), padding + i * pageWidth * 1.2));
        }
    }

    void pageGroupOutlineColour()
    {
        QPalette palette;
        const PageGroup plain{{40}, 17, false};
        const PageGroup highlighted{{40}, 17, true};
        QCOMPARE(highlighted.outlineColor(palette), accentColor(palette));
        QCOMPARE(plain.outlineColor(palette), ShellStyle::secondary(palette, 0.35));
        // Guards the two checks above: if the palette made both colours equal, they could not tell
        // the cases apart.
        QVERIFY(plain.outlineColor(palette) != highlighted.outlineColor(palette));
    }

    void stackLeansLeftThenRight()
    {
        const auto placements = StackIllustration::placements();
        QCOMPARE(placements[0].angle, -8.0);
        QCOMPARE(placements[1].angle, 6.0);
        QCOMPARE(placements[2].angle, 0.0);
        QCOMPARE(StackIllustration::size(), QSizeF(66, 90));
        // The top edge's middle: left of the centre line for the back sheet, right of it for
        // the middle one; the front sheet is only moved.
        const QPointF topMiddle(33, 0);
        // Turning by 8 degrees about the centre, 45 below the top edge, moves this point left by
        // 45 * sin(8°), about 6.3.
        QVERIFY(StackIllustration::transform(placements[0]).map(topMiddle).x() < 33 - 5);
        // The offset of this sheet adds 3 and the turn by 6 degrees about 4.7, so the point lands
        // near 40.7. The bound of 39 cannot be reached by the offset alone.
        QVERIFY(StackIllustration::transform(placements[1]).map(topMiddle).x() > 33 + 3 + 3);
        QCOMPARE(StackIllustration::transform(placements[2]).map(topMiddle), QPointF(34, 5));
        // Rotation is about the centre, then the offset moves it.
        QCOMPARE(StackIllustration::transform(placements[1]).map(QPointF(33, 45)), QPointF(36, 47));
    }

    void splitLayout()
    {
        const auto rects = SplitIllustration::elementRects();
        // The even elements are the page groups. Their sizes match the plain rows of
        // pageGroupGeometry: 47.4 x 64 for two pages and 27 x 46 for one.
        QVERIFY(near(rects[0].size(), QSizeF(47.4, 64)));
        QVERIFY(near(rects[2].size(), QSizeF(27, 46)));
        QVERIFY(near(rects[4].size(), QSizeF(47.4, 64)));
        const qreal middle = SplitIllustration::size().height() / 2;
        // All elements share one horizontal centre line, and the gap is measured from the second
        // element on, as the first has no left neighbour.
        for (size_t i = 0; i < rects.size(); ++i) {
            QVERIFY(near(rects[i].center().y(), middle));
            if (i > 0)
                QVERIFY(near(rects[i].left() - rects[i - 1].right(), SplitIllustration::spacing));
        }
        // 168 is the width of a step card's picture, as sheetLayout checks.
        QVERIFY(SplitIllustration::size().width() <= 168);
        for (const PageGroup &g : SplitIllustration::groups()) {
            QCOMPARE(g.pageWidth, 17.0);
            QVERIFY(!g.highlighted);
        }
    }

    // The drawn tray outline is the accent colour only in the highlighted group.
    void drawsTrayOutline()
    {
        for (bool highlighted : {true, false}) {
            PictureView *view = PictureView::pageGroup({{40, 54}, 17, highlighted});
            view->setFixedSize(168, 120);
            // grab() renders the widget into a pixmap without the view having to be shown.
            const QImage image = view->grab().toImage();
            // The pixel the tray's left edge runs through.
            const QPointF edge =
                view->contentOrigin() + QPointF(0, view->contentSize().height() / 2);
            const QPoint leftEdge(int(edge.x()), int(edge.y()));
            const QColor seen = image.pixelColor(leftEdge);
            const QColor accent = accentColor(view->palette());
            // The edge pixel can be blended with its surroundings by antialiasing, so each channel
            // may differ from the accent by up to 39.
            const bool isAccent = std::abs(seen.red() - accent.red()) < 40 &&
                                  std::abs(seen.green() - accent.green()) < 40 &&
                                  std::abs(seen.blue() - accent.blue()) < 40;
            QVERIFY2(isAccent == highlighted, qPrintable(seen.name()));
            // No parent was passed when the view was made, so the loop deletes it itself.
            delete view;
        }
    }

    void sheetLayout()
    {
        UserDefaults defaults;
        StackTutorialView view(&defaults);
        view.show();
        // Sizes are read only after the window is exposed, when the layout has been applied.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.width(), 680);

        const auto cards = view.findChildren<StepCard *>();
        QCOMPARE(cards.size(), 3);
        int tallest = 0;
        for (int i = 0; i < 3; ++i) {
            // Also pins the order: findChildren() has to return the cards as 1, 2, 3, which the
            // left and right edges below rely on.
            QCOMPARE(cards[i]->number(), i + 1);
            QCOMPARE(cards[i]->findChild<QLabel *>("badgeText")->text(), QString::number(i + 1));
            QCOMPARE(cards[i]->width(), 196);
            QCOMPARE(cards[i]->picture()->size(), QSize(168, 120));
            // Text wraps, so the height needed depends on the width; it is asked for at the cards'
            // real width of 196.
            tallest = std::max(tallest, cards[i]->heightForWidth(196));
        }
        // All as tall as the card whose text needs the most lines, side by side in 616 points.
        for (StepCard *card : cards)
            QCOMPARE(card->height(), tallest);
        // QRect::right() is left plus width minus 1, hence the + 1. The 616 are three cards of
        // 196, 588 in all, and 28 for the two gaps.
        QCOMPARE(cards[2]->geometry().right() - cards[0]->geometry().left() + 1, 616);
        // The margin on each side: 32 + 616 + 32 gives the view's width of 680.
        QCOMPARE(cards[0]->mapTo(&view, QPoint(0, 0)).x(), 32);

        // Everything fits: nothing hangs out at the bottom.
        auto *ok = view.findChild<QPushButton *>("understood");
        // Maps the button's bottom edge into the view, since its own geometry is relative to its
        // parent.
        QVERIFY(ok->mapTo(&view, QPoint(0, ok->height())).y() <= view.height());
        QVERIFY(ok->width() >= 110);
        QVERIFY(saveScreenshot(&view, "stack-tutorial"));
    }

    void checkboxWritesAtOnce()
    {
        UserDefaults defaults;
        // Starts with no stored value, so the first view has to show the unticked default.
        defaults.remove(StackTutorialView::hiddenKey);
        {
            StackTutorialView view(&defaults);
            auto *box = view.findChild<QCheckBox *>("hidden");
            QVERIFY(!box->isChecked());
            box->click();
            // Read through a new UserDefaults while the view is still open, so the click itself
            // must have stored the value. The fallback is the opposite of what is expected, so a
            // missing entry fails the test.
            QCOMPARE(UserDefaults().boolValue(StackTutorialView::hiddenKey, false), true);
            QVERIFY(saveScreenshot(&view, "stack-tutorial-ticked"));
        }
        {
            // A second view must pick up the stored tick when it is built; unticking then has to
            // store false, again checked against the opposite fallback.
            StackTutorialView view(&defaults);
            auto *box = view.findChild<QCheckBox *>("hidden");
            QVERIFY(box->isChecked());
            box->click();
            QCOMPARE(UserDefaults().boolValue(StackTutorialView::hiddenKey, true), false);
        }
    }

    // Runs with both stored values, because closing must leave either one as it was.
    void returnClosesEscapeDoesNot_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("shown") << false;
        QTest::newRow("hidden") << true;
    }
    void returnClosesEscapeDoesNot()
    {
        QFETCH(bool, stored);
        UserDefaults defaults;
        defaults.setBool(StackTutorialView::hiddenKey, stored);
        QWidget window;
        window.resize(900, 700);
        window.show();
        // A child of the window, so it is destroyed along with it when the test ends.
        auto *view = new StackTutorialView(&defaults, &window);
        QSignalSpy finished(view, &QDialog::finished);
        view->open();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        // A plain QDialog would reject on Escape, so the view has to keep that key from closing
        // it.
        QTest::keyClick(view, Qt::Key_Escape);
        QVERIFY(view->isVisible());
        QCOMPARE(finished.count(), 0);
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_VERIFY(!view->isVisible());
        QCOMPARE(finished.count(), 1);
        // Falling back to the opposite value makes a removed entry fail as well as a changed one.
        QCOMPARE(defaults.boolValue(StackTutorialView::hiddenKey, !stored), stored);
    }

    void understoodLeavesPreference()
    {
        UserDefaults defaults;
        defaults.setBool(StackTutorialView::hiddenKey, true);
        StackTutorialView view(&defaults);
        // open() returns at once, unlike exec(), so the test can click the button itself. The
        // click is handled synchronously, which is why the view can be checked right after it
        // without waiting.
        view.open();
        view.findChild<QPushButton *>("understood")->click();
        QVERIFY(!view.isVisible());
        QCOMPARE(view.result(), int(QDialog::Accepted));
        QCOMPARE(defaults.boolValue(StackTutorialView::hiddenKey, false), true);
    }
};

// Supplies a main() with the QApplication that the widgets above need.
QTEST_MAIN(TestStackTutorial)
#include "test_stack_tutorial.moc"
