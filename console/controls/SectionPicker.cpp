#include "console/controls/SectionPicker.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

class SectionOnClick : public QObject {
 public:
  SectionOnClick(QDateTimeEdit* picker, QLineEdit* edit) : QObject(picker), m_picker(picker), m_edit(edit) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_edit && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      // After the editor has taken the release; a range the user dragged over stays as it is.
      // The filter belongs to the picker, so a call queued on it dies with the picker.
      QMetaObject::invokeMethod(
          this,
          [this] {
            if (!m_edit->hasSelectedText()) m_picker->setSelectedSection(m_picker->currentSection());
          },
          Qt::QueuedConnection);
    }
    return false;
  }

 private:
  QDateTimeEdit* m_picker;
  QLineEdit* m_edit;
};

}  // namespace

void EditSectionOnClick(QDateTimeEdit* picker) {
  auto* edit = picker->findChild<QLineEdit*>();
  if (!edit) return;
  edit->installEventFilter(new SectionOnClick(picker, edit));
}
