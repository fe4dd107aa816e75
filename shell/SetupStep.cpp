/*
 * Turns setup steps into numbers, names and titles, and picks the step to start at. The list in
 * allSetupSteps is the shared base: setupStepFromRaw indexes it by raw value and initialSetupStep
 * searches it by case name, so its order must match the enum's values.
 */
#include "shell/SetupStep.h"

const QList<SetupStep> &allSetupSteps()
{
    static const QList<SetupStep> steps{SetupStep::welcome, SetupStep::scanner, SetupStep::folder,
                                        SetupStep::options, SetupStep::done};
    return steps;
}

int rawValue(SetupStep step)
{
    return int(step);
}

std::optional<SetupStep> setupStepFromRaw(int raw)
{
    // Checked before indexing, because QList::at must not get an index out of range: -1 and 5 give
    // no step, 4 gives done.
    if (raw < 0 || raw >= allSetupSteps().size())
        return std::nullopt;
    return allSetupSteps().at(raw);
}

QString caseName(SetupStep step)
{
    switch (step) {
    case SetupStep::welcome:
        return QStringLiteral("welcome");
    case SetupStep::scanner:
        return QStringLiteral("scanner");
    case SetupStep::folder:
        return QStringLiteral("folder");
    case SetupStep::options:
        return QStringLiteral("options");
    case SetupStep::done:
        return QStringLiteral("done");
    }
    return {};
}

QString title(SetupStep step)
{
    switch (step) {
    case SetupStep::welcome:
        return QStringLiteral("Willkommen");
    case SetupStep::scanner:
        return QStringLiteral("Scanner");
    case SetupStep::folder:
        return QStringLiteral("Ablage");
    case SetupStep::options:
        return QStringLiteral("Scan");
    case SetupStep::done:
        return QStringLiteral("Fertig");
    }
    return {};
}

SetupStep initialSetupStep(bool onboarding, const std::optional<QString> &variable)
{
    // A name that fits no step, such as "Folder" with a capital, falls through to the default
    // below.
    if (variable) {
        for (SetupStep step : allSetupSteps()) {
            if (caseName(step) == *variable)
                return step;
        }
    }
    return onboarding ? SetupStep::welcome : SetupStep::scanner;
}
