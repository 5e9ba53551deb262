/*
 * Leaves a popup's deletion to PopUpRegistry: release and the loss of the host window both end
 * there.
 */
#include "toolkit/TaviPopUp.h"

#include "toolkit/PopUpRegistry.h"

TaviPopUp::TaviPopUp(const char* name) : TaviWidget(name) {}

TaviPopUp::~TaviPopUp() = default;

void TaviPopUp::onDestroy()
{
    release();
}

void TaviPopUp::release()
{
    PopUpRegistry::instance().release(this);
}

void TaviPopUp::show()
{
    setVisible(true);
}
