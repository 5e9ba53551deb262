// The wizard's last page: a full-page picture and "完成安装", which starts
// the installed game (unless a parent installer started this one; a game
// that cannot be started gets a box) and ends the installer with exit code
// 0. UI thread only.
#pragma once

#include "toolkit/Panel.h"

#include <memory>
#include <string>

class TaviButton;

class FinishPage : public Panel {
public:
    // At (0, 0).
    FinishPage(int width, int height);
    ~FinishPage() override;

    TaviButton* finishButton() const;

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// The caption of the box that says the game could not be started (code page
// 936), a caption no other box of the installer has.
constexpr const char* kStartGameCaption = "启动游戏";

// The game's program under the install path, with one backslash between.
std::wstring gameProgramPath(const std::wstring& installPath);
