/*
 * Defines the interface's virtual destructor; the operations themselves stay pure virtual.
 */
#include "platform/DesktopActions.h"

DesktopActions::~DesktopActions() = default;
