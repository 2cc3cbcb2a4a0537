// What every dialog and hook of the console works on, handed over in one piece: the policy store, the command
// link, the console settings, the server's administration objects, the logged-in console user's rights record,
// whether the console runs on the server's machine, and the window that dialogs open over. The main frame makes it when
// the machine document starts (the store and the link exist only from then on) and drops it when the document closes;
// no opener runs without it. Dialogs keep keys and look records up in the store again whenever they act.
//
// The rule for what a dialog takes: a dialog that the frame opens takes the one context (and the presets of its
// command); a dialog that a dialog opens takes the object it edits, or its key.
#pragma once

#include "link/ReplyDispatcher.h"

class CConsoleSettings;
class CMachineManager;
class CPurViewManager;
class CServerLink;
class QWidget;

struct ConsoleContext {
  // Every object must outlive the context; parent may be null.
  ConsoleContext(QWidget* parent, CMachineManager& store, CServerLink& link, CConsoleSettings& settings,
                 const AdminObjects& admin);

  QWidget* m_parent;
  CMachineManager& m_store;
  CServerLink& m_link;
  CConsoleSettings& m_settings;
  AdminObjects m_admin;
  // The store's record of the logged-in user: one object for the store's life, reset in place at each login.
  CPurViewManager& m_rights;
  // 1 when the console and the server share a machine (the log queries and the log export read it); the frame
  // sets it at each login from the server's address.
  int m_consoleOnServer = 1;
};
