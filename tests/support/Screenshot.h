#pragma once

#include <QString>

class QWidget;

// Saves widget.grab() as <name>.png into the folder named by LEAFTARN_SCREENSHOT_DIR, when set.
// Returns false only when saving was asked for and failed.
bool saveScreenshot(QWidget *widget, const QString &name);
