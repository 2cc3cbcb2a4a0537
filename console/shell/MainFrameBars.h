// What the main frame's menus take from its button bars.
#pragma once

// The icon resource of the button that runs command, 0 when no button does.
int ButtonIcon(int command);
