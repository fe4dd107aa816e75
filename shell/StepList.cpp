/*
 * Shows one row per setup step and passes clicks on as stepChosen. A click changes nothing in the
 * list itself: the marking moves when the owner answers with setStep, which hands the new step to
 * all rows. The rows are kept in the order they were built, and row() relies on it.
 */
#include "shell/StepList.h"

#include "kit/TarnApp.h"
#include "kit/views/TarnWordmark.h"
#include "platform/SymbolIcons.h"
#include "shell/ShellStyle.h"
#include "shell/StepRow.h"
#include "workspace/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// The bottom margin of 18 adds to the row spacing of 2, so the first step starts 20 below the
// brand line.
QWidget *makeBrandHeader(QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName("brand");
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, StepList::brandPadding);
    row->setSpacing(StepList::brandSpacing);
    auto *symbol = new QLabel(box);
    symbol->setObjectName("brandSymbol");
    symbol->setPixmap(symbolIcon(QStringLiteral("scanner.fill"), accentColor(box->palette()))
                          .pixmap(QSize(17, 17)));
    row->addWidget(symbol, 0, Qt::AlignVCenter);
    row->addWidget(new TarnWordmark(TarnApp::leaf, 15, box), 0, Qt::AlignVCenter);
    row->addStretch(1);
    return box;
}
} // namespace

StepList::StepList(SetupStep step, bool showsBrand, QWidget *parent) : QWidget(parent), m_step(step)
{
    setObjectName("stepList");
    setFixedWidth(listWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding,
                               verticalPadding);
    column->setSpacing(rowSpacing);
    if (showsBrand) {
        m_brand = makeBrandHeader(this);
        column->addWidget(m_brand);
    }
    // The order of allSetupSteps has to match the raw values counted from 0, since row() uses the
    // raw value as index.
    for (SetupStep s : allSetupSteps()) {
        auto *row = new StepRow(s, this);
        row->setObjectName("step-" + caseName(s));
        // A new row takes its own step for the current one, so it has to be told the real one.
        row->setCurrent(step);
        connect(row, &QAbstractButton::clicked, this, [this, s] {
            if (s != SetupStep::welcome)
                emit stepChosen(s);
        });
        m_rows.append(row);
        column->addWidget(row);
    }
    column->addStretch(1);
}

// Emits nothing, so the owner can call it while handling stepChosen without starting a loop.
void StepList::setStep(SetupStep step)
{
    m_step = step;
    for (StepRow *row : m_rows)
        row->setCurrent(step);
}

StepRow *StepList::row(SetupStep step) const
{
    // value() gives a null pointer for an index outside the list instead of failing.
    return m_rows.value(rawValue(step));
}

// Runs before the children are painted, so the tint lies behind the rows.
void StepList::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ShellStyle::quaternary(palette(), backgroundOpacity));
}
