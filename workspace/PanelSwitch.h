#pragma once

#include "workspace/SegmentBar.h"
#include "workspace/SidePanel.h"

#include <QWidget>

class MainViewState;

// The side-panel switch of the toolbar: "Ablage" and "Historie" as segments, the shown panel's
// segment selected. A click shows that panel, or hides it when it is already shown.
class PanelSwitch : public QWidget {
    Q_OBJECT

public:
    // state must outlive the switch.
    explicit PanelSwitch(MainViewState *state, QWidget *parent = nullptr);

    SegmentBar *bar() const { return m_bar; }
    // The reaction to a click on the segment of tapped.
    void select(SidePanel tapped);

    // Title, symbol, help text and object name of a segment.
    static SegmentBar::Segment segmentLabel(SidePanel item);

private:
    void showSelection();

    MainViewState *m_state;
    SegmentBar *m_bar;
};
