// Not built: the platform folder is read too.
#include <fstream>
void g(const char* path)
{
    ShellExecuteA(nullptr, "open", path, nullptr, nullptr, SW_SHOW);
    freopen(path, "r", stdin);
}
