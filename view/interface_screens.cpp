#include "view/interface_screens.h"

BOTTOM_PANEL BottomPanel;
