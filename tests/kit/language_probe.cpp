// Prints the kit's language as the program running from its bundle sees it; with an argument,
// writes that text as the bundle's Info.json afterwards and prints the language again.

#include "kit/UiLanguage.h"
#include "tests/support/BundleProbe.h"

int main(int argc, char **argv)
{
    return BundleProbe::run(argc, argv, [] { return uiLanguage(); });
}
