// The record of a TaviWidget and the operations that widgets call on their
// own record: children, draw-list builders and invalidation.
#pragma once

#include "toolkit/TaviWidget.h"

#include <cstdint>

class TaviWidget::Impl {
public:
    Impl(TaviWidget* owner, const char* name);

    // Inserts child before index (appends when index is past the end),
    // taking it from its old parent first. Returns child.
    TaviWidget* addChild(TaviWidget* child, int index);
    // Repaints what the widget covers now and what it covered at its last
    // invalidation; nothing while the tree has no host window.
    void invalidate();

    void addPicture(const char* name, int x, int y);
    void addPictureRect(const char* name, int x, int y, int w, int h, int srcX, int srcY, int srcW, int srcH);
    void addFillRect(COLORREF colour, int x, int y, int w, int h);
    void addText(const char* text, const char* font, int size, bool bold, COLORREF colour, int x, int y, int w,
                 int h, int hAlign, int vAlign, bool underline);
    // Erases the first item whose text equals text.
    void removeItem(const char* text);
    void clearDrawList();

    // The host window sets itself on a top-level widget.
    void setProvider(TaviGUIServiceProvider* provider);

private:
    friend class TaviWidget;

    TaviWidget* owner;
    std::string name;
    std::vector<TaviWidget*> children; // z-order: later ones on top
    TaviWidget* parent = nullptr;
    std::vector<DrawItem> drawList;
    int32_t x = 0, y = 0, w = 0, h = 0;
    int32_t lastX = 0, lastY = 0, lastW = 0, lastH = 0; // as of the last invalidation
    TaviGUIServiceProvider* provider = nullptr;
    bool visible = true;
    std::string cursor;
    bool enabled = true;
    TaviWidget* focused = nullptr; // kept on the top-level widget only
    int32_t referenceCount = 0;
};
