// The main frame's notification-area icon with its tip and balloon. Where the platform has no notification
// area (the offscreen platform, a desktop without a tray) Create fails and every later call does nothing.
#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <memory>

class CSystemTray : public QObject {
  Q_OBJECT

 public:
  static constexpr int kTipChars = 127;
  static constexpr int kBalloonChars = 255;
  static constexpr int kBalloonTitleChars = 63;
  static constexpr int kBalloonMs = 10000;

  explicit CSystemTray(QObject* parent = nullptr);
  ~CSystemTray() override;

  // Shows the icon with its tip; false when there is no notification area. iconId names the icon to the
  // platform's notification area, which a Qt tray icon does without.
  bool Create(const QString& tip, const QIcon& icon, int iconId);
  bool IsEnabled() const { return enabled_; }
  QString GetTooltipText() const;

  // False, changing nothing, before a successful Create.
  bool SetTooltipText(const QString& text);
  // The text (at most 255 characters) is the balloon's body and, cut to 63, its title; information icon,
  // shown for 10 seconds.
  bool ShowBalloon(const QString& text);

 signals:
  // The icon's callback (WM_USER+257): Trigger for a left click, DoubleClick, Context for the right button.
  void TrayNotify(QSystemTrayIcon::ActivationReason reason);

 protected:
  // Platform seams, replaced in tests.
  virtual bool IsTrayAvailable() const;
  virtual void ShowPlatformBalloon(const QString& title, const QString& body, int milliseconds);

 private:
  std::unique_ptr<QSystemTrayIcon> icon_;
  bool enabled_ = false;
};
