// main() of every test program: the thread locale of the installer, and no
// error dialogs that would block a run under Wine.
#include <gtest/gtest.h>

#include <windows.h>

int main(int argc, char** argv)
{
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetThreadLocale(MAKELCID(MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), SORT_DEFAULT));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
