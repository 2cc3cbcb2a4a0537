// Hands the main frame the openers of the editors' dialogs, so that their commands are enabled.
#pragma once

class CMainFrame;

void RegisterEditorDialogs(CMainFrame& frame);
