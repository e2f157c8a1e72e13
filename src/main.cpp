#include "app/application.h"
#include "cli/convertcommand.h"

// The mode is chosen before any application object exists: the batch without
// a window must never need a display.
int main(int argc, char *argv[])
{
    if (IsConvertCommand(argc, argv))
        return RunConvertCommand(argc, argv);
    return RunApplication(argc, argv);
}
