/*
 * Puts an icon in the platform's notification area and passes tips and balloons to it. Create
 * makes the icon and sets enabled_, which SetTooltipText and ShowBalloon check before they touch
 * icon_.
 */
#include "console/controls/SystemTray.h"

CSystemTray::CSystemTray(QObject* parent) : QObject(parent) {}

CSystemTray::~CSystemTray() {
  if (icon_) icon_->hide();
}

bool CSystemTray::IsTrayAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

bool CSystemTray::Create(const QString& tip, const QIcon& icon, int iconId) {
  // A repeated call returns true and keeps the first icon and tip.
  if (enabled_ || !IsTrayAvailable()) return enabled_;
  icon_ = std::make_unique<QSystemTrayIcon>(icon);
  icon_->setToolTip(tip.left(kTipChars));
  connect(icon_.get(), &QSystemTrayIcon::activated, this, &CSystemTray::TrayNotify);
  icon_->show();
  enabled_ = true;
  return true;
}

QString CSystemTray::GetTooltipText() const { return icon_ ? icon_->toolTip() : QString(); }

bool CSystemTray::SetTooltipText(const QString& text) {
  if (!enabled_) return false;
  icon_->setToolTip(text.left(kTipChars));
  return true;
}

bool CSystemTray::ShowBalloon(const QString& text) {
  if (!enabled_) return false;
  const QString body = text.left(kBalloonChars);
  // A text of 300 characters gives a body of 255 and a title of its first 63.
  ShowPlatformBalloon(body.left(kBalloonTitleChars), body, kBalloonMs);
  return true;
}

void CSystemTray::ShowPlatformBalloon(const QString& title, const QString& body, int milliseconds) {
  icon_->showMessage(title, body, QSystemTrayIcon::Information, milliseconds);
}
