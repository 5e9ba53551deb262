/*
 * Checks how redirectTarget resolves a Location header against the URL that answered, and which
 * targets it refuses. It returns whether to follow and writes the target through a pointer.
 */
#include "installer/download/RedirectTarget.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RedirectTarget, LocationIsReadAgainstTheUrlThatAnswered)
{
    // Carries a port, a folder, a query and a fragment, so each form of Location shows what it
    // keeps: "v2/setup.exe" replaces the last segment, "?t=2" just the query.
    const std::wstring base = L"http://origin.example:8080/games/pkg/setup.exe?t=1#top";
    const struct {
        const wchar_t* location;
        const wchar_t* target; // null: not followed
    } cases[] = {
        {L"http://cdn.example/a/setup.exe?sig=x", L"http://cdn.example/a/setup.exe?sig=x"},
        {L"HTTPS://cdn.example/a", L"HTTPS://cdn.example/a"},
        {L"  http://cdn.example/a#part ", L"http://cdn.example/a"},
        {L"//cdn.example/b", L"http://cdn.example/b"},
        {L"/other/setup.exe", L"http://origin.example:8080/other/setup.exe"},
        {L"v2/setup.exe", L"http://origin.example:8080/games/pkg/v2/setup.exe"},
        {L"?t=2", L"http://origin.example:8080/games/pkg/setup.exe?t=2"},
        {L"", nullptr},
        {L"#only", nullptr},
        {L"ftp://cdn.example/a", nullptr},
        {L"file:///C:/x", nullptr},
    };
    for (const auto& c : cases) {
        // A refusal must leave the output as it was.
        std::wstring got = L"unchanged";
        EXPECT_EQ(redirectTarget(base, c.location, &got), c.target != nullptr);
        EXPECT_EQ(got, c.target ? c.target : L"unchanged");
    }
}

// The scheme may rise from http to https but not fall.
TEST(RedirectTarget, NeverStepsDownFromHttps)
{
    std::wstring got;
    EXPECT_FALSE(redirectTarget(L"https://origin.example/p", L"http://cdn.example/p", &got));
    // A base without a path still yields a slash after the host.
    EXPECT_TRUE(redirectTarget(L"https://origin.example", L"/p", &got));
    EXPECT_EQ(got, L"https://origin.example/p");
    EXPECT_TRUE(redirectTarget(L"http://origin.example/p", L"https://cdn.example/p", &got));
    EXPECT_FALSE(redirectTarget(L"no url", L"/p", &got));
}

} // namespace
