#pragma once

#include <QList>
#include <QString>
#include <optional>

// The setup assistant's steps; the raw value gives their order.
enum class SetupStep { welcome = 0, scanner = 1, folder = 2, options = 3, done = 4 };

// welcome, scanner, folder, options, done.
const QList<SetupStep> &allSetupSteps();
int rawValue(SetupStep step);
// The step of a raw value 0 to 4; none for any other.
std::optional<SetupStep> setupStepFromRaw(int raw);
// The case name: "welcome", "scanner", "folder", "options", "done".
QString caseName(SetupStep step);
// The title in the step list: "Willkommen", "Scanner", "Ablage", "Scan", "Fertig".
QString title(SetupStep step);

// The step the assistant starts at: the step whose case name equals variable exactly, else
// welcome in onboarding and scanner on the setup page.
SetupStep initialSetupStep(bool onboarding, const std::optional<QString> &variable);
