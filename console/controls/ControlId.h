// Resource ids on widgets: every dialog, control and command keeps the numeric id of its resource, so that
// dialog code and tests find it by id. The id is held as the widget's objectName "id<number>".
#pragma once

#include <QObject>
#include <QString>

inline QString ControlIdName(int id) { return QStringLiteral("id%1").arg(id); }

inline void SetControlId(QObject* object, int id) { object->setObjectName(ControlIdName(id)); }

inline int GetControlId(const QObject* object) {
  const QString name = object->objectName();
  bool ok = false;
  const int id = name.startsWith(QLatin1String("id")) ? name.mid(2).toInt(&ok) : 0;
  return ok ? id : 0;
}

// The child of parent with the given id, or null.
template <typename T = QObject>
T* FindById(const QObject* parent, int id) {
  return parent->findChild<T*>(ControlIdName(id));
}
