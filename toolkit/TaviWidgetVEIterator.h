// The visitor of the paint walk over a widget tree.
#pragma once

class TaviWidget;
struct DrawItem;

class TaviWidgetVEIterator {
public:
    virtual ~TaviWidgetVEIterator() = default;

    // Before the widget's draw items; false skips the widget and its subtree
    // (and then no endWidget follows for it).
    virtual bool beginWidget(TaviWidget* widget) = 0;
    // After the widget's children.
    virtual void endWidget(TaviWidget* widget) = 0;
    // Each draw item in list order; (ox, oy) is the widget's offset in window coordinates.
    virtual void drawElement(const DrawItem& item, int ox, int oy) = 0;
};
