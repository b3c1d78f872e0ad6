#include <cstdio>

int main()
{
    std::puts("Linetta: the main window is not built yet; the libraries and tests are.");
    return 0;
}
