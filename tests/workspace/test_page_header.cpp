/*
 * Checks where a page header puts its title, its actions and its divider, and how tall it is when
 * there are no actions. The layout test runs with a short title in a wide header and with a long
 * title in a narrow one. Both tests show the header and wait for its exposure before they measure,
 * so that the layout has been applied.
 */
#include "workspace/Divider.h"
#include "workspace/PageHeader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>

class TestPageHeader : public QObject {
    Q_OBJECT

private slots:
    void titleAndActionsKeepTheirPlaces_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("width");
        QTest::newRow("short") << "Dokumente" << 700;
        QTest::newRow("long") << QString("Ein sehr langer Seitentitel ").repeated(4) << 520;
    }

    void titleAndActionsKeepTheirPlaces()
    {
        QFETCH(QString, title);
        QFETCH(int, width);
        auto *actions = new QWidget;
        auto *row = new QHBoxLayout(actions);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new QPushButton("Scannen"));
        row->addWidget(new QPushButton("An das aktuelle Dokument anhängen"));
        PageHeader header(title, actions);
        header.resize(width, header.sizeHint().height());
        header.show();
        QVERIFY(QTest::qWaitForWindowExposed(&header));

        auto *label = header.findChild<QLabel *>("pageTitle");
        QVERIFY(label);
        QCOMPARE(header.title(), title);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->font().pixelSize(), 26);
        QVERIFY(label->font().bold());
        QCOMPARE(label->geometry().left(), 24);
        QCOMPARE(label->geometry().top() >= 20, true);

        // The actions end 24 points from the trailing edge, at least 12 points after the title.
        QCOMPARE(actions->geometry().right(), width - 1 - 24);
        // right() is the last pixel inside a QRect, hence the extra 1: a title ending at 99 and
        // actions starting at 112 leave 112 - 99 - 1 = 12 free pixels.
        QVERIFY(actions->geometry().left() - label->geometry().right() - 1 >= 12);
        // The long title needs more room than there is, so the title has to give way while the
        // buttons keep their preferred width.
        QCOMPARE(actions->width(), actions->sizeHint().width());

        // The divider runs across the whole width at the bottom, below the 14-point inset.
        auto *divider = header.findChild<Divider *>();
        QVERIFY(divider);
        QCOMPARE(divider->geometry(), QRect(0, header.height() - 1, width, 1));
        QCOMPARE(divider->geometry().top() - actions->geometry().bottom() - 1 >= 14, true);
    }

    void headerWithoutActions()
    {
        PageHeader header("Einstellungen", nullptr);
        header.resize(600, header.sizeHint().height());
        header.show();
        QVERIFY(QTest::qWaitForWindowExposed(&header));
        QCOMPARE(header.actions(), nullptr);
        // Without actions the title alone sets the height: 20 above it, 14 below and 1 for the
        // divider.
        QCOMPARE(header.sizeHint().height(),
                 20 + header.findChild<QLabel *>()->sizeHint().height() + 14 + 1);
    }
};

QTEST_MAIN(TestPageHeader)
#include "test_page_header.moc"
