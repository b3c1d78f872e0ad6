#include <string>

#include "app/startup.h"

int main(int argc, char** argv)
{
    // The whole command line is one document path.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    runApplication(commandLine);
    return 0;
}
