// The program's own marks leave the argument list before the option map is
// built from it: a mark never becomes a key, and never swallows the next
// argument as its value (each begins with '-').
#include "installer/process/InternalArguments.h"
#include "installer/process/OptionMap.h"

#include <gtest/gtest.h>

namespace {

TEST(InternalArguments, MarksNeverReachTheOptionMap)
{
    const std::vector<std::string> given = {"Ondrel.exe", kRelaunchedArg,       "/path", "X:\\g",
                                            kPretendUnelevatedArg, "-installPath", "X:\\i",
                                            kPretendNoAccessListsArg, "/verysilent"};
    const std::vector<std::string> kept = withoutInternalArguments(given);
    EXPECT_EQ(kept, (std::vector<std::string>{"Ondrel.exe", "/path", "X:\\g", "-installPath", "X:\\i", "/verysilent"}));
    std::vector<const char*> argv;
    for (const std::string& a : kept)
        argv.push_back(a.c_str());
    const OptionMap map = buildOptionMap(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(map, (OptionMap{{"/path", ""}, {"X:\\g", ""}, {"-installPath", "X:\\i"}, {"/verysilent", ""}}));

    EXPECT_TRUE(hasArgument(given, kRelaunchedArg));
    EXPECT_FALSE(hasArgument(kept, kRelaunchedArg));
    // Only as written, and never the program's own name.
    EXPECT_FALSE(isInternalArgument("-ONDREL_RELAUNCHED"));
    EXPECT_FALSE(hasArgument({kRelaunchedArg}, kRelaunchedArg));
}

} // namespace
