/*
 * Binds the context to the caller's objects and takes the rights record from the store, whose
 * GetPurView must not give null.
 */
#include "console/session/ConsoleContext.h"

#include "common/MachineManager.h"

ConsoleContext::ConsoleContext(QWidget* parent, CMachineManager& store, CServerLink& link, CConsoleSettings& settings,
                               const AdminObjects& admin)
    : m_parent(parent),
      m_store(store),
      m_link(link),
      m_settings(settings),
      m_admin(admin),
      m_rights(*store.GetPurView()) {}
