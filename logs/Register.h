// Hands the main frame the openers of the log queries' dialogs, so that their commands are enabled.
#pragma once

class CMainFrame;

void RegisterLogDialogs(CMainFrame& frame);
