// A recording provider that also answers picture and text queries from
// tables, so that widget layouts can be checked without a window.
#pragma once

#include "RecordingProvider.h"

#include <functional>
#include <vector>
#include <map>
#include <string>
#include <utility>

class FakeSkinProvider : public RecordingProvider {
public:
    bool pictureSize(const char* name, int* w, int* h) override
    {
        auto it = sizes.find(name);
        if (it == sizes.end()) {
            *w = *h = 0;
            return false;
        }
        *w = it->second.first;
        *h = it->second.second;
        return true;
    }
    uint32_t picturePixel(const char* name, int x, int y) override
    {
        if (!sizes.count(name))
            return 0xFFFFFFFF;
        return pixel ? pixel(x, y) : 0xFF000000;
    }
    // Each byte 6 pixels wide, 12 high, one line unless the bound is narrower.
    void measureText(const char* text, const char*, int, bool bold, bool, bool, int* w, int* h) override
    {
        measured.push_back(text);
        const int perByte = bold ? 7 : 6;
        const int full = static_cast<int>(std::string(text).size()) * perByte;
        const int lines = *w > 0 && full > *w ? (full + *w - 1) / *w : 1;
        *w = lines > 1 ? *w : full;
        *h = 12 * lines;
    }

    std::map<std::string, std::pair<int, int>> sizes;
    std::function<uint32_t(int, int)> pixel; // 0xAABBGGRR
    std::vector<std::string> measured;
};
