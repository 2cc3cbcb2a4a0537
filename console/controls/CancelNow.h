// A window whose own Cancel does not end it at once, because it waits for or refuses while something of its runs
// (a log window's reader, the log export's copy). A new login or the exit ends it through CancelNow, which
// EndModalAsCancel calls on every window that implements it.
#pragma once

class ICancelNow {
 public:
  virtual ~ICancelNow() = default;
  // Ends the window as Cancel at once, without a question: what it runs is asked to stop, and is let go rather
  // than waited for while the file system holds it; nothing more of it reaches the window.
  virtual void CancelNow() = 0;
};
