// Prints the application version as the program running from its bundle sees it; with an
// argument, writes that text as the bundle's Info.json afterwards and prints the version again.

#include "tests/support/BundleProbe.h"
#include "workspace/ViewHelpers.h"

int main(int argc, char **argv)
{
    return BundleProbe::run(argc, argv, [] { return appVersion(); });
}
